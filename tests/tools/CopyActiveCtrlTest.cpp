// Copy of a window's active control: what each kind of control puts on the clipboard, the exact
// text of a data grid's selected rows, and the wait cursor.
#include "tools/CopyActiveCtrl.h"

#include "forms/PictureBox.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds small windows with one focused control, runs CopyActiveCtrl on them and compares the
// clipboard with the exact text or picture expected. Window lays the controls out and gives one
// the focus, which must happen before the copy. Grid adds a table over CellModel, whose stored
// values differ from its shown texts, so the result tells which of the two was copied. Several
// tests first put "vorher" on the clipboard to tell an emptied clipboard from an untouched one.
// The last test checks the value formatting on its own.
QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

bool clipboardIsEmpty()
{
    // text() returns an empty string both for an empty text and for no content at all; only the
    // list of formats tells the two apart.
    const QMimeData* data = clipboard()->mimeData();
    return !data || data->formats().isEmpty();
}

// A window with one control that gets the focus.
struct Window {
    QWidget frm;
    // Must stay declared after frm, whose address it needs. The window owns the layout, so nothing
    // deletes it here.
    QVBoxLayout* layout = new QVBoxLayout(&frm);

    // The layout makes the control a child of frm, which deletes it later. The typed pointer is
    // returned so that the caller can go on setting it up.
    template <class W> W* add(W* control)
    {
        layout->addWidget(control);
        return control;
    }
    void focus(QWidget* control)
    {
        frm.show();
        frm.activateWindow();
        // Keyboard focus reaches a control only in an active window, and activation may arrive
        // with a delay, hence the wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        control->setFocus();
        // A failed ASSERT leaves only this method, not the calling test, and it needs a void
        // return type.
        ASSERT_EQ(frm.focusWidget(), control);
    }
};

// A table whose cells have a stored value (EditRole) and a shown text (DisplayRole) of their own.
class CellModel : public QAbstractTableModel {
public:
    struct Cell {
        QVariant value;
        QString shown;
    };
    QStringList headers;
    QList<QList<Cell>> rows;
    // Called at the start of each data() call, whatever the role, so that a test can look at the
    // window in the middle of a copy. Empty by default.
    std::function<void()> onRead;

    int rowCount(const QModelIndex& = QModelIndex()) const override { return int(rows.size()); }
    int columnCount(const QModelIndex& = QModelIndex()) const override { return int(headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (onRead)
            onRead();
        const Cell& cell = rows.at(index.row()).at(index.column());
        if (role == Qt::DisplayRole)
            return cell.shown;
        if (role == Qt::EditRole)
            return cell.value;
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return headers.at(section);
        return QVariant();
    }
};

// The columns cover the special cases: an empty caption, a number shown with fixed decimals, a
// column that Grid hides, and dates with and without a time. The last row adds a tab inside a cell
// and an empty date.
void fillSections(CellModel& m)
{
    m.headers = {"Name", "", "Länge", "Geheim", "Datum"};
    m.rows = {
        {{"H1", "H1"}, {QVariant(), ""}, {12.5, "12,50"}, {"x", "x"}, {QDate(2024, 12, 31), "31.12.24"}},
        {{"H2", "H2"},
         {"a", "a"},
         {3.0, "3,00"},
         {"y", "y"},
         {QDateTime(QDate(2024, 1, 2), QTime(13, 45, 10)), "02.01.24"}},
        {{"H 3\tTab", "H 3\tTab"}, {"b", "b"}, {0.0, "0,00"}, {"z", "z"}, {QVariant(), ""}},
    };
}

// Each field ends with a tab, the last one too, and the line with CR LF. An empty caption becomes
// two blanks, and the hidden "Geheim" is left out.
const QString header = QStringLiteral("Name\t  \tLänge\tDatum\t\r\n");
// The stored value counts, not the shown text: 12.5 gives "12,5" although the grid shows "12,50",
// and the year has four digits. An empty cell becomes one blank, unlike an empty caption.
const QString row0 = QStringLiteral("H1\t \t12,5\t31.12.2024\t\r\n");
// This date is stored with a time, which is copied although the grid shows only "02.01.24".
const QString row1 = QStringLiteral("H2\ta\t3\t02.01.2024 13:45:10\t\r\n");
// The tab inside the first cell is copied as it is, so this line has one tab more than the others.
const QString row2 = QStringLiteral("H 3\tTab\tb\t0\t \t\r\n");

struct Grid : Window {
    CellModel model;
    QTableView* view = nullptr;
    Grid()
    {
        // The rows must be filled before setModel, because filling them sends no change signals to
        // a view.
        fillSections(model);
        view = add(new QTableView);
        view->setModel(&model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::MultiSelection);
        // Has to follow setModel: before that the view has no column 3 to hide.
        view->setColumnHidden(3, true);
    }
    void selectRow(int row)
    {
        // Select adds to what is already selected, so several calls build up a selection in call
        // order; Rows extends it from column 0 to the whole row.
        view->selectionModel()->select(model.index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

} // namespace

TEST(CopyActiveCtrl, TextBoxCopiesItsSelectionOnly)
{
    Window w;
    auto* edit = w.add(new QLineEdit(QStringLiteral("Haltung 17")));
    w.focus(edit);
    // Positions count from 0: "Haltung " takes 0 to 7, so two characters from 8 are "17".
    edit->setSelection(8, 2);
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "17");

    clipboard()->setText(QStringLiteral("vorher"));
    edit->deselect();
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), ""); // an empty selection leaves an empty text
}

TEST(CopyActiveCtrl, MultiLineTextBoxCopiesTheSelectedLines)
{
    Window w;
    auto* edit = w.add(new QPlainTextEdit(QStringLiteral("eins\nzwei\ndrei")));
    w.focus(edit);
    QTextCursor c = edit->textCursor();
    // The anchor at 2 and the end at 8 cover characters 2 to 7, "ns", the line break and "zwe".
    // Qt's cursor reports a paragraph break in a selection as U+2029, but the clipboard must hold
    // a plain line feed.
    c.setPosition(2);
    c.setPosition(8, QTextCursor::KeepAnchor);
    edit->setTextCursor(c);
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "ns\nzwe");
}

TEST(CopyActiveCtrl, ComboAndListCopyTheirText)
{
    Window w;
    auto* combo = w.add(new QComboBox);
    combo->addItems({"BA", "BC", "BD"});
    combo->setCurrentIndex(1);
    auto* editable = w.add(new QComboBox);
    editable->setEditable(true);
    editable->setEditText(QStringLiteral("frei getippt"));
    auto* list = w.add(new QListWidget);
    list->addItems({"Liegenschaft", "Untersuchung"});
    list->setCurrentRow(1);

    w.focus(combo);
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "BC");

    // The window is active by now, so moving the focus is enough.
    editable->setFocus();
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "frei getippt");

    list->setFocus();
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "Untersuchung");
}

TEST(CopyActiveCtrl, PictureBoxCopiesItsPicture)
{
    Window w;
    auto* box = w.add(new forms::PictureBox);
    QPixmap green(6, 4);
    green.fill(Qt::green);
    box->setPicture(green);
    box->setFocusPolicy(Qt::StrongFocus);
    w.focus(box);
    tools::CopyActiveCtrl(&w.frm);
    const QImage copied = clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.size(), QSize(6, 4));
    EXPECT_EQ(QColor(copied.pixel(1, 1)), QColor(Qt::green));
}

TEST(CopyActiveCtrl, GridWithoutSelectionGivesAnEmptyText)
{
    Grid g;
    g.focus(g.view);
    clipboard()->setText(QStringLiteral("vorher"));
    tools::CopyActiveCtrl(&g.frm);
    EXPECT_EQ(clipboard()->text(), "");
}

TEST(CopyActiveCtrl, GridCopiesHeaderAndSelectedRowsExactly)
{
    Grid g;
    g.focus(g.view);
    g.selectRow(1);
    tools::CopyActiveCtrl(&g.frm);
    EXPECT_EQ(clipboard()->text(), header + row1);

    g.view->clearSelection();
    g.selectRow(0);
    tools::CopyActiveCtrl(&g.frm);
    EXPECT_EQ(clipboard()->text(), header + row0); // empty caption, empty cell, number, date
}

TEST(CopyActiveCtrl, GridRowsFollowTheSelectionOrderAndTheLastBecomesCurrent)
{
    Grid g;
    g.focus(g.view);
    g.selectRow(2);
    // Row 2 was selected first and so comes first in the text; row 0, copied last, becomes the
    // current one.
    g.selectRow(0);
    tools::CopyActiveCtrl(&g.frm);
    EXPECT_EQ(clipboard()->text(), header + row2 + row0);
    EXPECT_EQ(g.view->currentIndex().row(), 0);

    // Selecting everything at once gives the rows from top to bottom. SelectedRowsText is called
    // directly here, which shows that it moves the current row itself.
    g.view->selectAll();
    EXPECT_EQ(tools::SelectedRowsText(g.view), header + row0 + row1 + row2);
    EXPECT_EQ(g.view->currentIndex().row(), 2);
}

TEST(CopyActiveCtrl, EmptyGridCopiesNothingButAnEmptyText)
{
    Grid g;
    g.model.rows.clear();
    // Clearing the rows sent no signal, so the view has to be told to read the model anew.
    g.view->reset();
    g.focus(g.view);
    g.view->selectAll();
    tools::CopyActiveCtrl(&g.frm);
    // Without a selected row the header line is left out as well.
    EXPECT_EQ(clipboard()->text(), "");
}

TEST(CopyActiveCtrl, TreeCopiesTheSelectedNodeOrNothing)
{
    Window w;
    auto* tree = w.add(new QTreeWidget);
    auto* root = new QTreeWidgetItem(tree, {"Projekt"});
    auto* child = new QTreeWidgetItem(root, {"Haltung H1"});
    w.focus(tree);

    clipboard()->setText(QStringLiteral("vorher"));
    tree->clearSelection();
    tools::CopyActiveCtrl(&w.frm);
    // A tree without a selection leaves no format at all, whereas text boxes and grids leave an
    // empty text.
    EXPECT_TRUE(clipboardIsEmpty()) << clipboard()->text().toStdString();

    child->setSelected(true);
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_EQ(clipboard()->text(), "Haltung H1");
}

TEST(CopyActiveCtrl, OtherControlsAndNoControlLeaveTheClipboardEmpty)
{
    Window w;
    auto* check = w.add(new QCheckBox(QStringLiteral("Prüfen")));
    w.focus(check);
    clipboard()->setText(QStringLiteral("vorher"));
    tools::CopyActiveCtrl(&w.frm);
    EXPECT_TRUE(clipboardIsEmpty());

    QWidget empty;
    // Without a focused control the old text must survive, unlike with the check box above, where
    // it is removed.
    clipboard()->setText(QStringLiteral("bleibt"));
    tools::CopyActiveCtrl(&empty); // no active control: nothing happens
    EXPECT_EQ(clipboard()->text(), "bleibt");
    EXPECT_EQ(empty.cursor().shape(), Qt::ArrowCursor);
    tools::CopyActiveCtrl(nullptr);
}

TEST(CopyActiveCtrl, ShowsTheWaitCursorWhileCopyingAndTheDefaultAfterwards)
{
    Grid g;
    g.focus(g.view);
    g.selectRow(0);
    Qt::CursorShape during = Qt::ArrowCursor;
    // Each read overwrites the value, so it ends as the cursor seen at the last cell read. It
    // starts as the arrow, so the test also fails if the copy reads no cell.
    g.model.onRead = [&] { during = g.frm.cursor().shape(); };
    tools::CopyActiveCtrl(&g.frm);
    EXPECT_EQ(during, Qt::WaitCursor);
    EXPECT_EQ(g.frm.cursor().shape(), Qt::ArrowCursor);
}

TEST(ValueText, ConvertsAsTheSystemDoes)
{
    EXPECT_EQ(tools::ValueText(12.5), "12,5");
    EXPECT_EQ(tools::ValueText(-0.25), "-0,25");
    EXPECT_EQ(tools::ValueText(3.0), "3");
    EXPECT_EQ(tools::ValueText(42), "42");
    EXPECT_EQ(tools::ValueText(true), "Wahr");
    EXPECT_EQ(tools::ValueText(false), "Falsch");
    EXPECT_EQ(tools::ValueText(QDate(2024, 2, 29)), "29.02.2024");
    // A time of exactly midnight is dropped, so such a value reads like a plain date.
    EXPECT_EQ(tools::ValueText(QDateTime(QDate(2024, 2, 29), QTime(0, 0))), "29.02.2024");
    EXPECT_EQ(tools::ValueText(QDateTime(QDate(2024, 2, 29), QTime(8, 5, 3))), "29.02.2024 08:05:03");
    EXPECT_EQ(tools::ValueText(QStringLiteral("Text")), "Text");
    EXPECT_EQ(tools::ValueText(QVariant()), "");
}
