// The lookups of child elements by names given once (ChildNames, ChildElements, ChildPath) and the
// text of an element as UTF-8 give what Node::child and Node::text give, on a table of elements.
#include "TestEnv.h"

#include "xml/XmlDocument.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// An element of each kind: single text, empty, text split by a comment, mixed with children,
// CDATA, character references, a repeated name, another namespace, non-ASCII text.
const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<r xmlns="urn:a" xmlns:b="urn:b">
  <Wert>1.5</Wert>
  <Leer/>
  <Geteilt>1<!-- x -->2</Geteilt>
  <Gemischt>a<Innen>b</Innen>c</Gemischt>
  <Daten><![CDATA[<x>]]></Daten>
  <Ref>&#x41;&amp;B</Ref>
  <Wert>2.5</Wert>
  <b:Fremd>f</b:Fremd>
  <Text>Köln</Text>
  <Gruppe><Eins>1</Eins><Zwei><Drei>3</Drei></Zwei></Gruppe>
  <Gruppe><Vier>4</Vier></Gruppe>
</r>)";

xml::Document load()
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("children")) + QStringLiteral("/t.xml");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kXml);
    f.close();
    return xml::Document::load(path);
}

} // namespace

TEST(ChildElements, FindWhatChildFinds)
{
    const xml::Document doc = load();
    ASSERT_TRUE(doc.ok());
    const xml::Node root = doc.root();
    const QStringList names = {QStringLiteral("Wert"),     QStringLiteral("Leer"),  QStringLiteral("Geteilt"),
                               QStringLiteral("Gemischt"), QStringLiteral("Daten"), QStringLiteral("Ref"),
                               QStringLiteral("Fremd"),    QStringLiteral("Text"),  QStringLiteral("Gruppe"),
                               QStringLiteral("Fehlt"),    QStringLiteral("Innen"), QStringLiteral("wert")};
    const xml::ChildNames childNames(names);
    const xml::ChildElements children(root, childNames);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(childNames.indexOf(names[i].toUtf8().toStdString()), i);
        const xml::Node expected = root.child(names[i]);
        const xml::Node found = children[i];
        ASSERT_EQ(found.isNull(), expected.isNull());
        if (found.isNull())
            continue;
        EXPECT_EQ(found.text(), expected.text());
        QByteArray buffer;
        EXPECT_EQ(QString::fromUtf8(found.textUtf8(buffer)), expected.text());
    }
    EXPECT_EQ(children[0].text(), QStringLiteral("1.5")); // the first of a repeated name
    EXPECT_EQ(children[2].text(), QStringLiteral("12"));
    EXPECT_EQ(children[3].text(), QStringLiteral("abc"));
    EXPECT_EQ(children[4].text(), QStringLiteral("<x>"));
    EXPECT_EQ(children[5].text(), QStringLiteral("A&B"));
    EXPECT_EQ(children[7].text(), QStringLiteral("Köln"));
    EXPECT_TRUE(children[1].text().isEmpty());
    EXPECT_EQ(childNames.indexOf("Nirgends"), -1);

    // Paths split once: each step is the first child of its name, as Node::child(QString) goes.
    for (const char* path : {"Gruppe/Eins", "Gruppe/Zwei/Drei", "Gruppe/Vier", "Gruppe/Zwei/Fehlt",
                             "Fehlt/Eins", "Wert", "Gruppe/"}) {
        SCOPED_TRACE(path);
        const xml::Node expected = root.child(QString::fromLatin1(path));
        const xml::Node found = root.child(xml::ChildPath(QString::fromLatin1(path)));
        ASSERT_EQ(found.isNull(), expected.isNull());
        if (!found.isNull()) {
            EXPECT_EQ(found.text(), expected.text());
        }
    }
    const xml::ChildElements none(xml::Node(), childNames);
    EXPECT_TRUE(none[0].isNull());
}

// Names that share their stems, differ in one byte or in their length, a name listed twice and
// the empty name: each gives its own (first) position, a name not listed none.
TEST(ChildNames, NamesThatShareTheirStemsAreToldApart)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Quantifizierung%1Numerisch").arg(i)
              << QStringLiteral("Charakterisierung%1").arg(i);
    names << QStringLiteral("Kode") << QStringLiteral("Kod") << QStringLiteral("Kodex")
          << QStringLiteral("Schäden") << QStringLiteral("Kode") << QString();
    const xml::ChildNames childNames(names);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        EXPECT_EQ(childNames.indexOf(names[i].toUtf8().toStdString()), names.indexOf(names[i]));
    }
    for (const char* absent : {"Quantifizierung12Numerisch", "QuantifizierungXNumerisch", "Ko", "Kodes",
                               "kode", "Charakterisierung", "Schaden"})
        EXPECT_EQ(childNames.indexOf(absent), -1) << absent;
    EXPECT_EQ(xml::ChildNames().indexOf("Kode"), -1);
    const xml::ChildNames copy = childNames;
    EXPECT_EQ(copy.indexOf("Kodex"), names.indexOf(QStringLiteral("Kodex")));
}
