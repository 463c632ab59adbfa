/*
 * Remembers a recordset's sort, filter and current row so that they can be put back after other
 * code has changed them.
 */
#include "RecordsetStatusSaver.h"

void RecordsetStatusSaver::Save(const ado::RecordsetPtr& rs)
{
    m_sort.clear();
    m_filter = QVariant();
    m_bookmark = QVariant();
    if (!rs)
        return;
    m_sort = rs->sort();
    m_filter = rs->filter();
    // There is no current row to mark before the first or after the last one; Restore then leaves
    // the position alone.
    if (!rs->bof() && !rs->eof())
        m_bookmark = rs->bookmark();
}

void RecordsetStatusSaver::Restore(const ado::RecordsetPtr& rs)
{
    if (!rs)
        return;
    // Sort and filter come before the bookmark because both can move the current row. Each step
    // has its own try, so one failure does not prevent the next.
    try {
        rs->setSort(m_sort);
    } catch (...) {
    }
    try {
        rs->setFilter(m_filter.isValid() ? m_filter : QVariant(0));
    } catch (...) {
    }
    if (m_bookmark.isValid()) {
        try {
            rs->setBookmark(m_bookmark);
        } catch (...) {
        }
    }
}
