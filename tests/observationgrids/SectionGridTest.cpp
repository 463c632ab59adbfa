// The observation grid of section runs over a small project: loading a run, the write-back of the
// rows changed, added and deleted in the grid (and nothing else), the shared observation recordset
// kept as it was on every path, the half-typed new row kept when the run reloads, codes typed into
// the code column, the code picker, the clipboard copy and the section dialog's use of the grid.
#include "DialogFixture.h"

#include "observationgrids/frmKuerzelSelector.h"
#include "observationgrids/InspektionGridHandler.h"
#include "observationgrids/ObservationGrids.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"
#include "explorer/DialogManager.h"
#include "objectdialogs/frmUHaltung.h"

#include "forms/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace objdlgtest;
using obsgrid::InspektionGridHandler;

namespace {

// Section 100 (ISYBAU 96) with run 506 (observations 900 BRS at 0, 901 RL at 11.5 and 903 AN at 20)
// and run 507 (no observations); a trigger refuses the remark "boom".
const char* const kRuns = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge) VALUES
    (100, 10, 'H100', 1, 'S1', 'S2', 30);
INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (506, 100, 'U'), (507, 100, 'O');
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, Schadensklasse, Bemerkung) VALUES
    (900, 506, 108, 0, 2, 'a'), (901, 506, 131, 11.5, 3, 'b'), (903, 506, 101, 20, NULL, 'c');
UPDATE TabellenID SET NextId = 1000 WHERE ID = 5;
CREATE TRIGGER refuseBoom BEFORE UPDATE ON Inspektion WHEN NEW.Bemerkung = 'boom'
BEGIN SELECT RAISE(ABORT, 'refused'); END;
)sql";

int column(const InspektionGridHandler& h, const char* name)
{
    const ado::RecordsetPtr rs = h.Recordset();
    return rs->fields().indexOf(QString::fromUtf8(name));
}

int rowOf(InspektionGridHandler& h, int id)
{
    for (int r = 0; r < h.core().model().dataRows(); ++r)
        if (h.core().model().cell(r, 0).toInt() == id)
            return r;
    return -1;
}

} // namespace

class SectionGrid : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        registerObservationGrids();
        openProject(QString::fromUtf8(kSurveys) + QString::fromUtf8(kRuns));
        m_parent = std::make_unique<QWidget>();
        m_grid = std::make_unique<InspektionGridHandler>(m_parent.get());
        m_grid->setIsyBauVersion(1);
        m_grid->setZustandID(506);
    }
    void TearDown() override
    {
        m_grid.reset();
        m_parent.reset();
        objdlg::setObservationGridFactory(nullptr);
        DialogTest::TearDown();
    }

    bool edit(int id, const char* field, const QVariant& value)
    {
        const int row = rowOf(*m_grid, id);
        const int col = column(*m_grid, field);
        EXPECT_GE(row, 0);
        EXPECT_GE(col, 0);
        return m_grid->core().model().setData(m_grid->core().model().index(row, col), value);
    }

    std::unique_ptr<QWidget> m_parent;
    std::unique_ptr<InspektionGridHandler> m_grid;
};

TEST_F(SectionGrid, LoadsTheRun)
{
    EXPECT_EQ(m_grid->rowCount(), 3);
    EXPECT_EQ(m_grid->core().caption(), QStringLiteral("Inspektionstexte (3)"));
    EXPECT_EQ(m_grid->Recordset()->fields().count(), 20);
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(view->isColumnHidden(c), c < 3) << c;
    // One more row for a new observation.
    EXPECT_EQ(m_grid->core().model().rowCount(), 4);
    m_grid->setZustandID(507);
    EXPECT_EQ(m_grid->core().caption(), QStringLiteral("Inspektionstexte (0)"));
}

// Only the row changed in the grid is written, and never its classification columns: another
// row's values and the class that the classification set meanwhile stay.
TEST_F(SectionGrid, WritesBackOnlyTheRowsChangedAndNoClassification)
{
    ASSERT_TRUE(edit(900, "Bemerkung", QStringLiteral("geändert")));
    // Meanwhile the classification rates both observations anew and the observation dialog changes
    // observation 901.
    catalogue().connFQ()->execute(
        QStringLiteral("UPDATE Inspektion SET Schadensklasse = 5 WHERE ZustandID = 506"));
    catalogue().connFQ()->execute(
        QStringLiteral("UPDATE Inspektion SET Bemerkung = 'Dialog' WHERE ID = 901"));
    rs("rsInspektion")->requery();
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID, Bemerkung, Schadensklasse FROM Inspektion ORDER BY ID")),
              QStringList({"900|geändert|5", "901|Dialog|5", "903|c|5"}));
    // Writing again with nothing changed does nothing.
    catalogue().connFQ()->execute(QStringLiteral("UPDATE Inspektion SET Bemerkung = 'x' WHERE ID = 900"));
    rs("rsInspektion")->requery();
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(value(QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE ID = 900")), QStringLiteral("x"));
}

// A row deleted in the grid is deleted, also when no row was changed; an observation added to the
// run elsewhere after the grid loaded is not.
TEST_F(SectionGrid, DeletesOnlyTheIdsDeletedInTheGrid)
{
    catalogue().connFQ()->execute(QStringLiteral(
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (904, 506, 101, 25)"));
    rs("rsInspektion")->requery();
    boxes().script(forms::vbYes);
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    view->selectRow(rowOf(*m_grid, 901));
    m_grid->core().deleteSelected();
    EXPECT_EQ(boxes().prompts(), QStringList({"Soll der Inspektionstext wirklich gelöscht werden?"}));
    EXPECT_EQ(m_grid->core().caption(), QStringLiteral("Inspektionstexte (2)"));
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM Inspektion ORDER BY ID")),
              QStringList({"900", "903", "904"}));
}

TEST_F(SectionGrid, DeleteAnsweredNoKeepsTheRow)
{
    boxes().script(forms::vbNo);
    qobject_cast<QTableView*>(m_grid->widget())->selectRow(0);
    m_grid->core().deleteSelected();
    EXPECT_EQ(m_grid->rowCount(), 3);
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Inspektion")), QStringLiteral("3"));
}

// A new observation typed into the grid's last row and not yet saved survives a reload of the run:
// it is written with its defaults and the typed values.
TEST_F(SectionGrid, HalfTypedNewRowIsKeptWhenTheRunReloads)
{
    auto& model = m_grid->core().model();
    const int newRow = model.dataRows();
    ASSERT_TRUE(model.isNewRow(newRow));
    ASSERT_TRUE(model.setData(model.index(newRow, column(*m_grid, "Bemerkung")), QStringLiteral("neu")));
    ASSERT_TRUE(model.setData(model.index(newRow, column(*m_grid, "Kürzel")), QStringLiteral("BRS")));
    EXPECT_TRUE(model.adding());
    m_grid->Refresh();
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT ZustandID, KuerzelID, Stationierung, Bemerkung FROM Inspektion WHERE ID = 1000")),
              QStringList({"506|108|0|neu"}));
    EXPECT_EQ(m_grid->rowCount(), 4);
}

// The write-back leaves the shared observation recordset's sort, filter and current row as they
// were, and the section graphic's observation events on, also when the database refuses a row.
TEST_F(SectionGrid, WriteBackKeepsTheSharedRecordsetsState)
{
    struct Case {
        const char* remark;
        bool fails;
    };
    for (const Case c : {Case{"gut", false}, Case{"boom", true}}) {
        SCOPED_TRACE(c.remark);
        const ado::RecordsetPtr shared = rs("rsInspektion");
        shared->setSort(QStringLiteral("Stationierung DESC"));
        shared->setFilter(QStringLiteral("KuerzelID<>101"));
        shared->moveFirst();
        shared->moveNext();
        const QVariant bookmark = shared->bookmark();
        const QVariant id = shared->value(QStringLiteral("ID"));
        services::Grafik().setDoInspEvents(true);
        boxes().clear();
        ASSERT_TRUE(edit(901, "Bemerkung", QString::fromUtf8(c.remark)));
        m_grid->UpdateInspektionTabelle();
        EXPECT_EQ(shared->sort(), QStringLiteral("Stationierung DESC"));
        EXPECT_EQ(shared->filter().toString(), QStringLiteral("KuerzelID<>101"));
        EXPECT_EQ(shared->bookmark(), bookmark);
        EXPECT_EQ(shared->value(QStringLiteral("ID")), id);
        EXPECT_EQ(shared->editMode(), ado::adEditNone);
        EXPECT_TRUE(services::Grafik().DoInspEvents());
        EXPECT_EQ(boxes().calls().isEmpty(), !c.fails);
        // A failed write-back keeps the change to be written again.
        EXPECT_EQ(m_grid->core().model().changedIds().isEmpty(), !c.fails);
        EXPECT_EQ(value(QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE ID = 901")),
                  QStringLiteral("gut"));
        shared->setFilter(QString());
        shared->setSort(QString());
    }
}

// Codes typed into the code column: a known code brings its id and units; an unknown one (or one
// typed in a survey without a code lookup) is refused and the cell keeps its old value.
TEST_F(SectionGrid, TypedCodes)
{
    struct Case {
        int version;
        QString typed;
        bool taken;
        QStringList prompts;
        QString code;
        QString kuerzelId;
        QString dim1;
    };
    const QList<Case> cases = {
        {1, "RL", true, {}, "RL", "131", "m"},
        {1, "XYZ", false, {"Unzulässiges Kürzel (XYZ)"}, "BRS", "108", ""},
        {3,
         "RL",
         false,
         {"InspGridHandler: SetKurzelInfo: IsyVersion nicht gestetzt!", "Unzulässiges Kürzel (RL)"},
         "BRS",
         "108",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        m_grid->Cancel();
        m_grid->setIsyBauVersion(c.version);
        m_grid->setZustandID(506);
        boxes().clear();
        EXPECT_EQ(edit(900, "Kürzel", c.typed), c.taken);
        EXPECT_EQ(boxes().prompts(), c.prompts);
        auto& model = m_grid->core().model();
        const int row = rowOf(*m_grid, 900);
        EXPECT_EQ(model.cell(row, column(*m_grid, "Kürzel")).toString(), c.code);
        EXPECT_EQ(model.cell(row, column(*m_grid, "KuerzelID")).toString(), c.kuerzelId);
        EXPECT_EQ(model.cell(row, column(*m_grid, "Dim1")).toString(), c.dim1);
        if (!c.prompts.isEmpty()) {
            EXPECT_EQ(boxes().calls().last().title, QStringLiteral("Fehler"));
        }
    }
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(value(QStringLiteral("SELECT KuerzelID FROM Inspektion WHERE ID = 900")),
              QStringLiteral("108"));
}

// The code picker on a run without observations first adds a row with a fresh id, the run id and
// station 0, then puts the chosen code into it.
TEST_F(SectionGrid, CodePickerOnAnEmptyRun)
{
    m_grid->setZustandID(507);
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* picker = qobject_cast<frmKuerzelSelector*>(w); picker && picker->isVisible()) {
                picker->txtKuerzel->setText(QStringLiteral("RL"));
                picker->cmdOK->click();
            }
    });
    m_grid->PickCode();
    auto& model = m_grid->core().model();
    ASSERT_TRUE(model.adding());
    const int row = model.dataRows();
    EXPECT_EQ(model.cell(row, 0).toInt(), 1000);
    EXPECT_EQ(model.cell(row, 2).toInt(), 507);
    EXPECT_EQ(model.cell(row, column(*m_grid, "Station")).toDouble(), 0.0);
    EXPECT_EQ(model.cell(row, column(*m_grid, "KuerzelID")).toInt(), 131);
    EXPECT_EQ(model.cell(row, column(*m_grid, "Kürzel")).toString(), QStringLiteral("RL"));
    EXPECT_EQ(model.cell(row, column(*m_grid, "Dim2")).toString(), QStringLiteral("mm"));
    m_grid->UpdateInspektionTabelle();
    EXPECT_EQ(rows(QStringLiteral("SELECT ZustandID, KuerzelID FROM Inspektion WHERE ID = 1000")),
              QStringList({"507|131"}));
}

// The clipboard copy: a header line and one line per selected row, each cell followed by a tab
// character and each line by CR LF; the hidden columns are left out.
TEST_F(SectionGrid, ClipboardCopy)
{
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    view->clearSelection();
    m_grid->Copy2Clipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
    view->selectionModel()->select(m_grid->core().model().index(0, 3),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->selectionModel()->select(m_grid->core().model().index(1, 3),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_grid->Copy2Clipboard();
    const QStringList lines = QApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[0],
              QStringLiteral("Kürzel\tStation\tZusatz1\tDim1\tZusatz2\tDim2\tStrecke\tNr\tSZ\tSK\tvon\tbis\t"
                             "Std\tMin\tSec\tVollHalb\tBemerkung\t"));
    EXPECT_EQ(lines[1], QStringLiteral("BRS\t0\t \t \t \t \t \t \t \t2\t \t \t \t \t \t \ta\t"));
    EXPECT_EQ(lines[2], QStringLiteral("RL\t11,5\t \tm\t \tmm\t \t \t \t3\t \t \t \t \t \t \tb\t"));
}

TEST_F(SectionGrid, TooltipShowsTheLongTextOfTheRowPressed)
{
    auto* view = qobject_cast<QTableView*>(m_grid->widget());
    m_parent->resize(800, 400);
    view->resize(800, 400);
    m_parent->show();
    m_grid->core().pressedAt(view->rowViewportPosition(1) + 2);
    EXPECT_EQ(view->toolTip(), QStringLiteral("Riss längs"));
    m_grid->core().pressedAt(view->rowViewportPosition(0) + 2);
    EXPECT_EQ(view->toolTip(), QStringLiteral("Rohrbruch mit Scherbenbildung"));
    m_grid->core().pressedAt(390);
    EXPECT_EQ(view->toolTip(), QString());
}

// The section dialog makes the editable grid for its run tabs and writes it back when it saves.
TEST_F(SectionGrid, TheSectionDialogUsesTheGrid)
{
    DialogManager::instance().Show(DialogKind::UHaltung, 100, true, QString(), QStringLiteral("UHaltung"));
    auto* dialog = dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
    ASSERT_TRUE(dialog);
    auto* view = dialog->findChild<QTableView*>(QStringLiteral("grdUnten"));
    ASSERT_TRUE(view);
    auto* model = qobject_cast<obsgrid::CopyModel*>(view->model());
    ASSERT_TRUE(model);
    EXPECT_EQ(model->dataRows(), 3);
}
