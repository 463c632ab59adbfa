// Hostile files through every way of loading (Document::load, StreamReader, scanDocument): an
// oversized text node, a deep nesting and an element of too many attributes are refused with a
// reason and a short excerpt of their line (never the whole line), also where the scan passes over
// the element that holds them; a
// UTF-8 or UTF-16 byte-order mark that contradicts the declared encoding is refused, one that
// agrees is not; a file that declares an entity is refused before its references are read, one
// whose document type declares none is read; an attribute-list declaration of the internal
// subset, and a file in an encoding the watch of the markup does not read, are refused before the
// parser takes them in; a refusal names its element and quotes its line in the characters of its
// file; more after the root is not said to be no element; the line ends of UTF-16 are read once
// each; and the excerpts of lines and messages themselves. The files are made by the test.
#include "TestEnv.h"

#include "xml/XmlDocument.h"
#include "xml/XmlErrors.h"
#include "xml/XmlInput.h"
#include "xml/XmlStream.h"

#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("hostile")) + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    return path;
}

// A text node one megabyte over the parser's limit, on line 3 between short lines, inside `inner`.
QByteArray hugeText(const char* inner)
{
    QByteArray b = "<?xml version=\"1.0\"?>\n<r>\n<";
    b += inner;
    b += "><a>";
    b += QByteArray(xml::kMaxTextLength + 1'000'000, 'x');
    b += "</a></";
    b += inner;
    b += ">\n</r>\n";
    return b;
}

QByteArray deepNesting(int depth)
{
    return "<?xml version=\"1.0\"?>\n" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) +
           "\n";
}

struct Loaded {
    xml::LoadError error;
    QString text; // the text of the first element named "a", where the load succeeded
    qint64 consumed = -1; // the bytes of the file the parser took in (the stream reader says)
};

Loaded byDocument(const QString& path)
{
    const xml::Document doc = xml::Document::load(path);
    Loaded r{doc.error(), QString()};
    if (doc.ok())
        r.text = doc.first(QStringLiteral("//*[local-name()='a']")).text();
    return r;
}

Loaded byStream(const QString& path)
{
    xml::StreamReader in(path);
    Loaded r;
    while (in.nextElement())
        if (in.localName() == QLatin1String("a") && r.text.isEmpty())
            r.text = in.expand().text();
    r.error = in.error();
    r.consumed = in.bytesConsumed();
    return r;
}

// The scan passes over the elements named "skip" with everything below them.
Loaded byScan(const QString& path)
{
    Loaded r;
    const xml::Document doc = xml::scanDocument(
        path, [](const xml::ScanElement& e) { return e.localName == QLatin1String("skip"); }, r.error);
    if (r.error.code == 0)
        r.text = doc.first(QStringLiteral("//*[local-name()='a']")).text();
    return r;
}

struct Way {
    const char* name;
    std::function<Loaded(const QString&)> load;
};

const Way kWays[] = {{"Document", byDocument}, {"StreamReader", byStream}, {"scan", byScan}};

void expectRefusedWithExcerpt(const Loaded& r, int line, const QString& reason)
{
    EXPECT_NE(r.error.code, 0);
    EXPECT_EQ(r.error.line, line);
    EXPECT_TRUE(r.error.reason.contains(reason)) << r.error.reason.left(300).toStdString();
    EXPECT_LE(r.error.reason.size(), xml::kMaxMessage + 3);
    EXPECT_FALSE(r.error.srcText.isEmpty());
    EXPECT_LE(r.error.srcText.size(), xml::kMaxExcerpt + 6) << r.error.srcText.left(300).toStdString();
}

} // namespace

TEST(HostileFiles, AnOversizedTextNodeIsRefusedWithAnExcerptOfItsLine)
{
    const QString path = writeFile(QStringLiteral("huge.xml"), hugeText("b"));
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Loaded r = way.load(path);
        expectRefusedWithExcerpt(r, 3, xml::hugeTextReason());
        // the excerpt shows the place of the refusal, inside the text
        EXPECT_TRUE(r.error.srcText.startsWith(QLatin1String("...xxx"))) << r.error.srcText.toStdString();
    }
}

TEST(HostileFiles, AnOversizedTextNodeInsideAnElementTheScanPassesOverIsRefusedToo)
{
    const QString path = writeFile(QStringLiteral("huge-skipped.xml"), hugeText("skip"));
    const Loaded r = byScan(path);
    expectRefusedWithExcerpt(r, 3, xml::hugeTextReason());
}

TEST(HostileFiles, ADeepNestingIsRefusedWithAnExcerptOfItsLine)
{
    const QString path = writeFile(QStringLiteral("deep.xml"), deepNesting(100'000));
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Loaded r = way.load(path);
        expectRefusedWithExcerpt(r, 2, xml::deepNestingReason());
        EXPECT_EQ(r.error.reason, xml::deepNestingReason());
    }
}

TEST(HostileFiles, AFileWithoutAnyElementIsRefusedInTheProgramsWords)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"empty", QByteArray()},
        {"blanks", QByteArray("\n  \n")},
        {"declaration only", QByteArray("<?xml version=\"1.0\"?>\n")},
        {"text", QByteArray("H 0196 Kaserne\r\n")},
    };
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("ohne.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " " + way.name);
            const Loaded r = way.load(path);
            EXPECT_NE(r.error.code, 0);
            EXPECT_EQ(r.error.reason, xml::noElementReason()) << r.error.reason.toStdString();
        }
    }
}

TEST(HostileFiles, AByteOrderMarkThatContradictsTheDeclaredEncodingIsRefused)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* refusal; // empty: the file loads and reads "ä"
    };
    const QByteArray latin1Declared = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a>";
    const QString utf16 = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><a>ä</a></r>\n");
    QByteArray utf16le = "\xFF\xFE";
    for (const QChar c : utf16) {
        utf16le.append(char(c.unicode() & 0xFF));
        utf16le.append(char(c.unicode() >> 8));
    }
    const Case cases[] = {
        {"UTF-8 mark, Latin-1 declared", "\xEF\xBB\xBF" + latin1Declared + "\xC3\xA4</a></r>\n",
         "Byte-Order-Markierung von UTF-8, ihre XML-Deklaration nennt aber die Kodierung 'ISO-8859-1'"},
        {"UTF-8 mark, windows-1252 declared in single quotes",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='windows-1252'?><r><a>\xC3\xA4</a></r>",
         "die Kodierung 'windows-1252'"},
        {"UTF-16 mark, Latin-1 declared", utf16le, "Byte-Order-Markierung von UTF-16LE"},
        {"UTF-8 mark, UTF-8 declared", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><r><a>\xC3\xA4</a></r>", ""},
        {"UTF-8 mark, nothing declared", "\xEF\xBB\xBF<?xml version=\"1.0\"?><r><a>\xC3\xA4</a></r>", ""},
        {"no mark, Latin-1 declared", latin1Declared + "\xE4</a></r>\n", ""},
    };
    for (const Case& c : cases) {
        const QString path = writeFile(QStringLiteral("bom.xml"), c.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(c.name) + " / " + way.name);
            const Loaded r = way.load(path);
            if (*c.refusal) {
                EXPECT_NE(r.error.code, 0);
                EXPECT_TRUE(r.error.reason.contains(QString::fromUtf8(c.refusal))) << r.error.reason.toStdString();
                EXPECT_EQ(r.error.line, 1);
                EXPECT_TRUE(r.text.isEmpty());
            } else {
                EXPECT_EQ(r.error.code, 0) << r.error.reason.toStdString();
                EXPECT_EQ(r.text, QStringLiteral("ä"));
            }
        }
    }
}

// A file whose document type declares an entity is refused by every way of loading, before any of
// its references is expanded: the reason names the entity and the line of its declaration, and
// nothing of the file is read. The flat form (one large entity, referred to many times) expands
// to 16 MB here (the same form of 100 KB and 50,000 references is 5 GB); the declarations that an
// exchange file never needs are refused in every form. A document type without entities, and the
// entities every XML file knows (&amp;, character references), are read as before.
TEST(HostileFiles, AFileThatDeclaresAnEntityIsRefused)
{
    const QByteArray prolog = "<?xml version=\"1.0\"?>\n";
    const QByteArray refs = QByteArray("&e;").repeated(4000);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* entity; // empty: the file loads and its text is "x&<"
        int line = 0;
    } cases[] = {
        {"one large entity referred to many times",
         prolog + "<!DOCTYPE r [\n<!ENTITY e \"" + QByteArray(4096, 'x') + "\">\n]>\n<r><a>" + refs +
             "</a></r>\n",
         "e", 3},
        {"nested entities",
         prolog + "<!DOCTYPE r [<!ENTITY a \"xx\">\n<!ENTITY b \"&a;&a;&a;\">]>\n<r><a>&b;</a></r>", "a", 2},
        {"an entity of another file",
         prolog + "<!DOCTYPE r [<!ENTITY e SYSTEM \"keine-solche-datei.txt\">]><r><a>&e;</a></r>", "e", 2},
        {"a parameter entity",
         prolog + "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><r><a>&e;</a></r>", "p", 2},
        {"a document type without entities",
         prolog + "<!DOCTYPE r [<!ELEMENT r ANY>]>\n<!-- <!ENTITY e \"y\"> -->\n<r><a>x&amp;&#60;</a></r>",
         ""},
        {"no document type", prolog + "<r><a>x&amp;&#x3C;</a></r>", ""},
    };
    for (const auto& c : cases) {
        const QString path = writeFile(QStringLiteral("entity.xml"), c.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(c.name) + " / " + way.name);
            const Loaded r = way.load(path);
            if (*c.entity) {
                EXPECT_NE(r.error.code, 0);
                EXPECT_TRUE(r.error.reason.startsWith(
                    QStringLiteral("Die Datei deklariert die Entität '%1'.").arg(QLatin1String(c.entity))))
                    << r.error.reason.left(300).toStdString();
                EXPECT_EQ(r.error.line, c.line);
                EXPECT_FALSE(r.error.srcText.isEmpty());
                EXPECT_LE(r.error.srcText.size(), xml::kMaxExcerpt + 6);
                EXPECT_TRUE(r.text.isEmpty());
            } else {
                EXPECT_EQ(r.error.code, 0) << r.error.reason.toStdString();
                EXPECT_EQ(r.text, QStringLiteral("x&<"));
            }
        }
    }
}

namespace {

// A file with an element b of that many attributes on line 3, inside the root on line 2; the
// element a below b holds the text "x".
QByteArray manyAttributes(int attributes)
{
    QByteArray b = "<?xml version=\"1.0\"?>\n<r>\n<b";
    b.reserve(b.size() + qsizetype(attributes) * 14 + 32);
    for (int i = 0; i < attributes; ++i)
        b += " a" + QByteArray::number(i).rightJustified(6, '0') + "=\"x\"";
    b += "><a>x</a></b>\n</r>\n";
    return b;
}

// The text of UTF-8 bytes as UTF-16LE with its byte-order mark.
QByteArray asUtf16(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out = "\xFF\xFE";
    out.reserve(2 + text.size() * 2);
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

// libxml2 compares each attribute of an element with every one before it and appends each to the
// list of those it holds by walking the list from its start: an element of 100,000 attributes held
// each of these loads for a quarter of a minute and more, by the square of their number. Every way
// of loading refuses it at the attribute past the limit, with a reason that names the element and
// an excerpt of its line, also in a file of UTF-16; the stream reader shows that the parser took
// in a small part of the element before it stopped.
TEST(HostileFiles, AnElementOfTooManyAttributesIsRefusedBeforeTheParserTakesThemIn)
{
    const QByteArray utf8 = manyAttributes(100'000);
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"UTF-8", utf8}, {"UTF-16", asUtf16(utf8)}};
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("attributes.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " / " + way.name);
            const Loaded r = way.load(path);
            expectRefusedWithExcerpt(r, 3, xml::manyAttributesReason(QStringLiteral("b")));
            EXPECT_TRUE(r.text.isEmpty());
            if (r.consumed >= 0) {
                EXPECT_LT(r.consumed, f.bytes.size() / 10);
            }
        }
    }
}

// What the limit leaves alone: an element of as many attributes as a load accepts, and '=' signs
// (and quotes and '>') outside start tags, in the text, comments, CDATA sections, processing
// instructions and the document type's internal subset, or inside quoted values: none of them
// counts as an attribute.
TEST(HostileFiles, AttributesUpToTheLimitAndEqualSignsOutsideStartTagsAreRead)
{
    const QByteArray signs = QByteArray("=").repeated(5000);
    QByteArray b = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!-- \" ' " + signs +
                   " -->\n<?pi " + signs + " ?>\n]>\n<r>\n<b";
    for (int i = 0; i < xml::kMaxAttributes; ++i)
        b += " a" + QByteArray::number(i).rightJustified(6, '0') + "=\"x\"";
    b += "/>\n<c v=\"" + QByteArray("a=>").repeated(5000) + "\" w='" + QByteArray("\"=").repeated(2000) +
         "'/>\n<!-- " + signs + " -->\n<![CDATA[ \" " + signs + " ]]>\n<?pi " + signs + "?>\n<a>x" + signs +
         "</a>\n</r>\n";
    const QString path = writeFile(QStringLiteral("attributes-read.xml"), b);
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Loaded r = way.load(path);
        EXPECT_EQ(r.error.code, 0) << r.error.reason.toStdString();
        EXPECT_EQ(r.text, QStringLiteral("x") + QString::fromLatin1(signs));
    }
    const xml::Document doc = xml::Document::load(path);
    ASSERT_TRUE(doc.ok());
    const xml::Node element = doc.first(QStringLiteral("//b"));
    EXPECT_EQ(element.attribute(QStringLiteral("a000999")), std::optional<QString>(QStringLiteral("x")));
}

namespace {

// The ASCII text (printable characters and line feeds) in EBCDIC (IBM037).
QByteArray asEbcdic(const QByteArray& ascii)
{
    static const QByteArray printable("\x40\x5A\x7F\x7B\x5B\x6C\x50\x7D\x4D\x5D\x5C\x4E\x6B\x60\x4B\x61\xF0"
                                      "\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9"
                                      "\x7A\x5E\x4C\x7E\x6E\x6F\x7C\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xD1"
                                      "\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xE2"
                                      "\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xBA\xE0\xBB\xB0\x6D\x79\x81\x82\x83\x84"
                                      "\x85\x86\x87\x88\x89\x91\x92\x93\x94"
                                      "\x95\x96\x97\x98\x99\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xC0\x4F\xD0\xA1");
    QByteArray out;
    out.reserve(ascii.size());
    for (const char c : ascii)
        out.append(c == '\n' ? '\x25' : printable.at(c - 0x20));
    return out;
}

// The ASCII text in UTF-7 with every character in its base64 form ("<" as "+ADw-").
QByteArray asUtf7(const QByteArray& ascii)
{
    QByteArray wide;
    wide.reserve(ascii.size() * 2);
    for (const char c : ascii) {
        wide.append('\0');
        wide.append(c);
    }
    return "+" + wide.toBase64(QByteArray::OmitTrailingEquals) + "-";
}

// The text of UTF-8 bytes as UTF-16LE without a byte-order mark.
QByteArray asUtf16WithoutMark(const QByteArray& utf8)
{
    return asUtf16(utf8).mid(2);
}

} // namespace

// libxml2 takes the defaults of the attribute-list declarations of the internal subset in time
// that grows with the square of their number (100,000 defaults of the root held an import for
// half a minute), and their enumerations and ID attributes too: every way of loading refuses a
// file with such a declaration at its "<!ATTLIST", before the parser takes the declaration in,
// with the watch's reason, its line and an excerpt of it, in a file of UTF-16 too.
TEST(HostileFiles, AnAttributeListOfTheInternalSubsetIsRefusedBeforeTheParserTakesItIn)
{
    QByteArray defaults = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r\n";
    for (int i = 0; i < xml::kMaxAttributes * 5; ++i)
        defaults += " a" + QByteArray::number(i).rightJustified(6, '0') + " CDATA \"x\"\n";
    defaults += ">\n]>\n<r><a>x</a></r>\n";
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"UTF-8", defaults}, {"UTF-16", asUtf16(defaults)}};
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("attlist.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " / " + way.name);
            const Loaded r = way.load(path);
            expectRefusedWithExcerpt(r, 4, xml::attributeListReason());
            EXPECT_EQ(r.error.srcText, QStringLiteral("<!ATTLIST r"));
            EXPECT_TRUE(r.text.isEmpty());
            if (r.consumed >= 0) {
                EXPECT_LT(r.consumed, f.bytes.size() / 10);
            }
        }
    }
}

// A file whose characters the watch would not read as the parser does is refused at its
// declaration by every way of loading: EBCDIC (here IBM037) and UTF-7 (whose markup may be all
// base64), and a file of UTF-16 that declares ISO-8859-1 (libxml2 reads the bytes after the
// declaration's line as it says). Each of them holds an element of five times as many
// attributes as a load accepts, which the watch would not have seen. The excerpt shows the
// declaration as its characters read.
TEST(HostileFiles, AFileInAnEncodingTheWatchDoesNotReadIsRefusedAtItsDeclaration)
{
    const QByteArray body = manyAttributes(xml::kMaxAttributes * 5).mid(22); // (without its declaration)
    const QByteArray ebcdicDeclaration = "<?xml version=\"1.0\" encoding=\"IBM037\"?>";
    const QByteArray utf7Declaration = "<?xml version=\"1.0\" encoding=\"UTF-7\"?>";
    // (the declaration and its line end fill libxml2's first line of UTF-16, 90 bytes)
    const QByteArray latin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n ";
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
        QString excerpt;
    } files[] = {
        {"EBCDIC", asEbcdic(ebcdicDeclaration + "\n" + body),
         xml::unreadEncodingReason(QStringLiteral("EBCDIC")), QString::fromLatin1(ebcdicDeclaration)},
        {"UTF-7", utf7Declaration + "\n" + asUtf7(body), xml::unreadEncodingReason(QStringLiteral("UTF-7")),
         QString::fromLatin1(utf7Declaration)},
        {"UTF-16 that declares ISO-8859-1", asUtf16WithoutMark(latin1Declaration) + body,
         xml::contradictedEncodingReason(QStringLiteral("UTF-16LE"), QStringLiteral("ISO-8859-1")),
         QString::fromLatin1(latin1Declaration.left(43))},
    };
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("encoding.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " / " + way.name);
            const Loaded r = way.load(path);
            expectRefusedWithExcerpt(r, 1, f.reason);
            EXPECT_EQ(r.error.reason, f.reason);
            EXPECT_EQ(r.error.srcText, f.excerpt);
            EXPECT_TRUE(r.text.isEmpty());
            if (r.consumed >= 0) {
                EXPECT_LT(r.consumed, f.bytes.size() / 10);
            }
        }
    }
}

// The encodings of one byte a character that the declarations of exchange files name are read as
// before, each by its own characters.
TEST(HostileFiles, TheEncodingsOfOneByteACharacterAreRead)
{
    const struct {
        const char* encoding;
        QByteArray text; // of the element a, in the encoding
        QString read;
    } cases[] = {
        {"ISO-8859-1", "K\xF6ln", QStringLiteral("Köln")},
        {"ISO-8859-15", "\xA4", QStringLiteral("€")},
        {"Windows-1252", "\x80 K\xF6ln", QStringLiteral("€ Köln")},
        {"US-ASCII", "Koeln", QStringLiteral("Koeln")},
    };
    for (const auto& c : cases) {
        const QString path =
            writeFile(QStringLiteral("bytes.xml"), QByteArray("<?xml version=\"1.0\" encoding=\"") +
                                                       c.encoding + "\"?>\n<r><a>" + c.text + "</a></r>\n");
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(c.encoding) + " / " + way.name);
            const Loaded r = way.load(path);
            EXPECT_EQ(r.error.code, 0) << r.error.reason.toStdString();
            EXPECT_EQ(r.text, c.read);
        }
    }
}

// A refusal names the element as its file writes it, and quotes its line in the characters of the
// file: of ISO-8859-1 and Windows-1252 by their code pages, of UTF-16 by its characters (also where
// libxml2 reports an error of its own), as the same file in UTF-8 is quoted.
TEST(HostileFiles, ARefusalNamesTheElementAndQuotesItsLineInTheCharactersOfItsFile)
{
    QByteArray tag = "<Gr\xC3\xB6\xC3\x9F"
                     "e";
    for (int i = 0; i <= xml::kMaxAttributes; ++i)
        tag += " a" + QByteArray::number(i).rightJustified(6, '0') + "=\"\xE2\x82\xAC\"";
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n" + tag + "/>\n</r>\n";
    const QString inUtf8 = writeFile(QStringLiteral("named-utf8.xml"), utf8);
    const Loaded expected = byDocument(inUtf8);
    ASSERT_EQ(expected.error.reason, xml::manyAttributesReason(QStringLiteral("Größe")));
    const auto recoded = [&utf8](const char* encoding, const char* codec) {
        QByteArray b = QStringEncoder(codec)(QString::fromUtf8(utf8));
        b.replace("UTF-8", encoding);
        return b;
    };
    QByteArray latin1 = recoded("ISO-8859-1", "ISO-8859-1");
    latin1.replace('?', "\xA4"); // (Latin-1 has no euro sign: the currency sign, as one byte too)
    latin1.replace("\xA4xml", "?xml").replace("\"\xA4>", "\"?>");
    // the excerpt: a piece of the line as its characters read, around the attribute past the limit
    const QString line = QString::fromUtf8(tag) + QStringLiteral("/>");
    const auto expectPieceOf = [](const QString& excerpt, const QString& line, const QString& around) {
        QString piece = excerpt;
        if (piece.startsWith(QLatin1String("...")))
            piece.remove(0, 3);
        if (piece.endsWith(QLatin1String("...")))
            piece.chop(3);
        EXPECT_TRUE(line.contains(piece)) << excerpt.toStdString();
        EXPECT_TRUE(piece.contains(around)) << excerpt.toStdString();
        EXPECT_GE(piece.size(), xml::kMaxExcerpt / 2);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString line;
    } files[] = {
        {"Windows-1252", recoded("Windows-1252", "windows-1252"), line},
        {"ISO-8859-1", latin1, QString(line).replace(QStringLiteral("€"), QStringLiteral("¤"))},
        {"UTF-16", asUtf16(QByteArray(utf8).replace("UTF-8", "UTF-16")), line},
    };
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("named.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " / " + way.name);
            const Loaded r = way.load(path);
            EXPECT_EQ(r.error.reason, expected.error.reason);
            EXPECT_EQ(r.error.line, 3);
            expectPieceOf(r.error.srcText, f.line,
                          QStringLiteral("a001000=\"") +
                              f.line.at(f.line.indexOf(QLatin1String("a001000=")) + 9));
        }
    }
    // an error of the parser's own in UTF-16: an end tag that does not match
    const QByteArray broken = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n<Stra\xC3\x9F"
                              "e>K\xC3\xB6ln</Weg>\n</r>\n";
    const Loaded inUtf8Broken = byDocument(writeFile(QStringLiteral("broken-utf8.xml"), broken));
    ASSERT_NE(inUtf8Broken.error.code, 0);
    ASSERT_EQ(inUtf8Broken.error.srcText, QStringLiteral("<Straße>Köln</Weg>"));
    const QString path =
        writeFile(QStringLiteral("broken.xml"), asUtf16(QByteArray(broken).replace("UTF-8", "UTF-16")));
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        const Loaded r = way.load(path);
        EXPECT_EQ(r.error.line, 3);
        EXPECT_EQ(r.error.srcText, inUtf8Broken.error.srcText);
    }
}

// A file with more after its root element is refused for that by every way of loading, also one so
// short that the stream reader's parser has read all of it before the reader stands on its root.
TEST(HostileFiles, AShortFileWithContentAfterItsRootIsNotSaidToHoldNoElement)
{
    for (const QByteArray& bytes :
         {QByteArray("<?xml version=\"1.0\"?>\n<r><a>x</a></r>\n<r2/>\n"), QByteArray("<r/>text")}) {
        const QString path = writeFile(QStringLiteral("after-root.xml"), bytes);
        const Loaded expected = byDocument(path);
        ASSERT_NE(expected.error.code, 0);
        ASSERT_NE(expected.error.reason, xml::noElementReason());
        for (const Way& way : kWays) {
            SCOPED_TRACE(bytes.toStdString() + " / " + way.name);
            const Loaded r = way.load(path);
            EXPECT_EQ(r.error.reason, expected.error.reason);
            EXPECT_EQ(r.error.line, expected.error.line);
        }
    }
}

// XML reads each CR LF (and each CR alone) as one line feed, in every encoding. libxml2's reader
// parses its input in pieces of 512 bytes and read a pair CR LF of UTF-16LE split by two pieces as
// two line feeds: a text of 3,000 lines of every length from 0 to 16 characters, its line ends
// falling on every place of a piece, is read by every way of loading as the same text of UTF-8 is,
// in UTF-16LE and UTF-16BE.
TEST(HostileFiles, EveryLineEndOfAFileOfUtf16IsReadOnce)
{
    QString text;
    QString expected;
    for (int i = 0; i < 3000; ++i) {
        const QString line = QString(i % 7, QChar(0xE4)) + QString(i % 3 * 5, QLatin1Char('x'));
        const QString end = i % 11 == 0 ? QStringLiteral("\r") : QStringLiteral("\r\n");
        text += line + end;
        expected += line + QLatin1Char('\n');
    }
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<r><a>") + text +
                        QStringLiteral("</a></r>\r\n");
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"UTF-8", QString(xml).replace(QStringLiteral("UTF-16"), QStringLiteral("UTF-8")).toUtf8()},
        {"UTF-16LE", asUtf16(xml.toUtf8())},
        {"UTF-16BE", "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE)(xml)},
    };
    for (const auto& f : files) {
        const QString path = writeFile(QStringLiteral("lines.xml"), f.bytes);
        for (const Way& way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " / " + way.name);
            const Loaded r = way.load(path);
            EXPECT_EQ(r.error.code, 0) << r.error.reason.toStdString();
            EXPECT_EQ(r.text.count(QLatin1Char('\n')), 3000);
            EXPECT_EQ(r.text, expected);
        }
    }
}

TEST(HostileFiles, ALineExcerptIsAShortPieceAroundTheColumn)
{
    const QByteArray longLine = QByteArray("ab").repeated(50'000);
    const QString path = writeFile(QStringLiteral("lines.txt"),
                                   "erste Zeile\r\n" + longLine + "\nK\xC3\xB6ln\n" + QByteArray(5000, 'y') + "Ende");
    struct Case {
        int line;
        int column;
        QString expected; // empty: only the length and the marks are checked
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("erste Zeile")},
        {1, 5, QStringLiteral("erste Zeile")},
        {3, 0, QStringLiteral("Köln")},
        {5, 0, QString()},  // no such line
        {0, 0, QString()},  // no line named
    };
    for (const Case& c : cases)
        EXPECT_EQ(xml::lineExcerpt(path, c.line, c.column), c.expected) << c.line << ":" << c.column;
    // a long line: kMaxExcerpt characters from its start, or around the column, marked where it goes on
    const QString start = xml::lineExcerpt(path, 2);
    EXPECT_EQ(start, QString::fromLatin1(longLine.left(xml::kMaxExcerpt)) + QStringLiteral("..."));
    const QString middle = xml::lineExcerpt(path, 2, 50'001);
    EXPECT_TRUE(middle.startsWith(QStringLiteral("...abab")) && middle.endsWith(QStringLiteral("abab...")))
        << middle.toStdString();
    EXPECT_EQ(middle.size(), xml::kMaxExcerpt + 6);
    const QString end = xml::lineExcerpt(path, 4, 5004);
    EXPECT_TRUE(end.startsWith(QStringLiteral("...yyy")) && end.endsWith(QStringLiteral("yyyEnde")))
        << end.toStdString();
}

TEST(HostileFiles, AMessageQuotesAShortPieceOfALongValue)
{
    const QString value(100'000, QLatin1Char('v'));
    const QString message = QStringLiteral("Element 'Bemerkung': '") + value +
                            QStringLiteral("' is not a valid value of the atomic type 'xs:string'.");
    const QString s = xml::shortened(message);
    EXPECT_TRUE(s.startsWith(QStringLiteral("Element 'Bemerkung': 'vvv"))) << s.toStdString();
    EXPECT_TRUE(s.endsWith(QStringLiteral("v...' is not a valid value of the atomic type 'xs:string'.")))
        << s.toStdString();
    EXPECT_LE(s.size(), xml::kMaxExcerpt + 100);
    EXPECT_EQ(xml::shortened(QStringLiteral("Element 'a': kurz")), QStringLiteral("Element 'a': kurz"));
    // an unquoted long message is cut
    EXPECT_EQ(xml::shortened(value).size(), xml::kMaxMessage + 3);
}
