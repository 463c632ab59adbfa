// The condition-data writer on the fixture project: the document validates (xmllint and the
// program's schema), the version and coding system follow format and survey version, surveys are
// looked up within the chosen property, numbers and flags take the file's form, only the Z codes
// write the renovation elements; what the file lacks is listed in either format, and an export that
// fails gives the result -1 and leaves the file before it as it was.
#include "ExchangeTestSupport.h"
#include "TestEnv.h"

#include "isybau2006/XmlValidation.h"
#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"

#include "records/TabUHaltung.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

using namespace extest;

namespace {

// The fixture as a faultless export takes it: every run with its survey day.
class WriterProject : public ExchangeProject {
public:
    explicit WriterProject(const QString& extraSql = QString(), int format = 1)
        : ExchangeProject(extraSql, format, kFixtureDays)
    {
    }
};

struct Export {
    int32_t result = 0;
    QString path;
    QStringList boxes;
};

Export exportSurvey(ExchangeProject& project, const QStringList& surveys, int32_t format,
                    const QString& property = QStringLiteral("Kaserne Nord"))
{
    forms::ScopedFakeProgress progress;
    Export e;
    e.path = tempFile(QStringLiteral("export.xml"));
    Isybau2006Writer writer;
    e.result = writer.Writex(e.path, property, surveys, 0, false, 0, format);
    for (const auto& call : project.boxes().calls())
        e.boxes.append(call.prompt);
    return e;
}

} // namespace

TEST(Isybau2006Writer, VersionAndCodingSystemByFormatAndSurvey)
{
    struct Case {
        const char* survey;
        int format;
        const char* version;
        const char* kodiersystem;
        const char* regelwerk;
        const char* bewertungsverfahren;
    } const cases[] = {
        {"U2006", 1, "2006-10", "2", "2", "1"},
        {"U2006", 2, "2013-02", "7", "2", "1"},
        {"U2001", 1, "2006-10", "4", "1", "2"},
    };
    for (const Case& c : cases) {
        WriterProject project(QString(), c.format);
        const Export e = exportSurvey(project, {QLatin1String(c.survey)}, c.format);
        SCOPED_TRACE(std::string(c.survey) + " " + std::to_string(c.format));
        EXPECT_EQ(e.result, 0) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(xmllint(e.path), 0);
        EXPECT_EQ(schemaError(e.path), QString());
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Version")).value(0), QLatin1String(c.version));
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Kodiersystem")),
                  QStringList{QLatin1String(c.kodiersystem)});
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Regelwerk")), QStringList{QLatin1String(c.regelwerk)});
        for (const QString& v : elementTexts(e.path, QStringLiteral("Bewertungsverfahren")))
            EXPECT_EQ(v, QLatin1String(c.bewertungsverfahren));
    }
}

TEST(Isybau2006Writer, SurveysAreLookedUpWithinTheProperty)
{
    WriterProject project;
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    ASSERT_EQ(e.result, 0);
    const QStringList objects = elementTexts(e.path, QStringLiteral("Objektbezeichnung"));
    EXPECT_TRUE(objects.contains(QStringLiteral("H1")));
    EXPECT_FALSE(objects.contains(QStringLiteral("FREMD"))); // the survey of the same name of "Depot Süd"
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Liegenschaftsbezeichnung")),
              QStringList{QStringLiteral("Kaserne Nord")});

    WriterProject other;
    const Export d = exportSurvey(other, {QStringLiteral("U2006")}, 1, QStringLiteral("Depot Süd"));
    ASSERT_EQ(d.result, 0);
    const QStringList dObjects = elementTexts(d.path, QStringLiteral("Objektbezeichnung"));
    EXPECT_TRUE(dObjects.contains(QStringLiteral("FREMD")));
    EXPECT_FALSE(dObjects.contains(QStringLiteral("H1")));
}

TEST(Isybau2006Writer, NumbersFlagsAndTextsInTheFileForm)
{
    const basic::ScopedRegional german(basic::Regional{});
    WriterProject project;
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    ASSERT_EQ(e.result, 0);
    const QString text = readText(e.path);
    EXPECT_TRUE(text.contains(QStringLiteral("<Profilhoehe>0.25</Profilhoehe>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Inspektionslaenge>25.25</Inspektionslaenge>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Temperatur>7.5</Temperatur>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Reinigung>1</Reinigung>"))); // stored -1
    EXPECT_TRUE(text.contains(QStringLiteral("<Reinigung>0</Reinigung>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FilmpfadIstAbsolut>1</FilmpfadIstAbsolut>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Verbindung>1</Verbindung>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Zustaendigkeit>123456</Zustaendigkeit>"))); // not cut to 5
    EXPECT_TRUE(text.contains(QStringLiteral("<Videozaehler>123456</Videozaehler>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Timecode>01020300</Timecode>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Uhrzeit>08:30:15</Uhrzeit>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Kommentar>Zaun &amp; Tor &lt;Nord&gt;</Kommentar>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ZahlVorlaeufig>2.5</ZahlVorlaeufig>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Profilart>1</Profilart>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Material>B</Material>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<Kanalart>KM</Kanalart>")));
    EXPECT_TRUE(text.contains(
        QStringLiteral("<AblaufEinleitungsgenehmigung>2030-06-30</AblaufEinleitungsgenehmigung>")));
    EXPECT_FALSE(text.contains(QLatin1Char(',')) && text.contains(QStringLiteral("0,25")));
    // The film: its offset and its object of the survey; the object of the other survey's section is left
    // out.
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("TcFrameNr")), QStringList{QStringLiteral("10")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Filmname")), QStringList{QStringLiteral("Film 1")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Film")).size(), 2); // the flag and the film
}

TEST(Isybau2006Writer, OnlyTheZCodesWriteTheRenovationElements)
{
    WriterProject project;
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    ASSERT_EQ(e.result, 0);
    // Sections: BAK-Z (300), BAK-A (301), BAL-Z (302), BCB-Z (303); every row holds all values.
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("BAKZustandSanierung")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("BALZustandSanierung")), QStringList{QStringLiteral("B")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("RVerfahrenSanierung")), QStringList{QStringLiteral("V")});
    // Manholes: DAK-Z (800), DAK-A (801), DCB-Z (802).
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("DAKZustandSanierung")), QStringList{QStringLiteral("DA")});
    EXPECT_TRUE(elementTexts(e.path, QStringLiteral("DALZustandSanierung")).isEmpty());
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("KVerfahrenSanierung")), QStringList{QStringLiteral("G")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("QZustandSanierung")),
              (QStringList{QStringLiteral("Q1"), QStringLiteral("Q3"), QStringLiteral("Q4")}));
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("InspektionsKode")).mid(0, 4),
              (QStringList{QStringLiteral("BAK"), QStringLiteral("BAK"), QStringLiteral("BAL"),
                           QStringLiteral("BCB")}));
    // The density group of 303 without its Null manual class.
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Dichtheit")).size(), 2); // the flag and the group
    EXPECT_TRUE(elementTexts(e.path, QStringLiteral("SKDvManu")).isEmpty());
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("SZDvAuto")), QStringList{QStringLiteral("150.5")});
}

TEST(Isybau2006Writer, AMissingOrEmptySurveyIsAnError)
{
    struct Case {
        QStringList surveys;
        const char* property;
    } const cases[] = {
        {{}, "Kaserne Nord"},
        {{QStringLiteral("")}, "Kaserne Nord"},
        {{QStringLiteral("Nicht da")}, "Kaserne Nord"},
        {{QStringLiteral("U2006"), QStringLiteral("Nicht da")}, "Kaserne Nord"},
        {{QStringLiteral("U2001")}, "Depot Süd"}, // a survey of the other property
        {{QStringLiteral("U2006")}, "Keine"},
    };
    for (const Case& c : cases) {
        WriterProject project;
        const Export e = exportSurvey(project, c.surveys, 1, QString::fromUtf8(c.property));
        SCOPED_TRACE(c.surveys.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(e.result, -1);
        ASSERT_EQ(e.boxes.size(), 1);
        EXPECT_TRUE(e.boxes.at(0).startsWith(QStringLiteral("Fehler beim erstellen der Datei!\r\n")));
    }
}

// An export into a folder that does not exist fails, makes no file and says why.
TEST(Isybau2006Writer, AFolderThatDoesNotExist)
{
    WriterProject project;
    forms::ScopedFakeProgress progress;
    Isybau2006Writer writer;
    const QString folder = tempFile(QStringLiteral("x")) + QStringLiteral("/fehlt");
    const QString path = folder + QStringLiteral("/export.xml");
    EXPECT_EQ(writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, 1),
              -1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(project.boxes().prompts(),
              QStringList{QStringLiteral("Fehler beim erstellen der Datei!\r\nKann Datei '") + path +
                          QStringLiteral("' nicht öffnen: Der Ordner '") + folder +
                          QStringLiteral("' existiert nicht.")});
}

TEST(Isybau2006Writer, TheSharedRecordsetsComeBack)
{
    WriterProject project;
    TabUHaltung sections;
    sections.setParentId(11);
    const QVariant filter = sections.Recordset()->filter();
    {
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
        ASSERT_EQ(e.result, 0);
    }
    EXPECT_EQ(sections.Recordset()->filter(), filter);
}

// What the file must keep of the project, case by case: each case changes the fixture project,
// exports a survey and names the texts some elements must have.
TEST(Isybau2006Writer, TheFileKeepsWhatTheProjectHolds)
{
    const struct {
        const char* what;
        const char* sql;
        const char* survey;
        int format;
        const char* element;
        QStringList texts;
    } cases[] = {
        // 2013-02 carries the groups of the protection goals, the manhole's area and connection.
        {"the groups of the goals in 2013-02", "", "U2006", 2, "SZDvAuto", {QStringLiteral("150")}},
        {"the manhole area in 2013-02", "", "U2006", 2, "Schachtbereich", {QStringLiteral("A")}},
        {"the manhole connection in 2013-02",
         "UPDATE Inspektion_Schacht SET Verbindung = -1 WHERE ID = 800;",
         "U2006",
         2,
         "Verbindung",
         {QStringLiteral("1"), QStringLiteral("1")}}, // H1's first, S1's first
        // A name outside Windows-1252 is kept (as character references in the file).
        {"a name outside the code page",
         "UPDATE UHaltung SET Name = 'Łódź 1' WHERE ID = 100;",
         "U2006",
         1,
         "Objektbezeichnung",
         {QStringLiteral("Łódź 1"), QStringLiteral("H2"), QStringLiteral("S1"), QStringLiteral("Łódź 1")}},
        {"a character beyond the basic plane",
         "UPDATE USchacht SET Name = 'S1 𝄞' WHERE ID = 400;",
         "U2006",
         2,
         "Objektbezeichnung",
         {QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("S1 𝄞"), QStringLiteral("H1")}},
        // An undefined code keeps the code its remark names.
        {"an undefined section code of 2006",
         "UPDATE Inspektion SET KuerzelID = 31001, Bemerkung = 'Nicht definiertes Kürzel: XYZ-A' WHERE ID = "
         "303;",
         "U2006",
         1,
         "InspektionsKode",
         {QStringLiteral("BAK"), QStringLiteral("BAK"), QStringLiteral("BAL"), QStringLiteral("XYZ"),
          QStringLiteral("DAK"), QStringLiteral("DAK"), QStringLiteral("DCB")}},
        {"an undefined manhole code of 2006",
         "UPDATE Inspektion_Schacht SET Kuerzel_SchachtID = 301, Bemerkung = 'Nicht definiertes Kürzel: QQQ' "
         "WHERE ID = 802;",
         "U2006",
         2,
         "InspektionsKode",
         {QStringLiteral("BAK"), QStringLiteral("BAK"), QStringLiteral("BAL"), QStringLiteral("BCB"),
          QStringLiteral("DAK"), QStringLiteral("DAK"), QStringLiteral("QQQ")}},
        {"an undefined code of 2001",
         "UPDATE Inspektion SET KuerzelID = 15001, Bemerkung = 'Nicht definiertes Kürzel: ZZ' WHERE ID = "
         "310;",
         "U2001",
         1,
         "InspektionsKode",
         {QStringLiteral("ZZ")}},
        // The inspection method in the codes of each format.
        {"the zoom camera in 2006-10",
         "UPDATE Zustand_Schacht SET UnterArt = 5 WHERE ID = 500;",
         "U2006",
         1,
         "Inspektionsverfahren",
         {QStringLiteral("2")}},
        {"the push camera in 2006-10",
         "UPDATE Zustand SET UnterArt = 2 WHERE ID = 200;",
         "U2006",
         1,
         "Inspektionsverfahren",
         {QStringLiteral("0")}},
        {"the zoom camera in 2013-02",
         "UPDATE Zustand_Schacht SET UnterArt = 5 WHERE ID = 500;",
         "U2006",
         2,
         "Inspektionsverfahren",
         {QStringLiteral("2")}},
        {"the push camera in 2013-02",
         "UPDATE Zustand SET UnterArt = 2 WHERE ID = 200;",
         "U2006",
         2,
         "Inspektionsverfahren",
         {QStringLiteral("0")}},
        // Whole degrees in 2013-02; the two decimals of a station.
        {"the temperature in 2013-02", "", "U2006", 2, "Temperatur", {QStringLiteral("8")}},
        {"a station of two decimals",
         "UPDATE Inspektion SET Stationierung = 12.35 WHERE ID = 300;",
         "U2006",
         1,
         "Station",
         {QStringLiteral("5"), QStringLiteral("7.5"), QStringLiteral("10"), QStringLiteral("12.35")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriterProject project(QString::fromUtf8(c.sql), c.format);
        const Export e = exportSurvey(project, {QLatin1String(c.survey)}, c.format);
        ASSERT_EQ(e.result, 0) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(xmllint(e.path), 0);
        EXPECT_EQ(elementTexts(e.path, QLatin1String(c.element)), c.texts);
    }
}

// A file of the format with observations of codes the catalogue lacks and a film without frame
// data, imported and exported as 2013-02: the export writes each code as the file had it and the
// comments of the file (never the note the import keeps in the remark), no Frame for the film, and
// is accepted by the shipped schema and the published schemas of the format; the export imported
// into a new project and exported again gives the same file.
TEST(Isybau2006Writer, AnImportedFileGoesOutWithItsOwnCodesAndComments)
{
    const QString source = testenv::fixture(QStringLiteral("isybau2006/zustand_kommentare.xml"));
    QByteArray exports[2];
    QString path = source;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        WriterProject project;
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        // the four observations of undefined codes (1306)
        ASSERT_EQ(reader.Read(path, QStringLiteral("ZUS01"), QStringLiteral("Oktober"), QStringLiteral("Depot Ost"),
                              QStringLiteral("Oktober"), false, false, fqNewOrUpdate),
                  4)
            << projtest::fehlerLog().join(QLatin1Char(' ')).toStdString() << " "
            << projtest::scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer <> 1306"))
                   .toString()
                   .toStdString();
        path = tempFile(QStringLiteral("export.xml"));
        Isybau2006Writer writer;
        ASSERT_EQ(writer.Writex(path, QStringLiteral("Depot Ost"), {QStringLiteral("Oktober")}, 0, false, 0, 2), 0);
        exports[round] = readBytes(path);
    }
    const QString first = tempFile(QStringLiteral("first.xml"));
    {
        QFile f(first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(exports[0]);
    }
    EXPECT_EQ(elementTexts(first, QStringLiteral("InspektionsKode")),
              (QStringList{QStringLiteral("BCD"), QStringLiteral("XYZ"), QStringLiteral("XYZ"), QStringLiteral("BAB"),
                           QStringLiteral("BCE"), QStringLiteral("DDB"), QStringLiteral("QQQ"), QStringLiteral("QQR"),
                           QStringLiteral("DDB")}));
    EXPECT_EQ(elementTexts(first, QStringLiteral("Kommentar")),
              (QStringList{QStringLiteral("erster Kommentar"), QStringLiteral("Längsriss"),
                           QStringLiteral("Deckel lose, Rahmen gerissen, Auflager fehlt")}));
    EXPECT_EQ(elementTexts(first, QStringLiteral("Frame")), QStringList{});
    EXPECT_EQ(schemaError(first), QString());
    EXPECT_EQ(QString::fromLatin1(exports[1]), QString::fromLatin1(exports[0]));
    const QString published = testenv::publishedIsybauSchema();
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    EXPECT_EQ(schemaError(first, published), QString());
}

// The profile's height and width are whole millimetres in 2013-02, as the published schemas have
// them: a height or width with decimals (as the check completes one from the other by the
// proportion of the profile) is written rounded to the millimetre, halves to the even one; 2006-10
// keeps the decimals.
TEST(Isybau2006Writer, The2013ProfileIsInWholeMillimetres)
{
    WriterProject project(
        QStringLiteral(
            "UPDATE UHaltung SET Profilhoehe = 499.5, Profilbreite = 333.3, KnotenZulaufTypId = 0, "
            "KnotenAblaufTypId = 0 WHERE ID = 100;"),
        2);
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 2);
    ASSERT_EQ(e.result, 0) << e.boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Profilhoehe")), QStringList{QStringLiteral("500")});
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Profilbreite")), QStringList{QStringLiteral("333")});
    const Export d = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    EXPECT_EQ(elementTexts(d.path, QStringLiteral("Profilhoehe")), QStringList{QStringLiteral("499.5")});
    EXPECT_EQ(elementTexts(d.path, QStringLiteral("Profilbreite")), QStringList{QStringLiteral("333.3")});
    const QString published = testenv::publishedIsybauSchema();
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    const QString findings = testenv::xmllintFindings(published, e.path);
    EXPECT_FALSE(findings.contains(QStringLiteral("Profilhoehe")) ||
                 findings.contains(QStringLiteral("Profilbreite")))
        << findings.toStdString();
}

// A drainage kind or profile of the program's lists that the reference lists of the format do not
// know (the drainage kind KD, the profile 99 "sonstiges / unbekannt") is left out of a 2013-02
// export and logged with the section, the field and the value (914, counted in the result), so that
// the file stays valid against the published schemas; the row of no drainage kind ("--") is left out
// without a word. A 2006-10 export writes the codes of the program's lists as before.
TEST(Isybau2006Writer, CodesTheFormatDoesNotKnowAreLeftOutAndLogged)
{
    const struct {
        const char* kanal;
        int format;
        int32_t result;
        QStringList kanalart;
        QStringList profilart;
        QStringList rows;
    } cases[] = {
        {"KD", 2, 2, {}, {},
         {QStringLiteral("Fehler: Im Feld Profilart der Haltung/Leitung 'H40' hat der Wert '99' keinen Kode der "
                         "Referenzliste des Formats und wurde nicht exportiert!"),
          QStringLiteral("Fehler: Im Feld Kanalart der Haltung/Leitung 'H40' hat der Wert 'KD' keinen Kode der "
                         "Referenzliste des Formats und wurde nicht exportiert!")}},
        {"--", 2, 1, {}, {},
         {QStringLiteral("Fehler: Im Feld Profilart der Haltung/Leitung 'H40' hat der Wert '99' keinen Kode der "
                         "Referenzliste des Formats und wurde nicht exportiert!")}},
        {"KD", 1, 0, {QStringLiteral("KD")}, {QStringLiteral("99")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kanal) + (c.format == 2 ? " 2013-02" : " 2006-10"));
        WriterProject project;
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        ASSERT_EQ(reader.Read(testenv::fixture(QStringLiteral("isybau2006/zustand_kommentare.xml")),
                              QStringLiteral("ZUS01"), QStringLiteral("Oktober"), QStringLiteral("Depot Ost"),
                              QStringLiteral("Oktober"), false, false, fqNewOrUpdate),
                  4);
        projtest::execute(QStringLiteral("UPDATE UHaltung SET KanalartID = (SELECT ID FROM Art_Kanal WHERE Kuerzel "
                                         "= '%1'), ProfilartID = (SELECT ID FROM Art_Profil WHERE IsybauID = 99) "
                                         "WHERE Name = 'H40'")
                              .arg(QLatin1String(c.kanal)));
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const QString path = tempFile(QStringLiteral("export.xml"));
        Isybau2006Writer writer;
        EXPECT_EQ(writer.Writex(path, QStringLiteral("Depot Ost"), {QStringLiteral("Oktober")}, 0, false, 0, c.format),
                  c.result);
        EXPECT_EQ(elementTexts(path, QStringLiteral("Kanalart")), c.kanalart);
        EXPECT_EQ(elementTexts(path, QStringLiteral("Profilart")), c.profilart);
        QStringList rows;
        for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                 QStringLiteral("SELECT Nummer, DatensatzID, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
             !rs->eof(); rs->moveNext()) {
            EXPECT_EQ(rs->value(0).toInt(), 914);
            EXPECT_EQ(rs->value(1), projtest::scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = 'H40'")));
            rows << rs->value(2).toString();
        }
        EXPECT_EQ(rows, c.rows);
        if (c.format == 2) {
            EXPECT_EQ(schemaError(path), QString());
            const QString published = testenv::publishedIsybauSchema();
            if (!published.isEmpty()) {
                EXPECT_EQ(schemaError(path, published), QString());
            }
        }
    }
}

// The repair method of a manhole (DCB with Z) that the format's list does not hold (it ends at G,
// besides Z; the program reads H and I from earlier files) is left out of a 2013-02 export and
// logged with the observation, the manhole and the value (915, counted in the result); a 2006-10
// export writes it as before.
TEST(Isybau2006Writer, ARepairMethodTheFormatDoesNotKnowIsLeftOutAndLogged)
{
    const struct {
        const char* method;
        int format;
        QStringList written;
        bool logged;
    } cases[] = {
        {"A", 2, {QStringLiteral("A")}, false},
        {"Z", 2, {QStringLiteral("Z")}, false},
        {"H", 2, {}, true},
        {"I", 2, {}, true},
        {"K", 2, {}, true},
        {"H", 1, {QStringLiteral("H")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + (c.format == 2 ? " 2013-02" : " 2006-10"));
        WriterProject project(QString(), c.format);
        projtest::execute(QStringLiteral("UPDATE Inspektion_Schacht SET KVerfahrenSanierung = '%1' WHERE ID = 802")
                              .arg(QLatin1String(c.method)));
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, c.format);
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("KVerfahrenSanierung")), c.written);
        QStringList rows;
        for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                 QStringLiteral("SELECT DatensatzID, Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 915"));
             !rs->eof(); rs->moveNext()) {
            EXPECT_EQ(rs->value(0).toInt(), 802);
            rows << rs->value(1).toString();
        }
        const QString manhole =
            projtest::scalar(QStringLiteral("SELECT s.Name FROM USchacht s JOIN Zustand_Schacht z ON z.USchachtID = "
                                            "s.ID JOIN Inspektion_Schacht i ON i.Zustand_SchachtID = z.ID "
                                            "WHERE i.ID = 802"))
                .toString();
        const QStringList expected =
            c.logged ? QStringList{QStringLiteral("Fehler: Im Feld KVerfahrenSanierung des Schachts '%1' hat der Wert "
                                                  "'%2' keinen Kode der Referenzliste des Formats und wurde nicht "
                                                  "exportiert!")
                                       .arg(manhole, QLatin1String(c.method))}
                     : QStringList{};
        EXPECT_EQ(rows, expected);
        const int32_t others = projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 914"))
                                   .toInt();
        EXPECT_EQ(e.result, others + (c.logged ? 1 : 0));
    }
}

// A lining that an older project keeps under an id of its own (a kind the format's list does not
// hold) is left out of the export of either format and logged with its section or manhole (916),
// while a lining of the list is written as it is.
TEST(Isybau2006Writer, ALiningTheFormatDoesNotKnowIsLeftOutAndLogged)
{
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        WriterProject project(
            QStringLiteral("INSERT INTO Art_Auskleidung (Id, Bezeichnung) VALUES (10, "
                           "'sonstige Auskleidung');"
                           "UPDATE UHaltung SET AuskleidungId = 10 WHERE UntersuchungID = 10;"
                           "UPDATE USchacht SET AuskleidungId = 6 WHERE UntersuchungID = 10;"),
            format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
        const int sections =
            projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = 10")).toInt();
        const int manholes =
            projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE UntersuchungID = 10")).toInt();
        ASSERT_GT(sections, 0);
        ASSERT_GT(manholes, 0);
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("ArtAuskleidung")), QStringList(manholes, QStringLiteral("6")));
        QStringList rows;
        for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                 QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 916 AND Fehlerbeschreibung "
                                "LIKE '%Auskleidung%'"));
             !rs->eof(); rs->moveNext())
            rows << rs->value(0).toString();
        ASSERT_EQ(rows.size(), sections);
        EXPECT_TRUE(rows.first().startsWith(QStringLiteral("Fehler: Die Auskleidung 'sonstige Auskleidung' der "
                                                           "Haltung/Leitung '")))
            << rows.first().toStdString();
        EXPECT_TRUE(rows.first().endsWith(
            QStringLiteral("hat keinen Kode der Referenzliste des Formats und wurde nicht exportiert!")));
    }
}

namespace {

const QString kRemark152 = QStringLiteral(
    "Nach dem Hochwasser im Februar: alle Haltungen des Nordhofs befahren, die Schächte von innen "
    "besichtigt, Wurzeleinwuchs und Ablagerungen vor Ort notiert");

// A survey of "Kaserne Nord" entered by hand, as the dialogs store it: a remark of 152 characters,
// no kind of order, a section whose observations have no position in the video, a manhole with one
// observation.
QString handEntered()
{
    const QStringList sql = {
        QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Bemerkung) "
                       "VALUES (13, 1, 'Hand', '2006', '%1')")
            .arg(kRemark152),
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma) "
                       "VALUES (21, 13, '2026-03-02 00:00:00', 'Eigenbetrieb')"),
        QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, "
                       "SchachtUnten, KnotenZulaufTypId, KnotenAblaufTypId) "
                       "VALUES (140, 13, 'H10', 1, 'S10', 'S11', 0, 0)"),
        QStringLiteral("INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) "
                       "VALUES (240, 140, 21, 'U')"),
        QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                       "VALUES (340, 240, 31114, 0)"),
        QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                       "VALUES (341, 240, 31160, 12.5)"),
        QStringLiteral("INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (440, 13, 'S10')"),
        QStringLiteral("INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) "
                       "VALUES (540, 440, 21)"),
        QStringLiteral("INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, "
                       "Stationierung) VALUES (840, 540, 530, 0.5)"),
    };
    return sql.join(QStringLiteral(";\n")) + QLatin1Char(';');
}

// The rows of the error log: number, table, record and text, one line each.
QStringList logRows()
{
    QStringList rows;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
             "SELECT Nummer, Tabellenname, DatensatzID, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
         !rs->eof(); rs->moveNext())
        rows << QStringLiteral("%1 %2 %3: %4")
                    .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                         rs->value(3).toString());
    return rows;
}

} // namespace

// The hand-entered survey exported as 2013-02: the remark is cut to the 100 characters of
// Beschreibung and the cut is logged; the order's kind and the position of each section
// observation, which the format requires and the project does not hold, are logged with their
// records; the check of the file against the shipped schema of 2013-02 finds what is missing and
// logs it with its place in the file; the result counts every row, so the export is not reported as
// faultless. The published schemas find nothing but what is logged as missing. As 2006-10, which
// files carry without the order's kind and without positions, only the cut is logged, and the file
// passes the shipped schema of its version.
TEST(Isybau2006Writer, AHandEnteredSurveyIsCutToThePublishedLengthsAndWhatItLacksIsLogged)
{
    ASSERT_EQ(kRemark152.size(), 152);
    const QString cut = QStringLiteral(
        "916 Untersuchung 13: Fehler: Der Text im Feld Bemerkung der Untersuchung 'Hand' ist länger als "
        "die 100 Zeichen des Elements Beschreibung und wurde gekürzt exportiert!");
    const QString missing =
        QStringLiteral("916 %1 %2: Fehler: Im Feld %3 %4 fehlt der Wert, den das Element %5 "
                       "im Format %6 verlangt; die Datei entspricht nicht dem Format!");
    bool publishedMissing = false;
    for (const int format : {2, 1}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        WriterProject project(handEntered(), format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("Hand")}, format);
        EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Beschreibung")), QStringList{kRemark152.left(100)});
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Kommentar")).value(1), kRemark152)
            << "the comment of the collective, which has no limit, keeps the whole remark";
        const QStringList rows = logRows();
        EXPECT_EQ(e.result, rows.size()) << rows.join(QLatin1Char('\n')).toStdString();
        const QString schema =
            testenv::programDir() + (format == 2 ? QStringLiteral("/Schema/1302-export.xsd")
                                                 : QStringLiteral("/Schema/0610-export.xsd"));
        if (format == 1) {
            EXPECT_EQ(rows, QStringList{cut});
            EXPECT_EQ(testenv::xmllintFindings(schema, e.path), QString());
            continue;
        }
        ASSERT_GE(rows.size(), 4) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(
            rows.mid(0, 4),
            (QStringList{
                cut,
                missing.arg(QStringLiteral("Untersuchung"), QStringLiteral("13"),
                            QStringLiteral("Auftragsart"), QStringLiteral("der Untersuchung 'Hand'"),
                            QStringLiteral("Auftragsart"), QStringLiteral("2013-02")),
                missing.arg(QStringLiteral("Inspektion"), QStringLiteral("340"), QStringLiteral("TmcStd"),
                            QStringLiteral("der Zustandsbeobachtung bei Station 0 der Haltung/Leitung 'H10'"),
                            QStringLiteral("Timecode, Frame oder Videozaehler"), QStringLiteral("2013-02")),
                missing.arg(
                    QStringLiteral("Inspektion"), QStringLiteral("341"), QStringLiteral("TmcStd"),
                    QStringLiteral("der Zustandsbeobachtung bei Station 12,5 der Haltung/Leitung 'H10'"),
                    QStringLiteral("Timecode, Frame oder Videozaehler"), QStringLiteral("2013-02"))}));
        // The check of the file: what the format misses, with the place in the file.
        const QStringList checked = rows.mid(4);
        EXPECT_EQ(checked.size(), 2) << checked.join(QLatin1Char('\n')).toStdString();
        for (const QString& row : checked)
            EXPECT_TRUE(row.startsWith(QStringLiteral("916 ")) &&
                        row.contains(QStringLiteral(
                            "Die Datei entspricht nicht dem Schema 1302-export.xsd ihres Formats")))
                << row.toStdString();
        EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [](const QString& r) {
            return r.contains(QStringLiteral("'Auftragsart'"));
        })) << checked.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(checked.begin(), checked.end(), [](const QString& r) {
            return r.contains(QStringLiteral("'Timecode'")) &&
                   r.contains(QStringLiteral("(an 2 Stellen der Datei)"));
        })) << checked.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(projtest::scalar(
                      QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 916 AND Quelle LIKE "
                                     "'Datei: %' AND ImZeile > 0"))
                      .toInt(),
                  2)
            << "each finding names its place in the file";
        // Without the published schemas at hand only their check is left out: the 2006-10 half
        // runs all the same.
        const QString published = testenv::publishedIsybauSchema();
        if (published.isEmpty()) {
            publishedMissing = true;
            continue;
        }
        QStringList findings =
            testenv::xmllintFindings(published, e.path).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        findings.removeIf([](const QString& l) { return l.endsWith(QStringLiteral("fails to validate")); });
        EXPECT_EQ(findings.size(), 3) << findings.join(QLatin1Char('\n')).toStdString();
        for (const QString& f : findings)
            EXPECT_TRUE(f.contains(QStringLiteral("}Auftragsart")) || f.contains(QStringLiteral("}Timecode")))
                << f.toStdString();
    }
    if (publishedMissing)
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
}

// A 2013-02 export of values that the format's lists or digits do not hold and that the writer
// writes as the project has them (a user number of six digits, a video counter of six digits,
// assessment numbers with decimals, renovation states of two letters): the check of the file
// against the shipped schema of 2013-02 logs each finding once, with its place in the file and the
// count of places, and the export is not faultless. With the values the format needs, the export of
// the same survey is faultless and the check logs nothing.
TEST(Isybau2006Writer, WhatTheSchemaOfTheFormatRefusesIsLoggedWithItsPlaceInTheFile)
{
    {
        WriterProject project;
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 2);
        const QStringList rows = logRows();
        EXPECT_GT(e.result, 0);
        EXPECT_EQ(e.result, rows.size()) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& r) {
            return r.startsWith(QStringLiteral("916 ")) && r.contains(QStringLiteral("'Zustaendigkeit'")) &&
                   r.contains(QStringLiteral("123456"));
        })) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(projtest::scalar(
                      QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 916 AND "
                                     "Fehlerbeschreibung LIKE '%Schema%' AND "
                                     "(ImZeile IS NULL OR ImZeile <= 0 OR Quelle NOT LIKE 'Datei: %')"))
                      .toInt(),
                  0);
    }
    WriterProject valid(QString(), 2);
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    const Export e = exportSurvey(valid, {QStringLiteral("U2006")}, 2);
    EXPECT_EQ(e.result, 0) << logRows().join(QLatin1Char('\n')).toStdString();
}

namespace {

// The text of a row that names a value the file lacks (Present), as logRows() gives it.
QString missingRow(const char* table, int32_t id, const char* field, const QString& what, const char* element,
                   int32_t format)
{
    return QStringLiteral("916 %1 %2: Fehler: Im Feld %3 %4 fehlt der Wert, den das Element %5 im Format %6 "
                          "verlangt; die Datei entspricht nicht dem Format!")
        .arg(QLatin1String(table))
        .arg(id)
        .arg(QLatin1String(field), what, QLatin1String(element),
             format == 1 ? QStringLiteral("2006-10") : QStringLiteral("2013-02"));
}

QString writeBefore(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

} // namespace

// A section without a node name (a section file with blank node columns leaves one) is listed as
// lacking it, in either format, and the rest of its run is written: its other node, its
// observations and its assessment. Nothing is shown, the complete file takes the place of the file
// before it, and its check names the element it lacks.
TEST(Isybau2006Writer, ASectionWithoutANodeNameIsListedAndTheRestOfItsRunWritten)
{
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        WriterProject project(QStringLiteral("UPDATE UHaltung SET SchachtUnten = NULL WHERE ID = 100;"
                                             "UPDATE UHaltung SET SchachtOben = NULL WHERE ID = 101;"),
                              format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        forms::ScopedFakeProgress progress;
        const QString path = writeBefore(tempFile(QStringLiteral("export.xml")), "vorher\r\n");
        Isybau2006Writer writer;
        const int32_t result = writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")},
                                             0, false, 0, format);
        EXPECT_TRUE(project.boxes().calls().isEmpty())
            << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
        const QStringList rows = logRows();
        EXPECT_EQ(result, rows.size()) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            rows.contains(missingRow("UHaltung", 100, "SchachtUnten",
                                     QStringLiteral("der Haltung/Leitung 'H1'"), "KnotenAblauf", format)))
            << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            rows.contains(missingRow("UHaltung", 101, "SchachtOben",
                                     QStringLiteral("der Haltung/Leitung 'H2'"), "KnotenZulauf", format)))
            << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QString& r) {
            return r.contains(QStringLiteral("entspricht nicht dem Schema")) &&
                   r.contains(QStringLiteral("Knoten"));
        })) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(xmllint(path), 0);
        EXPECT_EQ(elementTexts(path, QStringLiteral("KnotenZulauf")), QStringList{QStringLiteral("S1")});
        EXPECT_EQ(elementTexts(path, QStringLiteral("KnotenAblauf")), QStringList{QStringLiteral("S3")});
        EXPECT_EQ(elementTexts(path, QStringLiteral("Station")),
                  (QStringList{QStringLiteral("0.25"), QStringLiteral("5"), QStringLiteral("7.5"),
                               QStringLiteral("10")}));
        EXPECT_EQ(elementTexts(path, QStringLiteral("Bewertungsverfahren")).size(), 3); // H1, H2 and S1
        EXPECT_EQ(elementTexts(path, QStringLiteral("Filmname")), QStringList{QStringLiteral("Film 1")});
    }
}

// An export that fails (a section without a name cannot be written) says so once, however many
// sections fail, and leaves the file that was there before byte for byte, with nothing beside it.
TEST(Isybau2006Writer, AnExportThatFailsLeavesTheFileBeforeIt)
{
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        WriterProject project(QStringLiteral("UPDATE UHaltung SET Name = NULL WHERE ID IN (100, 101);"),
                              format);
        forms::ScopedFakeProgress progress;
        const QString path =
            writeBefore(tempFile(QStringLiteral("export.xml")), "die Datei vor dem Export\r\n");
        Isybau2006Writer writer;
        EXPECT_EQ(writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0,
                                format),
                  -1);
        const QStringList boxes = project.boxes().prompts();
        ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes.at(0).startsWith(QStringLiteral("Fehler in WriteHaltZustand()!\r\n")))
            << boxes.at(0).toStdString();
        EXPECT_EQ(writer.Failure(), boxes.at(0));
        EXPECT_EQ(readBytes(path), QByteArray("die Datei vor dem Export\r\n"));
        EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("export.xml")});
    }
}

// What a file lacks that the program's own import of it misses is listed in either format, with
// its record, as a value the format requires: a section without its kind (its Anlagentyp written
// empty), a run without its direction, a section observation without its station, an observation
// without its code. A run without a survey day gets the day of the export as its Inspektionsdatum
// and is listed as lacking its date. A survey without firm or place takes those of its survey day.
TEST(Isybau2006Writer, WhatTheFileLacksIsListedInEitherFormat)
{
    const struct {
        const char* what;
        const char* sql;
        const char* table;
        int32_t id;
        const char* field;
        const char* record;
        const char* element;
    } cases[] = {
        {"a section without its kind", "UPDATE UHaltung SET AnlagenTyp = NULL WHERE ID = 100;", "UHaltung",
         100, "AnlagenTyp", "der Haltung/Leitung 'H1'", "Anlagentyp"},
        {"a run without its direction", "UPDATE Zustand SET InspRichtung = NULL WHERE ID = 200;", "Zustand",
         200, "InspRichtung", "der Inspektion der Haltung/Leitung 'H1'", "Inspektionsrichtung"},
        {"an observation without its station", "UPDATE Inspektion SET Stationierung = NULL WHERE ID = 301;",
         "Inspektion", 301, "Stationierung", "der Zustandsbeobachtung ohne Station der Haltung/Leitung 'H1'",
         "Station"},
        {"a section observation without its code", "UPDATE Inspektion SET KuerzelID = NULL WHERE ID = 302;",
         "Inspektion", 302, "KuerzelID", "der Zustandsbeobachtung bei Station 7,5 der Haltung/Leitung 'H1'",
         "InspektionsKode"},
        {"a manhole observation without its code",
         "UPDATE Inspektion_Schacht SET Kuerzel_SchachtID = NULL WHERE ID = 801;", "Inspektion_Schacht", 801,
         "Kuerzel_SchachtID", "der Zustandsbeobachtung bei Station 1,5 des Schachts 'S1'", "InspektionsKode"},
    };
    for (const int format : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (format == 2 ? " 2013-02" : " 2006-10"));
            WriterProject project(QString::fromLatin1(c.sql), format);
            projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
            const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
            EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
            const QStringList rows = logRows();
            EXPECT_GT(e.result, 0);
            EXPECT_EQ(e.result, rows.size()) << rows.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(rows.contains(
                missingRow(c.table, c.id, c.field, QString::fromUtf8(c.record), c.element, format)))
                << rows.join(QLatin1Char('\n')).toStdString();
        }
        SCOPED_TRACE(format == 2 ? "a run without a survey day, 2013-02"
                                 : "a run without a survey day, 2006-10");
        WriterProject project(QStringLiteral("UPDATE Zustand SET UntersuchungstagID = NULL WHERE ID = 200;"),
                              format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
        const QStringList rows = logRows();
        EXPECT_EQ(e.result, rows.size()) << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(rows.contains(QStringLiteral("916 Zustand 200: Fehler: Im Feld UntersuchungstagID der "
                                                 "Inspektion der Haltung/Leitung 'H1' fehlt "
                                                 "der Untersuchungstag mit seinem Datum; als "
                                                 "Inspektionsdatum wurde der Tag des Exports geschrieben!")))
            << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Inspektionsdatum")).value(0),
                  QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// A survey entered by hand without firm and place: its order carries the firm and the place of its
// survey day (of the first that has them); the survey's own, where it has them, stay first.
TEST(Isybau2006Writer, ASurveyWithoutFirmAndPlaceTakesThoseOfItsSurveyDay)
{
    const struct {
        const char* what;
        const char* sql;
        const char* firm;
        const char* place;
    } cases[] = {
        {"the day's", "UPDATE Untersuchungstag SET Ort = 'Bonn' WHERE ID = 20;", "Kanal-TV", "Bonn"},
        {"the survey's",
         "UPDATE Untersuchungstag SET Ort = 'Bonn' WHERE ID = 20;"
         "UPDATE Untersuchung SET Auftragnehmer = 'Rohr AG', InspektionsOrt = 'Köln' WHERE ID = 10;",
         "Rohr AG", "Köln"},
    };
    for (const int format : {1, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (format == 2 ? " 2013-02" : " 2006-10"));
            WriterProject project(QString::fromUtf8(c.sql), format);
            const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
            EXPECT_EQ(elementTexts(e.path, QStringLiteral("Auftragnehmer")),
                      QStringList{QString::fromUtf8(c.firm)});
            EXPECT_EQ(elementTexts(e.path, QStringLiteral("Inspektionsort")),
                      QStringList{QString::fromUtf8(c.place)});
        }
    }
}

// The export of one survey writes what the survey holds, whatever else the project holds: the
// survey U2006 of "Kaserne Nord" beside another survey of the property whose section, manhole, run
// and observation ids lie between its own and whose objects carry the same names (a film object
// of U2006's film that names such a section is left out), and beside the survey of the same name of
// "Depot Süd", gives the same file and the same logged rows as in a project of that survey alone,
// in either format. A run that names the day of another survey has that day's date.
TEST(Isybau2006Writer, ASurveyIsWrittenAsInAProjectOfItAlone)
{
    const QString others = QStringLiteral(
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
        "  VALUES (102, 11, 'H1', 1, 'S1', 'S2');"
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
        "  VALUES (99, 11, 'A0', 1, 'S0', 'S1');"
        "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (202, 102, 22, 'U');"
        "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (199, 99, 22, 'O');"
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (304, 202, 15011, 1.5);"
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (299, 199, 15011, 0);"
        "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (401, 11, 'S1');"
        "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (499, 401, 22);"
        "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung) "
        "  VALUES (799, 499, 413, 0.5);"
        "INSERT INTO Film (Id, UntersuchungID, FilmName, Filmpfad, Videoablagereferenz) "
        "  VALUES (599, 11, 'Film 0', '/videos/f0.mpg', 'V0');"
        "INSERT INTO FilmOffsets (Id, FilmId, TcFrameNr, MPEGFrameNr) VALUES (699, 599, 1, 2);"
        "INSERT INTO FilmObjekt (Id, FilmId, UHaltungID, Name, Typ, InspRichtung) VALUES (709, 599, 101, "
        "'H2', 1, 'U');"
        "INSERT INTO FilmObjekt (Id, FilmId, UHaltungID, Name, Typ, InspRichtung) VALUES (712, 600, 102, "
        "'H1', 1, 'U');");
    const QString alone = QStringLiteral("DELETE FROM Untersuchung WHERE ID <> 10;");
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        QByteArray bytes[2];
        int32_t results[2] = {0, 0};
        QStringList rows[2];
        for (int k = 0; k < 2; ++k) {
            WriterProject project(others + (k == 1 ? alone : QString()), format);
            ASSERT_EQ(
                projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID <> 10"))
                    .toInt(),
                k == 1 ? 0 : 4);
            projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
            const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
            results[k] = e.result;
            bytes[k] = readBytes(e.path);
            rows[k] = projtest::fehlerTexte();
            EXPECT_EQ(xmllint(e.path), 0);
        }
        EXPECT_FALSE(bytes[0].isEmpty());
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(bytes[0], bytes[1]);
        EXPECT_EQ(rows[0], rows[1]);
        const QString path = writeTemp(QStringLiteral("export.xml"), QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes[0]);
        file.close();
        EXPECT_EQ(elementTexts(path, QStringLiteral("Objektbezeichnung")),
                  (QStringList{QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("S1"),
                               QStringLiteral("H1")})); // the film object 710 alone
        EXPECT_EQ(elementTexts(path, QStringLiteral("Filmname")), QStringList{QStringLiteral("Film 1")});
    }

    // The day of another survey.
    WriterProject project(others +
                          QStringLiteral("UPDATE Zustand SET UntersuchungstagID = 22 WHERE ID = 201;"));
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Inspektionsdatum")),
              (QStringList{QStringLiteral("2024-03-04"), QStringLiteral("2024-04-08"),
                           QStringLiteral("2024-03-04")}));
}

// An edit still pending in the program's shared recordset of the sections (a record window's) is in
// the file: the export saves it before it reads the survey's rows.
TEST(Isybau2006Writer, AnEditPendingInTheSharedSectionsIsInTheFile)
{
    WriterProject project;
    TabUHaltung sections;
    ASSERT_TRUE(sections.FindById(100));
    sections.setValue(QStringLiteral("Strasse"), QStringLiteral("Neue Straße"));
    ASSERT_NE(sections.Recordset()->editMode(), ado::adEditNone);
    const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 1);
    ASSERT_EQ(e.result, 0) << e.boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(elementTexts(e.path, QStringLiteral("Strassenname")),
              (QStringList{QStringLiteral("Neue Straße")}));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Strasse FROM UHaltung WHERE ID = 100")).toString(),
              QStringLiteral("Neue Straße"));
}

// The format 2013-02 holds the temperature of a run in whole degrees (an integer of two digits): a
// temperature with decimals is written rounded, halves to even, and listed (916) with its run, its
// value and what the file holds, so that the export is not faultless; a whole temperature goes out
// as it is, and a file of 2006-10 keeps the decimals.
TEST(Isybau2006Writer, ATemperatureWithDecimalsIsRoundedIn2013AndListed)
{
    const struct {
        const char* stored;
        int format;
        const char* written;
        const char* listed; // the value in the row's text; none: nothing listed
    } cases[] = {
        {"7.5", 2, "8", "7,5"},      {"6.5", 2, "6", "6,5"}, {"-2.5", 2, "-2", "-2,5"},
        {"12.25", 2, "12", "12,25"}, {"8", 2, "8", nullptr}, {"7.5", 1, "7.5", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + (c.format == 2 ? " 2013-02" : " 2006-10"));
        WriterProject project(
            QStringLiteral("UPDATE Zustand SET Temperatur = %1 WHERE ID = 200;").arg(QLatin1String(c.stored)),
            c.format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, c.format);
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Temperatur")), QStringList{QLatin1String(c.written)});
        const QStringList rows = logRows();
        const QStringList expected =
            c.listed
                ? QStringList{QStringLiteral("916 Zustand 200: Fehler: Der Wert %1 im Feld Temperatur der "
                                             "Inspektion der Haltung/Leitung 'H1' hat Nachkommastellen, die "
                                             "das Element Temperatur im Format 2013-02 nicht hält, und wurde "
                                             "gerundet als %2 exportiert!")
                                  .arg(QLatin1String(c.listed), QLatin1String(c.written))}
                : QStringList();
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(e.result, rows.size());
    }
}

// A character outside the Basic Multilingual Plane (an emoji, held in two UTF-16 halves) is one
// character of an element's length, as the schemas count it: a name of the element's 30 characters
// and a street of its 40 that end on one go out whole (as the character's reference) and nothing is
// listed; a name of 31 characters whose 30th is one is cut to its first 30, that character whole,
// and the cut is listed. Either file is one of its format.
TEST(Isybau2006Writer, ACharacterOutsideTheBasicPlaneIsOneCharacterOfItsElement)
{
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString name = QStringLiteral("H1-") + QString(26, QLatin1Char('x')) + smile;
    const QString street = QString(39, QLatin1Char('s')) + smile;
    const QString cut = QStringLiteral("H2-") + QString(26, QLatin1Char('x')) + smile;
    ASSERT_EQ(name.size(), 31);
    for (const int format : {1, 2}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        WriterProject project(QStringLiteral("UPDATE UHaltung SET Name = '%1', Strasse = '%2' WHERE ID = 100;"
                                             "UPDATE UHaltung SET Name = '%3y' WHERE ID = 101;")
                                  .arg(name, street, cut),
                              format);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, format);
        EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Objektbezeichnung")).mid(0, 2),
                  (QStringList{name, cut}));
        EXPECT_EQ(elementTexts(e.path, QStringLiteral("Strassenname")).value(0), street);
        EXPECT_FALSE(readBytes(e.path).contains("&#xFFFD;"));
        const QStringList rows = logRows();
        EXPECT_EQ(rows, QStringList{QStringLiteral("916 UHaltung 101: Fehler: Der Text im Feld Name der "
                                                   "Haltung/Leitung '%1y' ist länger als die 30 Zeichen des "
                                                   "Elements Objektbezeichnung und wurde gekürzt exportiert!")
                                        .arg(cut)});
        EXPECT_EQ(e.result, rows.size());
        EXPECT_EQ(schemaError(e.path), QString());
    }
}

namespace {

// The rows the check of the file logged: their text, line and column.
QStringList checkRows()
{
    QStringList rows;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
             QStringLiteral("SELECT Fehlerbeschreibung, ImZeile, ImSpalte FROM FehlerLog WHERE Nummer = 916 "
                            "AND Quelle LIKE 'Datei: %' ORDER BY ID"));
         !rs->eof(); rs->moveNext())
        rows << QStringLiteral("%1:%2 %3")
                    .arg(rs->value(1).toString(), rs->value(2).toString(), rs->value(0).toString());
    return rows;
}

// What the validator finds in the finished file, as the check's rows list it: one row for each
// text, at its first place and with the count of its places, in the order of the findings.
QStringList findingsOfTheFile(const QString& path, const QString& schema)
{
    QString findings;
    exchange::ValidateXmlFile(path, schema, &findings);
    static const QRegularExpression place(QStringLiteral("^Zeile (\\d+), Spalte (\\d+): (.*)$"));
    QStringList texts;
    QHash<QString, QPair<QString, int>> first; // by text: its place, its count
    for (const QString& line : findings.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = place.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        auto& f = first[m.captured(3)];
        if (f.second++ == 0) {
            f.first = m.captured(1) + QLatin1Char(':') + m.captured(2);
            texts << m.captured(3);
        }
    }
    QStringList rows;
    for (const QString& text : texts)
        rows << QStringLiteral("%1 Fehler: Die Datei entspricht nicht dem Schema %2 ihres Formats: %3%4")
                    .arg(first[text].first, schema, text,
                         first[text].second > 1
                             ? QStringLiteral(" (an %1 Stellen der Datei)").arg(first[text].second)
                             : QString());
    return rows;
}

// The program folder of the build, or one of a test's own while it lives.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString& folder) { app::setProgramFolder(folder); }
    ~ProgramFolder() { app::setProgramFolder(testenv::programDir()); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
};

} // namespace

// The check of the document while it is written lists what the validator finds in the finished
// file, row for row, with the same texts, lines and columns: exports with what the schemas of
// 2013-02 and 2006-10 refuse (values the format's lists or digits do not hold, what 2013-02
// requires and the hand-entered survey lacks, sections without a node).
TEST(Isybau2006Writer, TheCheckWhileWritingListsWhatTheValidatorFindsInTheFinishedFile)
{
    const struct {
        const char* what;
        QString sql;
        int format;
        const char* survey;
    } cases[] = {
        {"values the format does not hold", QString(), 2, "U2006"},
        {"values the format requires", handEntered(), 2, "Hand"},
        {"sections without a node, 2013-02",
         QStringLiteral("UPDATE UHaltung SET SchachtUnten = NULL WHERE ID = 100;"
                        "UPDATE UHaltung SET SchachtOben = NULL WHERE ID = 101;"),
         2, "U2006"},
        {"sections without a node, 2006-10",
         QStringLiteral("UPDATE UHaltung SET SchachtUnten = NULL WHERE ID = 100;"
                        "UPDATE UHaltung SET SchachtOben = NULL WHERE ID = 101;"),
         1, "U2006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriterProject project(c.sql, 1);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const Export e = exportSurvey(project, {QLatin1String(c.survey)}, c.format);
        EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
        const QStringList expected = findingsOfTheFile(e.path, Isybau2006Writer::SchemaOf(c.format));
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(checkRows(), expected);
        EXPECT_EQ(e.result, logRows().size());
    }
}

// A validator that fails ends neither the export nor the program: killed before it has read a
// byte, its check is listed as refused without a reason; one that is not there, as not made. The
// file is written whole all the same, the bytes the export with the validator writes, and takes
// the target's place.
TEST(Isybau2006Writer, AValidatorThatFailsEndsNeitherTheExportNorTheProgram)
{
    WriterProject project(QString(), 2);
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    const Export checked = exportSurvey(project, {QStringLiteral("U2006")}, 2);
    ASSERT_EQ(checked.result, 0) << logRows().join(QLatin1Char('\n')).toStdString();
    const QByteArray bytes = readBytes(checked.path);

    const QDir killed(testenv::makeTempSubdir(QStringLiteral("killed-validator")));
    {
        QFile f(killed.filePath(QStringLiteral("FqValidXml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nkill -9 $$\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString missing = testenv::makeTempSubdir(QStringLiteral("no-validator"));
    const struct {
        const char* what;
        QString folder;
        QString row;
    } cases[] = {
        {"killed", killed.path(),
         QStringLiteral(
             "0:0 Fehler: Die Datei entspricht nicht dem Schema 1302-export.xsd ihres Formats: Das "
             "Prüfprogramm hat keinen Grund genannt.")},
        {"missing", missing,
         QStringLiteral("0:0 Fehler: Die Datei wurde nicht gegen das Schema 1302-export.xsd ihres Formats "
                        "geprüft: ") +
             exchange::ValidatorNotStartedText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const ProgramFolder folder(c.folder);
        const Export e = exportSurvey(project, {QStringLiteral("U2006")}, 2);
        EXPECT_TRUE(e.boxes.isEmpty()) << e.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(e.result, 1);
        EXPECT_EQ(checkRows(), QStringList{c.row});
        EXPECT_EQ(readBytes(e.path), bytes);
    }
}
