// The builder of project files: loading by column names, typed values, reported errors, and the
// same bytes from the same inputs.
#include "ProjectBuilder.h"
#include "ProjectDb.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace projectfiles;
using projectbuilder::BuildError;
using projectbuilder::BuildOptions;

namespace {

// The scripts of the real schema, so the rows in these tests meet the declared column types, keys
// and parents of a project file.
QString schemaFolder()
{
    return QDir(templateSource()).filePath(QStringLiteral("schema"));
}

// A folder holding the given row files.
QString rowFolder(const QString& name, const QList<std::pair<QString, QByteArray>>& files)
{
    QDir dir(testenv::makeTempSubdir(name));
    // Cases that pass the same name use the same folder. A file left there by the case before
    // would be loaded as well and could raise its own error first.
    for (const QString& f : dir.entryList(QDir::Files))
        dir.remove(f);
    for (const auto& [file, content] : files) {
        // The file is closed when it goes out of scope at the end of each pass, so the content is
        // on disk before a build reads it.
        QFile out(dir.filePath(file));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    return dir.path();
}

// A file that cannot be opened is reported but still yields an empty array, so a caller that
// compares two results must rule out empty ones itself.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

} // namespace

TEST(Builder, TheSameInputsGiveTheSameFile)
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("determinism"));
    BuildOptions options;
    options.schemaFolders = {schemaFolder()};
    // The flag tells whether rows may replace earlier ones. With false, a key that is already
    // taken is an error; with true, the later row wins.
    options.rowSources = {{QDir(templateSource()).filePath("reference"), false},
                          {QDir(templateSource()).filePath("rows"), false}};
    options.output = QDir(dir).filePath("a.fq7");
    projectbuilder::build(options);
    // Only the output name differs between the two builds, so a name that found its way into the
    // bytes would show up below.
    options.output = QDir(dir).filePath("b.fq7");
    projectbuilder::build(options);
    const QByteArray a = readAll(QDir(dir).filePath("a.fq7"));
    // Two empty arrays would compare equal.
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, readAll(QDir(dir).filePath("b.fq7")));
    // The template of the program folder is built from the same inputs.
    EXPECT_EQ(a, readAll(templatePath()));
}

TEST(Builder, ReportsTheFileLineAndColumnOfABadRow)
{
    const struct {
        const char* name;
        const char* file;
        QByteArray content;
        int line;
        // The number of the field, not of the character: "Farbton" is the third name in its header
        // and gives 3. It is 0 where the row as a whole is refused, as for a wrong field count, a
        // duplicate key or a missing parent.
        int column;
        // A part of the expected text, because the full message may hold more, such as the name of
        // the table.
        const char* message;
    } cases[] = {
        {"unknown table", "Nirgends.csv", "ID\n1\n", 0, 0, "no table \"Nirgends\""},
        {"unknown column", "Kuerzel.csv", "ID,Version,Farbton\n1,1,3\n", 1, 3, "has no column \"Farbton\""},
        {"not a whole number", "Kuerzel.csv", "ID,Version\n1,1\n2,eins\n", 3, 2, "is not a whole number"},
        {"not a Boolean", "Kuerzel.csv", "ID,Steuer\n1,1\n", 2, 2, "is not a Boolean"},
        {"field count", "Art_Medium.csv", "ID,P2006D\n1,1,5\n", 2, 0, "3 fields where the header has 2"},
        {"decimal comma", "Art_Medium.csv", "ID,P2006D\n1,\"1,5\"\n", 2, 2, "is not a number"},
        {"not a date", "Import.csv", "ID,Datum\n1,2024-13-01\n", 2, 2, "is not a date"},
        {"duplicate key", "Art_Regelwerk.csv", "Id,Bezeichnung\n1,a\n1,b\n", 3, 0,
         "UNIQUE constraint failed"},
        {"missing parent", "Untersuchung.csv", "ID,LiegenID,Name\n1,5,U\n", 2, 0, "does not exist"},
        {"open quote", "Kuerzel.csv", "ID,Langtext\n1,\"abc\n", 2, 2, "quoted field is not closed"},
        {"quote in field", "Kuerzel.csv", "ID,Langtext\n1,ab\"c\n", 2, 2, "quote inside an unquoted field"},
        {"column twice", "Kuerzel.csv", "ID,Kuerzel,kuerzel\n", 1, 3, "named twice"},
    };
    for (const auto& c : cases) {
        // All cases fail at the same source lines, so the trace is what tells them apart.
        SCOPED_TRACE(c.name);
        const QString rows =
            rowFolder(QStringLiteral("bad-rows"), {{QString::fromLatin1(c.file), c.content}});
        BuildOptions options;
        options.schemaFolders = {schemaFolder()};
        options.rowSources = {{rows, false}};
        options.output = QDir(testenv::tempDir()).filePath("bad.fq7");
        try {
            projectbuilder::build(options);
            ADD_FAILURE() << "no error";
        } catch (const BuildError& e) {
            EXPECT_TRUE(e.file().endsWith(QString::fromLatin1(c.file))) << e.what();
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_EQ(e.column(), c.column) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.message))) << e.what();
        }
        // Neither the result nor the temporary file beside it may remain. The cases share this
        // path, so a leftover could also make later cases fail.
        EXPECT_FALSE(QFile::exists(options.output));
        EXPECT_FALSE(QFile::exists(options.output + ".tmp"));
    }
}

TEST(Builder, AFailedBuildLeavesThePreviousFile)
{
    const QString out = QDir(testenv::tempDir()).filePath("kept.fq7");
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous");
    // Closing writes the buffered text out; before that the builder could meet an empty file.
    f.close();
    BuildOptions options;
    options.schemaFolders = {schemaFolder()};
    // The header alone is enough to fail: an unknown column is an error even when no record
    // follows.
    options.rowSources = {{rowFolder("kept-rows", {{"Kuerzel.csv", "ID,Unbekannt\n"}}), false}};
    options.output = out;
    EXPECT_THROW(projectbuilder::build(options), BuildError);
    EXPECT_EQ(readAll(out), QByteArray("previous"));
}

TEST(Builder, ReadsQuotedFieldsAndTypesValuesByTheDeclaredColumnType)
{
    // A byte order mark, CRLF line ends and a blank line must leave no trace in the data, while a
    // comma, a doubled quote and a line break inside quotes belong to the value.
    const QByteArray kuerzel = "\xEF\xBB\xBF"
                               "ID,Version,Kuerzel,Langtext,Steuer,Bemerkung\r\n"
                               "7,1,\"A,B\",\"sagt \"\"hallo\"\"\",-1,\r\n"
                               "8,2,X,\"zwei\nZeilen\",0,\"\"\r\n"
                               "\r\n"
                               "9,3,0601,Ä Ö Ü ß,,ok\r\n";
    const QByteArray import = "ID,Datei,Datum\n1,a.txt,2024-01-15\n2,b.txt,2024-01-15T10:20:30.500\n"
                              "3,c.txt,2024-01-15 10:20:30.000\n";
    // The file import.csv fills the table that the query below calls Import, so the case of a file
    // name does not matter.
    const QString rows = rowFolder("typed-rows", {{"Kuerzel.csv", kuerzel}, {"import.csv", import}});
    BuildOptions options;
    options.schemaFolders = {schemaFolder()};
    options.rowSources = {{rows, false}};
    options.output = QDir(testenv::tempDir()).filePath("typed.fq7");
    projectbuilder::build(options);

    ProjectDb db(options.output, true);
    // An empty field becomes Null whether quoted or not, and an empty Steuer is Null, not 0. True
    // keeps its stored form -1.
    EXPECT_EQ(db.rows("SELECT ID, Version, Kuerzel, Langtext, Steuer, Bemerkung FROM Kuerzel ORDER BY ID"),
              QList<QVariantList>({{7, 1, "A,B", "sagt \"hallo\"", -1, QVariant()},
                                   {8, 2, "X", "zwei\nZeilen", 0, QVariant()},
                                   {9, 3, "0601", "Ä Ö Ü ß", QVariant(), "ok"}}));
    // As a number, 0601 would lose its leading zero.
    EXPECT_EQ(db.value("SELECT typeof(Kuerzel) FROM Kuerzel WHERE ID = 9").toString(), "text");
    // Dates are stored in one form: a missing time becomes midnight, the T becomes a space, and
    // milliseconds stay only when they are not zero, so .500 is kept and .000 is dropped.
    EXPECT_EQ(
        db.rows("SELECT Datum FROM Import ORDER BY ID"),
        QList<QVariantList>({{"2024-01-15 00:00:00"}, {"2024-01-15 10:20:30.500"}, {"2024-01-15 10:20:30"}}));
}

TEST(Builder, ErrorsOfARecordAfterAMultiLineFieldNameItsOwnLine)
{
    const QString rows = rowFolder("lines", {{"Kuerzel.csv", "ID,Langtext\n1,\"a\nb\nc\"\nzwei,x\n"}});
    BuildOptions options;
    options.schemaFolders = {schemaFolder()};
    options.rowSources = {{rows, false}};
    options.output = QDir(testenv::tempDir()).filePath("lines.fq7");
    try {
        projectbuilder::build(options);
        ADD_FAILURE() << "no error";
    } catch (const BuildError& e) {
        EXPECT_EQ(e.line(), 5) << e.what();
        EXPECT_EQ(e.column(), 1) << e.what();
    }
}

TEST(Builder, ReplacingRowsOverridesRowsOfTheSameKey)
{
    const QString base = rowFolder("base-rows", {{"Art_Regelwerk.csv", "Id,Bezeichnung\n1,alt\n2,zwei\n"}});
    const QString over = rowFolder("over-rows", {{"Art_Regelwerk.csv", "Id,Bezeichnung\n1,neu\n"}});
    BuildOptions options;
    options.schemaFolders = {schemaFolder()};
    // Sources are loaded in the order of the list, so the replacing one has to follow the base. A
    // folder that does not exist counts as a source without rows.
    options.rowSources = {
        {base, false}, {over, true}, {QDir(testenv::tempDir()).filePath("does-not-exist"), false}};
    options.output = QDir(testenv::tempDir()).filePath("replace.fq7");
    projectbuilder::build(options);
    ProjectDb db(options.output, true);
    // Replacement goes by key, not by table: row 2 has no counterpart in the second source and
    // stays.
    EXPECT_EQ(db.rows("SELECT Id, Bezeichnung FROM Art_Regelwerk ORDER BY Id"),
              QList<QVariantList>({{1, "neu"}, {2, "zwei"}}));
}

TEST(Builder, ASchemaErrorNamesTheScriptAndLine)
{
    const QString dir = testenv::makeTempSubdir("bad-schema");
    QFile f(QDir(dir).filePath("10_a.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("CREATE TABLE A (ID INTEGER);\n\n-- a comment\nCREATE TABLE B (ID INTEGER,);\n");
    f.close();
    BuildOptions options;
    options.schemaFolders = {dir};
    options.output = QDir(testenv::tempDir()).filePath("schema.fq7");
    try {
        projectbuilder::build(options);
        ADD_FAILURE() << "no error";
    } catch (const BuildError& e) {
        EXPECT_TRUE(e.file().endsWith("10_a.sql"));
        EXPECT_EQ(e.line(), 4) << e.what();
    }
}
