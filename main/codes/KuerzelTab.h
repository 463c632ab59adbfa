#pragma once
// The catalogue of the section damage codes of ISYBAU 96: table Kuerzel with Version 1, the shared
// recordset rsKuerzel of the command catalogue. Instances hold no data of their own; all of them
// work on the recordset bound with setRecordset (InitKuerzelTabs does it after every open).

#include "codes/KuerzelTabCommon.h"

class KuerzelTab : public KuerzelTabCommon {
public:
    KuerzelTab();

    // The name of the recordset in the command catalogue.
    static inline const QString RecordsetName = QStringLiteral("rsKuerzel");
    // Binds the shared recordset of the open project (nullptr releases it).
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

private:
    static codes::CatalogueBinding& binding();
};
