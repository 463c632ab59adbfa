// The XML text writer: lines, indentation, escapes, numbers with "." under a German locale, whole
// numbers never cut, Booleans 1 and 0, Null and empty values, dates and times, the code page.
#include "ExchangeTestSupport.h"

#include "writers/IsyXMLFile.h"

#include "basic/Basic.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace extest;

namespace {

// Runs body between WriteBeginOfFile and WriteEndOfFile and returns the lines written after the
// root start tag (without the root end tag).
QStringList leafLines(const std::function<void(IsyXMLFile&)>& body)
{
    const QString path = tempFile(QStringLiteral("t.xml"));
    IsyXMLFile xml;
    EXPECT_TRUE(xml.OpenFile(path));
    xml.WriteBeginOfFile();
    body(xml);
    xml.WriteEndOfFile();
    xml.CloseFile();
    QStringList lines = readText(path).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.last(), QString()); // the last line ends with CR LF too
    lines.removeLast();
    EXPECT_EQ(lines.last(), QStringLiteral("</Identifikation>"));
    lines.removeLast();
    return lines.mid(2);
}

} // namespace

TEST(IsyXMLFile, DeclarationRootAndIndentation)
{
    const QString path = tempFile(QStringLiteral("frame.xml"));
    IsyXMLFile xml;
    ASSERT_TRUE(xml.OpenFile(path));
    EXPECT_EQ(xml.DateiName(), path);
    xml.WriteBeginOfFile();
    xml.WriteBeginTag(QStringLiteral("A"));
    xml.WriteStringVal(QStringLiteral("B"), QString(), -1);
    xml.WriteEndTag(QStringLiteral("A"));
    xml.WriteEndOfFile();
    xml.CloseFile();
    EXPECT_TRUE(xml.DateiName().isEmpty());
    EXPECT_EQ(readText(path),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n"
                             "<Identifikation xmlns=\"http://www.ofd-hannover.la/Identifikation\">\r\n"
                             "\t<A>\r\n"
                             "\t\t<B></B>\r\n"
                             "\t</A>\r\n"
                             "</Identifikation>\r\n"));
    EXPECT_EQ(xmllint(path), 0);
}

TEST(IsyXMLFile, NumbersAreRoundedHalfToEvenWithAPointUnderAGermanLocale)
{
    const basic::ScopedRegional german(basic::Regional{}); // "," decimal, "." group
    struct Case {
        double value;
        int maxDigits;
        int decimals;
        const char* written;
    };
    const Case cases[] = {
        {2.5, 1, 0, "2"},
        {3.5, 1, 0, "4"},
        {0.25, 3, 1, "0.2"},
        {7.0, 3, 3, "7"},
        {-1.25, 4, 1, "-1.2"},
        {-0.04, 3, 1, "0"},
        {12345.0, 3, 0, "12345"},
        {12345.678, 4, 2, "12345.68"},
        {1234567.5, -1, 3, "1234567.5"},
        {0.125, 5, 2, "0.12"},
    };
    for (const Case& c : cases) {
        const QStringList lines = leafLines(
            [&](IsyXMLFile& x) { x.WriteDblVal(QStringLiteral("N"), c.value, c.maxDigits, c.decimals); });
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.at(0), QStringLiteral("\t<N>%1</N>").arg(QLatin1String(c.written)))
            << c.value << " " << c.decimals;
    }
}

TEST(IsyXMLFile, ValuesByTheirType)
{
    const basic::ScopedRegional german(basic::Regional{});
    struct Case {
        QVariant value;
        bool writeEmpty;
        int max;
        int decimals;
        const char* line; // nullptr: nothing written
    };
    const Case cases[] = {
        {QVariant(), false, 5, 3, nullptr},
        {QVariant(), true, 5, 3, "<V></V>"},
        {QVariant(true), false, 1, 3, "<V>1</V>"},
        {QVariant(false), false, 1, 3, "<V>0</V>"},
        {QVariant(2.5), false, -1, 0, "<V>2</V>"},
        {QVariant(float(1.5)), false, -1, 1, "<V>1.5</V>"},
        {QVariant(123456), false, 5, 0, "<V>123456</V>"}, // a whole number is never cut
        {QVariant(-7), false, 1, 0, "<V>-7</V>"},
        {QVariant(QStringLiteral("Kommentar")), false, 3, 3, "<V>Kom</V>"},
        {QVariant(QStringLiteral("Kommentar")), false, -1, 3, "<V>Kommentar</V>"},
        {QVariant(QString()), false, 5, 3, "<V></V>"},
        {QVariant(QStringLiteral("A & B < C > D")), false, -1, 3, "<V>A &amp; B &lt; C &gt; D</V>"},
        {QVariant(QStringLiteral("a&b")), false, 2, 3, "<V>a&amp;</V>"}, // the limit counts before escaping
        {QVariant(QDateTime(QDate(2024, 3, 4), QTime(13, 5))), false, -1, 3, "<V>2024-03-04</V>"},
    };
    for (const Case& c : cases) {
        const QStringList lines = leafLines([&](IsyXMLFile& x) {
            x.WriteVarValEx(QStringLiteral("V"), c.value, c.writeEmpty, c.max, c.decimals);
        });
        if (!c.line) {
            EXPECT_TRUE(lines.isEmpty()) << c.value.toString().toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.value.toString().toStdString();
        EXPECT_EQ(lines.at(0), QLatin1Char('\t') + QLatin1String(c.line)) << c.value.toString().toStdString();
    }
}

// The maximum length of a text counts characters as the schemas' maxLength does: a character
// outside the Basic Multilingual Plane (an emoji, two UTF-16 halves) is one, is never cut in two
// and goes out as its character reference; the writer says whether it cut.
TEST(IsyXMLFile, TheMaximumLengthCountsCharactersAsTheSchemasDo)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const struct {
        QString text;
        int max;
        const char* line;
        bool cut;
    } cases[] = {
        {QStringLiteral("ab") + smile, 3, "<S>ab&#x1F600;</S>", false},
        {QStringLiteral("ab") + smile + QStringLiteral("c"), 3, "<S>ab&#x1F600;</S>", true},
        {QStringLiteral("abc") + smile, 3, "<S>abc</S>", true},
        {smile + smile + smile, 2, "<S>&#x1F600;&#x1F600;</S>", true},
        {smile + smile, 2, "<S>&#x1F600;&#x1F600;</S>", false},
        {smile, 0, "<S></S>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bool cut = !c.cut;
        const QStringList lines =
            leafLines([&](IsyXMLFile& x) { cut = x.WriteStringVal("S", c.text, c.max); });
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.at(0), QLatin1Char('\t') + QLatin1String(c.line));
        EXPECT_EQ(cut, c.cut);
        bool cutAsVariant = !c.cut;
        EXPECT_EQ(leafLines([&](IsyXMLFile& x) {
                      cutAsVariant = x.WriteVarValEx("S", QVariant(c.text), false, c.max, 3);
                  }),
                  lines);
        EXPECT_EQ(cutAsVariant, c.cut);
    }
}

TEST(IsyXMLFile, DatesTimesAndTheCodePage)
{
    const QString path = tempFile(QStringLiteral("dates.xml"));
    IsyXMLFile xml;
    ASSERT_TRUE(xml.OpenFile(path));
    xml.WriteBeginOfFile();
    xml.WriteDate(QStringLiteral("D"), QDateTime(QDate(2006, 10, 1), QTime(23, 59, 58)), false);
    xml.WriteDate(QStringLiteral("E"), QVariant(), false);
    xml.WriteDate(QStringLiteral("F"), QVariant(), true);
    xml.WriteTime(QStringLiteral("T"), QDateTime(QDate(1899, 12, 30), QTime(8, 30, 15)), false);
    xml.WriteStringVal(QStringLiteral("S"), QStringLiteral("Straße €\x01"), -1);
    xml.WriteEndOfFile();
    xml.CloseFile();
    const QByteArray bytes = readBytes(path);
    EXPECT_TRUE(bytes.contains("\t<D>2006-10-01</D>\r\n"));
    EXPECT_FALSE(bytes.contains("<E>"));
    EXPECT_TRUE(bytes.contains("\t<F></F>\r\n"));
    EXPECT_TRUE(bytes.contains("\t<T>08:30:15</T>\r\n"));
    EXPECT_TRUE(
        bytes.contains("\t<S>Stra\xdf\x65 \x80</S>\r\n")); // Windows-1252, the control character dropped
    EXPECT_EQ(xmllint(path), 0);
}

TEST(IsyXMLFile, CloseToEndsTheOpenElements)
{
    const QString path = tempFile(QStringLiteral("close.xml"));
    IsyXMLFile xml;
    ASSERT_TRUE(xml.OpenFile(path));
    xml.WriteBeginOfFile();
    const int depth = xml.Depth();
    xml.WriteBeginTag(QStringLiteral("A"));
    xml.WriteBeginTag(QStringLiteral("B"));
    xml.CloseTo(depth);
    EXPECT_EQ(xml.Depth(), 1);
    xml.WriteEndOfFile();
    xml.CloseFile();
    EXPECT_TRUE(readText(path).endsWith(QStringLiteral("\t\t</B>\r\n\t</A>\r\n</Identifikation>\r\n")));
    EXPECT_EQ(xmllint(path), 0);
}

TEST(IsyXMLFile, AFileThatCannotBeMade)
{
    IsyXMLFile xml;
    EXPECT_FALSE(xml.OpenFile(tempFile(QStringLiteral("x.xml")) + QStringLiteral("/no/such/folder/a.xml")));
    EXPECT_FALSE(xml.IsOpen());
    EXPECT_FALSE(xml.OpenFile(QString()));
}

// Whatever goes into the file goes to the copy too, piece by piece in the same order (a document
// of some megabytes goes in many pieces), the last of them by Flush, before the file is closed; a
// file that is closed or dropped hands nothing more to it.
TEST(IsyXMLFile, TheCopyTakesTheBytesOfTheFileInTheirOrder)
{
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "closed");
        const QString path = tempFile(QStringLiteral("copied.xml"));
        IsyXMLFile xml;
        ASSERT_TRUE(xml.OpenFile(path));
        QByteArray copy;
        int pieces = 0;
        xml.SetCopy([&](const char* bytes, size_t size) {
            copy.append(bytes, qsizetype(size));
            ++pieces;
        });
        xml.WriteBeginOfFile();
        for (int i = 0; i < 40'000; ++i)
            xml.WriteStringVal("Kommentar", QStringLiteral("Zeile %1 & <Ä>").arg(i), -1);
        xml.WriteEndOfFile();
        xml.Flush();
        const int flushed = pieces;
        EXPECT_EQ(copy, readBytes(xml.WrittenFile()));
        if (dropped)
            xml.DiscardFile();
        else
            xml.CloseFile();
        EXPECT_GT(flushed, 10);
        EXPECT_EQ(pieces, flushed);
        if (!dropped) {
            EXPECT_EQ(copy, readBytes(path));
        }
        ASSERT_TRUE(xml.OpenFile(path));
        xml.WriteBeginOfFile();
        xml.WriteEndOfFile();
        xml.CloseFile();
        EXPECT_EQ(pieces, flushed) << "the copy ends with its file";
    }
}
