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

#include "isybau2006/Datenkollektiv.h"
#include "isybau2006/XmlValidation.h"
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

// The export of the survey U2006 of the exchange fixture in the format (1: 2006-10, 2: 2013-02;
// the fixture then has the values that format needs), as a new file.
QString exported(int32_t format)
{
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("own%1").arg(format)) + QStringLiteral("/u.xml");
    QStringList fixtures{QStringLiteral("exchange/project.sql")};
    if (format == 2)
        fixtures << QStringLiteral("exchange/project-2013.sql");
    fixtures << QStringLiteral("exchange/project-days.sql"); // every run with its survey day
    projtest::ProjectScope project(fixtures);
    forms::ScopedFakeProgress progress;
    Isybau2006Writer writer;
    EXPECT_EQ(
        writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, format),
        0);
    return path;
}

// A copy of a file with replacements (each must apply), as a new file.
QString changed(const QString& file, const QList<QPair<QString, QString>>& replace)
{
    static int n = 0;
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    QString text = QString::fromLatin1(f.readAll());
    for (const auto& [from, to] : replace) {
        const QRegularExpression pattern(from);
        EXPECT_TRUE(text.contains(pattern)) << from.toStdString();
        text.replace(pattern, to);
    }
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("changed%1").arg(++n)) + QStringLiteral("/u.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toLatin1());
    return path;
}

const QString kCode = QStringLiteral("%KODIERSYSTEM%");
const QString k2006 = QStringLiteral("<Version>2006-10</Version>");
const QString k2013 = QStringLiteral("<Version>2013-02</Version>");
const QString kNoClassification = QStringLiteral("<Klassifizierung>(.|\\n)*?</Klassifizierung>");

} // namespace

TEST(ShippedSchemas, AcceptTheFilesOfTheFormatAsTheyCome)
{
    const QString own2006 = exported(1), own2013 = exported(2); // the system's own exports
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
        {"the system's own export of 2006-10", own2006, "2006-10"},
        {"the system's own export of 2013-02", own2013, "2013-02"},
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
    QStringList files = {exported(1), exported(2)};
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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

namespace {

const QString k152 = QString(152, QLatin1Char('x'));
const QString k31 = QString(31, QLatin1Char('H'));

// A change of the system's own export, as a user's data may bring it about, and whether the
// published schemas and the shipped export schema of the version refuse the file it gives.
struct ExportChange {
    const char* what;
    QList<QPair<QString, QString>> replace;
    const char* element; // the element the finding names
    // What the shipped schema of 2006-10 does with it (the export of 2006-10 may not hold what is
    // changed).
    enum { Refused, Kept, NotInFile } in2006;
};

const ExportChange kExportChanges[] = {
    {"a description of 152 characters",
     {{QStringLiteral("<Beschreibung>[^<]*</Beschreibung>"),
       QStringLiteral("<Beschreibung>") + k152 + QStringLiteral("</Beschreibung>")}},
     "Beschreibung",
     ExportChange::Refused},
    {"a name of 31 characters",
     {{QStringLiteral("<Objektbezeichnung>H1</Objektbezeichnung>"),
       QStringLiteral("<Objektbezeichnung>") + k31 + QStringLiteral("</Objektbezeichnung>")}},
     "Objektbezeichnung",
     ExportChange::Refused},
    {"a section observation without a position in the video",
     {{QStringLiteral("<(Timecode|Frame|Videozaehler)>[^<]*</(Timecode|Frame|Videozaehler)>"), QString()}},
     "InspektionsKode",
     ExportChange::Kept},
    {"an order without its kind",
     {{QStringLiteral("<Auftragsart>[^<]*</Auftragsart>"), QString()}},
     "Auftragsart",
     ExportChange::Kept},
    {"a property without its number",
     {{QStringLiteral("<Liegenschaftsnummer>[^<]*</Liegenschaftsnummer>"), QString()}},
     "Liegenschaftsnummer",
     ExportChange::Kept},
    {"a section without its node types",
     {{QStringLiteral("<KnotenZulaufTyp>[^<]*</KnotenZulaufTyp>"), QString()}},
     "KnotenZulaufTyp",
     ExportChange::NotInFile},
    {"a run without its direction",
     {{QStringLiteral(
           "(<Rohrleitungstyp>[^<]*</Rohrleitungstyp>\\s*)<Inspektionsrichtung>[^<]*</Inspektionsrichtung>"),
       QStringLiteral("\\1")}},
     "Inspektionsrichtung",
     ExportChange::Kept},
    {"a film without its storage reference",
     {{QStringLiteral("(<Film>(.|\\n)*)<Videoablagereferenz>[^<]*</Videoablagereferenz>"),
       QStringLiteral("\\1")}},
     "Videoablagereferenz",
     ExportChange::NotInFile},
    {"a drainage kind of the program's list",
     {{QStringLiteral("<Kanalart>KM</Kanalart>"), QStringLiteral("<Kanalart>KD</Kanalart>")}},
     "Kanalart",
     ExportChange::Kept},
    {"a temperature with decimals",
     {{QStringLiteral("<Temperatur>8</Temperatur>"), QStringLiteral("<Temperatur>7.5</Temperatur>")}},
     "Temperatur",
     ExportChange::NotInFile},
    {"a manhole observation without its code",
     {{QStringLiteral("(<KZustand>\\s*<VertikaleLage>[^<]*</VertikaleLage>\\s*)<InspektionsKode>[^<]*</"
                      "InspektionsKode>"),
       QStringLiteral("\\1<InspektionsKode></InspektionsKode>")}},
     "InspektionsKode",
     ExportChange::Kept},
    {"a video counter of six digits",
     {{QStringLiteral("<Videozaehler>[^<]*</Videozaehler>"),
       QStringLiteral("<Videozaehler>123456</Videozaehler>")}},
     "Videozaehler",
     ExportChange::Kept},
    {"a film object of no inspected object",
     {{QStringLiteral("(<FilmObjekt>\\s*<Objektbezeichnung>)H1<"), QStringLiteral("\\1H9<")}},
     "FilmObjekt",
     ExportChange::Kept},
};

} // namespace

// The shipped schemas of the exports are as strict as the published schemas on what the export
// writes: a change of the export that the published schemas refuse (a text longer than its element,
// an element they require left out, a value outside their lists, a film object without its inspected
// object), the shipped export schema of 2013-02 refuses too, naming the element. The shipped export
// schema of 2006-10 refuses the lengths the format has in both versions, and keeps what files of
// 2006-10 carry: observations without a position in the video, orders without their kind, sections
// without node types, the codes of the program's lists.
TEST(ShippedSchemas, TheExportSchemasAreAsStrictAsThePublishedOnesOnWhatTheExportWrites)
{
    const QString schema2013 = testenv::programDir() + QStringLiteral("/Schema/1302-export.xsd");
    const QString schema2006 = testenv::programDir() + QStringLiteral("/Schema/0610-export.xsd");
    const QString published = testenv::publishedIsybauSchema();
    const QString own2013 = exported(2), own2006 = exported(1);
    EXPECT_EQ(testenv::xmllintFindings(schema2013, own2013), QString());
    EXPECT_EQ(testenv::xmllintFindings(schema2006, own2006), QString());
    if (!published.isEmpty()) {
        EXPECT_EQ(testenv::xmllintFindings(published, own2013), QString());
    }
    for (const ExportChange& c : kExportChanges) {
        SCOPED_TRACE(c.what);
        const QString file2013 = changed(own2013, c.replace);
        const QString findings = testenv::xmllintFindings(schema2013, file2013);
        EXPECT_TRUE(findings.contains(QStringLiteral("}%1").arg(QLatin1String(c.element))))
            << findings.toStdString();
        if (!published.isEmpty()) {
            EXPECT_NE(testenv::xmllintFindings(published, file2013), QString());
        }
        if (c.in2006 == ExportChange::NotInFile)
            continue;
        const QString findings2006 = testenv::xmllintFindings(schema2006, changed(own2006, c.replace));
        if (c.in2006 == ExportChange::Refused) {
            EXPECT_TRUE(findings2006.contains(QStringLiteral("}%1").arg(QLatin1String(c.element))))
                << findings2006.toStdString();
        } else {
            EXPECT_EQ(findings2006, QString());
        }
    }
    if (published.isEmpty())
        GTEST_SKIP() << "the shipped export schemas were checked; the comparison with the published schemas "
                        "was skipped: "
                     << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
}
