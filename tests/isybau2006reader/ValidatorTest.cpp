// The outside validator FqValidXml and its call: the writer's own output passes the schema of its
// version, a broken or foreign file does not, a path with blanks and quotes reaches it as one
// argument, and a validator that cannot be started is told apart from an invalid file.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "isybau2006/XmlValidation.h"
#include "writers/Isybau2006Writer.h"
#include "xml/XmlErrors.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using exchange::XmlValidation;

namespace {

QString writerOutput(const QString& folder, const QString& name, int32_t format)
{
    const QString path = QDir(testenv::makeTempSubdir(folder)).filePath(name);
    Isybau2006Writer writer;
    EXPECT_EQ(
        writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, format),
        0);
    return path;
}

} // namespace

TEST(Validator, AcceptsTheWritersOutputAndRejectsBrokenFiles)
{
    // The exchange fixture with the values the format 2013-02 needs.
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql"),
                                    QStringLiteral("exchange/project-2013.sql"),
                                    QStringLiteral("exchange/project-days.sql")});
    const QString file2006 = writerOutput(QStringLiteral("v1"), QStringLiteral("a.xml"), 1);
    const QString file2013 = writerOutput(QStringLiteral("v2"), QStringLiteral("a.xml"), 2);
    EXPECT_EQ(exchange::ValidateXmlFile(file2006, QStringLiteral("0610-metadaten.xsd")),
              XmlValidation::Valid);
    EXPECT_EQ(exchange::ValidateXmlFile(file2013, QStringLiteral("1302-metadaten.xsd")),
              XmlValidation::Valid);
    // Each schema holds its own version only.
    EXPECT_EQ(exchange::ValidateXmlFile(file2013, QStringLiteral("0610-metadaten.xsd")),
              XmlValidation::Invalid);

    QFile f(file2006);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    const QString broken =
        QDir(testenv::makeTempSubdir(QStringLiteral("v3"))).filePath(QStringLiteral("b.xml"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write(text.left(text.size() / 2));
    b.close();
    EXPECT_EQ(exchange::ValidateXmlFile(broken, QStringLiteral("0610-metadaten.xsd")),
              XmlValidation::Invalid);
    EXPECT_EQ(exchange::ValidateXmlFile(file2006, QStringLiteral("fehlt.xsd")), XmlValidation::Invalid);
}

TEST(Validator, PathWithBlanksAndQuotesIsOneArgument)
{
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    const QString path = writerOutput(QStringLiteral("mit blank"), QStringLiteral("Datei \"A\" 'b'.xml"), 1);
    EXPECT_EQ(exchange::ValidateXmlFile(path, QStringLiteral("0610-metadaten.xsd")), XmlValidation::Valid);
}

TEST(Validator, AProgramThatCannotStartIsNotAnInvalidFile)
{
    const QString missing = QDir(testenv::tempDir()).filePath(QStringLiteral("kein-validator"));
    EXPECT_EQ(
        exchange::ShellWait2(missing, QStringLiteral("/tmp/x.xml"), QStringLiteral("0610-metadaten.xsd")),
        XmlValidation::NotStarted);
    EXPECT_FALSE(exchange::ValidatorNotStartedText().isEmpty());
}

// What the validator says of hostile files: an oversized text node is refused at its limit (the
// rest of the file is not read), a nesting deeper than the parser takes, a byte-order mark that
// contradicts the declared encoding, a declared entity and an element of 100,000 attributes (whose
// parse took time by the square of their number; none of them is looked at) each with a German
// reason, and no finding quotes more than a short piece of the file.
TEST(Validator, HostileFilesAreRefusedWithShortFindings)
{
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    const QString valid = writerOutput(QStringLiteral("h0"), QStringLiteral("a.xml"), 1);
    QFile f(valid);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    const QByteArray name = "<Liegenschaftsbezeichnung>Kaserne Nord</Liegenschaftsbezeichnung>";
    ASSERT_TRUE(text.contains(name));
    QByteArray huge = text;
    huge.replace(name, "<Liegenschaftsbezeichnung>" + QByteArray(xml::kMaxTextLength + 1'000'000, 'x') +
                           "</Liegenschaftsbezeichnung>");
    QByteArray deep = text;
    deep.replace(name, QByteArray("<a>").repeated(100'000) + QByteArray("</a>").repeated(100'000));
    QByteArray marked = "\xEF\xBB\xBF" + text;
    marked.replace("encoding=\"Windows-1252\"", "encoding=\"ISO-8859-1\"");
    QByteArray entity = text;
    entity.insert(entity.indexOf("?>") + 2,
                  "\n<!DOCTYPE Identifikation [<!ENTITY e \"" + QByteArray(4096, 'x') + "\">]>");
    entity.replace(name, "<Liegenschaftsbezeichnung>" + QByteArray("&e;").repeated(4000) +
                             "</Liegenschaftsbezeichnung>");
    QByteArray attributes = text;
    QByteArray many;
    for (int i = 0; i < 100'000; ++i)
        many += " a" + QByteArray::number(i) + "=\"x\"";
    attributes.replace(name, "<Liegenschaftsbezeichnung" + many + ">Kaserne Nord</Liegenschaftsbezeichnung>");
    const struct {
        const char* what;
        QByteArray bytes;
        QString finding;
    } cases[] = {
        {"an oversized text", huge, xml::hugeTextReason()},
        {"a deep nesting", deep, QStringLiteral("tiefer als 256 Stufen ineinander verschachtelt")},
        {"a byte-order mark against the declaration", marked,
         QStringLiteral("Zeile 1, Spalte 0: Die Datei beginnt mit der Byte-Order-Markierung von UTF-8, ihre "
                        "XML-Deklaration nennt aber die Kodierung 'ISO-8859-1'")},
        {"an entity declared", entity,
         QStringLiteral("Zeile 2, Spalte 0: Die Datei deklariert die Entität 'e'. Eine Datei mit eigenen "
                        "Entitäten wird nicht gelesen")},
        {"an element of 100,000 attributes", attributes,
         QStringLiteral(": Das Element 'Liegenschaftsbezeichnung' hat mehr als 1000 Attribute; Elemente mit so "
                        "vielen Attributen werden nicht gelesen.")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path =
            QDir(testenv::makeTempSubdir(QStringLiteral("h%1").arg(++n))).filePath(QStringLiteral("b.xml"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes);
        out.close();
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(path, QStringLiteral("0610-metadaten.xsd"), &findings),
                  XmlValidation::Invalid);
        EXPECT_TRUE(findings.contains(c.finding)) << findings.left(500).toStdString();
        EXPECT_LT(findings.size(), 2000) << findings.left(500).toStdString();
        EXPECT_LT(exchange::InvalidFileText(findings).size(), 2500);
    }
}
