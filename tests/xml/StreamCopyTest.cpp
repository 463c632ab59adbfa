// A document built from a stream: containers copied without their children (their namespace and
// attributes kept), the small elements below them copied whole, while the stream reads on; and
// what the stream says of the element it stands on (its namespace, the bytes read so far).
#include "TestEnv.h"

#include "xml/XmlStream.h"

#include <QFile>

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

const char* const kCopyXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<r xmlns="urn:a" xmlns:b="urn:b">
  <Kopf><Name>Köln</Name></Kopf>
  <Liste art="2">
    <Eintrag>1</Eintrag>
    <Gross><Viel>x</Viel></Gross>
    <b:Fremd>f</b:Fremd>
    <Eintrag>2</Eintrag>
  </Liste>
</r>)";

QString writeText(const QString& name, const QByteArray& text)
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("streamcopy")) + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

QString write()
{
    return writeText(QStringLiteral("t.xml"), kCopyXml);
}

} // namespace

TEST(StreamCopy, ContainersAreCopiedWithoutTheirChildren)
{
    const QString path = write();
    xml::StreamReader in(path);
    std::optional<xml::DocumentBuilder> builder;
    xml::Node liste;
    qint64 consumed = 0;
    QStringList uris;
    while (in.nextElement()) {
        uris.append(in.localName() + QLatin1Char('=') + in.namespaceUri());
        EXPECT_GE(in.bytesConsumed(), consumed);
        consumed = in.bytesConsumed();
        if (in.depth() == 0) {
            builder.emplace(in.localName(), in.namespaceUri());
            continue;
        }
        if (in.depth() == 1 && in.localName() == QLatin1String("Liste")) {
            liste = builder->appendShallowCopy(builder->root(), in.current());
            ASSERT_FALSE(liste.isNull());
            continue; // read on into the container
        }
        if (in.localName() != QLatin1String("Gross"))
            builder->appendCopy(in.depth() == 1 ? builder->root() : liste, in.expand());
        in.skipSubtree();
    }
    ASSERT_TRUE(in.ok());
    EXPECT_GT(consumed, 0);
    EXPECT_EQ(uris, (QStringList{QStringLiteral("r=urn:a"), QStringLiteral("Kopf=urn:a"),
                                 QStringLiteral("Liste=urn:a"), QStringLiteral("Eintrag=urn:a"),
                                 QStringLiteral("Gross=urn:a"), QStringLiteral("Fremd=urn:b"),
                                 QStringLiteral("Eintrag=urn:a")}));
    xml::Document doc = builder->take();
    doc.setNamespace(QStringLiteral("a"), QStringLiteral("urn:a"));
    doc.setNamespace(QStringLiteral("b"), QStringLiteral("urn:b"));
    EXPECT_EQ(doc.first(QStringLiteral("/a:r/a:Kopf/a:Name")).text(), QStringLiteral("Köln"));
    const xml::Node copy = doc.first(QStringLiteral("/a:r/a:Liste"));
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.attribute(QStringLiteral("art")), std::optional(QStringLiteral("2")));
    QStringList children;
    for (const xml::Node& c : copy.children())
        children.append(c.name() + QLatin1Char(':') + c.text());
    // the passed-over element is not there, and the container holds no text of its own
    EXPECT_EQ(children, (QStringList{QStringLiteral("Eintrag:1"), QStringLiteral("Fremd:f"),
                                     QStringLiteral("Eintrag:2")}));
    EXPECT_EQ(doc.select(QStringLiteral("//b:Fremd")).size(), 1);
    EXPECT_TRUE(doc.select(QStringLiteral("//a:Viel")).isEmpty());
}

namespace {

// Elements with namespaces of their own, prefixed names and attributes, mixed text, CDATA, a
// comment and an empty element.
const char* const kTakeXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<r xmlns="urn:a" xmlns:b="urn:b">
  <Kopf><Name>Köln</Name></Kopf>
  <Liste art="2">
    <Eintrag b:wert="w" xml:lang="de">1 &amp; <![CDATA[<2>]]><!-- c --> drei</Eintrag>
    <Gross xmlns:c="urn:c"><c:Viel c:x="y">x</c:Viel><Leer/></Gross>
    <b:Fremd>f</b:Fremd>
    <Eigen xmlns="urn:d"><Innen>i</Innen></Eigen>
    <b:Anders xmlns:b="urn:e"><b:Tief>t</b:Tief></b:Anders>
    <Eintrag>2</Eintrag>
  </Liste>
</r>)";

// The document of the elements below the root and below Liste (a shallow copy), each appended by
// copy or taken from the stream, and the names the stream met; the stream is gone when it returns.
xml::Document builtFrom(const QString& path, bool take, QStringList& met)
{
    xml::StreamReader in(path);
    std::optional<xml::DocumentBuilder> builder;
    xml::Node liste;
    while (in.nextElement()) {
        met.append(in.localName());
        if (in.depth() == 0) {
            builder.emplace(in.localName(), in.namespaceUri());
            continue;
        }
        if (in.depth() == 1 && in.localName() == QLatin1String("Liste")) {
            liste = builder->appendShallowCopy(builder->root(), in.current());
            continue;
        }
        const xml::Node parent = in.depth() == 1 ? builder->root() : liste;
        if (take)
            EXPECT_FALSE(builder->appendTaken(parent, in).isNull()) << in.localName().toStdString();
        else
            builder->appendCopy(parent, in.expand());
        in.skipSubtree();
    }
    EXPECT_TRUE(in.ok());
    return builder ? builder->take() : xml::Document();
}

// Every element below n: its name and its text, and those of its children.
QString dump(const xml::Node& n)
{
    QString s = n.name() + QLatin1Char('[') + n.text() + QLatin1Char(']');
    for (const xml::Node& c : n.children())
        s += QLatin1Char('(') + dump(c) + QLatin1Char(')');
    return s;
}

} // namespace

// An element taken out of the stream is the element a copy gives, with its namespaces, attributes
// and texts, in a document that outlives the stream; the stream reads on after it as after a copy.
TEST(StreamCopy, ATakenElementIsWhatACopyGives)
{
    const QString path = writeText(QStringLiteral("take.xml"), kTakeXml);
    QStringList copiedMet, takenMet;
    xml::Document copied = builtFrom(path, false, copiedMet);
    const int64_t copies = xml::elementsCopied();
    xml::Document taken = builtFrom(path, true, takenMet);
    EXPECT_EQ(xml::elementsCopied(), copies); // nothing copied
    EXPECT_EQ(takenMet, copiedMet);
    EXPECT_EQ(takenMet.size(), 9);
    EXPECT_EQ(dump(taken.root()), dump(copied.root()));
    EXPECT_TRUE(dump(taken.root()).contains(QStringLiteral("Eintrag[1 & <2> drei]")));
    for (xml::Document* doc : {&copied, &taken}) {
        SCOPED_TRACE(doc == &taken ? "taken" : "copied");
        for (const char* prefix : {"a", "b", "c", "d", "e"})
            doc->setNamespace(QLatin1String(prefix), QStringLiteral("urn:") + QLatin1String(prefix));
        const std::pair<const char*, const char*> texts[] = {
            {"/a:r/a:Kopf/a:Name", "Köln"},
            {"/a:r/a:Liste/a:Eintrag[@b:wert = 'w'][@xml:lang = 'de']", "1 & <2> drei"},
            {"/a:r/a:Liste/a:Gross/c:Viel[@c:x = 'y']", "x"},
            {"/a:r/a:Liste/b:Fremd", "f"},
            {"/a:r/a:Liste/d:Eigen/d:Innen", "i"},
            {"/a:r/a:Liste/e:Anders/e:Tief", "t"},
            {"/a:r/a:Liste/a:Eintrag[2]", "2"},
        };
        for (const auto& [xpath, text] : texts)
            EXPECT_EQ(doc->first(QLatin1String(xpath)).text(), QString::fromUtf8(text)) << xpath;
        EXPECT_EQ(doc->select(QStringLiteral("//a:Gross/a:Leer")).size(), 1);
        EXPECT_EQ(doc->first(QStringLiteral("/a:r/a:Liste")).attribute(QStringLiteral("art")),
                  std::optional(QStringLiteral("2")));
        EXPECT_TRUE(doc->select(QStringLiteral("//b:Tief")).isEmpty()); // the inner b is urn:e
    }
}

// The root, which the parser closes only at the end of the file, is copied, not taken.
TEST(StreamCopy, AnElementTheParserHasNotClosedIsCopied)
{
    const QString path = writeText(QStringLiteral("root.xml"), "<?xml version=\"1.0\"?>\n<r xmlns=\"urn:a\"><a>1</a></r>");
    xml::StreamReader in(path);
    ASSERT_TRUE(in.nextElement());
    xml::DocumentBuilder builder(QStringLiteral("kopie"), QStringLiteral("urn:a"));
    const int64_t copies = xml::elementsCopied();
    const xml::Node root = builder.appendTaken(builder.root(), in);
    EXPECT_EQ(xml::elementsCopied(), copies + 1);
    EXPECT_EQ(dump(root), QStringLiteral("r[1](a[1])"));
    in.skipSubtree();
    EXPECT_FALSE(in.nextElement());
    EXPECT_TRUE(in.ok());
}

namespace {

// Every element's name and position as a first reader meets it with nextElement.
struct Met {
    QString name;
    std::vector<int> position;
};

std::vector<Met> everyElement(const QString& path)
{
    std::vector<Met> met;
    xml::StreamReader in(path);
    while (in.nextElement())
        met.push_back({in.localName(), in.position()});
    EXPECT_TRUE(in.ok());
    return met;
}

} // namespace

// Positions count the elements of each parent, whatever is passed over on the way: a second
// reader that skips whole elements finds each element again by it.
TEST(StreamCopy, ASecondReaderFindsAnElementAgainByItsPosition)
{
    const QString path = writeText(
        QStringLiteral("positions.xml"),
        "<?xml version=\"1.0\"?>\n<r><a><x/><y>1</y></a><!-- c --><b/><c><d><e>2</e></d><f/><g>3</g></c></r>");
    const std::vector<Met> met = everyElement(path);
    ASSERT_EQ(met.size(), 10u);
    EXPECT_EQ(met[0].position, (std::vector<int>{0}));
    EXPECT_EQ(met[3].name, QStringLiteral("y"));
    EXPECT_EQ(met[3].position, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(met[4].name, QStringLiteral("b"));
    EXPECT_EQ(met[4].position, (std::vector<int>{0, 1}));
    EXPECT_EQ(met[9].name, QStringLiteral("g"));
    EXPECT_EQ(met[9].position, (std::vector<int>{0, 2, 2}));
    // one second reader moved on from element to element, each a fresh reader moved to one
    xml::StreamReader second(path);
    for (const Met& m : met) {
        SCOPED_TRACE(m.name.toStdString());
        ASSERT_TRUE(second.moveTo(m.position));
        EXPECT_EQ(second.localName(), m.name);
        xml::StreamReader fresh(path);
        ASSERT_TRUE(fresh.moveTo(m.position));
        EXPECT_EQ(fresh.localName(), m.name);
    }
    // an element passed already, or one the file does not have, is not reached
    EXPECT_FALSE(second.moveTo(met[3].position));
    xml::StreamReader fresh(path);
    EXPECT_FALSE(fresh.moveTo(std::vector<int>{0, 3}));
    EXPECT_TRUE(fresh.ok());
}

// The elements below one element, empty ones among them, and the reading on after it.
TEST(StreamCopy, TheElementsBelowOneElementEndWithIt)
{
    const QString path = writeText(QStringLiteral("below.xml"),
                                   "<?xml version=\"1.0\"?>\n<r><c><d><e>2</e></d><f/><leer/><g>3</g></c><h/>"
                                   "<leer/><i/></r>");
    xml::StreamReader in(path);
    ASSERT_TRUE(in.moveTo(std::vector<int>{0, 0}));
    const int depth = in.depth();
    QStringList below;
    while (in.nextElementBelow(depth)) {
        below.append(in.localName());
        if (in.localName() == QLatin1String("leer"))
            EXPECT_FALSE(in.nextElementBelow(in.depth())); // nothing below an empty element
        else
            in.skipSubtree();
    }
    EXPECT_EQ(below, (QStringList{QStringLiteral("d"), QStringLiteral("f"), QStringLiteral("leer"),
                                  QStringLiteral("g")}));
    ASSERT_TRUE(in.nextElement());
    EXPECT_EQ(in.localName(), QStringLiteral("h"));
    ASSERT_TRUE(in.nextElement());
    EXPECT_EQ(in.localName(), QStringLiteral("leer"));
    EXPECT_FALSE(in.nextElementBelow(in.depth()));
    ASSERT_TRUE(in.nextElement());
    EXPECT_EQ(in.localName(), QStringLiteral("i"));
    EXPECT_EQ(in.position(), (std::vector<int>{0, 3}));
    EXPECT_FALSE(in.nextElement());
    EXPECT_TRUE(in.ok());
}

// A second reader refuses what the first one refuses: a file that declares an entity, and one that
// is not well formed before the element it looks for.
TEST(StreamCopy, ASecondReaderRefusesAFileThatDeclaresAnEntityOrIsBroken)
{
    const QString entity = writeText(QStringLiteral("entity.xml"),
                                     "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"xxxxxxxx\">]>\n"
                                     "<r><a>&e;&e;</a><b/></r>");
    xml::StreamReader in(entity);
    EXPECT_FALSE(in.moveTo(std::vector<int>{0, 1}));
    EXPECT_FALSE(in.ok());
    EXPECT_TRUE(in.error().reason.contains(QStringLiteral("Entität 'e'"))) << in.error().reason.toStdString();
    const QString broken =
        writeText(QStringLiteral("broken.xml"), "<?xml version=\"1.0\"?>\n<r><a><x></y></a><b/></r>");
    xml::StreamReader second(broken);
    EXPECT_FALSE(second.moveTo(std::vector<int>{0, 1}));
    EXPECT_FALSE(second.ok());
}
