// The observation grid of manhole runs over a small project: its write-back (the rows changed,
// added and deleted in the grid reach Inspektion_Schacht, nothing else), codes typed, the checks of
// the two additions, the pick lists, SelectInspektionstext and the manhole dialog's use of it.
#include "DialogFixture.h"

#include "observationgrids/InspSchachtGridHandler.h"
#include "observationgrids/ObservationGrids.h"

#include "core/data/ProjectCatalogue.h"
#include "explorer/DialogManager.h"
#include "objectdialogs/frmUSchacht.h"
#include "objectdialogs/ObservationGrid.h"

#include "forms/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QTableView>

using namespace objdlgtest;
using obsgrid::InspSchachtGridHandler;

namespace {

// Manhole 300 of survey 10 (ISYBAU 96) with run 700 (observations 800 SA at 1, 801 SR at 2) and
// manhole 301 of survey 11 (ISYBAU 2001) with run 701 (observation 802 SR at 1).
const char* const kManholes = R"sql(
INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (300, 10, 'S300'), (301, 11, 'S301');
INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (700, 300), (701, 301);
INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung, NumZusatz, TextzusatzID,
    Schadensklasse, Bemerkung) VALUES
    (800, 700, 2, 1, 5, 1, 2, 'a'), (801, 700, 5, 2, NULL, 1, 3, 'b'), (802, 701, 246, 1, NULL, 1, NULL, 'c');
UPDATE TabellenID SET NextId = 2000 WHERE ID = 9;
)sql";

} // namespace

class ManholeGrid : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        registerObservationGrids();
        openProject(QString::fromUtf8(kSurveys) + QString::fromUtf8(kManholes));
        m_parent = std::make_unique<QWidget>();
        m_grid = std::make_unique<InspSchachtGridHandler>(m_parent.get());
        load(1, 700);
    }
    void TearDown() override
    {
        m_grid.reset();
        m_parent.reset();
        objdlg::setObservationGridFactory(nullptr);
        setInspSchachtGridFactory(nullptr);
        DialogTest::TearDown();
    }

    void load(int version, int run)
    {
        m_grid->Cancel();
        m_grid->setIsyBauVersion(version);
        m_grid->setZustandID(run);
    }
    obsgrid::CopyModel& model() { return m_grid->core().model(); }
    int rowOf(int id)
    {
        for (int r = 0; r < model().dataRows(); ++r)
            if (model().cell(r, 0).toInt() == id)
                return r;
        return -1;
    }
    bool edit(int id, int col, const QVariant& value)
    {
        const int row = id == 0 ? model().dataRows() : rowOf(id);
        EXPECT_GE(row, 0);
        return model().setData(model().index(row, col), value);
    }

    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<InspSchachtGridHandler> m_grid;
};

// The grid's changes reach the table: a changed row (its fields, never the class), a new row and a
// deleted row; an observation added elsewhere meanwhile stays.
TEST_F(ManholeGrid, StoresItsChanges)
{
    EXPECT_EQ(m_grid->caption(), QStringLiteral("Inspektionstexte (2)"));
    ASSERT_TRUE(edit(800, 20, QStringLiteral("geändert")));
    boxes().script(forms::vbYes);
    qobject_cast<QTableView*>(m_grid->widget())->selectRow(rowOf(801));
    m_grid->core().deleteSelected();
    ASSERT_TRUE(m_grid->Neu());
    ASSERT_TRUE(edit(0, 20, QStringLiteral("neu")));
    catalogue().connFQ()->execute(
        QStringLiteral("UPDATE Inspektion_Schacht SET Schadensklasse = 4 WHERE ID = 800"));
    catalogue().connFQ()->execute(QStringLiteral(
        "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID) VALUES (803, 700, 2)"));
    rs("rsInspektionSchacht")->requery();
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ID, Zustand_SchachtID, Kuerzel_SchachtID, Schadensklasse, Bemerkung FROM "
                            "Inspektion_Schacht WHERE Zustand_SchachtID = 700 ORDER BY ID")),
        QStringList({"800|700|2|4|geändert", "803|700|2||", "2000|700|1||neu"}));
}

TEST_F(ManholeGrid, HalfTypedNewRowIsKeptWhenTheRunReloads)
{
    ASSERT_TRUE(m_grid->Neu());
    ASSERT_TRUE(edit(0, 20, QStringLiteral("halb")));
    m_grid->setZustandID(701);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Zustand_SchachtID, Bemerkung FROM Inspektion_Schacht WHERE ID = 2000")),
        QStringList({"700|halb"}));
}

// Codes typed into the code column, and the checks of the numeric and the text addition.
TEST_F(ManholeGrid, TypedValuesAndTheirChecks)
{
    struct Case {
        int version;
        int id;
        int col;
        QString typed;
        bool taken;
        QStringList prompts;
        QString title;
    };
    const QList<Case> cases = {
        // a known code brings its id and unit
        {1, 801, 3, "SA", true, {}, ""},
        {1, 801, 3, "XX", false, {"Unzulässiges Kürzel (XX)"}, "Fehler"},
        {1, 801, 3, "SAAAA", false, {"Unzulässiges Kürzel (SAAAA)"}, "Fehler"},
        {3,
         801,
         3,
         "SA",
         false,
         {"IsyBauversion nicht gesetzt in InspSchachtGridhandler.SetKuerzelInfo()",
          "Unzulässiges Kürzel (SA)"},
         "Fehler"},
        // SA needs a numeric addition, SR none
        {1, 800, 6, "", false, {"Zusatz fehlt."}, "Fehler"},
        {1, 801, 6, "3", true, {"Zusatz nicht erforderlich."}, "Warnung"},
        // the text addition: refused without a message in ISYBAU 96
        {1, 801, 8, "2", false, {}, ""},
        {2, 802, 8, "99", false, {"Textzusatz ungültig."}, "Fehler"},
        {2, 802, 8, "", false, {"Textzusatz fehlt."}, "Fehler"},
        {2, 802, 8, "2", true, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.typed + QStringLiteral(" in ") + QString::number(c.col)).toStdString());
        load(c.version, c.version == 2 ? 701 : 700);
        const QVariant before = model().cell(rowOf(c.id), c.col);
        boxes().clear();
        EXPECT_EQ(edit(c.id, c.col, c.typed), c.taken);
        EXPECT_EQ(boxes().prompts(), c.prompts);
        if (!c.prompts.isEmpty()) {
            EXPECT_EQ(boxes().calls().last().title, c.title);
        }
        const QVariant after = model().cell(rowOf(c.id), c.col);
        if (!c.taken) {
            EXPECT_EQ(after, before);
        }
    }
}

// A value the column cannot hold is refused with the data-error message (no title).
TEST_F(ManholeGrid, DataError)
{
    load(2, 701);
    EXPECT_FALSE(edit(802, 8, QStringLiteral("1 OR 1=1")));
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_TRUE(boxes().calls()[0].prompt.contains(QStringLiteral("\r\n(Nummer: ")))
        << boxes().calls()[0].prompt.toStdString();
    EXPECT_EQ(boxes().calls()[0].title, QString());
    EXPECT_EQ(model().cell(rowOf(802), 8).toInt(), 1);
    EXPECT_EQ(model().recordset()->editMode(), ado::adEditNone);
}

// A code typed in an ISYBAU 2001 survey gets its own id, whatever the pick list last showed.
TEST_F(ManholeGrid, TypedCodeGetsItsOwnId)
{
    load(2, 701);
    m_grid->widget()->setFocus();
    qobject_cast<QTableView*>(m_grid->widget())->setCurrentIndex(model().index(rowOf(802), 3));
    m_grid->ShowList(3);
    ASSERT_GT(m_grid->lstSelect()->count(), 0);
    ASSERT_TRUE(m_grid->lstSelect()->currentItem());
    EXPECT_EQ(m_grid->lstSelect()->currentItem()->data(Qt::UserRole).toInt(), 246);
    ASSERT_TRUE(edit(802, 3, QStringLiteral("SA")));
    EXPECT_EQ(model().cell(rowOf(802), 1).toInt(), 243);
    EXPECT_EQ(model().cell(rowOf(802), 7).toString(), QStringLiteral("Schlüssel"));
}

// The code pick list of an ISYBAU 96 survey lists the codes with ids below 100 and preselects the
// row's code; a choice puts the code's id and text into the row.
TEST_F(ManholeGrid, CodePickList)
{
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    view->setCurrentIndex(model().index(rowOf(801), 3));
    m_grid->ShowList(3);
    QListWidget* list = m_grid->lstSelect();
    EXPECT_TRUE(list->isVisibleTo(m_parent.get()));
    ASSERT_GT(list->count(), 10);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LT(list->item(i)->data(Qt::UserRole).toInt(), 100);
    ASSERT_TRUE(list->currentItem());
    EXPECT_TRUE(list->currentItem()->text().startsWith(QStringLiteral("SR - ")));
    const QList<QListWidgetItem*> sa = list->findItems(QStringLiteral("SA - "), Qt::MatchStartsWith);
    ASSERT_EQ(sa.size(), 1);
    boxes().clear();
    m_grid->ListChosen(list->row(sa.first()));
    EXPECT_FALSE(list->isVisibleTo(m_parent.get()));
    EXPECT_EQ(model().cell(rowOf(801), 1).toInt(), 2);
    EXPECT_EQ(model().cell(rowOf(801), 3).toString(), QStringLiteral("SA"));
    EXPECT_EQ(model().cell(rowOf(801), 7).toString(), QStringLiteral("mm"));
    // SA needs the numeric addition the row lacks.
    EXPECT_EQ(boxes().prompts(), QStringList({"Zusatz fehlt."}));
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(value(QStringLiteral("SELECT Kuerzel_SchachtID FROM Inspektion_Schacht WHERE ID = 801")),
              QStringLiteral("2"));
}

// In ISYBAU 96 a text addition chosen from the pick list is taken back.
TEST_F(ManholeGrid, TextAdditionFromThePickListIn96IsTakenBack)
{
    qobject_cast<QTableView*>(m_grid->widget())->setCurrentIndex(model().index(rowOf(801), 8));
    m_grid->ShowList(8);
    QListWidget* list = m_grid->lstSelect();
    ASSERT_GT(list->count(), 2);
    m_grid->ListChosen(2);
    EXPECT_EQ(model().cell(rowOf(801), 8).toInt(), 1);
}

TEST_F(ManholeGrid, SelectInspektionstext)
{
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    m_grid->SelectInspektionstext(801);
    EXPECT_TRUE(boxes().calls().isEmpty());
    ASSERT_EQ(view->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view->selectionModel()->selectedRows().first().row(), rowOf(801));
    m_grid->SelectInspektionstext(999);
    EXPECT_EQ(boxes().prompts(), QStringList({"Maßgebenden Schaden nicht gefunden."}));
    EXPECT_EQ(view->currentIndex().row(), 0);
}

TEST_F(ManholeGrid, ClipboardCopy)
{
    m_grid->MarkAllRows();
    m_grid->Copy2Clipboard();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4); // header, two rows (not the empty row for a new observation), the end
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Kuerzel\tStation\t")));
    EXPECT_EQ(lines[3], QString());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].endsWith(QLatin1Char('\t'))) << i;
    EXPECT_EQ(lines[0].count(QLatin1Char('\t')), 18);
}

// The manhole dialog makes the editable grid and stores its changes when it saves.
TEST_F(ManholeGrid, TheManholeDialogUsesTheGrid)
{
    DialogManager::instance().Show(DialogKind::USchacht, 300, true, QString(), QStringLiteral("USchacht"));
    auto* dialog = dynamic_cast<frmUSchacht*>(DialogManager::instance().Form(DialogKind::USchacht));
    ASSERT_TRUE(dialog);
    auto* view = dialog->findChild<QTableView*>(QStringLiteral("grdSchacht"));
    ASSERT_TRUE(view);
    auto* copy = qobject_cast<obsgrid::CopyModel*>(view->model());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->dataRows(), 2);
    EXPECT_TRUE(dialog->findChild<QListWidget*>(QStringLiteral("lstSelect")));
}
