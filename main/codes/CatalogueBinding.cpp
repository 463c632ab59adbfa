/*
 * Holds the one recordset pointer that the instances of a catalogue class search through, and sets
 * the Optimize property on its two search columns.
 */
#include "codes/CatalogueBinding.h"

#include "ado/Error.h"

namespace codes {

CatalogueBinding::CatalogueBinding(QString className, QString recordsetName)
    : m_className(std::move(className)), m_recordsetName(std::move(recordsetName))
{
}

void CatalogueBinding::attach(const ado::RecordsetPtr& rs)
{
    // Stored before the fields are touched, so an error raised by field() reaches the caller with
    // the new recordset already bound.
    m_rs = rs;
    if (m_rs && m_rs->isOpen()) {
        m_rs->field(QStringLiteral("Kuerzel")).setDynamicProperty(QStringLiteral("Optimize"), true);
        m_rs->field(QStringLiteral("ID")).setDynamicProperty(QStringLiteral("Optimize"), true);
    }
}

ado::Recordset& CatalogueBinding::require() const
{
    if (!m_rs)
        ado::raise(ado::err::ObjectClosed, m_className);
    return *m_rs;
}

void CatalogueBinding::optimize() const noexcept
{
    // The function is noexcept, so an exception leaving it would end the program.
    try {
        if (m_rs && m_rs->isOpen()) {
            m_rs->field(QStringLiteral("Kuerzel")).setDynamicProperty(QStringLiteral("Optimize"), true);
            m_rs->field(QStringLiteral("ID")).setDynamicProperty(QStringLiteral("Optimize"), true);
        }
    } catch (...) {
        // a recordset without these columns fails on its first search instead
    }
}

} // namespace codes
