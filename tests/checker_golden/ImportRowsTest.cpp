// The check of an import reads the observations of the runs it walks from rows of its own while
// the shared observation recordsets have not read theirs (ImportRows.h): what it writes (the log
// rows in their order, every verdict) is what it writes when it reads them from the shared
// recordsets, for sections and manholes of every ISYBAU version, with observations whose stations,
// time codes and codes tie, Null ones, one run whose observations lie apart in the file, faulty
// records to be deleted, and an observation of a text where a number belongs, for which the shared
// recordset is read as before; and the shared recordsets are left unread, but where the import's
// observations are most of the table.
#include "ProjectScope.h"
#include "SmallProjects.h"
#include "support/ProjectGenerator.h"

#include "checks/Checker.h"
#include "checks/CheckerImport.h"
#include "checks/ImportRows.h"
#include "checks/Rules.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QScopeGuard>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using projectgen::Variant;

// Ties on every column the observations are ordered by (copies of some observations, with other
// ids, written after all others: apart from their run in the file; some manhole observations
// copied with a station before all others), equal and Null stations, Null time codes; each survey's
// sections and manholes marked as delivered by an import of the survey's own id.
const char* const kTies =
    "UPDATE Inspektion SET Stationierung = 5 WHERE ID % 4 = 0;"
    "UPDATE Inspektion SET Stationierung = NULL WHERE ID % 9 = 0;"
    "UPDATE Inspektion SET TmcStd = NULL, TmcMin = NULL WHERE ID % 7 = 0;"
    "UPDATE Inspektion_Schacht SET Stationierung = 0.5 WHERE ID % 3 = 0;"
    "UPDATE Inspektion_Schacht SET Stationierung = NULL WHERE ID % 4 = 0;"
    "CREATE TEMP TABLE Copies AS SELECT * FROM Inspektion WHERE ID % 5 = 0;"
    "UPDATE Copies SET ID = ID + 100000, AutoID = NULL;"
    "INSERT INTO Inspektion SELECT * FROM Copies;"
    "CREATE TEMP TABLE ManholeCopies AS SELECT * FROM Inspektion_Schacht WHERE ID % 3 = 0;"
    "UPDATE ManholeCopies SET ID = ID + 100000;"
    "UPDATE ManholeCopies SET Stationierung = -1 WHERE ID % 2 = 0;"
    "INSERT INTO Inspektion_Schacht SELECT * FROM ManholeCopies;"
    "UPDATE UHaltung SET ImportID = UntersuchungID;"
    "UPDATE USchacht SET ImportID = UntersuchungID;";

// A text where a station belongs: the shared recordset orders it as the file does, the rows of the
// check's own would not, and are not used.
const char* const kText = "UPDATE Inspektion SET Stationierung = 'x' WHERE ID % 11 = 0;";

// Every section marked as delivered by the first survey's import: its observations are the whole
// table, which the shared recordset reads hardly more of, without a sort of rows of the check's own,
// where a run holds more observations than a window of them.
const char* const kWholeTable = "UPDATE UHaltung SET ImportID = 1;";

// The sections named in the reverse order of the file (the check walks them by their names): the
// walk asks for the runs against the order of their rows, and the windows follow the walk.
const char* const kOutOfOrder = "UPDATE UHaltung SET Name = printf('R%06d', 900000 - ID);";

struct ImportCase {
    const char* name;
    projectgen::Size size;
    const char* sql;
    bool manholes;    // ImportSchacht instead of Import
    bool deleteNotOk; // faulty records are to be deleted
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

projectgen::Size smallImport(Variant variant, int faultPerMille, int runsPerSection = 2, int sections = 0)
{
    projectgen::Size size = goldentest::smallProject(variant, faultPerMille, runsPerSection);
    if (sections > 0)
        size.sections = sections;
    return size;
}

const ImportCase kImportCases[] = {
    {"sections", smallImport(Variant::Realistic, 150), "", false, false},
    {"dirtysections", smallImport(Variant::Dirty, 0), "", false, false},
    {"ties", smallImport(Variant::Realistic, 100, 3), "", false, false},
    {"dirtyties", smallImport(Variant::Dirty, 0), "", false, false},
    {"deleted", smallImport(Variant::Dirty, 0), "", false, true},
    {"manholes", smallImport(Variant::Dirty, 0), "", true, false},
    {"manholesdeleted", smallImport(Variant::Dirty, 0), "", true, true},
    {"text", smallImport(Variant::Dirty, 0), kText, false, false},
    {"wholetable", smallImport(Variant::Realistic, 150), kWholeTable, false, false},
    {"outoforder", smallImport(Variant::Dirty, 0, 6, 30), kOutOfOrder, false, false},
};

QString importText(const QVariant& v)
{
    return basic::IsNull(v) ? QStringLiteral("NULL") : v.toString();
}

// What the checks left: the log rows in their order (without the time), every verdict.
QStringList importOutputs()
{
    QStringList lines;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const ado::RecordsetPtr log = conn->execute(QStringLiteral(
        "SELECT ID, Nummer, Quelle, Fehlerbeschreibung, DatensatzID, Tabellenname, ImDateiID FROM FehlerLog "
        "ORDER BY ID"));
    for (; !log->eof(); log->moveNext()) {
        QStringList values;
        for (int i = 0; i < log->fields().count(); ++i)
            values.append(importText(log->value(i)));
        lines.append(values.join(QLatin1Char('|')));
    }
    for (const char* table : goldentest::kVerdictTables) {
        const ado::RecordsetPtr rows = conn->execute(
            QStringLiteral("SELECT ID, DatensatzOK FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        for (; !rows->eof(); rows->moveNext())
            lines.append(QLatin1String(table) + QLatin1Char('|') + importText(rows->value(0)) +
                         QLatin1Char('|') + importText(rows->value(1)));
    }
    return lines;
}

// The checks of every survey's import on a new copy of the case's project, with the shared
// observation recordsets read before (as the program reads them for a window) or left unread;
// largestRun takes the most observations of one run.
QStringList checked(const ImportCase& c, bool observationsRead, bool* leftUnread = nullptr,
                    int64_t* largestRun = nullptr)
{
    const projectgen::Size size = c.size;
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, size); }, {},
                                 QString::fromLatin1(kTies) + QString::fromLatin1(c.sql));
    checks::installRules();
    forms::ScopedFakeProgress progress;
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
    const QStringList observations = {QStringLiteral("rsInspektion"), QStringLiteral("rsInspektionSchacht")};
    if (observationsRead) {
        for (const QString& name : observations)
            catalogue().rs(name)->loadRows();
    }
    if (largestRun)
        *largestRun = catalogue()
                          .connFQ()
                          ->firstValue(QStringLiteral("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM Inspektion GROUP BY "
                                                      "ZustandID UNION ALL SELECT COUNT(*) FROM "
                                                      "Inspektion_Schacht GROUP BY Zustand_SchachtID)"),
                                       {})
                          .value_or(QVariant())
                          .toLongLong();
    const ado::RecordsetPtr surveys =
        catalogue().connFQ()->execute(QStringLiteral("SELECT ID, LiegenID FROM Untersuchung ORDER BY ID"));
    for (; !surveys->eof(); surveys->moveNext()) {
        const int32_t survey = surveys->value(0).toInt();
        const int32_t property = surveys->value(1).toInt();
        Checker checker;
        // the sections and manholes come from the import (their ImportID), the rest was there before
        checker.setImportStart(checks::ImportStart::capture());
        if (c.manholes)
            checker.ImportSchacht(property, survey, survey, c.deleteNotOk);
        else
            checker.Import(property, survey, survey, c.deleteNotOk);
    }
    surveys->close();
    if (leftUnread) {
        *leftUnread = true;
        for (const QString& name : observations)
            *leftUnread = *leftUnread && catalogue().rs(name)->rowsPending();
    }
    return importOutputs();
}

class CheckerImportRows : public ::testing::TestWithParam<ImportCase> {};

// Sets the window of the rows of the check's own for the life of the object.
class WindowRows {
public:
    explicit WindowRows(int rows) : m_before(checks::testhooks::setImportWindowRows(rows)) {}
    ~WindowRows() { checks::testhooks::setImportWindowRows(m_before); }

private:
    int m_before;
};

} // namespace

// The rows of its own in one window for each import, in windows of 40 observations (the import's
// observations in several, for most cases more than a walk against the file's order passes before
// it holds them all), and in windows smaller than a run: each time the same log rows and verdicts
// as from the shared recordsets; the shared recordsets left unread, except where the rows of the
// check's own cannot stand in for them (a text among the stations, a delivery that is the whole
// table with a run longer than a window).
TEST_P(CheckerImportRows, WriteWhatTheChecksOfTheSharedRecordsetsWrite)
{
    const ImportCase& c = GetParam();
    const QStringList shared = checked(c, true);
    ASSERT_GT(shared.size(), 100);
    struct Setting {
        int windowRows;
        const char* name;
        bool walkForeseen = true;
    };
    for (const Setting setting : {Setting{1 << 17, "one window"}, Setting{40, "windows of 40"},
                                  Setting{3, "windows of 3"}, Setting{40, "windows of 40 in the file's order", false}}) {
        SCOPED_TRACE(setting.name);
        const WindowRows window(setting.windowRows);
        checks::testhooks::ignoreImportWalkOrder(!setting.walkForeseen);
        const auto foreseen = qScopeGuard([] { checks::testhooks::ignoreImportWalkOrder(false); });
        checks::testhooks::takeLargestImportWindow();
        bool unread = false;
        int64_t largestRun = 0;
        const QStringList own = checked(c, false, &unread, &largestRun);
        const int64_t largestWindow = checks::testhooks::takeLargestImportWindow();
        EXPECT_EQ(own.size(), shared.size());
        for (qsizetype i = 0; i < std::min(own.size(), shared.size()); ++i)
            ASSERT_EQ(own[i].toStdString(), shared[i].toStdString()) << "line " << i;
        const bool wholeTableOfLongRuns =
            QLatin1String(c.name) == QLatin1String("wholetable") && largestRun > setting.windowRows;
        if (QLatin1String(c.name) == QLatin1String("text") || wholeTableOfLongRuns) {
            if (wholeTableOfLongRuns) {
                EXPECT_FALSE(unread) << "the shared section observations are read";
            }
            continue;
        }
        EXPECT_TRUE(unread) << "the shared observation recordsets are left unread";
        if (!setting.walkForeseen) {
            // a walk against the order of the windows: after a few of them, the rows of all runs at
            // once
            if (QLatin1String(c.name) == QLatin1String("outoforder")) {
                EXPECT_GT(largestWindow, 40) << "observations held at once";
            }
            continue;
        }
        if (setting.windowRows == 40) {
            EXPECT_LE(largestWindow, 40) << "observations held at once";
        }
        if (setting.windowRows == 3) {
            EXPECT_LE(largestWindow, std::max<int64_t>(3, largestRun)) << "a run whole, no more";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Imports, CheckerImportRows, ::testing::ValuesIn(kImportCases),
                         [](const ::testing::TestParamInfo<ImportCase>& info) {
                             return std::string(info.param.name);
                         });
