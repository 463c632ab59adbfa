// The fixed-column line reader FortranInput, called by dispatch identifier: the fields and their
// checks, lines and their ends, blank lines, counters, the code pages and the end of the file.
#include "FixedColumnTestSupport.h"

#include "TestEnv.h"

#include "fixedcolumn/FixedColumnReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using fctest::Input;
using fctest::writeFile;

namespace {

const QVariant Null;

enum Kind { A, ATrim, I, F };

struct FieldCase {
    const char* name;
    QByteArray line; // the current line, without its line end
    Kind kind;
    int width;
    int decimals;
    bool check;
    QVariant expected; // Null for Null
    int lastError;
    int checkStatus;
    bool examined = true; // CheckFeld holds the field in check mode (not for blank texts)
};

QVariant readField(Input& in, const FieldCase& c)
{
    switch (c.kind) {
    case A:
        return in.A(c.width);
    case ATrim:
        return in.ATrim(c.width);
    case I:
        return in.I(c.width);
    case F:
        return in.F(c.width, c.decimals);
    }
    return QVariant();
}

void expectValue(const QVariant& actual, const QVariant& expected)
{
    if (!expected.isValid()) {
        EXPECT_FALSE(actual.isValid()) << actual.toString().toStdString();
        return;
    }
    ASSERT_TRUE(actual.isValid());
    EXPECT_EQ(actual.typeId(), expected.typeId());
    // Reals convert exactly as the standard conversion rounds, so they compare exactly.
    EXPECT_EQ(actual, expected);
}

const FieldCase kFieldCases[] = {
    // whole numbers, width 4
    {"I right-aligned", "  12", I, 4, 0, true, 12, 0, 0},
    {"I left-aligned, check", "12  ", I, 4, 0, true, 12, 0, 0x02},
    {"I left-aligned, no check", "12  ", I, 4, 0, false, 12, 0, 0},
    {"I blank, check", "    ", I, 4, 0, true, Null, 1, 0},
    {"I blank, no check", "    ", I, 4, 0, false, Null, 1, 0},
    {"I letter inside", " 1a2", I, 4, 0, true, 1, 0, 0x04},
    {"I negative", " -17", I, 4, 0, true, -17, 0, 0},
    {"I plus sign", "  +5", I, 4, 0, true, 5, 0, 0x04},
    // whole numbers at and beyond the Long range: beyond it the field is no usable number
    {"I largest Long", "2147483647", I, 10, 0, true, 2147483647, 0, 0},
    {"I smallest Long", "-2147483648", I, 11, 0, true, int(-2147483647 - 1), 0, 0},
    {"I above the Long range, check", "2147483648", I, 10, 0, true, Null, 1, 0x04},
    {"I above the Long range, no check", "2147483648", I, 10, 0, false, Null, 1, 0},
    {"I below the Long range", "-2147483649", I, 11, 0, true, Null, 1, 0x04},
    {"I far above the Long range", "99999999999999999999", I, 20, 0, true, Null, 1, 0x04},
    // real numbers, width 6 with 2 decimals
    {"F implied decimals, check", "  1234", F, 6, 2, true, 1234.0 * 0.1 * 0.1, 0, 0x08},
    {"F implied decimals, no check", "  1234", F, 6, 2, false, 1234.0 * 0.1 * 0.1, 0, 0},
    {"F point", " 12.34", F, 6, 2, true, 12.34, 0, 0},
    {"F comma, check", " 12,34", F, 6, 2, true, 12.34, 0, 0x20},
    {"F comma, no check", " 12,34", F, 6, 2, false, 12.0 * 0.1 * 0.1, 0, 0},
    {"F point misplaced", "12.345", F, 6, 2, true, 12.345, 0, 0x10},
    {"F two points", "1.2.34", F, 6, 2, true, 1.2, 0, 0x08},
    {"F exponent, check", "  12E1", F, 6, 2, true, Null, 1, 0x04 | 0x08},
    {"F exponent, no check", "  12E1", F, 6, 2, false, 120.0 * 0.1 * 0.1, 0, 0},
    {"F blank, check", "      ", F, 6, 2, true, Null, 0, 0},
    {"F blank, no check", "      ", F, 6, 2, false, 0.0, 0, 0},
    {"F left-aligned", "12.3  ", F, 6, 2, true, 12.3, 0, 0x02 | 0x10},
    {"F negative", "-12.50", F, 6, 2, true, -12.5, 0, 0},
    {"F a tenth", "  0.10", F, 6, 2, true, 0.1, 0, 0},
    {"F fifteen digits", "12345678.1234567", F, 16, 7, true, 12345678.1234567, 0, 0},
    {"F seventeen digits", "1234567890.1234567", F, 18, 7, true, 1234567890.1234567, 0, 0},
    {"F exponent beyond the range", "   1E999", F, 8, 0, false, HUGE_VAL, 0, 0},
    // texts
    {"A as it stands", "ab cd", A, 5, 0, true, QStringLiteral("ab cd"), 0, 0},
    {"A filled up at the line end", "ab", A, 5, 0, true, QStringLiteral("ab   "), 0, 0},
    {"A blank is no Null", "     ", A, 5, 0, true, QStringLiteral("     "), 0, 0, false},
    {"A not left-aligned", " abc ", A, 5, 0, true, QStringLiteral(" abc "), 0, 0x01},
    {"A not left-aligned, no check", " abc ", A, 5, 0, false, QStringLiteral(" abc "), 0, 0},
    {"ATrim trimmed", " abc ", ATrim, 5, 0, true, QStringLiteral("abc"), 0, 0x01},
    {"ATrim blank", "     ", ATrim, 5, 0, true, Null, 0, 0, false},
    {"ATrim tab only", "\t    ", ATrim, 5, 0, true, Null, 0, 0x01},
    {"A wider than 80 is never blank", QByteArray(90, ' '), A, 90, 0, true, QString(90, QLatin1Char(' ')), 0,
     0x01},
    {"ATrim wider than 80", QByteArray(90, ' '), ATrim, 90, 0, true, Null, 0, 0x01},
    {"ATrim blank 80", QByteArray(80, ' '), ATrim, 80, 0, true, Null, 0, 0, false},
};

void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReaderField : public ::testing::TestWithParam<FieldCase> {};

} // namespace

TEST_P(ReaderField, ValueLastErrorAndCheckStatus)
{
    const FieldCase& c = GetParam();
    Input in;
    ASSERT_TRUE(in.Open(writeFile(c.line + "\r\nnext\r\n"), false, c.check));
    in.setLastError(7);
    const QVariant value = readField(in, c);
    expectValue(value, c.expected);
    EXPECT_EQ(in.LastError(), c.lastError);
    EXPECT_EQ(in.CheckStatus(), c.checkStatus);
    EXPECT_EQ(in.AktColumn(), c.width);
    if (c.check) {
        EXPECT_EQ(in.CheckFeld(),
                  c.examined ? QString::fromLatin1(c.line.leftJustified(c.width, ' ')) : QString());
    }
    EXPECT_FALSE(in.IsEof());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderField, ::testing::ValuesIn(kFieldCases), fctest::CaseName());

TEST(Reader, OpenWithBothFlagsOnThreeLines)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/drei_zeilen.txt")), true, true));
    EXPECT_EQ(in.LinesCount(), 4);
    EXPECT_EQ(in.LineNumber(), 1);
    EXPECT_EQ(in.AktLine(), 1);
    EXPECT_EQ(in.AktColumn(), 0);
    EXPECT_EQ(in.LastError(), 0);
    EXPECT_EQ(in.CheckStatus(), 0);
    EXPECT_EQ(in.CheckFeld(), QString());
    EXPECT_FALSE(in.IsEof());
}

TEST(Reader, LinesCountCountsLineFeedsPlusOne)
{
    struct {
        QByteArray bytes;
        int count;
    } cases[] = {{"", 1}, {"a", 1}, {"a\r\n", 2}, {"a\r\nb", 2}, {"a\nb\n", 3}, {"a\rb", 1}};
    for (const auto& c : cases) {
        Input in;
        ASSERT_TRUE(in.Open(writeFile(c.bytes)));
        EXPECT_EQ(in.LinesCount(), c.count) << c.bytes.toStdString();
    }
}

TEST(Reader, LinesCountCanBeSetAndCountedAgain)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/drei_zeilen.txt"))));
    in.NextLine();
    in.X(3);
    in.setLinesCount(99);
    EXPECT_EQ(in.LinesCount(), 99);
    in.setLinesCount(-1);
    EXPECT_EQ(in.LinesCount(), 4);
    // counting leaves the position
    EXPECT_EQ(in.A(3), QVariant(QStringLiteral("2 H")));
    EXPECT_EQ(in.AktLine(), 2);
}

TEST(Reader, FieldBehindTheLineEnd)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("ab\r\n12\r\n"), false, true));
    EXPECT_EQ(in.A(5), QVariant(QStringLiteral("ab   ")));
    EXPECT_FALSE(in.I(3).isValid());
    EXPECT_EQ(in.LastError(), 0);
    EXPECT_EQ(in.AktColumn(), 8);
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("  ")));
    in.NextLine();
    EXPECT_EQ(in.I(2), QVariant(12));
}

TEST(Reader, BlankTextAfterFlagsReportsNoFlags)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("12    \r\n"), false, true));
    EXPECT_EQ(in.I(4), QVariant(12));
    EXPECT_EQ(in.CheckStatus(), 0x02);
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("  ")));
    EXPECT_EQ(in.CheckStatus(), 0);
}

TEST(Reader, SkipKeepsLastErrorAndFlags)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("    12\r\n"), false, true));
    EXPECT_FALSE(in.I(2).isValid());
    in.X(1);
    EXPECT_EQ(in.LastError(), 1);
    EXPECT_EQ(in.AktColumn(), 3);
    EXPECT_EQ(in.I(3), QVariant(12));
    EXPECT_EQ(in.LastError(), 0);
}

// Blank lines between records, in check mode and without it.
TEST(Reader, BlankLinesArePassedOverInCheckMode)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/leerzeilen.txt")), false, true));
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 1")));
    in.NextLine();
    EXPECT_EQ(in.CheckStatus(), 0x40);
    EXPECT_EQ(in.LineNumber(), 4);
    EXPECT_EQ(in.AktLine(), 2);
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 2")));
    EXPECT_EQ(in.CheckStatus(), 0);
    in.NextLine();
    EXPECT_TRUE(in.IsEof());
}

TEST(Reader, BlankLinesAreLinesWithoutCheckMode)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/leerzeilen.txt")), false, false));
    in.NextLine();
    EXPECT_EQ(in.CheckStatus(), 0);
    EXPECT_EQ(in.LineNumber(), 2);
    EXPECT_EQ(in.AktLine(), 2);
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("    ")));
    in.NextLine();
    in.NextLine();
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 2")));
    EXPECT_EQ(in.LineNumber(), 4);
}

// A bare line feed ends a line as CR LF does: no field runs into the next line.
TEST(Reader, LineFeedAloneEndsALine)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/nur_lf.txt")), false, true));
    EXPECT_EQ(in.LinesCount(), 5);
    EXPECT_EQ(in.A(20), QVariant(QStringLiteral("HI 1 01.02.2003     ")));
    EXPECT_EQ(in.CurrentLine(), QStringLiteral("HI 1 01.02.2003"));
    in.NextLine();
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 2")));
    EXPECT_EQ(in.ATrim(20), QVariant(QStringLiteral("Haltung 1")));
    EXPECT_FALSE(in.I(4).isValid());
    EXPECT_EQ(in.LastError(), 0);
    in.NextLine(); // passes over the empty line
    EXPECT_EQ(in.CheckStatus(), 0x40);
    EXPECT_EQ(in.LineNumber(), 4);
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 3")));
    in.NextLine();
    EXPECT_TRUE(in.IsEof());
}

TEST(Reader, EmptyLineOfLineFeedsWithoutCheckMode)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("ab\n\ncd"), false, false));
    in.NextLine();
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("  ")));
    EXPECT_EQ(in.CurrentLine(), QString());
    in.NextLine();
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("cd")));
}

TEST(Reader, ReReadLineReturnsToColumnOne)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/drei_zeilen.txt")), false, true));
    in.NextLine();
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 2")));
    in.X(1);
    EXPECT_EQ(in.AktColumn(), 5);
    in.ReReadLine();
    EXPECT_EQ(in.AktColumn(), 0);
    EXPECT_EQ(in.AktLine(), 2);
    EXPECT_EQ(in.LineNumber(), 2);
    EXPECT_EQ(in.ATrim(20), QVariant(QStringLiteral("HI 2 Haltung 1")));
}

TEST(Reader, CurrentLineLeavesThePosition)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("HI 1 eins\r\nHI 2 zwei"), false, true));
    in.X(3);
    EXPECT_EQ(in.CurrentLine(), QStringLiteral("HI 1 eins"));
    EXPECT_EQ(in.A(1), QVariant(QStringLiteral("1")));
    in.NextLine();
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 2")));
    EXPECT_EQ(in.CurrentLine(), QStringLiteral("HI 2 zwei"));
    EXPECT_EQ(in.A(6), QVariant(QStringLiteral(" zwei ")));
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(in.CurrentLine(), QStringLiteral("HI 2 zwei"));
    EXPECT_FALSE(in.IsEof());
}

TEST(Reader, RewindStartsAgainAndKeepsTheLineCount)
{
    Input in;
    ASSERT_TRUE(in.Open(testenv::fixture(QStringLiteral("fixedcolumn/drei_zeilen.txt")), false, true));
    in.NextLine();
    in.NextLine();
    in.X(2);
    in.setLinesCount(10);
    in.Rewind();
    EXPECT_EQ(in.AktLine(), 1);
    EXPECT_EQ(in.LineNumber(), 1);
    EXPECT_EQ(in.AktColumn(), 0);
    EXPECT_EQ(in.LinesCount(), 10);
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("HI 1")));
}

TEST(Reader, EndOfFile)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("ab\r\ncd"), false, true));
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("ab")));
    EXPECT_FALSE(in.IsEof());
    in.NextLine();
    EXPECT_FALSE(in.IsEof());
    EXPECT_EQ(in.AktLine(), 2);
    EXPECT_EQ(in.A(2), QVariant(QStringLiteral("cd")));
    EXPECT_FALSE(in.IsEof()); // the field ended at the last byte
    EXPECT_EQ(in.A(1), QVariant(QStringLiteral(" ")));
    EXPECT_TRUE(in.IsEof());
    in.ReReadLine();
    EXPECT_FALSE(in.IsEof());
    in.NextLine();
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(in.LineNumber(), 3);
    EXPECT_FALSE(in.I(2).isValid());
    EXPECT_EQ(in.LastError(), 0);
}

TEST(Reader, CheckModeEndsAfterTheLastLineEnd)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("ab\r\n"), false, true));
    in.NextLine();
    EXPECT_TRUE(in.IsEof());
    EXPECT_EQ(in.LineNumber(), 2);
}

// The last line without a line end is read also when it starts with blanks; blanks alone at the
// end are a blank line.
TEST(Reader, CheckModeReadsALastLineThatStartsWithBlanks)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("ab\r\n  12"), false, true));
    in.NextLine();
    EXPECT_FALSE(in.IsEof());
    EXPECT_EQ(in.CheckStatus(), 0);
    EXPECT_EQ(in.I(4), QVariant(12));

    Input blanks;
    ASSERT_TRUE(blanks.Open(writeFile("ab\r\n   "), false, true));
    blanks.NextLine();
    EXPECT_TRUE(blanks.IsEof());
    EXPECT_EQ(blanks.CheckStatus(), 0x40);
}

TEST(Reader, ImportLoopReadsEveryRecord)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile("K1\r\n\r\nK2\r\nK3\r\n\r\n"), true, true));
    QStringList keys;
    while (!in.IsEof()) {
        keys << in.A(2).toString();
        in.NextLine();
    }
    EXPECT_EQ(keys, QStringList({"K1", "K2", "K3"}));
}

// The OEM flag reads the text in CP850, else it is read in CP1252; CheckFeld keeps the raw bytes.
TEST(Reader, CodePages)
{
    const QString path = testenv::fixture(QStringLiteral("fixedcolumn/oem_umlaute.txt"));
    const QString cp1252 = QStringLiteral("Stra\u00E1e \u201E\u201D\u0081\u017D\u2122\u0161");
    struct {
        bool oem;
        QString text;
    } cases[] = {
        {true, QStringLiteral("Stra\u00DFe \u00E4\u00F6\u00FC\u00C4\u00D6\u00DC")},
        {false, cp1252},
    };
    for (const auto& c : cases) {
        Input in;
        ASSERT_TRUE(in.Open(path, c.oem, true));
        EXPECT_EQ(in.A(13), QVariant(c.text));
        EXPECT_EQ(in.CheckFeld(), cp1252);
        EXPECT_EQ(in.CurrentLine(), c.text);
        in.Rewind();
        EXPECT_EQ(in.ATrim(7), QVariant(c.text.left(6)));
    }
}

TEST(Reader, OpenFailsWithoutAFile)
{
    for (const QString& path : {fctest::newPath(), testenv::tempDir(), QString()}) {
        Input in;
        EXPECT_FALSE(in.Open(path, false, true)) << path.toStdString();
        EXPECT_EQ(in.A(3), QVariant(QStringLiteral("   ")));
        EXPECT_TRUE(in.IsEof());
        EXPECT_FALSE(in.I(3).isValid());
        in.NextLine();
        EXPECT_TRUE(in.IsEof());
        EXPECT_TRUE(in.Close());
    }
}

TEST(Reader, CloseTwiceAndOpenAgain)
{
    Input in;
    EXPECT_TRUE(in.Close());
    ASSERT_TRUE(in.Open(writeFile("eins\r\n")));
    EXPECT_TRUE(in.Close());
    EXPECT_TRUE(in.Close());
    ASSERT_TRUE(in.Open(writeFile("zwei\r\n")));
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("zwei")));
    // a second Open closes the first file
    ASSERT_TRUE(in.Open(writeFile("drei\r\n")));
    EXPECT_EQ(in.A(4), QVariant(QStringLiteral("drei")));
}

TEST(Reader, ReadOnlyPropertiesAcceptAssignments)
{
    Input in;
    ASSERT_TRUE(in.Open(writeFile(" ab\r\n"), false, true));
    in.X(2);
    EXPECT_EQ(in.A(1), QVariant(QStringLiteral("b")));
    for (int id : {3, 4, 5})
        in.dispatch().put(id, 9);
    in.dispatch().put(6, QStringLiteral("x"));
    EXPECT_EQ(in.AktLine(), 1);
    EXPECT_EQ(in.AktColumn(), 3);
    EXPECT_EQ(in.CheckStatus(), 0);
    EXPECT_EQ(in.CheckFeld(), QStringLiteral("b"));
    in.setLastError(5);
    EXPECT_EQ(in.LastError(), 5);
}

TEST(Reader, LongLinesAcrossTheReadWindow)
{
    // Lines far longer than the engine's window are one line each.
    QByteArray bytes;
    const QByteArray longLine = QByteArray(700000, 'x') + "END";
    bytes += longLine + "\r\n" + "  42\r\n";
    Input in;
    ASSERT_TRUE(in.Open(writeFile(bytes), false, true));
    EXPECT_EQ(in.LinesCount(), 3);
    EXPECT_EQ(in.CurrentLine().size(), longLine.size());
    in.NextLine();
    EXPECT_EQ(in.I(4), QVariant(42));
    in.ReReadLine();
    EXPECT_EQ(in.I(4), QVariant(42));
}

// In check mode a line is blank only when nothing but white space stands up to its line feed, also
// when the white space runs on for hundreds of columns.
TEST(Reader, CheckModeKeepsALongLineThatStartsWithBlanks)
{
    struct {
        QByteArray second;
        int checkStatus;
        QByteArray next; // the start of the line NextLine comes to
        int lineNumber;
    } cases[] = {
        {QByteArray(600, ' ') + "X", 0, QByteArray(4, ' '), 2},
        {QByteArray(600, ' ') + "\t ", 0x40, "HI 3", 3},
        {QByteArray(40000, ' ') + "Y", 0, QByteArray(4, ' '), 2},
    };
    for (const auto& c : cases) {
        Input in;
        ASSERT_TRUE(in.Open(writeFile("HI 1\r\n" + c.second + "\r\nHI 3\r\n"), false, true));
        EXPECT_EQ(in.LinesCount(), 4);
        in.NextLine();
        EXPECT_EQ(in.CheckStatus(), c.checkStatus) << c.second.size();
        EXPECT_EQ(in.LineNumber(), c.lineNumber);
        EXPECT_EQ(in.A(4), QVariant(QString::fromLatin1(c.next)));
        if (c.checkStatus == 0) {
            EXPECT_EQ(in.CurrentLine().size(), c.second.size());
        }
    }
}

// A file several read windows long: fields that straddle the end of a window read whole, in both
// modes.
TEST(Reader, FieldsAcrossReadWindows)
{
    QByteArray bytes;
    const int count = 100000;
    for (int i = 0; i < count; ++i)
        bytes += QByteArray::number(i).rightJustified(8, ' ') + " x\r\n";
    const QString path = writeFile(bytes);
    for (bool check : {false, true}) {
        Input in;
        ASSERT_TRUE(in.Open(path, false, check));
        int i = 0;
        for (; !in.IsEof() && i < count; ++i) {
            ASSERT_EQ(in.I(8), QVariant(i)) << "line " << i + 1 << " check " << check;
            ASSERT_EQ(in.A(2), QVariant(QStringLiteral(" x")));
            in.NextLine();
        }
        EXPECT_EQ(i, count);
        EXPECT_EQ(in.LineNumber(), count + 1);
    }
}

// ---- UTF-8 files ------------------------------------------------------------------------------------

// A file that begins with the byte-order mark of UTF-8: a field of w columns is w characters of one
// to four bytes each, never a part of one; a byte that begins no character is one column of U+FFFD.
struct Utf8FieldCase {
    const char* name;
    const char* line; // UTF-8, the current line without its line end
    Kind kind;
    int width;
    int decimals;
    QVariant expected; // Null for Null
    int checkStatus;
    QString checkField; // CheckFeld: the field as it stands, decoded
    QString text;       // the line, decoded
};

void PrintTo(const Utf8FieldCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kReplaced(QChar::ReplacementCharacter);

const Utf8FieldCase kUtf8FieldCases[] = {
    {"A umlauts and sharp s", "Straße|", A, 6, 0, QStringLiteral("Straße"), 0, QStringLiteral("Straße"),
     QStringLiteral("Straße|")},
    {"A blank-filled by characters", "Äö", A, 4, 0, QStringLiteral("Äö  "), 0, QStringLiteral("Äö  "),
     QStringLiteral("Äö")},
    {"A three-byte character", "€|", A, 1, 0, QStringLiteral("€"), 0, QStringLiteral("€"),
     QStringLiteral("€|")},
    {"A four-byte character", "\360\235\204\236a|", A, 2, 0, QStringLiteral("\U0001D11Ea"), 0,
     QStringLiteral("\U0001D11Ea"), QStringLiteral("\U0001D11Ea|")},
    {"ATrim not left-aligned", " ü  |", ATrim, 4, 0, QStringLiteral("ü"), 0x01, QStringLiteral(" ü  "),
     QStringLiteral(" ü  |")},
    {"I character beyond ASCII", " 1ä2|", I, 4, 0, 1, 0x04, QStringLiteral(" 1ä2"), QStringLiteral(" 1ä2|")},
    // the separator's column counts characters, so it stands where it belongs
    {"F separator behind a character beyond ASCII", "ü 1.25|", F, 6, 2, Null, 0x04, QStringLiteral("ü 1.25"),
     QStringLiteral("ü 1.25|")},
    {"F comma behind a character beyond ASCII", "€1,5|", F, 4, 1, Null, 0x04 | 0x20, QStringLiteral("€1,5"),
     QStringLiteral("€1,5|")},
    {"A byte of the ANSI code page", "a\374b|", A, 3, 0, "a" + kReplaced + "b", 0, "a" + kReplaced + "b",
     "a" + kReplaced + "b|"},
    {"A character cut off", "\303 x|", A, 3, 0, kReplaced + " x", 0, kReplaced + " x", kReplaced + " x|"},
    {"A surrogate", "\355\240\200x|", A, 4, 0, kReplaced + kReplaced + kReplaced + "x", 0,
     kReplaced + kReplaced + kReplaced + "x", kReplaced + kReplaced + kReplaced + "x|"},
};

class ReaderUtf8Field : public ::testing::TestWithParam<Utf8FieldCase> {};

TEST_P(ReaderUtf8Field, TakesWholeCharacters)
{
    const Utf8FieldCase& c = GetParam();
    const QByteArray line(c.line);
    // (the byte-order mark decides over the OEM flag)
    for (bool oem : {false, true}) {
        SCOPED_TRACE(oem ? "with the OEM flag" : "without the OEM flag");
        Input in;
        ASSERT_TRUE(in.Open(writeFile("\xEF\xBB\xBF" + line + "\r\nnext\r\n"), oem, true));
        const FieldCase field{c.name, line, c.kind, c.width, c.decimals, true, c.expected, 0, c.checkStatus};
        expectValue(readField(in, field), c.expected);
        EXPECT_EQ(in.CheckStatus(), c.checkStatus);
        EXPECT_EQ(in.AktColumn(), c.width);
        EXPECT_EQ(in.CheckFeld(), c.checkField);
        // the column behind the field: the mark that ends the line, or a blank behind the line end
        EXPECT_EQ(in.A(1), QVariant(c.text.endsWith(u'|') ? QStringLiteral("|") : QStringLiteral(" ")));
        EXPECT_EQ(in.CurrentLine(), c.text);
        in.NextLine();
        EXPECT_EQ(in.A(4), QVariant(QStringLiteral("next")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReaderUtf8Field, ::testing::ValuesIn(kUtf8FieldCases), fctest::CaseName());

// A line of UTF-8 far longer than the read window: characters that the end of a window cuts in two
// are read whole, by fields and by the line.
TEST(Reader, Utf8CharactersAcrossReadWindows)
{
    const int count = 150000; // two bytes each: the window's end falls inside one
    const QByteArray umlauts = QString(count, QChar(0xE4)).toUtf8();
    const QString path = writeFile("\xEF\xBB\xBF" + umlauts + "END\r\n  42\r\n");
    for (bool check : {false, true}) {
        Input in;
        ASSERT_TRUE(in.Open(path, false, check));
        for (int i = 0; i < count / 1000; ++i)
            ASSERT_EQ(in.A(1000), QVariant(QString(1000, QChar(0xE4)))) << i << " check " << check;
        EXPECT_EQ(in.A(3), QVariant(QStringLiteral("END")));
        EXPECT_EQ(in.AktColumn(), int16_t(count + 3)); // (the column counter is 16 bits wide)
        EXPECT_EQ(in.CurrentLine().size(), count + 3);
        in.NextLine();
        EXPECT_EQ(in.I(4), QVariant(42));
    }
}

// The first byte of a UTF-8 file that begins no character: its line and its column in characters.
TEST(Reader, FirstInvalidUtf8)
{
    const QByteArray bom("\xEF\xBB\xBF");
    // a character that the end of the first block read cuts in two, and behind it the byte
    const QByteArray longLine = QString(600000, QChar(0xE4)).toUtf8();
    const struct {
        const char* name;
        QByteArray bytes;
        int line; // 0: none
        int column;
    } cases[] = {
        {"well-formed",
         bom + "Stra\xC3\x9F"
               "e\r\n\xF0\x9D\x84\x9E\r\n",
         0, 0},
        {"no byte-order mark",
         "Stra\xDF"
         "e\r\n",
         0, 0},
        {"ANSI byte",
         bom + "ab\r\n\r\nStra\xDF"
               "e\r\n",
         3, 5},
        {"first column",
         bom + "\x9F"
               "x\r\n",
         1, 1},
        {"cut off by the file end", bom + "x\r\nab\xC3", 2, 3},
        {"too long a form", bom + "\xC0\xAF\r\n", 1, 1},
        {"beyond U+10FFFF", bom + "a\xF4\x90\x80\x80\r\n", 1, 2},
        {"across the first block", bom + "x\r\n" + longLine + "\xFF\r\n", 2, 600001},
        {"well-formed across the first block", bom + "x\r\n" + longLine + "\r\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixedcolumn::FixedColumnReader reader;
        ASSERT_TRUE(reader.open(writeFile(c.bytes), false, false));
        reader.nextLine();
        const auto place = reader.firstInvalidUtf8();
        if (c.line == 0) {
            EXPECT_FALSE(place.has_value());
        } else {
            ASSERT_TRUE(place.has_value());
            EXPECT_EQ(place->line, c.line);
            EXPECT_EQ(place->column, c.column);
        }
        // the reading position stays
        EXPECT_EQ(reader.lineNumber(), 2);
    }
}
