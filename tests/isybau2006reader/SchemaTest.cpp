// The shipped schemas of the ISYBAU XML files (Schema/0610-metadaten.xsd, Schema/1302-metadaten.xsd
// of the program folder) through the outside validator: they accept the files of the format as
// they come (the project's fixtures with their values good and bad, a file without any
// classification, master and condition data in one file with comments, the system's own exports),
// every fixture that a reader imports, every fixture that the published schemas of the format
// accept, and they refuse what is no file of the format with findings that name line, column and
// what is wrong.
//
// The published schemas are reference material beside the source tree (testenv::sharedReference);
// the comparison with them is skipped where they are not (a clean clone of the repository).
#include "ProjectScope.h"
#include "TestEnv.h"

#include "dialogs/XmlValidation.h"
#include "isybau2006/Datenkollektiv.h"
#include "readers/IsyBau2006StReader.h"
#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"

#include "forms/Progress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using exchange::XmlValidation;

namespace {

QString schemaOf(const QString& version)
{
    return version == QLatin1String("2013-02") ? QStringLiteral("1302-metadaten.xsd")
                                               : QStringLiteral("0610-metadaten.xsd");
}

// A fixture of tests/fixtures/isybau2006 with replacements, as a new file.
QString variant(const QString& name, const QList<QPair<QString, QString>>& replace)
{
    static int n = 0;
    QFile f(testenv::fixture(QStringLiteral("isybau2006/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    QString text = QString::fromUtf8(f.readAll());
    for (const auto& [from, to] : replace)
        text.replace(QRegularExpression(from), to);
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("schema%1").arg(++n)) + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

QString exported(int32_t format)
{
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("own%1").arg(format)) + QStringLiteral("/u.xml");
    forms::ScopedFakeProgress progress;
    Isybau2006Writer writer;
    EXPECT_EQ(
        writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, format),
        0);
    return path;
}

const QString kCode = QStringLiteral("%KODIERSYSTEM%");
const QString k2006 = QStringLiteral("<Version>2006-10</Version>");
const QString k2013 = QStringLiteral("<Version>2013-02</Version>");
const QString kNoClassification = QStringLiteral("<Klassifizierung>(.|\\n)*?</Klassifizierung>");

} // namespace

TEST(ShippedSchemas, AcceptTheFilesOfTheFormatAsTheyCome)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    const struct {
        const char* what;
        QString file;
        const char* version;
    } cases[] = {
        {"the condition-data fixture", variant(QStringLiteral("zustand.xml"), {{kCode, QStringLiteral("2")}}),
         "2006-10"},
        {"the condition-data fixture of 2013-02",
         variant(QStringLiteral("zustand.xml"), {{kCode, QStringLiteral("7")}, {k2006, k2013}}), "2013-02"},
        {"the fixture of every element", variant(QStringLiteral("zustand_alle.xml"), {}), "2006-10"},
        {"the fixture of every element of 2013-02",
         variant(QStringLiteral("zustand_alle.xml"), {{k2006, k2013}}), "2013-02"},
        {"a file without any classification",
         variant(QStringLiteral("zustand_alle.xml"), {{kNoClassification, QString()}}), "2006-10"},
        {"master and condition data with comments", variant(QStringLiteral("stamm_zustand_2013.xml"), {}),
         "2013-02"},
        {"the system's own export of 2006-10", exported(1), "2006-10"},
        {"the system's own export of 2013-02", exported(2), "2013-02"},
    };
    for (const auto& c : cases) {
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(c.file, schemaOf(QLatin1String(c.version)), &findings),
                  XmlValidation::Valid)
            << c.what << "\n"
            << findings.toStdString();
    }
}

// What is no file of the format is refused, and each finding says where and what in German.
TEST(ShippedSchemas, RefuseWhatIsNoFileOfTheFormatWithLineColumnAndText)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")}); // the program folder's validator
    const struct {
        const char* what;
        QString file;
        const char* schema;
        const char* finding; // a line of the findings, as a pattern
    } cases[] = {
        {"not well formed",
         variant(QStringLiteral("zustand_alle.xml"), {{QStringLiteral("</Datenkollektive>"), QString()}}),
         "0610-metadaten.xsd", "^Zeile \\d+, Spalte \\d+: Das Ende-Tag 'Identifikation' passt nicht"},
        {"an element the format does not know",
         variant(QStringLiteral("zustand_alle.xml"),
                 {{QStringLiteral("<Station>3</Station>"), QStringLiteral("<Statoin>3</Statoin>")}}),
         "0610-metadaten.xsd",
         "^Zeile 1\\d\\d, Spalte \\d+: Das Element 'Statoin' ist an dieser Stelle nicht zulässig\\.$"},
        {"an observation outside its container",
         variant(QStringLiteral("stamm_zustand_2013.xml"),
                 {{QStringLiteral("<Inspektionsdaten>\\s*<KZustand>"), QStringLiteral("<KZustand>")},
                  {QStringLiteral("</KZustand>\\s*</Inspektionsdaten>"), QStringLiteral("</KZustand>")}}),
         "1302-metadaten.xsd",
         "^Zeile \\d+, Spalte \\d+: Das Element 'KZustand' ist an dieser Stelle nicht zulässig"},
        {"no administrative data",
         variant(QStringLiteral("stamm_zustand_2013.xml"),
                 {{QStringLiteral("<Admindaten>(.|\\n)*</Admindaten>"), QString()}}),
         "1302-metadaten.xsd",
         "^Zeile \\d+, Spalte \\d+: Das Element 'Datenkollektive' ist an dieser Stelle nicht zulässig; "
         "erwartet "
         "wird das Element 'Admindaten'\\.$"},
        {"the other version", variant(QStringLiteral("stamm_zustand_2013.xml"), {}), "0610-metadaten.xsd",
         "^Zeile 5, Spalte \\d+: Das Element 'Version' hat den Wert '2013-02'; zulässig ist: '2006-10'\\.$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(c.file, QLatin1String(c.schema), &findings),
                  XmlValidation::Invalid);
        const QStringList lines = findings.split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 2) << findings.toStdString();
        EXPECT_TRUE(lines.first().contains(c.file)) << lines.first().toStdString();
        const QRegularExpression finding(QString::fromUtf8(c.finding));
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return finding.match(l.trimmed()).hasMatch();
        })) << findings.toStdString();
    }
}

namespace {

// Whether a reader of ISYBAU XML files imports the file into the open project: the import of one
// of its collectives (of a condition-data collective, one of its orders) does not fail as a whole.
bool aReaderImports(const QString& file)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader conditions;
    if (conditions.PreRead(file, QString(), false) == 0)
        for (const auto& collective : conditions.ZustandKollektion())
            for (const auto& order : collective->Auftraege()) {
                IsyBau2006ZustReader reader;
                if (reader.Read(file, collective->Kennung(), order->Auftragsbezng(), QStringLiteral("Kaserne Nord"),
                                QStringLiteral("Import"), false, false, 0) >= 0)
                    return true;
            }
    IsyBau2006StReader master;
    if (master.PreRead(file, QString(), false) == 0)
        for (const auto& collective : master.StammKollektion()) {
            IsyBau2006StReader reader;
            if (reader.Read(file, collective->Kennung(), QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"),
                            true, false) >= 0)
                return true;
        }
    return false;
}

} // namespace

// Every XML fixture of the project that a reader imports (the condition-data fixture with the
// coding system its tests give it), the shipped schema of its version accepts: the validator that
// the import dialogs run first never refuses a file the reader takes.
TEST(ShippedSchemas, AcceptEveryFixtureAReaderImports)
{
    QStringList imported;
    int n = 0;
    QDirIterator it(testenv::fixture(QString()), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString fixture = it.next();
        QFile f(fixture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll()).replace(kCode, QStringLiteral("2"));
        const QRegularExpressionMatch version =
            QRegularExpression(QStringLiteral("<Version>(\\d{4}-\\d{2})</Version>")).match(text);
        // A file with places such as %OBJECTS% is the frame that its own test fills, no file of its own.
        if (!version.hasMatch() || text.contains(QRegularExpression(QStringLiteral("%[A-Z]+%"))))
            continue;
        const QString file = testenv::makeTempSubdir(QStringLiteral("read%1").arg(++n)) +
                             QLatin1Char('/') + QFileInfo(fixture).fileName();
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
        if (!aReaderImports(file))
            continue;
        imported << QFileInfo(fixture).fileName();
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(file, schemaOf(version.captured(1)), &findings),
                  XmlValidation::Valid)
            << fixture.toStdString() << "\n"
            << findings.toStdString();
    }
    for (const char* name :
         {"zustand.xml", "zustand_alle.xml", "stamm_alle.xml", "stamm_zustand_2013.xml", "codes.xml"})
        EXPECT_TRUE(imported.contains(QLatin1String(name))) << name << " is imported by no reader";
}

// Every fixture of the project that the published schemas of the format accept, the shipped schema
// of its version accepts too.
TEST(ShippedSchemas, AcceptEveryFixtureThePublishedSchemasAccept)
{
    const QString published = testenv::sharedReference(QStringLiteral("isybau-xml-2013-02"));
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    QStringList files = {exported(1), exported(2)};
    QDirIterator it(testenv::fixture(QString()), {QStringLiteral("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    int accepted = 0;
    for (const QString& file : files) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QRegularExpressionMatch version =
            QRegularExpression(QStringLiteral("<Version>(\\d{4}-\\d{2})</Version>")).match(text);
        if (!text.contains(QStringLiteral("http://www.ofd-hannover.la/Identifikation")) ||
            !version.hasMatch())
            continue;
        QProcess xmllint;
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
                       QDir(published).filePath(QStringLiteral("1302-metadaten.xsd")), file});
        ASSERT_TRUE(xmllint.waitForFinished(60000));
        if (xmllint.exitCode() != 0)
            continue;
        ++accepted;
        QString findings;
        EXPECT_EQ(exchange::ValidateXmlFile(file, schemaOf(version.captured(1)), &findings),
                  XmlValidation::Valid)
            << file.toStdString() << "\n"
            << findings.toStdString();
    }
    EXPECT_GE(accepted, 1)
        << "the published schemas accept at least the fixture of master and condition data";
}
