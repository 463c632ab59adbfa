#pragma once
// What the observation grids of section runs and of manhole runs share: the table view over a
// disconnected copy of the run's observations (CopyModel), loading a run, writing the copy back
// into the observation table, the tooltip of the code's long text, the clipboard copy, deleting
// rows with the delete question, and a cell button for the columns that have a picker.
//
// Write-back: only the rows changed, added or deleted in the grid are touched: a changed row
// writes the grid's fields of the observation (never the classification columns, which the
// classification owns), a deleted row is deleted by its id. The shared observation recordset
// keeps its sort, filter and current row, and the section graphic's observation events are on
// again afterwards, on every path.

#include "observationgrids/CopyModel.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <functional>

class QWidget;

namespace com {
class ComError;
}

namespace obsgrid {

// How a grid's copy maps onto its observation table.
struct GridLayout {
    QString command;                   // the named command that lists a run's observations (one parameter)
    QString uniqueTable;               // the table that the copy's rows come from
    QString sharedName;                // the program's shared recordset of that table
    QString runField;                  // the table's field of the run id
    QString codeColumnName;            // the caption of the column with the cell button for the code
    QList<QPair<int, QString>> fields; // copy column -> table field written back
    QList<int> readOnly;               // columns the user cannot change (units, classification)
    QList<int> buttons;                // columns with a cell button
    int counterSlot = 0;               // TabellenID slot of the observation ids
    int codeType = 1;                  // modUtil::GetKuerzelText type of the code id in column 1
    QString dataErrorTitle;            // the title of the message of a value the copy refuses
    QList<double> widths;              // the columns' widths in twips (at least their caption's width)
};

class GridCore : public QObject {
    Q_OBJECT
public:
    GridCore(QWidget* parent, GridLayout layout);
    ~GridCore() override;

    QTableView* view() const { return m_view; }
    CopyModel& model() { return m_model; }
    const GridLayout& layout() const { return m_layout; }
    ado::RecordsetPtr copy() const { return m_model.recordset(); }

    int32_t zustandID() const { return m_zustandId; }
    // Keeps the half-typed row, writes the copy back, then opens the copy of run id (0: none).
    void load(int32_t id);
    // Writes the rows changed, added and deleted in the grid back; errors are shown and logged
    // (the changes then stay to be written again). True when nothing failed.
    bool writeBack();
    // Drops the copy and every change not written back.
    void cancel();
    // "Inspektionstexte (" row count ")".
    QString caption() const;
    int rowCount() const { return m_model.dataRows(); }

    // The row of the grid's current cell (-1: none) and the copy's id in it (0: none).
    int currentRow() const;
    int32_t currentId() const;
    // The selected rows, header first, as tab-terminated lines ending "\r\n"; hidden columns left
    // out; the text replaces the clipboard's ("" without selected rows).
    void copyToClipboard();
    QString clipboardText() const;
    // Deletes the selected rows after the delete question (when the setting asks for it).
    void deleteSelected();
    // The tooltip for a press at y of the viewport.
    void pressedAt(int y);
    void selectOnly(int row);
    // Writes the copy back, keeps the current row and shows the observation dialog of kind on the
    // observation of the current row.
    void openDialog(int16_t dialogKind);
    // Hides w when it loses the focus (the pick list under a cell).
    void installListFocusWatch(QWidget* w)
    {
        m_focusWatched = w;
        w->installEventFilter(this);
    }

    // Called before a message box of the grid (the dialog switches its activation handling off),
    // and before the delete question.
    std::function<void()> beforeMessage;
    std::function<void()> beforeDeleteQuestion;
    // A cell button (column) was clicked.
    std::function<void(int col)> cellButton;
    // Further defaults of a new row (the copy stands on it; ID and run id are set).
    std::function<void()> extraDefaults;
    // After a run was loaded (the caption changed).
    std::function<void()> loaded;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void defaults();
    void writeBackRows();
    void dataError(const com::ComError& error);

    QPointer<QTableView> m_view;
    CopyModel m_model;
    GridLayout m_layout;
    int32_t m_zustandId = 0;
    int m_tooltipRow = -1;
    QPointer<QWidget> m_focusWatched;
};

} // namespace obsgrid
