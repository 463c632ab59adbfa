// The translation itself: parameter names and numbers, result column names, the statement kinds,
// the names as the database spells them, and the errors with their positions.
#include "JetSqlDb.h"

#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture object for each test, so a test starts with its own JetSqlDb and
// does not depend on what another one did.
class Translate : public ::testing::Test {
protected:
    JetSqlDb db;
};

// A name keeps the number of its first use, whatever its case and with or without '@', while a '?'
// gets a new number at each use. Here b is 1, a is 2, @B is 1 again and the two marks are 3 and 4.
TEST_F(Translate, ParametersAreNumberedByFirstUse)
{
    const auto t = db.translate(
        u("SELECT * FROM UHaltung WHERE Name = b AND ID = a OR ID = @B OR Laenge = ? OR Laenge = ?"));
    // The list has one entry per number, in number order; a '?' has no name and leaves an empty
    // string in its place.
    EXPECT_EQ(t.parameterNames, (QStringList{u("b"), u("a"), QString(), QString()}));
    EXPECT_TRUE(t.sql.contains(u("\"Name\" = ?1"))) << t.sql.toStdString();
    EXPECT_TRUE(t.sql.contains(u("\"ID\" = ?2"))) << t.sql.toStdString();
    EXPECT_TRUE(t.sql.contains(u("\"ID\" = ?1"))) << t.sql.toStdString();
    EXPECT_TRUE(t.sql.contains(u("\"Laenge\" = ?3"))) << t.sql.toStdString();
    EXPECT_TRUE(t.sql.contains(u("\"Laenge\" = ?4"))) << t.sql.toStdString();
}

TEST_F(Translate, ParameterOrderFollowsTheTextNotTheClauses)
{
    // The ON condition is written before the select list's parameter in the SQL, but comes later in
    // the statement text.
    const auto t = db.translate(
        u("SELECT Nz(UHaltung.Name, Ersatz) FROM UHaltung INNER JOIN Zustand ON Zustand.UHaltungID = "
          "UHaltung.ID AND Zustand.InspRichtung = Richtung WHERE UHaltung.ID = Nr"));
    // These three are not columns of the joined tables and so become parameters. The order matters
    // to a caller that passes its values as a list: Ersatz stands in the select list, Richtung in
    // the ON condition, Nr in the WHERE clause.
    EXPECT_EQ(t.parameterNames, (QStringList{u("Ersatz"), u("Richtung"), u("Nr")}));
}

// The PARAMETERS clause fixes the first numbers, whatever the order of use: Typ is used before Nr
// but stays second. Sonst is not declared and follows as the third.
TEST_F(Translate, DeclaredParametersComeFirst)
{
    const auto t = db.translate(u("PARAMETERS Nr Long, [Typ] Text (10); SELECT Name FROM UHaltung WHERE "
                                  "AnlagenTyp = Typ AND ID = Nr AND Name <> Sonst"));
    EXPECT_EQ(t.parameterNames, (QStringList{u("Nr"), u("Typ"), u("Sonst")}));
    // The leading PARAMETERS clause must not hide that the statement is a SELECT.
    EXPECT_TRUE(t.returnsRows);
}

TEST_F(Translate, ColumnOfAnotherTableIsAParameter)
{
    // Firma is a column of Untersuchungstag only: in a statement over Import it is a parameter, as in Jet.
    const auto t = db.translate(u("SELECT ID FROM Import WHERE Datei = Firma"));
    EXPECT_EQ(t.parameterNames, QStringList{u("Firma")});
}

TEST_F(Translate, NamesWithoutSchemaTablesFallBackToKnownColumnNames)
{
    // The table is added without columns and the column without a table, so the translator cannot
    // tell which table has FilmName. It still has to take the known name for a column and only the
    // unknown Gesucht for a parameter.
    jetsql::SchemaNames names;
    names.addTable(u("Film"));
    names.addColumn(u("FilmName"));
    const auto t = jetsql::translate(u("SELECT FilmName FROM Film WHERE FilmName = Gesucht"), names);
    EXPECT_EQ(t.parameterNames, QStringList{u("Gesucht")});
    EXPECT_EQ(t.sql, u("SELECT \"FilmName\" FROM \"Film\" WHERE (\"FilmName\" = ?1)"));
}

// The statements are translated but not run, so the tables stay as they are. SELECT ... INTO is
// the case to watch: it begins like a query but makes a table and gives no rows.
TEST_F(Translate, StatementKinds)
{
    struct Kind {
        const char* jet;
        bool rows;
    };
    const Kind kinds[] = {
        {"SELECT ID FROM UHaltung", true},
        {"SELECT Name FROM UHaltung UNION SELECT Name FROM USchacht", true},
        {"SELECT Name INTO Kopie FROM UHaltung", false},
        {"INSERT INTO Auswahl (ID, Name) VALUES (3, 'c')", false},
        {"UPDATE Auswahl SET Name = 'x'", false},
        {"DELETE * FROM Auswahl", false},
        {"ALTER TABLE Auswahl ADD COLUMN Farbe LONG", false},
    };
    for (const Kind& k : kinds)
        EXPECT_EQ(db.translate(u(k.jet)).returnsRows, k.rows) << k.jet;
}

// Names are looked up without regard to case and written in double quotes with the spelling of the
// schema, also where the statement names no table for a column. The '*' of a Jet DELETE is
// dropped, as SQLite's DELETE has no column list.
TEST_F(Translate, NamesAreWrittenAsTheDatabaseSpellsThem)
{
    EXPECT_EQ(db.translate(u("select uhaltung.name, [geändert] from uhaltung, KUERZEL")).sql,
              u("SELECT \"UHaltung\".\"Name\", \"Geändert\" FROM \"UHaltung\", \"Kuerzel\""));
    EXPECT_EQ(db.translate(u("DELETE * FROM auswahlhaltung WHERE auswahlid = 1")).sql,
              u("DELETE FROM \"AuswahlHaltung\" WHERE (\"AuswahlID\" = 1)"));
}

// ID is selected from two tables and keeps its table name; Name occurs once and loses it. The two
// unnamed expressions count up from Expr1000, and the alias L does not use up a number.
TEST_F(Translate, ResultColumnsAreNamedAsJetNamesThem)
{
    EXPECT_EQ(
        db.columnNames(
              u("SELECT Untersuchung.ID, UHaltung.ID, UHaltung.Name, Count(*), Laenge * 2, Laenge AS L FROM "
                "Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID GROUP BY "
                "Untersuchung.ID, UHaltung.ID, UHaltung.Name, Laenge"))
            .join('|')
            .toStdString(),
        (QStringList{u("Untersuchung.ID"), u("UHaltung.ID"), u("Name"), u("Expr1000"), u("Expr1001"), u("L")})
            .join('|')
            .toStdString());
    // A single plain column takes the spelling of the database, so inspektion.id comes out as ID.
    // An alias is kept as written, umlauts included.
    EXPECT_EQ(db.columnNames(u("SELECT Kuerzel.Kuerzel AS Kürzel, Inspektion.TmcMin AS [Min], inspektion.id "
                               "FROM Inspektion, Kuerzel"))
                  .join('|')
                  .toStdString(),
              (QStringList{u("Kürzel"), u("Min"), u("ID")}).join('|').toStdString());
}

TEST_F(Translate, RightJoinsAreLeftJoinsWithTheSameRowsAndColumns)
{
    // A right join is written as a left join with its sides swapped (SQLite plans it by index
    // lookups); the rows, and the columns of '*' in Jet's order, stay those of the right join.
    const struct {
        const char* jet;
        const char* names;
    } cases[] = {
        {"SELECT * FROM Import RIGHT JOIN Auswahl ON Import.ID = Auswahl.ID",
         "Import.ID|Datei|Datum|Auswahl.ID|Name|Bemerkung|AenderungDatum"},
        {"SELECT * FROM (Import INNER JOIN Auswahl ON Import.ID = Auswahl.ID) RIGHT JOIN AuswahlHaltung "
         "ON Auswahl.ID = AuswahlHaltung.AuswahlID",
         "Import.ID|Datei|Datum|Auswahl.ID|Name|Bemerkung|AenderungDatum|AuswahlID|HaltungID"},
        {"SELECT Import.Datei, AuswahlHaltung.HaltungID FROM Import INNER JOIN Auswahl ON Import.ID = "
         "Auswahl.ID RIGHT JOIN AuswahlHaltung ON Auswahl.ID = AuswahlHaltung.AuswahlID",
         "Datei|HaltungID"},
    };
    // The missing RIGHT JOIN shows that the sides were swapped, and the column names show that the
    // swap does not reach the result: a plain '*' over the swapped join would put the columns of
    // the right table first.
    for (const auto& c : cases) {
        const QString sql = db.translate(u(c.jet)).sql;
        EXPECT_FALSE(sql.contains(u("RIGHT JOIN"))) << sql.toStdString();
        EXPECT_EQ(db.columnNames(u(c.jet)).join('|').toStdString(), std::string(c.names)) << c.jet;
    }
    // The rows: every observation, with or without a code, as the right join gives them.
    EXPECT_EQ(db.rows(u("SELECT Inspektion.ID, Kuerzel.Kuerzel FROM Kuerzel RIGHT JOIN Inspektion ON "
                        "Kuerzel.ID = Inspektion.KuerzelID ORDER BY Inspektion.ID")),
              db.sqlRows(u("SELECT Inspektion.ID, Kuerzel.Kuerzel FROM Inspektion LEFT JOIN Kuerzel ON "
                           "Kuerzel.ID = Inspektion.KuerzelID ORDER BY Inspektion.ID")));
    // A join nested on the left side has to move as one unit. A row of AuswahlHaltung must come
    // out once even where the inner join finds no partner, so the count equals that of the table
    // alone.
    EXPECT_EQ(db.rows(u("SELECT Count(*) FROM (Import INNER JOIN Auswahl ON Import.ID = Auswahl.ID) "
                        "RIGHT JOIN AuswahlHaltung ON Auswahl.ID = AuswahlHaltung.AuswahlID")),
              db.sqlRows(u("SELECT Count(*) FROM AuswahlHaltung")));
}

// The cases put the nested join on the right side, around the whole FROM clause and under an
// alias. With a.* only the columns of Auswahl are selected, so its ID stays bare although Import
// has an ID too.
TEST_F(Translate, ColumnsOutOfParenthesisedJoinsHaveTheirJetNames)
{
    // SQLite names a column that comes out of a parenthesised join after the join's own columns
    // ("ID:1"); the translation names every column as Jet does.
    const struct {
        const char* jet;
        const char* names;
    } cases[] = {
        {"SELECT Zustand_Schacht.ID, Inspektion_Schacht.ID, Inspektion_Schacht.Stationierung, "
         "Kuerzel_Schacht.Langtext "
         "FROM Zustand_Schacht INNER JOIN (Kuerzel_Schacht RIGHT JOIN Inspektion_Schacht ON "
         "Kuerzel_Schacht.ID = "
         "Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID",
         "Zustand_Schacht.ID|Inspektion_Schacht.ID|Stationierung|Langtext"},
        {"SELECT Inspektion_Schacht.ID, [Kuerzel_Schacht].[Bewertbar] FROM Zustand_Schacht INNER JOIN "
         "(Kuerzel_Schacht "
         "RIGHT JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON "
         "Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID",
         "ID|Bewertbar"},
        {"SELECT * FROM Import INNER JOIN (Auswahl INNER JOIN AuswahlHaltung ON Auswahl.ID = "
         "AuswahlHaltung.AuswahlID) "
         "ON Import.ID = Auswahl.ID",
         "Import.ID|Datei|Datum|Auswahl.ID|Name|Bemerkung|AenderungDatum|AuswahlID|HaltungID"},
        {"SELECT a.*, AuswahlHaltung.HaltungID AS H FROM Import INNER JOIN (Auswahl AS a INNER JOIN "
         "AuswahlHaltung ON "
         "a.ID = AuswahlHaltung.AuswahlID) ON Import.ID = a.ID",
         "ID|Name|Bemerkung|AenderungDatum|H"},
        {"SELECT Datei, AuswahlID FROM ((Import INNER JOIN Auswahl ON Import.ID = Auswahl.ID) INNER JOIN "
         "AuswahlHaltung ON Auswahl.ID = AuswahlHaltung.AuswahlID)",
         "Datei|AuswahlID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.columnNames(u(c.jet)).join('|').toStdString(), std::string(c.names)) << c.jet;
    // The names are aliases of plain columns: the declared type still comes through.
    const QByteArray sql =
        db.translate(u("SELECT Import.Datum FROM Auswahl INNER JOIN (Import INNER JOIN "
                       "AuswahlHaltung ON Import.ID = AuswahlHaltung.AuswahlID) ON Auswahl.ID = "
                       "Import.ID"))
            .sql.toUtf8();
    // Column names and declared types can be read as soon as the statement is prepared, so it is
    // not stepped.
    sqlite3_stmt* st = nullptr;
    // Has to stop the test on failure, because the calls below need a prepared statement.
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
    EXPECT_STREQ(sqlite3_column_name(st, 0), "Datum");
    // SQLite reports a declared type only for a result column that refers directly to a table
    // column, also through a subquery. Any expression around Datum would lose it.
    EXPECT_STREQ(sqlite3_column_decltype(st, 0), "DATETIME");
    // A prepared statement belongs to its caller and has to be finalized before the connection can
    // close. The EXPECT checks above do not return, so this line is reached even when they fail.
    sqlite3_finalize(st);
}

TEST_F(Translate, DeclaredTypesOfColumnsSurviveForTheDataLayer)
{
    // Plain columns stay plain, so that sqlite3_column_decltype still tells their declared type.
    const QByteArray sql =
        db.translate(u("SELECT UtagDatum, Firma AS F, Firma & '' FROM Untersuchungstag")).sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.db(), sql.constData(), -1, &st, nullptr), SQLITE_OK);
    EXPECT_STREQ(sqlite3_column_decltype(st, 0), "DATETIME");
    // An alias does not make the column an expression, so F still has the type of Firma, with its
    // length.
    EXPECT_STREQ(sqlite3_column_decltype(st, 1), "VARCHAR(50)");
    // The concatenation is an expression and has no declared type: SQLite gives a null pointer,
    // which is compared as a pointer and not as text.
    EXPECT_EQ(sqlite3_column_decltype(st, 2), nullptr);
    sqlite3_finalize(st);
}

// Over a single table DISTINCTROW has no effect in Jet and is left out; over this join it becomes
// DISTINCT.
TEST_F(Translate, DistinctRow)
{
    EXPECT_TRUE(
        db.translate(u("SELECT DISTINCTROW Name FROM UHaltung")).sql.startsWith(u("SELECT \"Name\"")));
    EXPECT_TRUE(db.translate(u("SELECT DISTINCTROW UHaltung.Name FROM UHaltung INNER JOIN Zustand ON "
                               "UHaltung.ID = Zustand.UHaltungID"))
                    .sql.startsWith(u("SELECT DISTINCT ")));
}

// A text column is declared with COLLATE UNOCASE and brings that into a comparison by itself. The
// result of a function has no collation, and SQLite would compare it byte by byte, so the
// translation adds it: UCase(Name) gets it, the bare Name does not. The sum ID + 1 is a number and
// needs none.
TEST_F(Translate, TextComparisonsWithoutColumnGetTheCollation)
{
    EXPECT_EQ(db.translate(u("SELECT ID FROM UHaltung WHERE Name = 'x'")).sql,
              u("SELECT \"ID\" FROM \"UHaltung\" WHERE (\"Name\" = 'x')"));
    EXPECT_EQ(db.translate(u("SELECT ID FROM UHaltung WHERE UCase(Name) = ?")).sql,
              u("SELECT \"ID\" FROM \"UHaltung\" WHERE (jet_ucase(\"Name\") COLLATE UNOCASE = ?1)"));
    EXPECT_EQ(db.translate(u("SELECT ID FROM UHaltung WHERE ID + 1 = 2")).sql,
              u("SELECT \"ID\" FROM \"UHaltung\" WHERE ((\"ID\" + 1) = 2)"));
}

// SQLite's UPDATE and DELETE cannot take a join as their target. The join moves into a subquery
// that gives the rowid of the target rows, and for an UPDATE also the new values as __v1 and so
// on; the outer statement then finds its rows by rowid.
TEST_F(Translate, UpdateAndDeleteOverJoinsUseTheRowid)
{
    // SQLite allows no table name before a column in SET, so UHaltung.Laenge becomes plain
    // "Laenge".
    EXPECT_EQ(db.translate(u("UPDATE UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID SET "
                             "UHaltung.Laenge = Zustand.UnterLaenge"))
                  .sql,
              u("UPDATE \"UHaltung\" SET \"Laenge\" = \"__j\".\"__v1\" FROM (SELECT \"UHaltung\".rowid AS "
                "\"__rowid\", "
                "\"Zustand\".\"UnterLaenge\" AS \"__v1\" FROM \"UHaltung\" INNER JOIN \"Zustand\" ON "
                "(\"UHaltung\".\"ID\" = "
                "\"Zustand\".\"UHaltungID\")) AS \"__j\" WHERE \"UHaltung\".rowid = \"__j\".\"__rowid\""));
    // The "Zustand.*" names the table that loses rows; UHaltung only takes part in the condition.
    // With IN, a row that the join finds several times is deleted once.
    EXPECT_EQ(db.translate(u("DELETE Zustand.* FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = "
                             "Zustand.UHaltungID WHERE UHaltung.Name = 'h2'"))
                  .sql,
              u("DELETE FROM \"Zustand\" WHERE rowid IN (SELECT \"Zustand\".rowid FROM \"Zustand\" INNER "
                "JOIN \"UHaltung\" ON "
                "(\"UHaltung\".\"ID\" = \"Zustand\".\"UHaltungID\") WHERE (\"UHaltung\".\"Name\" = 'h2'))"));
}

// A size of -1 stands for a type written without a length: TEXT with 50 becomes VARCHAR(50), TEXT
// without one an unlimited TEXT, CHAR without one VARCHAR(255). The text types carry the collation
// in the declaration, on which comparisons with a bare column rely.
TEST_F(Translate, JetColumnTypes)
{
    const struct {
        const char* jet;
        int size;
        const char* sql;
    } types[] = {
        {"TEXT", 50, "VARCHAR(50) COLLATE UNOCASE"},
        {"Text", -1, "TEXT COLLATE UNOCASE"},
        {"CHAR", -1, "VARCHAR(255) COLLATE UNOCASE"},
        {"MEMO", -1, "TEXT COLLATE UNOCASE"},
        {"LONG", -1, "INTEGER"},
        {"INTEGER", -1, "INTEGER"},
        {"int", -1, "INTEGER"},
        {"SHORT", -1, "SMALLINT"},
        {"BYTE", -1, "TINYINT"},
        {"DOUBLE", -1, "DOUBLE"},
        {"SINGLE", -1, "REAL"},
        {"DATETIME", -1, "DATETIME"},
        {"YESNO", -1, "BOOLEAN"},
        {"BIT", -1, "BOOLEAN"},
        {"COUNTER", -1, "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"CURRENCY", -1, "CURRENCY"},
    };
    for (const auto& t : types)
        EXPECT_EQ(jetsql::declaredTypeOf(u(t.jet), t.size), u(t.sql)) << t.jet;
    // An unknown type is an error and is not passed on, since SQLite itself accepts nearly any
    // word as a column type.
    EXPECT_THROW(jetsql::declaredTypeOf(u("FANCY")), jetsql::TranslateError);
    EXPECT_EQ(db.translate(u("ALTER TABLE Auswahl ADD COLUMN Notiz TEXT(80) NOT NULL")).sql,
              u("ALTER TABLE \"Auswahl\" ADD COLUMN \"Notiz\" VARCHAR(80) COLLATE UNOCASE NOT NULL"));
    // The DEFAULT 0 comes from the ALTER TABLE translation and not from declaredTypeOf, which
    // gives plain BOOLEAN. With it, rows already in the table read 0 in the new column and not
    // NULL. The word COLUMN may be left out in the Jet text.
    EXPECT_EQ(db.translate(u("ALTER TABLE Auswahl ADD Fertig BIT")).sql,
              u("ALTER TABLE \"Auswahl\" ADD COLUMN \"Fertig\" BOOLEAN DEFAULT 0"));
    EXPECT_EQ(db.translate(u("ALTER TABLE Auswahl DROP COLUMN bemerkung")).sql,
              u("ALTER TABLE \"Auswahl\" DROP COLUMN \"Bemerkung\""));
}

// Goes the other way, from the declared type in the database to the kind of value. A length in
// parentheses does not matter, CURRENCY counts as a number, and an empty declaration gives
// Unknown.
TEST_F(Translate, ColumnTypesFromDeclarations)
{
    using jetsql::ColumnType;
    EXPECT_EQ(jetsql::columnTypeOf(u("VARCHAR(50)")), ColumnType::Text);
    EXPECT_EQ(jetsql::columnTypeOf(u("TEXT")), ColumnType::Text);
    EXPECT_EQ(jetsql::columnTypeOf(u("DATETIME")), ColumnType::Date);
    EXPECT_EQ(jetsql::columnTypeOf(u("BOOLEAN")), ColumnType::Boolean);
    EXPECT_EQ(jetsql::columnTypeOf(u("SMALLINT")), ColumnType::Number);
    EXPECT_EQ(jetsql::columnTypeOf(u("CURRENCY")), ColumnType::Number);
    EXPECT_EQ(jetsql::columnTypeOf(QString()), ColumnType::Unknown);
}

// Tables, views, columns and functions are found whatever the case of the name asked for. isColumn
// takes no table, so it tells whether the name is known as a column at all.
TEST_F(Translate, SchemaNamesFromTheDatabase)
{
    const jetsql::SchemaNames& n = db.names();
    EXPECT_TRUE(n.isTable(u("info-numzusatz")));
    EXPECT_TRUE(n.isTable(u("ANZAHLHALTUNGENPROUNTERSUCHUNG"))); // a view
    EXPECT_TRUE(n.isColumn(u("löschen")));
    EXPECT_FALSE(n.isColumn(u("ParParentId")));
    // Has to stop the test when the view is unknown, because the next line dereferences the
    // result.
    ASSERT_TRUE(n.table(u("anzahlschaechteprountersuchung")));
    // The columns of a table are looked up here by their lower-case names, as in "utagdatum" for
    // UtagDatum.
    EXPECT_TRUE(n.table(u("AnzahlSchaechteProUntersuchung"))->columns.contains(u("anzahl")));
    EXPECT_EQ(n.table(u("untersuchungstag"))->columns.value(u("utagdatum")).type, jetsql::ColumnType::Date);
    EXPECT_TRUE(n.isSqliteFunction(u("LOWER")));
    // Functions with the jet_ prefix are not part of SQLite but are known in the same way as its
    // built-in LOWER.
    EXPECT_TRUE(n.isSqliteFunction(u("jet_mid")));
    EXPECT_FALSE(n.isSqliteFunction(u("Foo")));
}

// The translator lets an unknown table name through, and SQLite reports it when the statement is
// prepared. The helper turns that error into a single row that starts with "ERROR".
TEST_F(Translate, UnknownTableTranslatesAndFailsInSqlite)
{
    const QStringList rows = db.rows(u("SELECT * FROM Gibtsnicht"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.front().startsWith(u("ERROR: no such table")));
}

// SQLite may take a double-quoted name that fits no column for a text literal, and a misspelt
// column would then give its own name as a value. It does not do so for a name with a table in
// front, so Q.Bogus has to keep its qualifier in the SQL.
TEST_F(Translate, UnknownQualifiedColumnFailsInsteadOfBecomingText)
{
    const QStringList rows = db.rows(u("SELECT Q.Bogus FROM UHaltung AS Q"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.front().startsWith(u("ERROR: no such column"))) << rows.front().toStdString();
}

// The character U+FFFF inside a text literal must not be taken for a parameter. The second
// statement puts the digit 1 between two of them; it must give no parameter and return the three
// characters unchanged.
TEST_F(Translate, ParameterMarkInTextLiteralStaysText)
{
    // The text on the left has an a and a b that the literal on the right lacks, so the comparison
    // is false, which comes out as 0.
    EXPECT_EQ(db.rows(u("SELECT 'a' & Chr(65535) & 'b' = '") + QChar(0xFFFF) + u("'")), QStringList{u("0")});
    const auto t = db.translate(u("SELECT '") + QChar(0xFFFF) + u("1") + QChar(0xFFFF) + u("'"));
    EXPECT_TRUE(t.parameterNames.isEmpty());
    EXPECT_EQ(db.sqlRows(t.sql), QStringList{QChar(0xFFFF) + u("1") + QChar(0xFFFF)});
}

// One faulty statement, the place where the error is reported and a part of its message. The
// message is searched for and not compared as a whole, so a fragment such as "TRANSFORM" is
// enough.
struct ErrorCase {
    const char* jet;
    int position; // 0-based
    const char* message;
};

// The position is that of the faulty part and not where reading stopped: the open literal 'abc is
// reported at its opening quote, 39, and a wrong argument count at the function name, 7. When the
// statement ends too early, as after LIKE, it is the length of the text, 41.
TEST_F(Translate, ErrorsNameThePosition)
{
    const ErrorCase cases[] = {
        {"", 0, "empty statement"},
        {"SELECT FROM UHaltung", 7, "expected an expression, found the keyword FROM"},
        {"SELECT Name FROM UHaltung WHERE Name = 'abc", 39, "unterminated text literal"},
        {"SELECT [Name FROM UHaltung", 7, "unclosed '['"},
        {"SELECT Foo(1) FROM UHaltung", 7, "unknown function 'Foo'"},
        {"SELECT Mid('a') FROM UHaltung", 7, "Mid takes 2 to 3 arguments, not 1"},
        {"SELECT ID FROM UHaltung WHERE BewertDatum > #31/02/2007#", 44, "invalid date literal #31/02/2007#"},
        {"SELECT 96_01 FROM Art_Schutzzone", 7, "a name must not begin with a digit"},
        {"SELECT 1 2", 9, "unexpected text after the end of the statement"},
        {"TRANSFORM Count(ID) SELECT Name FROM UHaltung GROUP BY Name PIVOT Typ", 0, "TRANSFORM"},
        {"SELECT TOP 10 PERCENT Name FROM UHaltung", 14, "TOP ... PERCENT is not supported"},
        {"SELECT Name FROM UHaltung WHERE Name LIKE", 41, "expected an expression"},
        {"SELECT (Name FROM UHaltung", 13, "expected ')'"},
        {"DELETE FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID", 21,
         "must name the table"},
        {"UPDATE UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID SET UHaltung.Name = 'x', "
         "Zustand.Bemerkung = 'y'",
         96, "one table only"},
        {"ALTER TABLE Auswahl ADD Farbe FANCY", 24, "unknown column type 'FANCY'"},
        {"ALTER TABLE Auswahl ADD Nr COUNTER", 24, "COUNTER column cannot be added"},
        {"ALTER TABLE Auswahl ALTER COLUMN Name TEXT(10)", 20, "ALTER COLUMN is not supported"},
        {"SELECT Name FROM UHaltung, UHaltung", 27, "stands twice in FROM"},
        {"SELECT Name FROM UHaltung WHERE Name = \"x", 39, "unterminated text literal"},
        {"SELECT #05/03/2007 FROM UHaltung", 7, "unterminated date literal"},
        {"SELECT Name ~ 1 FROM UHaltung", 12, "unexpected character '~'"},
    };
    for (const ErrorCase& c : cases) {
        try {
            db.translate(u(c.jet));
            // Reached only when translate does not throw. ADD_FAILURE lets the remaining cases
            // run, where FAIL would leave the test.
            ADD_FAILURE() << "no error for: " << c.jet;
        } catch (const jetsql::TranslateError& e) {
            EXPECT_EQ(e.position(), c.position) << c.jet << "\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.jet << "\n" << e.what();
            // The exception counts from 0 but its message from 1: position 7 reads "at position
            // 8".
            EXPECT_NE(std::string(e.what()).find("at position " + std::to_string(c.position + 1)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(Translate, ErrorPositionGivesLineAndColumn)
{
    try {
        // The error belongs to the start of Mid. In the third line "WHERE Name = " takes 13
        // characters, so Mid stands in column 14; line and column both count from 1, and the
        // column starts again after a line break.
        db.translate(u("SELECT Name\nFROM UHaltung\nWHERE Name = Mid()"));
        FAIL() << "no error";
    } catch (const jetsql::TranslateError& e) {
        EXPECT_NE(std::string(e.what()).find("(line 3, column 14)"), std::string::npos) << e.what();
    }
}

} // namespace

namespace {

// Translates a condition without a SELECT around it. The table name given with it decides which
// names are columns, and it is found whatever its case; Nr is not a column of FehlerLog and
// becomes ?1.
TEST_F(Translate, ConditionAlone)
{
    const auto t =
        jetsql::translateCondition(u("[Datum] >= #05/03/2007 14:07:09# AND Quelle LIKE 'b*' OR Nummer = Nr"),
                                   db.names(), u("fehlerlog"));
    // The date is read with the day first, so 05/03/2007 becomes 2007-03-05. AND binds tighter
    // than OR, which the added parentheses spell out, and the pattern keeps its Jet wildcard '*'.
    EXPECT_EQ(t.sql,
              u("(((\"Datum\" >= '2007-03-05 14:07:09') AND (\"Quelle\" LIKE 'b*')) OR (\"Nummer\" = ?1))"));
    EXPECT_EQ(t.parameterNames, QStringList{u("Nr")});
    // The result has to fit behind a WHERE of the caller's own. With 104 bound to ?1, row 104
    // passes through the right side of the OR, while 102 can only pass through the date and the
    // LIKE on the left.
    EXPECT_EQ(db.sqlRows(u("SELECT Nummer FROM FehlerLog WHERE ") + t.sql + u(" ORDER BY Nummer"), {104}),
              (QStringList{u("102"), u("104")}));
    // The columns of a query, made known under a name of their own.
    jetsql::SchemaNames names = db.names();
    // Works on a copy of the names, so the schema of db does not learn the table q. The spelling
    // given here is the one written into the SQL, although the condition uses lower case.
    names.addColumn(u("q"), u("Letzte Änderung"), u("DATETIME"));
    EXPECT_EQ(jetsql::translateCondition(u("[letzte änderung] Is Null"), names, u("q")).sql,
              u("(\"Letzte Änderung\" IS NULL)"));
    // A condition must be complete and must be the whole text: a missing operand throws, and so
    // does an ORDER BY behind a valid condition.
    EXPECT_THROW(jetsql::translateCondition(u("Nummer ="), db.names(), u("FehlerLog")),
                 jetsql::TranslateError);
    EXPECT_THROW(jetsql::translateCondition(u("Nummer = 1 ORDER BY Nummer"), db.names(), u("FehlerLog")),
                 jetsql::TranslateError);
}

} // namespace
