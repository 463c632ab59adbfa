// The fixed-column line writer FortranOutput, called by dispatch identifier: fields of every kind,
// values that do not fit, Variants, line ends, code pages and failures of the file.
#include "FixedColumnTestSupport.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <functional>

using fctest::Output;
using fctest::readFile;

namespace {

// One row of the table below. The test body hands `write` an Output that is already open, so a row
// writes exactly one field and neither opens nor closes a file.
struct WriterFieldCase {
    const char* name;
    // Passed to Open as its third argument; it decides how F renders. F with two decimals gives
    // 12.5 as " 12.50" in six columns when true, and left-aligned as "12.5    " in eight when
    // false.
    bool fixedPoint;
    std::function<void(Output&)> write;
    // The bytes of the field alone; the test adds the blank before it and the bar behind it.
    QByteArray expected;
    // The expected ErrorCount. Asterisks alone do not imply an error: a Boolean, Date or Byte
    // given to V fills the field with them and counts nothing.
    int errors;
};

const QVariant kNull;

// Whole numbers given to V ignore the decimals argument. The Single 2.25 is an exact tie and comes
// out as 2.2. In the significant-digit form 1234.5 in five columns becomes "12345": the digits use
// up the width, so the point is dropped without an error.
const WriterFieldCase kWriterCases[] = {
    {"A fits", true, [](Output& o) { o.A(5, QStringLiteral("Hallo")); }, "Hallo", 0},
    {"A filled up", true, [](Output& o) { o.A(5, QStringLiteral("Hal")); }, "Hal  ", 0},
    {"A too long", true, [](Output& o) { o.A(5, QStringLiteral("HalloWelt")); }, "*****", 1},
    {"A empty", true, [](Output& o) { o.A(5, QString()); }, "     ", 0},
    {"I fits", true, [](Output& o) { o.I(3, 42); }, " 42", 0},
    {"I negative", true, [](Output& o) { o.I(3, -42); }, "-42", 0},
    {"I too long", true, [](Output& o) { o.I(3, 1234); }, "***", 1},
    {"I negative too long", true, [](Output& o) { o.I(3, -100); }, "***", 1},
    {"F fixed", true, [](Output& o) { o.F(6, 2, 12.5); }, " 12.50", 0},
    {"F fixed rounded", true, [](Output& o) { o.F(6, 2, 3.14159); }, "  3.14", 0},
    {"F fixed negative", true, [](Output& o) { o.F(6, 2, -2.5); }, " -2.50", 0},
    {"F fixed no decimals", true, [](Output& o) { o.F(4, 0, 12.0); }, "  12", 0},
    {"F fixed too long", true, [](Output& o) { o.F(6, 2, 1234.5); }, "******", 1},
    {"X", true, [](Output& o) { o.X(3); }, "   ", 0},
    {"V Null", true, [](Output& o) { o.V(4, 0, kNull); }, "    ", 0},
    {"V Long", true, [](Output& o) { o.V(4, 2, 17); }, "  17", 0},
    {"V Integer", true, [](Output& o) { o.V(4, 2, QVariant::fromValue(short(-3))); }, "  -3", 0},
    {"V Double", true, [](Output& o) { o.V(6, 2, 1.5); }, "  1.50", 0},
    {"V Single", true, [](Output& o) { o.V(6, 1, QVariant::fromValue(2.25f)); }, "   2.2", 0},
    {"V text", true, [](Output& o) { o.V(4, 0, QStringLiteral("ab")); }, "ab  ", 0},
    {"V text too long", true, [](Output& o) { o.V(2, 0, QStringLiteral("abc")); }, "**", 1},
    {"V Boolean", true, [](Output& o) { o.V(4, 0, true); }, "****", 0},
    {"V Date", true, [](Output& o) { o.V(4, 0, QDateTime(QDate(2003, 2, 1), QTime(0, 0))); }, "****", 0},
    {"V Byte", true, [](Output& o) { o.V(4, 0, QVariant::fromValue(uchar(7))); }, "****", 0},
    {"V Variant holding a Long", true,
     [](Output& o) {
         // Copying a QVariant into another would give a plain copy of the 12; building it from the
         // metatype and a pointer gives a Variant that really contains a Variant.
         const QVariant inner(12);
         o.V(4, 0, QVariant(QMetaType::fromType<QVariant>(), &inner));
     },
     "  12", 0},
    // the significant-digit form
    {"F digits", false, [](Output& o) { o.F(8, 2, 12.5); }, "12.5    ", 0},
    {"F digits whole", false, [](Output& o) { o.F(8, 2, 12.0); }, "12.     ", 0},
    {"F digits zero", false, [](Output& o) { o.F(8, 2, 0.0); }, "        ", 0},
    {"F digits fraction", false, [](Output& o) { o.F(8, 2, 0.5); }, ".5      ", 0},
    {"F digits negative fraction", false, [](Output& o) { o.F(8, 2, -0.25); }, "-.25    ", 0},
    {"F digits filling the width", false, [](Output& o) { o.F(5, 1, 1234.5); }, "12345", 0},
    {"F digits negative", false, [](Output& o) { o.F(8, 2, -12.5); }, "-12.5   ", 0},
    {"F digits one", false, [](Output& o) { o.F(6, 0, 1.0); }, "1.    ", 0},
    {"F digits point at the end", false, [](Output& o) { o.F(4, 2, 123.0); }, "123.", 0},
    {"F digits too long", false, [](Output& o) { o.F(4, 2, 12345.0); }, "****", 1},
    // a power of ten has one digit more than its logarithm says
    {"F digits thousand in four", false, [](Output& o) { o.F(4, 0, 1000.0); }, "1000", 0},
    {"F digits thousand in three", false, [](Output& o) { o.F(3, 0, 1000.0); }, "***", 1},
    {"F digits hundred in three", false, [](Output& o) { o.F(3, 1, 100.0); }, "***", 1},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WriterFieldCase.
void PrintTo(const WriterFieldCase& c, std::ostream* os)
{
    *os << c.name;
}

class WriterField : public ::testing::TestWithParam<WriterFieldCase> {};

} // namespace

// The blank and the bar enclose the field, so a wrong width shows as a shifted bar: I(3, 42) must
// give two blanks, then "42|".
TEST_P(WriterField, WritesTheWidthAndCountsWhatDoesNotFit)
{
    const WriterFieldCase& c = GetParam();
    const QString path = fctest::newPath();
    Output out;
    ASSERT_TRUE(out.Open(path, false, c.fixedPoint));
    out.X(1);
    c.write(out);
    out.A(1, QStringLiteral("|"));
    // The blank and the bar fit their widths, so the count comes from the case's field alone.
    EXPECT_EQ(out.ErrorCount(), c.errors);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(readFile(path), " " + c.expected + "|");
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterField, ::testing::ValuesIn(kWriterCases), fctest::CaseName());

TEST(Writer, ThreeLinesEndWithCrLf)
{
    const QString path = fctest::newPath();
    Output out;
    ASSERT_TRUE(out.Open(path));
    // NL advances this counter.
    EXPECT_EQ(out.LinesCount(), 0);
    for (const char* line : {"eins", "zwei", "drei"}) {
        out.A(4, QString::fromLatin1(line));
        out.NL();
    }
    EXPECT_EQ(out.LinesCount(), 3);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(readFile(path), "eins\r\nzwei\r\ndrei\r\n");
}

TEST(Writer, CountersAfterOpenAndAssignments)
{
    const QString path = fctest::newPath();
    Output out;
    ASSERT_TRUE(out.Open(path));
    // Two digits in one column: the field overflows and counts one error.
    out.I(1, 10);
    out.NL();
    EXPECT_EQ(out.ErrorCount(), 1);
    out.dispatch().put(2, 0); // accepted, changes nothing
    EXPECT_EQ(out.ErrorCount(), 1);
    // Identifier 1 is the line counter and can be set: 41 replaces the 1 counted so far, and the
    // next NL makes it 42.
    out.dispatch().put(1, 41);
    out.NL();
    EXPECT_EQ(out.LinesCount(), 42);
    ASSERT_TRUE(out.Close());
    // a new Open empties the file and starts the counters again
    ASSERT_TRUE(out.Open(path));
    EXPECT_EQ(out.LinesCount(), 0);
    EXPECT_EQ(out.ErrorCount(), 0);
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(readFile(path), QByteArray());
}

// Text is written in CP1252, or in CP850 with the OEM flag; what a code page cannot hold is '?'.
TEST(Writer, CodePages)
{
    struct {
        bool oem;
        // The literals are split after \xdf and \xe1 because a hex escape swallows all hex digits
        // that follow, and the "e" is one.
        QByteArray bytes;
    } cases[] = {
        {false, "Stra\xdf"
                "e \xe4\xf6\xfc\xc4\xd6\xdc \x80?"},
        {true, "Stra\xe1"
               "e \x84\x94\x81\x8e\x99\x9a ??"},
    };
    for (const auto& c : cases) {
        const QString path = fctest::newPath();
        Output out;
        ASSERT_TRUE(out.Open(path, c.oem, true));
        // The text has exactly 16 characters, so the width counts characters and neither filling
        // nor asterisks appear. The euro sign exists in CP1252 only, the last character in neither
        // code page.
        out.A(16, QStringLiteral("Stra\u00DFe \u00E4\u00F6\u00FC\u00C4\u00D6\u00DC \u20AC\u4E2D"));
        ASSERT_TRUE(out.Close());
        EXPECT_EQ(readFile(path), c.bytes) << c.oem;
    }
}

TEST(Writer, OpenFailsWhereNoFileCanBeMade)
{
    Output out;
    EXPECT_FALSE(out.Open(fctest::newPath() + QStringLiteral("/nicht/da.txt")));
    EXPECT_FALSE(out.Open(QString()));
    // Writing after a failed Open must do no harm, and Close then has no failure to report.
    out.A(3, QStringLiteral("abc"));
    out.NL();
    EXPECT_TRUE(out.Close());
}

// A write that does not reach the file (a full disk) makes Close report the failure.
TEST(Writer, CloseReportsAFullDisk)
{
    Output out;
    // On Linux this device can be opened, but writes to it fail for lack of space, so the failure
    // can show only after Open.
    ASSERT_TRUE(out.Open(QStringLiteral("/dev/full")));
    out.A(10, QStringLiteral("Haltung 1"));
    out.NL();
    EXPECT_FALSE(out.Close());
    EXPECT_TRUE(out.Close()); // nothing open any more
}

TEST(Writer, LargeFilesAreWrittenCompletely)
{
    const QString path = fctest::newPath();
    Output out;
    ASSERT_TRUE(out.Open(path));
    for (int i = 0; i < 20000; ++i) {
        out.I(6, i);
        out.NL();
    }
    ASSERT_TRUE(out.Close());
    const QByteArray bytes = readFile(path);
    // Each line is six columns plus CR and LF, eight bytes, so 160000 in all; a lost or doubled
    // block would change the size.
    EXPECT_EQ(bytes.size(), 20000 * 8);
    EXPECT_TRUE(bytes.endsWith(" 19999\r\n"));
}
