#include "core/data/RecordsetStatusSaver.h"

#include "com/ErrorTraps.h"

void RecordsetStatusSaver::Save(const ado::RecordsetPtr& rs)
{
    m_sort.clear();
    m_filter = QVariant();
    m_bookmark = QVariant();
    if (!rs)
        return;
    m_sort = rs->sort();
    m_filter = rs->filter();
    if (!rs->bof() && !rs->eof())
        m_bookmark = rs->bookmark();
}

void RecordsetStatusSaver::Restore(const ado::RecordsetPtr& rs)
{
    if (!rs)
        return;
    // Restore runs on the failure path too (and from ScopedRecordsetState's destructor): each part
    // that cannot be put back is skipped, so that the others still are. A destructor lets nothing
    // out, so the catch-all stays.
    try {
        com::IgnoreComError([&] { rs->setSort(m_sort); });
        com::IgnoreComError([&] { rs->setFilter(m_filter.isValid() ? m_filter : QVariant(0)); });
        if (m_bookmark.isValid())
            com::IgnoreComError([&] { rs->setBookmark(m_bookmark); });
    } catch (...) {
        // not a component error (out of memory): a destructor still lets nothing out
    }
}
