// The watch of the markup that every load runs over the bytes of a file on their way to the parser:
// it counts the attributes of each start tag by the '=' signs outside quoted values, and nothing
// else (text, comments, CDATA sections, processing instructions, the document type with its
// internal subset, end tags), in whatever pieces the bytes come; a refusal stops the bytes at the
// '=' of the attribute past the limit and names the element, the line and the column. An
// attribute-list declaration of the internal subset ends the bytes too.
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
