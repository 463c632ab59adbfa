// The Jet dialect of the system's statements, run through the connection against the fixture:
// each row a statement (with its parameters) and the rows it must give.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"
#include "jetsql/JetSql.h"

#include <gtest/gtest.h>

using namespace ado;

namespace {

// Runs a table of Jet SQL statements as one parameterised test, a case per index. The table is a
// function that builds its list anew on every call: the instantiation at the end calls it for the
// number of cases, and each test calls it again to fetch its own by index. A test executes the
// statement on a fixture connection, lets a follow-up query take the place of the result where the
// case has one, and compares the rows as text. All cases skip themselves while the translator
// returns its input unchanged.
struct JetCase {
    const char* sql;
    // Bound along with the statement at execute; most cases leave the list empty. The same ID
    // lookup appears once with the number 100 and once with the text 101, and both must find their
    // row.
    QVariantList params;
    // One string per row, in the order read, with the columns joined by | and a Null written as
    // NULL: "H2|KS|NULL|STZ|1" is a single row of five columns.
    QStringList rows;
    const char* check = nullptr; // an action statement: the rows of this query afterwards
};

// Needs neither a connection nor a fixture, because it is also called outside the test bodies,
// just to be counted. A case's position is its test number, so one inserted in the middle
// renumbers those after it.
QList<JetCase> cases()
{
    // Decodes the expected rows as UTF-8, just as the test decodes the statements, so that umlauts
    // compare equal.
    const auto r = [](std::initializer_list<const char*> l) {
        QStringList out;
        for (const char* s : l)
            out << QString::fromUtf8(s);
        return out;
    };
    // Several expectations hang on one Null. Row 102 has no SchachtUnten, so & still yields
    // "Schacht Ä" where + yields NULL. "Depot " keeps its trailing blank: its VersionsNr is Null,
    // so the outer IIF adds "" after the " ". A number read directly shows a point (45.5), while
    // the same number through CStr shows a comma (45,5).
    return {
        // concatenation: & treats Null as "", + propagates Null (and adds numbers)
        {"SELECT Name & '/' & InspRichtung FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = "
         "Zustand.UHaltungID "
         "WHERE Zustand.ID = 1000",
         {},
         r({"H1/O"})},
        {"SELECT Name & SchachtUnten FROM UHaltung WHERE ID = 102", {}, r({"Schacht Ä"})},
        {"SELECT Name + ' (' + SchachtOben + ')' FROM UHaltung WHERE ID = 100", {}, r({"H1 (S1)"})},
        {"SELECT Name + SchachtUnten FROM UHaltung WHERE ID = 102", {}, r({"NULL"})},
        {"SELECT Profilhoehe + 1 FROM UHaltung WHERE ID = 100", {}, r({"301"})},
        // names
        {"SELECT [UHaltung].[Name] FROM [UHaltung] WHERE [ID] = 101", {}, r({"H2"})},
        {"SELECT ID FROM Art_Kanal WHERE `96` = True ORDER BY ID", {}, r({"1", "2"})},
        {"SELECT Kuerzel FROM Art_Kanal WHERE (`2006` = True) ORDER BY Kuerzel", {}, r({"KM", "KS"})},
        {"SELECT ID FROM Art_Kanal WHERE `2006` = false", {}, r({"1"})},
        {"SELECT UHaltung.Laenge AS `Länge m`, Name AS [Schacht Name] FROM UHaltung WHERE ID = 100",
         {},
         r({"45.5|H1"})},
        {"SELECT Wert FROM [Info-NumZusatz] WHERE ID = 2", {}, r({"B"})},
        // literals
        {"SELECT ID FROM UHaltung WHERE Name = \"H2\"", {}, r({"101"})},
        {"SELECT ID FROM UHaltung WHERE BewertDatum = #03/15/2007 08:00:00#", {}, r({"101"})},
        {"SELECT ID FROM UHaltung WHERE BewertDatum < #1/1/2008# ORDER BY ID", {}, r({"100", "101"})},
        {"SELECT True, False", {}, r({"-1|0"})},
        {"SELECT ID FROM UHaltung WHERE DatensatzOK = True", {}, r({"100"})},
        {"SELECT ID FROM Zustand WHERE Reinigung = False ORDER BY ID", {}, r({"1001", "1002"})},
        // LIKE and comparison of texts without regard to case
        {"SELECT ID FROM UHaltung WHERE Name LIKE 'H*' ORDER BY ID", {}, r({"100", "101", "103"})},
        {"SELECT ID FROM UHaltung WHERE Name LIKE 'H?' ORDER BY ID", {}, r({"100", "101", "103"})},
        {"SELECT ID FROM UHaltung WHERE Name LIKE 'schacht ä*'", {}, r({"102"})},
        {"SELECT ID FROM UHaltung WHERE Name = 'SCHACHT Ä'", {}, r({"102"})},
        {"SELECT Text FROM Notiz ORDER BY Text", {}, r({"eins", "Zaun", "zwei", "zwei"})},
        // functions
        {"SELECT IIF(IsNull(SchachtUnten), '<FEHLT>', SchachtUnten) FROM UHaltung WHERE ID IN (101, 102) "
         "ORDER BY ID",
         {},
         r({"S3", "<FEHLT>"})},
        {"SELECT CStr(Laenge) FROM UHaltung WHERE ID = 100", {}, r({"45,5"})},
        {"SELECT IIF(IsNull(Inspektion.Stationierung),\"<NULL>\",CStr(Inspektion.Stationierung)) FROM "
         "Inspektion "
         "WHERE ID = 5002",
         {},
         r({"12,5"})},
        {"SELECT Format(BewertDatum, \"dd.mm.yyyy\") FROM UHaltung WHERE ID = 100", {}, r({"05.03.2007"})},
        {"SELECT Mid(Strasse, 2, 3), Left(Strasse, 4), Right(Strasse, 5), Len(Strasse) FROM UHaltung WHERE "
         "ID = 100",
         {},
         r({"aup|Haup|traße|11"})},
        {"SELECT Trim('  ab  '), UCase(Name), LCase(Name) FROM UHaltung WHERE ID = 102",
         {},
         r({"ab|SCHACHT Ä|schacht ä"})},
        {"SELECT InStr(Strasse, 'str') FROM UHaltung WHERE ID = 100", {}, r({"6"})},
        {"SELECT Val('12.5abc'), Val('x')", {}, r({"12.5|0"})},
        {"SELECT Chr(65) & Chr(228)", {}, r({"Aä"})},
        {"SELECT Nz(SchachtUnten, '-') FROM UHaltung WHERE ID = 102", {}, r({"-"})},
        {"SELECT Count(*), Min(Laenge), Max(Laenge), Sum(Profilhoehe) FROM UHaltung WHERE UntersuchungID = "
         "10",
         {},
         r({"3|12|45.5|850"})},
        {"SELECT Count(SchachtUnten) FROM UHaltung", {}, r({"4"})},
        {"SELECT Untersuchung.Name & \" \" & IIF(IsNull(VersionsNr),\"\", IIF(VersionsNr = '0196', "
         "\"(01/96)\", "
         "IIF(VersionsNr = '2006' AND Kodierung = 7,\"(2013-Kod. 7)\", \"(unbek. Version)\"))) AS Name "
         "FROM Untersuchung ORDER BY ID",
         {},
         r({"U2007 (01/96)", "U2013 (2013-Kod. 7)", "Depot "})},
        // joins, nested and parenthesised, RIGHT and LEFT
        {"SELECT UHaltung.Name, Art_Kanal.Kuerzel AS Kanalart, Art_Profil.Name AS Profil, "
         "Art_Material.Kuerzel AS "
         "Material, Count(Inspektion.KuerzelID) AS Texte FROM (Art_Profil RIGHT JOIN (Art_Material RIGHT "
         "JOIN "
         "(Art_Kanal RIGHT JOIN UHaltung ON Art_Kanal.ID = UHaltung.KanalartID) ON Art_Material.ID = "
         "UHaltung.MaterialID) ON Art_Profil.ID = UHaltung.ProfilartID) LEFT JOIN (Zustand LEFT JOIN "
         "Inspektion ON "
         "Zustand.ID = Inspektion.ZustandID) ON UHaltung.ID = Zustand.UHaltungID WHERE "
         "UHaltung.UntersuchungID = 10 "
         "GROUP BY UHaltung.Name, Art_Kanal.Kuerzel, Art_Profil.Name, Art_Material.Kuerzel ORDER BY "
         "UHaltung.Name",
         {},
         r({"H1|KR|Kreis|B|5", "H2|KS|NULL|STZ|1", "Schacht Ä|NULL|Ei|NULL|0"})},
        {"SELECT Inspektion.ID, Kuerzel.Kuerzel FROM Kuerzel RIGHT JOIN Inspektion ON Kuerzel.ID = "
         "Inspektion.KuerzelID "
         "WHERE Inspektion.ZustandID = 1001 ORDER BY Inspektion.ID",
         {},
         r({"5004|BCD", "5005|NULL"})},
        {"SELECT Liegenschaft.Liegenschaft + '/' + Untersuchung.Name + '/Haltung:' + UHaltung.Name AS "
         "FullName FROM "
         "(Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN "
         "UHaltung ON "
         "Untersuchung.ID = UHaltung.UntersuchungID WHERE UHaltung.ID = 104",
         {},
         r({"Depot Süd/Depot/Haltung:O'Brien"})},
        {"SELECT * FROM Kuerzel WHERE (Version = 1) ORDER BY Kuerzel ASC",
         {},
         r({"2|BAB|Riss|1|mm", "1|BCD|Rohranfang|1|NULL", "3|BCE|Rohrende|1|NULL"})},
        // stored queries
        {"SELECT Anzahl FROM AnzahlHaltungenProUntersuchung WHERE ID = 10", {}, r({"2"})},
        // parameters: bare words that are no columns, @names, text keys against long columns
        {"SELECT Name FROM UHaltung WHERE ID = ParHaltungID", {100}, r({"H1"})},
        {"SELECT Name FROM UHaltung WHERE (UntersuchungID = @ParentId) AND AnlagenTyp = 2",
         {10},
         r({"Schacht Ä"})},
        {"SELECT Name FROM UHaltung WHERE ID = ParHaltungID", {QStringLiteral("101")}, r({"H2"})},
        // DELETE * FROM
        {"DELETE * FROM Notiz WHERE Zahl = 2", {}, r({"2"}), "SELECT Count(*) FROM Notiz"},
        {"DELETE * FROM AuswahlHaltung WHERE AuswahlID=1",
         {},
         r({"1"}),
         "SELECT Count(*) FROM AuswahlHaltung"},
    };
}

// Probes with a statement that cannot stay as it is for SQLite, where & is a bitwise operator on
// integers and not a concatenation.
bool translatorIsPlaceholder()
{
    const QString jet = QStringLiteral("SELECT 'a' & 'b'");
    // The probe names no table or column, so empty schema names are enough. Any change to the text
    // counts as a working translator; whether the translation is right is left to the cases.
    return jetsql::translate(jet, jetsql::SchemaNames()).sql == jet;
}

// The parameter is the index into the list, not the case itself, so a test's name carries only a
// number.
class JetStatements : public ::testing::TestWithParam<int> {};

TEST_P(JetStatements, GiveTheirRows)
{
    // Checked before the fixture is opened. GTEST_SKIP returns from the test body, and the case is
    // reported as skipped instead of failed.
    if (translatorIsPlaceholder())
        GTEST_SKIP() << "the Jet translator is still the pass-through placeholder";
    // Taken by value: at() refers into a temporary list that is gone after this line, so a
    // reference would dangle.
    const JetCase c = cases().at(GetParam());
    // Adds the statement to any failure message, which would otherwise identify the case by its
    // index alone.
    SCOPED_TRACE(c.sql);
    // The index makes the fixture name differ per case (jet0, jet1 and so on), as some cases
    // delete rows that others read.
    auto conn = adotest::openFixture(QStringLiteral("jet%1").arg(GetParam()));
    RecordsetPtr rs = conn->execute(QString::fromUtf8(c.sql), c.params);
    // The follow-up runs on the same connection, without parameters, and its recordset replaces
    // that of the action. After DELETE * FROM Notiz WHERE Zahl = 2, it counts the 2 rows that
    // stay.
    if (c.check)
        rs = conn->execute(QString::fromUtf8(c.check));
    // An ASSERT, so that the test ends here instead of reading rows from a recordset that is not
    // open.
    ASSERT_EQ(rs->state(), adStateOpen);
    // The comparison depends on order, which is why statements that give more than one row carry
    // an ORDER BY.
    EXPECT_EQ(adotest::allRows(*rs), c.rows);
}

// Range leaves out its upper end, so the indexes run from 0 to size - 1 and a case added to the
// list becomes a test by itself. The cast gives both ends the int type of the parameter.
INSTANTIATE_TEST_SUITE_P(Dialect, JetStatements, ::testing::Range(0, int(cases().size())));

} // namespace
