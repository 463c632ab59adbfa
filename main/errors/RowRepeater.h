#pragma once
// A data repeater: shows the rows of a recordset (under its filter and sort, in its order) one
// below the other, each as an instance of a row control created by ProgID from the class table,
// with control properties bound to columns of the row. Only the rows in view are built: the
// instances are a pool as large as the view needs, re-bound to other rows as the view scrolls, so
// a log of thousands of rows costs a handful of controls.
//
// The current row of the recordset is the repeater's current row: it is marked by a triangle over
// the left margin of its control, kept in view when the recordset moves, and a click into a row (or the
// focus entering it) moves the recordset there. The repeater reads the rows through a read-only
// clone, so building the view never moves the shared recordset.
//
// A row control that cannot be made (its class is not in the class table) shows no rows and is
// reported once in a message box ("Fehler").
//
// The repeater follows the recordset's events: moves update the current row; a requery, a new
// filter or sort and changed, added or deleted rows re-read the rows (at once for moves, after
// the current event for changes, or on refresh()).

#include "ado/Recordset.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <vector>

class RowRepeater : public QAbstractScrollArea {
    Q_OBJECT

public:
    struct Binding {
        QString property; // the row control's property (a text)
        QString column;   // the recordset's column
    };

    static constexpr int kSelectorWidth = 8; // pixels of the record selector over the row's margin

    explicit RowRepeater(QWidget* parent = nullptr);
    ~RowRepeater() override;

    // The ProgID of the repeated control (a QWidget class of the class table).
    void setRepeatedControl(const QString& progId) { m_progId = progId; }
    QString repeatedControl() const { return m_progId; }
    void setBindings(const QList<Binding>& bindings) { m_bindings = bindings; }

    // The recordset shown; nullptr shows nothing.
    void setDataSource(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr dataSource() const { return m_rs; }

    // Re-reads the rows of the recordset now.
    void refresh();

    // The rows shown and the index of the current one (-1 when the recordset is on no row).
    int rowCount() const { return int(m_bookmarks.size()); }
    int currentIndex() const { return m_current; }
    // The height of one row (that of the row control), in pixels.
    int rowHeight() const { return m_rowHeight; }

    // The control bound to the current row (nullptr when none is).
    QWidget* currentControl() const;
    // The control bound to row index (nullptr when the row is not built).
    QWidget* controlAt(int index) const;
    // The row index a control is bound to (-1 when none).
    int rowOf(const QObject* control) const;
    // Every control instance made (the pool), bound or not.
    QList<QWidget*> controls() const;
    // The rows that have a control bound to them now.
    QList<int> builtRows() const;

    // Makes the row of a control the current row (moves the recordset); false when it cannot.
    bool makeCurrent(const QObject* control);
    // Scrolls the row into view.
    void scrollToRow(int index);

signals:
    // A new instance of the row control was made.
    void controlLoaded(QObject* control);
    // A control was bound to row index (its properties hold that row's values).
    void rowBound(QObject* control, int index);
    // The current row changed (also when the rows were re-read).
    void currentRecordChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Slot {
        QWidget* holder = nullptr;   // control and selector
        QWidget* selector = nullptr; // the record selector
        QWidget* control = nullptr;
        int row = -1;
    };

    void subscribe();
    void unsubscribe();
    void scheduleRefresh();
    void onMove();
    void updateCurrent();
    void ensurePool();
    Slot makeSlot();
    void layoutRows();
    void bind(Slot& slot, int row);
    void updateScrollBars();
    void watch(QWidget* widget, QWidget* control);
    int currentFromRecordset() const;

    QString m_progId;
    QList<Binding> m_bindings;
    ado::RecordsetPtr m_rs;
    ado::RecordsetPtr m_clone;
    ado::EventConnection m_moveEvents;
    ado::EventConnection m_changeEvents;
    std::vector<QVariant> m_bookmarks;
    QHash<double, int> m_rowOfBookmark;
    QVariant m_filter;
    QString m_sort;
    int m_recordCount = -1;
    int m_current = -1;
    int m_rowHeight = 0;
    int m_rowWidth = 0;
    bool m_refreshPending = false;
    bool m_refreshing = false;
    bool m_creationReported = false; // a row control could not be made and the user was told
    std::vector<Slot> m_slots;
};
