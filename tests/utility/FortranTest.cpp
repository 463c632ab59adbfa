// Fixed-column text files.
#include "utility/ZephFortran.h"
#include "UtilityTestFiles.h"

#include <gtest/gtest.h>

#include <string>

using utiltest::readFile;
using utiltest::tempPath;
using utiltest::writeFile;

// Five blanks in a field of five read as 0, but three blanks on a line too short for the field are
// an error, while an empty line is 0 again. Digits are read up to the first other character, so
// "-3x" gives -3. On an error the target keeps its 77.
TEST(ZephFortranInput, IntegerFields)
{
    struct Case {
        const char* line;
        int width;
        int result;
        long value; // after the read; the target starts at 77
    };
    const std::string blanks21(21, ' '); // outlives the cases that point into it
    const Case cases[] = {
        {"     ", 5, 0, 0},  {"abc  ", 5, 1, 77}, {"   12", 5, 0, 12},
        {"12   ", 5, 0, 12}, {"12", 6, 0, 12},    {"   ", 5, 1, 77},
        {"", 5, 0, 0},       {"-3x  ", 5, 0, -3}, {blanks21.c_str(), 21, 1, 77},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The counter gives each case a file of its own.
        CZephFortranInput in(
            writeFile("int" + std::to_string(i++) + ".txt", std::string(c.line) + "\r\n").c_str(), 0);
        long value = 77;
        EXPECT_EQ(in.I(c.width, value), c.result) << "'" << c.line << "'";
        EXPECT_EQ(value, c.value) << "'" << c.line << "'";
    }
}

// Without a point in the field the last columns are decimals, and blanks behind the digits count
// as zeros, also those missing at the line end: "1234" in five columns is 12340, with two decimals
// 123.4. A point in the field overrides the decimals, so " 2.25" stays 2.25 although three are
// asked for.
TEST(ZephFortranInput, RealFields)
{
    struct Case {
        const char* line;
        int width, decimals;
        double value;
    };
    const Case cases[] = {
        {"12345", 5, 2, 123.45}, {"1234", 5, 2, 123.4}, {"123", 5, 2, 123.0}, {"  -1.5", 6, 0, -1.5},
        {"1   ", 4, 0, 1000.0},  {"  12", 4, 1, 1.2},   {"", 4, 1, 0.0},      {" 2.25", 5, 3, 2.25},
    };
    int i = 0;
    for (const Case& c : cases) {
        CZephFortranInput in(
            writeFile("real" + std::to_string(i++) + ".txt", std::string(c.line) + "\r\n").c_str(), 0);
        // The start value differs from every result, so the empty line has to store its 0.0.
        double value = -99;
        EXPECT_EQ(in.F(c.width, c.decimals, value), 0);
        EXPECT_DOUBLE_EQ(value, c.value) << "'" << c.line << "'";
    }
}

TEST(ZephFortranInput, TextFieldsLinesAndCurrentLine)
{
    CZephFortranInput in(writeFile("lines.txt", "AB  C123\r\nsecond\r\n").c_str(), 0);
    // Four characters and the terminator; blanks at the end of the field are kept.
    char text[5];
    CString rest;
    EXPECT_EQ(in.A(4, text), 0);
    EXPECT_STREQ(text, "AB  ");
    // The whole line is returned, although four columns have already been read.
    EXPECT_STREQ(in.CurrentLine(), "AB  C123");
    EXPECT_EQ(in.A(10, rest), 0) << "the field stops at the line end";
    EXPECT_EQ(rest, "C123");
    // Goes back to the first column of the same line, so X(2) skips "AB" and the next two columns
    // are the blanks.
    in.ReReadLine();
    EXPECT_EQ(in.X(2), 0);
    EXPECT_EQ(in.A(2, rest), 0);
    EXPECT_EQ(rest, "  ");
    in.NL();
    EXPECT_EQ(in.LineNumber(), 2);
    EXPECT_EQ(in.A(6, rest), 0);
    EXPECT_EQ(rest, "second");
    in.NL();
    in.NL(); // past the last line end: counted, the position stays
    EXPECT_EQ(in.LineNumber(), 4);
    in.Rewind();
    EXPECT_EQ(in.LineNumber(), 1);
    EXPECT_EQ(in.A(2, rest), 0);
    EXPECT_EQ(rest, "AB");
}

// A file with bare line feeds used to run every field across the line end and into the next line.
TEST(ZephFortranInput, BareLineFeedEndsALine)
{
    CZephFortranInput in(writeFile("lf.txt", "12\n345\nabc").c_str(), 0);
    long first = 0, second = 0;
    EXPECT_EQ(in.I(5, first), 0);
    EXPECT_EQ(first, 12);
    EXPECT_STREQ(in.CurrentLine(), "12");
    in.NL();
    EXPECT_EQ(in.I(5, second), 0);
    EXPECT_EQ(second, 345);
    in.NL();
    CString last;
    in.A(5, last);
    EXPECT_EQ(last, "abc");
    // The last line has no line feed; the end of the file closes it.
    EXPECT_STREQ(in.CurrentLine(), "abc");
}

// A value too wide for its field fills it with asterisks and returns 1, yet the columns behind it
// stay in place. "123.40" needs six columns, so a field of four becomes "****". Texts stand at the
// left, numbers at the right, and a field of width 0 writes nothing and succeeds.
TEST(ZephFortranOutput, FieldsThatDoNotFitAreAsterisks)
{
    const std::string path = tempPath("fields.txt");
    {
        // The inner block closes the file before it is read back.
        CZephFortranOutput out(path.c_str(), 0, 1);
        EXPECT_EQ(out.A(3, "abcd"), 1);
        EXPECT_EQ(out.A(5, "ab"), 0);
        EXPECT_EQ(out.I(2, 123), 1);
        EXPECT_EQ(out.I(5, 123), 0);
        EXPECT_EQ(out.F(6, 2, 3.14159), 0);
        EXPECT_EQ(out.F(4, 2, 123.4), 1);
        EXPECT_EQ(out.I(0, 5), 0);
        out.X(2);
        out.NL();
    }
    EXPECT_EQ(readFile(path), "***ab   **  123  3.14****  \r\n");
}

// The compact form starts at the left, drops a leading zero and closing zeros, and uses spare
// columns for more digits than asked. If the point does not fit it is left out: 123.456 in five
// columns is "12346", read with two decimals as 123.46. Zero is all blanks. Rounding may add a
// digit before the point, as when 0.99999 becomes "1.".
TEST(ZephFortranOutput, CompactRealForms)
{
    struct Case {
        int width, decimals;
        double value;
        const char* text;
        bool fits;
    };
    const Case cases[] = {
        {8, 2, 123.456, "123.456 ", true}, {8, 2, 2.5, "2.5     ", true}, {5, 2, 123.456, "12346", true},
        {6, 2, 0.0123, ".0123 ", true},    {6, 2, 0.0, "      ", true},   {5, 0, -0.5, "-.5  ", true},
        {8, 2, -2.5, "-2.5    ", true},    {4, 0, 0.99999, "1.  ", true}, {5, 0, -0.99999, "-1.  ", true},
        {3, 2, 1234.5, "***", false},      {4, 0, 100.0, "100.", true},   {1, 0, -0.5, "*", false},
    };
    for (const Case& c : cases) {
        bool fits = true;
        std::string text = CZephFortranOutput::FormatReal(c.width, c.decimals, c.value, false, fits);
        // FormatReal only reports that a value does not fit; filling the field with asterisks is
        // up to the caller.
        if (!fits)
            text.assign(static_cast<std::size_t>(c.width), '*');
        EXPECT_EQ(text, c.text) << c.value << " in " << c.width;
        EXPECT_EQ(fits, c.fits) << c.value << " in " << c.width;
    }
}

TEST(ZephFortranOutput, CompactFormsReadBack)
{
    const std::string path = tempPath("compact.txt");
    {
        CZephFortranOutput out(path.c_str(), 0, 0);
        out.F(5, 2, 123.456);
        out.F(6, 2, 0.0);
        out.F(8, 2, 2.5);
        out.NL();
    }
    CZephFortranInput in(path.c_str(), 0);
    // The start value -1 shows that the blank field written for 0.0 is really read as zero.
    double a = 0, b = -1, c = 0;
    in.F(5, 2, a);
    in.F(6, 2, b);
    in.F(8, 2, c);
    EXPECT_DOUBLE_EQ(a, 123.46);
    EXPECT_DOUBLE_EQ(b, 0.0);
    EXPECT_DOUBLE_EQ(c, 2.5);
}

TEST(ZephFortranOutput, OemTexts)
{
    const std::string path = tempPath("oem.txt");
    {
        // The second argument 1 converts between Windows-1252 in memory and the OEM code page in
        // the file. The reader needs the same 1 to get the original bytes back.
        CZephFortranOutput out(path.c_str(), 1, 0);
        out.A(3, "\xE4\xF6\xFC"); // äöü in Windows-1252
        out.NL();
    }
    EXPECT_EQ(readFile(path), "\x84\x94\x81\r\n");
    CZephFortranInput in(path.c_str(), 1);
    CString text;
    in.A(3, text);
    EXPECT_EQ(text, "\xE4\xF6\xFC");
}
