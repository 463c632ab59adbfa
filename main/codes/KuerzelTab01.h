#pragma once
// The catalogue of the section damage codes of ISYBAU 2001: table Kuerzel with Version 2, the
// shared recordset rsKuerzel01. Member for member as KuerzelTab, with GetKuerzelId besides.

#include "codes/KuerzelTabCommon.h"

class KuerzelTab01 : public KuerzelTabCommon {
public:
    KuerzelTab01();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzel01");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

    // ID of a code; -1 when strKuerzel is empty (no search) or the code is not found.
    int32_t GetKuerzelId(const QString& strKuerzel) const;

private:
    static codes::CatalogueBinding& binding();
};
