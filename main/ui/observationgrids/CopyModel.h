#pragma once
// The editable table model of an observation grid: one row per row of a disconnected in-memory
// copy of a run's observations, and below them one empty row for a new observation (the row being
// added while the copy is in add mode). Cells are written into the copy at once; a row being added
// stays pending (half-typed) until it is saved (savePending), which the grid does when the user
// leaves that row and before the copy is written back or reloaded.
//
// The model remembers the ids of the rows changed, added and deleted through it (column 0 holds
// the id), so that the write-back touches exactly those rows of the observation table.

#include "ado/Recordset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace com {
class ComError;
}

namespace obsgrid {

class CopyModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CopyModel(QObject* parent = nullptr);

    // Called with the copy standing on the edited row after the new value was set into column col
    // (old: the value before); setting cancel takes the change back. Further fields set by the
    // handler join the same edit.
    std::function<void(int col, const QVariant& old, bool& cancel)> beforeColUpdate;
    // A value that the copy refuses (a text that is no number for a number column, ...); the edit
    // is taken back.
    std::function<void(const com::ComError& error)> dataError;
    // Called with the copy in add mode for a new row: its defaults.
    std::function<void()> newRowDefaults;

    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return m_rs; }
    // Reads the rows of the copy afresh.
    void reload();
    void setReadOnlyColumns(const QSet<int>& columns) { m_readOnly = columns; }

    // The rows of the copy (without the row for a new observation).
    int dataRows() const { return int(m_rows.size()); }
    bool isNewRow(int row) const { return m_rs && row == dataRows(); }
    bool adding() const;
    QVariant bookmarkAt(int row) const;
    // The value of a cell (the pending value for the row being added).
    QVariant cell(int row, int col) const;
    // Puts the copy on a row (the row being added: stays there; else saves it first).
    bool moveTo(int row);

    // Starts a new row (AddNew with the defaults) unless one is pending.
    void startNew();
    // Saves a pending edit into the copy; a row added this way counts as changed.
    void savePending();
    // Discards a pending edit.
    void discardPending();
    // Deletes a row of the copy (the row being added is discarded); its id counts as deleted.
    void deleteRow(int row);
    // Ends an edit made directly on the copy standing on row: an existing row is saved and counts
    // as changed; the row being added stays pending. The grid shows the new values.
    void commitEdit(int row);
    // Sets a cell as an edit of the grid would (with beforeColUpdate); false when refused.
    bool setCell(int row, int col, const QVariant& value);

    // The ids of the rows changed or added, in the order of their first change, and of the rows
    // deleted, since the last clearChanges.
    const QList<int>& changedIds() const { return m_changed; }
    const QList<int>& deletedIds() const { return m_deleted; }
    void clearChanges();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Row {
        QVariant bookmark;
        QVariantList values;
    };
    QVariantList currentValues() const;
    void markChanged(const QVariant& id);

    ado::RecordsetPtr m_rs;
    QList<Row> m_rows;
    QStringList m_names;
    QSet<int> m_readOnly;
    QList<int> m_changed;
    QList<int> m_deleted;
};

} // namespace obsgrid
