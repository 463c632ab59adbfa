// Delimited text files.
#include "UtilityTestFiles.h"
#include "utility/VykException.h"
#include "utility/ZephCsv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using utiltest::readFile;
using utiltest::tempPath;
using utiltest::thrownNumber;
using utiltest::writeFile;

TEST(ZephCsvInput, EmptyNumberFieldReadsAsZero)
{
    // The three fields use up the first line, and a fourth read throws number 2 instead of going
    // on to another line.
    CZephCsvInput in(writeFile("numbers.csv", "1,,3\r\n").c_str(), 0, 0);
    // Starting at -1 shows that the 0 in b was stored by the read and is not a leftover.
    double a = -1, b = -1, c = -1;
    in >> a >> b >> c;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 3);
    EXPECT_EQ(thrownNumber([&] { in >> a; }), 2) << "no field left on the line";
}

TEST(ZephCsvInput, LeadingSeparatorIsPassedByNumbersButNotByTexts)
{
    // A number read passes over one separator at the start of the line, so ",5" gives 5 and not
    // the 0 that an empty field between two others gives.
    CZephCsvInput numbers(writeFile("lead.csv", ",5\n").c_str(), 0, 0);
    int n = 0;
    numbers >> n;
    EXPECT_EQ(n, 5);
    EXPECT_EQ(thrownNumber([&] { numbers >> n; }), 2);

    CZephCsvInput texts(writeFile("leadtext.csv", ",abc\n").c_str(), 0, 0);
    // With the text delimiter switched off, the separator at the start ends an empty first field:
    // "x" is overwritten with "" and "abc" goes to the second target.
    texts.SetStringBegrenzer(0);
    CString first = "x", second;
    texts >> first >> second;
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "abc");
}

TEST(ZephCsvInput, DelimitedTexts)
{
    CZephCsvInput in(writeFile("texts.csv", "\"a\",\"b,c\"\nabc,\"d\"\n\"5\"\n").c_str(), 0, 0);
    CString a, b;
    in >> a >> b;
    EXPECT_EQ(a, "a");
    EXPECT_EQ(b, "b,c");
    in.NextLine();
    // Room for the longest piece of a line that the reader hands out, plus the terminating zero.
    char buffer[CZephCsvInput::kMaxLine + 1];
    CString d;
    in >> buffer >> d;
    // Text without delimiters reads as empty here, yet its field is used up, so the following read
    // still finds "d".
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(d, "d");
    in.NextLine();
    double number = 0;
    EXPECT_EQ(thrownNumber([&] { in >> number; }), 2) << "a number in delimiters is no number";
}

TEST(ZephCsvInput, DecimalCommaAndSemicolonFromTheLocale)
{
    const char* saved = std::getenv("LC_ALL");
    // Copied into a string because the pointer from getenv may no longer be good once setenv has
    // changed the variable.
    const std::string restore = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    CZephCsvInput probe(writeFile("probe.csv", "").c_str(), 0, 1);
    // The machine may not have the German locale installed, so the separator taken from it is
    // checked further down only if the decimal comma arrived.
    const bool german = probe.GetPunkt() == ',';
    if (saved)
        setenv("LC_ALL", restore.c_str(), 1);
    else
        unsetenv("LC_ALL");

    CZephCsvInput in(writeFile("comma.csv", "1,5;2\n").c_str(), 0, 0);
    // The separator has to change first: as long as the comma separates fields, SetPunkt(',') is
    // refused and the point would stay.
    in.SetTrenner(';');
    in.SetPunkt(',');
    double a = 0, b = 0;
    in >> a >> b;
    EXPECT_DOUBLE_EQ(a, 1.5);
    EXPECT_DOUBLE_EQ(b, 2.0);
    if (german) {
        EXPECT_EQ(probe.GetTrenner(), ';');
    }
}

TEST(ZephCsvInput, SettersRefuseCharactersAlreadyInUse)
{
    // The defaults are comma, point and double quote. A refused setter reports nothing and keeps
    // the old character, so callers have to read the value back to notice.
    CZephCsvInput in;
    in.SetTrenner('.');
    EXPECT_EQ(in.GetTrenner(), ',');
    in.SetTrenner('"');
    EXPECT_EQ(in.GetTrenner(), ',');
    in.SetPunkt(',');
    EXPECT_EQ(in.GetPunkt(), '.');
    in.SetStringBegrenzer(',');
    EXPECT_EQ(in.GetStringBegrenzer(), '"');
}

TEST(ZephCsvInput, TypedTargets)
{
    // Reading "12abc" stops at the first character that is not part of the number and yields 12.
    // The 300 does not fit an unsigned char and keeps its low byte, 44.
    CZephCsvInput in(writeFile("typed.csv", "12abc,-7,65535,300,2.5,x\r\n").c_str(), 0, 0);
    long l = 0;
    short s = 0;
    unsigned short us = 0;
    unsigned char uc = 0;
    float f = 0;
    in >> l >> s >> &us >> uc >> &f;
    EXPECT_EQ(l, 12);
    EXPECT_EQ(s, -7);
    EXPECT_EQ(us, 65535);
    EXPECT_EQ(uc, 300 & 0xFF);
    EXPECT_FLOAT_EQ(f, 2.5f);
    int kept = 9;
    EXPECT_EQ(thrownNumber([&] { in >> kept; }), 2);
    // A failed read leaves its target untouched.
    EXPECT_EQ(kept, 9);
    EXPECT_EQ(thrownNumber([&] { in >> kept; }), 2) << "the bad field was consumed";
}

TEST(ZephCsvInput, OverlongNumberFieldIsNoNumber)
{
    // After the exception the next read gives 2, so the overlong field is passed as a whole and
    // its remaining digits do not turn up as another field.
    std::string line(5000, '1');
    line += ",2\n";
    CZephCsvInput in(writeFile("long.csv", line).c_str(), 0, 0);
    double a = 0;
    EXPECT_EQ(thrownNumber([&] { in >> a; }), 2);
    in >> a;
    EXPECT_EQ(a, 2);
}

TEST(ZephCsvInput, LongLineIsReadInPieces)
{
    const std::string line(CZephCsvInput::kMaxLine + 10, 'a');
    CZephCsvInput in(writeFile("longline.csv", line + "\nend\n").c_str(), 0, 0);
    // Nothing has been read yet, so this call fetches the first piece rather than skipping it.
    in.NextLine();
    EXPECT_EQ(std::string(in.CurrentLine()).size(), static_cast<std::size_t>(CZephCsvInput::kMaxLine));
    in.NextLine();
    EXPECT_EQ(std::string(in.CurrentLine()), std::string(10, 'a'));
    in.NextLine();
    EXPECT_STREQ(in.CurrentLine(), "end");
    // Pieces count as lines: the long line makes two, "end" the third.
    EXPECT_EQ(in.LineNumber(), 3);
}

TEST(ZephCsvInput, EndOfFileThenRewind)
{
    CZephCsvInput in(writeFile("two.csv", "a\r\nb\r\n").c_str(), 0, 0);
    EXPECT_STREQ(in.CurrentLine(), "a");
    in.NextLine();
    EXPECT_STREQ(in.CurrentLine(), "b");
    // Having read the last line is not yet end of file; that shows only when the next NextLine
    // finds nothing. This attempt still raises the line number to 3, and fail() stays false.
    EXPECT_FALSE(in.eof());
    in.NextLine();
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.fail());
    EXPECT_EQ(in.LineNumber(), 3);
    in.Rewind();
    EXPECT_EQ(in.LineNumber(), 1);
    EXPECT_STREQ(in.CurrentLine(), "a");
    // Both line ends count with two bytes each: 2 letters + 4 = 6.
    EXPECT_EQ(static_cast<long>(in.FileSize()), 6);
}

TEST(ZephCsvInput, OemLinesBecomeAnsi)
{
    // The second argument 1 turns on the conversion, which maps \x84 to \xE4, \x94 to \xF6, \x81
    // to \xFC and \xE1 to \xDF.
    CZephCsvInput in(writeFile("oem.csv", "\"\x84\x94\x81\xE1\"\n").c_str(), 1, 0); // äöüß in code page 850
    CString text;
    in >> text;
    EXPECT_EQ(text, "\xE4\xF6\xFC\xDF");
}

TEST(ZephCsvOutput, FieldsNumbersAndLineEnds)
{
    const std::string path = tempPath("out.csv");
    {
        // The inner block ends the writer's life before the file is read back, so that its output
        // is complete by then.
        CZephCsvOutput out(path.c_str(), 0, 0);
        out << "a"
            << "b" << 3;
        out.NextLine();
        out << 1.5 << 2.0 << 0.0 << -0.25;
        out.NextLine();
        // A char is written as a character without delimiters, an unsigned char as its number.
        out << 'c' << static_cast<unsigned char>(65) << static_cast<short>(-2) << 7ul;
        out.NextLine();
    }
    EXPECT_EQ(readFile(path), "\"a\",\"b\",3\r\n1.5,2.,0.,-0.25\r\nc,65,-2,7\r\n");
}

TEST(ZephCsvOutput, ZeroCheck)
{
    CZephCsvOutput out;
    struct Case {
        const char* in;
        const char* out;
    };
    // Zeros are cut only behind a decimal character, which itself stays ("2."), so "100" keeps its
    // zeros. A decimal comma comes out as a point.
    for (const Case& c : {Case{"1.500000", "1.5"}, Case{"2.000000", "2."}, Case{"-0.250000", "-0.25"},
                          Case{"1,500000", "1.5"}, Case{"100", "100"}}) {
        // ZeroCheck shortens the text in place and therefore needs a writable copy.
        char text[32];
        std::snprintf(text, sizeof text, "%s", c.in);
        out.ZeroCheck(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(ZephCsvOutput, HeaderOnlyAtTheStartOfALine)
{
    const std::string path = tempPath("header.csv");
    {
        CZephCsvOutput out(path.c_str(), 0, 0);
        out << 1;
        // The refused header writes nothing, as the first line of the file holds just the 1.
        EXPECT_EQ(thrownNumber([&] { out.Header("Kopf"); }), 1);
        out.NextLine();
        // Header writes its text without delimiters and ends the line itself, so the 2 starts a
        // new line without a NextLine.
        out.Header("Kopf;Zeile");
        out << 2;
        out.NextLine();
    }
    EXPECT_EQ(readFile(path), "1\r\nKopf;Zeile\r\n2\r\n");
}

TEST(ZephCsvOutput, WriteToAFileThatDidNotOpenThrows)
{
    // The constructor does not throw when the folder is missing; the failure surfaces at the first
    // write.
    CZephCsvOutput out(tempPath("no/such/folder/x.csv").c_str(), 0, 0);
    EXPECT_EQ(thrownNumber([&] { out << 1; }), 1);
}

TEST(ZephCsvOutput, LargestDoubleIsWrittenWhole)
{
    const std::string path = tempPath("large.csv");
    {
        CZephCsvOutput out(path.c_str(), 0, 0);
        out << 1e300;
        out.NextLine();
    }
    const std::string text = readFile(path);
    EXPECT_EQ(text.size(), 301u + 1u + 2u); // 301 digits, the point, CR LF
    // strtod stops at the carriage return, so the line end does no harm.
    EXPECT_DOUBLE_EQ(std::strtod(text.c_str(), nullptr), 1e300);
}
