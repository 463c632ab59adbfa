// The data environment bound to a project file: connFQ, the command objects and the shared
// recordsets, opened on the template and on the sample project.
#include "ProjectDb.h"

#include "core/data/DE.h"
#include "TestEnv.h"

#include "ado/Connection.h"
#include "jetsql/JetSql.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace projectfiles;

namespace {

// DE is one instance for the whole process, so whatever a test opens would still be open in the
// next. Closing in TearDown also covers a test that leaves early through an ASSERT or an
// exception.
class DataEnvironment : public ::testing::Test {
protected:
    void TearDown() override { DE::instance().close(); }

    // Opens the project as the open routine does: connection, commands, recordsets.
    static void openProject(const QString& path)
    {
        // The connection comes first because the commands are bound to it, and the recordsets come
        // last because they are opened on the bound commands.
        DE& de = DE::instance();
        de.openConnection(path);
        de.bindCommands();
        de.openRecordsets();
    }

    // A recordset of the caller's own on a command of the catalogue, with arguments by position.
    static ado::RecordsetPtr openWith(const QString& command, const QVariantList& args)
    {
        // The command is the environment's shared object, while the recordset below is new, so the
        // rows fetched here do not replace those of the shared recordset. Arguments are counted
        // from 0, in the order in which the catalogue declares the parameters.
        ado::CommandPtr cmd = DE::instance().command(command);
        EXPECT_NE(cmd, nullptr) << command.toStdString();
        for (int i = 0; i < args.size(); ++i)
            cmd->setParameterValue(i, args[i]);
        auto rs = ado::Recordset::create();
        rs->open(cmd, ado::adOpenStatic, ado::adLockOptimistic);
        return rs;
    }
};

} // namespace

TEST_F(DataEnvironment, AllRecordsetsOfTheTemplateAndTheSampleOpenInCatalogueOrder)
{
    // Both files go through the full cycle on the same DE instance, so the second round also shows
    // that the environment can be opened again after close().
    for (const QString& source : {templatePath(), samplePath()}) {
        SCOPED_TRACE(source.toStdString());
        const QString path = copyToTemp(source, QStringLiteral("open.fq7"));
        DE& de = DE::instance();
        // The steps are called singly instead of through openProject, so that the bindings can be
        // checked before a recordset opens and the progress callbacks can be passed in.
        de.openConnection(path);
        de.bindCommands();
        for (const ado::CommandPtr& cmd : de.commandObjects())
            EXPECT_EQ(cmd->activeConnection(), de.connFQ()) << cmd->name().toStdString();
        QStringList opening, opened;
        DE::OpenProgress progress;
        // The list is measured before the name is added, so its size is the index expected next: 0
        // for the first call, 1 for the second. A skipped or repeated index fails.
        progress.opening = [&](int index, const DECommand& c) {
            EXPECT_EQ(index, opening.size());
            opening << c.name;
        };
        // This callback has to come after the open, since it finds the recordset already open.
        progress.opened = [&](int index, const DECommand& c) {
            EXPECT_EQ(index, opened.size());
            EXPECT_TRUE(de.recordset(c.recordset)->isOpen()) << c.name.toStdString();
            opened << c.name;
        };
        // Without the catch an exception would end the test naming no recordset. The opening
        // callback runs before the open, so the last name it noted is the recordset that failed.
        try {
            de.openRecordsets(progress);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "after " << opened.size() << " recordsets, " << opening.last().toStdString()
                          << ": " << e.what();
        }
        ASSERT_EQ(de.recordsetCount(), 103);
        EXPECT_EQ(opened.size(), 103);
        // Equal lists mean that each announced recordset was also reported as opened, in the same
        // order.
        EXPECT_EQ(opening, opened);
        QStringList catalogueOrder;
        for (const DECommand& c : DE::commands())
            if (c.hasRecordset())
                catalogueOrder << c.name;
        EXPECT_EQ(opened, catalogueOrder);

        for (const DECommand& c : DE::commands()) {
            if (!c.hasRecordset())
                continue;
            // The objects are fetched by identifier here and by name in the callback, so both ways
            // are used on the open environment.
            const ado::RecordsetPtr rs = de.recordset(c.recordsetId);
            ASSERT_TRUE(rs && rs->isOpen()) << c.name.toStdString();
            // With the key criteria an update finds its row by the key columns alone, not by
            // comparing the old values of other columns.
            EXPECT_EQ(rs->dynamicProperty(QStringLiteral("Update Criteria")).toInt(), int(ado::adCriteriaKey))
                << c.name.toStdString();
            // In ADO a filter of 0 is adFilterNone, so the recordsets start unfiltered as well as
            // unsorted.
            EXPECT_EQ(rs->filter().toInt(), 0);
            EXPECT_EQ(rs->sort(), QString());
            EXPECT_EQ(rs->activeConnection(), de.connFQ());
            EXPECT_NE(rs->lockType(), ado::adLockReadOnly) << c.name.toStdString();
            // commands with parameters open with their defaults and hold no rows
            if (!c.parameters.isEmpty()) {
                EXPECT_EQ(rs->recordCount(), 0) << c.name.toStdString();
            }
        }
        // Row counts are asked of the sample alone; for the template it is enough that the
        // recordsets open.
        if (source == samplePath()) {
            for (const char* filled :
                 {"rsLiegenschaft", "rsUntersuchung", "rsUHaltung", "rsZustand", "rsInspektion", "rsUSchacht",
                  "rsZustandSchacht", "rsInspektionSchacht", "rsKuerzel06", "rsTreeLiegenschaft",
                  "rsFullInspektionstextName", "rsArtMedium"})
                EXPECT_GT(de.recordset(QString::fromLatin1(filled))->recordCount(), 0) << filled;
        }
        de.close();
        EXPECT_FALSE(de.isOpen());
        // The objects stay in the list after close(); they are closed, not removed.
        for (const ado::RecordsetPtr& rs : de.recordsets())
            EXPECT_FALSE(rs->isOpen());
    }
}

TEST_F(DataEnvironment, MembersAreTheSameObjectsByNameWithoutRegardToCaseAndByIdentifier)
{
    DE& de = DE::instance();
    EXPECT_EQ(&de, &DE::instance());
    // These comparisons are between pointers, so they show one shared object and not merely an
    // equal one.
    EXPECT_EQ(de.connection(QStringLiteral("Connfq")), de.connFQ());
    EXPECT_EQ(de.connection(1001), de.connFQ());
    // A part of the name is not enough to find the connection.
    EXPECT_EQ(de.connection(QStringLiteral("conn")), nullptr);
    // 1014 is the identifier of the command Liegenschaft, and a number of another kind of member
    // must not yield a connection.
    EXPECT_EQ(de.connection(1014), nullptr);

    EXPECT_EQ(de.recordset(QStringLiteral("RSUHALTUNG")), de.recordset(2227));
    EXPECT_NE(de.recordset(2227), nullptr);
    EXPECT_EQ(de.recordset(QStringLiteral("rsuntersuchung")), de.recordset(1362));
    // DeleteZustand exists as a command but returns no rows, so the recordset name built from it
    // leads nowhere.
    EXPECT_EQ(de.recordset(QStringLiteral("rsDeleteZustand")), nullptr);
    EXPECT_EQ(de.recordset(QStringLiteral("UHaltung")), nullptr) << "the command is no recordset";
    EXPECT_EQ(de.command(QStringLiteral("deletezustand")), de.command(1197));
    EXPECT_EQ(de.command(QStringLiteral("DeleteZustand"))->name(), QStringLiteral("DeleteZustand"));
    EXPECT_EQ(de.command(QStringLiteral("Nichts")), nullptr);
    // The members can be looked up and counted although this test has opened no project yet.
    EXPECT_EQ(de.commandCount(), 105);
    EXPECT_EQ(de.commandObjects().size(), 105);
    EXPECT_EQ(de.recordsets().size(), 103);
    EXPECT_EQ(de.recordsets().first(), de.recordset(QStringLiteral("rsLiegenschaft")));

    // The same recordset object serves every project: the holders keep it across a close.
    const ado::RecordsetPtr uh = de.recordset(QStringLiteral("rsUHaltung"));
    openProject(copyToTemp(samplePath(), QStringLiteral("first.fq7")));
    // The sample holds 6 sections and the template none, so the count of 0 further down proves
    // that the held object reads the second file and has kept nothing of the first.
    EXPECT_EQ(uh->recordCount(), 6);
    de.close();
    EXPECT_FALSE(uh->isOpen());
    openProject(copyToTemp(templatePath(), QStringLiteral("second.fq7")));
    EXPECT_TRUE(uh->isOpen());
    EXPECT_EQ(uh->recordCount(), 0);
    EXPECT_EQ(de.recordset(QStringLiteral("rsUHaltung")), uh);
}

TEST_F(DataEnvironment, OpeningAnOpenConnectionOrAMissingFileIsRefused)
{
    DE& de = DE::instance();
    // The failed open must leave the environment closed, or the valid open two lines below would
    // itself be refused.
    EXPECT_THROW(de.openConnection(testenv::tempDir() + QStringLiteral("/fehlt.fq7")), com::ComError);
    EXPECT_FALSE(de.isOpen());
    de.openConnection(copyToTemp(templatePath(), QStringLiteral("twice.fq7")));
    // The refusal must not disturb the connection that is already open, which the next line
    // checks.
    EXPECT_THROW(de.openConnection(copyToTemp(templatePath(), QStringLiteral("twice2.fq7"))), com::ComError);
    EXPECT_TRUE(de.isOpen());
}

TEST_F(DataEnvironment, AProjectLackingAColumnFailsToOpenThatRecordset)
{
    const QString path = copyToTemp(templatePath(), QStringLiteral("lacking.fq7"));
    {
        // The inner scope closes the raw connection before the environment opens the same file.
        ProjectDb db(path);
        // After the rename there is no table called Import, so the recordset of that command
        // cannot open.
        ASSERT_EQ(db.exec("ALTER TABLE Import RENAME TO Import_alt"), "");
    }
    DE& de = DE::instance();
    de.openConnection(path);
    de.bindCommands();
    QString failing;
    DE::OpenProgress progress;
    // The name is overwritten at each announcement, so after the exception it holds the recordset
    // being opened when the run broke off.
    progress.opening = [&](int, const DECommand& c) { failing = c.name; };
    EXPECT_THROW(de.openRecordsets(progress), com::ComError);
    EXPECT_EQ(failing, QStringLiteral("Import"));
    EXPECT_FALSE(de.recordset(QStringLiteral("rsImport"))->isOpen());
    // The failure does not roll back what came before: Liegenschaft is first in the catalogue and
    // stays open. Callers must still call close() after a failed openRecordsets().
    EXPECT_TRUE(de.recordset(QStringLiteral("rsLiegenschaft"))->isOpen())
        << "opened before it, closed with connFQ";
    de.close();
    EXPECT_FALSE(de.recordset(QStringLiteral("rsLiegenschaft"))->isOpen());
}

TEST_F(DataEnvironment, TheDeleteCommandsDeleteTheRunsOfOneSectionOrManhole)
{
    const QString path = copyToTemp(samplePath(), QStringLiteral("delete.fq7"));
    openProject(path);
    DE& de = DE::instance();
    long affected = 0;
    // The count covers the deleted runs and not the observations removed along with them.
    de.command(QStringLiteral("DeleteZustand"))->execute({1}, &affected);
    EXPECT_EQ(affected, 2) << "section 1 has a run in each direction";
    // The argument is text here and a number above; both have to match the numeric key.
    de.command(QStringLiteral("DeleteZustandSchacht"))->execute({QStringLiteral("2")}, &affected);
    EXPECT_EQ(affected, 1);
    // The environment is closed before the file is read again, so the checks below see what was
    // written to disk and not the state of an open connection.
    de.close();

    ProjectDb db(path);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = 1").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = 2").toInt(), 1)
        << "other sections keep theirs";
    // 1 and 2 are the identifiers of the runs of section 1. They are written out because the runs
    // are gone and can no longer be joined to.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (1, 2)").toInt(), 0)
        << "the observations go with their runs";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Zustand_Schacht WHERE USchachtID = 2").toInt(), 0);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID = 2").toInt(), 0);
    // One manhole run was deleted and 6 remain, so the other manholes have kept theirs.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Zustand_Schacht").toInt(), 6);
}

TEST_F(DataEnvironment, TheCommandsWithParametersGiveTheRowsOfTheirArguments)
{
    openProject(copyToTemp(samplePath(), QStringLiteral("params.fq7")));
    // Expected numbers come from the original sample, opened read-only, while the commands work on
    // a copy.
    ProjectDb db(samplePath(), true);
    // The expected counts use plain SQL written apart from the catalogue, so a wrong filter in a
    // command shows. What the argument means differs even between similar names: TreeInspektion
    // takes a run, but TreeInspektionSchacht takes a manhole and reaches the observations through
    // its runs. The sections have AnlagenTyp 1 and the pipes 2. GridAnzahlHaltungenSchächte
    // returns one summary row, hence SELECT 1.
    const struct {
        const char* command;
        QVariantList args;
        const char* expected; // the number of rows, counted in the file
    } cases[] = {
        {"ZustandObenUnten",
         {QStringLiteral("1"), QStringLiteral("O")},
         "SELECT COUNT(*) FROM Zustand WHERE UHaltungID = 1 AND InspRichtung = 'O'"},
        {"InspektionByZustand", {QStringLiteral("1")}, "SELECT COUNT(*) FROM Inspektion WHERE ZustandID = 1"},
        {"InspektionByZustandSchacht",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID = 1"},
        {"Alt_InspektionByZustand",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Inspektion WHERE ZustandID = 1"},
        {"Alt_InspektionByZustandSchacht",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Inspektion_Schacht WHERE Zustand_SchachtID = 1"},
        {"TreeUntersuchung", {QStringLiteral("1")}, "SELECT COUNT(*) FROM Untersuchung WHERE LiegenID = 1"},
        {"TreeUHaltung",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Zustand JOIN UHaltung ON UHaltung.ID = UHaltungID WHERE UntersuchungID = 1 "
         "AND "
         "AnlagenTyp = 1"},
        {"TreeLeitungen",
         {QStringLiteral("2")},
         "SELECT COUNT(*) FROM Zustand JOIN UHaltung ON UHaltung.ID = UHaltungID WHERE UntersuchungID = 2 "
         "AND "
         "AnlagenTyp = 2"},
        {"TreeUSchacht", {QStringLiteral("1")}, "SELECT COUNT(*) FROM USchacht WHERE UntersuchungID = 1"},
        {"TreeInspektion", {QStringLiteral("1")}, "SELECT COUNT(*) FROM Inspektion WHERE ZustandID = 1"},
        {"TreeInspektionSchacht",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Inspektion_Schacht JOIN Zustand_Schacht ON Zustand_Schacht.ID = "
         "Zustand_SchachtID "
         "WHERE USchachtID = 1"},
        {"GridUntersuchung", {QStringLiteral("1")}, "SELECT COUNT(*) FROM Untersuchung WHERE LiegenID = 1"},
        {"GridUHaltung",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Zustand JOIN UHaltung ON UHaltung.ID = UHaltungID WHERE UntersuchungID = 1 "
         "AND "
         "AnlagenTyp = 1"},
        {"GridLeitung",
         {QStringLiteral("2")},
         "SELECT COUNT(*) FROM Zustand JOIN UHaltung ON UHaltung.ID = UHaltungID WHERE UntersuchungID = 2 "
         "AND "
         "AnlagenTyp = 2"},
        {"GridUSchacht", {QStringLiteral("1")}, "SELECT COUNT(*) FROM USchacht WHERE UntersuchungID = 1"},
        {"GridInspektion", {QStringLiteral("1")}, "SELECT COUNT(*) FROM Inspektion WHERE ZustandID = 1"},
        {"GridInspektionSchacht",
         {QStringLiteral("1")},
         "SELECT COUNT(*) FROM Inspektion_Schacht JOIN Zustand_Schacht ON Zustand_Schacht.ID = "
         "Zustand_SchachtID "
         "WHERE USchachtID = 1"},
        {"GridAnzahlHaltungenSchächte", {QStringLiteral("1")}, "SELECT 1"},
        {"FullHaltungNameByAuswahl", {1}, "SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 1"},
    };
    QStringList covered;
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.command);
        SCOPED_TRACE(c.command);
        covered << name;
        const int expected = db.value(QString::fromUtf8(c.expected)).toInt();
        // An expected count of 0 would let a command that finds nothing pass, so the arguments
        // must be ones with rows in the sample.
        ASSERT_GT(expected, 0) << "the sample has rows for the arguments";
        ado::RecordsetPtr rs;
        // A command that throws is reported and skipped, so the remaining ones are still tried; rs
        // would be null further down.
        try {
            rs = openWith(name, c.args);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(rs->recordCount(), expected);
        // The shared recordset was opened with the default arguments and found nothing. It must
        // stay so although the same command object has now run with other arguments.
        EXPECT_EQ(DE::instance().recordset(QStringLiteral("rs") + name)->recordCount(), 0)
            << "the shared recordset keeps its rows";
    }
    // every command with parameters and a recordset is in the table
    for (const DECommand& c : DE::commands()) {
        // The delete commands fall out here, having parameters but no recordset. A new command
        // with both must get a line in the table above, or this check fails.
        if (c.hasRecordset() && !c.parameters.isEmpty()) {
            EXPECT_TRUE(covered.contains(c.name)) << c.name.toStdString();
        }
    }

    // the counts per survey of the table view: sections, pipes and manholes
    auto counts = openWith(QStringLiteral("GridAnzahlHaltungenSchächte"), {QStringLiteral("2")});
    // The values below are read from the current row, so there has to be one. Survey 2 holds one
    // section, one pipe and two manholes.
    ASSERT_EQ(counts->recordCount(), 1);
    EXPECT_EQ(counts->value(QStringLiteral("Haltungen")).toInt(), 1);
    EXPECT_EQ(counts->value(QStringLiteral("Leitungen")).toInt(), 1);
    EXPECT_EQ(counts->value(QStringLiteral("Schächte")).toInt(), 2);
}

TEST_F(DataEnvironment, TheDeclaredParametersAreThoseOfTheStatements)
{
    openProject(copyToTemp(templatePath(), QStringLiteral("declared.fq7")));
    for (const DECommand& c : DE::commands()) {
        if (c.parameters.isEmpty())
            continue;
        SCOPED_TRACE(c.name.toStdString());
        // A separate command is built from the same text, so that refreshing does not touch the
        // parameters of the shared one.
        auto probe = ado::Command::create(c.name, c.text);
        probe->setActiveConnection(DE::instance().connFQ());
        // The parameters are worked out from the statement itself, for which the command needs an
        // open connection.
        probe->refreshParameters();
        ASSERT_EQ(probe->parameterCount(), c.parameters.size());
        // The order matters as much as the names, because arguments are set by position: swapped
        // declarations would put a value into the wrong condition.
        for (int i = 0; i < probe->parameterCount(); ++i)
            EXPECT_EQ(probe->parameter(i).name.compare(c.parameters[i].name, Qt::CaseInsensitive), 0)
                << probe->parameter(i).name.toStdString();
    }
}

TEST_F(DataEnvironment, SurveyNodesNameTheirVersion)
{
    const QString path = copyToTemp(templatePath(), QStringLiteral("tree.fq7"));
    {
        ProjectDb db(path);
        // Eight surveys of one property pair different versions with different codings, including
        // Null for either. The raw connection is closed at the end of the scope, before the
        // environment opens the file.
        ASSERT_EQ(db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'L');"
                          "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Kodierung) VALUES "
                          "(1, 1, 'U1', '0196', 5), (2, 1, 'U2', '0601', 4), (3, 1, 'U3', '2006', 7),"
                          "(4, 1, 'U4', '2006', NULL), (5, 1, 'U5', '2006', 2), (6, 1, 'U6', NULL, 7),"
                          "(7, 1, 'U7', 'xx', NULL), (8, 1, 'U8', '0196', 7);"),
                  "");
    }
    openProject(path);
    auto rs = openWith(QStringLiteral("TreeUntersuchung"), {QStringLiteral("1")});
    QStringList names;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        names << rs->value(QStringLiteral("Name")).toString();
    // The version decides first: 0196 gives 01/96 with coding 5 as well as 7. Only for 2006 does
    // the coding count here, where 7 gives 2013-Kod. 7, while 2 and Null leave 2006. A Null
    // version leaves the name with a trailing blank, and an unknown text such as xx gives unbek.
    // Version.
    EXPECT_EQ(names, QStringList({"U1 (01/96)", "U2 (06/01)", "U3 (2013-Kod. 7)", "U4 (2006)", "U5 (2006)",
                                  "U6 ", "U7 (unbek. Version)", "U8 (01/96)"}));
    // The loop has left the recordset at its end, where there is no current row to read.
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("ParentID")).toInt(), 1);
}

// The table view's commands of the sections, pipes and manholes of one survey find the survey's
// rows by their indexes and read no survey table whole: one survey's table costs what the survey
// holds, whatever the size of the project.
TEST_F(DataEnvironment, TheTableViewOfASurveyReadsNoSurveyTableWhole)
{
    const QString path = copyToTemp(samplePath(), QStringLiteral("plan.fq7"));
    // The connection alone is enough, since the test takes the text from the catalogue and uses
    // neither bound commands nor recordsets.
    DE::instance().openConnection(path);
    // The statements are prepared on the environment's own connection, so the plans are made under
    // the conditions in which the commands run.
    sqlite3* db = DE::instance().connFQ()->handle();
    const jetsql::SchemaNames names = jetsql::SchemaNames::fromDatabase(db);
    // Tables outside this list, such as the code tables, may be scanned, since their size does not
    // depend on the surveys in the project.
    const QStringList surveyTables = {
        QStringLiteral("UHaltung"), QStringLiteral("Zustand"),         QStringLiteral("Inspektion"),
        QStringLiteral("USchacht"), QStringLiteral("Zustand_Schacht"), QStringLiteral("Inspektion_Schacht")};
    for (const char* name : {"GridUHaltung", "GridLeitung", "GridUSchacht"}) {
        SCOPED_TRACE(name);
        const DECommand* command = DE::commandByName(QString::fromUtf8(name));
        ASSERT_NE(command, nullptr);
        // The catalogue text is written in the Jet dialect and has to be translated, with the
        // names of this database, before SQLite can prepare it.
        const QString sql = jetsql::translate(command->text, names).sql;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);
        // The one parameter, the survey, is given a value; the steps of the plan are returned
        // without running the query itself.
        sqlite3_bind_int(st, 1, 1);
        QStringList plan;
        // The rows of a query plan are id, parent, an unused column and the description, so column
        // 3 holds the text.
        while (sqlite3_step(st) == SQLITE_ROW)
            plan << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        // With an empty plan the loop below would check nothing and the test would pass.
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& step : plan) {
            // A materialized subquery is worked out in full before it is joined.
            EXPECT_FALSE(step.startsWith(QStringLiteral("MATERIALIZE"))) << step.toStdString();
            // A lookup through an index begins with SEARCH and passes. The blank after the name
            // keeps SCAN Zustand from matching SCAN Zustand_Schacht, and the second comparison
            // catches a step that ends with the name. A walk over a whole index also begins with
            // SCAN and is refused.
            for (const QString& table : surveyTables)
                EXPECT_FALSE(step.startsWith(QStringLiteral("SCAN ") + table + QLatin1Char(' ')) ||
                             step == QStringLiteral("SCAN ") + table)
                    << step.toStdString();
        }
    }
}
