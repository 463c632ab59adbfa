// The property and survey dialogs on their frame: a new property in an empty table, the version
// lock of a survey with children, the check that keeps the user on a faulty survey.
#include "ProjectScope.h"

#include "masterdialogs/frmLiegenschaft.h"
#include "masterdialogs/frmUntersuchung.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"

#include "basic/Basic.h"
#include "controls/FqDBNavigation.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Opens a dialog by ID, on the current row or on a new one, and then checks its widgets against
// the recordset the dialog works on, which the test fetches from the catalogue by the same name.
// The catalogue and the settings are shared by the whole process, so a test opens its ProjectScope
// first and creates the dialog after it; the dialog is then destroyed while the project is still
// open. Tests of the empty case pass an empty list instead of this fixture.
const QStringList kFixture = {QStringLiteral("masterdialogs/project.sql")};

// Sets DialogPruefung for one test and puts it back at the end.
class PruefungScope {
public:
    // The old value has to be read before the new one is written, or the destructor would put the
    // test's own value back.
    explicit PruefungScope(int16_t value)
    {
        Einstellungen& s = *GlobalVars::instance().mEinstellungen;
        m_old = s.DialogPruefung();
        s.setDialogPruefung(value);
    }
    // Runs also when a failed ASSERT leaves the test early, so a changed setting does not reach
    // the next test.
    ~PruefungScope() { GlobalVars::instance().mEinstellungen->setDialogPruefung(m_old); }

private:
    // The constructor overwrites this 2 before anything reads it.
    int16_t m_old = 2;
};

// Gives the ID of the row the named recordset stands on, which tells where a dialog has moved. The
// recordset must have a current row.
int32_t currentId(const char* recordset)
{
    const ado::RecordsetPtr rs = catalogue().rs(QString::fromLatin1(recordset));
    return basic::CLng(rs->value(QStringLiteral("ID")));
}

} // namespace

TEST(PropertyDialog, ShowCurrentOnAnEmptyTableMakesOneUnnamedPropertyAndLogsItsMissingNumberOnce)
{
    projtest::ProjectScope project({});
    PruefungScope pruefung(2);
    // The new row is expected because the table is empty, so a row already there would make the
    // checks below meaningless.
    ASSERT_EQ(projtest::scalar(QStringLiteral("SELECT Count(*) FROM Liegenschaft")).toInt(), 0);
    frmLiegenschaft dialog;
    dialog.ShowCurrent();

    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsLiegenschaft"));
    EXPECT_EQ(rs->value(QStringLiteral("Liegenschaft")).toString(), QStringLiteral("<unbenannt>"));
    EXPECT_EQ(rs->value(QStringLiteral("VersionsNr")).toString(), QStringLiteral("0196"));
    const QDate today = QDate::currentDate();
    for (const char* field : {"ErstDatum", "EinlGenehmigung", "AenderungDatum"})
        EXPECT_EQ(basic::CDate(rs->value(QString::fromLatin1(field))).date(), today) << field;
    EXPECT_GT(basic::CLng(rs->value(QStringLiteral("ID"))), 0);
    EXPECT_FALSE(basic::CBool(rs->value(QStringLiteral("DatensatzOK"))));
    EXPECT_EQ(dialog.txtLiegenschaft->text(), QStringLiteral("<unbenannt>"));
    EXPECT_TRUE(dialog.isVisible());
    // The opening logs the check of the new row once: one row 122, not one per check run.
    EXPECT_EQ(projtest::fehlerNummern(), QList<int>{122});
}

TEST(PropertyDialog, ShowByIdOfAMissingRowSaysSoAndShowsNothing)
{
    projtest::ProjectScope project(kFixture);
    frmLiegenschaft dialog;
    dialog.ShowById(77, QString(), 0);
    // An ASSERT, because at(0) below needs an entry in the list.
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt,
              QStringLiteral("Liegenschaft mit ID=77 exitsiert nicht (mehr)."));
    EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Hinweis"));
    EXPECT_FALSE(dialog.isVisible());
    // The same dialog is used again, so the failed search for 77 must not keep it from opening on
    // a row that exists.
    dialog.ShowById(1, QStringLiteral("LiegenschaftNr"), 0);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.txtLiegenschaft->text(), QStringLiteral("Kaserne Nord"));
}

TEST(SurveyDialog, TheVersionIsLockedWhileTheSurveyHasSectionsOrManholes)
{
    projtest::ProjectScope project(kFixture);
    frmUntersuchung dialog;
    struct Case {
        int32_t id;
        bool locked;
    };
    // Locked and free surveys alternate in one dialog, so the lock must be taken off again as well
    // as set: a lock left over from 10 would fail at 12.
    for (const Case& c : {Case{10, true}, Case{12, false}, Case{11, true}, Case{13, false}}) {
        dialog.ShowById(c.id, QString(), 0);
        ASSERT_EQ(currentId("rsUntersuchung"), c.id);
        EXPECT_EQ(dialog.dcbVersion->property("Locked").toBool(), c.locked) << c.id;
        EXPECT_EQ(dialog.dcbVersion->isEnabled(), !c.locked) << c.id; // a locked list takes no pick
        EXPECT_EQ(dialog.dcbVersion->toolTip(), c.locked ? frmUntersuchung::versionLockTip() : QString())
            << c.id;
    }
    // The loop compares the tool tip with this same function, so the wording itself is pinned down
    // here.
    EXPECT_EQ(frmUntersuchung::versionLockTip(),
              QStringLiteral("Bearbeitung nur möglich wenn keine untergeordneten Elemente definiert sind!"));
}

TEST(SurveyDialog, CheckingThatPreventsTheMoveKeepsTheUserOnASurveyWithoutVersion)
{
    struct Case {
        int16_t pruefung;
        bool stays;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}, Case{0, false}}) {
        // A new project for each case keeps the numbers logged under one setting out of the next
        // case.
        projtest::ProjectScope project(kFixture);
        PruefungScope pruefung(c.pruefung);
        frmUntersuchung dialog;
        dialog.ShowById(12, QString(), 0);
        ASSERT_EQ(currentId("rsUntersuchung"), 12);
        dialog.Navigator->ButtonClick(QStringLiteral("next"));
        // Comparing with 12 leaves open which survey comes next. Settings 1 and 0 do leave 12, so
        // the stay under 2 comes from the check and not from the end of the list.
        EXPECT_EQ(currentId("rsUntersuchung") == 12, c.stays) << c.pruefung;
        EXPECT_EQ(projtest::fehlerNummern().contains(1112), c.pruefung == 2) << c.pruefung;
    }
}

TEST(SurveyDialog, ShowCurrentWithoutPropertiesSaysSoAndOpensNothing)
{
    projtest::ProjectScope project({});
    frmUntersuchung dialog;
    // The property dialog fills an empty table by itself, but a survey needs a property as its
    // parent, so this call returns false.
    EXPECT_FALSE(dialog.ShowCurrent());
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt,
              QStringLiteral("Es sind noch keine Liegenschaften definiert."));
    EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_FALSE(dialog.isVisible());
}

TEST(SurveyDialog, NeuMakesASurveyOfTheParentWithoutVersionAndLogsItsCheck)
{
    projtest::ProjectScope project(kFixture);
    frmUntersuchung dialog;
    // The parent 0 is refused, while 1 is a property of the fixture and becomes the LiegenID of
    // the new row.
    EXPECT_FALSE(dialog.Neu(0, false));
    EXPECT_TRUE(dialog.Neu(1, false));
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUntersuchung"));
    EXPECT_EQ(basic::CLng(rs->value(QStringLiteral("LiegenID"))), 1);
    EXPECT_TRUE(basic::IsNull(rs->value(QStringLiteral("VersionsNr"))));
    // The number 1112 goes with the empty version and is logged by Neu itself, without a move to
    // another row.
    EXPECT_TRUE(projtest::fehlerNummern().contains(1112));
}

TEST(RecordDialogs, RenamingARowMakesTheFullNamesStale)
{
    projtest::ProjectScope project(kFixture);
    {
        frmLiegenschaft dialog;
        dialog.ShowById(1, QString(), 0);
        ASSERT_FALSE(dialog.namesChanged());
        const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsLiegenschaft"));
        // The edit goes through the shared recordset and not through a text box, so the dialog has
        // to notice a change made outside its widgets. The number comes before the name because
        // the flag must still be false at that point; once the name has set it, a wrong reaction
        // to the number would not show.
        rs->setValue(QStringLiteral("LiegenschaftNr"), QStringLiteral("0816"));
        rs->update();
        EXPECT_FALSE(dialog.namesChanged()); // the number is no part of a full name
        rs->setValue(QStringLiteral("Liegenschaft"), QStringLiteral("Kaserne Süd"));
        rs->update();
        EXPECT_TRUE(dialog.namesChanged());
    }
    frmUntersuchung dialog;
    dialog.ShowById(10, QString(), 0);
    ASSERT_FALSE(dialog.namesChanged());
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUntersuchung"));
    rs->setValue(QStringLiteral("Name"), QStringLiteral("U1a"));
    rs->update();
    EXPECT_TRUE(dialog.namesChanged());
}
