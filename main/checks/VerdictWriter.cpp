#include "checks/VerdictWriter.h"

#include "basic/Basic.h"

namespace checks {

VerdictWriter::VerdictWriter(ado::RecordsetPtr shared, int okColumn)
    : m_shared(std::move(shared)), m_ok(okColumn)
{
}

VerdictWriter::~VerdictWriter()
{
    if (!m_clone)
        return;
    try {
        if (m_clone->editMode() != ado::adEditNone)
            m_clone->cancelUpdate();
        m_clone->close();
    } catch (...) {
        // a destructor lets nothing out; the clone goes with its last holder in any case
    }
}

void VerdictWriter::write(const ado::RowView& row, bool ok)
{
    const QVariant current = row.value(m_ok);
    if (!basic::IsNull(current) && basic::CBool(current) == ok)
        return;
    if (!m_clone)
        m_clone = m_shared->clone();
    m_clone->setBookmark(row.bookmark());
    m_clone->setValue(m_ok, ok);
    m_clone->update();
}

} // namespace checks
