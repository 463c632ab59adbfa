// The command catalogue of the program on the project files the build makes: the template and the
// sample project. Every command translates with the parameters the catalogue declares and opens
// with its defaults; on the sample project the explorer's and table view's commands give rows.
#include "JetSqlDb.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "core/data/DE.h"
#include "jetsql/Parser.h"
#include "TestEnv.h"

#include <QHash>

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

// Goes on to the next command after a failed translation or a wrong parameter list, but a failed
// execution ends the whole loop, because ASSERT_FALSE returns from this function.
void openEveryCommand(JetSqlDb& db)
{
    for (const DECommand& c : DE::commands()) {
        // Adds the command's name to failures raised in this pass of the loop; the checks below do
        // not name it themselves.
        SCOPED_TRACE(c.name.toStdString());
        jetsql::Translation t;
        try {
            t = db.translate(c.statement());
        } catch (const jetsql::TranslateError& e) {
            ADD_FAILURE() << e.what();
            // Without a translation there is no SQL to run, so the rest of the pass is skipped.
            continue;
        }
        QStringList declared;
        QVariantList defaults;
        for (const DEParameter& p : c.parameters) {
            declared << p.name.toCaseFolded();
            // A parameter declared without a default gets the text "0", so the list holds one
            // value per declared parameter.
            defaults << p.defaultValue.value_or(QStringLiteral("0"));
        }
        // The names are compared in order, not as a set: the defaults are handed over as a plain
        // list in declared order, so two swapped names would swap their values. Case is folded on
        // both sides.
        QStringList names;
        for (const QString& n : t.parameterNames)
            names << n.toCaseFolded();
        EXPECT_EQ(names.join(',').toStdString(), declared.join(',').toStdString()) << t.sql.toStdString();
        // A command may change data. ROLLBACK TO undoes its changes but leaves the savepoint open,
        // so RELEASE must follow to remove it. Without this the next command would run on altered
        // tables.
        db.exec("SAVEPOINT command");
        const QStringList rows = db.sqlRows(t.sql, defaults);
        db.exec("ROLLBACK TO command");
        db.exec("RELEASE command");
        // A failed statement shows up as a row that starts with "ERROR". The check comes after the
        // RELEASE, so leaving here does not leave the savepoint open.
        for (const QString& row : rows)
            ASSERT_FALSE(row.startsWith(QLatin1String("ERROR"))) << row.toStdString() << "\n"
                                                                 << t.sql.toStdString();
        // Commands without parameters are left out, since nothing restricts their rows to none.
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
    // An unknown command gives a failure and an empty list. ASSERT_NE cannot stand here, because
    // it returns without a value and the lambda returns a list.
    auto run = [&](const char* command, const QVariantList& params) {
        const DECommand* c = DE::commandByName(QString::fromUtf8(command));
        EXPECT_NE(c, nullptr) << command;
        return c ? db.rows(c->statement(), params) : QStringList();
    };
    // The explorer commands take the id as a number, the table view commands below as text; both
    // forms must find survey 1.
    const QStringList surveys = run("TreeUntersuchung", {1});
    ASSERT_FALSE(surveys.isEmpty());
    EXPECT_TRUE(surveys.front().startsWith(QStringLiteral("1|1|Untersuchung 1996 (01/96)")))
        << surveys.front().toStdString();
    // Shows that survey 1 has sections at all, so that an empty result below points to the command
    // and not to the data.
    const QStringList sections = db.rows(QStringLiteral("SELECT ID FROM UHaltung WHERE UntersuchungID = 1"));
    ASSERT_FALSE(sections.isEmpty());
    EXPECT_FALSE(run("TreeUHaltung", {1}).isEmpty());
    EXPECT_FALSE(run("GridUHaltung", {QStringLiteral("1")}).isEmpty());
    EXPECT_FALSE(run("GridUntersuchung", {QStringLiteral("1")}).isEmpty());
    const QStringList counts = run("GridAnzahlHaltungenSchächte", {QStringLiteral("1")});
    // Must stop the test on a wrong count, because front() needs a row.
    ASSERT_EQ(counts.size(), 1);
    EXPECT_TRUE(counts.front().startsWith(QStringLiteral("0|1|"))) << counts.front().toStdString();
    for (const char* full :
         {"FullUntersuchungstagName", "FullInspektionstextName", "FullInspektionsText_SchachtName"}) {
        const QStringList names = run(full, {});
        EXPECT_FALSE(names.isEmpty()) << full;
        // The fields of a row are joined with '|', so this finds a NULL in a field after the
        // first.
        for (const QString& n : names)
            EXPECT_FALSE(n.contains(QStringLiteral("|NULL"))) << full << ": " << n.toStdString();
    }
}

// The names Jet gives the fields of a SELECT: an item's alias; a plain column's name, or
// "Table.Column" when two plain columns have one name; Expr1000, Expr1001, ... for the other
// expressions; for '*' the columns of the tables.
QStringList jetFieldNames(const QString& statement, JetSqlDb& db)
{
    using namespace jetsql::ast;
    // The expected names come from the syntax tree and the table columns, not from the translated
    // SQL. The statement must be a SELECT, or st.select has nothing to read.
    jetsql::Parser parser(statement);
    const Statement st = parser.parseStatement();
    // A UNION takes its field names from its first SELECT.
    const SelectCore& core = st.select->cores.front();
    // The tables of FROM by alias (or name), in order.
    std::vector<std::pair<QString, QString>> tables;
    std::vector<const Source*> pending;
    for (const auto& s : core.from)
        pending.push_back(s.get());
    // Replaces a join by its two sides at the front of the list, which keeps the tables in written
    // order: (A JOIN B) JOIN C becomes A JOIN B, C and then A, B, C. The pointers belong to st,
    // which outlives the loop.
    while (!pending.empty()) {
        const Source* s = pending.front();
        pending.erase(pending.begin());
        if (s->kind == Source::Kind::Join) {
            pending.insert(pending.begin(), {s->left.get(), s->right.get()});
        } else if (s->kind == Source::Kind::Table) {
            tables.emplace_back(s->alias.isEmpty() ? s->name : s->alias, s->name);
        }
    }
    auto columnsOf = [&](const QString& table) {
        return db.sqlRows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    };
    QHash<QString, int> plain;
    // Counts unaliased plain columns by folded name, so A.ID and B.ID make ID 2 and both get their
    // table in front. With A.ID AS X, B.ID the count is 1 and the second stays ID.
    for (const SelectItem& item : core.items)
        if (item.alias.isEmpty() && item.expr->kind == ExprKind::Name)
            ++plain[item.expr->text.toCaseFolded()];
    QStringList names;
    // Moves on only when it names an expression: Count(*), Name, Laenge * 2 gives Expr1000, Name,
    // Expr1001.
    int expr = 1000;
    for (const SelectItem& item : core.items) {
        const Expr& e = *item.expr;
        if (!item.alias.isEmpty())
            names << item.alias;
        else if (e.kind == ExprKind::Name)
            names << (plain.value(e.text.toCaseFolded()) > 1 ? e.qualifier + QLatin1Char('.') + e.text
                                                             : e.text);
        else if (e.kind == ExprKind::Star)
            for (const auto& [key, table] : tables) {
                // A bare '*' takes the columns of the tables in FROM; "a.*" takes those of the
                // table whose alias, or name if it has no alias, is a.
                if (e.qualifier.isEmpty() || e.qualifier.compare(key, Qt::CaseInsensitive) == 0)
                    names << columnsOf(table);
            }
        else
            names << QStringLiteral("Expr%1").arg(expr++);
    }
    return names;
}

// A copy of the sample project in the test's temporary folder.
QString sampleCopy()
{
    return copyOfProjectFile(sampleFile());
}

TEST(ProjectFile, EveryRecordsetOfTheCatalogueHasTheFieldNamesOfJet)
{
    const QString file = sampleCopy();
    // The connection runs the commands while db supplies the column names for '*', both on the
    // same copy.
    JetSqlDb db(file);
    auto conn = ado::Connection::create();
    conn->open(file);
    for (const DECommand& c : DE::commands()) {
        if (!c.hasRecordset())
            continue;
        SCOPED_TRACE(c.name.toStdString());
        QVariantList params;
        for (const DEParameter& p : c.parameters)
            params << p.defaultValue.value_or(QStringLiteral("0"));
        ado::RecordsetPtr rs;
        try {
            rs = conn->execute(c.statement(), params);
        } catch (const com::ComError& e) {
            ADD_FAILURE() << e.description().toStdString();
            continue;
        }
        if (!rs->isOpen())
            continue; // no SELECT
        QStringList fields;
        for (int i = 0; i < rs->fields().count(); ++i) {
            fields << rs->fields().item(i).name();
            // A colon would be the mark of a name SQLite made up itself, such as "ID:1".
            EXPECT_FALSE(fields.back().contains(QLatin1Char(':'))) << fields.back().toStdString();
        }
        // Case is folded because the expected names keep the spelling of the statement, while the
        // translation uses that of the database.
        EXPECT_EQ(fields.join(QStringLiteral(", ")).toCaseFolded().toStdString(),
                  jetFieldNames(c.statement(), db).join(QStringLiteral(", ")).toCaseFolded().toStdString());
    }
}

TEST(ProjectFile, ManholeObservationsAreFoundByIdInTheirFullNames)
{
    // The full names of manhole observations come out of a parenthesised join: Find "ID=n" on them
    // must find the row.
    const QString file = sampleCopy();
    auto conn = ado::Connection::create();
    conn->open(file);
    const DECommand* c = DE::commandByName(QStringLiteral("FullInspektionsText_SchachtName"));
    ASSERT_NE(c, nullptr);
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(c->statement(), conn);
    ASSERT_FALSE(rs->eof());
    // Takes the target from the last row, so that with more than one row a Find that stays where
    // it is cannot pass.
    rs->moveLast();
    const QVariant id = rs->value(QStringLiteral("ID"));
    const QString name = rs->value(QStringLiteral("FullName")).toString();
    // Find searches forward from the current row, so it has to start at the first one.
    rs->moveFirst();
    rs->find(QStringLiteral("ID=") + id.toString());
    // A forward Find without a match ends at EOF.
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(QStringLiteral("FullName")).toString(), name);
}

} // namespace
