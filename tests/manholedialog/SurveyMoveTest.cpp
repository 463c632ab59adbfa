// The vetting of a move of a manhole or section to another survey: same ISYBAU version, no record
// of the same name there; the messages of a refusal; the stored survey to go back to.
#include "ProjectScope.h"

#include "objectdialogs/SurveyMove.h"

#include "core/data/ProjectCatalogue.h"

#include "forms/MsgBox.h"

#include <gtest/gtest.h>

namespace {

const QStringList kFixture = {QStringLiteral("manholedialog/project.sql")};

// This positions the catalogue's shared recordset and returns that same one, not a copy, so an
// edit left pending would reach the next user. find() searches forward from the current row, hence
// the moveFirst().
ado::RecordsetPtr manholeAt(int32_t id)
{
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUSchacht"));
    rs->moveFirst();
    rs->find(QStringLiteral("ID=") + QString::number(id));
    return rs;
}

} // namespace

TEST(SurveyMove, VersionsOfSurveys)
{
    projtest::ProjectScope scope(kFixture);
    EXPECT_EQ(surveymove::GetUntersuchungVersion(10), 1);
    EXPECT_EQ(surveymove::GetUntersuchungVersion(11), 3);
    EXPECT_EQ(surveymove::GetUntersuchungVersion(13), 0); // no VersionsNr
    EXPECT_EQ(surveymove::GetUntersuchungVersion(14), 0); // another VersionsNr
    // A survey that does not exist gives 0, just like one without a usable VersionsNr. The caller
    // cannot tell these cases apart by the number.
    EXPECT_EQ(surveymove::GetUntersuchungVersion(999), 0);
    // The survey is changed directly in the database. Survey 12 counts as version 1 in the other
    // tests, so the 2 comes from the new VersionsNr.
    projtest::execute(QStringLiteral("UPDATE Untersuchung SET VersionsNr = '0601' WHERE ID = 12"));
    EXPECT_EQ(surveymove::GetUntersuchungVersion(12), 2);
}

TEST(SurveyMove, ChoicesAsTable)
{
    // One row is one choice in the survey list. An empty message means that no box may appear,
    // which holds for ignored and accepted choices.
    struct Case {
        const char* name;
        int32_t manhole;
        int32_t version; // the record's version
        QString chosen;
        surveymove::Outcome outcome;
        QString message;
        QString pendingName = {}; // a name typed, not stored
    };
    const QString otherType =
        QStringLiteral("Sie können den Schacht keiner Untersuchung eines anderen Typs zuordnen!");
    const QString sameName =
        QStringLiteral("Der Schachtname existiert bereits in der ausgewählten Untersuchung!");
    // Manhole 400 is S1 in survey 10, and survey 12 has an S1 as well, so the move is refused,
    // while 401 may go there. Typed as "s1", the name of 401 collides too, since case does not
    // count. Version 0 matches another 0 (survey 14) but not the 1 of survey 10.
    const std::vector<Case> cases = {
        {"no survey chosen", 400, 1, QString(), surveymove::Outcome::Ignored, {}},
        {"its own survey", 400, 1, QStringLiteral("10"), surveymove::Outcome::Ignored, {}},
        {"another version", 400, 1, QStringLiteral("11"), surveymove::Outcome::Refused, otherType},
        {"a survey without version", 400, 1, QStringLiteral("13"), surveymove::Outcome::Refused, otherType},
        {"the name is there", 400, 1, QStringLiteral("12"), surveymove::Outcome::Refused, sameName},
        {"another name", 401, 1, QStringLiteral("12"), surveymove::Outcome::Accepted, {}},
        {"the typed name, in another case", 401, 1, QStringLiteral("12"), surveymove::Outcome::Refused,
         sameName, QStringLiteral("s1")},
        {"version 0 to another unknown version",
         404,
         0,
         QStringLiteral("14"),
         surveymove::Outcome::Accepted,
         {}},
        {"version 0 to ISYBAU 96", 404, 0, QStringLiteral("10"), surveymove::Outcome::Refused, otherType},
    };
    projtest::ProjectScope scope(kFixture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scope.boxes().clear();
        const ado::RecordsetPtr rs = manholeAt(c.manhole);
        // Setting the name starts an edit that is not stored. Vet has to judge by this pending
        // name, because it is the one that would arrive in the other survey.
        if (!c.pendingName.isEmpty())
            rs->setValue(QStringLiteral("Name"), c.pendingName);
        EXPECT_EQ(surveymove::Vet(surveymove::RecordTable::USchacht, c.chosen, rs, c.version), c.outcome);
        EXPECT_EQ(scope.boxes().prompts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // The pending name is dropped, or the next case would move the shared recordset with an
        // open edit and could store it.
        if (rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    }
}

TEST(SurveyMove, SectionsHaveTheirOwnTexts)
{
    // The project gets two sections named H1, one in survey 10 and one in survey 12, so that
    // moving section 100 to survey 12 meets its own name.
    projtest::ProjectScope scope(
        kFixture,
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (100, 10, 'H1', 1);"
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (101, 12, 'H1', 1);"));
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUHaltung"));
    rs->moveFirst();
    rs->find(QStringLiteral("ID=100"));
    // Survey 11 fails on the version (3 against 1) and survey 12 on the name, so the two prompts
    // below come in this order.
    EXPECT_EQ(surveymove::Vet(surveymove::RecordTable::UHaltung, QStringLiteral("11"), rs, 1),
              surveymove::Outcome::Refused);
    EXPECT_EQ(surveymove::Vet(surveymove::RecordTable::UHaltung, QStringLiteral("12"), rs, 1),
              surveymove::Outcome::Refused);
    EXPECT_EQ(scope.boxes().prompts(),
              (QStringList{
                  QStringLiteral("Sie können die Haltung keiner Untersuchung eines anderen Typs zuordnen!"),
                  QStringLiteral("Der Haltungsname existiert bereits in der ausgewählten Untersuchung!")}));
    EXPECT_TRUE(surveymove::NameExists(surveymove::RecordTable::UHaltung, 12, QStringLiteral("h1")));
    // A record without a name cannot collide with another, so a Null name counts as not present.
    EXPECT_FALSE(surveymove::NameExists(surveymove::RecordTable::UHaltung, 12, QVariant()));
}

TEST(SurveyMove, NamesReachTheQueryAsValues)
{
    projtest::ProjectScope scope(kFixture);
    // A name with quotes is a value, never a part of the statement.
    EXPECT_FALSE(
        surveymove::NameExists(surveymove::RecordTable::USchacht, 10, QStringLiteral("x' OR '1'='1")));
    // This is the counterpart: survey 10 does hold names that can be found, so the false above
    // comes from the comparison with the quoted text.
    EXPECT_TRUE(surveymove::NameExists(surveymove::RecordTable::USchacht, 10, QStringLiteral("S1")));
}

TEST(SurveyMove, BackToTheStoredSurveyAfterAnEarlierChoice)
{
    projtest::ProjectScope scope(kFixture);
    const ado::RecordsetPtr rs = manholeAt(401);
    // The user chose survey 12 (accepted, not stored), then survey 11 (another version).
    ASSERT_EQ(surveymove::Vet(surveymove::RecordTable::USchacht, QStringLiteral("12"), rs, 1),
              surveymove::Outcome::Accepted);
    // Vet gives the verdict and leaves the record alone. Writing the accepted survey is up to the
    // caller, as the test does here.
    rs->setValue(QStringLiteral("UntersuchungID"), 12);
    EXPECT_EQ(surveymove::Vet(surveymove::RecordTable::USchacht, QStringLiteral("11"), rs, 1),
              surveymove::Outcome::Refused);
    // The pending value is 12, but the database still has 10, and that is the survey a refusal has
    // to return to.
    EXPECT_EQ(surveymove::StoredUntersuchungId(rs).toInt(), 10);
    // Choosing the stored survey again is no move.
    EXPECT_EQ(surveymove::Vet(surveymove::RecordTable::USchacht, QStringLiteral("10"), rs, 1),
              surveymove::Outcome::Accepted);
    rs->cancelUpdate();
}
