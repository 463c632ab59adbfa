// What a whole-project check (Checker::Projekt) writes besides its findings: verdicts only where
// they change, the verdicts of observations in ranges of rows, the rows held as the file holds
// them, and prepared statements that do not grow in number with the runs it checks.
#include "ProjectScope.h"
#include "SmallProjects.h"
#include "support/ProjectGenerator.h"

#include "checks/Checker.h"
#include "checks/Rules.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"

#include "ado/Connection.h"
#include "ado/ConnectionTestHooks.h"
#include "ado/Error.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Progress.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using projectgen::Size;
using projectgen::Variant;

using goldentest::kVerdictTables;

Size small(int faultPerMille)
{
    return goldentest::smallProject(Variant::Realistic, faultPerMille);
}

// Counts the rows written to each table that holds verdicts (with the rowid of each row written).
QString verdictWriteCounter()
{
    QString sql = QStringLiteral("CREATE TABLE VerdictWrites (Tabelle TEXT, Zeile INTEGER);");
    for (const char* table : kVerdictTables)
        sql += QStringLiteral("CREATE TRIGGER VerdictWrites_%1 AFTER UPDATE ON %1 BEGIN "
                              "INSERT INTO VerdictWrites VALUES ('%1', NEW.rowid); END;")
                   .arg(QLatin1String(table));
    return sql;
}

int verdictWrites()
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM VerdictWrites")).toInt();
}

int verdictWrites(const char* table)
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM VerdictWrites WHERE Tabelle = '%1'")
                                .arg(QLatin1String(table)))
        .toInt();
}

// The UPDATE statements run on the project connection while it lives, by the table they name first.
class UpdateCounter {
public:
    UpdateCounter() : m_db(catalogue().connFQ()->handle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &UpdateCounter::traced, this);
    }
    ~UpdateCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    UpdateCounter(const UpdateCounter&) = delete;
    UpdateCounter& operator=(const UpdateCounter&) = delete;
    int of(const QString& table) const { return m_counts.count(table) ? m_counts.at(table) : 0; }

private:
    // Called when a statement starts, and again for each trigger program it runs ("-- TRIGGER ...").
    static int traced(unsigned, void* self, void* statement, void* text)
    {
        if (QByteArray(static_cast<const char*>(text)).startsWith("--"))
            return 0;
        const QString sql =
            QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).simplified();
        if (sql.startsWith(QLatin1String("UPDATE "), Qt::CaseInsensitive)) {
            QString table = sql.section(QLatin1Char(' '), 1, 1);
            table.remove(QLatin1Char('"')).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            ++static_cast<UpdateCounter*>(self)->m_counts[table];
        }
        return 0;
    }
    sqlite3* m_db;
    std::map<QString, int> m_counts;
};

// The rows of the table whose DatensatzOK the shared recordset holds otherwise than the file
// ("<ID>: held <value> file <value>; ...").
std::string heldUnlikeFile(const char* recordset, const char* table)
{
    QStringList differences;
    const ado::RecordsetPtr rs = catalogue().rs(QString::fromLatin1(recordset));
    const ado::RecordsetPtr clone = rs->clone(ado::adLockReadOnly);
    for (; !clone->eof(); clone->moveNext()) {
        const QVariant id = clone->value(QStringLiteral("ID"));
        const QVariant held = clone->value(QStringLiteral("DatensatzOK"));
        const QVariant file = projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM %1 WHERE ID = %2")
                                                   .arg(QLatin1String(table), id.toString()));
        const auto text = [](const QVariant& v) {
            return basic::IsNull(v) ? QStringLiteral("Null") : QString::number(basic::CBool(v));
        };
        if (text(held) != text(file))
            differences << QStringLiteral("%1: held %2 file %3").arg(id.toString(), text(held), text(file));
    }
    clone->close();
    return differences.join(QStringLiteral("; ")).toStdString();
}

} // namespace

// The verdicts of the observations that a check changes are written together: rows one after the
// other in the table that change alike go in one statement, and the rows held show them as the
// file does.
TEST(CheckerWrites, TheVerdictsOfObservationsGoInRangesOfRows)
{
    projtest::ProjectScope scope([](const QString& file) { projectgen::fill(file, small(100)); }, {},
                                 verdictWriteCounter());
    checks::installRules();
    forms::ScopedFakeProgress progress;
    int statements = 0;
    {
        const UpdateCounter updates;
        Checker().Projekt();
        statements = updates.of(QStringLiteral("Inspektion"));
    }
    // The generated rows all hold False; most observations pass.
    const int rows = verdictWrites("Inspektion");
    EXPECT_GT(rows, 40);
    EXPECT_GT(statements, 0);
    EXPECT_LE(statements * 4, rows);
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE DatensatzOK <> 0")).toInt(),
        rows);
    EXPECT_EQ(heldUnlikeFile("rsInspektion", "Inspektion"), "");
    EXPECT_EQ(heldUnlikeFile("rsInspektionSchacht", "Inspektion_Schacht"), "");
    EXPECT_EQ(heldUnlikeFile("rsZustand", "Zustand"), "");
}

// So are the verdicts of the sections, manholes and their runs, which the walks judge one row at a
// time; a run, judged by its record rules and then by its run rules, is written once. The project
// holds no verdicts yet, so that every row is written.
TEST(CheckerWrites, TheVerdictsOfSectionsAndRunsGoInRangesOfRows)
{
    const char* const tables[] = {"UHaltung", "Zustand", "USchacht", "Zustand_Schacht"};
    QString unjudged;
    for (const char* table : tables)
        unjudged += QStringLiteral("UPDATE %1 SET DatensatzOK = NULL;").arg(QLatin1String(table));
    projtest::ProjectScope scope(
        [](const QString& file) {
            Size size = small(0);
            size.sections = 40;
            size.manholes = 20;
            size.observationsPerRun = 3;
            size.observationsPerManhole = 3;
            projectgen::fill(file, size);
        },
        {}, unjudged + verdictWriteCounter());
    checks::installRules();
    forms::ScopedFakeProgress progress;
    std::map<QString, int> statements;
    {
        const UpdateCounter updates;
        Checker().Projekt();
        for (const char* table : tables)
            statements[QLatin1String(table)] = updates.of(QLatin1String(table));
    }
    for (const char* table : tables) {
        SCOPED_TRACE(table);
        const int rows = verdictWrites(table);
        EXPECT_EQ(
            rows,
            projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt());
        EXPECT_GT(rows, 16);
        EXPECT_GT(statements[QLatin1String(table)], 0);
        EXPECT_LE(statements[QLatin1String(table)] * 4, rows);
        // each row written once
        EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(DISTINCT Zeile) FROM VerdictWrites"
                                                  " WHERE Tabelle = '%1'")
                                       .arg(QLatin1String(table)))
                      .toInt(),
                  rows);
    }
    EXPECT_EQ(heldUnlikeFile("rsUHaltung", "UHaltung"), "");
    EXPECT_EQ(heldUnlikeFile("rsZustand", "Zustand"), "");
    EXPECT_EQ(heldUnlikeFile("rsUSchacht", "USchacht"), "");
    EXPECT_EQ(heldUnlikeFile("rsZustandSchacht", "Zustand_Schacht"), "");
}

// A section that another program deleted while the check ran cannot take its verdict: the check
// fails as a save that cannot locate its row does, the rows held are read again so that they show
// what the file holds, and the other rows are judged and take their verdicts all the same (the
// check does not end at the row that is gone).
TEST(CheckerWrites, ASectionDeletedMeanwhileFailsTheCheckAndTheRowsShowTheFile)
{
    projtest::ProjectScope scope(
        [](const QString& file) {
            Size size = small(0);
            size.sections = 12;
            projectgen::fill(file, size);
        },
        {}, QStringLiteral("UPDATE UHaltung SET DatensatzOK = NULL;"));
    checks::installRules();
    forms::ScopedFakeProgress progress;
    // The rows held, read since the open; the file then loses a section (with its runs and their
    // observations).
    for (const char* recordset : {"rsUHaltung", "rsZustand", "rsInspektion"})
        catalogue().rs(QString::fromLatin1(recordset))->loadRows();
    const QVariant gone = projtest::scalar(QStringLiteral("SELECT MAX(ID) FROM UHaltung"));
    projtest::execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = %1").arg(gone.toString()));
    int32_t number = 0;
    try {
        Checker().Projekt();
    } catch (const com::ComError& e) {
        number = e.number();
    }
    EXPECT_EQ(number, ado::err::RowNotLocated);
    EXPECT_EQ(heldUnlikeFile("rsUHaltung", "UHaltung"), "");
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE DatensatzOK IS NULL")).toInt(),
              0);
}

// The rows of a range are located as a save of the shared recordset locates a row: by the key
// alone (as the program opens the recordsets), a verdict that another program wrote in the file
// meanwhile is overwritten; by the changed columns too, the check fails as a save that cannot
// locate its row does, and the rows held are read again, so that they show what the file holds.
TEST(CheckerWrites, AVerdictChangedInTheFileIsLocatedAsTheRecordsetSavesARow)
{
    for (const int criteria : {int(ado::adCriteriaKey), int(ado::adCriteriaUpdCols)}) {
        SCOPED_TRACE(criteria);
        projtest::ProjectScope scope([](const QString& file) { projectgen::fill(file, small(0)); }, {});
        checks::installRules();
        forms::ScopedFakeProgress progress;
        catalogue()
            .rs(QStringLiteral("rsInspektion"))
            ->setDynamicProperty(QStringLiteral("Update Criteria"), criteria);
        // The rows held, read since the open: every one holds False and every observation passes;
        // the file now says True for one of them.
        catalogue().rs(QStringLiteral("rsInspektion"))->loadRows();
        const QVariant id = projtest::scalar(QStringLiteral("SELECT MAX(ID) FROM Inspektion"));
        projtest::execute(
            QStringLiteral("UPDATE Inspektion SET DatensatzOK = 1 WHERE ID = %1").arg(id.toString()));
        int32_t number = 0;
        try {
            Checker().Projekt();
        } catch (const com::ComError& e) {
            number = e.number();
        }
        EXPECT_EQ(number, criteria == ado::adCriteriaKey ? 0 : ado::err::RowNotLocated);
        EXPECT_EQ(heldUnlikeFile("rsInspektion", "Inspektion"), "");
        if (criteria == ado::adCriteriaKey) {
            EXPECT_EQ(
                projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE DatensatzOK = 0"))
                    .toInt(),
                0);
        }
    }
}

// A second check writes no verdict: every row keeps one that does not change, a run too, which is
// judged twice, by its record rules and then by its run rules, and is written with the verdict it
// ends with only when that differs from the stored one.
TEST(CheckerWrites, ASecondCheckRewritesNoVerdict)
{
    projtest::ProjectScope scope([](const QString& file) { projectgen::fill(file, small(150)); }, {},
                                 verdictWriteCounter());
    checks::installRules();
    forms::ScopedFakeProgress progress;
    Checker().Projekt();
    EXPECT_GT(verdictWrites(), 0); // the generated verdicts were at random
    projtest::execute(QStringLiteral("DELETE FROM VerdictWrites"));
    Checker().Projekt();
    for (const char* table : kVerdictTables)
        EXPECT_EQ(verdictWrites(table), 0) << table;
}

TEST(CheckerWrites, TheStatementsOfACheckDoNotGrowWithTheRuns)
{
    Size size = small(100);
    size.sections = 60; // 120 runs
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, size); }, {});
    checks::installRules();
    forms::ScopedFakeProgress progress;
    ado::Connection& conn = *catalogue().connFQ();
    const ado::testhooks::CacheLimits bounds = ado::testhooks::cacheLimits(conn);
    // Without bounds the cache shows every distinct statement text the check used.
    ado::testhooks::CacheLimits unbounded = bounds;
    unbounded.statements = 1 << 20;
    unbounded.statementBytes = qsizetype(1) << 40;
    ado::testhooks::setCacheLimits(conn, unbounded);
    const qsizetype before = ado::testhooks::cacheFill(conn).statements;
    Checker().Projekt();
    EXPECT_LT(ado::testhooks::cacheFill(conn).statements - before, 60);
    // With its bounds, the cache stays within them over a check.
    ado::testhooks::setCacheLimits(conn, bounds);
    Checker().Projekt();
    const ado::testhooks::CacheFill fill = ado::testhooks::cacheFill(conn);
    EXPECT_LE(fill.statements, bounds.statements);
    EXPECT_LE(fill.statementBytes, bounds.statementBytes);
}

// A check names the few observations it reports one by one: the recordsets of the full names of
// every observation are not read for them, and the log names them as those recordsets would.
TEST(CheckerWrites, AFewFindingsLeaveTheFullNamesOfAllObservationsUnread)
{
    projtest::ProjectScope scope([](const QString& file) { projectgen::fill(file, small(100)); }, {});
    checks::installRules();
    forms::ScopedFakeProgress progress;
    const QString names[] = {QStringLiteral("rsFullInspektionstextName"),
                             QStringLiteral("rsFullInspektionsText_SchachtName")};
    for (const QString& name : names)
        ASSERT_TRUE(catalogue().rs(name)->rowsPending()) << name.toStdString();
    Checker().Projekt();
    const int named =
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Tabellenname = 'Inspektion'"))
            .toInt();
    ASSERT_GT(named, 0);
    for (const QString& name : names)
        EXPECT_TRUE(catalogue().rs(name)->rowsPending()) << name.toStdString();

    // the name the log holds for an observation is the one its full-name recordset gives
    const QVariant id = projtest::scalar(
        QStringLiteral("SELECT MIN(DatensatzID) FROM FehlerLog WHERE Tabellenname = 'Inspektion'"));
    const QVariant logged = projtest::scalar(
        QStringLiteral("SELECT Quelle FROM FehlerLog WHERE Tabellenname = 'Inspektion' AND DatensatzID = %1")
            .arg(id.toString()));
    const ado::RecordsetPtr full = catalogue().rs(names[0]);
    full->find(QStringLiteral("ID = %1").arg(id.toString()));
    ASSERT_FALSE(full->eof());
    EXPECT_EQ(logged.toString(), full->value(QStringLiteral("FullName")).toString());
    EXPECT_TRUE(logged.toString().contains(QLatin1Char('/'))) << logged.toString().toStdString();
}

// The log names every observation it reports as the full-name recordset of the observations names
// it: with a station or a code missing, a code that the code table does not hold, stations whole,
// negative, with decimals or beyond 15 digits, and a run whose direction is missing (its
// observations are named "<NULL>"); so too the sections, manholes and runs it reports. Checked
// whole (Projekt) and as the checks after imports check (Import of each survey's sections, marked
// with an import of their own).
class CheckerNames : public ::testing::TestWithParam<bool> {};

TEST_P(CheckerNames, TheLogNamesWhatItReportsAsTheFullNameRecordsetsDo)
{
    const bool imports = GetParam();
    const auto rows = [](const char* table, int offset, int count) {
        return QStringLiteral("rowid IN (SELECT rowid FROM %1 ORDER BY rowid LIMIT %2 OFFSET %3)")
            .arg(QLatin1String(table))
            .arg(count)
            .arg(offset);
    };
    QString edges = QStringLiteral("UPDATE UHaltung SET ImportID = UntersuchungID;");
    const struct {
        const char* table;
        const char* set;
        int offset;
    } changes[] = {
        {"Inspektion", "Stationierung = NULL", 0},
        {"Inspektion", "Stationierung = 12", 3},
        {"Inspektion", "Stationierung = -3.25", 6},
        {"Inspektion", "Stationierung = 2.5e15", 9},
        {"Inspektion", "Stationierung = 0.1 + 0.2", 12},
        {"Inspektion", "KuerzelID = NULL", 15},
        {"Inspektion", "KuerzelID = 999999", 18},
        {"Zustand", "InspRichtung = NULL", 3},
        {"Inspektion_Schacht", "Stationierung = NULL", 0},
        {"Inspektion_Schacht", "Stationierung = 1.75", 2},
        {"Inspektion_Schacht", "Kuerzel_SchachtID = NULL", 4},
    };
    for (const auto& c : changes)
        edges += QStringLiteral("UPDATE %1 SET %2 WHERE %3;")
                     .arg(QLatin1String(c.table), QLatin1String(c.set), rows(c.table, c.offset, 3));
    projtest::ProjectScope scope(
        [](const QString& file) { projectgen::fill(file, goldentest::smallProject(Variant::Dirty, 1000)); },
        {}, edges);
    checks::installRules();
    forms::ScopedFakeProgress progress;
    if (imports) {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
        const ado::RecordsetPtr surveys = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID, LiegenID FROM Untersuchung ORDER BY ID"));
        for (; !surveys->eof(); surveys->moveNext()) {
            const int32_t survey = surveys->value(0).toInt();
            Checker().Import(surveys->value(1).toInt(), survey, survey, false);
        }
        surveys->close();
    } else {
        Checker().Projekt();
    }

    const struct {
        const char* table;
        const char* names;
        int logged; // rows at least
    } kinds[] = {{"Inspektion", "rsFullInspektionstextName", 10},
                 {"Inspektion_Schacht", "rsFullInspektionsText_SchachtName", 10},
                 {"Zustand", "rsFullZustandName", 1},
                 {"UHaltung", "rsFullHaltungName", 1},
                 {"USchacht", "rsFullSchachtName", 0}};
    // the checks of imports named them one by one, without reading the names of the whole project,
    // and read the observations they checked, not the shared recordsets of all observations
    if (imports) {
        for (const auto& kind : kinds)
            EXPECT_TRUE(catalogue().rs(QString::fromLatin1(kind.names))->rowsPending()) << kind.names;
        for (const char* observations : {"rsInspektion", "rsInspektionSchacht"})
            EXPECT_TRUE(catalogue().rs(QString::fromLatin1(observations))->rowsPending()) << observations;
    }
    QStringList logged;
    for (const auto& kind : kinds) {
        const ado::RecordsetPtr full = catalogue().rs(QString::fromLatin1(kind.names));
        full->requery();
        const ado::RecordsetPtr log = catalogue().connFQ()->execute(
            QStringLiteral("SELECT DatensatzID, Quelle FROM FehlerLog WHERE Tabellenname = '%1' ORDER BY ID")
                .arg(QLatin1String(kind.table)));
        int rowsLogged = 0;
        for (; !log->eof(); log->moveNext(), ++rowsLogged) {
            const QString id = log->value(0).toString();
            full->find(QStringLiteral("ID = %1").arg(id), 0, ado::adSearchForward, int(ado::adBookmarkFirst));
            ASSERT_FALSE(full->eof()) << kind.table << " " << id.toStdString();
            const QVariant name = full->value(QStringLiteral("FullName"));
            const QString expected = basic::IsNull(name) ? QStringLiteral("<NULL>") : name.toString();
            EXPECT_EQ(log->value(1).toString().toStdString(), expected.toStdString())
                << kind.table << " " << id.toStdString();
            logged.append(log->value(1).toString());
        }
        log->close();
        EXPECT_GE(rowsLogged, kind.logged) << kind.table;
    }
    // the changes above are among the names logged
    for (const QString& part : {QStringLiteral("(<NULL>)"), QStringLiteral("/<NULL> ("),
                                QStringLiteral(" (12)"), QStringLiteral(" (-3,25)"),
                                QStringLiteral(" (1,75)"), QStringLiteral("E+15)"), QStringLiteral(" (0,3")})
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString& n) {
            return n.contains(part);
        })) << part.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("<NULL>")));
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, CheckerNames, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Import") : std::string("Projekt");
                         });
