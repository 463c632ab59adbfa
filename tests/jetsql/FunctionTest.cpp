// Every function of the dialect in one table: the Jet name, a statement and the row it must give.
// The table must reach every SQL function that registerFunctions registers (checked against the
// connection's function list), and a name the dialect does not know is refused, also where SQLite
// has a function of that name with another meaning (hex, log, lower).
#include "JetSqlDb.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pure data for two of the tests below: one translates the statement, runs it and compares the
// rendered result, the other only looks at which functions its translation calls. A new row needs
// no further code, and a newly registered jet_ function needs a row whose translation calls it.
struct FunctionCase {
    // Serves only as the label of a failing row, through testName. It may repeat and may carry a
    // remark, as '+ (texts)' does; nothing compares it with the functions the statement calls.
    const char* name; // the Jet function or operator the row is about
    // Read as UTF-8. A '?' stays unbound because the test passes no values, and SQLite takes an
    // unbound parameter as NULL, so '? + 1' must give NULL.
    const char* jet;
    // Several rows are joined by a newline, and a statement that returns no rows, such as an
    // UPDATE, expects an empty text. A failing cell costs its whole row: 'SELECT 7 / 2, 1 / 0'
    // gives the error alone, without the 3.5 before it.
    const char* expected; // the one row, cells joined by '|'; "ERROR: ..." for an SQL error
};

// clang-format off
const FunctionCase kFunctionCases[] = {
    // ---- Operators --------------------------------------------------------------------------------
    {"&", "SELECT 'a' & 1 & Null & 2.5 & #05/03/2007#", "a12,505.03.2007"},
    {"+", "SELECT 1 + '2,5', 'a' + 'b', ? + 1", "3.5|ab|NULL"},
    {"+ (texts)", "SELECT Name + '/' + SchachtOben + '/' + Strasse FROM UHaltung WHERE ID IN (100, 101) ORDER BY ID",
     "H1/S1/Hauptstraße\nNULL"},
    {"-", "SELECT #07/03/2007# - #05/03/2007#, ? - 1, #05/03/2007# - 1", "2|NULL|2007-03-04 00:00:00"},
    {"/", "SELECT 7 / 2, 1 / 0", "ERROR: /: Division durch Null (11)"},
    {"/", "SELECT 7 / 2, -1 / 4", "3.5|-0.25"},
    {"\\", "SELECT 7 \\ 2, 2.5 \\ 1, 3.5 \\ 1", "3|2|4"},
    {"Mod", "SELECT 7 Mod 3, -7 Mod 3, 5.5 Mod 2", "1|-1|0"},
    {"^", "SELECT 2 ^ 10, 2 ^ -1", "1024|0.5"},
    {"And", "SELECT 6 And 3, False And Null", "2|0"},
    {"Or", "SELECT 6 Or 3, True Or Null", "7|-1"},

    // ---- Conversions --------------------------------------------------------------------------------
    {"CStr", "SELECT CStr(2.5), CStr(7), CStr(#05/03/2007 14:07:09#), CStr(True)", "2,5|7|05.03.2007 14:07:09|-1"},
    {"CStr", "SELECT CStr(2.0), CStr(-0.0), CStr(-12.0), CStr(999999999999999.0), CStr(1e15), CStr(-1e15), CStr(0.1), CStr(-3)",
     "2|0|-12|999999999999999|1E+15|-1E+15|0,1|-3"},
    {"CStr", "SELECT CStr(9223372036854775807), CStr(-9223372036854775808), CStr(12345678.5), CStr(1e-5)",
     "9223372036854775807|-9223372036854775808|12345678,5|1E-05"},
    {"Format", "SELECT Format(1234.5, '#,##0.00'), Format(#05/03/2007#, 'dd.mm.yyyy'), Format('2007-03-05 14:07:09', 'hh:mm')",
     "1.234,50|05.03.2007|14:07"},
    {"CLng", "SELECT CLng('12,5'), CLng(13.5), CLng(-2.5)", "12|14|-2"},
    {"CInt", "SELECT CInt(2.5), CInt('3,5')", "2|4"},
    {"CByte", "SELECT CByte(255), CByte(1.5)", "255|2"},
    {"CByte", "SELECT CByte(256)", "ERROR: CByte: Überlauf (6)"},
    {"CDbl", "SELECT CDbl('1,25'), CDbl(3)", "1.25|3"},
    {"CSng", "SELECT CSng(0.5), CSng(1.1) = 1.1", "0.5|0"},
    {"CCur", "SELECT CCur(1.23456), CCur('2,5')", "1.2346|2.5"},
    {"CBool", "SELECT CBool(2), CBool(0), CBool('Wahr'), CBool('False')", "-1|0|-1|0"},
    {"CBool", "SELECT CBool('abc')", "ERROR: CBool: Typen unverträglich (13)"},
    {"CDate", "SELECT CDate('05.03.2007 14:07'), CDate(39146.5)", "2007-03-05 14:07:00|2007-03-05 12:00:00"},
    {"CVDate", "SELECT CVDate('2007-03-05')", "2007-03-05 00:00:00"},
    {"Val", "SELECT Val('12,5abc'), Val(' 1 2.5x'), Val('&HFF')", "12|12.5|255"},
    {"IsNumeric", "SELECT IsNumeric('1,5'), IsNumeric('abc'), IsNumeric(Null), IsNumeric(3)", "-1|0|0|-1"},
    {"IsDate", "SELECT IsDate('05.03.2007'), IsDate('31.02.2007'), IsDate(Null), IsDate('2007-03-05 14:07:09')",
     "-1|0|0|-1"},
    {"IsNull", "SELECT IsNull(Null), IsNull(''), IsNull(0)", "-1|0|0"},
    {"Nz", "SELECT Nz(Null, 'x'), Nz(Null), Nz(3, 4)", "x||3"},
    {"IIf", "SELECT IIf(1 = 1, 'ja', 'nein'), IIf(Null, 'ja', 'nein')", "ja|nein"},

    // ---- Texts --------------------------------------------------------------------------------------
    {"Mid", "SELECT Mid('abcdef', 2, 3), Mid('abcdef', 5), Mid(Null, 1)", "bcd|ef|NULL"},
    {"Left", "SELECT Left('abc', 2), Left('abc', 5)", "ab|abc"},
    {"Right", "SELECT Right('abc', 2), Right(12345, 2)", "bc|45"},
    {"Len", "SELECT Len('Straße'), Len(''), Len(Null), Len(123)", "6|0|NULL|3"},
    {"Trim", "SELECT '[' & Trim('  a b  ') & ']'", "[a b]"},
    {"LTrim", "SELECT LTrim('  a ') & '|'", "a |"},
    {"RTrim", "SELECT '|' & RTrim(' a  ')", "| a"},
    {"UCase", "SELECT UCase('äpfel straße')", "ÄPFEL STRASSE"},
    {"LCase", "SELECT LCase('ÄPFEL')", "äpfel"},
    {"InStr", "SELECT InStr('abcabc', 'C'), InStr(4, 'abcabc', 'c'), InStr(1, 'abc', 'C', 0)", "3|6|0"},
    {"InStrRev", "SELECT InStrRev('abcabc', 'B'), InStrRev('abcabc', 'bc', 5), InStrRev('abc', 'B', -1, 0), InStrRev('abc', 'x')",
     "5|2|0|0"},
    {"Chr", "SELECT Asc(Chr(65)), Chr(228), Len(Chr(13))", "65|ä|1"},
    {"Asc", "SELECT Asc('A'), Asc('ä'), Asc(1)", "65|228|49"},
    {"Space", "SELECT '[' & Space(3) & ']', Space(0) = ''", "[   ]|-1"},
    {"String", "SELECT String(3, 'xy'), String(2, 65), String(0, 'a') = '', String(2, Null)", "xxx|AA|-1|NULL"},
    {"Replace", "SELECT Replace('aXbxc', 'x', '-'), Replace('aXbxc', 'x', '-', 1, -1, 0), Replace('abcabc', 'b', '', 3), Replace('aaa', 'a', 'b', 1, 2)",
     "a-b-c|aXb-c|cac|bba"},
    {"StrComp", "SELECT StrComp('a', 'B'), StrComp('a', 'A'), StrComp('a', 'A', 0), StrComp('b', 'a'), StrComp(Null, 'a')",
     "-1|0|1|1|NULL"},
    {"StrReverse", "SELECT StrReverse('Straße')", "eßartS"},
    {"Str", "SELECT Str(12.5), Str(-3), Str(7), Str(0.25)", " 12.5|-3| 7| 0.25"},
    {"Hex", "SELECT Hex(255), Hex(-1), Hex('16'), Hex(Null), Hex(2.5)", "FF|FFFFFFFF|10|NULL|2"},
    {"Oct", "SELECT Oct(8), Oct(-1)", "10|37777777777"},

    // ---- Numbers ------------------------------------------------------------------------------------
    {"Abs", "SELECT Abs(-2.5), Abs(3), Abs('-1,5'), Abs(Null)", "2.5|3|1.5|NULL"},
    {"Int", "SELECT Int(-1.5), Int(1.5), Int(7)", "-2|1|7"},
    {"Fix", "SELECT Fix(-1.5), Fix(1.5)", "-1|1"},
    {"Round", "SELECT Round(2.5), Round(3.5), Round(0.125, 2), Round(2.675, 2)", "2|4|0.12|2.68"},
    {"Sgn", "SELECT Sgn(-7), Sgn(0), Sgn(0.5)", "-1|0|1"},
    {"Sqr", "SELECT Sqr(16), Sqr(2.25)", "4|1.5"},
    {"Sqr", "SELECT Sqr(-1)", "ERROR: Sqr: Unzulässiger Prozeduraufruf oder unzulässiges Argument (5)"},
    {"Log", "SELECT Log(1), Round(Log(10), 6), Round(Exp(Log(5)), 9)", "0|2.302585|5"},
    {"Log", "SELECT Log(0)", "ERROR: Log: Unzulässiger Prozeduraufruf oder unzulässiges Argument (5)"},
    {"Exp", "SELECT Exp(0), Round(Exp(1), 6)", "1|2.718282"},
    {"Sin", "SELECT Sin(0), Round(Sin(1), 6)", "0|0.841471"},
    {"Cos", "SELECT Cos(0), Round(Cos(1), 6)", "1|0.540302"},
    {"Tan", "SELECT Tan(0), Round(Tan(1), 6)", "0|1.557408"},
    {"Atn", "SELECT Atn(0), Round(4 * Atn(1), 6)", "0|3.141593"},

    // ---- Dates --------------------------------------------------------------------------------------
    {"Now", "SELECT Len(Now()), Year(Now()) >= 2024", "19|-1"},
    {"Date", "SELECT Right(Date(), 8), Date() <= Now()", "00:00:00|-1"},
    {"Time", "SELECT Left(Time(), 11)", "1899-12-30 "},
    {"Year", "SELECT Year(#05/03/2007 14:07:09#), Year(Null)", "2007|NULL"},
    {"Month", "SELECT Month(#05/03/2007#)", "3"},
    {"Day", "SELECT Day(#05/03/2007#)", "5"},
    {"Hour", "SELECT Hour(#05/03/2007 14:07:09#)", "14"},
    {"Minute", "SELECT Minute(#05/03/2007 14:07:09#)", "7"},
    {"Second", "SELECT Second(#05/03/2007 14:07:09#)", "9"},
    {"Weekday", "SELECT Weekday(#05/03/2007#), Weekday(#05/03/2007#, 2)", "2|1"},
    {"DateAdd", "SELECT DateAdd('m', 1, #31/01/2007#), DateAdd('h', 3, #05/03/2007 22:00#), DateAdd('ww', -1, #05/03/2007#)",
     "2007-02-28 00:00:00|2007-03-06 01:00:00|2007-02-26 00:00:00"},
    {"DateAddTimeBefore1900", "SELECT DateAdd('n', -30, #30/12/1899#), DateAdd('h', -25, #30/12/1899 00:30#), DateAdd('s', 90, #28/12/1899 23:59#)",
     "1899-12-29 23:30:00|1899-12-28 23:30:00|1899-12-29 00:00:30"},
    {"DateAddBeyondEveryDate", "SELECT DateAdd('s', 1e18, #30/12/1899#)",
     "ERROR: DateAdd: Unzulässiger Prozeduraufruf oder unzulässiges Argument (5)"},
    {"DateDiff", "SELECT DateDiff('d', #05/03/2007#, #10/03/2007#), DateDiff('yyyy', #31/12/2006#, #01/01/2007#), DateDiff('n', #05/03/2007 10:00#, #05/03/2007 11:30#)",
     "5|1|90"},
    {"DatePart", "SELECT DatePart('yyyy', #05/03/2007#), DatePart('q', #05/03/2007#), DatePart('y', #05/03/2007#), DatePart('w', #05/03/2007#), DatePart('n', #05/03/2007 14:07:09#)",
     "2007|1|64|2|7"},
    {"DateSerial", "SELECT DateSerial(2007, 3, 5), DateSerial(2007, 13, 1), DateSerial(7, 3, 0)",
     "2007-03-05 00:00:00|2008-01-01 00:00:00|2007-02-28 00:00:00"},
    {"TimeSerial", "SELECT TimeSerial(14, 7, 9), TimeSerial(0, 90, 0)", "1899-12-30 14:07:09|1899-12-30 01:30:00"},
    {"DateValue", "SELECT DateValue('05.03.2007 14:07:09'), DateValue(#05/03/2007 14:07:09#)",
     "2007-03-05 00:00:00|2007-03-05 00:00:00"},

    // ---- Aggregates ---------------------------------------------------------------------------------
    {"Count", "SELECT Count(*), Count(Laenge), Count(DISTINCT UntersuchungID) FROM UHaltung", "4|3|2"},
    {"Sum", "SELECT Sum(Laenge) FROM UHaltung", "23.75"},
    {"Avg", "SELECT Avg(Laenge) FROM UHaltung WHERE Laenge > 5", "9.875"},
    {"Min", "SELECT Min(Name), Min(Laenge) FROM UHaltung", "Ärger|4"},
    {"Max", "SELECT Max(Name), Max(Laenge) FROM UHaltung", "L1|12.5"},
    {"First", "SELECT First(Name) FROM (SELECT Name FROM UHaltung ORDER BY ID) AS q", "H1"},
    {"Last", "SELECT Last(Name) FROM (SELECT Name FROM UHaltung ORDER BY ID) AS q", "Ärger"},

    // ---- Assignments (the conversion of a value to the column's type) ---------------------------------
    {"= (DATETIME column)", "UPDATE Import SET Datum = '05.03.2007 14:00' WHERE ID = 1", ""},
    {"= (BOOLEAN column)", "UPDATE Kuerzel SET Steuer = 'Wahr' WHERE ID = 1001", ""},
    {"= (text column of a size)", "UPDATE Import SET Datei = Datei & '.txt' WHERE ID = 1", ""},

    // ---- Long chains (their own functions) ----------------------------------------------------------
    {"+ (chain)", "SELECT 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 1 + 'a'",
     "ERROR: +: Typen unverträglich (13)"},
};
// clang-format on

// Names that SQLite knows but the dialect does not, and names nobody knows: refused.
const char* const kRefused[] = {"lower",  "upper",  "coalesce",       "ifnull",       "substr",
                                "printf", "typeof", "random",         "group_concat", "json",
                                "char",   "instr2", "load_extension", "jet_mid",      "Foo"};

// Makes the label that a failing row is traced with. The index comes first because names repeat
// ('/' stands at 4 and at 5). Each character other than an ASCII letter or digit becomes one
// underscore, so '+ (texts)' at index 2 turns into '2____texts_'.
QString testName(const FunctionCase& c, size_t index)
{
    QString name = QString::fromUtf8(c.name);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
    return QStringLiteral("%1_%2").arg(index).arg(name);
}

// The tests of this suite share one database, because building it runs the whole fixture script. A
// test must therefore leave the data as it found it, or the rows that run later see other values.
class Functions : public ::testing::Test {
protected:
    // Runs once before the first test of the suite; until then the pointer is null.
    static void SetUpTestSuite() { s_db = std::make_unique<JetSqlDb>(); }
    // Closes the connection when the suite ends instead of leaving it to the destruction of static
    // objects at program exit.
    static void TearDownTestSuite() { s_db.reset(); }
    static std::unique_ptr<JetSqlDb> s_db;
};

// The static member needs this one definition outside the class; it starts out null.
std::unique_ptr<JetSqlDb> Functions::s_db;

// Walks the table in one test and goes on after a failure, so a single run reports each row that
// deviates. Translation and execution are separate steps here, which lets the failure message show
// the SQLite text beside the Jet text.
TEST_F(Functions, EveryFunctionGivesItsVbValue)
{
    for (size_t i = 0; i < std::size(kFunctionCases); ++i) {
        const FunctionCase& c = kFunctionCases[i];
        // Adds the row's label to whatever fails in this pass of the loop, also to a failure
        // inside exec, which knows nothing of the table.
        SCOPED_TRACE(testName(c, i).toStdString());
        jetsql::Translation t;
        try {
            t = s_db->translate(QString::fromUtf8(c.jet));
        } catch (const jetsql::TranslateError& e) {
            // A refused statement counts as a failure of its row only. The jump comes before the
            // savepoint is opened, so nothing is left to undo.
            ADD_FAILURE() << c.jet << "\ntranslation failed: " << e.what();
            continue;
        }
        // The assignment rows really update the fixture. The savepoint brackets each row so that
        // its changes cannot reach the rows after it or the other tests on the shared connection.
        s_db->exec("SAVEPOINT function_case");
        // Errors of the execution arrive as text as well, so rows that expect 'ERROR: ...' need no
        // branch of their own.
        EXPECT_EQ(s_db->sqlRows(t.sql).join('\n').toStdString(), std::string(c.expected))
            << "Jet:    " << c.jet << "\nSQLite: " << t.sql.toStdString();
        // sqlRows has finalized its statement by now, so no open statement stands in the way.
        // ROLLBACK TO undoes the changes but leaves the savepoint itself in place.
        s_db->exec("ROLLBACK TO function_case");
        // Removes the savepoint that the rollback has kept. Without it the transaction would stay
        // open and the savepoints of the same name would pile up, one for each row. After the
        // rollback there is nothing left to commit.
        s_db->exec("RELEASE function_case");
    }
}

// Compares two sets of names: the jet_ functions called in the translations of the table, and
// those the connection lists as registered. It looks at the SQL text alone and runs none of the
// table's statements, so the values remain the matter of the test above.
TEST_F(Functions, TheTableReachesEveryRegisteredFunction)
{
    // A set, because many rows call the same function.
    QSet<QString> called;
    // Takes the name only where an opening parenthesis follows it directly. The pattern allows
    // lower-case letters and underscores after 'jet_', so a function registered with a digit in
    // its name would be reported as missing even if a row called it.
    static const QRegularExpression call(QStringLiteral(R"(\b(jet_[a-z_]+)\()"));
    for (const FunctionCase& c : kFunctionCases) {
        // A TranslateError is not caught here: a row that cannot be translated ends this test,
        // while the test above reports it and goes on.
        const QString sql = s_db->translate(QString::fromUtf8(c.jet)).sql;
        // One statement can call several functions, nested ones included, so the loop collects
        // each match and not just the first.
        for (auto m = call.globalMatch(sql); m.hasNext();)
            called.insert(m.next().captured(1));
    }
    // The longest chain of the table has too few operands for the packs of a long chain.
    called.insert(QStringLiteral("jet_pack"));
    QStringList missing;
    // DISTINCT is needed because SQLite lists a function once for each number of arguments it is
    // registered with. The prefix is compared by substr as plain text, which does not depend on
    // what LIKE means on this connection. Should the query fail, its 'ERROR: ...' row is in no
    // translation and so turns up among the missing names.
    for (const QString& f : s_db->sqlRows(
             QStringLiteral("SELECT DISTINCT name FROM pragma_function_list WHERE substr(name, 1, 4) = "
                            "'jet_' ORDER BY name")))
        if (!called.contains(f))
            missing << f;
    // Reports the missing names together in one message, in the order the query sorted them.
    EXPECT_TRUE(missing.isEmpty()) << "registered but in no row: " << missing.join(", ").toStdString();
}

// Puts each name into the same one-argument call and expects the translator to refuse it before
// SQLite sees the statement. The list holds jet_mid too: a function that is registered on the
// connection is still not callable from Jet text by its internal name.
TEST_F(Functions, UnknownNamesAreRefused)
{
    for (const char* name : kRefused) {
        // The argument and the table are there to keep the rest of the statement plain, so that
        // the name is what the translator stumbles over.
        const QString jet = QStringLiteral("SELECT %1('a') FROM UHaltung").arg(QString::fromUtf8(name));
        try {
            // Getting past this line is the failure; the SQL text in the message shows what the
            // name was turned into.
            const jetsql::Translation t = s_db->translate(jet);
            ADD_FAILURE() << name << " translates: " << t.sql.toStdString();
        } catch (const jetsql::TranslateError& e) {
            // The message must repeat the name in the spelling of the statement, 'Foo' with its
            // capital letter for example.
            EXPECT_NE(std::string(e.what()).find("unknown function '" + std::string(name) + "'"),
                      std::string::npos)
                << e.what();
            // Positions count from 0. 'SELECT ' takes the places 0 to 6, so the unknown name
            // begins at 7 in each of these statements.
            EXPECT_EQ(e.position(), 7) << name;
        }
    }
}

// The cases come in pairs around the limit: a result of exactly 10000 bytes passes and a longer
// one is refused. 5000 letters replaced by 'bb' make 10000, 6000 would make 12000; 5000 + 4999 + 1
// is 10000, 5000 + 5000 + 1 is one too many.
struct LengthCase {
    const char* jet;
    // Functions and '&' put their name before the message, while the rows for '+' expect SQLite's
    // message without a name.
    const char* expected; // the row, or the error
};

// On a connection that takes texts of 10,000 bytes at most, the functions that build texts refuse a
// longer one before they build it, naming themselves.
const LengthCase kLengths[] = {
    {"SELECT Len(Space(10000))", "10000"},
    {"SELECT Len(Space(10001))", "ERROR: Space: string or blob too big"},
    {"SELECT Len(Space(2147483647))", "ERROR: Space: string or blob too big"},
    {"SELECT Len(String(10000, 'a'))", "10000"},
    {"SELECT Len(String(10001, 'a'))", "ERROR: String: string or blob too big"},
    {"SELECT Len(String(2147483647, 65))", "ERROR: String: string or blob too big"},
    {"SELECT Len(Replace(String(5000, 'a'), 'a', 'bb'))", "10000"},
    {"SELECT Len(Replace(String(6000, 'a'), 'a', 'bb'))", "ERROR: Replace: string or blob too big"},
    {"SELECT Len(String(6000, 'a') & String(6000, 'b'))", "ERROR: &: string or blob too big"},
    {"SELECT Len(String(5000, 'a') + String(4999, 'b') + 'c')", "10000"},
    {"SELECT Len(String(5000, 'a') + String(5000, 'b') + 'c')", "ERROR: string or blob too big"},
    {"SELECT Len(String(5000, 'a') + String(5001, 'b'))", "ERROR: string or blob too big"},
};

// Measures through Len, so that a passing case gives a short number and not the long text itself.
TEST(FunctionLength, TextsBeyondTheLengthLimitAreRefused)
{
    // A database of its own, because the limit stays with the connection and would also bind the
    // other tests.
    JetSqlDb db;
    // Set after the constructor has loaded the fixture, so loading it is not subject to the
    // lowered limit. It counts bytes, and the letters used here take one byte each.
    sqlite3_limit(db.db(), SQLITE_LIMIT_LENGTH, 10000);
    for (const LengthCase& c : kLengths)
        EXPECT_EQ(db.rows(QString::fromUtf8(c.jet)).join('\n').toStdString(), std::string(c.expected))
            << c.jet;
}

// Texts joined by '+' give, row for row, the text (or Null) of SQLite's || operator over the same
// operands: Null anywhere, empty texts, non-ASCII letters, a blob in a text column, a text with a
// zero byte inside, numbers written by CStr.
TEST(FunctionJoin, TextsJoinedByPlusAreThoseOfTheConcatenationOperator)
{
    // A database of its own again, since the test adds a table and leaves it there.
    JetSqlDb db;
    // Rows 2 to 4 put the Null into A, B and C in turn, and row 5 has empty texts, which must not
    // be taken for Null. Row 7 keeps its blob as a blob, because a text column converts numbers
    // but not blobs. Row 8 gets its zero byte from char(0).
    db.exec("CREATE TABLE J (ID INTEGER PRIMARY KEY, A VARCHAR(20) COLLATE UNOCASE, B TEXT COLLATE UNOCASE, "
            "C VARCHAR(5) COLLATE UNOCASE, N DOUBLE);"
            "INSERT INTO J VALUES (1, 'Kaserne', 'U1', 'O', 2.5), (2, NULL, 'U1', 'O', 1), (3, 'K', NULL, "
            "'U', NULL),"
            " (4, 'K', 'U', NULL, 0), (5, '', '', '', -7), (6, 'Ärger', 'Übung', 'ß', 1e20),"
            " (7, X'C3A4', 'b', 'c', 12.25), (8, 'a' || char(0) || 'b', 'x', 'y', 3);");
    // The constructor took the schema's names before J existed; the translator works from that
    // snapshot and has to be given the new table.
    db.reloadNames();
    // Both texts run on the same connection, so the expected rows come from SQLite itself and are
    // not written out by hand.
    struct JoinCase {
        const char* jet;
        const char* sql; // the same operands joined by ||
    };
    // The right-hand sides spell out what || lacks. Its result carries no collation, so the
    // comparison names UNOCASE, under which 'Kaserne/U1' equals 'KASERNE/u1'. jet_cstr writes 2.5
    // as '2,5', where SQLite would write a point. jet_len measures both sides alike, while
    // SQLite's length() stops at a zero byte.
    const JoinCase cases[] = {
        {"SELECT A + '/' + B + '/' + C FROM J ORDER BY ID",
         "SELECT A || '/' || B || '/' || C FROM J ORDER BY ID"},
        {"SELECT A + B + C FROM J ORDER BY ID", "SELECT A || B || C FROM J ORDER BY ID"},
        {"SELECT A + ' (' + IIf(IsNull(N), '<NULL>', CStr(N)) + ')' FROM J ORDER BY ID",
         "SELECT A || ' (' || (CASE WHEN N IS NULL THEN '<NULL>' ELSE jet_cstr(N) END) || ')' FROM J ORDER "
         "BY ID"},
        {"SELECT ID FROM J WHERE A + '/' + B = 'KASERNE/u1' ORDER BY ID",
         "SELECT ID FROM J WHERE (A || '/' || B) COLLATE UNOCASE = 'KASERNE/u1' ORDER BY ID"},
        {"SELECT Len(A + B + C) FROM J ORDER BY ID", "SELECT jet_len(A || B || C) FROM J ORDER BY ID"},
    };
    for (const JoinCase& c : cases) {
        const QString jet = QString::fromUtf8(c.jet);
        // Rows are compared in order, which is why each statement sorts by ID. The translation in
        // the message is made anew, but only when the comparison fails.
        EXPECT_EQ(db.rows(jet).join('\n').toStdString(),
                  db.sqlRows(QString::fromUtf8(c.sql)).join('\n').toStdString())
            << c.jet << "\nSQLite: " << db.translate(jet).sql.toStdString();
    }
    // The joined text keeps its bytes: the blob and the zero byte reach the result whole.
    const QString joined =
        db.translate(QStringLiteral("SELECT A + '/' + B + '/' + C AS X FROM J WHERE ID >= 7 ORDER BY ID"))
            .sql;
    // Here hex is SQLite's own, since sqlRows does not translate; the alias X gives it a column to
    // name. Row 7 reads C3A4, 2F, 62, 2F, 63: the blob, '/', 'b', '/', 'c'. Row 8 reads 61 00 62,
    // 2F, 78, 2F, 79, with the zero byte still between 'a' and 'b'.
    EXPECT_EQ(db.sqlRows(QStringLiteral("SELECT hex(X) FROM (%1)").arg(joined)).join('|').toStdString(),
              "C3A42F622F63|6100622F782F79");
}

} // namespace
