// The section observation dialog: the version of the shown row picks the code list and the
// classification tab, the value list of the numeric additions, the supplementary codes of ISYBAU
// 2006, and where a new observation goes (its run, its tree node).
#include "DialogFixture.h"

#include "objectdialogs/frmUHaltung.h"
#include "observationdialogs/frmInspektion.h"

#include "checks/Rules.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"

#include "basic/Basic.h"
#include "controls/FqDBNavigation.h"
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

using namespace objdlgtest;

namespace {

// The observation rules of the program, as its start installs them.
const bool kRules = (checks::installRules(), true);

// Sections 100 (ISYBAU 96), 101 (2001), 102 (2006) with the runs 500 and 503 (100), 501 (101)
// and 502 (102); observations 900 "VC" and 905 "VA" (96), 901 "VA" (2001), 902 "BAK-Z", 903
// "BAL-Z" and 904 "BDC-Z" (2006).
const char* const kSections = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge) VALUES
    (100, 10, 'H100', 1, 'S1', 'S2', 30), (101, 11, 'H101', 1, 'S1', 'S2', 30), (102, 12, 'H102', 1, 'S1', 'S2', 30);
INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (500, 100, 'U'), (501, 101, 'U'), (502, 102, 'U'),
    (503, 100, 'O');
UPDATE TabellenID SET NextId = 1000 WHERE ID = 5;
)sql";
// Kept apart from kSections so that a test can open a project that has runs but no observations.
// KuerzelID is the id of the code in the list of the row's version: "VA" is 140 in row 905 and
// 15140 in row 901.
const char* const kObservations = R"sql(
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (900, 500, 141, 1), (901, 501, 15140, 2),
    (902, 502, 31131, 3), (903, 502, 31160, 4), (904, 502, 31264, 5), (905, 503, 140, 6);
)sql";

// Fixture for the section dialog. It opens no project in SetUp: each test does so itself, because
// one needs an empty observation table and another adds its own SQL.
class SectionObservation : public DialogTest {
protected:
    // The SQL is joined in the order of its references: surveys, then sections with their runs,
    // then the observations. With false the last part is left out and the table Inspektion stays
    // empty.
    void open(bool withObservations = true)
    {
        openProject(QString::fromLatin1(kSurveys) + QString::fromLatin1(kSections) +
                        (withObservations ? QString::fromLatin1(kObservations) : QString()),
                    1);
    }
    frmInspektion* show(int id)
    {
        DialogManager::instance().Show(DialogKind::Inspektion, id, true);
        return dialog();
    }
    // Separate from show() because Neu and the section dialog's menu also open this form through
    // the manager. Gives nullptr as long as the manager holds no such form.
    static frmInspektion* dialog()
    {
        return dynamic_cast<frmInspektion*>(DialogManager::instance().Form(DialogKind::Inspektion));
    }
    // Reads the current row of the shared recordset, including values not yet saved, so it depends
    // on where the last show, find or Neu left it.
    static QVariant current(const char* field)
    {
        return rs("rsInspektion")->value(QString::fromLatin1(field));
    }
};

} // namespace

// The last case returns from version 3 to version 1, so the classification tab must also be
// disabled again and the old list come back. "VA" occurs under two versions, which is why the list
// name is compared and not just the code's text.
TEST_F(SectionObservation, TheVersionOfEachRowPicksItsCodeListAndTheClassificationTab)
{
    open();
    struct Case {
        int id;
        int version;
        const char* list;
        const char* code;
    };
    // Moving back and forth between versions follows each row.
    for (const Case& c : {Case{900, 1, "Kuerzel", "VC"}, Case{901, 2, "Kuerzel01", "VA"},
                          Case{902, 3, "Kuerzel06", "BAK-Z"}, Case{905, 1, "Kuerzel", "VA"}}) {
        frmInspektion* dlg = show(c.id);
        ASSERT_NE(dlg, nullptr);
        // Makes sure the recordset stands on the wanted row, otherwise the checks below would
        // judge another one.
        ASSERT_EQ(basic::CLng(current("ID")), c.id);
        EXPECT_EQ(dlg->version(), c.version) << c.id;
        EXPECT_EQ(dlg->codeList(), QString::fromLatin1(c.list)) << c.id;
        EXPECT_EQ(dlg->dcbKuerzel->currentText(), QString::fromLatin1(c.code)) << c.id;
        EXPECT_EQ(dlg->SSTab->isTabEnabled(1), c.version == 3) << c.id;
    }
}

TEST_F(SectionObservation, TheValueListPreselectsTheEntryOfTheBoxValue)
{
    open();
    frmInspektion* dlg = show(900);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->cmdNumZusatz1Sel->isEnabled()); // "VC"
    struct Case {
        const char* text;
        int id; // of the entry selected
    };
    // The list holds the entries 1 to 9. "3,6" is rounded to 4 and "7" is taken as it is, while an
    // empty box, text that is no number and 42, which has no entry, all fall back to entry 1.
    for (const Case& c : {Case{"3,6", 4}, Case{"7", 7}, Case{"", 1}, Case{"abc", 1}, Case{"42", 1}}) {
        // Only the box text is set, without an edit signal, so the preselection has to come from
        // the box and the field in the row stays Null.
        dlg->txtNumZusatz1->setText(QString::fromUtf8(c.text));
        dlg->cmdNumZusatz1Sel->click();
        ASSERT_TRUE(dlg->cmbNumZusatz->isVisible()) << c.text;
        EXPECT_EQ(dlg->cmbNumZusatz->count(), 9) << c.text;
        EXPECT_EQ(dlg->cmbNumZusatz->itemText(0), QStringLiteral("1-Dichtring sichtbar"));
        EXPECT_EQ(basic::CLng(dlg->cmbNumZusatz->currentData()), c.id) << c.text;
        // One combo box serves both numeric additions. Its Tag names the field for which it was
        // opened and so tells where a choice belongs.
        EXPECT_EQ(dlg->cmbNumZusatz->property("Tag").toString(), QStringLiteral("NumZusatz1"));
        // Opening wrote nothing; the same button again only hides the list.
        EXPECT_TRUE(basic::IsNull(current("NumZusatz1"))) << c.text;
        dlg->cmdNumZusatz1Sel->click();
        EXPECT_FALSE(dlg->cmbNumZusatz->isVisible()) << c.text;
    }
}

TEST_F(SectionObservation, ChoosingAValueWritesItsIdAndHidesTheList)
{
    open();
    frmInspektion* dlg = show(900);
    ASSERT_NE(dlg, nullptr);
    dlg->cmdNumZusatz2Sel->click();
    dlg->cmbNumZusatz->setCurrentIndex(2);
    // Setting the index by program does not emit activated, which Qt sends only for a choice by
    // the user, so it is emitted here. Index 2 is the third entry with id 3, and only NumZusatz2,
    // whose button opened the list, may receive it.
    emit dlg->cmbNumZusatz->activated(2);
    EXPECT_FALSE(dlg->cmbNumZusatz->isVisible());
    EXPECT_EQ(basic::CDbl(current("NumZusatz2")), 3.0);
    EXPECT_TRUE(basic::IsNull(current("NumZusatz1")));
}

TEST_F(SectionObservation, OnlyCodesBeginningWithVOrCOpenTheValueList)
{
    open();
    // The rows carry "VC", "VA" and "BAK-Z". The first letter of the code decides, across two
    // different versions, and both buttons follow it together.
    for (const auto& [id, on] : {std::pair{900, true}, std::pair{901, true}, std::pair{902, false}}) {
        frmInspektion* dlg = show(id);
        EXPECT_EQ(dlg->cmdNumZusatz1Sel->isEnabled(), on) << id;
        EXPECT_EQ(dlg->cmdNumZusatz2Sel->isEnabled(), on) << id;
    }
}

TEST_F(SectionObservation, UnderIsybau2006EachSupplementaryCodeEnablesItsOwnList)
{
    open();
    struct Case {
        int id;
        bool bakz, balz, abbruch;
    };
    // Rows 902, 903 and 904 carry "BAK-Z", "BAL-Z" and "BDC-Z". Each code enables one list and
    // must leave the other two disabled, also when the dialog comes from a row with another code.
    for (const Case& c :
         {Case{902, true, false, false}, Case{903, false, true, false}, Case{904, false, false, true}}) {
        frmInspektion* dlg = show(c.id);
        EXPECT_EQ(dlg->dcbErgBAKZ->isEnabled(), c.bakz) << c.id;
        EXPECT_EQ(dlg->dcbErgBALZ->isEnabled(), c.balz) << c.id;
        EXPECT_EQ(dlg->dcbGrundAbbruch->isEnabled(), c.abbruch) << c.id;
    }
}

TEST_F(SectionObservation, NewFromTheBarAttachesToTheRunBeingEdited)
{
    open();
    frmInspektion* dlg = show(905); // run 503
    ASSERT_NE(dlg, nullptr);
    // The run current elsewhere in the program is another one.
    const ado::RecordsetPtr runs = rs("rsZustand");
    runs->moveFirst();
    runs->find(QStringLiteral("ID=500"));
    ASSERT_FALSE(runs->eof());
    // The recordset of the runs now stands on 500 while the dialog shows a row of 503. The new row
    // must take 503 from the observation on screen, and its id 1000 from the counter set in
    // kSections.
    dlg->Navigator->ButtonClick(QStringLiteral("new"));
    EXPECT_EQ(basic::CLng(current("ID")), 1000);
    EXPECT_EQ(basic::CLng(current("ZustandID")), 503);
    EXPECT_EQ(basic::CLng(dlg->dcbParent->currentData()), 503);
}

TEST_F(SectionObservation, AnObservationAddedByNeuGetsItsNodeBelowItsRun)
{
    open();
    TreeManager* tree = TreeManager::instance();
    ASSERT_NE(tree, nullptr);
    int16_t level = 5;
    // Moves the tree to observation 905 below run 503 before the new row is added.
    ASSERT_NE(tree->MoveToNodeById(905, 503, level), nullptr);
    // No dialog is open yet, so the Neu below has to create it as well as the row.
    ASSERT_TRUE(DialogManager::instance().Form(DialogKind::Inspektion) == nullptr);
    DialogManager::instance().Neu(DialogKind::Inspektion, 503, false);
    frmInspektion* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(basic::CLng(current("ZustandID")), 503);
    // The id is already known while the new row is pending. The node is looked up only after
    // update() has saved the row.
    const int32_t id = basic::CLng(current("ID"));
    rs("rsInspektion")->update();
    level = 5;
    QTreeWidgetItem* node = tree->FindNodeById(id, level);
    ASSERT_NE(node, nullptr);
    // Runs are found on level 3 and observations on level 5. Unlike with manholes, the parent here
    // is the node of the run itself.
    level = 3;
    EXPECT_EQ(node->parent(), tree->FindNodeById(503, level));
}

TEST_F(SectionObservation, NeuChecksTheNewRowByTheVersionOfItsRunEvenInAnEmptyTable)
{
    // With an empty table there is no earlier row whose version could be used by mistake. Version
    // 3 can come only from run 502, by way of section 102 and survey 12.
    open(false);
    frmInspektion dlg;
    // There is no run with the id 0, so Neu returns false and must not leave a row behind, which
    // the count confirms.
    EXPECT_FALSE(dlg.Neu(0, false));
    EXPECT_TRUE(value(QStringLiteral("SELECT Count(*) FROM Inspektion")) == QStringLiteral("0"));
    ASSERT_TRUE(dlg.Neu(502, false));
    EXPECT_EQ(dlg.version(), 3);
    EXPECT_EQ(dlg.codeList(), QStringLiteral("Kuerzel06"));
    EXPECT_EQ(basic::CLng(current("ZustandID")), 502);
}

TEST_F(SectionObservation, ShowByIdOfAMissingRowSaysSoInTheProjectsWords)
{
    open();
    frmInspektion dlg;
    // The dialog is created directly and was never shown. A missing id must end with one recorded
    // message box and must not bring up the window.
    dlg.ShowById(77, QString(), 0);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls().at(0).prompt,
              QStringLiteral("Inspektion mit ID=77 existiert nicht (mehr) in dem Projekt."));
    EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Hinweis"));
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SectionObservation, TheSectionDialogsNewObservationOpensThisDialogOnItsRun)
{
    open();
    DialogManager::instance().Show(DialogKind::UHaltung, 100, true, QString(), QStringLiteral("UHaltung"));
    auto* section = dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
    ASSERT_NE(section, nullptr);
    // Section 100 has two runs, 500 with direction U and 503 with O. Each of the two tabs
    // remembers its own run, and the new observation must be attached to the run of the tab that
    // is in front.
    for (int tab : {1, 2}) {
        section->SSTab->setCurrentIndex(tab);
        const int32_t run = tab == 1 ? section->oben().remembered : section->unten().remembered;
        ASSERT_GT(run, 0) << tab;
        // The popup menu is not opened. Its action is found by object name and triggered directly,
        // which runs the same handler as a click.
        QAction* neu = section->mnuPopupGrid->findChild<QAction*>(QStringLiteral("mnuPopGridNeu"));
        ASSERT_NE(neu, nullptr);
        neu->trigger();
        frmInspektion* dlg = dialog();
        ASSERT_NE(dlg, nullptr) << tab;
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(basic::CLng(current("ZustandID")), run) << tab;
        EXPECT_EQ(dlg->version(), 1);
        // Saves the observation so that the second tab starts its own new row with no edit
        // pending.
        rs("rsInspektion")->update();
    }
}

TEST_F(SectionObservation, TheCaptionsOfTheIsybau2006FieldsAreBlueForOlderSurveys)
{
    open();
    for (const auto& [id, blue] : {std::pair{900, true}, std::pair{901, true}, std::pair{902, false}}) {
        frmInspektion* dlg = show(id);
        for (const char* name : {"lblQZustSan", "lblErgBAKZ", "frFoto", "lblHalbbild"}) {
            // Looked up by object name as plain QWidget, since only the palette is read and the
            // kind of widget does not matter.
            auto* w = dlg->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_EQ(w->palette().color(QPalette::WindowText) == QColor(Qt::blue), blue)
                << id << " " << name;
        }
    }
}

TEST_F(SectionObservation, TheContinuousDamageEntryWithoutSignEmptiesSignAndNumber)
{
    open();
    frmInspektion* dlg = show(900);
    ASSERT_NE(dlg, nullptr);
    const ado::RecordsetPtr r = rs("rsInspektion");
    // Both fields are filled first so that there is something to empty. The cases build on each
    // other: choosing "B" replaces the sign and keeps the number 1, then the entry without sign
    // sets both to Null.
    r->setValue(QStringLiteral("Streckenschaden"), QStringLiteral("A"));
    r->setValue(QStringLiteral("StreckenschadenNr"), QStringLiteral("1"));
    struct Case {
        const char* sign; // of the entry chosen; nullptr: the entry without sign
        const char* number;
    };
    for (const Case& c : {Case{"B", "1"}, Case{nullptr, nullptr}}) {
        const int index = c.sign ? dlg->dcbStreckenschaden->findData(QString::fromLatin1(c.sign))
                                 : dlg->dcbStreckenschaden->findData(QVariant());
        // The entry without sign is found by its empty data, an invalid QVariant. A negative index
        // would mean that the list lacks the entry.
        ASSERT_GE(index, 0);
        dlg->dcbStreckenschaden->setCurrentIndex(index);
        emit dlg->dcbStreckenschaden->activated(index);
        EXPECT_EQ(basic::IsNull(current("Streckenschaden")), c.sign == nullptr);
        if (c.sign) {
            EXPECT_EQ(current("Streckenschaden").toString(), QString::fromLatin1(c.sign));
        }
        EXPECT_EQ(basic::IsNull(current("StreckenschadenNr")), c.number == nullptr);
    }
}

// A continuous-defect number of two digits (the files carry 1 to 99) is shown whole, and two digits
// can be typed: a box of one character would show "1" for 12.
TEST_F(SectionObservation, AContinuousDefectNumberOfTwoDigitsIsShownAndTypedWhole)
{
    // Opens the project itself instead of calling open(), because the UPDATE has to run after the
    // observations are inserted.
    openProject(
        QString::fromLatin1(kSurveys) + QString::fromLatin1(kSections) + QString::fromLatin1(kObservations) +
            QStringLiteral(
                "UPDATE Inspektion SET Streckenschaden = 'A', StreckenschadenNr = '12' WHERE ID = 902;"),
        1);
    frmInspektion* dlg = show(902);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->txtStreckenschadenNr->text().toStdString(), "12");
    dlg->txtStreckenschadenNr->setFocus();
    dlg->txtStreckenschadenNr->clear();
    // Key events pass through the box's input handling like typing by a user, so a length limit of
    // one character would cut "34" to "3".
    QTest::keyClicks(dlg->txtStreckenschadenNr, QStringLiteral("34"));
    dlg->commitEdits();
    EXPECT_EQ(current("StreckenschadenNr").toString().toStdString(), "34");
}

TEST_F(SectionObservation, ShowByIdOfARowHiddenByAFilterAsksFirst)
{
    open();
    frmInspektion* dlg = show(900);
    ASSERT_NE(dlg, nullptr);
    const ado::RecordsetPtr r = rs("rsInspektion");
    // The filter leaves only the rows of run 500, and 902 belongs to run 502. After No the dialog
    // stays with version 1; after Yes the filter is removed and row 902 appears with version 3.
    for (const auto& [answer, shown] : {std::pair{forms::vbNo, false}, std::pair{forms::vbYes, true}}) {
        r->setFilter(QStringLiteral("ZustandID = 500"));
        // The answer must be queued before ShowById, since the question is asked and answered
        // within that call.
        boxes().script(answer);
        dlg->ShowById(902, QString(), 0);
        ASSERT_FALSE(boxes().calls().isEmpty());
        EXPECT_EQ(boxes().calls().last().prompt,
                  QStringLiteral(
                      "Das anzuzueigende Objekt ist vorhanden aber durch Filterkriterien ausgeschlossen.\n"
                      "Soll der Filter gelöscht werden?"));
        // At the end of the recordset there is no row to read, so eof is tested before the id.
        EXPECT_EQ(!r->eof() && basic::CLng(current("ID")) == 902, shown) << answer;
        EXPECT_EQ(dlg->version(), shown ? 3 : 1) << answer;
    }
}

TEST_F(SectionObservation, ThePickerGetsTheVersionAndItsChoiceBecomesTheCode)
{
    open();
    frmInspektion* dlg = show(901);
    ASSERT_NE(dlg, nullptr);
    QList<int32_t> versions;
    int32_t answer = 0;
    // The picker is set for the class, not for one dialog, and the lambda refers to local
    // variables of this test. It therefore has to be taken out again before the test ends.
    ObservationDialog::setCodePicker(
        [&](ObservationDialog&, int32_t version, const QString& code, float, float) {
            versions << version;
            EXPECT_EQ(code, QStringLiteral("VA"));
            return answer;
        });
    // The picker returns 0 here, which counts as cancelled: the code stays 15140, so the second
    // call again receives "VA".
    dlg->btnSelKuerzel->click(); // cancelled
    EXPECT_EQ(basic::CLng(current("KuerzelID")), 15140);
    answer = 16001; // "CA" of ISYBAU 2001
    dlg->btnSelKuerzel->click();
    ObservationDialog::setCodePicker(nullptr);
    // Two entries show that each click asked exactly once, both times with version 2 of row 901.
    EXPECT_EQ(versions, (QList<int32_t>{2, 2}));
    EXPECT_EQ(basic::CLng(current("KuerzelID")), 16001);
    EXPECT_EQ(dlg->dcbKuerzel->currentText(), QStringLiteral("CA"));
    EXPECT_FALSE(dlg->labLangtext->text().isEmpty());
    // "CA" begins with C, so the button of the value list must be enabled after the choice.
    EXPECT_TRUE(dlg->cmdNumZusatz1Sel->isEnabled());
}

// The findings of rehabilitated sections stand over the width of the tab below the photo: Tab
// reaches them after the photo's zoom button and goes on to the time code.
TEST_F(SectionObservation, TabReachesTheFindingsAfterThePhotoAndBeforeTheTimeCode)
{
    open();
    frmInspektion* dlg = show(902);
    ASSERT_NE(dlg, nullptr);
    QList<QWidget*> chain;
    QWidget* w = dlg->cmdBild;
    // The focus chain is a ring, so the walk is limited to 200 steps and ends after four hits.
    // Other widgets in between are skipped: only the order of these four counts. If one were
    // missing, the walk would come round to cmdBild again and the comparison would fail.
    for (int i = 0; i < 200 && chain.size() < 4; ++i, w = w->nextInFocusChain())
        if (w == dlg->cmdBild || w == dlg->dcbErgBAKZ || w == dlg->dcbErgBALZ || w == dlg->txtTmc[0])
            chain << w;
    EXPECT_EQ(chain, QList<QWidget*>({dlg->cmdBild, dlg->dcbErgBAKZ, dlg->dcbErgBALZ, dlg->txtTmc[0]}));
}
