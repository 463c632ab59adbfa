// The data checker over a small project (tests/fixtures/checker/project.sql) with test rule sets
// for the observations (FakeRules.h): which records each entry point checks and with which ISYBAU
// version, what Import deletes and what it keeps, progress and cancel, the totals, and the state
// the checker leaves behind.
#include "DbLocker.h"
#include "FakeRules.h"
#include "ProjectScope.h"
#include "TestEnv.h"

#include "checks/Checker.h"
#include "checks/CheckerVersion.h"
#include "checks/Rules.h"

#include "core/app/CoreServices.h"
#include "core/app/DialogService.h"
#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <gtest/gtest.h>

using namespace checkertest;
using checks::CheckTable;

namespace {

const QString kProject = QStringLiteral("checker/project.sql");

// Everything Projekt logs on the fixture, in the order of the walk: per property, survey by
// survey, the sections with their runs' observations, the manholes with theirs, the survey days.
const QStringList kProjectLog = {"257:500",   "211:50011", "257:700",   "211:70021", "257:701",
                                 "211:70211", "257:703",   "244:800",   "244:801",   "297:80111",
                                 "297:80211", "200:101",   "211:90011", "297:95011"};

bool exists(const QString& table, int id)
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(table).arg(id))
               .toInt() > 0;
}

ado::RecordsetPtr shared(const char* name)
{
    return catalogue().rs(QString::fromLatin1(name));
}

void setPruefNachImport(int32_t value)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(value);
}

// Counts the notifications to the record dialogs.
class DialogRecorder : public MinimalDialogManager {
public:
    QStringList calls;
    void DetachAllRecordsets() override { calls.append(QStringLiteral("detach")); }
    void AttachAllRecordsets() override { calls.append(QStringLiteral("attach")); }
};

class CheckerTest : public ::testing::Test {
protected:
    explicit CheckerTest(const QString& extraSql = QString()) : scope({kProject}, extraSql) {}

    projtest::ProjectScope scope;
    ScopedFakeRules rules;
    forms::ScopedFakeProgress progress;
};

} // namespace

// ---- Projekt ---------------------------------------------------------------------------------------

class CheckerProjekt : public CheckerTest {
protected:
    CheckerProjekt()
        : CheckerTest(
              QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung) VALUES (999, 'alt');"))
    {
    }
};

TEST_F(CheckerProjekt, ChecksEveryRecordAfterPurgingTheLogAndDeletesNothing)
{
    auto dialogs = std::make_shared<DialogRecorder>();
    services::setDialogManager(dialogs);
    Checker checker;
    EXPECT_EQ(checker.Projekt(), 14);
    EXPECT_EQ(projtest::fehlerLog(), kProjectLog); // the old row was purged
    EXPECT_EQ(dialogs->calls, (QStringList{"detach", "attach"}));
    for (int id : {500, 700, 701, 702, 703, 900})
        EXPECT_TRUE(exists(QStringLiteral("UHaltung"), id)) << id;
    EXPECT_TRUE(exists(QStringLiteral("USchacht"), 801));
    EXPECT_TRUE(checker.KeptRecords().isEmpty());
}

TEST_F(CheckerProjekt, HandsEachSurveysVersionDownToTheRules)
{
    Checker checker;
    checker.Projekt();
    for (const RuleCall& call : rules.log().calls) {
        const bool survey20 = call.id == 9001 || call.id == 9501;
        EXPECT_EQ(call.version, survey20 ? 3 : 1) << call.id;
    }
    EXPECT_EQ(rules.runs(false), (QList<int32_t>{5001, 7001, 7002, 7011, 7021, 7031, 9001}));
    EXPECT_EQ(rules.runs(true), (QList<int32_t>{8001, 8011, 8021, 9501}));
}

TEST_F(CheckerProjekt, VerdictsAreStoredInTheRows)
{
    Checker checker;
    checker.Projekt();
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM UHaltung WHERE ID = 700")).toInt(), 0);
    EXPECT_NE(projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM UHaltung WHERE ID = 702")).toInt(), 0);
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM Untersuchungstag WHERE ID = 101")).toInt(),
        0);
}

TEST_F(CheckerProjekt, PutsBackFilterSortAndRowOfTheSharedRecordsets)
{
    const ado::RecordsetPtr sections = shared("rsUHaltung");
    const ado::RecordsetPtr observations = shared("rsInspektion");
    sections->setFilter(QStringLiteral("UntersuchungID=10"));
    sections->setSort(QStringLiteral("Name DESC"));
    sections->moveFirst();
    sections->moveNext(); // H7c
    observations->setFilter(QStringLiteral("ZustandID=7021"));
    observations->moveLast();
    Checker checker;
    checker.Projekt();
    EXPECT_EQ(sections->filter().toString(), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(sections->sort(), QStringLiteral("Name DESC"));
    EXPECT_EQ(sections->value(QStringLiteral("ID")).toInt(), 702);
    EXPECT_EQ(observations->filter().toString(), QStringLiteral("ZustandID=7021"));
    EXPECT_EQ(observations->value(QStringLiteral("ID")).toInt(), 70212);
}

// The findings go into FehlerLog without the shared log recordset holding them while the check
// runs (nobody reads it meanwhile): it reads them, with the rows before them, when first asked, for
// the whole project, a node and an import alike, and for a log that held its rows before the check.
TEST_F(CheckerProjekt, TheFindingsAreReadByTheLogWhenFirstAskedNotHeldByTheCheck)
{
    const ado::RecordsetPtr log = shared("rsFehlerLog");
    const auto rowsOf = [&] {
        QStringList rows;
        for (log->moveFirst(); !log->eof(); log->moveNext())
            rows.append(log->value(QStringLiteral("Nummer")).toString() + QLatin1Char(':') +
                        log->value(QStringLiteral("DatensatzID")).toString());
        return rows;
    };
    log->requery();
    ASSERT_TRUE(log->rowsPending());
    Checker checker;
    checker.Projekt();
    EXPECT_TRUE(log->rowsPending()) << "the whole project";
    EXPECT_EQ(rowsOf(), kProjectLog);

    log->requery();
    checker.CheckByNode(3, 7021, QVariant());
    EXPECT_TRUE(log->rowsPending()) << "a node";
    EXPECT_EQ(rowsOf().mid(kProjectLog.size()), (QStringList{"211:70211"}));

    const int before = int(rowsOf().size()); // the log holds its rows
    setPruefNachImport(0);
    checker.Import(1, 10, 1, false);
    EXPECT_TRUE(log->rowsPending()) << "an import, with the log holding its rows before";
    EXPECT_EQ(rowsOf().size(), projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt());
    EXPECT_GT(log->recordCount(), before);
}

TEST(CheckerEmpty, AProjectWithoutPropertiesGivesZeroWithoutAWindow)
{
    projtest::ProjectScope scope({});
    ScopedFakeRules rules;
    forms::ScopedFakeProgress progress;
    Checker checker;
    EXPECT_EQ(checker.Projekt(), 0);
    EXPECT_TRUE(progress.created().empty());
}

// ---- CheckByNode -----------------------------------------------------------------------------------

struct NodeCase {
    int16_t level;
    int32_t id;
    QVariant next;
    QStringList log;
    QList<int32_t> sectionRuns;
    QList<int32_t> manholeRuns;
};

class CheckerByNode : public CheckerTest, public ::testing::WithParamInterface<NodeCase> {};

// How a case shows in the test list: level, id and next level, the same in every run (not the
// struct's bytes).
void PrintTo(const NodeCase& c, std::ostream* os)
{
    *os << "level " << c.level << ", id " << c.id << ", next " << c.next.toString().toStdString();
}

// "Level2_Id10_Next4", "Level2_Id10_NextText4" (the next level as a text), "LevelMinus1_Id0_NextNull".
std::string nodeCaseName(const ::testing::TestParamInfo<NodeCase>& info)
{
    const NodeCase& c = info.param;
    std::string next = c.next.isNull() ? std::string("Null") : c.next.toString().toStdString();
    if (c.next.typeId() == QMetaType::QString)
        next = "Text" + next;
    return testenv::caseName("level " + std::to_string(c.level)) + "_Id" + std::to_string(c.id) + "_Next" +
           next;
}

TEST_P(CheckerByNode, ChecksTheNodesSubtree)
{
    const NodeCase& c = GetParam();
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(c.level, c.id, c.next), c.log.size());
    EXPECT_EQ(projtest::fehlerLog(), c.log);
    EXPECT_EQ(rules.runs(false), c.sectionRuns);
    EXPECT_EQ(rules.runs(true), c.manholeRuns);
    if (c.log.isEmpty() && c.sectionRuns.isEmpty() && c.manholeRuns.isEmpty()) {
        EXPECT_TRUE(progress.created().empty());
    }
}

const QStringList kSections10 = {"257:500", "211:50011", "257:700", "211:70021",
                                 "257:701", "211:70211", "257:703"};
const QList<int32_t> kSectionRuns10 = {5001, 7001, 7002, 7011, 7021, 7031};
const QStringList kManholes10 = {"244:800", "244:801", "297:80111", "297:80211"};
const QList<int32_t> kManholeRuns10 = {8001, 8011, 8021};

INSTANTIATE_TEST_SUITE_P(
    Levels, CheckerByNode,
    ::testing::Values(
        NodeCase{-1, 0, 0, kProjectLog, {5001, 7001, 7002, 7011, 7021, 7031, 9001}, {8001, 8011, 8021, 9501}},
        NodeCase{0, 2, 0, {"211:90011", "297:95011"}, {9001}, {9501}},
        NodeCase{1, 10, 0, kSections10 + kManholes10 + QStringList{"200:101"}, kSectionRuns10,
                 kManholeRuns10},
        NodeCase{2, 10, 3, kSections10, kSectionRuns10, {}},
        NodeCase{2, 10, 7, kSections10, kSectionRuns10, {}},
        NodeCase{2, 10, 4, kManholes10, {}, kManholeRuns10},
        NodeCase{2, 10, QStringLiteral("4"), kManholes10, {}, kManholeRuns10}, NodeCase{2, 10, 5, {}, {}, {}},
        NodeCase{2, 10, QVariant(), {}, {}, {}}, NodeCase{3, 7002, 0, {"211:70021"}, {7002}, {}},
        NodeCase{7, 7002, 0, {"211:70021"}, {7002}, {}},
        NodeCase{4, 801, 0, {"244:801", "297:80111"}, {}, {8011}},
        NodeCase{5, 70211, 0, {"211:70211"}, {}, {}}, NodeCase{6, 95011, 0, {"297:95011"}, {}, {}},
        NodeCase{8, 10, 0, {}, {}, {}}, NodeCase{-2, 10, 0, {}, {}, {}}),
    nodeCaseName);

TEST_F(CheckerTest, SingleObservationsAreCheckedWithTheirSurveysVersion)
{
    Checker checker;
    checker.CheckByNode(5, 70211, 0);
    checker.CheckByNode(6, 95011, 0);
    EXPECT_EQ(rules.log().calls, (QList<RuleCall>{{false, false, 70211, 1}, {true, false, 95011, 3}}));
}

TEST_F(CheckerTest, ARunNodeDeletesNothingWhateverFails)
{
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(3, 7002, 0), 1);
    EXPECT_TRUE(exists(QStringLiteral("Inspektion"), 70021));
    EXPECT_TRUE(exists(QStringLiteral("Zustand"), 7002));
}

// ---- Import ----------------------------------------------------------------------------------------

TEST_F(CheckerTest, ImportDeletesOnlyTheFaultyRecordsOfItsImport)
{
    const ado::RecordsetPtr sections = shared("rsUHaltung");
    const ado::RecordsetPtr manholes = shared("rsUSchacht");
    sections->setFilter(QStringLiteral("UntersuchungID=10"));
    manholes->setFilter(QStringLiteral("Name='M3'"));
    Checker checker;
    // the day 101, H7a, H7b, the observation of H7c, H7d, M1, M2, the observation of M3
    EXPECT_EQ(checker.Import(1, 10, 7, true), 8);

    // the faulty sections of import 7 are gone with their runs and observations, also the one
    // right after a deleted one and the last one
    for (int id : {700, 701, 703})
        EXPECT_FALSE(exists(QStringLiteral("UHaltung"), id)) << id;
    for (int id : {7001, 7002, 7011, 7031})
        EXPECT_FALSE(exists(QStringLiteral("Zustand"), id)) << id;
    EXPECT_FALSE(exists(QStringLiteral("Inspektion"), 70021));
    EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 702));
    EXPECT_EQ(rules.runs(false), QList<int32_t>{7021}); // the section after a deleted one is checked
    // the faulty section of import 5 is untouched, and was not checked
    EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 500));
    EXPECT_TRUE(exists(QStringLiteral("Zustand"), 5001));
    EXPECT_FALSE(projtest::fehlerLog().contains(QStringLiteral("257:500")));
    // of the manholes of the survey, only the faulty one of import 7 is deleted
    EXPECT_TRUE(exists(QStringLiteral("USchacht"), 800));
    EXPECT_FALSE(exists(QStringLiteral("USchacht"), 801));
    EXPECT_TRUE(exists(QStringLiteral("USchacht"), 802));
    // the filters of the shared recordsets are as they were
    EXPECT_EQ(sections->filter().toString(), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(manholes->filter().toString(), QStringLiteral("Name='M3'"));
}

TEST_F(CheckerTest, ImportReportsTheFaultyRecordsItKeeps)
{
    Checker checker;
    checker.Import(1, 10, 7, true);
    ASSERT_EQ(checker.KeptRecords().size(), 2);
    EXPECT_EQ(checker.KeptRecords()[0].table, CheckTable::Untersuchungstag); // no counters: not provably new
    EXPECT_EQ(checker.KeptRecords()[0].id, 101);
    EXPECT_EQ(checker.KeptRecords()[1].table, CheckTable::USchacht); // of import 5
    EXPECT_EQ(checker.KeptRecords()[1].id, 800);
    EXPECT_TRUE(exists(QStringLiteral("Untersuchungstag"), 101));
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT DatensatzID, Tabellenname, ImDateiID, Fehlerbeschreibung FROM FehlerLog "
                       "WHERE Nummer = 0 ORDER BY ID"));
    QStringList rows;
    for (; !rs->eof(); rs->moveNext()) {
        rows.append(rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toString() + QLatin1Char(' ') +
                    rs->value(2).toString());
        EXPECT_EQ(rs->value(3).toString(), QString::fromUtf8(checks::kKeptText));
    }
    EXPECT_EQ(rows, (QStringList{"101 Untersuchungstag 7", "800 USchacht 7"}));
}

TEST_F(CheckerTest, ImportWithoutDeletingChecksTheImportsSectionsAndEverySurveyManhole)
{
    Checker checker;
    EXPECT_EQ(checker.Import(1, 10, 7, false), 10);
    EXPECT_EQ(projtest::fehlerLog(),
              (QStringList{"200:101", "257:700", "211:70021", "257:701", "211:70211", "257:703", "244:800",
                           "244:801", "297:80111", "297:80211"}));
    EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 700));
    EXPECT_TRUE(checker.KeptRecords().isEmpty());
}

struct AskCase {
    int32_t setting;
    QList<int> answers;
    int32_t total;
    int boxes;
};

class CheckerAsk : public CheckerTest, public ::testing::WithParamInterface<AskCase> {};

void PrintTo(const AskCase& c, std::ostream* os)
{
    *os << "PruefNachImport " << c.setting << ", " << c.answers.size() << " answers";
}

// "Setting1_AnswerYes": the setting PruefNachImport and the answers scripted for the question.
std::string askCaseName(const ::testing::TestParamInfo<AskCase>& info)
{
    std::string name = "Setting" + std::to_string(info.param.setting);
    for (int answer : info.param.answers)
        name += answer == forms::vbYes  ? "_AnswerYes"
                : answer == forms::vbNo ? "_AnswerNo"
                                        : "_Answer" + std::to_string(answer);
    return name;
}

TEST_P(CheckerAsk, PruefNachImportDecidesWhetherTheImportIsChecked)
{
    const AskCase& c = GetParam();
    setPruefNachImport(c.setting);
    for (int answer : c.answers)
        scope.boxes().script(answer);
    Checker checker;
    EXPECT_EQ(checker.Import(1, 10, 7, true), c.total);
    ASSERT_EQ(scope.boxes().calls().size(), c.boxes);
    if (c.boxes == 1) {
        EXPECT_EQ(scope.boxes().calls()[0].prompt,
                  QStringLiteral("Sollen die importierten Daten jetzt geprüft werden?"));
        EXPECT_EQ(scope.boxes().calls()[0].title, QStringLiteral("Frage"));
        EXPECT_EQ(scope.boxes().calls()[0].buttons, forms::vbYesNo); // Yes and No, no icon
    }
    if (c.total == 0) {
        EXPECT_TRUE(projtest::fehlerLog().isEmpty());
        EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 700));
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, CheckerAsk,
                         ::testing::Values(AskCase{2, {}, 0, 0}, AskCase{1, {forms::vbNo}, 0, 1},
                                           AskCase{1, {forms::vbYes}, 8, 1}, AskCase{0, {}, 8, 0}),
                         askCaseName);

TEST_F(CheckerTest, ImportSchachtNeverAsksAndChecksOnlyTheManholesOfItsImport)
{
    setPruefNachImport(2);
    const ado::RecordsetPtr manholes = shared("rsUSchacht");
    manholes->setFilter(QStringLiteral("UntersuchungID=10"));
    Checker checker;
    EXPECT_EQ(checker.ImportSchacht(1, 10, 7, true), 2); // M2 and the observation of M3; no survey days
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"244:801", "297:80211"}));
    EXPECT_TRUE(scope.boxes().calls().isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("USchacht"), 801));
    EXPECT_TRUE(exists(QStringLiteral("USchacht"), 800));
    EXPECT_EQ(manholes->filter().toString(), QStringLiteral("UntersuchungID=10"));
}

// A survey of an unknown version whose id is also the id of a manhole of an ISYBAU 2006 survey: the
// manholes of the import are checked by the survey's version 0, not by that manhole's survey's.
class CheckerImportUnknownVersion : public CheckerTest {
protected:
    CheckerImportUnknownVersion()
        : CheckerTest(QStringLiteral(
              "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (30, 1, 'U?', NULL);"
              "INSERT INTO USchacht (ID, UntersuchungID, Name, Schachttiefe, ImportID) "
              "VALUES (30, 20, 'Y30', 2.5, 9), (960, 30, 'Z1', 2.5, 12);"
              "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID, VKassetteNr) "
              "VALUES (9601, 960, 200, '1');"
              "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Stationierung) "
              "VALUES (96011, 9601, 0);"))
    {
    }
};

TEST_F(CheckerImportUnknownVersion, ImportSchachtKeepsTheSurveysVersion)
{
    Checker checker;
    checker.ImportSchacht(1, 30, 12, false);
    EXPECT_EQ(rules.log().calls, (QList<RuleCall>{{true, true, 9601, 0}}));
}

// With the counters of the import's start, properties, surveys and survey days the import made are
// recognised, and rows that existed before are recognised even when the import updated them.
class CheckerImportStart : public CheckerTest {
protected:
    explicit CheckerImportStart(const QString& moreSql = QString())
        : CheckerTest(
              QStringLiteral(
                  // a faulty property with its survey, made by import 11 (no LiegenschaftNr: 122)
                  "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (3, 'Neu');"
                  "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (30, 3, 'U30', '0196');"
                  "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, "
                  "Laenge, "
                  "ProfilartID, Profilhoehe, Profilbreite, MaterialID, ImportID) "
                  "VALUES (1000, 30, 'N1', 1, 'N1', 'N2', 30, 1, 300, 300, 2, 11);"
                  // a faulty section that existed before import 7 and that import 7 updated
                  "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, "
                  "Laenge, "
                  "ProfilartID, Profilhoehe, Profilbreite, MaterialID, ImportID) "
                  "VALUES (600, 10, 'H7alt', 1, 'H7alt', 'S2', NULL, 1, 300, 300, 2, 7);"
                  // a faulty survey day made by the import
                  "INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) "
                  "VALUES (150, 10, '2020-03-04 00:00:00', 'Kanal GmbH', NULL);") +
              moreSql)
    {
        // ids from here on were handed out during the import
        start.firstIds = {3, 30, 150, 700, 7000, 70000, 0, 801, 8011, 80111, 0, 0, 0, 0, 0};
    }
    checks::ImportStart start;
};

TEST_F(CheckerImportStart, AFaultyPropertyTheImportMadeIsDeletedAndEndsTheCheck)
{
    Checker checker;
    checker.setImportStart(start);
    EXPECT_EQ(checker.Import(3, 30, 11, true), 1);
    EXPECT_EQ(projtest::fehlerLog(), QStringList{"122:3"});
    EXPECT_FALSE(exists(QStringLiteral("Liegenschaft"), 3));
    EXPECT_FALSE(exists(QStringLiteral("Untersuchung"), 30));
    EXPECT_FALSE(exists(QStringLiteral("UHaltung"), 1000));
}

class CheckerImportStartForeignRow : public CheckerImportStart {
protected:
    CheckerImportStartForeignRow()
        : CheckerImportStart(QStringLiteral("UPDATE UHaltung SET ImportID = 5 WHERE ID = 1000;"))
    {
    }
};

TEST_F(CheckerImportStartForeignRow, APropertyWithRowsOfAnotherImportBelowItIsKept)
{
    Checker checker;
    checker.setImportStart(start);
    EXPECT_EQ(checker.Import(3, 30, 11, true), 1);
    EXPECT_TRUE(exists(QStringLiteral("Liegenschaft"), 3));
    EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 1000));
    ASSERT_EQ(checker.KeptRecords().size(), 1);
    EXPECT_EQ(checker.KeptRecords()[0].table, CheckTable::Liegenschaft);
}

class CheckerImportStartOldSurvey : public CheckerImportStart {
protected:
    CheckerImportStartOldSurvey()
        : CheckerImportStart(QStringLiteral("UPDATE Untersuchung SET VersionsNr = NULL WHERE ID = 10;"))
    {
    }
};

TEST_F(CheckerImportStartOldSurvey, AFaultySurveyThatExistedBeforeIsKeptAndTheCheckGoesOn)
{
    Checker checker;
    checker.setImportStart(start);
    const int32_t total = checker.Import(1, 10, 7, true);
    EXPECT_TRUE(exists(QStringLiteral("Untersuchung"), 10));
    EXPECT_EQ(projtest::fehlerLog().first(), QStringLiteral("1112:10"));
    EXPECT_GT(total, 1);
    // the check went on below the kept survey: the new faulty day and sections are deleted, the
    // old day, the updated old section and the old faulty manhole are kept
    EXPECT_FALSE(exists(QStringLiteral("Untersuchungstag"), 150));
    EXPECT_TRUE(exists(QStringLiteral("Untersuchungstag"), 101));
    EXPECT_FALSE(exists(QStringLiteral("UHaltung"), 700));
    EXPECT_TRUE(exists(QStringLiteral("UHaltung"), 600));
    EXPECT_FALSE(exists(QStringLiteral("USchacht"), 801));
    QList<int32_t> kept;
    for (const checks::KeptRecord& k : checker.KeptRecords())
        kept.append(k.id);
    EXPECT_EQ(kept, (QList<int32_t>{10, 101, 600, 800}));
}

// ---- Progress and cancel ---------------------------------------------------------------------------

TEST_F(CheckerTest, WalksShowTheirProgressWindows)
{
    Checker checker;
    checker.CheckByNode(1, 10, 0);
    ASSERT_EQ(progress.created().size(), 3u);
    const auto& survey = *progress.created()[0];
    const auto& sections = *progress.created()[1];
    const auto& manholes = *progress.created()[2];
    EXPECT_EQ(survey.text1, QStringLiteral("Untersuchung"));
    EXPECT_EQ(survey.caption, QStringLiteral("Prüfung"));
    EXPECT_EQ(survey.max, 1);
    EXPECT_EQ(survey.text2, QStringLiteral("U96"));
    EXPECT_EQ(sections.text1, QStringLiteral("Haltung / Leitung"));
    EXPECT_EQ(sections.max, 5);
    EXPECT_EQ(sections.steps, 4); // no step after the last row
    EXPECT_EQ(sections.text2, QStringLiteral("H7d"));
    EXPECT_EQ(manholes.text1, QStringLiteral("Schacht"));
    EXPECT_EQ(manholes.max, 3);
    EXPECT_TRUE(survey.shown && sections.shown && manholes.shown);
}

TEST_F(CheckerTest, ThePropertyWindowCountsTheRowsItWalks)
{
    // A dialog left the properties filtered to the first one; the project walk goes through both.
    shared("rsLiegenschaft")->setFilter(QStringLiteral("ID=1"));
    Checker checker;
    checker.Projekt();
    ASSERT_FALSE(progress.created().empty());
    EXPECT_EQ(progress.created()[0]->text1, QStringLiteral("Liegenschaft"));
    EXPECT_EQ(progress.created()[0]->max, 2);
    EXPECT_EQ(progress.created()[0]->text2, QStringLiteral("Depot"));
    EXPECT_EQ(shared("rsLiegenschaft")->filter().toString(), QStringLiteral("ID=1"));
}

TEST(CheckerCancel, CancellingTheSectionWindowEndsTheSectionsAndSkipsTheManholesButNotTheDays)
{
    projtest::ProjectScope scope({kProject});
    ScopedFakeRules rules;
    forms::ScopedFakeProgress progress(1); // every window is cancelled after its first step
    Checker checker;
    // the section walk ends after H5, the manhole walk checks nothing, the days are checked; the
    // survey walk goes on (its own window was not cancelled), the property walk ends after the
    // first property (its window was cancelled)
    EXPECT_EQ(checker.Projekt(), 3);
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"257:500", "211:50011", "200:101"}));
    EXPECT_TRUE(checker.Abbruch());
    // a cancelled checker stays cancelled
    EXPECT_EQ(checker.CheckByNode(1, 20, 0), 0);
    EXPECT_EQ(projtest::fehlerLog().size(), 3);
}

TEST(CheckerCancel, ACancelInAnInnerWindowLeavesTheOuterWalkGoingOn)
{
    projtest::ProjectScope scope({kProject});
    ScopedFakeRules rules;
    forms::ScopedFakeProgress progress(1);
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(1, 10, 0), 3);
    EXPECT_FALSE(checker.Abbruch()); // the survey window, read last, was not cancelled
    EXPECT_EQ(checker.CheckByNode(4, 801, 0), 2);
}

// ---- Totals, versions, the section graphic --------------------------------------------------------

TEST_F(CheckerTest, TotalsAreNotCutTo16Bits)
{
    rules.log().perRun = 20000;
    Checker checker;
    // 6 section runs and 3 manhole runs of 20,000 each, and 7 record findings
    EXPECT_EQ(checker.CheckByNode(1, 10, 0), 9 * 20000 + 7);
}

TEST_F(CheckerTest, VersionLookups)
{
    using namespace checks;
    EXPECT_EQ(GetVersionFromUntersuchung(10), 1);
    EXPECT_EQ(GetVersionFromUntersuchung(20), 3);
    EXPECT_EQ(GetVersionFromSchacht(801), 1);
    EXPECT_EQ(GetVersionFromSchacht(950), 3);
    EXPECT_EQ(GetVersionFromInspektionSchacht(95011), 3);
    EXPECT_EQ(GetVersionFromInspektion(70211), 1);
    EXPECT_EQ(GetVersionFromZustand(9001), 3);
    EXPECT_EQ(GetVersionFromHaltung(900), 3);
    // missing records
    EXPECT_EQ(GetVersionFromSchacht(4711), 0);
    EXPECT_EQ(GetVersionFromInspektionSchacht(4711), 0);
    EXPECT_THROW(GetVersionFromInspektion(4711), com::ComError);
    EXPECT_THROW(GetVersionFromZustand(4711), com::ComError);
    EXPECT_TRUE(scope.boxes().calls().isEmpty());
    EXPECT_EQ(GetVersionFromUntersuchung(4711), 0);
    ASSERT_EQ(scope.boxes().calls().size(), 1);
    EXPECT_EQ(scope.boxes().calls()[0].prompt, QStringLiteral("UntersuchungId existiert nicht!"));
}

TEST(CheckerVersion, VersionsNrIsComparedAsExactText)
{
    using checks::VersionFromVersionsNr;
    EXPECT_EQ(VersionFromVersionsNr(QStringLiteral("0196")), 1);
    EXPECT_EQ(VersionFromVersionsNr(QStringLiteral("0601")), 2);
    EXPECT_EQ(VersionFromVersionsNr(QStringLiteral("2006")), 3);
    EXPECT_EQ(VersionFromVersionsNr(QStringLiteral("196")), 0);
    EXPECT_EQ(VersionFromVersionsNr(QStringLiteral(" 2006")), 0);
    EXPECT_EQ(VersionFromVersionsNr(QVariant()), 0);
}

namespace {

// Records the switches of the section graphic's events.
class GrafikRecorder : public MinimalGrafik {
public:
    QStringList calls;
    void setDoMoveEvents(bool on) override
    {
        calls.append(on ? QStringLiteral("move on") : QStringLiteral("move off"));
        MinimalGrafik::setDoMoveEvents(on);
    }
    void setDoInspEvents(bool on) override
    {
        calls.append(on ? QStringLiteral("insp on") : QStringLiteral("insp off"));
        MinimalGrafik::setDoInspEvents(on);
    }
};

} // namespace

TEST(CheckerGraphic, TheSectionGraphicFollowsNoMovesWhileAChecerLivesAndAllAfterwards)
{
    services::Grafik().setDoMoveEvents(false);
    {
        Checker checker;
        EXPECT_FALSE(services::Grafik().DoMoveEvents());
    }
    EXPECT_TRUE(services::Grafik().DoMoveEvents());
}

TEST(CheckerGraphic, ObservationEventsAndThenMoveEventsGoOffAndOnAgain)
{
    const auto grafik = std::make_shared<GrafikRecorder>();
    const std::shared_ptr<GrafikService> previous = services::setGrafik(grafik);
    grafik->MinimalGrafik::setDoInspEvents(false);
    {
        Checker checker;
        EXPECT_FALSE(grafik->DoInspEvents());
        EXPECT_FALSE(grafik->DoMoveEvents());
    }
    services::setGrafik(previous);
    EXPECT_TRUE(grafik->DoInspEvents()); // on, although it was off before
    EXPECT_TRUE(grafik->DoMoveEvents());
    EXPECT_EQ(grafik->calls, (QStringList{"insp off", "move off", "insp on", "move on"}));
}

// ---- The transaction of a check ------------------------------------------------------------------

TEST_F(CheckerTest, ACheckCommitsItsSavesOnEveryPath)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(1, 10, 0), 12);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_THROW(checker.CheckByNode(3, 4711, 0), com::ComError); // a run that does not exist
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(projtest::fehlerLog().size(), 12);
}

// What the project file holds, read by a connection of its own.
QVariant onDisk(const QString& file, const QString& sql)
{
    const ado::ConnectionPtr own = ado::Connection::create();
    own->open(file, ado::Connection::ReadOnly);
    const ado::RecordsetPtr rs = own->execute(sql);
    const QVariant value = rs->bof() && rs->eof() ? QVariant() : rs->value(0);
    rs->close();
    own->close();
    return value;
}

// The verdicts of the sections as the shared recordset shows them and as the file holds them.
QStringList shownVerdicts()
{
    QStringList verdicts;
    const ado::RecordsetPtr rs = shared("rsUHaltung");
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        verdicts << rs->value(QStringLiteral("ID")).toString() + QLatin1Char(':') +
                        rs->value(QStringLiteral("DatensatzOK")).toString();
    verdicts.sort();
    return verdicts;
}

QStringList storedVerdicts(const QString& file)
{
    QStringList verdicts;
    const ado::ConnectionPtr own = ado::Connection::create();
    own->open(file, ado::Connection::ReadOnly);
    const ado::RecordsetPtr rs = own->execute(QStringLiteral("SELECT ID, DatensatzOK FROM UHaltung"));
    for (; !rs->eof(); rs->moveNext())
        verdicts << rs->value(0).toString() + QLatin1Char(':') + rs->value(1).toString();
    rs->close();
    own->close();
    verdicts.sort();
    return verdicts;
}

// A check started while the connection holds a transaction that another routine began and left
// open joins none: it is refused with a message (once for the checker), and what that routine then
// commits holds nothing of the check (neither its log rows nor its verdicts, nor the purge of the
// log that a check of the project makes first).
TEST_F(CheckerTest, ACheckInATransactionItDidNotBeginIsRefusedAloudAndWritesNothing)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    projtest::execute(QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle) VALUES (1, 'vorher')"));
    const QStringList verdicts = shownVerdicts();
    const QString manhole = QStringLiteral("SELECT DatensatzOK FROM USchacht WHERE ID = 801");
    const QVariant manholeVerdict = onDisk(scope.file(), manhole);
    conn->beginTrans();
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(4, 801, 0), 0);
    EXPECT_EQ(checker.Projekt(), 0);
    EXPECT_EQ(checker.CheckByNode(1, 10, 0), 0);
    EXPECT_EQ(scope.boxes().prompts(),
              QStringList{QStringLiteral(
                  "Die Prüfung wird nicht ausgeführt: Auf dem Projekt ist bereits eine Transaktion geöffnet, "
                  "die nicht von der Prüfung begonnen wurde. Ihre Ergebnisse würden mit deren Änderungen "
                  "gespeichert oder verworfen. Es wurde nichts geändert.\r\nBitte schließen Sie das Projekt "
                  "und öffnen Sie es erneut.")});
    ASSERT_TRUE(conn->inTransaction());
    conn->commitTrans();
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("1:")});
    EXPECT_EQ(onDisk(scope.file(), manhole), manholeVerdict);
    EXPECT_EQ(shownVerdicts(), verdicts);
}

TEST_F(CheckerTest, ACheckWaitsForTheReaderOfAnotherProcessAndSavesEverything)
{
    // the reader holds its read transaction longer than the check takes, shorter than the busy time-out
    testenv::DbLocker reader(scope.file(), testenv::DbLocker::Read, QString(), 1500);
    ASSERT_TRUE(reader.locked()) << reader.error().toStdString();
    Checker checker;
    EXPECT_EQ(checker.CheckByNode(1, 10, 0), 12);
    EXPECT_TRUE(reader.finish());
    EXPECT_EQ(onDisk(scope.file(), QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(), 12);
    EXPECT_EQ(shownVerdicts(), storedVerdicts(scope.file()));
    EXPECT_TRUE(scope.boxes().calls().isEmpty());
}

TEST_F(CheckerTest, ACommitThatStillFailsIsShownAndTheRecordsetsShowWhatTheFileHolds)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    conn->setBusyTimeout(100);
    const QStringList verdictsBefore = shownVerdicts();
    {
        testenv::DbLocker reader(scope.file(), testenv::DbLocker::Read); // reads until it is told to end
        ASSERT_TRUE(reader.locked()) << reader.error().toStdString();
        Checker checker;
        EXPECT_NO_THROW(checker.CheckByNode(1, 10, 0));
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_TRUE(reader.rollback());
    }
    conn->setBusyTimeout(ado::Connection::kDefaultBusyTimeout);
    ASSERT_EQ(scope.boxes().calls().size(), 1);
    const QString prompt = scope.boxes().calls().at(0).prompt;
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("Die Ergebnisse der Prüfung wurden nicht gespeichert: Die Datei '") +
                        scope.file() + QStringLiteral("' ist gesperrt")))
        << prompt.toStdString();
    EXPECT_EQ(onDisk(scope.file(), QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(), 0);
    EXPECT_EQ(shared("rsFehlerLog")->recordCount(), 0);
    EXPECT_EQ(shownVerdicts(), storedVerdicts(scope.file()));
    EXPECT_EQ(shownVerdicts(), verdictsBefore);
}

// ---- With the program's rule sets ------------------------------------------------------------------

TEST(CheckerRules, TheTotalIsTheNumberOfRowsLogged)
{
    projtest::ProjectScope scope({kProject});
    forms::ScopedFakeProgress progress;
    checks::installRules();
    Checker checker;
    const int32_t total = checker.Projekt();
    EXPECT_GE(total, 7); // at least the record findings of the sections, manholes and days
    EXPECT_EQ(total, projtest::fehlerLog().size());
}
