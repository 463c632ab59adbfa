// The manhole dialog on a small project (offscreen): the run follows the manhole, the status pair is
// stored with the row it belongs to, new manholes and their runs, cancel, the checks and their
// logging, the name rules, the survey lookup, the survey-day list and the version-dependent lists.
#include "ProjectScope.h"

#include "objectdialogs/frmUSchacht.h"
#include "objectdialogs/InspSchachtGrid.h"

#include "checks/Rules.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqControls.h"
#include "controls/FqDBNavigation.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <limits>

// Texts print as text in the failures of these tests.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
// Both printers sit in the global namespace, where Qt's types live, because GoogleTest finds
// PrintTo by argument-dependent lookup. In the anonymous namespace below, they would not be found.
// The entries are joined without quotes, so {a, b} may be two entries or one that contains a
// comma.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace {

const QStringList kManholeFixture = {QStringLiteral("manholedialog/project.sql")};

// Each test gets its own project and its own dialog, so rows stored or deleted by one test do not
// reach the next. The tests drive the dialog through its widgets and its bar, then compare three
// places: the shared recordsets of the catalogue, the database itself (projtest::scalar), and the
// message boxes recorded by the scope.
class ManholeDialog : public ::testing::Test {
protected:
    explicit ManholeDialog(const QString& extraSql = QString()) : m_extra(extraSql) {}
    // The order matters: the project comes first because the dialog works on the recordsets of its
    // catalogue, and the check mode is set before the dialog is built.
    void SetUp() override
    {
        scope = std::make_unique<projtest::ProjectScope>(kManholeFixture, m_extra);
        registerFqControls();
        checks::installRules();
        setMode(1);
        dlg = std::make_unique<frmUSchacht>();
    }
    // This runs in the reverse order of SetUp: the dialog goes while the project it works on is
    // still open.
    void TearDown() override
    {
        dlg.reset();
        DialogManager::release();
        scope.reset();
    }
    // The mode lives in the global settings object, not in the dialog, so a test can change it
    // while the dialog is open. SetUp puts it back to 1 for the next test.
    static void setMode(int16_t mode) { GlobalVars::instance().mEinstellungen->setDialogPruefung(mode); }
    static ado::RecordsetPtr rs(const char* name) { return catalogue().rs(QString::fromLatin1(name)); }
    template <typename T> T* child(const char* name) const
    {
        // findChild matches both the object name and the type T and gives null if either differs.
        // The callers use the result directly, so the names must be exactly the dialog's object
        // names.
        return dlg->findChild<T*>(QString::fromLatin1(name));
    }
    // Shows manhole id as the explorer does.
    void show(int32_t id)
    {
        dlg->ShowById(id, QString(), 1);
        // A failed ASSERT leaves this helper, not the calling test, which goes on with its own
        // checks.
        ASSERT_EQ(basic::CLng(rs("rsUSchacht")->value(QStringLiteral("ID"))), id);
    }
    QStringList comboTexts(const char* name) const
    {
        QStringList texts;
        auto* c = child<QComboBox>(name);
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }

    QString m_extra;
    // The scope is declared before the dialog, so the implicit destruction also takes the dialog
    // first.
    std::unique_ptr<projtest::ProjectScope> scope;
    std::unique_ptr<frmUSchacht> dlg;
};

} // namespace

TEST_F(ManholeDialog, TheRunAndItsObservationsFollowTheManhole)
{
    show(400);
    EXPECT_EQ(basic::CLng(rs("rsZustandSchacht")->value(QStringLiteral("ID"))), 500);
    // The grid keeps its own run id. It has to agree with the row rsZustandSchacht stands on, or
    // the observations shown would belong to another run.
    EXPECT_EQ(dlg->grid()->ZustandID(), 500);
    EXPECT_EQ(dlg->grid()->rowCount(), 1);
    EXPECT_EQ(dlg->grid()->caption(), QStringLiteral("Inspektionstexte (1)"));
    EXPECT_EQ(child<QLineEdit>("txtName")->text(), QStringLiteral("S1"));
    // The depth is shown with a decimal comma and two places.
    EXPECT_EQ(child<QLineEdit>("txtSchachttiefe")->text(), QStringLiteral("2,50"));
    EXPECT_EQ(child<QLineEdit>("txtIsyVersion")->text(), QStringLiteral("ISYBAU 1996"));

    // A manhole without a run shows no observations, not those of the manhole before.
    show(404);
    EXPECT_EQ(dlg->grid()->rowCount(), 0);
}

TEST_F(ManholeDialog, SurveyDayListOfTheManholesSurvey)
{
    show(400);
    // The comparison covers the order too, since the test later chooses by position: index 0 is
    // the entry for no survey day, and 1 to 3 are the days. Missing parts appear as "<NULL>" in
    // the second place and as "<Null>" in the third.
    EXPECT_EQ(
        comboTexts("cbUtag"),
        (QStringList{QStringLiteral("<unbekannt>"), QStringLiteral("01.03.2007/A/<Null>"),
                     QStringLiteral("01.03.2007/B/Kassel"), QStringLiteral("02.03.2007/<NULL>/<Null>")}));
    EXPECT_EQ(child<QComboBox>("cbUtag")->currentText(), QStringLiteral("01.03.2007/A/<Null>"));
    // Positioning by code writes nothing into the run.
    EXPECT_EQ(rs("rsZustandSchacht")->editMode(), ado::adEditNone);
    show(401);
    EXPECT_EQ(child<QComboBox>("cbUtag")->currentText(), QStringLiteral("<unbekannt>"));
    EXPECT_EQ(rs("rsZustandSchacht")->editMode(), ado::adEditNone);

    // The user's choice goes into the run; "<unbekannt>" writes 0.
    child<QComboBox>("cbUtag")->setCurrentIndex(3);
    // Index 3 is the entry "02.03.2007/<NULL>/<Null>", whose id is 602. The value is read from the
    // recordset, so it is there before anything is stored.
    EXPECT_EQ(rs("rsZustandSchacht")->value(QStringLiteral("UntersuchungstagID")).toInt(), 602);
    child<QComboBox>("cbUtag")->setCurrentIndex(0);
    EXPECT_EQ(rs("rsZustandSchacht")->value(QStringLiteral("UntersuchungstagID")).toInt(), 0);
}

TEST_F(ManholeDialog, VersionChangesRepointTheInfluenceLookups)
{
    auto* medium = child<QComboBox>("cdbMedium");
    auto* zone = child<QComboBox>("cdbSchutzzone");
    // The lambda reads the properties anew on each call, so the same expression serves before and
    // after a change of manhole.
    const auto members = [&] {
        return QStringList{medium->property("RowMember").toString(), zone->property("RowMember").toString()};
    };
    // The order of the three manholes counts. 402 sets the 2006 lists and 400 switches them to
    // 1996, so the last step with 404 can show that the 1996 lists stay.
    show(402);
    EXPECT_EQ(child<QLineEdit>("txtIsyVersion")->text(), QStringLiteral("ISYBAU 2006"));
    EXPECT_TRUE(medium->isEnabled());
    EXPECT_EQ(members(), (QStringList{QStringLiteral("ArtMedium06"), QStringLiteral("ArtSchutzzone06")}));
    EXPECT_FALSE(child<QWidget>("fraZustand")->isHidden());
    show(400);
    EXPECT_FALSE(medium->isEnabled());
    EXPECT_FALSE(child<QComboBox>("cdbUntergrund")->isEnabled());
    EXPECT_EQ(members(), (QStringList{QStringLiteral("ArtMedium96"), QStringLiteral("ArtSchutzzone96")}));
    // isHidden() tells whether this widget itself was hidden. isVisible() would also depend on the
    // window and the current tab being shown.
    EXPECT_TRUE(child<QWidget>("fraZustand")->isHidden());
    EXPECT_FALSE(child<QWidget>("fraZusatzpunkte")->isHidden());
    // Version 0 leaves the lists as they were and shows "unbekannt".
    show(404);
    EXPECT_EQ(child<QLineEdit>("txtIsyVersion")->text(), QStringLiteral("unbekannt"));
    EXPECT_EQ(members(), (QStringList{QStringLiteral("ArtMedium96"), QStringLiteral("ArtSchutzzone96")}));
}

TEST_F(ManholeDialog, TheStatusPairIsStoredWhenTheBarLeavesTheRow)
{
    show(400);
    // The user's edit turns the face sad and stamps the change in the window.
    child<QLineEdit>("txtName")->setText(QStringLiteral("S1a"));
    // setText() does not emit textEdited, which Qt sends for typing only. The tests emit it by
    // hand so that the dialog takes the text for a user's edit.
    emit child<QLineEdit>("txtName")->textEdited(QStringLiteral("S1a"));
    dlg->commitEdits();
    dlg->statusFace()->setValue(false);
    // The stamp is read before the bar moves, because afterwards the box belongs to the next
    // manhole.
    const QString shown = child<QLineEdit>("txtAenderungDatum")->text();
    ASSERT_FALSE(shown.isEmpty());
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Name FROM USchacht WHERE ID = 400")).toString(),
              QStringLiteral("S1a"));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM USchacht WHERE ID = 400")),
              QVariant(false));
    // The stored date is formatted like the text in the window, so the two must agree to the
    // second.
    EXPECT_EQ(
        basic::Format(projtest::scalar(QStringLiteral("SELECT AenderungDatum FROM USchacht WHERE ID = 400")),
                      QStringLiteral("dd.MM.yyyy hh:mm:ss")),
        shown);
}

TEST_F(ManholeDialog, BrowsingWritesNothing)
{
    show(400);
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    dlg->navigator()->ButtonClick(QStringLiteral("previous"));
    // The count runs over the whole table, so a stamp on the neighbouring manhole would be noticed
    // as well as one on 400.
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE AenderungDatum IS NOT NULL"))
            .toInt(),
        0);
    // Leaving a faulty manhole whose status was never stored leaves it unstored.
    show(401);
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    ASSERT_EQ(basic::CLng(rs("rsUSchacht")->value(QStringLiteral("ID"))), 402);
    // The face shows the fault although the database holds no status for 402. What is shown and
    // what is stored may differ here, and leaving the row must not write the shown value.
    EXPECT_FALSE(dlg->statusFace()->Value());
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    EXPECT_FALSE(
        projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM USchacht WHERE ID = 402")).isValid());
}

TEST_F(ManholeDialog, ANameLongerThanTwentyIsKept)
{
    show(400);
    const QString name = QStringLiteral("Schacht-mit-25-Zeichen-XY");
    // This guards the test's own data: with a name of twenty characters or fewer, the test would
    // prove nothing.
    ASSERT_EQ(name.size(), 25);
    child<QLineEdit>("txtName")->setText(name);
    emit child<QLineEdit>("txtName")->textEdited(name);
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Name FROM USchacht WHERE ID = 400")).toString(), name);
    // The long name is also taken without a message, neither a refusal nor a question.
    EXPECT_TRUE(scope->boxes().calls().isEmpty());
}

TEST_F(ManholeDialog, AnEmptyNameKeepsTheBarOnTheManhole)
{
    show(400);
    child<QLineEdit>("txtName")->setText(QString());
    emit child<QLineEdit>("txtName")->textEdited(QString());
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(basic::CLng(rs("rsUSchacht")->value(QStringLiteral("ID"))), 400);
    EXPECT_EQ(scope->boxes().prompts(),
              QStringList{QStringLiteral("Das Feld Name darf keine leere Zeichenfolge enthalten!")});
    EXPECT_FALSE(dlg->DoActivateEvents());
}

TEST_F(ManholeDialog, ChecksLogOnlyWhenAsked)
{
    show(402); // its run has an observation that fails (242)
    // The count is taken after show(), so entries logged while the manhole was being shown do not
    // disturb the comparison.
    const int before = projtest::fehlerNummern().size();
    EXPECT_GT(dlg->CheckAll(false), 0);
    EXPECT_EQ(projtest::fehlerNummern().size(), before);
    // The check without logging still sets the face. The argument decides about the log, not about
    // the result or the display.
    EXPECT_FALSE(dlg->statusFace()->Value());
    EXPECT_GT(dlg->CheckAll(true), 0);
    EXPECT_TRUE(projtest::fehlerNummern().contains(242));
}

TEST_F(ManholeDialog, NewManholeThroughTheBarAndCancelRightAfter)
{
    show(400);
    // The count before "new" is what the cancel at the end has to restore.
    const int manholes = projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht")).toInt();
    dlg->navigator()->ButtonClick(QStringLiteral("new"));
    const int32_t id = dlg->SchachtId();
    ASSERT_GT(id, 0);
    // The row is found by its id in the database, so the new manhole is stored before the user
    // types anything. It takes survey 10, that of manhole 400 shown before.
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT UntersuchungID FROM USchacht WHERE ID = %1").arg(id)).toInt(),
        10);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM USchacht WHERE ID = %1").arg(id)),
              QVariant(false));
    // The new run is stored along with the manhole and has its own status. It counts as in order
    // while the manhole does not.
    EXPECT_EQ(projtest::scalar(
                  QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE USchachtID = %1").arg(id)),
              QVariant(true));
    EXPECT_FALSE(dlg->statusFace()->Value()); // 249: no name yet
    dlg->navigator()->ButtonClick(QStringLiteral("cancel"));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht")).toInt(), manholes);
}

TEST_F(ManholeDialog, CancelKeepsANewManholeOnceSomethingOfItWasStored)
{
    ASSERT_TRUE(dlg->Neu(10, false));
    const int32_t id = dlg->SchachtId();
    child<QLineEdit>("txtName")->setText(QStringLiteral("S7"));
    emit child<QLineEdit>("txtName")->textEdited(QStringLiteral("S7"));
    dlg->commitEdits();
    rs("rsUSchacht")->update(); // stored, as a check's re-read stores it
    // The row is new here too, but its name has reached the database in the meantime, so cancel
    // must not delete it as in the test before.
    dlg->navigator()->ButtonClick(QStringLiteral("cancel"));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Name FROM USchacht WHERE ID = %1").arg(id)).toString(),
              QStringLiteral("S7"));
}

TEST_F(ManholeDialog, AFailedIdDropsTheNewRow)
{
    show(400);
    // The counter of the manholes (the eighth row) is exhausted.
    const ado::RecordsetPtr ids =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Id FROM TabellenID ORDER BY Id"));
    // The recordset stands on its first row after opening, so a move by 7 reaches the eighth. The
    // key is read from that row instead of being written into the test.
    ids->move(7);
    const int slot7 = ids->value(0).toInt();
    ids->close();
    // With NextId at the largest int32 value, 2147483647, no further id can be counted up.
    projtest::execute(QStringLiteral("UPDATE TabellenID SET NextId = %1 WHERE Id = %2")
                          .arg(std::numeric_limits<int32_t>::max())
                          .arg(slot7));
    // The table was changed behind the back of the TabellenID singleton, so it has to be
    // initialised again to work with the exhausted counter.
    TabellenID::instance().Init();
    const int manholes = rs("rsUSchacht")->recordCount();
    const int runs = rs("rsZustandSchacht")->recordCount();
    EXPECT_FALSE(dlg->Neu(10, false));
    // No started row may stay pending, since a later move or update on the shared recordset would
    // try to store it.
    EXPECT_EQ(rs("rsUSchacht")->editMode(), ado::adEditNone);
    EXPECT_EQ(rs("rsUSchacht")->recordCount(), manholes);
    // The runs are counted too: a failure must not leave behind a run without its manhole.
    EXPECT_EQ(rs("rsZustandSchacht")->recordCount(), runs);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE ID IS NULL")).toInt(), 0);
}

TEST_F(ManholeDialog, ShowCurrentOnAnEmptyTableAddsAManhole)
{
    // The dialog from SetUp was built on the full table. It goes first, then the rows are deleted
    // and the recordsets requeried, so that the new dialog starts on empty ones.
    dlg.reset();
    projtest::execute(QStringLiteral("DELETE FROM USchacht"));
    rs("rsUSchacht")->requery();
    rs("rsZustandSchacht")->requery();
    dlg = std::make_unique<frmUSchacht>();
    EXPECT_TRUE(dlg->ShowCurrent());
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht")).toInt(), 1);
    // The condition leaves out runs that name no manhole, such as 503 of this project file. The
    // one run counted is that of the new manhole.
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE USchachtID IS NOT NULL"))
            .toInt(),
        1);
}

TEST_F(ManholeDialog, TheSurveyLookupRefusesAnotherVersion)
{
    show(400);
    auto* lookup = child<QComboBox>("dbcFullUntersuchungName");
    const int other = lookup->findData(11);
    ASSERT_GE(other, 0);
    lookup->setCurrentIndex(other);
    // setCurrentIndex() does not emit activated, which Qt sends for a user's choice, so the test
    // emits it. Survey 11 has version 3 and the manhole's survey 10 has version 1, hence the
    // refusal.
    emit lookup->activated(other);
    EXPECT_EQ(scope->boxes().prompts(),
              QStringList{
                  QStringLiteral("Sie können den Schacht keiner Untersuchung eines anderen Typs zuordnen!")});
    // After the refusal both the list and the recordset must be back at 10. If one of them kept
    // 11, the window and the record would disagree.
    EXPECT_EQ(lookup->currentData().toInt(), 10);
    EXPECT_EQ(rs("rsUSchacht")->value(QStringLiteral("UntersuchungID")).toInt(), 10);

    // A survey of the same version without the name: the manhole moves there when it is stored.
    show(401);
    const int same = lookup->findData(12);
    lookup->setCurrentIndex(same);
    emit lookup->activated(same);
    EXPECT_EQ(rs("rsUSchacht")->value(QStringLiteral("UntersuchungID")).toInt(), 12);
}

TEST_F(ManholeDialog, ValidatedTextBoxes)
{
    struct Case {
        const char* box;
        const char* text;
        bool refused;
    };
    // validate() returns true to refuse. The pairs mark the limits: the key takes five digits but
    // not six, takes no letters and may be empty. The depth accepts a decimal comma.
    const std::vector<Case> cases = {
        {"txtStrasseKey", "123456", true}, {"txtStrasseKey", "abc", true},    {"txtStrasseKey", "", false},
        {"txtStrasseKey", "12345", false}, {"txtUhrzeit", "25:00", true},     {"txtUhrzeit", "08:30", false},
        {"txtHKlasseM", "x", true},        {"txtSchachttiefe", "2,5", false},
    };
    show(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.text);
        auto* box = child<QLineEdit>(c.box);
        box->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dlg->validate(box), c.refused);
    }
}

TEST_F(ManholeDialog, ShowByIdOfAnObservationSelectsTheRunTab)
{
    // show() is not usable here, as it expects the id passed in to be the manhole's. Observation
    // 800 belongs to run 500, and that run to manhole 400.
    dlg->ShowById(800, QString(), 3);
    EXPECT_EQ(basic::CLng(rs("rsUSchacht")->value(QStringLiteral("ID"))), 400);
    EXPECT_EQ(child<QTabWidget>("SSTab")->currentIndex(), 1);
    EXPECT_EQ(dlg->grid()->currentObservationId(), 800);
}

TEST_F(ManholeDialog, CheckModeTwoKeepsTheBarOnAFaultyManhole)
{
    show(402);
    // The mode changes after the manhole is shown, so it is the move away from 402 that meets mode
    // 2.
    setMode(2);
    dlg->navigator()->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(basic::CLng(rs("rsUSchacht")->value(QStringLiteral("ID"))), 402);
    EXPECT_TRUE(projtest::fehlerNummern().contains(242));
    // Here the refused move alone logs the fault and opens the error form, without a call of
    // CheckAll. The form belongs to a singleton that outlives the test, so it is deleted before
    // the project closes.
    EXPECT_NE(ErrorFormManager::instance().ErrForm(), nullptr);
    ErrorFormManager::instance().DeleteForm();
}
