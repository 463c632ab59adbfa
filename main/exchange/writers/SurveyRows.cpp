/*
 * Reads one result set and serves it in selections, each a contiguous span of rows held as a first
 * row and a count, with a position counted inside it. read comes before the other calls;
 * selectParent or selectAll then sets the span that first, next and findId keep to. The recordset
 * has one cursor, shared by the walk, findId and the column reads.
 */
#include "writers/SurveyRows.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

void SurveyRows::read(const QString& statement, const QVariantList& values, const char* parentColumn)
{
    m_rs.reset();
    m_parents.clear();
    m_byId.clear();
    m_columns.clear();
    // Positions belong to the statement being replaced; a kept entry would still match by address
    // and read the wrong column.
    for (Recent& r : m_recent)
        r = Recent();
    m_first = m_count = m_pos = 0;
    m_rs = catalogue().connFQ()->execute(statement, values);
    if (!parentColumn || (m_rs->bof() && m_rs->eof()))
        return;
    // The rows of a parent follow each other: the first of each and their count.
    const int parent = columnOf(parentColumn);
    int row = 0;
    for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext(), ++row) {
        const QVariant id = m_rs->value(parent);
        // A row without a parent is left out of the index but still counted in row, so later
        // offsets stay true.
        if (basic::IsNull(id))
            continue;
        const int32_t key = basic::CLng(id);
        const auto at = m_parents.find(key);
        if (at == m_parents.end())
            m_parents.insert(key, {row, 1});
        else
            ++at->second;
    }
}

void SurveyRows::moveTo(int index)
{
    m_rs->setAbsolutePosition(index + 1);
}

int32_t SurveyRows::selectParent(int32_t parentId)
{
    const auto found = m_parents.constFind(parentId);
    m_first = found == m_parents.constEnd() ? 0 : found->first;
    m_count = found == m_parents.constEnd() ? 0 : found->second;
    m_pos = 0;
    if (m_count > 0)
        moveTo(m_first);
    return m_count;
}

void SurveyRows::first()
{
    m_pos = 0;
    if (m_count > 0)
        moveTo(m_first);
}

int32_t SurveyRows::selectAll()
{
    m_first = 0;
    m_count = (!m_rs || (m_rs->bof() && m_rs->eof())) ? 0 : m_rs->recordCount();
    m_pos = 0;
    if (m_count > 0)
        moveTo(0);
    return m_count;
}

void SurveyRows::next()
{
    // With first 3 and count 2, the cursor starts at position 4, which equals 3 + 1, so moveNext
    // suffices; the second call reaches the count and leaves the cursor alone.
    if (++m_pos >= m_count)
        return;
    // The walk goes on from its own row, also after a findId.
    if (m_rs->absolutePosition() == m_first + m_pos)
        m_rs->moveNext();
    else
        moveTo(m_first + m_pos);
}

bool SurveyRows::findId(int32_t id)
{
    if (!m_rs || (m_rs->bof() && m_rs->eof()))
        return false;
    if (m_byId.isEmpty()) {
        const int column = columnOf("ID");
        const int current = m_rs->absolutePosition();
        int row = 0;
        for (m_rs->moveFirst(); !m_rs->eof(); m_rs->moveNext(), ++row) {
            const QVariant v = m_rs->value(column);
            if (!basic::IsNull(v))
                m_byId.insert(basic::CLng(v), row);
        }
        // The scan ran the cursor to the end; a failed search must leave the caller's row current.
        if (current >= 1)
            m_rs->setAbsolutePosition(current);
    }
    const auto found = m_byId.constFind(id);
    // The index spans all parents, so an ID outside the selection is refused before the cursor
    // moves.
    if (found == m_byId.constEnd() || *found < m_first || *found >= m_first + m_count)
        return false;
    moveTo(*found);
    return true;
}

int SurveyRows::columnOf(const char* column) const
{
    // Names sharing a slot displace each other here, but m_columns keeps both.
    Recent& recent = m_recent[(reinterpret_cast<uintptr_t>(column) >> 3) % kRecent];
    if (recent.name == column)
        return recent.index;
    auto found = m_columns.find(column);
    if (found == m_columns.end())
        found = m_columns.emplace(column, m_rs->fields().indexOf(QLatin1String(column))).first;
    recent = {column, found->second};
    return found->second;
}

QVariant SurveyRows::operator()(const char* column) const
{
    const int index = columnOf(column);
    if (index < 0)
        return m_rs->value(QLatin1String(column)); // raises as the recordset raises for it
    return m_rs->value(index);
}
