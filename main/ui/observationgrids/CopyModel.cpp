/*
 * Feeds a grid view from two stores: m_rows, a snapshot of bookmarks and values that existing rows
 * are painted from, and the recordset itself, which takes the edits and holds the row being added.
 * An edit places the recordset on the row by bookmark, sets the value, lets a hook refuse it,
 * updates, and then refreshes that one snapshot row. Saving an added row or deleting one changes
 * the row count, so the snapshot is rebuilt with a model reset. Along the way the ids from column
 * 0 are collected for a later write-back.
 */
#include "observationgrids/CopyModel.h"

#include "basic/Basic.h"
#include "com/ComError.h"

namespace obsgrid {

CopyModel::CopyModel(QObject* parent) : QAbstractTableModel(parent) {}

void CopyModel::setRecordset(const ado::RecordsetPtr& rs)
{
    m_rs = rs;
    clearChanges();
    reload();
}

// Without an open recordset the reset leaves no columns and no data rows. Views lose their current
// index and selection in the reset, so callers needing the row must note it beforehand.
void CopyModel::reload()
{
    beginResetModel();
    m_rows.clear();
    m_names.clear();
    if (m_rs && m_rs->isOpen()) {
        for (int c = 0; c < m_rs->fields().count(); ++c)
            m_names << m_rs->fields().item(c).name();
        // A read-only clone walks the rows, so the copy's own position and pending edit stay.
        const ado::RecordsetPtr walk = m_rs->clone(ado::adLockReadOnly);
        for (; !walk->eof(); walk->moveNext()) {
            Row row;
            row.bookmark = walk->bookmark();
            for (int c = 0; c < m_names.size(); ++c)
                row.values << walk->value(c);
            m_rows << row;
        }
    }
    endResetModel();
}

bool CopyModel::adding() const
{
    return m_rs && m_rs->isOpen() && m_rs->editMode() == ado::adEditAdd;
}

QVariant CopyModel::bookmarkAt(int row) const
{
    return row >= 0 && row < dataRows() ? m_rows[row].bookmark : QVariant();
}

QVariantList CopyModel::currentValues() const
{
    QVariantList values;
    for (int c = 0; c < m_names.size(); ++c)
        values << m_rs->value(c);
    return values;
}

// Existing rows come from the snapshot; the last row reads the live recordset while it is in add
// mode. Outside these ranges the result is an invalid QVariant, which callers treat as Null.
QVariant CopyModel::cell(int row, int col) const
{
    if (col < 0 || col >= m_names.size())
        return QVariant();
    if (row >= 0 && row < dataRows())
        return m_rows[row].values.value(col);
    if (isNewRow(row) && adding())
        return m_rs->value(col);
    return QVariant();
}

bool CopyModel::moveTo(int row)
{
    if (!m_rs || !m_rs->isOpen())
        return false;
    if (isNewRow(row))
        return adding();
    if (row < 0 || row >= dataRows())
        return false;
    // This save may rebuild m_rows, so the bookmark is looked up after it.
    if (adding())
        savePending();
    m_rs->setBookmark(m_rows[row].bookmark);
    return true;
}

void CopyModel::markChanged(const QVariant& id)
{
    // A row without an id could not be found again at write-back.
    if (basic::IsNull(id))
        return;
    const int value = basic::CLng(id);
    if (!m_changed.contains(value))
        m_changed << value;
}

void CopyModel::startNew()
{
    if (!m_rs || !m_rs->isOpen() || adding())
        return;
    if (m_rs->editMode() != ado::adEditNone)
        m_rs->update();
    m_rs->addNew();
    if (newRowDefaults)
        newRowDefaults();
    // The new row is already part of rowCount, so it is repainted and not inserted: with 5 data
    // rows, row 5 exists before and after addNew.
    const QModelIndex first = index(dataRows(), 0);
    emit dataChanged(first, index(dataRows(), columnCount() - 1));
}

void CopyModel::savePending()
{
    if (!m_rs || !m_rs->isOpen() || m_rs->editMode() == ado::adEditNone)
        return;
    // Both the mode and the id are taken before update, which ends add mode.
    const bool wasAdding = adding();
    markChanged(m_rs->value(0));
    m_rs->update();
    if (wasAdding)
        reload();
}

void CopyModel::discardPending()
{
    if (m_rs && m_rs->isOpen() && m_rs->editMode() != ado::adEditNone) {
        const bool wasAdding = adding();
        m_rs->cancelUpdate();
        if (wasAdding)
            emit dataChanged(index(dataRows(), 0), index(dataRows(), columnCount() - 1));
    }
}

void CopyModel::deleteRow(int row)
{
    if (isNewRow(row)) {
        discardPending();
        return;
    }
    if (!moveTo(row))
        return;
    // The id must be read while the record still exists.
    const QVariant id = m_rs->value(0);
    m_rs->deleteRecord();
    if (!basic::IsNull(id)) {
        // An id moves from the changed to the deleted list, so write-back does not treat it as
        // both.
        m_changed.removeAll(basic::CLng(id));
        if (!m_deleted.contains(basic::CLng(id)))
            m_deleted << basic::CLng(id);
    }
    if (m_rs->recordCount() > 0)
        m_rs->moveFirst();
    reload();
}

bool CopyModel::setCell(int row, int col, const QVariant& value)
{
    if (!m_rs || !m_rs->isOpen() || col < 0 || col >= m_names.size())
        return false;
    if (isNewRow(row))
        startNew();
    else if (!moveTo(row))
        return false;
    const QVariant old = m_rs->value(col);
    m_rs->setValue(col, value);
    bool cancel = false;
    if (beforeColUpdate)
        beforeColUpdate(col, old, cancel);
    // The new row stays pending, so a refusal puts back this one column and keeps what was typed
    // elsewhere. For an existing row, cancelUpdate further down drops the whole edit, including
    // fields set by the hook.
    if (isNewRow(row)) {
        if (cancel)
            m_rs->setValue(col, old);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        return !cancel;
    }
    if (cancel) {
        m_rs->cancelUpdate();
        return false;
    }
    markChanged(m_rs->value(0));
    m_rs->update();
    m_rows[row].values = currentValues();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void CopyModel::commitEdit(int row)
{
    if (!m_rs || !m_rs->isOpen())
        return;
    if (!isNewRow(row) && row >= 0 && row < dataRows() && m_rs->editMode() == ado::adEditInProgress) {
        markChanged(m_rs->value(0));
        m_rs->update();
        m_rows[row].values = currentValues();
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CopyModel::clearChanges()
{
    m_changed.clear();
    m_deleted.clear();
}

int CopyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_rs)
        return 0;
    // The extra row is the one for a new observation, so an empty copy still shows one row.
    return dataRows() + 1;
}

int CopyModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant CopyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole) {
        const QVariant v = cell(index.row(), index.column());
        return basic::IsNull(v) ? QString() : basic::CStr(v);
    }
    if (role == Qt::EditRole)
        return cell(index.row(), index.column());
    return QVariant();
}

QVariant CopyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_names.value(section);
    // With 3 data rows the labels run 1, 2, 3, *.
    return section == dataRows() ? QStringLiteral("*") : QVariant(section + 1);
}

Qt::ItemFlags CopyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly.contains(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool CopyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_readOnly.contains(index.column()))
        return false;
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        v = QVariant(); // an emptied cell holds Null
    try {
        return setCell(index.row(), index.column(), v);
    } catch (const com::ComError& error) {
        // An existing row gets its values back; the row being added keeps what was typed before.
        if (m_rs && m_rs->isOpen() && m_rs->editMode() == ado::adEditInProgress)
            m_rs->cancelUpdate();
        if (dataError)
            dataError(error);
        return false;
    }
}

} // namespace obsgrid
