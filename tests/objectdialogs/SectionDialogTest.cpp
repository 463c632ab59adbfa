// The section dialog: opening through the dialog manager, the version and its lookups, the runs
// (default observations, two runs in one direction, the survey-day list), the move handling, the
// cancel of a new section, the failed id allocation, the name rule and the check mode 2.
#include "DialogFixture.h"

#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/SurveyDayList.h"

#include "codes/KuerzelTab06.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "controls/frmNavFilter.h"
#include "controls/frmNavSort.h"
#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"

#include "forms/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace objdlgtest;

namespace {

// Sections 100 (ISYBAU 96, length 30, run U 500), 101 (2001, length 30, run U 501), 102 (2006,
// length 30, run U 502), 103 (no known version, run U 503), 104 (96, no length, run U 504), 105
// (96, no runs), 106 (96, two runs U 506 and 507; 506 with two observations).
const char* const kSections = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge) VALUES
    (100, 10, 'H100', 1, 'S1', 'S2', 30), (101, 11, 'H101', 1, 'S1', 'S2', 30), (102, 12, 'H102', 1, 'S1', 'S2', 30),
    (103, 13, 'H103', 1, 'S1', 'S2', 30), (104, 10, 'H104', 1, 'S1', 'S2', NULL), (105, 10, 'H105', 1, 'S1', 'S2', 10),
    (106, 10, 'H106', 1, 'S1', 'S2', 12);
INSERT INTO Zustand (ID, UHaltungID, InspRichtung, UntersuchungstagID) VALUES
    (500, 100, 'U', 7), (501, 101, 'U', NULL), (502, 102, 'U', NULL), (503, 103, 'U', NULL), (504, 104, 'U', NULL),
    (506, 106, 'U', NULL), (507, 106, 'U', NULL);
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (900, 506, 11, 0), (901, 506, 31, 11.5);
INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) VALUES
    (1, 10, '2007-03-01 00:00:00', 'B', 'Bonn'), (2, 10, '2007-03-01 00:00:00', 'A', 'Bonn'),
    (3, 10, '2007-03-02 00:00:00', NULL, NULL), (7, 11, '2007-04-01 00:00:00', 'Z', 'Köln');
UPDATE TabellenID SET NextId = 600 WHERE ID = 4;
UPDATE TabellenID SET NextId = 1000 WHERE ID = 5;
UPDATE TabellenID SET NextId = 200 WHERE ID = 3;
UPDATE TabellenID SET NextId = 10 WHERE ID = 2;
)sql";

// Gives null when the manager has no such form or it is of another class, so the tests assert the
// pointer before using it.
frmUHaltung* sectionDialog()
{
    return dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
}

// The last argument says which table the id belongs to: "UHaltung" for a section, "Zustand" for a
// run. Tests keep the pointer from an earlier call, relying on Show moving the open dialog to the
// other section instead of building a new one.
frmUHaltung* showSection(int id)
{
    DialogManager::instance().Show(DialogKind::UHaltung, id, true, QString(), QStringLiteral("UHaltung"));
    return sectionDialog();
}

QStringList itemTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class SectionDialog : public DialogTest {
protected:
    // Packs the observations of a run into one line in the order of their ids, to be compared in
    // one step. The row "12682|29,5|30" becomes "12682@29,5/30"; with a Null in NumZusatz1 the
    // part after the slash is left out, as in "21@29".
    QString observationsOf(int runId)
    {
        QStringList out;
        const QString sql = QStringLiteral(
            "SELECT KuerzelID, Stationierung, NumZusatz1 FROM Inspektion WHERE ZustandID = %1 ORDER BY ID");
        for (const QString& row : rows(sql.arg(runId))) {
            const QStringList v = row.split(QLatin1Char('|'));
            out << v[0] + QLatin1Char('@') + v[1] + (v[2].isEmpty() ? QString() : QLatin1Char('/') + v[2]);
        }
        return out.join(QLatin1Char(' '));
    }
};

TEST_F(SectionDialog, TheDialogManagerShowsTheSectionOfARunAndOfASectionId)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 1);
    // 501 is the id of a run, so the dialog has to find section 101 through it. That run has
    // direction U, which enables tab 2, while tab 1 stays disabled because the section has no run
    // O.
    DialogManager::instance().Show(DialogKind::UHaltung, 501, true, QString(), QStringLiteral("Zustand"));
    frmUHaltung* dlg = sectionDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->txtName->text(), QStringLiteral("H101"));
    EXPECT_EQ(dlg->unten().txtID->text(), QStringLiteral("501"));
    EXPECT_TRUE(dlg->SSTab->isTabEnabled(2));
    EXPECT_FALSE(dlg->SSTab->isTabEnabled(1));
    // The same dialog now takes a section id and must leave the section it reached through the
    // run.
    showSection(100);
    EXPECT_EQ(dlg->txtName->text(), QStringLiteral("H100"));
    EXPECT_EQ(dlg->txtIsyVersion->text(), QStringLiteral("ISYBAU 1996"));
}

TEST_F(SectionDialog, ANewRunGetsTheDefaultObservationsOfItsVersion)
{
    struct Case {
        int section;
        const char* expected; // KuerzelID@Stationierung[/NumZusatz1] of the new run O
    };
    // With a length of 30 the older versions place their observations at -0,5, at 0, at 29 (length
    // minus 1) and at 29,5 (length minus 0,5), the last one carrying the length 30. Section 104
    // has the version of section 100 but no length and gets none, as does section 103 with its
    // unknown version.
    const Case cases[] = {
        {100, "2@-0,5 11@0 21@29 31@29,5 12682@29,5/30"},
        {101, "15002@-0,5 15011@0 15021@29 15031@29,5 30921@29,5/30"},
        {102, "BCD@0"},
        {103, ""},
        {104, ""},
    };
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    // The id of BCD is looked up in the code table instead of being written into the cases, and
    // replaces the placeholder in the expected text of section 102.
    const QString bcdId =
        QString::number(KuerzelTab06().GetKuerzelId(QStringLiteral("BCD"), QStringLiteral("XP"), QString()));
    // kSections sets the counter for run ids to 600 and each case creates one run, so the cases
    // must get 600 to 604 in their order. An id used up in between would fail the cases after it.
    int nextRun = 600;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        frmUHaltung* dlg = showSection(c.section);
        ASSERT_NE(dlg, nullptr);
        // The button serves for both creating and deleting: Tag "1" stands while the direction has
        // no run, "0" once there is one. Checking it first makes sure that the click creates.
        ASSERT_EQ(dlg->oben().btnNewDel->property("Tag").toString(), QStringLiteral("1"));
        dlg->btnNewDel_Click(dlg->oben());
        EXPECT_EQ(value(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID = %1 AND InspRichtung = 'O'")
                            .arg(c.section)),
                  QString::number(nextRun));
        QString expected = QString::fromLatin1(c.expected);
        expected.replace(QStringLiteral("BCD"), bcdId);
        EXPECT_EQ(observationsOf(nextRun), expected);
        // Creating the run O also enables its tab and brings it to the front.
        EXPECT_TRUE(dlg->SSTab->isTabEnabled(1));
        EXPECT_EQ(dlg->SSTab->currentIndex(), 1);
        EXPECT_EQ(dlg->oben().btnNewDel->property("Tag").toString(), QStringLiteral("0"));
        ++nextRun;
    }
}

TEST_F(SectionDialog, VersionChangesRepointTheSevenLookupsAndColourTheLabels)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    frmUHaltung* dlg = showSection(102);
    ASSERT_NE(dlg, nullptr);
    // The order of this list must match that of v06 and v96 below, since the members are compared
    // by position. The kind of survey occurs twice, once for each direction.
    const QList<QComboBox*> seven{dlg->dcbProfilart,
                                  dlg->dcbKanalart,
                                  dlg->cdbMaterial,
                                  dlg->cdbMedium,
                                  dlg->unten().dbcUntersuchungsart,
                                  dlg->oben().dbcUntersuchungsart,
                                  dlg->cdbSchutzzone};
    // Reads the RowMember property afresh at each step, so the lambda shows what the last change
    // of section left in the boxes.
    auto members = [&] {
        QStringList out;
        for (QComboBox* box : seven)
            out << box->property("RowMember").toString();
        return out;
    };
    const QStringList v06{"ArtProfil06",        "ArtKanal06",         "ArtMaterial06",  "ArtMedium06",
                          "Untersuchungsart06", "Untersuchungsart06", "ArtSchutzzone06"};
    const QStringList v96{"ArtProfil96",      "ArtKanal96",       "ArtMaterial96",  "ArtMedium96",
                          "Untersuchungsart", "Untersuchungsart", "ArtSchutzzone96"};
    struct Step {
        int section;
        const char* text;
        QStringList members;
        bool zusatzpunkte;
    };
    // The order of the steps matters. ISYBAU 2001 uses the same lookups as 1996, and an unknown
    // version leaves the lookups as they were: section 103 is entered from 102 and so still has
    // the 2006 members, although its frames and colours are those of the older versions.
    const Step steps[] = {{102, "ISYBAU 2006", v06, false},
                          {101, "ISYBAU 2001", v96, true},
                          {100, "ISYBAU 1996", v96, true},
                          {102, "ISYBAU 2006", v06, false},
                          {-103, "unbekannt", v06, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.section);
        // A negative section: the next one through the navigation bar (sections 102 and 103 are
        // neighbours in the recordset's order).
        if (s.section > 0)
            showSection(s.section);
        else
            dlg->Navigator->ButtonClick(QStringLiteral("next"));
        ASSERT_EQ(dlg->HaltungId(), std::abs(s.section));
        EXPECT_EQ(dlg->txtIsyVersion->text(), QString::fromLatin1(s.text));
        EXPECT_EQ(members(), s.members);
        // isHidden tells the frame's own state. isVisible would also be false whenever a parent,
        // such as a tab page behind another, is not showing.
        EXPECT_EQ(!dlg->fraZusatzpunkte->isHidden(), s.zusatzpunkte);
        EXPECT_EQ(!dlg->fraZustandsbeurteilung->isHidden(), !s.zusatzpunkte);
        auto* label = dlg->findChild<QWidget*>(QStringLiteral("lblWetterO"));
        ASSERT_NE(label, nullptr);
        // The label is blue exactly where fraZusatzpunkte is shown, so the one flag of the step
        // covers both frames and the colour.
        EXPECT_EQ(label->palette().color(QPalette::WindowText) == QColor(0, 0, 255), s.zusatzpunkte);
    }
    // The member names alone would not show that a lookup delivers entries, so one of the boxes is
    // also tested for being filled.
    EXPECT_GT(dlg->dcbProfilart->count(), 0);
}

TEST_F(SectionDialog, TwoRunsInOneDirectionShowTheFirstRunAndNameTheDirection)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    frmUHaltung* dlg = showSection(106);
    ASSERT_NE(dlg, nullptr);
    // Section 106 has the runs 506 and 507, both with direction U. The message names that
    // direction, and no such message may come for the other one, which has no run.
    EXPECT_TRUE(boxes().prompts().contains(QStringLiteral("Unten: Mehr als 1 Zustandsrecord")));
    EXPECT_FALSE(boxes().prompts().contains(QStringLiteral("Oben: Mehr als 1 Zustandsrecord")));
    EXPECT_TRUE(dlg->SSTab->isTabEnabled(2));
    EXPECT_EQ(dlg->unten().txtID->text(), QStringLiteral("506"));
    // The grid must follow the run shown in the text field: its two rows are the observations 900
    // and 901 of run 506, while 507 has none.
    EXPECT_EQ(dlg->unten().grid->zustandID(), 506);
    EXPECT_EQ(dlg->unten().grid->rowCount(), 2);
}

TEST_F(SectionDialog, TheSurveyDayListsTheSurveysDaysAndBrowsingNeverWritesTheRunsDay)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 1);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    // The days are sorted by date and then by firm, so day 2 (A) stands before day 1 (B). Day 3
    // shows markers for its missing firm and place, and day 7 is left out because it belongs to
    // survey 11.
    EXPECT_EQ(itemTexts(dlg->unten().cbUtag), (QStringList{"<unbekannt>", "01.03.2007/A/Bonn",
                                                           "01.03.2007/B/Bonn", "02.03.2007/<NULL>/<Null>"}));
    // The run's day 7 belongs to another survey: the list shows "<unbekannt>" and the run keeps it.
    EXPECT_EQ(dlg->unten().cbUtag->currentIndex(), 0);
    // Leaves and re-enters section 100 both through the dialog manager and through the bar, since
    // either way could write the index 0 of the list back into the run as a missing day.
    showSection(101);
    showSection(100);
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    dlg->Navigator->ButtonClick(QStringLiteral("prev"));
    EXPECT_EQ(value(QStringLiteral("SELECT UntersuchungstagID FROM Zustand WHERE ID = 500")),
              QStringLiteral("7"));
    // A day the user picks is written into the run.
    QComboBox* list = dlg->unten().cbUtag;
    // Setting the index in code does not emit activated, which Qt sends for a choice by the user,
    // so the signal is sent by hand. Index 2 is "01.03.2007/B/Bonn", which is day 1.
    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(dlg->unten().rs->value(QStringLiteral("UntersuchungstagID")).toInt(), 1);
    // Until here the choice was checked in the recordset of the run; moving on stores it, and the
    // query then finds it in the table.
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(value(QStringLiteral("SELECT UntersuchungstagID FROM Zustand WHERE ID = 500")),
              QStringLiteral("1"));
    // The edit button without a chosen day asks for one.
    showSection(101);
    // Run 501 has no day, so its list has nothing chosen. Older prompts are cleared because the
    // whole list of prompts is compared, not just its last entry.
    boxes().clear();
    dlg->unten().btnUTag->click();
    EXPECT_EQ(boxes().prompts(),
              QStringList{QStringLiteral("Bitte wählen Sie zuerst einen Datensatz zur Bearbeitung aus!")});
}

TEST_F(SectionDialog, TheRunRuleAndTheChecksHoldOnlyWhileMoveHandlingIsOn)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 1);
    frmUHaltung* dlg = showSection(105);
    ASSERT_NE(dlg, nullptr);
    // This is the recordset the dialog itself is bound to, so moving it directly sets off the same
    // handling as a click in the bar.
    ado::RecordsetPtr sections = rs("rsUHaltung");
    // A walker switches the handling off and moves freely.
    dlg->setDoMoveEvents(false);
    boxes().clear();
    sections->moveNext();
    EXPECT_EQ(sections->value(QStringLiteral("ID")).toInt(), 106);
    EXPECT_TRUE(boxes().calls().isEmpty());
    // Back to section 105 while the handling is still off, so that the next move starts from the
    // section without a run.
    sections->movePrevious();
    dlg->setDoMoveEvents(true);
    // With the handling on, the section without a run cannot be left.
    EXPECT_THROW(sections->moveNext(), com::ComError);
    EXPECT_EQ(sections->value(QStringLiteral("ID")).toInt(), 105);
    ASSERT_FALSE(boxes().calls().isEmpty());
    EXPECT_EQ(boxes().calls().last().title, QStringLiteral("Fehler"));
}

TEST_F(SectionDialog, CancelTakesBackANewSectionOnlyWhileNothingOfItWasStored)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    // Added and cancelled at once: the new section goes again.
    dlg->Navigator->ButtonClick(QStringLiteral("new"));
    const int first = dlg->HaltungId();
    // kSections sets the counter for section ids to 200, so an id from 200 on proves that a new
    // row was made and the dialog does not still stand on section 100.
    ASSERT_GE(first, 200);
    // The new section is already in the table before anything is typed. Cancel therefore has to
    // delete a stored row and not just drop a pending one.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ID = %1").arg(first)),
              QStringLiteral("1"));
    dlg->Navigator->ButtonClick(QStringLiteral("cancel"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ID = %1").arg(first)),
              QStringLiteral("0"));
    // With a run created, cancel keeps the section and its run.
    showSection(100);
    dlg->Navigator->ButtonClick(QStringLiteral("new"));
    const int second = dlg->HaltungId();
    // The id of the cancelled section is not given out again, so the second section must have a
    // higher one.
    ASSERT_GT(second, first);
    dlg->txtName->setText(QStringLiteral("Neu"));
    // From this click on a run refers to the section; taking the section back now would also lose
    // the run the user just made.
    dlg->btnNewDel_Click(dlg->oben());
    dlg->Navigator->ButtonClick(QStringLiteral("cancel"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ID = %1").arg(second)),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = %1").arg(second)),
              QStringLiteral("1"));
}

// Wherever a new row is made in the dialog, it is stored at once with its kind: a section (1)
// unless the tree asked for a line (2).
TEST_F(SectionDialog, ANewRowIsStoredWithItsKind)
{
    struct Case {
        const char* how;
        std::function<void(frmUHaltung&)> make;
        const char* kind;
    };
    // The cases run in one dialog, and their order matters: the last one uses the bar right after
    // a line was made, so a kind 2 kept from that call would show up there.
    const Case cases[] = {
        {"bar", [](frmUHaltung& dlg) { dlg.Navigator->ButtonClick(QStringLiteral("new")); }, "1"},
        {"Neu section", [](frmUHaltung& dlg) { dlg.Neu(10, false); }, "1"},
        {"Neu line", [](frmUHaltung& dlg) { dlg.Neu(10, true); }, "2"},
        {"bar after a line", [](frmUHaltung& dlg) { dlg.Navigator->ButtonClick(QStringLiteral("new")); },
         "1"},
    };
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    for (const Case& c : cases) {
        c.make(*dlg);
        const int id = dlg->HaltungId();
        ASSERT_GE(id, 200) << c.how;
        EXPECT_EQ(value(QStringLiteral("SELECT AnlagenTyp FROM UHaltung WHERE ID = %1").arg(id)),
                  QString::fromLatin1(c.kind))
            << c.how;
        // Cancel takes the new row away again and section 100 is shown, so each case starts from
        // the same place.
        dlg->Navigator->ButtonClick(QStringLiteral("cancel"));
        showSection(100);
    }
}

// The first section of a project without sections, made by showing the dialog, is a section.
TEST_F(SectionDialog, TheFirstSectionMadeByShowingTheDialogIsASection)
{
    // kSections is left out, so there is no section to show, and the id -1 names none either; the
    // dialog has to make one itself. If it made none, the query would give "" instead of "1".
    openProject(QString::fromLatin1(kSurveys), 0);
    DialogManager::instance().Show(DialogKind::UHaltung, -1, true);
    frmUHaltung* dlg = sectionDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(value(QStringLiteral("SELECT AnlagenTyp FROM UHaltung WHERE ID = %1").arg(dlg->HaltungId())),
              QStringLiteral("1"));
}

TEST_F(SectionDialog, AFailedIdAllocationDropsTheNewSection)
{
    // 2147483647 is the largest 32-bit number, so the counter for section ids has no next value to
    // move to and the allocation fails. The statement is put last because kSections sets the same
    // counter to 200.
    openProject(QString::fromLatin1(kSurveys) + kSections +
                    "UPDATE TabellenID SET NextId = 2147483647 WHERE ID = 3;",
                0);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    ado::RecordsetPtr sections = rs("rsUHaltung");
    const int before = sections->recordCount();
    boxes().clear();
    dlg->Navigator->ButtonClick(QStringLiteral("new"));
    // Both the count and the edit mode are tested: the added row must be gone, and no
    // half-finished edit may be left that a later move would try to store.
    EXPECT_EQ(sections->recordCount(), before);
    EXPECT_EQ(sections->editMode(), ado::adEditNone);
    ASSERT_FALSE(boxes().calls().isEmpty());
    EXPECT_EQ(boxes().calls().first().title, QStringLiteral("Fehler"));
    // Looks in the table itself for a section that was stored without an id.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ID IS NULL")), QStringLiteral("0"));
}

TEST_F(SectionDialog, ALongNameIsKeptAsTypedAndNeverCut)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    const QString name = QStringLiteral("Haltung-mit-25-Zeichen-AB");
    ASSERT_EQ(name.size(), 25);
    dlg->txtName->setFocus();
    dlg->txtName->selectAll();
    // The name is typed key by key, so it passes through the field's own handling of input, where
    // a limit on the length would take effect.
    QTest::keyClicks(dlg->txtName, name);
    dlg->Navigator->ButtonClick(QStringLiteral("check"));
    EXPECT_EQ(dlg->txtName->text(), name);
    // The checks above concern the text in the field; leaving the record stores it, and the query
    // then shows that the table has all 25 characters too.
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = 100")), name);
}

TEST_F(SectionDialog, CheckMode2KeepsTheUserOnAFaultySectionAndOpensTheErrorList)
{
    openProject(QString::fromLatin1(kSurveys) + kSections +
                    "UPDATE UHaltung SET SchachtOben = NULL WHERE ID = 100;",
                2);
    frmUHaltung* dlg = showSection(100);
    ASSERT_NE(dlg, nullptr);
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    // The bar's move is refused, so the recordset must still stand on the section that lacks
    // SchachtOben.
    EXPECT_EQ(rs("rsUHaltung")->value(QStringLiteral("ID")).toInt(), 100);
    // Asks whether 206 is among the numbers and not for an exact list, so further entries in the
    // log do not disturb the test.
    EXPECT_TRUE(loggedNumbers().contains(206));
    ASSERT_NE(ErrorFormManager::instance().ErrForm(), nullptr);
    EXPECT_TRUE(ErrorFormManager::instance().ErrForm()->isVisible());
    EXPECT_FALSE(dlg->txtSchachtOben->toolTip().isEmpty());
    // The error list belongs to ErrorFormManager and not to the dialog manager whose forms
    // TearDown deletes, so the test removes it itself.
    ErrorFormManager::instance().DeleteForm();
}

TEST_F(SectionDialog, ShowByIdWithARunAndAFieldSelectsTheRunsTabAndFocusesTheField)
{
    openProject(QString::fromLatin1(kSurveys) + kSections, 0);
    DialogManager::instance().Show(DialogKind::UHaltung, 501, true, QStringLiteral("UnterLaenge"),
                                   QStringLiteral("Zustand"));
    frmUHaltung* dlg = sectionDialog();
    ASSERT_NE(dlg, nullptr);
    // Run 501 has direction U, hence tab 2. The field name has to be resolved on that tab, as the
    // check of the focus shows.
    EXPECT_EQ(dlg->SSTab->currentIndex(), 2);
    // The dialog's focusWidget tells which child was given the focus even if the window is not the
    // active one, so the test does not depend on window activation.
    EXPECT_EQ(dlg->focusWidget(), dlg->unten().txtUnterLaenge);
}

TEST_F(SectionDialog, DeletingASectionChecksTheNextOneWithoutLoggingIt)
{
    // Section 101 follows 106 in the recordset's order; without SchachtOben it is faulty.
    openProject(QString::fromLatin1(kSurveys) + kSections +
                    "UPDATE UHaltung SET SchachtOben = NULL WHERE ID = 101;",
                1);
    frmUHaltung* dlg = showSection(106);
    ASSERT_NE(dlg, nullptr);
    GlobalVars::instance().mEinstellungen->setLoeschNachfrage(false);
    // Counted after section 106 is shown, so that entries made by opening it are not taken for
    // entries of the delete.
    const int before = int(loggedNumbers().size());
    dlg->Navigator->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ID = 106")), QStringLiteral("0"));
    EXPECT_EQ(rs("rsUHaltung")->value(QStringLiteral("ID")).toInt(), 101);
    // The indicator shows that section 101 was checked on arrival; the unchanged size of the log
    // shows that this check wrote nothing there.
    EXPECT_FALSE(dlg->fqboolDatensatzOK->Value());
    EXPECT_EQ(int(loggedNumbers().size()), before);
}

namespace {

// 200 sections H1001 to H1200 with one run each, the even ones in survey 10, the odd ones in 11.
const char* const kManySections = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge)
SELECT 1000 + i, CASE WHEN i % 2 = 0 THEN 10 ELSE 11 END, 'H' || (1000 + i), 1, 'S1', 'S2', 30 FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO Zustand (ID, UHaltungID, InspRichtung) SELECT 5000 + i, 1000 + i, 'U' FROM n;
)sql";

// Runs script on the next modal dialog of class T while the caller opens it.
template <class T> void whenShown(std::function<void(T*)> script)
{
    // A modal dialog blocks its caller in an event loop of its own, so the script has to be set up
    // before the click that opens it. The timer goes on firing inside that loop and looks every 5
    // ms for the dialog; after the first match it deletes itself.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        // Another modal window, or a dialog not yet on screen, is passed over and looked for again
        // at the next tick.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the script runs: if the script lets events through, a further tick would
        // otherwise start it a second time.
        timer->stop();
        timer->deleteLater();
        script(dialog);
    });
    timer->start(5);
}

} // namespace

// Filtered, then sorted through the navigation bar's dialogs: the bar counts the positions in the
// new order, its moves follow it, and the position field shows its whole text ("100/100
// (gefiltert)" on the last record, not cut off on the left).
TEST_F(DialogTest, TheNavigationBarOfAFilteredAndSortedSectionDialog)
{
    openProject(QString::fromLatin1(kSurveys) + kManySections, 1);
    frmUHaltung* dlg = showSection(1002);
    ASSERT_NE(dlg, nullptr);
    auto* nav = dlg->findChild<controls::FqDBNavigation*>();
    ASSERT_NE(nav, nullptr);
    auto* field = nav->findChild<QLineEdit*>(QStringLiteral("txtNummer"));
    ASSERT_NE(field, nullptr);
    // Triggers the action as the user would and then lets pending events run, so the position text
    // and the fields are up to date when they are compared.
    const auto click = [nav](const char* key) {
        nav->button(QString::fromLatin1(key))->trigger();
        QApplication::processEvents();
    };
    // The text must fit the field with 4 pixels to spare; the width is measured in the field's own
    // font.
    const auto shown = [field] {
        return field->fontMetrics().horizontalAdvance(field->text()) + 4 <= field->width();
    };

    // Survey 10 holds the even sections H1002 to H1200, which makes 100 records. Position 1 is
    // H1002, so five steps forward lead to position 6, H1012.
    whenShown<controls::frmNavFilter>([](controls::frmNavFilter* f) {
        f->txtFilter->setText(QStringLiteral("UntersuchungID = 10"));
        f->cmdSetzen->click();
    });
    click("filter");
    EXPECT_EQ(nav->positionText(), QStringLiteral("1/100 (gefiltert)"));
    for (int i = 0; i < 5; ++i)
        click("next");
    EXPECT_EQ(dlg->txtName->text(), QStringLiteral("H1012"));

    // All names have five characters, so sorting them as text gives the order of their numbers.
    // Descending, H1200 is at 1 and H1012 at (1200 - 1012) / 2 + 1 = 95.
    whenShown<controls::frmNavSort>([](controls::frmNavSort* f) {
        f->txtSort->setText(QStringLiteral("[Name] DESC"));
        f->cmdSetzen->click();
    });
    click("sort");
    // the record stays, at its place in the new order
    EXPECT_EQ(dlg->txtName->text(), QStringLiteral("H1012"));
    EXPECT_EQ(nav->positionText(), QStringLiteral("95/100 (gefiltert)"));

    struct Step {
        const char* key;
        const char* position;
        const char* name;
    };
    // The steps build on each other. "next" on the last record must change nothing, and "prev"
    // from there leads to H1004, the higher number, because the order is descending.
    const Step steps[] = {
        {"last", "100/100 (gefiltert)", "H1002"}, {"next", "100/100 (gefiltert)", "H1002"},
        {"prev", "99/100 (gefiltert)", "H1004"},  {"first", "1/100 (gefiltert)", "H1200"},
        {"next", "2/100 (gefiltert)", "H1198"},   {"prev", "1/100 (gefiltert)", "H1200"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        click(s.key);
        EXPECT_EQ(nav->positionText(), QString::fromLatin1(s.position));
        EXPECT_EQ(dlg->txtName->text(), QString::fromLatin1(s.name));
        EXPECT_TRUE(shown()) << field->text().toStdString() << " in " << field->width() << " pixels";
    }
}
