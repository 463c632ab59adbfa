#pragma once
// The shared recordset that every instance of one code catalogue class works on. The application
// core binds it after every project open (InitKuerzelTabs) and releases it on close; all instances
// of the class see the same binding, so they are interchangeable and the recordset's current row
// is the catalogue's only state.

#include "ado/Recordset.h"

#include <QString>

namespace codes {

class CatalogueBinding {
public:
    CatalogueBinding(QString className, QString recordsetName);
    CatalogueBinding(const CatalogueBinding&) = delete;
    CatalogueBinding& operator=(const CatalogueBinding&) = delete;

    // Binds the recordset and asks the data layer to keep its indexes on the columns Kuerzel and ID
    // (the field property "Optimize"). nullptr releases the binding.
    void attach(const ado::RecordsetPtr& rs);
    void release() { m_rs.reset(); }
    const ado::RecordsetPtr& recordset() const { return m_rs; }
    // The bound recordset; raises the data layer's "object closed" error when none is bound.
    ado::Recordset& require() const;
    // Sets "Optimize" on Kuerzel and ID again when a recordset is bound and open (what every new
    // instance does); never fails.
    void optimize() const noexcept;

    const QString& className() const { return m_className; }
    const QString& recordsetName() const { return m_recordsetName; }

private:
    QString m_className;
    QString m_recordsetName;
    ado::RecordsetPtr m_rs;
};

} // namespace codes
