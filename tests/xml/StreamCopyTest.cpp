// A document built from a stream: containers copied without their children (their namespace and
// attributes kept), the small elements below them copied whole, while the stream reads on; and
// what the stream says of the element it stands on (its namespace, the bytes read so far).
#include "TestEnv.h"

#include "xml/XmlStream.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<r xmlns="urn:a" xmlns:b="urn:b">
  <Kopf><Name>Köln</Name></Kopf>
  <Liste art="2">
    <Eintrag>1</Eintrag>
    <Gross><Viel>x</Viel></Gross>
    <b:Fremd>f</b:Fremd>
    <Eintrag>2</Eintrag>
  </Liste>
</r>)";

QString write()
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("streamcopy")) + QStringLiteral("/t.xml");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kXml);
    return path;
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
