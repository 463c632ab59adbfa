/*
 * Mirrors a recordset into a Qt table model by way of a snapshot of row bookmarks and field names.
 * Binding a recordset hooks its move and change events; when one of them finds that filter, sort
 * or row count no longer match the snapshot, everything is rebuilt, otherwise a change only makes
 * the views read their cells again. Cells are fetched on demand from the clone through a cache of
 * one row. That cache has to be dropped whenever row contents may have changed, or the grid would
 * keep showing old values.
 */
#include "RecordsetTableModel.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <exception>

namespace controls {

namespace {

// The rows a recordset holds in its rows, without a new row that is not saved yet.
int savedRowCount(const ado::Recordset& rs)
{
    // With 10 saved rows and a new one begun, 11 - 1 = 10 still equals m_savedRows and nothing is
    // rebuilt; once it is saved, 11 - 0 = 11 differs and viewIsStale reports it.
    return rs.recordCount() - (rs.editMode() == ado::adEditAdd ? 1 : 0);
}

QString cellText(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("");
    // Values that CStr refuses fall back to Qt's own text instead of letting the error escape into
    // the view.
    try {
        return basic::CStr(v);
    } catch (const com::ComError&) {
        return v.toString();
    }
}

} // namespace

RecordsetTableModel::RecordsetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

RecordsetTableModel::~RecordsetTableModel()
{
    detach();
}

void RecordsetTableModel::detach()
{
    m_moveEvents.disconnect();
    m_changeEvents.disconnect();
}

void RecordsetTableModel::setRecordset(const ado::RecordsetPtr& rs)
{
    // The old connections go first, so that events of the previous recordset no longer reach this
    // model.
    detach();
    m_rs = rs;
    if (m_rs) {
        m_moveEvents = m_rs->onMoveComplete(this, [this](ado::EventReasonEnum reason, const ado::Error*,
                                                         ado::EventStatusEnum&, ado::Recordset*) {
            if (reason == ado::adRsnRequery || viewIsStale()) {
                refresh();
            } else if (reason == ado::adRsnMove) {
                // Move 0 re-reads the current row.
                m_cachedRow = -1;
                const int row = currentRow();
                if (row >= 0)
                    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            // Sent after a possible rebuild, so that the row number fits the rows now shown.
            emit recordsetMoved(currentRow());
        });
        m_changeEvents =
            m_rs->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error*,
                                                      ado::EventStatusEnum&, ado::Recordset*) {
                // The first change to a row does not touch the grid; the events that follow it do.
                if (reason == ado::adRsnFirstChange)
                    return;
                if (viewIsStale())
                    refresh();
                else
                    rowsChanged();
            });
    }
    refresh();
}

bool RecordsetTableModel::viewIsStale() const
{
    if (!m_rs)
        return false;
    try {
        // A closed recordset is stale only while old rows are still held, so once rebuild has
        // emptied the model, further events cause no more resets.
        if (!m_rs->isOpen())
            return m_view != nullptr || !m_bookmarks.isEmpty();
        // A rebuild that failed leaves m_view null, so the next event tries again.
        return !m_view || m_rs->filter() != m_filter || m_rs->sort() != m_sort ||
               savedRowCount(*m_rs) != m_savedRows;
    } catch (const std::exception&) {
        return true;
    }
}

void RecordsetTableModel::refresh()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

void RecordsetTableModel::rebuild()
{
    m_view.reset();
    m_bookmarks.clear();
    m_names.clear();
    m_cachedRow = -1;
    m_cached.clear();
    m_filter = QVariant();
    m_sort.clear();
    m_savedRows = 0;
    if (!m_rs || !m_rs->isOpen())
        return;
    try {
        // These three values record the state the snapshot is built from; viewIsStale compares the
        // recordset against them.
        m_filter = m_rs->filter();
        m_sort = m_rs->sort();
        m_savedRows = savedRowCount(*m_rs);
        ado::RecordsetPtr view = m_rs->clone(ado::adLockReadOnly);
        if (!m_sort.isEmpty())
            view->setSort(m_sort);
        view->setFilter(m_filter);
        const int fields = view->fields().count();
        for (int c = 0; c < fields; ++c)
            m_names << view->fields().item(c).name();
        if (view->recordCount() > 0) {
            view->moveFirst();
            while (!view->eof()) {
                // The position in this list is the model's row number. Bookmarks taken from the
                // clone are compared with the recordset's own in rowOfBookmark, so both have to
                // share them.
                m_bookmarks << view->bookmark();
                view->moveNext();
            }
        }
        // Set last, so that a failure halfway leaves no partly read view behind.
        m_view = view;
    } catch (const std::exception&) {
        // A recordset that cannot be read shows no rows.
        m_view.reset();
        m_bookmarks.clear();
    }
}

void RecordsetTableModel::rowsChanged()
{
    m_cachedRow = -1;
    if (!m_bookmarks.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_bookmarks.size()) - 1, columnCount() - 1));
}

QVariant RecordsetTableModel::bookmarkAt(int row) const
{
    return row >= 0 && row < m_bookmarks.size() ? m_bookmarks.at(row) : QVariant();
}

int RecordsetTableModel::rowOfBookmark(const QVariant& bookmark) const
{
    if (!bookmark.isValid())
        return -1;
    for (int r = 0; r < m_bookmarks.size(); ++r)
        if (m_bookmarks.at(r) == bookmark)
            return r;
    return -1;
}

int RecordsetTableModel::currentRow() const
{
    if (!m_rs || !m_rs->isOpen())
        return -1;
    try {
        // A row being added or just deleted has no place in the snapshot, so it counts as no
        // current row.
        if (m_rs->eof() || m_rs->bof() || m_rs->editMode() == ado::adEditAdd ||
            m_rs->editMode() == ado::adEditDelete)
            return -1;
        return rowOfBookmark(m_rs->bookmark());
    } catch (const std::exception&) {
        return -1;
    }
}

int RecordsetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_bookmarks.size());
}

int RecordsetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

// Moves the clone to the row once and keeps all its values, so painting 8 cells of a row costs one
// positioning, not 8. The caller must have checked the row and m_view, as data() does. The
// reference holds only until the next call for another row. A failed read is cached too, as an
// empty list.
const QVariantList& RecordsetTableModel::rowValues(int row) const
{
    if (row == m_cachedRow)
        return m_cached;
    m_cached.clear();
    m_cachedRow = row;
    try {
        m_view->setBookmark(m_bookmarks.at(row));
        const int fields = int(m_names.size());
        for (int c = 0; c < fields; ++c)
            m_cached << m_view->value(c);
    } catch (const std::exception&) {
        // A row deleted meanwhile reads as empty until the model is rebuilt.
        m_cached.clear();
    }
    return m_cached;
}

QVariant RecordsetTableModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || !m_view || idx.row() >= m_bookmarks.size() || idx.column() >= m_names.size())
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const QVariantList& values = rowValues(idx.row());
    const QVariant v = idx.column() < values.size() ? values.at(idx.column()) : QVariant();
    return role == Qt::EditRole ? v : QVariant(cellText(v));
}

QVariant RecordsetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_names.size() ? QVariant(m_names.at(section)) : QVariant();
    return QVariant(section + 1);
}

} // namespace controls
