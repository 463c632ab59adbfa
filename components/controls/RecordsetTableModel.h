#pragma once
// A table model over a recordset, for grids: one row per row the recordset shows under its filter
// and sort, one column per field, headers the field names. The rows are read through a read-only
// clone that carries the recordset's filter and sort, so that reading a cell never moves the
// recordset itself; each row keeps the recordset's real bookmark (bookmarkAt), which stays right
// after deletes, filters and sorts.
//
// The model follows the recordset: a delete, a saved new row, a requery or a changed filter or
// sort (seen at the next move) rebuild it; a saved change re-reads the cells. A sort set without a
// move is taken over by refresh().
//
// Cells: DisplayRole the value as text (CStr: numbers with a decimal comma, Booleans "Wahr" /
// "Falsch", dates "dd.mm.yyyy"), "" for Null; EditRole the value itself.

#include "ado/Recordset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariant>

namespace controls {

class RecordsetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetTableModel(QObject* parent = nullptr);
    ~RecordsetTableModel() override;

    // Binds the model to rs (nullptr: unbinds) and reads its rows afresh.
    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return m_rs; }
    // Reads the rows afresh with the recordset's current filter and sort.
    void refresh();

    // The recordset's bookmark of a row (invalid for a row out of range), and the row of a bookmark
    // (-1 when the row is not shown).
    QVariant bookmarkAt(int row) const;
    int rowOfBookmark(const QVariant& bookmark) const;
    // The row of the recordset's current record, -1 when it stands on none.
    int currentRow() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The recordset moved to another record (row -1: none shown).
    void recordsetMoved(int row);

private:
    void rebuild();
    bool viewIsStale() const;
    void rowsChanged();
    void detach();
    const QVariantList& rowValues(int row) const;

    ado::RecordsetPtr m_rs;
    ado::RecordsetPtr m_view;
    QList<QVariant> m_bookmarks;
    QStringList m_names;
    QVariant m_filter;
    QString m_sort;
    int m_savedRows = 0;
    mutable int m_cachedRow = -1;
    mutable QVariantList m_cached;
    ado::EventConnection m_moveEvents;
    ado::EventConnection m_changeEvents;
};

} // namespace controls
