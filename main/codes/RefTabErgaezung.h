#pragma once
// A lookup in one table of supplementary findings of the ISYBAU 2006 codes BAK-Z, BAL-Z, DAK-Z and
// DAL-Z (Art_FeststellungBAKZ, ...): the unit of the quantity of a finding and whether a quantity
// is required. Until the core sets the catalogue's recordset it wraps a new, unopened recordset, on
// which every search fails with the data layer's error.

#include "ado/Recordset.h"

#include <QString>

class RefTabErgaezung {
public:
    RefTabErgaezung();

    void setRecordset(const ado::RecordsetPtr& rs) { m_rs = rs; }
    ado::RecordsetPtr Recordset() const { return m_rs; }

    // True when a row has that Kuerzel; the recordset stays on it, or at its end.
    bool FindKuerzel(const QString& strKuerzel) const;
    // Quantifizierung of the current row; empty when Null or at the end of the recordset.
    QString GetDimOfCurr() const;
    // QuantErfrdl of the current row; False at the end of the recordset.
    bool IsQuantRequOfCurr() const;

private:
    ado::RecordsetPtr m_rs;
};
