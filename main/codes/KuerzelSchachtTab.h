#pragma once
// The catalogue of the manhole damage codes of ISYBAU 96: table Kuerzel_Schacht with Version 1, the
// shared recordset rsKuerzelSchacht. Members as in KuerzelSchachtTabCommon.h.

#include "codes/KuerzelSchachtTabCommon.h"

class KuerzelSchachtTab : public KuerzelSchachtTabCommon {
public:
    KuerzelSchachtTab();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzelSchacht");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

private:
    static codes::CatalogueBinding& binding();
};
