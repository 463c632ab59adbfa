// The whole-project check (Checker::Projekt) with the program's rule sets on a table of small
// generated projects (bench/support/ProjectGenerator.h, with a few rows changed by SQL): the rows
// it writes to FehlerLog (every column but ID and Datum, in the order written) and the DatensatzOK
// of every survey row must be those of the recorded outputs under tests/fixtures/checker_golden.
//
// The recorded outputs pin the checker's findings, so that a faster walk cannot change what it
// finds. To record them anew (only when the findings are meant to change), run the test with
// FQ_RECORD_GOLDEN=1: it then writes the files instead of comparing.
#include "ProjectScope.h"
#include "SmallProjects.h"
#include "support/ProjectGenerator.h"
#include "TestEnv.h"

#include "checks/Checker.h"
#include "checks/Rules.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

using projectgen::Size;
using projectgen::Variant;

Size small(Variant variant, int faultPerMille, int runsPerSection = 2)
{
    return goldentest::smallProject(variant, faultPerMille, runsPerSection);
}

struct GoldenCase {
    const char* name;
    Size size;
    const char* sql;                 // changes after the generation
    std::initializer_list<int> offs; // check switches turned off
};

// Equal stations, Null stations and Null time codes, in both kinds of run.
const char* const kSortKeys = "UPDATE Inspektion SET Stationierung = 5 WHERE ID % 4 = 0;"
                              "UPDATE Inspektion SET Stationierung = NULL WHERE ID % 9 = 0;"
                              "UPDATE Inspektion SET TmcStd = NULL, TmcMin = NULL WHERE ID % 7 = 0;"
                              "UPDATE Inspektion SET TmcSec = 0, TmcMin = 0, TmcStd = 0 WHERE ID % 6 = 0;"
                              "UPDATE Inspektion_Schacht SET Stationierung = 0.5 WHERE ID % 3 = 0;"
                              "UPDATE Inspektion_Schacht SET Stationierung = NULL WHERE ID % 4 = 0;";

// A section run and a manhole run without observations; observations without a run.
const char* const kOrphans =
    "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterLaenge) "
    "VALUES (900, 1, 11, 'U', 10);"
    "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (901, 2, 21, 'O');"
    "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (900, 1, 11);"
    "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (9000, NULL, 2, 0);"
    "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID) VALUES (9000, NULL, 2);";

const GoldenCase kCases[] = {
    {"clean", small(Variant::Realistic, 0), "", {}},
    {"realistic", small(Variant::Realistic, 150), "", {}},
    {"dirty", small(Variant::Dirty, 0), "", {}},
    {"sortkeys", small(Variant::Realistic, 100), kSortKeys, {}},
    {"dirtysortkeys", small(Variant::Dirty, 0), kSortKeys, {}},
    {"orphans", small(Variant::Realistic, 100), kOrphans, {}},
    {"onerun", small(Variant::Realistic, 150, 1), "", {}},
    {"threeruns", small(Variant::Realistic, 150, 3), "", {}},
    {"dirtythreeruns", small(Variant::Dirty, 0, 3), "", {}},
    {"switchesoff",
     small(Variant::Realistic, 200),
     "",
     {211, 216, 221, 228, 234, 241, 289, 304, 305, 212, 272}},
    {"dirtyswitchesoff",
     small(Variant::Dirty, 0),
     "",
     {211, 216, 221, 228, 234, 241, 289, 304, 305, 212, 272}},
};

using goldentest::kVerdictTables;

QString text(const QVariant& v)
{
    return basic::IsNull(v) ? QStringLiteral("NULL") : v.toString();
}

// What the check left: the log rows, then the verdicts, one line each.
QStringList outputs()
{
    QStringList lines;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const ado::RecordsetPtr log = conn->execute(
        QStringLiteral("SELECT Nummer, Quelle, Fehlerbeschreibung, NativeError, SQLState, HelpContext, "
                       "HelpFile, DatensatzID, "
                       "Feldname, Tabellenname, ImDateiID, ImZeile, ImSpalte FROM FehlerLog ORDER BY ID"));
    for (; !log->eof(); log->moveNext()) {
        QStringList values;
        for (int i = 0; i < log->fields().count(); ++i)
            values.append(text(log->value(i)));
        lines.append(QStringLiteral("FehlerLog|") + values.join(QLatin1Char('|')));
    }
    for (const char* table : kVerdictTables) {
        const ado::RecordsetPtr rows = conn->execute(
            QStringLiteral("SELECT ID, DatensatzOK FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        for (; !rows->eof(); rows->moveNext())
            lines.append(QLatin1String(table) + QLatin1Char('|') + text(rows->value(0)) + QLatin1Char('|') +
                         text(rows->value(1)));
    }
    return lines;
}

QString goldenFile(const char* name)
{
    return testenv::fixture(QStringLiteral("checker_golden/%1.txt").arg(QLatin1String(name)));
}

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckerGolden : public ::testing::TestWithParam<GoldenCase> {};

} // namespace

TEST_P(CheckerGolden, FindsWhatTheRecordedCheckFound)
{
    const GoldenCase& c = GetParam();
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, c.size); }, {},
                                 QString::fromLatin1(c.sql));
    checks::installRules();
    for (int number : c.offs)
        projtest::ProjectScope::setSwitch(number, false);
    forms::ScopedFakeProgress progress;
    Checker checker;
    const int32_t total = checker.Projekt();
    QStringList lines = outputs();
    lines.prepend(QStringLiteral("Projekt|") + QString::number(total));

    testenv::compareWithRecording(goldenFile(c.name), lines);
}

INSTANTIATE_TEST_SUITE_P(Projects, CheckerGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });
