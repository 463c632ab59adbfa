// The schema of the template: tables, the columns the modules use, declared types, column
// positions that readers rely on, keys, relations and indexes.
#include "ProjectDb.h"

#include "TestEnv.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace projectfiles;

namespace {

QString findName(const QStringList& names, const QString& wanted)
{
    for (const QString& n : names)
        if (n.toCaseFolded() == wanted.toCaseFolded())
            return n;
    return {};
}

// Compared in both directions and with exact case, so a table added to the template has to be
// added here as well, in the same spelling (Isbau96BewertungVorlHZahl has no y, for instance).
const QStringList kTables = {
    // survey data
    "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung", "Zustand", "Inspektion", "USchacht",
    "Zustand_Schacht", "Inspektion_Schacht", "Film", "FilmObjekt", "FilmOffsets", "Auswahl", "AuswahlHaltung",
    "Import", "Handeingabe", "FehlerLog", "Variablen", "TabellenID",
    // code catalogues and code information
    "Kuerzel", "Kuerzel_Schacht", "KuerzelGruppe", "KuerzelInfo", "Info-NumZusatz", "Info-NumZusatzSchacht",
    "Textzusatz_Schacht", "Untersuchungsart", "Isybau96BewertungTypLaenge",
    // lists of allowed values
    "Art_Profil", "Art_Kanal", "Art_Material", "Art_Innenschutz", "Art_Medium", "Art_Schutzzone",
    "Art_Untergrund", "Art_Grundwasserstand", "Art_HerkunftMaterial", "Art_Auskleidung",
    "Art_FeststellungBAKZ", "Art_FeststellungBALZ", "Art_FeststellungDAKZ", "Art_FeststellungDALZ",
    "Art_Anlagentyp", "Art_Kodiersystem", "Art_Regelwerk", "Art_Auftragsart", "Art_Inspektionszweck",
    "Art_AbwBesPflicht", "Art_Zustaendigkeit", "Art_KnotenTyp", "Art_HerkunftProfil", "Art_Wetter",
    "Art_Wasserhaltung", "Art_VideoSpeichermedium", "Art_Inspektionsart", "Art_BezugspunktLage",
    "Art_BezugspunktHorizontal", "Art_BezugspunktVertikal", "Art_VideoAblReferenz", "Art_GrundAbbruch",
    "Art_Schachtbereich", "Art_Objekt",
    // rating tables
    "Isybau96BewertungMatrix", "Isybau01BewertungsMatrix", "Isbau96BewertungVorlHZahl",
    "Isybau96BewertungEndglHZahl", "Isybau96BewertungSchadenslaenge", "Isybau96BewertungSchadensdichte",
    "Isybau96SBewertungMatrix", "Isybau01SBewertungsMatrix", "Isbau96SBewertungVorlSZahl",
    "Isybau96SBewertungEndglSZahl", "Isybau06BewertungsMatrixB", "Isybau06BewertungsMatrixS",
    "Isybau06BewertungsMatrixD", "Isybau06SBewertungsMatrixB", "Isybau06SBewertungsMatrixS",
    "Isybau06SBewertungsMatrixD"};

// GoogleTest builds a new fixture object for each TEST_F, so every case opens the template itself
// and shares no connection with another.
class SchemaTest : public ::testing::Test {
protected:
    ProjectDb db{templatePath(), true};
};

} // namespace

TEST_F(SchemaTest, HoldsEveryTableAndNoOther)
{
    const QStringList tables = db.tables();
    // EXPECT instead of ASSERT lets one run report all differences; the second loop finds tables
    // that the template has and kTables does not.
    for (const QString& t : kTables)
        EXPECT_TRUE(tables.contains(t)) << "missing table " << t.toStdString();
    for (const QString& t : tables)
        EXPECT_TRUE(kTables.contains(t)) << "unexpected table " << t.toStdString();
}

TEST_F(SchemaTest, HoldsEveryColumnThatTheModulesUse)
{
    // The list has one Table.Column entry per line; blank lines and lines starting with # are
    // skipped.
    QFile f(testenv::fixture(QStringLiteral("schema/used_columns.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList tables = db.tables();
    int checked = 0;
    QStringList missing;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Splits at the last dot: "Info-NumZusatz.Kuerzel" gives the table "Info-NumZusatz" and
        // the column "Kuerzel". The assertion below stops at a line without a dot (-1) and at one
        // with nothing before its dot (0).
        const qsizetype dot = line.lastIndexOf(QLatin1Char('.'));
        ASSERT_GT(dot, 0) << line.toStdString();
        // Both lookups disregard case, as SQLite does for table and column names, so an entry may
        // be spelled as its module spells it. The columns are asked for only when the table was
        // found.
        const QString table = findName(tables, line.left(dot));
        if (table.isEmpty() || findName(db.columns(table), line.mid(dot + 1)).isEmpty())
            missing.append(line);
        // Counts missing entries too, so the number tells how much of the list was read and not
        // how much of it matched.
        ++checked;
    }
    // Without this lower limit an emptied or cut-off list would pass, because nothing in it could
    // be missing. Exactly 400 entries still fail.
    EXPECT_GT(checked, 400);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(SchemaTest, DeclaresOnlyTheTypesTheDataLayerMaps)
{
    // The pattern is anchored and regards case: "VARCHAR(50)" passes, while "VARCHAR",
    // "varchar(50)" and "VARCHAR(50) " do not.
    static const QRegularExpression allowed(QStringLiteral(
        "^(VARCHAR\\(\\d+\\)|TEXT|INTEGER|SMALLINT|TINYINT|DOUBLE|REAL|BOOLEAN|DATETIME|CURRENCY)$"));
    for (const QString& table : db.tables()) {
        for (const QString& column : db.columns(table)) {
            const QString type = db.declaredType(table, column);
            EXPECT_TRUE(allowed.match(type).hasMatch())
                << table.toStdString() << "." << column.toStdString() << ": " << type.toStdString();
            // Text columns must name the collation UNOCASE, which makes their comparisons
            // disregard case; all other types must keep SQLite's default, BINARY. A new text
            // column declared without the collation fails here even if its type is right.
            const bool isText = type.startsWith(QStringLiteral("VARCHAR")) || type == QStringLiteral("TEXT");
            EXPECT_EQ(db.collation(table, column),
                      isText ? QStringLiteral("UNOCASE") : QStringLiteral("BINARY"))
                << table.toStdString() << "." << column.toStdString();
        }
    }
}

// SQLite stores texts longer than a VARCHAR(n) declares, so this compares the declarations and
// does not try to store anything. The two digits of StreckenschadenNr, for example, are what the
// numbers 10 to 99 need.
TEST_F(SchemaTest, TextColumnsHaveTheLengthsThatTheirUsersRelyOn)
{
    const struct {
        const char* table;
        const char* column;
        const char* type;
    } cases[] = {
        {"Auswahl", "Name", "VARCHAR(50)"},
        {"Auswahl", "Bemerkung", "VARCHAR(255)"},
        {"Inspektion_Schacht", "BildDatei", "VARCHAR(255)"},
        {"Inspektion_Schacht", "StreckenschadenNr", "VARCHAR(2)"},
        {"Inspektion", "StreckenschadenNr", "VARCHAR(2)"},
        {"Inspektion", "Streckenschaden", "VARCHAR(1)"},
        {"Film", "Filmpfad", "VARCHAR(255)"},
        {"Film", "FilmName", "VARCHAR(255)"},
        {"Film", "Videoablagereferenz", "VARCHAR(10)"},
        {"Untersuchung", "VersionsNr", "VARCHAR(4)"},
        {"Zustand", "InspRichtung", "VARCHAR(1)"},
        {"FehlerLog", "Fehlerbeschreibung", "VARCHAR(255)"},
        {"FehlerLog", "Quelle", "VARCHAR(255)"},
        {"Liegenschaft", "Liegenschaft", "VARCHAR(40)"},
        {"UHaltung", "Name", "VARCHAR(30)"},
        {"USchacht", "Name", "VARCHAR(30)"},
        {"Zustand", "VKassetteNr", "VARCHAR(30)"},
        {"Inspektion", "BildNummer", "VARCHAR(20)"},
        {"Inspektion", "TextZusatz1", "VARCHAR(30)"},
        {"Inspektion", "QZustandSanierung", "VARCHAR(4)"},
        {"Inspektion", "BezSanierung", "VARCHAR(5)"},
    };
    // Table and column go into the failure message because all cases share this one expectation.
    for (const auto& c : cases)
        EXPECT_EQ(db.declaredType(c.table, c.column), QString::fromLatin1(c.type))
            << c.table << "." << c.column;
}

// Positions count from 0 in the order of declaration, so position 2 is the third column. Inserting
// a column before a listed one shifts it and fails here, even though every name still exists; a
// column added at the end does no harm.
TEST_F(SchemaTest, ColumnsReadByPositionStandWhereTheirReadersExpectThem)
{
    struct Pos {
        const char* table;
        int position;
        const char* column;
    };
    // In both tables the name comes third.
    QList<Pos> cases = {{"UHaltung", 2, "Name"}, {"USchacht", 2, "Name"}};
    // The section matrices of 1996 and 2001 share one layout for these columns. The pointer t may
    // be kept in cases after the loop because it points to a string literal, which lives as long
    // as the program.
    for (const char* t : {"Isybau96BewertungMatrix", "Isybau01BewertungsMatrix"}) {
        cases += {{t, 1, "Stelle1"},       {t, 2, "Stelle2"}, {t, 3, "Stelle3"}, {t, 4, "Stelle4"},
                  {t, 5, "Schadenklasse"}, {t, 6, "Grenze1"}, {t, 7, "Grenze2"}, {t, 8, "Grenze3"},
                  {t, 9, "Grenze4"},       {t, 10, "Grenze5"}};
    }
    // The manhole matrices of the same years have a layout of their own: Kuerzel stands where the
    // section matrices have Stelle1, and five class columns follow klassedirekt.
    for (const char* t : {"Isybau96SBewertungMatrix", "Isybau01SBewertungsMatrix"}) {
        cases += {{t, 1, "Kuerzel"}, {t, 2, "NumZusatz"}, {t, 3, "klassedirekt"}, {t, 4, "Klasse1"},
                  {t, 5, "Klasse2"}, {t, 6, "Klasse3"},   {t, 7, "Klasse4"},      {t, 8, "Klasse5"}};
    }
    // All 2006 matrices, for sections and manholes alike, agree in positions 1 to 9, so one set of
    // cases covers them.
    for (const char* t :
         {"Isybau06BewertungsMatrixB", "Isybau06BewertungsMatrixS", "Isybau06BewertungsMatrixD",
          "Isybau06SBewertungsMatrixB", "Isybau06SBewertungsMatrixS", "Isybau06SBewertungsMatrixD"}) {
        cases += {{t, 1, "Kode"},        {t, 2, "Char1"},   {t, 3, "Char2"},
                  {t, 4, "Reihenfolge"}, {t, 5, "Grenze1"}, {t, 6, "Grenze2"},
                  {t, 7, "Grenze3"},     {t, 8, "Grenze4"}, {t, 9, "Grenze5"}};
    }
    for (const Pos& c : cases) {
        const QStringList cols = db.columns(QString::fromLatin1(c.table));
        // Stops before at() would read past the end: a table of 9 columns has positions 0 to 8, so
        // position 9 needs at least 10.
        ASSERT_GT(cols.size(), c.position) << c.table;
        // Compared with exact case, unlike the lookups through findName.
        EXPECT_EQ(cols.at(c.position), QString::fromLatin1(c.column))
            << c.table << " position " << c.position;
    }
    // The limits are numbers and the text-supplement classes of the manhole matrices are texts.
    EXPECT_EQ(db.declaredType("Isybau96BewertungMatrix", "Grenze1"), "DOUBLE");
    // One column of each kind of matrix stands for the others here; their types are held to the
    // permitted set by DeclaresOnlyTheTypesTheDataLayerMaps.
    EXPECT_EQ(db.declaredType("Isybau06SBewertungsMatrixD", "Grenze5"), "DOUBLE");
    EXPECT_TRUE(db.declaredType("Isybau01SBewertungsMatrix", "Klasse1").startsWith("VARCHAR"));
    // The 2001 matrix carries the characteristic-value marker, the manhole 2006 matrices the area.
    EXPECT_TRUE(db.columns("Isybau01BewertungsMatrix").contains("2NumZusatz"));
    EXPECT_TRUE(db.columns("Isybau06SBewertungsMatrixB").contains("Bereich"));
    EXPECT_TRUE(db.columns("Isybau06BewertungsMatrixB").contains("GrenzeDN"));
}

TEST_F(SchemaTest, ProgramAssignedKeysAreTheRowKeys)
{
    // Every table with an ID column has it as its single key; the tables without one are keyed as
    // their users identify rows.
    for (const QString& table : db.tables()) {
        // Gathers the key columns from table_info, whose field 5 is 0 for a column outside the
        // primary key and otherwise its place in the key, from 1. The names are appended in the
        // order of the columns, so the expected lists of the compound keys below follow that order
        // too.
        QStringList pk;
        for (const auto& r : db.rows(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
            if (r.at(5).toInt() > 0)
                pk.append(r.at(1).toString());
        // Some tables spell the column Id. The spelling found is used further down, since the
        // comparison with pk regards case.
        const QString id = findName(db.columns(table), QStringLiteral("ID"));
        // The tables named in this chain are the exceptions; a new table falls through to the last
        // branch and must have an INTEGER ID as its only key column.
        if (table == QLatin1String("AuswahlHaltung"))
            EXPECT_EQ(pk, QStringList({"AuswahlID", "HaltungID"}));
        else if (table == QLatin1String("Variablen"))
            EXPECT_EQ(pk, QStringList({"Variable"}));
        else if (table == QLatin1String("Handeingabe"))
            EXPECT_EQ(pk, QStringList({"Tabelle", "DatensatzID", "Feld"}));
        else if (table == QLatin1String("Info-NumZusatz"))
            EXPECT_EQ(pk, QStringList({"Kuerzel", "Id"}));
        else if (table == QLatin1String("KuerzelInfo") || table == QLatin1String("Info-NumZusatzSchacht"))
            EXPECT_TRUE(pk.isEmpty()) << table.toStdString();
        else if (table == QLatin1String("Inspektion")) {
            // the row key is the insertion counter; the program's key is a unique column
            EXPECT_EQ(pk, QStringList({"AutoID"}));
            EXPECT_EQ(db.declaredType(table, "ID"), "INTEGER");
            // The quotes are needed because notnull is a keyword of SQLite; the same holds for
            // unique in the query below.
            EXPECT_EQ(
                db.value("SELECT \"notnull\" FROM pragma_table_info('Inspektion') WHERE name = 'ID'").toInt(),
                1);
            // As ID is not the primary key of Inspektion, its uniqueness has to come from an
            // index, which is searched for here.
            bool unique = false;
            for (const auto& idx :
                 db.rows("SELECT name FROM pragma_index_list('Inspektion') WHERE \"unique\" = 1")) {
                const auto cols = db.rows(
                    QStringLiteral("SELECT name FROM pragma_index_info('%1')").arg(idx.at(0).toString()));
                // Only an index over ID alone counts. One over ID and a second column would still
                // let the same ID occur twice.
                if (cols.size() == 1 && cols.first().first().toString() == QLatin1String("ID"))
                    unique = true;
            }
            EXPECT_TRUE(unique) << "Inspektion.ID is unique";
        } else {
            // An assertion, because the comparisons below mean nothing without the name of the
            // column.
            ASSERT_FALSE(id.isEmpty()) << table.toStdString();
            EXPECT_EQ(pk, QStringList({id})) << table.toStdString();
            // In SQLite a single primary key column declared exactly INTEGER is the rowid itself;
            // another integer type such as SMALLINT would make it an ordinary column with a
            // separate index.
            EXPECT_EQ(db.declaredType(table, id), "INTEGER") << table.toStdString();
        }
    }
    // Only the error log numbers its rows with a sequence of its own; no trigger numbers rows.
    const QString sql = db.value("SELECT sql FROM sqlite_master WHERE name='FehlerLog'").toString();
    EXPECT_TRUE(sql.contains("AUTOINCREMENT"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'").toInt(), 0);
    // Inspektion is covered as well: its AutoID comes from SQLite's ordinary rule, the highest
    // number in use plus one, which ObservationsAreNumberedInTheOrderTheyWereAdded relies on.
    for (const QString& table : db.tables()) {
        if (table == QLatin1String("FehlerLog"))
            continue;
        const QString tableSql =
            db.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='%1'").arg(table)).toString();
        EXPECT_FALSE(tableSql.contains("AUTOINCREMENT")) << table.toStdString();
    }
}

TEST_F(SchemaTest, RelationsCascadeDownTheSurveyHierarchy)
{
    // Each entry reads child.column refers to parent. Columns such as Inspektion.KuerzelID or
    // Zustand.UntersuchungstagID are indexed but declare no relation, so they are absent here.
    const struct {
        const char* child;
        const char* column;
        const char* parent;
    } relations[] = {
        {"Untersuchung", "LiegenID", "Liegenschaft"},
        {"Untersuchungstag", "UntersuchungID", "Untersuchung"},
        {"UHaltung", "UntersuchungID", "Untersuchung"},
        {"USchacht", "UntersuchungID", "Untersuchung"},
        {"Film", "UntersuchungID", "Untersuchung"},
        {"Zustand", "UHaltungID", "UHaltung"},
        {"Inspektion", "ZustandID", "Zustand"},
        {"Zustand_Schacht", "USchachtID", "USchacht"},
        {"Inspektion_Schacht", "Zustand_SchachtID", "Zustand_Schacht"},
        {"AuswahlHaltung", "AuswahlID", "Auswahl"},
        {"AuswahlHaltung", "HaltungID", "UHaltung"},
        {"FilmObjekt", "FilmId", "Film"},
        {"FilmOffsets", "FilmId", "Film"},
    };
    QSet<QString> expected;
    for (const auto& r : relations)
        expected.insert(QStringLiteral("%1.%2>%3").arg(r.child, r.column, r.parent));
    QSet<QString> found;
    for (const QString& table : db.tables()) {
        for (const auto& fk : db.rows(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(table)))) {
            // id, seq, table, from, to, on_update, on_delete, match
            found.insert(QStringLiteral("%1.%2>%3").arg(table, fk.at(3).toString(), fk.at(2).toString()));
            // Checked for every relation found, so one with another delete rule fails even if the
            // set matches.
            EXPECT_EQ(fk.at(6).toString(), "CASCADE") << table.toStdString();
        }
    }
    EXPECT_EQ(found, expected);
}

// Deleting a parent row makes SQLite look for its children by the referring column, which without
// an index means reading the whole child table. The name and code columns in the list serve
// searches instead.
TEST_F(SchemaTest, ParentColumnsAndFinderColumnsAreIndexed)
{
    const struct {
        const char* table;
        const char* column;
    } cases[] = {
        {"Untersuchung", "LiegenID"},
        {"Untersuchungstag", "UntersuchungID"},
        {"UHaltung", "UntersuchungID"},
        {"USchacht", "UntersuchungID"},
        {"Film", "UntersuchungID"},
        {"Zustand", "UHaltungID"},
        {"Zustand", "UntersuchungstagID"},
        {"Inspektion", "ZustandID"},
        {"Inspektion", "KuerzelID"},
        {"Zustand_Schacht", "USchachtID"},
        {"Inspektion_Schacht", "Zustand_SchachtID"},
        {"Inspektion_Schacht", "Kuerzel_SchachtID"},
        {"FilmObjekt", "FilmId"},
        {"FilmObjekt", "UHaltungID"},
        {"FilmOffsets", "FilmId"},
        {"AuswahlHaltung", "AuswahlID"},
        {"AuswahlHaltung", "HaltungID"},
        {"Liegenschaft", "Liegenschaft"},
        {"Untersuchung", "Name"},
        {"UHaltung", "Name"},
        {"USchacht", "Name"},
        {"Auswahl", "Name"},
        {"Kuerzel", "Kuerzel"},
        {"Kuerzel_Schacht", "Kuerzel"},
        {"UHaltung", "ImportID"},
        {"USchacht", "ImportID"},
        {"Film", "ImportID"},
        {"FehlerLog", "Datum"},
        {"FehlerLog", "ImDateiID"},
        {"Art_Kanal", "Kuerzel"},
        {"Art_Material", "Kuerzel"},
        {"Art_Profil", "IsybauID"},
    };
    // Any index that starts with the column will do; its name and further columns do not matter.
    for (const auto& c : cases) {
        bool indexed = false;
        for (const auto& idx : db.rows(QStringLiteral("PRAGMA index_list(%1)").arg(quoted(c.table)))) {
            const auto cols =
                db.rows(QStringLiteral("PRAGMA index_info(%1)").arg(quoted(idx.at(1).toString())));
            // Only the first column counts, since SQLite can search an index by its leading
            // columns. In the key over AuswahlID and HaltungID one of the two comes second, so
            // that one needs another index that begins with it.
            if (!cols.isEmpty() && cols.first().at(2).toString() == QLatin1String(c.column))
                indexed = true;
        }
        EXPECT_TRUE(indexed) << c.table << "." << c.column;
    }
}

TEST(SchemaBehaviour, ObservationsAreNumberedInTheOrderTheyWereAdded)
{
    const QString path = copyToTemp(templatePath(), QStringLiteral("autoid.fq7"));
    ProjectDb db(path);
    // exec returns the error text, so an empty string means that all statements ran. The parents
    // come first because each row refers to the one above it. The IDs 50, 7 and 30 are out of
    // order on purpose, to tell the order of insertion from the order of the IDs.
    ASSERT_EQ(db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'L');"
                      "INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (1, 1, 'U');"
                      "INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (1, 1, 'H');"
                      "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (1, 1, 'O');"
                      "INSERT INTO Inspektion (ID, ZustandID) VALUES (50, 1);"
                      "INSERT INTO Inspektion (ID, ZustandID) VALUES (7, 1);"
                      "INSERT INTO Inspektion (ID, ZustandID) VALUES (30, 1);"),
              "");
    // The three rows have the AutoIDs 1, 2 and 3; sorted by ID they would come as 7, 30, 50.
    const auto r = db.rows("SELECT ID FROM Inspektion ORDER BY AutoID");
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0][0].toInt(), 50);
    EXPECT_EQ(r[1][0].toInt(), 7);
    EXPECT_EQ(r[2][0].toInt(), 30);
    // A deleted row's number is not given to a later row while higher numbers exist.
    ASSERT_EQ(
        db.exec("DELETE FROM Inspektion WHERE ID = 7; INSERT INTO Inspektion (ID, ZustandID) VALUES (8, 1);"),
        "");
    // The deleted row had AutoID 2, but the row with ID 30 still holds 3, so the next number is 4.
    EXPECT_EQ(db.value("SELECT AutoID FROM Inspektion WHERE ID = 8").toInt(), 4);
    // The key stays the program's: unique and required.
    EXPECT_NE(db.exec("INSERT INTO Inspektion (ID, ZustandID) VALUES (8, 1);"), "");
    // Leaving out ID must fail on its NOT NULL rule; SQLite fills in only AutoID by itself.
    EXPECT_NE(db.exec("INSERT INTO Inspektion (ZustandID) VALUES (1);"), "");
    // Deleting a run still deletes its observations.
    ASSERT_EQ(db.exec("DELETE FROM Zustand WHERE ID = 1;"), "");
    // The cascade works only on a connection that enforces foreign keys, so this also shows that
    // ProjectDb's connection does.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion").toInt(), 0);
}

TEST(SchemaBehaviour, TextComparesWithoutRegardToCase)
{
    const QString path = copyToTemp(templatePath(), QStringLiteral("collation.fq7"));
    ProjectDb db(path);
    ASSERT_EQ(db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Bauamt Überlingen');"), "");
    // The Ü matters: SQLite's built-in NOCASE folds only the letters A to Z, so this comparison
    // would find nothing with it.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Liegenschaft WHERE Liegenschaft = 'BAUAMT überlingen'").toInt(),
              1);
    // This row comes from the template, where the name is written DatenbankVersion.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Variablen WHERE Variable = 'datenbankversion'").toInt(), 1);
}
