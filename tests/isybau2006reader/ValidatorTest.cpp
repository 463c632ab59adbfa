// The outside validator FqValidXml and its call: the writer's own output passes the schema of its
// version, a broken or foreign file does not, a path with blanks and quotes reaches it as one
// argument, and a validator that cannot be started is told apart from an invalid file. A document
// that the validator reads while it is written gets the findings of the finished file, and a
// validator that ends in the middle of it holds up neither the writer nor the program.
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

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString written(const QString& folder, const QByteArray& bytes)
{
    const QString path = QDir(testenv::makeTempSubdir(folder)).filePath(QStringLiteral("b.xml"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return path;
}

// The check of bytes while they are written, handed over in pieces of the size given.
XmlValidation checkedWhileWritten(exchange::StreamValidation& check, const QByteArray& bytes, qsizetype piece,
                                  QString* findings)
{
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        check.Feed(bytes.constData() + at, qMin(piece, bytes.size() - at));
    return check.Finish(findings);
}

struct Hostile {
    const char* what;
    QByteArray bytes;
    QString finding;
};

// The writer's output of 2006-10 made hostile: an oversized text node, a deep nesting, a
// byte-order mark that contradicts the declared encoding, a declared entity and an element of
// 100,000 attributes; with a piece of the finding each gives.
QList<Hostile> hostileFiles(const QByteArray& text)
{
    const QByteArray name = "<Liegenschaftsbezeichnung>Kaserne Nord</Liegenschaftsbezeichnung>";
    EXPECT_TRUE(text.contains(name));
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
    return {
        {"an oversized text", huge, xml::hugeTextReason()},
        {"a deep nesting", deep, QStringLiteral("tiefer als 256 Stufen ineinander verschachtelt")},
        {"a byte-order mark against the declaration", marked,
         QStringLiteral("Zeile 1, Spalte 0: Die Datei beginnt mit der Byte-Order-Markierung von UTF-8, ihre "
                        "XML-Deklaration nennt aber die Kodierung 'ISO-8859-1'")},
        {"an entity declared", entity,
         QStringLiteral("Zeile 2, Spalte 0: Die Datei deklariert die Entität 'e'. Eine Datei mit eigenen "
                        "Entitäten wird nicht gelesen")},
        {"an element of 100,000 attributes", attributes,
         QStringLiteral(
             ": Das Element 'Liegenschaftsbezeichnung' hat mehr als 1000 Attribute; Elemente mit so "
             "vielen Attributen werden nicht gelesen.")},
    };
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
    const QList<Hostile> cases = hostileFiles(bytesOf(valid));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = written(QStringLiteral("h%1").arg(++n), c.bytes);
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(path, QStringLiteral("0610-metadaten.xsd"), &findings),
                  XmlValidation::Invalid);
        EXPECT_TRUE(findings.contains(c.finding)) << findings.left(500).toStdString();
        EXPECT_LT(findings.size(), 2000) << findings.left(500).toStdString();
        EXPECT_LT(exchange::InvalidFileText(findings).size(), 2500);
    }
}

// A document that the validator reads while it is written gets the verdict and the findings, word
// for word with their lines and columns, of the check of the finished file, whatever the pieces it
// comes in: the writer's output of both versions against its own schema and against the other's
// (whose findings have places), cut off in the middle, checked against a schema that is not
// there, and the hostile files.
TEST(Validator, ADocumentCheckedWhileItIsWrittenHasTheFindingsOfTheFinishedFile)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql"),
                                    QStringLiteral("exchange/project-2013.sql"),
                                    QStringLiteral("exchange/project-days.sql")});
    const QByteArray file2006 = bytesOf(writerOutput(QStringLiteral("s1"), QStringLiteral("a.xml"), 1));
    const QByteArray file2013 = bytesOf(writerOutput(QStringLiteral("s2"), QStringLiteral("a.xml"), 2));
    struct Case {
        QString what;
        QByteArray bytes;
        QString schema;
    };
    QList<Case> cases = {
        {QStringLiteral("2006-10"), file2006, QStringLiteral("0610-export.xsd")},
        {QStringLiteral("2013-02"), file2013, QStringLiteral("1302-export.xsd")},
        {QStringLiteral("2006-10 against 2013-02"), file2006, QStringLiteral("1302-export.xsd")},
        {QStringLiteral("2013-02 against 2006-10"), file2013, QStringLiteral("0610-metadaten.xsd")},
        {QStringLiteral("cut off"), file2013.left(file2013.size() / 2), QStringLiteral("1302-export.xsd")},
        {QStringLiteral("no schema"), file2006, QStringLiteral("fehlt.xsd")},
    };
    for (const Hostile& h : hostileFiles(file2006))
        cases.append({QLatin1String(h.what), h.bytes, QStringLiteral("0610-metadaten.xsd")});
    int n = 0;
    int withPlaces = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        const QString path = written(QStringLiteral("s%1").arg(++n + 2), c.bytes);
        QString ofTheFile;
        const XmlValidation verdict = exchange::ValidateXmlFile(path, c.schema, &ofTheFile);
        if (ofTheFile.contains(QStringLiteral("Zeile ")) && !ofTheFile.contains(QStringLiteral("Spalte 0:")))
            ++withPlaces;
        for (const qsizetype piece : {qsizetype(65536), qsizetype(997), qsizetype(3) << 20}) {
            SCOPED_TRACE(piece);
            exchange::StreamValidation check(path, c.schema);
            QString whileWritten;
            EXPECT_EQ(checkedWhileWritten(check, c.bytes, piece, &whileWritten), verdict);
            EXPECT_EQ(whileWritten, ofTheFile);
        }
    }
    EXPECT_GE(withPlaces, 3) << "findings with their lines and columns are among those compared";
}

// A validator that ends before the document does, because it refuses to read it or is killed in
// the middle of it, holds up neither the writer (the rest of the document goes nowhere) nor the
// program; the document is then not valid, with what the validator said. One that cannot be
// started is told apart.
TEST(Validator, AValidatorThatEndsInTheMiddleOfTheDocumentMakesItNotValid)
{
    const QDir folder(testenv::makeTempSubdir(QStringLiteral("fake-validators")));
    const auto script = [&](const QString& name, const QByteArray& text) {
        const QString path = folder.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + text);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QByteArray document = "<?xml version=\"1.0\"?>\n<a>" + QByteArray(30 << 20, 'x') + "</a>\n";
    const struct {
        const char* what;
        QString program;
        XmlValidation verdict;
        QString findings;
    } cases[] = {
        {"refuses to read", script(QStringLiteral("refuses"), "echo 'liest nicht'\nexit 1\n"),
         XmlValidation::Invalid, QStringLiteral("liest nicht")},
        {"is killed in the middle",
         script(QStringLiteral("killed"), "head -c 100000 > /dev/null\nkill -9 $$\n"), XmlValidation::Invalid,
         QString()},
        {"cannot be started", folder.filePath(QStringLiteral("fehlt")), XmlValidation::NotStarted, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exchange::StreamValidation check(c.program, QStringLiteral("/tmp/x.xml"),
                                         QStringLiteral("1302-export.xsd"));
        QString findings;
        EXPECT_EQ(checkedWhileWritten(check, document, 65536, &findings), c.verdict);
        EXPECT_EQ(findings, c.findings);
    }
}
