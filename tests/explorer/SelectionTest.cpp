// The selection window: its section list, removing and inserting sections, the version rule, the
// name rule and the classification of a whole selection.
#include "ExplorerTestSupport.h"

#include "classification96/BewerterRegistry.h"
#include "core/app/CoreServices.h"
#include "core/data/DE.h"
#include "explorer/frmAuswahl.h"
#include "forms/MsgBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <sqlite3.h>

#include <gtest/gtest.h>

using extest::ExplorerProject;

namespace {

// Selection 700 holds sections 100 and 101, and 701 holds none, so the tests have a filled and an
// empty selection at hand.
const char* kSelections = "INSERT INTO Auswahl (ID, Name) VALUES (700, 'A1');"
                          "INSERT INTO Auswahl (ID, Name) VALUES (701, 'Leer');"
                          "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (700, 100);"
                          "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (700, 101);";

// Returns the texts in display order, so comparing them checks the sorting as well as the content.
QStringList listed(const frmAuswahl& w)
{
    QStringList texts;
    for (int i = 0; i < w.lstHaltungen->count(); ++i)
        texts << w.lstHaltungen->item(i)->text();
    return texts;
}

// Opens the form on a selection and fills its list. The tests declare it after their
// ExplorerProject, so the form is destroyed while the project it reads is still open; keep that
// order.
struct Window {
    explicit Window(int32_t id)
    {
        form.SetAuswahl(id);
        form.SetHaltungList();
    }
    frmAuswahl form;
};

} // namespace

TEST(Selection, ShowsTheSectionsOfTheSelection)
{
    ExplorerProject p(QString::fromLatin1(kSelections));
    Window w(700);
    EXPECT_EQ(w.form.windowTitle(), "Auswahl");
    EXPECT_EQ(w.form.txtName->text(), "A1");
    EXPECT_EQ(listed(w.form), QStringList({"Kaserne Nord/U1/H1", "Kaserne Nord/U1/H3"}));
    EXPECT_EQ(w.form.lblAnzahl->text(), "Anzahl: 2");
    EXPECT_TRUE(w.form.cmdLoeschen->isEnabled());
    EXPECT_FALSE(w.form.fk->isTabVisible(1));
    // another selection: its (empty) list, "Löschen" off
    w.form.SetAuswahl(701);
    // SetAuswahl alone has brought the label up to date here; SetHaltungList isn't called a second
    // time.
    EXPECT_EQ(w.form.lblAnzahl->text(), "Anzahl: 0");
    EXPECT_FALSE(w.form.cmdLoeschen->isEnabled());
    // An empty selection has nothing to remove but can still be filled, so this button stays on.
    EXPECT_TRUE(w.form.cmdHaltungsauswahl->isEnabled());
}

TEST(Selection, LoeschenRemovesTheMarkedSectionsWithoutAQuestion)
{
    ExplorerProject p(QString::fromLatin1(kSelections));
    Window w(700);
    // Unmarks whatever filling the list may have marked, so the click meets a list with rows but
    // no marked one.
    w.form.lstHaltungen->clearSelection();
    w.form.cmdLoeschen_Click();
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_EQ(p.boxes().calls().at(0).prompt, "Es sind keine Haltungen markiert.");
    EXPECT_EQ(p.boxes().calls().at(0).title, "Haltungen aus Auswahl löschen");
    w.form.lstHaltungen->selectAll();
    w.form.cmdLoeschen_Click();
    // Still the one box from the first click: removing marked sections asks nothing.
    EXPECT_EQ(p.boxes().calls().size(), 1);
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 700").toInt(), 0);
    EXPECT_EQ(w.form.lstHaltungen->count(), 0);
    EXPECT_EQ(w.form.lstHaltungen->currentItem(), nullptr);
}

// A filter that mixes ISYBAU versions inserts nothing; the section graphic and the section dialog
// follow the section moves again afterwards, and the current section is where it was.
TEST(Selection, MixedVersionsInsertNothingAndTheMoveHandlingComesBack)
{
    // Section P1 lies in survey 15, whose version differs from that of survey 10. With the filter
    // taken off below, the recordset holds sections of both versions.
    ExplorerProject p(
        QString::fromLatin1(kSelections) +
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 15, 'P1', 1);");
    const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
    sections->setFilter(0);
    sections->moveFirst();
    // Stands on the second row on purpose: code that merely went back to the first row would fail
    // the comparison at the end.
    sections->moveNext();
    const QVariant current = sections->value(QStringLiteral("ID"));
    Window w(701);
    w.form.cmdHaltungsauswahl_Click();
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_TRUE(p.boxes().calls().at(0).prompt.startsWith(
        "Die aktuell gefilterten Haltungen gehören zu verschiedenen ISYBAU-Versionen. "));
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 701").toInt(), 0);
    // The refusal leaves the click handler early, so this and the cursor check below prove that
    // the early way out also switches the move events back on and drops the wait cursor.
    EXPECT_TRUE(services::Grafik().DoMoveEvents());
    EXPECT_EQ(sections->value(QStringLiteral("ID")), current);
    EXPECT_NE(w.form.cursor().shape(), Qt::WaitCursor);
}

TEST(Selection, InsertingTheFilteredSectionsAddsNoDuplicates)
{
    ExplorerProject p(QString::fromLatin1(kSelections));
    const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
    sections->setFilter(QStringLiteral("UntersuchungID=10"));
    Window w(700);
    w.form.cmdHaltungsauswahl_Click();
    // The filter passes three sections, and 100 and 101 are already in the selection. Only the
    // third is added, which gives 3 and not 5.
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 700").toInt(), 3);
    EXPECT_EQ(w.form.lblAnzahl->text(), "Anzahl: 3");
    EXPECT_TRUE(services::Grafik().DoMoveEvents());
}

namespace {
// SQLite calls this before each commit. The 0 lets the commit go on; any other value would turn it
// into a rollback.
int countCommit(void* commits)
{
    ++*static_cast<int*>(commits);
    return 0;
}

// For SQLITE_TRACE_STMT the third argument is the prepared statement, from which sqlite3_sql gives
// the text. Trimming and upper-casing make the count independent of layout and case; a query that
// begins with WITH is not counted.
int countSelect(unsigned, void* selects, void* statement, void*)
{
    if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).trimmed().toUpper().startsWith("SELECT"))
        ++*static_cast<int*>(selects);
    return 0;
}
} // namespace

// Many filtered sections go into the selection in one transaction, with a few queries for all of
// them rather than queries per section; the sections already there are skipped.
TEST(Selection, InsertingManySectionsIsOneTransaction)
{
    // Adds sections M1 to M60 with the ids 2001 to 2060 to survey 10, beside those of the fixture.
    ExplorerProject p(QString::fromLatin1(kSelections) +
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                      "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) "
                      "SELECT 2000 + i, 10, 'M' || i, 1 FROM n;");
    const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
    sections->setFilter(QStringLiteral("UntersuchungID=10"));
    const int filtered = sections->recordCount();
    // Guards the test itself: with few rows in the filter, the limit on the queries below would
    // prove nothing.
    ASSERT_GT(filtered, 60);
    Window w(700);
    sqlite3* db = DE::instance().connFQ()->handle();
    int commits = 0;
    int selects = 0;
    // Installed only after the window has been filled, so the counters see the work of the click
    // and nothing else.
    sqlite3_commit_hook(db, countCommit, &commits);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countSelect, &selects);
    w.form.cmdHaltungsauswahl_Click();
    // Both hooks hold pointers to local counters and must be gone before these leave scope. Taking
    // them off here also keeps the queries of the checks below out of the count.
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    sqlite3_commit_hook(db, nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    // One query for each section would already give 60 or more, so a limit of 12 leaves room for a
    // fixed number of queries only.
    EXPECT_LT(selects, 12);
    EXPECT_EQ(p.boxes().calls().size(), 0);
    // Sections 100 and 101 lie within the filter too, so the selection ends up with exactly the
    // filtered rows.
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 700").toInt(), filtered);
    EXPECT_EQ(w.form.lblAnzahl->text(), QStringLiteral("Anzahl: %1").arg(filtered));
}

TEST(Selection, ANameMustNotBeEmptyAndLosesItsBlanks)
{
    ExplorerProject p(QString::fromLatin1(kSelections));
    Window w(700);
    w.form.txtName->setText(QStringLiteral("  Neu  "));
    // True means the name was accepted, and by then it is already stored without its outer blanks:
    // "  Neu  " is saved as "Neu".
    EXPECT_TRUE(w.form.txtName_Validate());
    EXPECT_EQ(projtest::scalar("SELECT Name FROM Auswahl WHERE ID = 700").toString(), "Neu");
    // Nothing remains of this text once the blanks are gone, so it counts as an empty name.
    w.form.txtName->setText(QStringLiteral("   "));
    EXPECT_FALSE(w.form.txtName_Validate());
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_EQ(p.boxes().calls().at(0).prompt, "Auswahlen müssen benannt werden.");
    EXPECT_EQ(p.boxes().calls().at(0).title, "Fehler");
}

namespace {
// A classifier run that logs the parameter dialog only. BewerteByNode and the parameter methods
// leave no trace, so the log can't tell whether they were called.
struct Recorded : bewertung::ClassifierRun {
    explicit Recorded(QStringList* log) : log(log) {}
    bool ParameterDialog(bool bSchacht, int32_t version) override
    {
        *log << QStringLiteral("ParameterDialog(%1,%2)").arg(bSchacht).arg(version);
        return false;
    }
    Isy96BewertungsParamter Parameter() const override { return {}; }
    void setParameter(const Isy96BewertungsParamter&) override {}
    int32_t BewerteByNode(int16_t, int32_t, int32_t) override { return 0; }
    QStringList* log;
};
} // namespace

TEST(Selection, AnEmptySelectionIsClassifiedWithTheDialogOfISYBAU2006)
{
    ExplorerProject p(QString::fromLatin1(kSelections));
    QStringList log;
    // The factory refers to the local log. It is taken out again right after the click, because
    // the registry would otherwise keep a reference to a variable that has ended.
    bewertung::registerClassifierRun(bewertung::ClassifierSlot::Haltung06,
                                     [&] { return std::make_unique<Recorded>(&log); });
    Window w(701);
    w.form.cmdBewerten_Click();
    bewertung::registerClassifierRun(bewertung::ClassifierSlot::Haltung06, nullptr);
    // The first 0 is bSchacht, as the bool prints as a number: the dialog is asked for sections,
    // not manholes. The second is the version passed for a selection without sections.
    EXPECT_EQ(log, QStringList({"ParameterDialog(0,0)"}));
    EXPECT_FALSE(w.form.mbDoActivateEvent);
}
