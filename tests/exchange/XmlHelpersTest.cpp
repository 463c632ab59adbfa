// The shared pieces of the ISYBAU XML files: the coding systems, time codes, node texts, orders of
// a condition-data collective, data collectives, and loading without outside entities.
#include "ExchangeTestSupport.h"

#include "isybau2006/Datenkollektiv.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "com/ComError.h"
#include "com/Dispatch.h"

#include <gtest/gtest.h>

using namespace extest;

// The format matters only for version 2006 here: format 1 gives 2, formats 2 and 3 give 7, while
// 0601 gives 4 for both formats tried. A version the function does not know, such as 2013, or an
// empty one gives 0 instead of an error.
TEST(IsyXmlHelpers, CodingSystemOfAnExport)
{
    struct Case {
        const char* version;
        int format;
        int kodierung;
    } const cases[] = {{"2006", 1, 2}, {"2006", 2, 7}, {"2006", 3, 7}, {"0601", 1, 4},
                       {"0601", 2, 4}, {"0196", 1, 5}, {"", 1, 0},     {"2013", 2, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(modUtil::KodierungFromVersionsNr(QLatin1String(c.version), c.format), c.kodierung)
            << c.version << " " << c.format;
}

TEST(IsyXmlHelpers, Timecode)
{
    EXPECT_EQ(modIsyXmlUtil::FormatTimecode(1, 2, 3, 4), QStringLiteral("01020304"));
    // An empty variant counts as zero, so a lone 5 in the third place still yields all eight
    // digits, 00 00 05 00.
    EXPECT_EQ(modIsyXmlUtil::FormatTimecode(QVariant(), QVariant(), 5, QVariant()),
              QStringLiteral("00000500"));
    // Two digits are the least width of a part, not a limit: 123 is kept whole and the result
    // grows to nine characters.
    EXPECT_EQ(modIsyXmlUtil::FormatTimecode(123, 0, 0, 0), QStringLiteral("123000000"));
    // a negative time code, as the readers store it by its parts, is written as the number it was
    EXPECT_EQ(modIsyXmlUtil::FormatTimecode(-2, -24, -13, -10), QStringLiteral("-02241310"));
    // The sign must not get lost when the leading parts are zero: it comes from the later parts
    // here, and is written once in front of the whole code.
    EXPECT_EQ(modIsyXmlUtil::FormatTimecode(0, 0, -13, -10), QStringLiteral("-00001310"));
}

namespace {

// Two collectives share the Kennung ZUS01, and the first order has no Auftragsbezeichnung; the
// lookups below depend on both. The default namespace is why every path needs the prefix myns.
const char* kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Identifikation xmlns="http://www.ofd-hannover.la/Identifikation">
  <Version>2006-10</Version>
  <Datenkollektive>
    <Kennungen>
      <Kollektiv><Kennung>STA01</Kennung><Kollektivart>1</Kollektivart><Regelwerk>2</Regelwerk></Kollektiv>
    </Kennungen>
    <Zustandsdatenkollektiv>
      <Kennung>ZUS01</Kennung>
      <Auftraege>
        <Auftrag><Auftragskennung>1</Auftragskennung><Inspektionsort>Bonn</Inspektionsort></Auftrag>
        <Auftrag><Auftragsbezeichnung>U2006</Auftragsbezeichnung><Auftragskennung>2</Auftragskennung></Auftrag>
      </Auftraege>
    </Zustandsdatenkollektiv>
    <Zustandsdatenkollektiv>
      <Kennung>ZUS01</Kennung>
      <Auftraege><Auftrag><Auftragsbezeichnung>Später</Auftragsbezeichnung><Auftragskennung>9</Auftragskennung></Auftrag></Auftraege>
    </Zustandsdatenkollektiv>
  </Datenkollektive>
</Identifikation>
)";

} // namespace

TEST(IsyXmlHelpers, OrdersOfACollective)
{
    const xml::Document doc =
        isybau::LoadIsybauDocument(writeTemp(QStringLiteral("orders.xml"), QString::fromUtf8(kDocument)));
    ASSERT_TRUE(doc.ok()) << doc.error().reason.toStdString();
    // The name <leer> picks the order that has no Auftragsbezeichnung; the result is its
    // Auftragskennung.
    EXPECT_EQ(modIsyXmlUtil::GetAuftragFromZustKol(doc, QStringLiteral("ZUS01"), QStringLiteral("<leer>")),
              QStringLiteral("1"));
    EXPECT_EQ(modIsyXmlUtil::GetAuftragFromZustKol(doc, QStringLiteral("ZUS01"), QStringLiteral("U2006")),
              QStringLiteral("2"));
    // This order stands only in the second collective named ZUS01, so a search that stopped at the
    // first match would miss it.
    EXPECT_EQ(modIsyXmlUtil::GetAuftragFromZustKol(doc, QStringLiteral("ZUS01"), QStringLiteral("Später")),
              QStringLiteral("9"));
    // The order U2006 exists, but under ZUS01; an unknown collective gives an empty string, not an
    // order from elsewhere.
    EXPECT_EQ(modIsyXmlUtil::GetAuftragFromZustKol(doc, QStringLiteral("ZUS02"), QStringLiteral("U2006")),
              QString());
    // The last argument is now the Auftragskennung, as the lookup above returned it for <leer>,
    // not the name of the order.
    const xml::Node auftrag =
        modIsyXmlUtil::GetAuftragNodeFromZustKol(doc, QStringLiteral("ZUS01"), QStringLiteral("1"));
    ASSERT_FALSE(auftrag.isNull());
    EXPECT_EQ(modIsyXmlUtil::GetNodeText(auftrag, QStringLiteral("myns:Inspektionsort")),
              QVariant(QStringLiteral("Bonn")));
    // A missing element gives an invalid variant, so a caller can tell that there was no value.
    EXPECT_FALSE(modIsyXmlUtil::GetNodeText(auftrag, QStringLiteral("myns:Auftragsbezeichnung")).isValid());

    CAuftrag order;
    order.Init(QStringLiteral("<leer>"), 2, auftrag.first(QStringLiteral("myns:Inspektionsort")));
    EXPECT_EQ(order.InspektionsOrt(), QStringLiteral("Bonn"));
    CAuftrag bare;
    // A null node is allowed for the place of inspection: the text stays empty and the coding
    // system is still taken over.
    bare.Init(QStringLiteral("X"), 7, xml::Node());
    EXPECT_TRUE(bare.InspektionsOrt().isEmpty());
    EXPECT_EQ(bare.Kodierung(), 7);
}

TEST(IsyXmlHelpers, DataCollective)
{
    const xml::Document doc =
        isybau::LoadIsybauDocument(writeTemp(QStringLiteral("k.xml"), QString::fromUtf8(kDocument)));
    const xml::Node k = doc.first(QStringLiteral("//myns:Kollektiv"));
    Datenkollektiv d;
    // The file has no Kommentar, so the third node is null; Init accepts that and leaves the
    // comment empty.
    EXPECT_TRUE(d.Init(k.first(QStringLiteral("myns:Kennung")), k.first(QStringLiteral("myns:Regelwerk")),
                       k.first(QStringLiteral("myns:Kommentar"))));
    EXPECT_EQ(d.Kennung(), QStringLiteral("STA01"));
    EXPECT_EQ(d.Regelwerk(), QStringLiteral("2"));
    EXPECT_TRUE(d.Kommentar().isEmpty());
    Datenkollektiv without;
    // Without a Regelwerk Init fails, and it does not keep the Kennung either, although that node
    // was valid.
    EXPECT_FALSE(without.Init(k.first(QStringLiteral("myns:Kennung")), xml::Node(), xml::Node()));
    EXPECT_TRUE(without.Kennung().isEmpty());
}

TEST(IsyXmlHelpers, OutsideEntitiesAreNeverLoaded)
{
    const QString secret = writeTemp(QStringLiteral("secret.txt"), QStringLiteral("GEHEIM"));
    const QString path =
        writeTemp(QStringLiteral("xxe.xml"),
                  QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM \"file://%1\">]>\n"
                                 "<a><b>&e;</b></a>\n")
                      .arg(secret));
    const xml::Document doc = xml::Document::load(path);
    // Both outcomes pass, a refused document or one that loads with the entity unresolved; what
    // counts is that the text of the other file does not turn up in the node.
    if (doc.ok()) {
        EXPECT_FALSE(doc.first(QStringLiteral("//b")).text().contains(QStringLiteral("GEHEIM")));
    }
}

TEST(IsyXmlHelpers, ALoadFailureNamesReasonSourceAndLine)
{
    // The end tag on the third line meets the still open b, so the error is reported there and not
    // where b was opened.
    const QString path = writeTemp(QStringLiteral("bad.xml"), QStringLiteral("<a>\n<b>\n</a>\n"));
    const xml::Document doc = xml::Document::load(path);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error().line, 3);
    EXPECT_EQ(doc.error().srcText, QStringLiteral("</a>"));
    const QString text = isybau::ParseErrorText(path, doc.error());
    // Only the text around the reason is compared, so the parser's own wording after "Grund: " may
    // differ.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Validierung fehlgeschlagen ") + path +
                                QStringLiteral("\r\n=====================\r\nGrund: ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("Quelle: </a>\r\nZeile: 3\r\n")));
}

TEST(IsyXmlHelpers, AnOrderIsAPublicClassOfTheProgram)
{
    // The classes have to be registered before CreateObject can find one by its name.
    registerIsybau2006Classes();
    const com::ObjectPtr obj = com::CreateObject(QStringLiteral("FQ03.CAuftrag"));
    ASSERT_TRUE(obj);
    com::Dispatch order(obj);
    // Members are looked up by these strings at run time, so renaming one breaks callers without a
    // compile error. Before Init the texts are empty and the coding system is 0.
    EXPECT_EQ(order.get(QStringLiteral("Auftragsbezng")).toString(), QString());
    EXPECT_EQ(order.get(QStringLiteral("InspektionsOrt")).toString(), QString());
    EXPECT_EQ(order.get(QStringLiteral("Kodierung")).toInt(), 0);
}
