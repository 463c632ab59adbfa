// The dialect as a table: each row is a Jet statement, its parameters and the rows it must give on
// the fixture project (or the rows of a check query run after it). Every row runs in a transaction
// that is rolled back, so rows that change data do not disturb the others.
#include "JetSqlDb.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Rows in kCases are brace-initialised by position, so a new field belongs at the end with a
// default value; anywhere else it would shift the values of the existing rows. A row that needs a
// late field has to spell out those before it: UnionOfTwoTables writes nullptr, true to reach
// anyOrder without a check, and AlterTableAddWithJetTypes writes false, true after its check to
// reach sqliteCheck.
struct DialectCase {
    // Becomes the last part of the GoogleTest name, so it has to be unique in the table and made
    // of ASCII letters, digits and underscores. GoogleTest aborts while registering the tests if a
    // name is repeated or holds a blank or an umlaut.
    const char* title;
    // Read as UTF-8, because table names, aliases and literals contain umlauts; the source file
    // has to be saved in that encoding.
    const char* jet;
    // Values by position, one for each distinct parameter. A name used twice takes one value,
    // whatever its case: with {100}, ID = P OR ID = p + 1 finds 100 and 101. Each question mark
    // takes its own value. A PARAMETERS preamble sets the order, not the place of use: in
    // ParametersPreamble {2, 102} gives Typ 2 and Nr 102, although Nr comes first in the WHERE
    // clause. A null is passed as QVariant().
    QVariantList params;
    // One string for each row, columns joined by a bar. A null reads NULL and an empty text reads
    // as nothing, so Format(Null, '0.00') leaves "12,50|12,50|" with nothing after the last bar.
    // Numbers have a decimal point, but text made by CStr or & has a comma: 12.5 against 12,5.
    // True is -1. A bar inside a value is not escaped, as TrimAndCase shows with x||. A statement
    // that fails when run gives one row beginning with ERROR, which a case can expect like other
    // rows.
    QStringList expected;
    // Null means that the rows of the statement itself are compared. With a check the statement
    // must run without an error first, so a case that expects an ERROR row, such as
    // AlterTableAddExistingColumnFails, has to leave it null. The values in params are not passed
    // on to the check.
    const char* check = nullptr; // a Jet SELECT run afterwards whose rows are compared instead
    // For statements without ORDER BY whose row order is not part of the dialect, such as UNION or
    // GROUP BY. Repeated rows still count: 2, 1, 1 does not match 2, 1.
    bool anyOrder = false;
    bool sqliteCheck = false; // the check is plain SQLite SQL
};

// Builds the expected rows from plain literals so that the table stays readable. The order of the
// literals is the order the result must have, unless the case sets anyOrder.
QStringList r(std::initializer_list<const char*> rows)
{
    QStringList out;
    // Decoding as UTF-8 keeps umlauts comparable with the text that comes back from the database;
    // read as Latin-1, Köln would turn into a different string and the case would fail.
    for (const char* row : rows)
        out << QString::fromUtf8(row);
    return out;
}

// Stands for "no parameters" in the table. It has to be defined above kCases, whose rows copy it
// while the globals of this file are initialised in their order of definition.
const QVariantList none;

// clang-format off
const DialectCase kCases[] = {
    // ---- Concatenation and addition ------------------------------------------------------------
    {"AmpersandTreatsNullAsEmpty", "SELECT Firma & '/' & Ort FROM Untersuchungstag ORDER BY ID", none,
     r({"Firma A/Köln", "/Bonn", "firma b/"})},
    {"AmpersandOfNullsIsNull", "SELECT Firma & Null, Null & Null FROM Untersuchungstag WHERE ID = 21", none,
     r({"NULL|NULL"})},
    {"AmpersandWritesNumbersAsCStr", "SELECT Name & ': ' & Laenge & ' m' FROM UHaltung WHERE ID IN (100, 101) ORDER BY ID",
     none, r({"H1: 12,5 m", "h2:  m"})},
    {"AmpersandWritesDatesAsCStr", "SELECT UtagDatum & ' - ' & Ort AS Ort FROM Untersuchungstag ORDER BY ID", none,
     r({"05.03.2007 - Köln", "05.03.2007 14:07:09 - Bonn", "03.05.2007 - "})},
    {"PlusPropagatesNull", "SELECT Firma + '/' + Ort FROM Untersuchungstag ORDER BY ID", none,
     r({"Firma A/Köln", "NULL", "NULL"})},
    {"PlusAddsNumbers", "SELECT Laenge + 1, ID + 1, AnlagenTyp + True FROM UHaltung WHERE ID = 100", none,
     r({"13.5|101|0"})},
    {"PlusDecidesAtRunTimeForParameters", "SELECT ? + ?, ? + ?, ? + ?", {1, 2, u("a"), u("b"), 2.5, u("1,5")},
     r({"3|ab|4"})},
    {"PlusOfParametersNumberAndTextIsTypeMismatch", "SELECT ? + ?", {u("a"), 1}, r({"ERROR: +: Typen unverträglich (13)"})},
    {"PlusWithNullParameterIsNull", "SELECT ? + 'x'", {QVariant()}, r({"NULL"})},
    {"PlusOfTextColumnAndNumberIsTypeMismatch", "SELECT Name + Laenge FROM UHaltung WHERE ID = 100", none,
     r({"ERROR: +: Typen unverträglich (13)"})},
    {"PlusAddsNumberAndNumericText", "SELECT 1 + '2', Laenge + '1,5', '2,5' + 1, '1' + '2', Laenge + '1.5' FROM UHaltung WHERE ID = 100", none,
     r({"3|14|3.5|12|14"})},
    {"PlusOfNumberAndNonNumericTextIsTypeMismatch", "SELECT 1 + 'a'", none, r({"ERROR: +: Typen unverträglich (13)"})},
    {"PlusOfNullAndTextIsNull", "SELECT Laenge + 'a', Null + 1 FROM UHaltung WHERE ID = 101", none, r({"NULL|NULL"})},
    {"PlusOnDatesAddsDays", "SELECT UtagDatum + 1 FROM Untersuchungstag WHERE ID = 21", none,
     r({"2007-03-06 14:07:09"})},
    {"MinusOfDatesGivesDays", "SELECT #07/03/2007 12:00:00# - UtagDatum FROM Untersuchungstag WHERE ID = 20", none,
     r({"2.5"})},

    // ---- Names ---------------------------------------------------------------------------------
    {"BracketedNameWithMinus", "SELECT Kuerzel, Id, [Text] FROM [Info-NumZusatz] WHERE Kuerzel LIKE 'V?' ORDER BY Kuerzel, Id",
     none, r({"VA|1|eins", "VC|1|eins", "VC|2|zwei"})},
    {"BackQuotedNamesBeginningWithDigits", "SELECT ID, `96`, `2006` FROM Art_Profil WHERE (`96` = True) AND `2006` = False",
     none, r({"2|-1|0"})},
    {"QualifiedBracketedDigitName", "SELECT Art_Profil.[2006], [Art_Profil].[ID] FROM Art_Profil ORDER BY Art_Profil.[2006]",
     none, r({"-1|1", "0|2"})},
    {"NamesWithoutRegardToCase", "select uhaltung.NAME, [GEÄNDERT] from UHALTUNG, kuerzel where uhaltung.id = 100 AND KUERZEL.ID = 1000",
     none, r({"H1|NULL"})},
    {"UmlautAliases", "SELECT Kuerzel.Kuerzel AS Kürzel FROM Kuerzel WHERE ID = 1001 ORDER BY Kürzel", none,
     r({"SO-A"})},
    {"AliasInBracketsAndBackQuotes", "SELECT TmcMin AS [Min], TmcSec AS `Sec` FROM Inspektion WHERE ID = 301 ORDER BY [Min]",
     none, r({"1|30"})},
    {"TableAlias", "SELECT i1.ID, K.Kuerzel FROM Inspektion AS i1 INNER JOIN Kuerzel K ON K.ID = i1.KuerzelID WHERE i1.ID = 303",
     none, r({"303|CAA"})},
    {"ViewAsTable", "SELECT Anzahl FROM AnzahlHaltungenProUntersuchung WHERE ID = 10", none, r({"2"})},
    {"ViewWithBlankInItsName", "SELECT UHaltung.Name, [Inspektion Abfrage].NumZusatz1 FROM (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) LEFT JOIN [Inspektion Abfrage] ON [Inspektion Abfrage].ID = Zustand.ID ORDER BY UHaltung.Name, Zustand.ID",
     none, r({"H1|5", "H1|NULL", "h2|2.5", "L1|NULL"})},
    {"CorrelatedScalarSubquery", "SELECT u.Name, (SELECT Count(*) FROM Zustand WHERE Zustand.UHaltungID = u.ID) AS N FROM UHaltung AS u ORDER BY N DESC, u.Name",
     none, r({"H1|2", "h2|1", "L1|1", "Ärger|0"})},
    {"SumOfIifCountsClasses", "SELECT Sum(IIf(Schadensklasse=2,1,0)) AS S2, Sum(IIf(Schadensklasse=4,1,0)) AS S4 FROM Inspektion", none,
     r({"1|1"})},
    {"BangAsQualifier", "SELECT UHaltung!Name FROM UHaltung WHERE UHaltung!ID = 101", none, r({"h2"})},
    {"LaterItemUsesEarlierAlias", "SELECT Laenge * 2 AS Doppelt, Doppelt + 1 AS Mehr FROM UHaltung WHERE ID = 100", none,
     r({"25|26"})},

    // ---- Parameters ----------------------------------------------------------------------------
    {"BareWordParameters", "SELECT Name FROM UHaltung WHERE UntersuchungID = ParId AND AnlagenTyp = Typ ORDER BY Name",
     {10, 1}, r({"H1", "h2"})},
    {"TextParameterAgainstLongColumn", "SELECT Name FROM UHaltung WHERE ID = ParHaltungID", {u("101")}, r({"h2"})},
    {"SameParameterTwice", "SELECT Name FROM UHaltung WHERE ID = P OR ID = p + 1 ORDER BY ID", {100}, r({"H1", "h2"})},
    {"BracketedParameter", "SELECT ID FROM Inspektion_Schacht WHERE (((Inspektion_Schacht.Zustand_SchachtID)=[ParZustandID])) ORDER BY ID",
     {500}, r({"600", "601"})},
    {"AtNameParameter", "DELETE FROM Zustand WHERE (UHaltungID = @ParentId)", {100}, r({"202", "203"}),
     "SELECT ID FROM Zustand ORDER BY ID"},
    {"QuestionMarkParameters", "SELECT ID FROM UHaltung WHERE ID = ? OR ID = ? ORDER BY ID", {100, 102},
     r({"100", "102"})},
    {"SelectAliasInWhereIsAParameter", "SELECT ID, LiegenID AS ParentID FROM Untersuchung WHERE (LiegenID = ParentID) ORDER BY ID",
     {2}, r({"12|2", "13|2"})},
    {"ParametersPreamble", "PARAMETERS [Typ] Short, Nr Long; SELECT Name FROM UHaltung WHERE ID = Nr AND AnlagenTyp = Typ",
     {2, 102}, r({"L1"})},
    {"ParameterInValues", "INSERT INTO Variablen (Variable, Wert) VALUES (Name, 'x')", {u("Neu")},
     r({"DatenbankVersion|7.2.10", "Neu|x", "ProjektFirma|zeph"}), "SELECT Variable, Wert FROM Variablen ORDER BY Variable"},

    // ---- Literals ------------------------------------------------------------------------------
    {"TrueFalseYesNo", "SELECT True, False, Yes, No, ID FROM Kuerzel WHERE Steuer = True OR Bewertbar = No", none,
     r({"-1|0|-1|0|1000"})},
    {"DateLiteralDayFirst", "SELECT Nummer FROM FehlerLog WHERE Datum >= #05/03/2007 14:07:09# ORDER BY Nummer", none,
     r({"102", "103", "104"})},
    {"DateLiteralEqualsStoredDate", "SELECT ID FROM Untersuchungstag WHERE UtagDatum = #05/03/2007#", none, r({"20"})},
    {"DateLiteralIso", "SELECT ID FROM Untersuchungstag WHERE UtagDatum = #2007-05-03#", none, r({"22"})},
    {"DateLiteralMonthFirstWhenDayCannotBeMonth", "SELECT #12/25/2007#, #25/12/2007 8:05 PM#", none,
     r({"2007-12-25 00:00:00|2007-12-25 20:05:00"})},
    {"DateLiteralBetween", "SELECT ID FROM Untersuchungstag WHERE UtagDatum Between #1/3/2007# And #31.03.2007 23:59:59# ORDER BY ID",
     none, r({"20", "21"})},
    {"DoubleQuotedTextWithDoubledQuotes", "SELECT \"a\"\"b\", 'c''d', \"e'f\"", none, r({"a\"b|c'd|e'f"})},

    // ---- Operators -----------------------------------------------------------------------------
    {"ArithmeticOperators", "SELECT 7 / 2, 7 \\ 2, 7 Mod 3, -7 Mod 3, 2 ^ 10, -2 ^ 2, 2.5 \\ 1, 3.5 \\ 1", none,
     r({"3.5|3|1|-1|1024|-4|2|4"})},
    {"DivisionByZeroIsAnError", "SELECT 1 / 0", none, r({"ERROR: /: Division durch Null (11)"})},
    {"NotEqualAndNot", "SELECT ID FROM Kuerzel WHERE Kuerzel <> 'bab' AND Not (Version = 2) ORDER BY ID", none,
     r({"1001", "1003"})},
    {"NotOfBooleanColumn", "SELECT ID, Not Steuer FROM Kuerzel WHERE Not Steuer ORDER BY ID", none,
     r({"1001|-1", "1002|-1", "1003|-1"})},
    {"ComparisonAsValueIsMinusOne", "SELECT (1 = 1), (1 = 2), ('abc' = 'ABC'), IsNull(Null), (1 = 1) = True", none,
     r({"-1|0|-1|-1|-1"})},
    {"IsNullAndIsNotNull", "SELECT ID FROM Untersuchungstag WHERE Firma Is Null OR Ort IS NOT NULL AND ID > 20 ORDER BY ID",
     none, r({"21"})},
    {"BetweenAndIn", "SELECT ID FROM UHaltung WHERE Laenge Between 4 And 10 AND ID In (100, 102, 103) ORDER BY ID",
     none, r({"102", "103"})},
    {"NotInAndNotBetween", "SELECT ID FROM UHaltung WHERE ID Not In (100, 101) AND ID NOT BETWEEN 103 AND 110", none,
     r({"102"})},
    {"InSubquery", "SELECT Name FROM UHaltung WHERE ID IN (SELECT UHaltungID FROM Zustand WHERE InspRichtung = 'u')",
     none, r({"H1"})},
    {"ExistsSubquery", "SELECT Name FROM USchacht WHERE EXISTS (SELECT * FROM Zustand_Schacht WHERE USchachtID = USchacht.ID)",
     none, r({"S1"})},
    {"LogicalOperatorsOnNumbersAreBitwise", "SELECT 6 And 3, 6 Or 3, 6 Xor 3, Not 0", none, r({"2|7|5|-1"})},
    {"AndOrNotWithNullAsJet", "SELECT False And Null, Null And False, True And Null, Not (False And Null), True Or Null, False Or Null, Null Or True, Not Null",
     none, r({"0|0|NULL|-1|-1|NULL|-1|NULL"})},
    {"BitwiseWithNull", "SELECT 0 And Null, 6 And Null, -1 Or Null, 6 Or Null, False Imp Null, Null Imp True, True Imp Null, Null Imp False",
     none, r({"0|NULL|-1|NULL|-1|-1|NULL|NULL"})},
    {"ThreeValuedLogicOverColumns", "SELECT ID, Not (False And Laenge > 5), (Laenge > 5) Or Null FROM UHaltung ORDER BY ID", none,
     r({"100|-1|-1", "101|-1|NULL", "102|-1|NULL", "103|-1|-1"})},
    {"TextComparisonWithoutColumnIgnoresCase", "SELECT Name FROM UHaltung WHERE Name & '' = 'h1' OR UCase(Name) = 'ärger' ORDER BY ID",
     none, r({"H1", "Ärger"})},
    {"ColumnComparisonIgnoresCaseOfUmlauts", "SELECT ID FROM Liegenschaft WHERE Liegenschaft = 'schacht ä'", none,
     r({"2"})},

    // ---- LIKE ----------------------------------------------------------------------------------
    {"LikeStarAndQuestionMarkWithUmlauts", "SELECT ID FROM Liegenschaft WHERE Liegenschaft LIKE 'SCHACHT ?' AND Liegenschaft LIKE '*ä'",
     none, r({"2"})},
    {"LikePercentAndUnderscore", "SELECT ID FROM Kuerzel WHERE Kuerzel LIKE 'so-%' OR Kuerzel LIKE 'C_A' ORDER BY ID", none,
     r({"1001", "1002"})},
    {"LikeCharacterListsAndDigits", "SELECT Name FROM UHaltung WHERE Name LIKE '[a-h]#' OR Name LIKE '[!a-z]*' ORDER BY ID",
     none, r({"H1", "h2"})},
    {"LikeRangeTakesUmlautsByBaseLetter", "SELECT Name FROM UHaltung WHERE Name LIKE '[a-c]*'", none, r({"Ärger"})},
    {"LikeBracketedWildcardIsLiteral", "SELECT 'a*b' LIKE 'a[*]b', 'axb' LIKE 'a[*]b', '5%' LIKE '5[%]'", none,
     r({"-1|0|-1"})},
    {"NotLike", "SELECT ID FROM Kuerzel WHERE Kuerzel NOT LIKE '*-*' ORDER BY ID", none,
     r({"1000", "1002", "1003"})},
    {"LikeWithParameterPattern", "SELECT ID FROM Kuerzel WHERE Kuerzel LIKE Muster ORDER BY ID", {u("b*")},
     r({"1000", "1003"})},

    // ---- Functions -----------------------------------------------------------------------------
    {"IifIsNull", "SELECT IIF(IsNull(Firma), '<FEHLT>', Firma) FROM Untersuchungstag ORDER BY ID", none,
     r({"Firma A", "<FEHLT>", "firma b"})},
    {"IifWithCStrOfNull", "SELECT Kuerzel.Kuerzel + ' (' + IIF(IsNull(Inspektion.Stationierung),\"<NULL>\",CStr(Inspektion.Stationierung)) + ')' FROM Inspektion, Kuerzel WHERE Inspektion.KuerzelID = Kuerzel.ID ORDER BY Inspektion.ID",
     none, r({"BAB (0)", "SO-A (12,5)", "BAB (<NULL>)", "CAA (3,25)"})},
    {"FormatDate", "SELECT Format(UtagDatum, \"dd.mm.yyyy\"), Format(UtagDatum, 'hh:mm:ss') FROM Untersuchungstag WHERE ID = 21",
     none, r({"05.03.2007|14:07:09"})},
    {"FormatNumbers", "SELECT Format(Laenge, '0.00'), Format(Laenge, '#,##0.00'), Format(Null, '0.00') FROM UHaltung WHERE ID = 100",
     none, r({"12,50|12,50|"})},
    {"FormatOfDateTextFromExpression", "SELECT Format(Max(UtagDatum), 'dd.mm.yyyy') FROM Untersuchungstag", none,
     r({"03.05.2007"})},
    {"MidLeftRightLen", "SELECT Mid(Kuerzel, 2, 1), Mid(Kuerzel, 2), Left(Kuerzel, 2), Right(Kuerzel, 1), Len(Kuerzel), Mid$(Kuerzel, 3) FROM Kuerzel WHERE ID = 1001",
     none, r({"O|O-A|SO|A|4|-A"})},
    {"TextFunctionsOfNullAreNull", "SELECT Mid(Firma, 1, 1), Len(Firma), UCase(Firma), Trim(Firma) FROM Untersuchungstag WHERE ID = 21",
     none, r({"NULL|NULL|NULL|NULL"})},
    {"DistinctMidOfCodes", "SELECT DISTINCT Mid(Kuerzel.Kuerzel, 1, 1) AS Stelle FROM Kuerzel WHERE Kuerzel.Steuer=FALSE AND Kuerzel.ID <> 1 ORDER BY Stelle",
     none, r({"B", "C", "S"})},
    {"Val", "SELECT Val('12,5abc'), Val(' 1 2.5x'), Val('abc'), Val(7)", none, r({"12|12.5|0|7"})},
    {"ChrAndAsc", "SELECT ID, Len(Chr(13)), Asc('A') FROM Inspektion WHERE InStr(Bemerkung, Chr(13) & Chr(10)) > 0", none,
     r({"301|1|65"})},
    {"TrimAndCase", "SELECT '[' & Trim('  a b  ') & ']', LTrim('  x'), RTrim('x  ') & '|', UCase('äpfel'), LCase('ÄB')",
     none, r({"[a b]|x|x||ÄPFEL|äb"})},
    {"InStrForms", "SELECT InStr('abcabc', 'C'), InStr(4, 'abcabc', 'c'), InStr(1, 'abc', 'C', 0), InStr('abc', Null)", none,
     r({"3|6|0|NULL"})},
    {"Conversions", "SELECT CLng('12,5'), CLng(13.5), CInt(2.5), CDbl('1,25'), CStr(2.5), CStr(7), CStr(UtagDatum) FROM Untersuchungstag WHERE ID = 21",
     none, r({"12|14|2|1.25|2,5|7|05.03.2007 14:07:09"})},
    {"CDateOfText", "SELECT CDate('05.03.2007 14:07'), CDate('2007-03-05')", none,
     r({"2007-03-05 14:07:00|2007-03-05 00:00:00"})},
    {"ConversionOfNullIsAnError", "SELECT CLng(Null)", none, r({"ERROR: CLng: Unzulässige Verwendung von Null (94)"})},
    {"NzAbsIntFixRound", "SELECT Nz(Laenge, 0), Nz(Strasse), Nz(Laenge), Abs(-2.5), Int(-1.5), Fix(-1.5), Round(2.5), Round(0.125, 2) FROM UHaltung WHERE ID = 101",
     none, r({"0||0|2.5|-2|-1|2|0.12"})},
    {"NowAndDate", "SELECT Year(Date()) = Year(Now()), Len(Now()), Right(Date(), 8)", none, r({"-1|19|00:00:00"})},
    {"YearMonthDay", "SELECT Year(UtagDatum), Month(UtagDatum), Day(UtagDatum), Hour(UtagDatum), Weekday(UtagDatum) FROM Untersuchungstag WHERE ID = 21",
     none, r({"2007|3|5|14|2"})},
    {"DateAddAndDateDiff", "SELECT DateAdd('m', 1, #31/01/2007#), DateAdd('d', -1, UtagDatum), DateDiff('d', UtagDatum, #10/03/2007#), DateDiff('yyyy', #31/12/2006#, UtagDatum) FROM Untersuchungstag WHERE ID = 20",
     none, r({"2007-02-28 00:00:00|2007-03-04 00:00:00|5|1"})},

    // ---- Aggregates ----------------------------------------------------------------------------
    {"Aggregates", "SELECT Count(*), Count(Laenge), Min(Name), Max(Name), Sum(Laenge), Avg(Laenge) FROM UHaltung", none,
     r({"4|3|Ärger|L1|23.75|7.91666666666667"})},
    {"FirstAndLast", "SELECT ZustandID, First(ID), Last(ID), Count(KuerzelID) FROM Inspektion GROUP BY ZustandID ORDER BY ZustandID",
     none, r({"200|300|301|2", "201|302|302|1", "202|303|303|1"})},
    {"GroupByHaving", "SELECT UHaltung.UntersuchungID, Count(UHaltung.ID) AS [Anzahl], UHaltung.Anlagentyp FROM Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID GROUP BY UHaltung.UntersuchungID, UHaltung.Anlagentyp HAVING (((UHaltung.UntersuchungID)=10) AND ((UHaltung.Anlagentyp)= 1))",
     none, r({"10|2|1"})},
    {"HavingWithTextParameterAgainstLong", "SELECT Untersuchung.ID, Count(USchacht.ID) AS Schächte FROM Untersuchung LEFT JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID GROUP BY Untersuchung.ID HAVING (((Untersuchung.ID)= ParId))",
     {u("10")}, r({"10|2"})},

    // ---- Joins ---------------------------------------------------------------------------------
    {"NestedRightAndLeftJoins", "SELECT UHaltung.Name, Art_Kanal.Kuerzel, Art_Material.Kuerzel AS M, Zustand.InspRichtung FROM (Art_Material RIGHT JOIN (Art_Kanal RIGHT JOIN UHaltung ON Art_Kanal.ID = UHaltung.KanalartID) ON Art_Material.ID = UHaltung.MaterialID) LEFT JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE UHaltung.UntersuchungID = 10 ORDER BY UHaltung.Name, Zustand.ID",
     none, r({"H1|KS|B|O", "H1|KS|B|U", "h2|KR|NULL|O", "L1|NULL|B|O"})},
    {"JoinInsideParenthesesSeenFromOutside", "SELECT Zustand_Schacht.USchachtID, Kuerzel_Schacht.Kuerzel FROM Zustand_Schacht INNER JOIN (Kuerzel_Schacht RIGHT JOIN Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID ORDER BY Inspektion_Schacht.ID",
     none, r({"400|DAA", "400|DBB"})},
    {"CommaJoin", "SELECT Inspektion.ID FROM Inspektion, Kuerzel WHERE (((Inspektion.KuerzelID)=[Kuerzel].[ID]) AND ((Inspektion.ZustandID)=ParZustandID))",
     {u("202")}, r({"303"})},

    // ---- ORDER BY, DISTINCT, TOP, UNION --------------------------------------------------------
    {"OrderByTextIgnoresCase", "SELECT Name FROM UHaltung ORDER BY Name", none, r({"Ärger", "H1", "h2", "L1"})},
    {"OrderByExpressionIgnoresCase", "SELECT ID FROM UHaltung ORDER BY Name & '' DESC", none, r({"102", "101", "100", "103"})},
    {"OrderByAliasOfExpressionIgnoresCase", "SELECT Name + ' (' + Zustand.InspRichtung + ')' AS Name FROM UHaltung, Zustand WHERE UHaltung.ID = Zustand.UHaltungID ORDER BY Name",
     none, r({"H1 (O)", "H1 (U)", "h2 (O)", "L1 (O)"})},
    {"DistinctIgnoresCase", "SELECT DISTINCT Left(Name, 1) FROM UHaltung WHERE Name LIKE 'h*'", none, r({"H"})},
    {"DistinctRowOverJoinIsDistinct", "SELECT DISTINCTROW UHaltung.Name FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID ORDER BY UHaltung.Name",
     none, r({"H1", "h2", "L1"})},
    {"DistinctRowWithGroupByIsDropped", "SELECT DISTINCTROW Count(Inspektion.ID) AS N FROM Inspektion GROUP BY Inspektion.ZustandID",
     none, r({"2", "1", "1"}), nullptr, true},
    {"Top", "SELECT TOP 2 Name FROM UHaltung ORDER BY Laenge DESC", none, r({"H1", "Ärger"})},
    {"UnionOfTwoTables", "SELECT Name FROM UHaltung WHERE UntersuchungId = 10 UNION SELECT Name FROM USchacht WHERE UntersuchungId = 10",
     none, r({"H1", "h2", "L1", "S1", "s2"}), nullptr, true},
    {"UnionWithOrderBy", "SELECT Name FROM UHaltung WHERE ID = 101 UNION ALL SELECT Name FROM USchacht ORDER BY Name", none,
     r({"h2", "S1", "s2"})},
    {"DerivedTable", "SELECT q.N FROM (SELECT Name & '!' AS N FROM UHaltung WHERE ID = 100) AS q", none, r({"H1!"})},
    {"DerivedTableAliasWithoutAs", "SELECT q.N FROM (SELECT Name AS N FROM UHaltung WHERE ID = 100) q", none, r({"H1"})},
    {"DerivedTableWithoutAlias", "SELECT N FROM (SELECT Name & '!' AS N FROM UHaltung WHERE ID = 100)", none, r({"H1!"})},
    {"DerivedTableWithoutAliasWhereAndOrder",
     "SELECT * FROM (SELECT ID, Name FROM UHaltung WHERE ID IN (100, 101)) WHERE ID > 0 ORDER BY ID DESC", none,
     r({"101|h2", "100|H1"})},
    {"DerivedTablesWithoutAliasJoined",
     "SELECT N, K FROM (SELECT ID AS HID, Name AS N FROM UHaltung) INNER JOIN (SELECT UHaltungID, InspRichtung AS K FROM Zustand) ON UHaltungID = HID WHERE HID = 100 ORDER BY K",
     none, r({"H1|O", "H1|U"})},

    // ---- Statements that change data -----------------------------------------------------------
    {"DeleteStar", "DELETE * FROM AuswahlHaltung WHERE AuswahlID=1", none, r({"2|100"}),
     "SELECT AuswahlID, HaltungID FROM AuswahlHaltung"},
    {"DeleteStarWithInList", "DELETE * FROM AuswahlHaltung WHERE AuswahlID=1 AND HaltungID IN (100,101)", none,
     r({"2|100"}), "SELECT AuswahlID, HaltungID FROM AuswahlHaltung"},
    {"DeleteStarWithBlankBeforeKey", "DELETE * FROM FilmOffsets WHERE FilmId =5 ", none, r({"3"}),
     "SELECT Id FROM FilmOffsets"},
    {"DeleteTableStarOverJoin", "DELETE Inspektion.* FROM Inspektion INNER JOIN Kuerzel ON Inspektion.KuerzelID = Kuerzel.ID WHERE Kuerzel.Kuerzel = 'bab'",
     none, r({"301", "303"}), "SELECT ID FROM Inspektion ORDER BY ID"},
    {"DeleteAllRows", "DELETE * FROM FehlerLog WHERE ImDateiID IS NULL", none, r({"101", "103"}),
     "SELECT Nummer FROM FehlerLog ORDER BY Nummer"},
    {"UpdateSingleTable", "UPDATE Kuerzel SET Bewertbar = False WHERE Version = 1 and Bewertbar = true and Kuerzel LIKE 'SO-%'",
     none, r({"1001|0"}), "SELECT ID, Bewertbar FROM Kuerzel WHERE ID = 1001"},
    {"UpdateOverInnerJoin", "UPDATE UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID SET UHaltung.MaxSchaden = Zustand.VKassetteNr, Laenge = Zustand.UnterLaenge WHERE Zustand.InspRichtung = 'u'",
     none, r({"100|K7|12", "101|NULL|NULL"}), "SELECT ID, MaxSchaden, Laenge FROM UHaltung WHERE ID <= 101 ORDER BY ID"},
    {"UpdateOverLeftJoin", "UPDATE UHaltung LEFT JOIN Art_Kanal ON Art_Kanal.ID = UHaltung.KanalartID SET UHaltung.MaxSchaden = Nz(Art_Kanal.Kuerzel, '-') WHERE UHaltung.UntersuchungID = 10",
     none, r({"100|KS", "101|KR", "102|-", "103|NULL"}), "SELECT ID, MaxSchaden FROM UHaltung ORDER BY ID"},
    {"UpdateWithTableAlias", "UPDATE Kuerzel AS k SET k.Langtext = k.Kuerzel & '!' WHERE k.ID = 1000", none, r({"BAB!"}),
     "SELECT Langtext FROM Kuerzel WHERE ID = 1000"},
    {"InsertSelect", "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) SELECT 2, ID FROM UHaltung WHERE Name LIKE 'h*' AND ID <> 100",
     none, r({"2|100", "2|101"}), "SELECT AuswahlID, HaltungID FROM AuswahlHaltung WHERE AuswahlID = 2 ORDER BY HaltungID"},
    {"InsertValuesWithDateLiteral", "INSERT INTO Import (ID, Datei, Datum) VALUES (2, 'x.txt', #13/12/2024 21:05:03#)", none,
     r({"2|x.txt|2024-12-13 21:05:03"}), "SELECT ID, Datei, Datum FROM Import WHERE ID = 2"},
    {"SelectInto", "SELECT Name, Laenge INTO Kopie FROM UHaltung WHERE Laenge > 5", none, r({"H1|12.5", "Ärger|7.25"}),
     "SELECT Name, Laenge FROM Kopie ORDER BY Laenge DESC"},
    {"AlterTableAddWithJetTypes", "ALTER TABLE Untersuchung ADD Kodierung2 int", none, r({"Kodierung2|INTEGER"}),
     "SELECT name, type FROM pragma_table_info('Untersuchung') WHERE name = 'Kodierung2'", false, true},
    {"AlterTableAddExistingColumnFails", "ALTER TABLE Untersuchung ADD Kodierung int", none,
     r({"ERROR: duplicate column name: Kodierung"})},
    {"AlterTableAddYesNoDefaultsToFalse", "ALTER TABLE Untersuchung ADD COLUMN Fertig YESNO", none, r({"10|0"}),
     "SELECT ID, Fertig FROM Untersuchung WHERE ID = 10"},
};
// clang-format on

void PrintTo(const DialectCase& c, std::ostream* os)
{
    *os << c.title;
}

// All cases share one database, since building it for each row would repeat the whole setup. What
// keeps them independent is the savepoint: SetUp opens it, the test body runs the statement and
// its check inside it, and TearDown undoes both data and schema changes. A case therefore must not
// end that savepoint or commit by itself.
class Dialect : public ::testing::TestWithParam<DialectCase> {
protected:
    // GoogleTest calls this once before the first case of the instantiated suite. A second
    // INSTANTIATE_TEST_SUITE_P with another prefix would count as a suite of its own and get a
    // newly built database.
    static void SetUpTestSuite() { s_db = std::make_unique<JetSqlDb>(); }
    // Destroys the database as soon as the last case is done, instead of leaving that to the
    // destruction of statics at program exit.
    static void TearDownTestSuite() { s_db.reset(); }
    // With no transaction open, SAVEPOINT starts one in SQLite; inside one it nests. It covers
    // schema changes as well, so the tables and columns made by SELECT INTO and ALTER TABLE can be
    // taken back like changed rows.
    void SetUp() override { s_db->exec("SAVEPOINT dialect_case"); }
    // GoogleTest runs this even when the body has left early through FAIL or ASSERT_TRUE, so a
    // failed case does not leave its changes to the next one. The three steps have to stay in this
    // order.
    void TearDown() override
    {
        // Undoes the changes but leaves the savepoint itself open, which is why the release has to
        // follow.
        s_db->exec("ROLLBACK TO dialect_case");
        // Removes the savepoint that is now without changes. Releasing an outermost savepoint
        // commits, so doing this before the rollback would keep the changes of the case and leave
        // ROLLBACK TO without a savepoint to go back to. Leaving it out would nest the savepoint
        // of the next case inside this one.
        s_db->exec("RELEASE dialect_case");
        // Comes after the rollback so that it sees the restored schema. SelectInto, for example,
        // creates the table Kopie, and the ALTER TABLE cases add Kodierung2 and Fertig; once these
        // are gone, names read while they existed would no longer fit the database for the next
        // case.
        s_db->reloadNames();
    }
    // Static because GoogleTest creates a new fixture object for each case; a plain member would
    // not outlive the first one, and the static suite functions could not reach it.
    static std::unique_ptr<JetSqlDb> s_db;
};

// Empty until SetUpTestSuite fills it, so it must not be used while globals are initialised or
// while the table of cases is built.
std::unique_ptr<JetSqlDb> Dialect::s_db;

// Runs one row of the table in up to three steps: translate the Jet text, run the resulting SQL
// with the parameters, and, if there is a check, replace the result by the rows of the check.
// Errors are treated by stage. One from the translator fails the case at once, while one from
// running the statement arrives as an ERROR row and can be the expected result, as for SELECT 1 /
// 0.
TEST_P(Dialect, GivesTheRowsOfJet)
{
    const DialectCase& c = GetParam();
    const QString jet = QString::fromUtf8(c.jet);
    // Declared outside the try block because the SQL is needed twice later: to run the statement
    // and to explain a mismatch.
    jetsql::Translation t;
    try {
        t = s_db->translate(jet);
    } catch (const jetsql::TranslateError& e) {
        // FAIL returns from the test body, so nothing is run with an empty translation. It also
        // means that a row cannot describe a statement the translator is expected to reject; such
        // a test needs another form.
        FAIL() << "translation failed: " << e.what();
    }
    // The SQL goes to the database as translated, with the values bound in the order given in the
    // table. For a statement that changes data the list may well be empty, which the next step has
    // to allow for.
    QStringList got = s_db->sqlRows(t.sql, c.params);
    if (c.check) {
        // Stops at a failed statement before its check is run. Otherwise the check would read
        // unchanged data and the case would report wrong rows, with the real error message lost.
        // The test for an empty list comes first because front() must not be called on one. The
        // message carries the rows received, and so the error text.
        ASSERT_TRUE(got.isEmpty() || !got.front().startsWith(QLatin1String("ERROR")))
            << got.join('\n').toStdString();
        // The statement may just have created what the check reads: SelectInto queries its new
        // table Kopie, and AlterTableAddYesNoDefaultsToFalse its new column Fertig. This matters
        // to the Jet dialect in particular, where an unknown bare word counts as a parameter and
        // not as a column.
        s_db->reloadNames();
        // Replaces the result of the statement, so that from here on both kinds of case are
        // compared in the same way. For AtNameParameter the DELETE is bound to 100, and got then
        // holds 202 and 203, the rows of Zustand that are left. Neither branch passes parameters,
        // so a check has to write its values as literals.
        got = c.sqliteCheck ? s_db->sqlRows(QString::fromUtf8(c.check))
                            : s_db->rows(QString::fromUtf8(c.check));
    }
    // A copy, because the case is const and sort() works in place.
    QStringList expected = c.expected;
    // Both sides are sorted by the same rule, so the order of the rows drops out while their
    // number and content still count. The sort is case-sensitive and puts capitals first: H1, h2,
    // L1, S1, s2 becomes H1, L1, S1, h2, s2 on either side. This is not the order Jet would give,
    // which does no harm as it is used for comparison alone.
    if (c.anyOrder) {
        got.sort();
        expected.sort();
    }
    // Joined into one text with a line for each row, so that GoogleTest can print a mismatch
    // readably and umlauts come out as UTF-8. The order of the rows is compared too. The Jet text
    // and the SQL made from it are added to the message, which helps to tell a wrong translation
    // from a function that behaves differently at run time.
    EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
        << "Jet:    " << c.jet << "\nSQLite: " << t.sql.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Jet, Dialect, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DialectCase>& info) {
                             // Without this function GoogleTest would number the cases, and
                             // inserting a row would rename those after it. The title is used
                             // unchanged, so the rules for test names apply to it directly.
                             return std::string(info.param.title);
                         });

} // namespace
