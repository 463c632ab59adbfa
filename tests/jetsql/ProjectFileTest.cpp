// The command catalogue of the program on the project files the build makes: the template and the
// sample project. Every command translates with the parameters the catalogue declares and opens
// with its defaults; on the sample project the explorer's and table view's commands give rows.
#include "JetSqlDb.h"

#include "core/DE.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

QString templateFile()
{
    return testenv::programDir() + QStringLiteral("/ZephFq2000.fq7");
}

QString sampleFile()
{
    return testenv::programDir() + QStringLiteral("/Beispiel/Beispiel.fq7");
}

void openEveryCommand(JetSqlDb& db)
{
    for (const DECommand& c : DE::commands()) {
        SCOPED_TRACE(c.name.toStdString());
        jetsql::Translation t;
        try {
            t = db.translate(c.statement());
        } catch (const jetsql::TranslateError& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        QStringList declared;
        QVariantList defaults;
        for (const DEParameter& p : c.parameters) {
            declared << p.name.toCaseFolded();
            defaults << p.defaultValue.value_or(QStringLiteral("0"));
        }
        QStringList names;
        for (const QString& n : t.parameterNames)
            names << n.toCaseFolded();
        EXPECT_EQ(names.join(',').toStdString(), declared.join(',').toStdString()) << t.sql.toStdString();
        db.exec("SAVEPOINT command");
        const QStringList rows = db.sqlRows(t.sql, defaults);
        db.exec("ROLLBACK TO command");
        db.exec("RELEASE command");
        for (const QString& row : rows)
            ASSERT_FALSE(row.startsWith(QLatin1String("ERROR"))) << row.toStdString() << "\n"
                                                                 << t.sql.toStdString();
        if (!c.parameters.isEmpty() && t.returnsRows) {
            EXPECT_TRUE(rows.isEmpty()) << "opened with its defaults it holds rows";
        }
    }
}

TEST(ProjectFile, EveryCommandOpensOnTheTemplate)
{
    JetSqlDb db(templateFile());
    openEveryCommand(db);
}

TEST(ProjectFile, EveryCommandOpensOnTheSampleProject)
{
    JetSqlDb db(sampleFile());
    openEveryCommand(db);
}

TEST(ProjectFile, ExplorerAndTableViewCommandsGiveRowsOnTheSampleProject)
{
    JetSqlDb db(sampleFile());
    auto run = [&](const char* command, const QVariantList& params) {
        const DECommand* c = DE::commandByName(QString::fromUtf8(command));
        EXPECT_NE(c, nullptr) << command;
        return c ? db.rows(c->statement(), params) : QStringList();
    };
    const QStringList surveys = run("TreeUntersuchung", {1});
    ASSERT_FALSE(surveys.isEmpty());
    EXPECT_TRUE(surveys.front().startsWith(QStringLiteral("1|1|Untersuchung 1996 (01/96)")))
        << surveys.front().toStdString();
    const QStringList sections = db.rows(QStringLiteral("SELECT ID FROM UHaltung WHERE UntersuchungID = 1"));
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_FALSE(run("TreeUHaltung", {1}).isEmpty());
    EXPECT_FALSE(run("GridUHaltung", {QStringLiteral("1")}).isEmpty());
    EXPECT_FALSE(run("GridUntersuchung", {QStringLiteral("1")}).isEmpty());
    const QStringList counts = run("GridAnzahlHaltungenSchächte", {QStringLiteral("1")});
    ASSERT_EQ(counts.size(), 1);
    EXPECT_TRUE(counts.front().startsWith(QStringLiteral("0|1|"))) << counts.front().toStdString();
    for (const char* full :
         {"FullUntersuchungstagName", "FullInspektionstextName", "FullInspektionsText_SchachtName"}) {
        const QStringList names = run(full, {});
        EXPECT_FALSE(names.isEmpty()) << full;
        for (const QString& n : names)
            EXPECT_FALSE(n.contains(QStringLiteral("|NULL"))) << full << ": " << n.toStdString();
    }
}

} // namespace
