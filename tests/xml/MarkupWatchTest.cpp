// The watch of the markup that every load runs over the bytes of a file on their way to the parser:
// it counts the attributes of each start tag by the '=' signs outside quoted values, and nothing
// else (text, comments, CDATA sections, processing instructions, the document type with its
// internal subset, end tags), in whatever pieces the bytes come; a refusal stops the bytes at the
// '=' of the attribute past the limit and names the element (as its file's encoding writes it), the
// line and the column. An attribute-list declaration of the internal subset, and a declaration of
// an encoding whose characters the watch would not read as the parser does, end the bytes too.
#include "xml/XmlInput.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// A start tag of element with that many attributes, each `name="v"`.
QByteArray startTag(const QByteArray& element, int attributes, const QByteArray& value = "v")
{
    QByteArray b = "<" + element;
    for (int i = 0; i < attributes; ++i)
        b += " a" + QByteArray::number(i) + "=\"" + value + "\"";
    return b + ">";
}

QByteArray utf16be(const QByteArray& utf8)
{
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        out.append(char(c.unicode() >> 8));
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

struct Fed {
    bool refused = false;
    qsizetype passed = 0; // the bytes that went on
    int line = 0;
    int column = 0;
    QString element;
};

Fed feedInPieces(const QByteArray& bytes, qsizetype piece)
{
    xml::MarkupWatch watch;
    Fed f;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const qsizetype n = std::min(piece, bytes.size() - at);
        const qsizetype passed = watch.feed(bytes.constData() + at, n);
        f.passed += passed;
        if (passed < n)
            break;
    }
    f.refused = watch.refused();
    if (f.refused) {
        f.line = watch.line();
        f.column = watch.column();
        f.element = watch.element();
    }
    return f;
}

} // namespace

TEST(MarkupWatch, CountsTheAttributesOfStartTagsAloneInAnyPieces)
{
    const QByteArray decl = "<?xml version=\"1.0\"?>\n";
    const QByteArray signs = QByteArray("=").repeated(3000);
    const QByteArray tooMany = startTag("Film", xml::kMaxAttributes + 1);
    QByteArray declarations; // of as many prefixes as the limit, after one declaration before them
    for (int i = 0; i < xml::kMaxAttributes; ++i)
        declarations += " xmlns:p" + QByteArray::number(i) + "=\"u\"";
    declarations += ">";
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
        int line = 0;
        QByteArray element = "Film";
    };
    const Case cases[] = {
        {"one attribute past the limit", decl + "<r>\n" + tooMany + "</Film></r>", true, 3},
        {"as many as the limit", decl + "<r>" + startTag("Film", xml::kMaxAttributes) + "</Film></r>", false},
        {"namespace declarations count too", decl + "<r xmlns=\"u\"\n" + declarations + "</r>", true, 3, "r"},
        {"equal signs in text, comments, CDATA and instructions",
         decl + "<r>" + signs + "<!-- " + signs + " -->" + "<![CDATA[" + signs + "<a b='c'>]]>" + "<?pi " +
             signs + "?>" + "</r>",
         false},
        {"quoted values holding '=', '>' and the other quote",
         decl + "<r " + "a=\"" + QByteArray("=>'").repeated(2000) + "\" b='" +
             QByteArray("=>\"").repeated(2000) + "'/>",
         false},
        {"a '>' inside a value does not end the tag",
         decl + "<r>" + startTag("Film", xml::kMaxAttributes + 1, "x>y"), true, 2},
        {"a quote in a comment and an instruction of the internal subset",
         decl + "<!DOCTYPE r [\n<!-- \" -->\n<?pi ' ?>\n<!ELEMENT r ANY>\n]>\n<r>" + tooMany + "</r>", true,
         7},
        {"many attributes spread over start tags",
         decl + "<r>" + QByteArray(startTag("a", 600) + "</a>").repeated(10) + "</r>", false},
        {"lines counted over many blank ones", decl + "<r>" + QByteArray(100'000, '\n') + tooMany, true,
         100'002},
        {"a long body of elements without attributes before the tag past the limit",
         decl + "<r>\n" + QByteArray("<a>text</a>\n<b/><c >1</c>\n").repeated(3000) + tooMany + "</Film></r>",
         true, 6003},
        {"a body of plain elements between tags of many attributes",
         decl + "<r>" +
             QByteArray(startTag("a", 600) + "<b>x</b>\n" + QByteArray("<c>y</c>").repeated(600) + "</a>")
                 .repeated(4) +
             "</r>",
         false},
        {"an end tag and a declaration end where their '>' is",
         decl + "<!DOCTYPE r>\n<r><a></a>\n" + startTag("Film", xml::kMaxAttributes + 1), true, 4},
    };
    for (const Case& c : cases) {
        for (const qsizetype piece :
             {qsizetype(1), qsizetype(3), qsizetype(7), qsizetype(4096), c.bytes.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Fed f = feedInPieces(c.bytes, piece);
            EXPECT_EQ(f.refused, c.refused);
            if (!c.refused) {
                EXPECT_EQ(f.passed, c.bytes.size());
                continue;
            }
            EXPECT_EQ(f.line, c.line);
            EXPECT_EQ(f.element, QString::fromLatin1(c.element));
            // the bytes stop at the '=' past the limit, which the column names
            const qsizetype lineStart = [&] {
                qsizetype at = 0;
                for (int n = 1; n < c.line; ++n)
                    at = c.bytes.indexOf('\n', at) + 1;
                return at;
            }();
            EXPECT_EQ(c.bytes.at(f.passed), '=');
            EXPECT_EQ(f.passed - lineStart + 1, f.column);
        }
    }
}

// A file of UTF-16 (here big-endian without a byte-order mark, as libxml2 detects it by "<?") is
// read by its characters: its markup is counted as that of UTF-8 is.
TEST(MarkupWatch, ReadsAFileOfUtf16ByItsCharacters)
{
    const QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>\n<!-- \xC3\xA4 = -->\n" +
                            startTag("Stra\xC3\x9F"
                                     "e",
                                     xml::kMaxAttributes + 1) +
                            "</r>";
    const QByteArray bytes = utf16be(text);
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096)}) {
        SCOPED_TRACE(piece);
        const Fed f = feedInPieces(bytes, piece);
        EXPECT_TRUE(f.refused);
        EXPECT_EQ(f.line, 4);
        EXPECT_EQ(f.element, QStringLiteral("Straße"));
        EXPECT_LT(f.passed, bytes.size());
    }
    const QByteArray fine = utf16be("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>" +
                                    startTag("a", xml::kMaxAttributes) + "</a></r>");
    EXPECT_FALSE(feedInPieces(fine, 5).refused);
    EXPECT_EQ(feedInPieces(fine, 5).passed, fine.size());
}

TEST(MarkupWatch, TheReasonNamesTheElementAndTheLimit)
{
    EXPECT_EQ(
        xml::manyAttributesReason(QStringLiteral("Film")),
        QStringLiteral("Das Element 'Film' hat mehr als 1000 Attribute; Elemente mit so vielen Attributen "
                       "werden nicht gelesen."));
}

namespace {

QByteArray utf16le(const QByteArray& utf8)
{
    QByteArray out;
    for (const QChar c : QString::fromUtf8(utf8)) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

QByteArray ucs4be(const QByteArray& utf8)
{
    QByteArray out;
    for (const char32_t c : QString::fromUtf8(utf8).toUcs4()) {
        out.append(char(0));
        out.append(char(c >> 16));
        out.append(char((c >> 8) & 0xFF));
        out.append(char(c & 0xFF));
    }
    return out;
}

xml::MarkupWatch fedInPieces(const QByteArray& bytes, qsizetype piece, qsizetype* passed)
{
    xml::MarkupWatch watch;
    *passed = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        const qsizetype n = std::min(piece, bytes.size() - at);
        const qsizetype p = watch.feed(bytes.constData() + at, n);
        *passed += p;
        if (p < n)
            break;
    }
    return watch;
}

const qsizetype kPieces[] = {1, 3, 7, 4096};

} // namespace

// An attribute-list declaration of the internal subset ends the input at the last letter of its
// "<!ATTLIST", in a file of bytes as in one of UTF-16; the word elsewhere (in a comment, an
// instruction or a literal of the subset, in the content) and the subset's other declarations are
// passed.
TEST(MarkupWatch, EndsTheInputAtAnAttributeListOfTheInternalSubset)
{
    const QByteArray decl = "<?xml version=\"1.0\"?>\n";
    const QByteArray attlist = decl + "<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA \"x\">\n]>\n<r/>";
    for (const qsizetype piece : kPieces) {
        SCOPED_TRACE(piece);
        qsizetype passed = 0;
        const xml::MarkupWatch watch = fedInPieces(attlist, piece, &passed);
        ASSERT_TRUE(watch.refused());
        EXPECT_EQ(watch.refusal(), xml::MarkupWatch::Refusal::AttributeList);
        EXPECT_EQ(watch.reason(), xml::attributeListReason());
        EXPECT_EQ(watch.line(), 4);
        EXPECT_EQ(attlist.mid(passed - 8, 9), QByteArray("<!ATTLIST"));
        // of UTF-16 the piece that holds it goes no further (of its last letter the first byte at most)
        const QByteArray wide = utf16be(attlist);
        const xml::MarkupWatch w = fedInPieces(wide, piece, &passed);
        EXPECT_TRUE(w.refused());
        EXPECT_EQ(w.line(), 4);
        EXPECT_LE(passed, wide.indexOf(utf16be("ATTLIST")) + 13);
    }
    const QByteArray passedOver[] = {
        decl + "<!DOCTYPE r [\n<!-- <!ATTLIST r a CDATA 'x'> -->\n<?pi <!ATTLIST ?>\n"
               "<!NOTATION n SYSTEM \"<!ATTLIST\">\n<!ELEMENT r ANY>\n<!ATTLIS r>\n]>\n<r/>",
        decl + "<r><!-- <!ATTLIST r a CDATA 'x'> --><![CDATA[<!ATTLIST r a CDATA 'x'>]]>&lt;!ATTLIST</r>",
    };
    for (const QByteArray& bytes : passedOver) {
        for (const qsizetype piece : kPieces) {
            SCOPED_TRACE(bytes.toStdString() + " " + std::to_string(piece));
            qsizetype passed = 0;
            EXPECT_FALSE(fedInPieces(bytes, piece, &passed).refused());
            EXPECT_EQ(passed, bytes.size());
        }
    }
}

// The watch reads the characters of a file as the parser reads them, or ends the input after the
// declaration: an encoding whose markup is not that of ASCII is refused, and so is a declaration
// of a file of UTF-16 or UCS-4 that names another encoding than its first bytes say (libxml2
// switches to it after the declaration's line). Nothing after the declaration goes on.
TEST(MarkupWatch, FollowsOnlyTheEncodingsWhoseMarkupItReads)
{
    const auto declaring = [](const char* encoding) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
    };
    const QByteArray body = "\n<r>" +
                            startTag("Gr\xC3\xB6\xC3\x9F"
                                     "e",
                                     3) +
                            "</r>\n";
    // "<?xml version="1.0" encoding="IBM037"?>" in EBCDIC, and a body
    const QByteArray ebcdic =
        QByteArray("\x4C\x6F\xA7\x94\x93\x40\xA5\x85\x99\xA2\x89\x96\x95\x7E\x7F\xF1\x4B\xF0"
                   "\x7F\x40\x85\x95\x83\x96\x84\x89\x95\x87\x7E\x7F\xC9\xC2\xD4\xF0\xF3\xF7"
                   "\x7F\x6F\x6E\x25\x4C\x99\x6E\x4C\x61\x99\x6E");
    using R = xml::MarkupWatch::Refusal;
    const QString longName(xml::kMaxDeclaration, QLatin1Char('x'));
    const struct {
        const char* name;
        QByteArray declaration; // the bytes up to the declaration's end
        QByteArray rest;
        R refusal;
        QString reason;
    } cases[] = {
        {"no declaration", "", body, R::None, {}},
        {"a declaration without encoding", "<?xml version=\"1.0\"?>", body, R::None, {}},
        {"UTF-8", declaring("UTF-8"), body, R::None, {}},
        {"ISO-8859-15", declaring("ISO-8859-15"), body, R::None, {}},
        {"Windows-1252", declaring("Windows-1252"), body, R::None, {}},
        {"US-ASCII in single quotes", "<?xml version='1.0' encoding='us-ascii' ?>", body, R::None, {}},
        {"a UTF-8 mark and UTF-8", "\xEF\xBB\xBF" + declaring("utf-8"), body, R::None, {}},
        {"an instruction named like the declaration",
         "<?xml-stylesheet encoding=\"UTF-7\"?>",
         body,
         R::None,
         {}},
        {"UTF-7", declaring("UTF-7"), "\n+ADw-r+AD4-", R::Encoding, xml::unreadEncodingReason("UTF-7")},
        {"UTF-32 in a file of bytes", declaring("UTF-32"), body, R::Encoding,
         xml::unreadEncodingReason("UTF-32")},
        {"a name of the parser's own", declaring("EUC-JP"), body, R::Encoding,
         xml::unreadEncodingReason("EUC-JP")},
        {"EBCDIC", ebcdic.left(4), ebcdic.mid(4), R::Encoding, xml::unreadEncodingReason("EBCDIC")},
        {"UTF-16", utf16be(declaring("UTF-16")), utf16be(body), R::None, {}},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16le(declaring("UTF-16LE")), utf16le(body), R::None, {}},
        {"UTF-16 that names ISO-8859-1", utf16le(declaring("ISO-8859-1")), body, R::Encoding,
         xml::contradictedEncodingReason("UTF-16LE", "ISO-8859-1")},
        {"UTF-16LE that names UTF-16BE", "\xFF\xFE" + utf16le(declaring("UTF-16BE")), utf16be(body),
         R::Encoding, xml::contradictedEncodingReason("UTF-16LE", "UTF-16BE")},
        {"UCS-4", ucs4be(declaring("UCS-4")), ucs4be(body), R::None, {}},
        {"UCS-4 that names ISO-8859-1", ucs4be(declaring("ISO-8859-1")), body, R::Encoding,
         xml::contradictedEncodingReason("UCS-4BE", "ISO-8859-1")},
        {"a declaration too long to tell",
         "<?xml version=\"1.0\" encoding=\"" + longName.toLatin1().left(xml::kMaxDeclaration - 30),
         QByteArray(100, 'x') + "\"?>" + body, R::LongDeclaration, xml::longDeclarationReason()},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = c.declaration + c.rest;
        for (const qsizetype piece : kPieces) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            qsizetype passed = 0;
            const xml::MarkupWatch watch = fedInPieces(bytes, piece, &passed);
            EXPECT_EQ(watch.refusal(), c.refusal);
            EXPECT_EQ(watch.refused(), c.refusal != R::None);
            if (c.refusal == R::None) {
                EXPECT_EQ(passed, bytes.size());
                continue;
            }
            EXPECT_EQ(watch.reason(), c.reason);
            EXPECT_EQ(watch.line(), 1);
            if (c.refusal == R::LongDeclaration)
                EXPECT_EQ(passed, xml::kMaxDeclaration + 1);
            else
                EXPECT_EQ(passed, c.declaration.size());
        }
    }
}

// The element past the limit is named as the file's encoding writes it (its bytes are those of
// Windows-1252 there), and the column of a file of UTF-16 counts its characters.
TEST(MarkupWatch, NamesTheElementInTheEncodingOfItsFile)
{
    const QByteArray tag = startTag("Gr\xF6\xDF"
                                    "e",
                                    xml::kMaxAttributes + 1, "\x80");
    const QByteArray cp1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<r>" + tag;
    qsizetype passed = 0;
    const xml::MarkupWatch watch = fedInPieces(cp1252, 4096, &passed);
    ASSERT_TRUE(watch.refused());
    EXPECT_EQ(watch.element(), QStringLiteral("Größe"));
    EXPECT_EQ(watch.reason(), xml::manyAttributesReason(QStringLiteral("Größe")));
    const QByteArray wide = "\xFF\xFE" + utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<r>" +
                                                 startTag("Gr\xC3\xB6\xC3\x9F"
                                                          "e",
                                                          xml::kMaxAttributes + 1, "\xE2\x82\xAC"));
    const xml::MarkupWatch w = fedInPieces(wide, 4096, &passed);
    ASSERT_TRUE(w.refused());
    EXPECT_EQ(w.element(), QStringLiteral("Größe"));
    EXPECT_EQ(w.column(), watch.column());
}
