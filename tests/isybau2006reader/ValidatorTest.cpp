// The outside validator FqValidXml and its call: the writer's own output passes the schema of its
// version, a broken or foreign file does not, a path with blanks and quotes reaches it as one
// argument, and a validator that cannot be started is told apart from an invalid file.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "dialogs/XmlValidation.h"
#include "writers/Isybau2006Writer.h"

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
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
