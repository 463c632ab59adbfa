// The table window: the exact text a copy of selected rows gives, "select all" with the real
// bookmarks of the rows shown (also after deletes, filters and sorts), and the grid that follows the
// recordset and moves it to a row the user picks.
#include "ControlsTestSupport.h"

#include "controls/frmTabelle.h"
#include "controls/RecordsetTableModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using controls::frmTabelle;

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// Shows the window with the grid focused, as it is when its menu is used.
void showFocused(frmTabelle& window, QWidget* owner, const ado::RecordsetPtr& rs)
{
    window.ShowTabelle(owner, rs);
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.dbgrdGrid->setFocus();
}

ado::RecordsetPtr twoColumns()
{
    auto rs = ado::Recordset::create();
    rs->fields().append(QStringLiteral("H1"), ado::adVarWChar, 20);
    rs->fields().append(QStringLiteral("H2"), ado::adVarWChar, 20);
    rs->open();
    rs->addNew({QStringLiteral("H1"), QStringLiteral("H2")}, {QStringLiteral("v1"), QStringLiteral("v2")});
    rs->addNew({QStringLiteral("H1"), QStringLiteral("H2")}, {QStringLiteral("w1"), QVariant()});
    rs->moveFirst();
    return rs;
}

} // namespace

TEST(Tabelle, CopyOfOneSelectedRow)
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Test"));
    frmTabelle window;
    auto rs = twoColumns();
    showFocused(window, &owner, rs);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tabelle: Test"));
    window.dbgrdGrid->selectRow(0);
    window.mnuKopieren->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("H1\tH2\t\r\nv1\tv2\t\r\n"));

    // Without a selected row the clipboard holds an empty text.
    window.dbgrdGrid->clearSelection();
    QGuiApplication::clipboard()->setText(QStringLiteral("alt"));
    window.mnuKopieren->trigger();
    EXPECT_EQ(clipboardText(), QString());
}

TEST(Tabelle, CellsAreCopiedAsTheirValues)
{
    QWidget owner;
    frmTabelle window;
    auto rs = ctltest::openRecordset(QStringLiteral("SELECT ID, Name, Laenge, DatensatzOK FROM Haltung"));
    showFocused(window, &owner, rs);
    window.dbgrdGrid->selectRow(0);
    window.dbgrdGrid->selectionModel()->select(window.model()->index(5, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window.mnuKopieren->trigger();
    EXPECT_EQ(clipboardText(), QStringLiteral("ID\tName\tLaenge\tDatensatzOK\t\r\n"
                                              "1\tH1\t12,5\tWahr\t\r\n"
                                              "6\tH6\t \tWahr\t\r\n"));
    // Copying leaves the recordset where it was.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1);
}

TEST(Tabelle, SelectAllUsesTheRealBookmarksOfTheRowsShown)
{
    QWidget owner;
    frmTabelle window;
    auto rs = ctltest::openRecordset();
    // Bookmarks are the row numbers as opened (here the IDs); two rows go, a filter and a sort follow.
    rs->setAbsolutePosition(2);
    rs->deleteRecord();
    rs->moveNext();
    rs->deleteRecord();
    rs->moveNext();
    rs->setFilter(QStringLiteral("UntersuchungID = 10"));
    rs->setSort(QStringLiteral("[ID] DESC"));
    showFocused(window, &owner, rs);
    window.mnuAllesWaehlen->trigger();
    EXPECT_EQ(window.SelBookmarks(), (QList<QVariant>{6.0, 5.0, 4.0, 1.0}));
    window.mnuKopieren->trigger();
    const QStringList lines = clipboardText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6); // header, four rows, and the empty rest after the last CR LF
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("6\t10\tH6\t")));
    EXPECT_TRUE(lines.at(4).startsWith(QStringLiteral("1\t10\tH1\t")));

    // A later delete made in the dialog is followed by the grid.
    rs->moveFirst();
    rs->find(QStringLiteral("ID=5"));
    rs->deleteRecord();
    rs->moveNext();
    window.mnuAllesWaehlen->trigger();
    EXPECT_EQ(window.SelBookmarks(), (QList<QVariant>{6.0, 4.0, 1.0}));
}

TEST(Tabelle, SelectAllOnAnEmptyRecordsetSelectsNothing)
{
    QWidget owner;
    frmTabelle window;
    auto rs = ctltest::openRecordset(QStringLiteral("SELECT * FROM Haltung WHERE ID < 0"));
    showFocused(window, &owner, rs);
    window.mnuAllesWaehlen->trigger();
    EXPECT_TRUE(window.SelBookmarks().isEmpty());
    window.mnuKopieren->trigger();
    EXPECT_EQ(clipboardText(), QString());
}

TEST(Tabelle, GridFollowsTheRecordsetAndMovesItToAPickedRow)
{
    QWidget owner;
    frmTabelle window;
    auto rs = ctltest::openRecordset();
    showFocused(window, &owner, rs);
    rs->setAbsolutePosition(4);
    EXPECT_EQ(window.dbgrdGrid->currentIndex().row(), 3);

    // The user clicks the row of H7.
    QTableView* grid = window.dbgrdGrid;
    const QRect cell = grid->visualRect(window.model()->index(6, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 7);

    // Showing a new recordset replaces the binding and the selection.
    auto other = ctltest::openRecordset(QStringLiteral("Suche"));
    window.ShowTabelle(&owner, other);
    EXPECT_EQ(window.model()->rowCount(), 6);
    EXPECT_TRUE(window.SelBookmarks().isEmpty());
    EXPECT_EQ(window.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Name"));
}

TEST(Tabelle, ModelTakesOverSavedChanges)
{
    auto rs = ctltest::openRecordset();
    controls::RecordsetTableModel model;
    model.setRecordset(rs);
    EXPECT_EQ(model.rowCount(), 15);
    EXPECT_EQ(model.columnCount(), 6);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("geändert"));
    rs->update();
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("geändert"));
    rs->addNew({QStringLiteral("ID"), QStringLiteral("Name")}, {16, QStringLiteral("H16")});
    EXPECT_EQ(model.rowCount(), 16);
    EXPECT_EQ(model.data(model.index(15, 2), Qt::EditRole), QVariant(QStringLiteral("H16")));
    EXPECT_EQ(model.rowOfBookmark(rs->bookmark()), 15);
}
