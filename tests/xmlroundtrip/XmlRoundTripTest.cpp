// The round trip of the sample project through the ISYBAU XML condition-data files, as a user makes
// it from the main window: every survey exported through Datei > Export in one format, Datei > Neu
// (a project made from the template), every file imported through Datei > Import; the two project
// files then hold the same rows, table by table, over every column the format carries. The columns
// it does not carry are listed below with the reason; the test prints them.
//
// The 2013-02 export of the sample is also checked with xmllint against the shipped schema and,
// when they are at hand (the shared reference material beside the source tree, see
// testenv::sharedReference), against the published schemas of the format.
#include "ProjectCompare.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "dialogs/frmIsybau2006Export.h"
#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "mainwindow/frmMain.h"

#include "controls/FqControls.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "errors/ErrorFormManager.h"
#include "graphicdialogs/GraphicDialogs.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "xml/XmlDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

using namespace coretest;
using Main = mainwindow::frmMain;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kProperty = QStringLiteral("Beispiel-Liegenschaft");
const QStringList kSurveys = {QStringLiteral("Untersuchung 1996"), QStringLiteral("Untersuchung 2001"),
                              QStringLiteral("Untersuchung 2006")};

// While it lives, every modal dialog that opens is handed to the handler of its kind (by cast);
// a dialog without a handler is rejected.
class DialogDriver {
public:
    using Handler = std::function<bool(QDialog&)>; // true when it took the dialog
    explicit DialogDriver(QList<Handler> handlers) : m_handlers(std::move(handlers))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog == m_last)
                return;
            m_last = dialog;
            seen.append(dialog->windowTitle());
            for (const Handler& h : m_handlers)
                if (h(*dialog))
                    return;
            dialog->reject();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QList<Handler> m_handlers;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

template <class D> DialogDriver::Handler on(std::function<void(D&)> act)
{
    return [act](QDialog& d) {
        auto* typed = dynamic_cast<D*>(&d);
        if (typed)
            act(*typed);
        return typed != nullptr;
    };
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The program with its main window, the sample opened.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory = mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new Main(); });
        graphicdialogs::registerGraphicDialogs();
        registerFqControls(); // the rows of the error list
    }
    void TearDown() override
    {
        m_program.reset();
        mainprogram::setMainWindowFactory(m_factory);
    }

    Main* open(const QString& file)
    {
        m_program = std::make_unique<ProgramScope>(true);
        QString path = file;
        forms::ScopedFakeProgress progress;
        EXPECT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
        QApplication::processEvents();
        return dynamic_cast<Main*>(m_program->main());
    }
    ProgramScope& program() { return *m_program; }

    // Datei > Export > ISYBAU 2006/2013 Zustandsdaten of one survey into the file.
    void exportSurvey(Main* w, const QString& survey, const QString& file, int format,
                      const QString& property = kProperty)
    {
        DialogDriver driver({on<frmIsybau2006Export>([&](frmIsybau2006Export& d) {
            d.Datei->setText(file);
            d.Liegenschaft->setEditText(property);
            d.Untersuchung->setCurrentIndex(d.Untersuchung->findText(survey));
            d.cmdFormat->setCurrentIndex(format - 1);
            d.OKButton->click();
        })});
        w->exportItems.value(QStringLiteral("export2006"))->trigger();
        EXPECT_EQ(driver.seen.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }

    // Datei > Import > ISYBAU 2006/2013 Zustandsdaten of the file: its collective and order into
    // the property and the survey the file names.
    void importFile(Main* w, const QString& file)
    {
        DialogDriver driver({on<frmIsybau2006ZustandImport>([&](frmIsybau2006ZustandImport& d) {
            d.Datei->setText(file);
            d.ReadFile(file);
            if (d.cmbZustandkollektive->count() > 0)
                choose(d.cmbZustandkollektive, 0);
            if (d.cmbAuftraege->count() > 0)
                choose(d.cmbAuftraege, 0);
            d.OKButton->click();
        })});
        program().boxes().script({forms::vbNo}); // no check after the import
        w->importItems.value(QStringLiteral("import2006Zu"))->trigger();
        EXPECT_EQ(driver.seen.size(), 1);
    }

    // Datei > Import > ISYBAU 2006/2013 Stammdaten of the file: its first collective into the
    // sections and manholes of the property and survey.
    void importMasterFile(Main* w, const QString& file, const QString& property, const QString& survey)
    {
        DialogDriver driver({on<frmIsybau2006StammImport>([&](frmIsybau2006StammImport& d) {
            d.Datei->setText(file);
            d.ReadFile(file);
            if (d.cmbStammkollektive->count() > 0)
                choose(d.cmbStammkollektive, 0);
            d.Liegenschaft->setEditText(property);
            d.Untersuchung->setEditText(survey);
            d.OKButton->click();
        })});
        program().boxes().script({forms::vbNo}); // no check after the import
        w->importItems.value(QStringLiteral("import2006St"))->trigger();
        EXPECT_EQ(driver.seen.size(), 1);
    }

    // Datei > Neu: a new project of the template in the file.
    void newProject(Main* w, const QString& file)
    {
        forms::FileDialogScript dialogs;
        dialogs.script(file);
        DialogDriver driver({}); // the project header dialog of a new project: closed
        w->mnuDateiNeu->trigger();
        EXPECT_TRUE(catalogue().connectionString().contains(QFileInfo(file).fileName()))
            << catalogue().connectionString().toStdString();
    }

    // The whole round trip in one format; the file of the new project.
    QString roundTrip(int format, const QString& sample, QStringList& files)
    {
        Main* w = open(sample);
        const QString folder = testenv::makeTempSubdir(QStringLiteral("xml-roundtrip-%1").arg(format));
        {
            forms::ScopedFakeProgress progress;
            for (int i = 0; i < kSurveys.size(); ++i) {
                files << QDir(folder).filePath(QStringLiteral("survey%1.xml").arg(i + 1));
                exportSurvey(w, kSurveys.at(i), files.last(), format);
            }
        }
        const QString target = QDir(folder).filePath(QStringLiteral("Neu.fq7"));
        {
            forms::FileDialogScript dialogs;
            dialogs.script(target);
            DialogDriver driver({}); // the project header dialog of a new project: closed
            w->mnuDateiNeu->trigger();
        }
        EXPECT_TRUE(catalogue().connectionString().contains(QStringLiteral("Neu.fq7")))
            << catalogue().connectionString().toStdString();
        {
            forms::ScopedFakeProgress progress;
            for (const QString& file : files)
                importFile(w, file);
        }
        modDBUtil::CloseProjectDb(false, false);
        return target;
    }

private:
    std::function<BasicMainWindow*()> m_factory;
    std::unique_ptr<ProgramScope> m_program;
};

// ---- What is compared ------------------------------------------------------------------------

using projcompare::skip;
using projcompare::Skipped;
using projcompare::Table;

const QString kKeys = QStringLiteral("the row's own key and the keys of its parents differ between two "
                                     "projects: the rows are matched by the names of the key instead");
const QString kImport = QStringLiteral("written by the import itself (its time, its import row, the check)");

QString surveyOf(const char* column)
{
    return QStringLiteral("(SELECT U.Name FROM Untersuchung U WHERE U.ID = T.%1)").arg(QLatin1String(column));
}
const QString kSectionKey =
    QStringLiteral("(SELECT U.Name || '/' || H.Name FROM UHaltung H JOIN Untersuchung U "
                   "ON U.ID = H.UntersuchungID WHERE H.ID = T.UHaltungID)");
const QString kRunKey =
    QStringLiteral("(SELECT U.Name || '/' || H.Name || '/' || Z.InspRichtung FROM Zustand Z "
                   "JOIN UHaltung H ON H.ID = Z.UHaltungID JOIN Untersuchung U ON U.ID = "
                   "H.UntersuchungID WHERE Z.ID = T.ZustandID)");
const QString kManholeKey =
    QStringLiteral("(SELECT U.Name || '/' || S.Name FROM USchacht S JOIN Untersuchung U "
                   "ON U.ID = S.UntersuchungID WHERE S.ID = T.USchachtID)");
const QString kManholeRunKey = QStringLiteral(
    "(SELECT U.Name || '/' || S.Name FROM Zustand_Schacht Z JOIN USchacht S ON S.ID = "
    "Z.USchachtID JOIN Untersuchung U ON U.ID = S.UntersuchungID WHERE Z.ID = T.Zustand_SchachtID)");
const QString kFilmKey = QStringLiteral("(SELECT U.Name || '/' || F.FilmName FROM Film F JOIN Untersuchung U "
                                        "ON U.ID = F.UntersuchungID WHERE F.ID = T.FilmId)");

// The columns of the condition-data format that it carries (or not), table by table. format 1 is
// "2006-10", 2 "2013-02". Where the format holds less than the column (the time of day of a
// date and time, the whole degrees of 2013-02) the column is skipped with its reason and compared
// as far as the format holds it, in a second entry of its table.
std::vector<Table> tables(int format)
{
    const QString notCarried = QStringLiteral("not carried by the condition-data format");
    const QString masterData =
        QStringLiteral("master data: the condition-data format does not carry it (a master-data "
                       "collective, Stammdatenkollektiv, would)");
    const QString timeOfDay = QStringLiteral("the format holds the time of day only (the day is the survey "
                                             "day's): compared by its time of day");
    const QString positionKind = QStringLiteral(
        "a time code without a kind (Null) is written as a time code and read back as one (1): compared "
        "with Null taken as 1 where the observation has a time code");
    const QString positionExpression =
        QStringLiteral("CASE WHEN T.ArtPosition IS NULL AND (T.TmcStd IS NOT NULL OR T.TmcMin IS NOT NULL OR "
                       "T.TmcSec IS NOT "
                       "NULL OR T.TmcVollHalb IS NOT NULL) THEN 1 ELSE T.ArtPosition END");
    const QList<Skipped> run = skip({QStringLiteral("Uhrzeit")}, timeOfDay);
    const QList<Skipped> runInFile =
        skip({QStringLiteral("UnterArt")},
             QStringLiteral("the format knows four inspection methods: the project's TV methods "
                            "come back as TV inspection (0), those from the manhole as the zoom "
                            "camera (5); compared in those classes")) +
        (format == 2 ? skip({QStringLiteral("Temperatur")},
                            QStringLiteral("2013-02 holds whole degrees: compared to half a degree"))
                     : QList<Skipped>());
    const QString methodClass =
        QStringLiteral("CASE T.UnterArt WHEN 2 THEN 0 WHEN 3 THEN 0 WHEN 4 THEN 5 ELSE T.UnterArt END");
    const QString sectionKey = surveyOf("UntersuchungID") + QStringLiteral(" || '/' || T.Name");
    const QString runKey = kSectionKey + QStringLiteral(" || '/' || T.InspRichtung");
    std::vector<Table> t = {
        {.name = QStringLiteral("Liegenschaft"),
         .key = QStringLiteral("T.Liegenschaft"),
         .skipped = skip({QStringLiteral("ID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                          QStringLiteral("ImportID")},
                         kImport) +
                    skip({QStringLiteral("ErstDatum")},
                         QStringLiteral("the file's Erstellungsdatum: the day of the export")) +
                    skip({QStringLiteral("VersionsNr"), QStringLiteral("Nutzer")}, notCarried)},
        {.name = QStringLiteral("Untersuchung"),
         .key = QStringLiteral("T.Name"),
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("LiegenID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                          QStringLiteral("ImportID")},
                         kImport) +
                    skip({QStringLiteral("Auftragskennung")},
                         QStringLiteral("the file numbers its orders: the export gives the survey its "
                                        "place in the list")) +
                    (format == 2 ? skip({QStringLiteral("Kodierung")},
                                        QStringLiteral("2013-02 names the codes of ISYBAU 2006 by coding "
                                                       "system 7 (2006-10 by 2): compared so"))
                                 : QList<Skipped>())},
        {.name = QStringLiteral("UHaltung"),
         .key = sectionKey,
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("UntersuchungID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                          QStringLiteral("ImportID")},
                         kImport) +
                    skip({QStringLiteral("Laenge"), QStringLiteral("LaengenTyp"), QStringLiteral("MediumID"),
                          QStringLiteral("SchutzzoneID"), QStringLiteral("UntergrundID"),
                          QStringLiteral("GrundwasserstandID")},
                         masterData)},
        {.name = QStringLiteral("Zustand"),
         .key = runKey,
         .skipped =
             skip({QStringLiteral("ID"), QStringLiteral("UHaltungID"), QStringLiteral("UntersuchungstagID")},
                  kKeys) +
             skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                   QStringLiteral("ImportID")},
                  kImport) +
             run + runInFile},
        {.name = QStringLiteral("Zustand"), .key = runKey, .columns = {QStringLiteral("time(T.Uhrzeit)")}},
        {.name = QStringLiteral("Inspektion"),
         .key = kRunKey,
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("ZustandID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                          QStringLiteral("ImportID")},
                         kImport) +
                    skip({QStringLiteral("ArtPosition")}, positionKind)},
        {.name = QStringLiteral("Inspektion"), .key = kRunKey, .columns = {positionExpression}},
        {.name = QStringLiteral("USchacht"),
         .key = sectionKey,
         .skipped =
             skip({QStringLiteral("ID"), QStringLiteral("UntersuchungID")}, kKeys) +
             skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                   QStringLiteral("ImportID")},
                  kImport) +
             skip({QStringLiteral("Schachttiefe"), QStringLiteral("KanalartID"), QStringLiteral("MaterialID"),
                   QStringLiteral("MediumID"), QStringLiteral("SchutzzoneID"), QStringLiteral("UntergrundID"),
                   QStringLiteral("GrundwasserstandID")},
                  masterData)},
        {.name = QStringLiteral("Zustand_Schacht"),
         .key = kManholeKey,
         .skipped =
             skip({QStringLiteral("ID"), QStringLiteral("USchachtID"), QStringLiteral("UntersuchungstagID")},
                  kKeys) +
             skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                   QStringLiteral("ImportID")},
                  kImport) +
             run + runInFile},
        {.name = QStringLiteral("Zustand_Schacht"),
         .key = kManholeKey,
         .columns = {QStringLiteral("time(T.Uhrzeit)")}},
        {.name = QStringLiteral("Inspektion_Schacht"),
         .key = kManholeRunKey,
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("Zustand_SchachtID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK"),
                          QStringLiteral("ImportID")},
                         kImport) +
                    skip({QStringLiteral("ArtPosition")}, positionKind)},
        {.name = QStringLiteral("Inspektion_Schacht"),
         .key = kManholeRunKey,
         .columns = {positionExpression}},
        {.name = QStringLiteral("Untersuchungstag"),
         .key = surveyOf("UntersuchungID") + QStringLiteral(" || '/' || T.UtagDatum"),
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("UntersuchungID")}, kKeys) +
                    skip({QStringLiteral("AenderungDatum"), QStringLiteral("DatensatzOK")}, kImport)},
        {.name = QStringLiteral("Film"),
         .key = surveyOf("UntersuchungID") + QStringLiteral(" || '/' || T.FilmName"),
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("UntersuchungID")}, kKeys) +
                    skip({QStringLiteral("ImportID")}, kImport)},
        {.name = QStringLiteral("FilmObjekt"),
         .key = kFilmKey + QStringLiteral(" || '/' || T.Name || '/' || T.InspRichtung"),
         .skipped =
             skip({QStringLiteral("ID"), QStringLiteral("FilmId"), QStringLiteral("UHaltungID")}, kKeys)},
        {.name = QStringLiteral("FilmOffsets"),
         .key = kFilmKey,
         .skipped = skip({QStringLiteral("ID"), QStringLiteral("FilmId")}, kKeys)},
    };
    for (const auto& [table, key] : {std::pair{QStringLiteral("Zustand"), runKey},
                                     std::pair{QStringLiteral("Zustand_Schacht"), kManholeKey}})
        t.push_back({.name = table, .key = key, .columns = {methodClass}});
    if (format == 2) {
        t.push_back({.name = QStringLiteral("Untersuchung"),
                     .key = QStringLiteral("T.Name"),
                     .columns = {QStringLiteral("CASE WHEN T.Kodierung = 2 THEN 7 ELSE T.Kodierung END")}});
        for (const auto& [table, key] : {std::pair{QStringLiteral("Zustand"), runKey},
                                         std::pair{QStringLiteral("Zustand_Schacht"), kManholeKey}}) {
            t.push_back(
                {.name = table, .key = key, .columns = {QStringLiteral("T.Temperatur")}, .tolerance = 0.5});
        }
    }
    return t;
}

} // namespace

TEST_F(RoundTrip, Isybau2006ThroughTheMenusBringsBackEveryColumnTheFormatCarries)
{
    const QString sample = copyTo(sampleFile(), QStringLiteral("Beispiel.fq7"));
    QStringList files;
    const QString imported = roundTrip(1, sample, files);
    std::cout << projcompare::skippedColumns(tables(1)).join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_TRUE(projcompare::sameTables(sample, imported, tables(1)));
}

TEST_F(RoundTrip, Isybau2013ThroughTheMenusBringsBackEveryColumnTheFormatCarries)
{
    const QString sample = copyTo(sampleFile(), QStringLiteral("Beispiel.fq7"));
    QStringList files;
    const QString imported = roundTrip(2, sample, files);
    std::cout << projcompare::skippedColumns(tables(2)).join(QLatin1Char('\n')).toStdString() << std::endl;
    EXPECT_TRUE(projcompare::sameTables(sample, imported, tables(2)));

    // Every survey's export passes the shipped schemas of its version (of the import and of the
    // export) and the published schemas of the format.
    for (const QString& file : files) {
        EXPECT_EQ(testenv::xmllintFindings(
                      testenv::programDir() + QStringLiteral("/Schema/1302-metadaten.xsd"), file),
                  QString());
        EXPECT_EQ(
            testenv::xmllintFindings(testenv::programDir() + QStringLiteral("/Schema/1302-export.xsd"), file),
            QString());
    }
    const QString published = testenv::publishedIsybauSchema();
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    ASSERT_EQ(files.size(), kSurveys.size());
    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ(testenv::xmllintFindings(published, files.at(i)), QString())
            << kSurveys.at(i).toStdString();
}

namespace {

// The rows of the error log of the open project, one text each.
QStringList logRows()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows << rs->value(0).toString() + QStringLiteral(": ") + rs->value(1).toString();
    return rows;
}

// A file's bytes with the export's day masked: the lines of Erstellungsdatum and
// Bearbeitungsstand, which carry the day of the export.
QByteArray withoutExportDay(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QByteArray bytes = f.readAll();
    static const QRegularExpression day(QStringLiteral("<(Erstellungsdatum|Bearbeitungsstand)>[^<]*</"));
    return QString::fromLatin1(bytes).replace(day, QStringLiteral("<\\1>(Tag des Exports)</")).toLatin1();
}

} // namespace

// The fixture that holds a section or manhole for every code of every published list the readers
// map, imported through Datei > Import (condition and master data) into a new project: nothing is
// refused or logged. Exported through Datei > Export as 2013-02, the file passes the shipped and the
// published schemas; imported into another new project, every column the format carries comes back;
// that project's export is the first one's byte for byte, but for the day of the export.
TEST_F(RoundTrip, EveryPublishedCodeThroughTheMenusComesBackAndASecondExportIsTheSame)
{
    const QString property = QStringLiteral("Kaserne Ost");
    const QString survey = QStringLiteral("Juni");
    const QString fixture = testenv::fixture(QStringLiteral("isybau2006/codes.xml"));
    const QString folder = testenv::makeTempSubdir(QStringLiteral("xml-codes"));
    const QString first = QDir(folder).filePath(QStringLiteral("Codes.fq7"));
    const QString second = QDir(folder).filePath(QStringLiteral("Zurueck.fq7"));
    const QString firstExport = QDir(folder).filePath(QStringLiteral("codes1.xml"));
    const QString secondExport = QDir(folder).filePath(QStringLiteral("codes2.xml"));
    const QString export2006 = QDir(folder).filePath(QStringLiteral("codes2006.xml"));

    Main* w = open(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    newProject(w, first);
    {
        forms::ScopedFakeProgress progress;
        importFile(w, fixture);
        importMasterFile(w, fixture, property, survey);
    }
    EXPECT_EQ(logRows(), QStringList()) << "nothing of the fixture is refused or dropped";
    const auto count = [](const char* sql) {
        return basic::CLng(catalogue().connFQ()->execute(QString::fromLatin1(sql))->value(0));
    };
    EXPECT_EQ(count("SELECT COUNT(*) FROM Inspektion") + count("SELECT COUNT(*) FROM Inspektion_Schacht"), 430)
        << "an observation of every object";
    EXPECT_EQ(count("SELECT COUNT(*) FROM UHaltung WHERE MediumID IS NOT NULL") +
                  count("SELECT COUNT(*) FROM USchacht WHERE MediumID IS NOT NULL"),
              18)
        << "the master data of the nine media, of sections and of manholes";
    EXPECT_TRUE(program().boxes().prompts().contains(QStringLiteral("Import fehlerfrei durchgeführt")))
        << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    {
        forms::ScopedFakeProgress progress;
        program().boxes().clear();
        exportSurvey(w, survey, firstExport, 2, property);
        EXPECT_TRUE(program().boxes().prompts().contains(QStringLiteral("Export fehlerfrei durchgeführt")))
            << program().boxes().prompts().join(QLatin1Char('|')).toStdString() << "\n"
            << logRows().join(QLatin1Char('\n')).toStdString();
        // As 2006-10 too: a file of its version, faultless.
        program().boxes().clear();
        exportSurvey(w, survey, export2006, 1, property);
        EXPECT_TRUE(program().boxes().prompts().contains(QStringLiteral("Export fehlerfrei durchgeführt")))
            << program().boxes().prompts().join(QLatin1Char('|')).toStdString() << "\n"
            << logRows().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(testenv::xmllintFindings(testenv::programDir() + QStringLiteral("/Schema/0610-export.xsd"),
                                       export2006),
              QString());
    newProject(w, second);
    {
        forms::ScopedFakeProgress progress;
        importFile(w, firstExport);
    }
    EXPECT_EQ(logRows(), QStringList()) << "nothing of the export is refused or dropped";
    {
        forms::ScopedFakeProgress progress;
        exportSurvey(w, survey, secondExport, 2, property);
    }
    modDBUtil::CloseProjectDb(false, false);

    // The sample's round trip writes its observations in the order it read them; the fixture's are
    // in the order of its lists, the export's in the order of the names.
    std::vector<Table> compared = tables(2);
    for (Table& t : compared)
        if (t.name == QLatin1String("Inspektion") && t.columns.isEmpty())
            t.skipped += skip({QStringLiteral("AutoID")},
                              QStringLiteral("numbered by the database in the order the observations are "
                                             "written: the export writes the sections by their names"));
    EXPECT_TRUE(projcompare::sameTables(first, second, compared));
    EXPECT_EQ(withoutExportDay(secondExport), withoutExportDay(firstExport));

    EXPECT_EQ(testenv::xmllintFindings(testenv::programDir() + QStringLiteral("/Schema/1302-metadaten.xsd"),
                                       firstExport),
              QString());
    EXPECT_EQ(testenv::xmllintFindings(testenv::programDir() + QStringLiteral("/Schema/1302-export.xsd"),
                                       firstExport),
              QString());
    const QString published = testenv::publishedIsybauSchema();
    if (published.isEmpty())
        GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-xml-2013-02")).toStdString();
    EXPECT_EQ(testenv::xmllintFindings(published, firstExport), QString());
}

namespace {

// A remark of 152 characters.
const QString kLongRemark = QStringLiteral(
    "Nach dem Hochwasser im Februar: alle Haltungen des Nordhofs befahren, die Schächte von innen "
    "besichtigt, Wurzeleinwuchs und Ablagerungen vor Ort notiert");

// A survey of the sample's property entered by hand, as the dialogs store it: its remark of 152
// characters, no kind of order, a section whose two observations have no position in the video,
// a manhole with one observation.
void enterByHand()
{
    const QStringList sql = {
        QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Bemerkung) SELECT 90, ID, "
                       "'Handaufnahme', '2006', '%1' FROM Liegenschaft WHERE Liegenschaft = '%2'")
            .arg(kLongRemark, kProperty),
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma) VALUES (90, 90, "
                       "'2026-03-02 00:00:00', 'Eigenbetrieb')"),
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, "
            "KnotenZulaufTypId, KnotenAblaufTypId) VALUES (90, 90, 'H90', 1, 'S90', 'S91', 0, 0)"),
        QStringLiteral("INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (90, "
                       "90, 90, 'U')"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (900, 90, 31114, 0)"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (901, 90, 31114, 12.5)"),
        QStringLiteral("INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (90, 90, 'S90')"),
        QStringLiteral(
            "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (90, 90, 90)"),
        QStringLiteral(
            "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung) "
            "VALUES (900, 90, 530, 0.5)"),
    };
    for (const QString& s : sql)
        catalogue().connFQ()->execute(s);
    modDBUtil::RequeryAllRecordsets();
}

} // namespace

// A survey entered by hand, exported through Datei > Export in both formats: the remark goes into
// Beschreibung cut to its 100 characters; as 2013-02 the order's kind and the position of each
// section observation are missing, which the format requires. The user is never told the export
// went without faults: the error list opens on the cut, on each value the file lacks (with its
// record) and on what the check of the file against its schema found (with its place in the
// file). The file passes the published schemas but for the values listed as missing; as 2006-10,
// which files carry without those values, it passes the shipped schema of its version and only the
// cut is listed.
TEST_F(RoundTrip, AHandEnteredSurveyThroughTheMenusListsWhatTheFileLacksInsteadOfFaultless)
{
    Main* w = open(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    enterByHand();
    const QString folder = testenv::makeTempSubdir(QStringLiteral("xml-hand"));
    for (const int format : {2, 1}) {
        SCOPED_TRACE(format == 2 ? "2013-02" : "2006-10");
        const QString file = QDir(folder).filePath(QStringLiteral("hand%1.xml").arg(format));
        catalogue().connFQ()->execute(QStringLiteral("DELETE FROM FehlerLog"));
        program().boxes().clear();
        {
            forms::ScopedFakeProgress progress;
            exportSurvey(w, QStringLiteral("Handaufnahme"), file, format);
        }
        const QStringList prompts = program().boxes().prompts();
        EXPECT_FALSE(prompts.contains(QStringLiteral("Export fehlerfrei durchgeführt")))
            << prompts.join(QLatin1Char('|')).toStdString();
        EXPECT_NE(ErrorFormManager::instance().ErrForm(), nullptr) << "the error list is open";
        ErrorFormManager::instance().DeleteForm();
        const QStringList rows = logRows();
        const auto listed = [&](const QString& text) {
            return std::any_of(rows.begin(), rows.end(), [&](const QString& r) { return r.contains(text); });
        };
        EXPECT_TRUE(
            listed(QStringLiteral("916: Fehler: Der Text im Feld Bemerkung der Untersuchung 'Handaufnahme' "
                                  "ist länger als die 100 Zeichen des Elements Beschreibung und wurde "
                                  "gekürzt exportiert!")))
            << rows.join(QLatin1Char('\n')).toStdString();
        xml::Document doc = xml::Document::load(file);
        ASSERT_TRUE(doc.ok());
        EXPECT_EQ(doc.first(QStringLiteral("//*[local-name()='Beschreibung']")).text(),
                  kLongRemark.left(100));
        if (format == 1) {
            EXPECT_EQ(rows.size(), 1) << rows.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(testenv::xmllintFindings(
                          testenv::programDir() + QStringLiteral("/Schema/0610-export.xsd"), file),
                      QString());
            continue;
        }
        EXPECT_TRUE(
            listed(QStringLiteral("Im Feld Auftragsart der Untersuchung 'Handaufnahme' fehlt der Wert")))
            << rows.join(QLatin1Char('\n')).toStdString();
        for (const char* station : {"0", "12,5"})
            EXPECT_TRUE(listed(QStringLiteral("Im Feld TmcStd der Zustandsbeobachtung bei Station %1 der "
                                              "Haltung/Leitung 'H90' fehlt der Wert")
                                   .arg(QLatin1String(station))))
                << rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            listed(QStringLiteral("Die Datei entspricht nicht dem Schema 1302-export.xsd ihres Formats")))
            << rows.join(QLatin1Char('\n')).toStdString();
        const QString published = testenv::publishedIsybauSchema();
        if (published.isEmpty())
            continue;
        QStringList findings =
            testenv::xmllintFindings(published, file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        findings.removeIf([](const QString& l) { return l.endsWith(QStringLiteral("fails to validate")); });
        EXPECT_EQ(findings.size(), 3) << findings.join(QLatin1Char('\n')).toStdString();
        for (const QString& f : findings)
            EXPECT_TRUE(f.contains(QStringLiteral("}Auftragsart")) || f.contains(QStringLiteral("}Timecode")))
                << f.toStdString();
    }
}

// An export through Datei > Export into a folder that may not be written says why, and leaves no
// file there.
TEST_F(RoundTrip, AnExportIntoAWriteProtectedFolderSaysWhy)
{
    if (testenv::rerunUnprivileged())
        return;
    Main* w = open(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    const QString folder = testenv::makeTempSubdir(QStringLiteral("xml-geschuetzt"));
    const QString file = QDir(folder).filePath(QStringLiteral("u.xml"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{folder};
    DialogDriver driver({on<frmIsybau2006Export>([&](frmIsybau2006Export& d) {
        d.Datei->setText(file);
        d.Liegenschaft->setEditText(kProperty);
        d.Untersuchung->setCurrentIndex(d.Untersuchung->findText(kSurveys.at(2)));
        d.cmdFormat->setCurrentIndex(1);
        d.OKButton->click();
    })});
    program().boxes().clear();
    w->exportItems.value(QStringLiteral("export2006"))->trigger();
    EXPECT_EQ(driver.seen.size(), 1);
    EXPECT_EQ(program().boxes().prompts(),
              QStringList{QStringLiteral("Fehler beim erstellen der Datei!\r\nKann Datei '") + file +
                          QStringLiteral("' nicht öffnen: Der Ordner '") + folder +
                          QStringLiteral("' ist schreibgeschützt.")});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// A survey of the sample's property entered by hand with what a file of 2006-10 cannot carry as the
// project holds it: H91 without its kind, H92's run without its direction, H93 with an observation
// without its station and one without its code, H94's run without a survey day. Its survey day has
// a firm and a place, the survey has neither.
void enterGapsByHand()
{
    const QStringList sql = {
        QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) SELECT 91, ID, 'Lücken', "
                       "'2006' FROM Liegenschaft WHERE Liegenschaft = '%1'")
            .arg(kProperty),
        QStringLiteral(
            "INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) VALUES (91, 91, "
            "'2026-03-02 00:00:00', 'Eigenbetrieb', 'Bonn')"),
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
            "VALUES (91, 91, 'H91', NULL, 'S91', 'S92')"),
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
            "VALUES (92, 91, 'H92', 1, 'S92', 'S93')"),
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
            "VALUES (93, 91, 'H93', 1, 'S93', 'S94')"),
        QStringLiteral(
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) "
            "VALUES (94, 91, 'H94', 1, 'S94', 'S95')"),
        QStringLiteral(
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (91, 91, 91, "
            "'O')"),
        QStringLiteral(
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (92, 92, 91, "
            "NULL)"),
        QStringLiteral(
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (93, 93, 91, "
            "'U')"),
        QStringLiteral(
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (94, 94, "
            "NULL, 'O')"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (910, 91, 31114, 0)"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (920, 92, 31114, 0)"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (930, 93, 31114, NULL)"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (931, 93, NULL, 2)"),
        QStringLiteral(
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (940, 94, 31114, 1)"),
    };
    for (const QString& s : sql)
        catalogue().connFQ()->execute(s);
    modDBUtil::RequeryAllRecordsets();
}

} // namespace

// The survey of enterGapsByHand exported through Datei > Export as 2006-10 is never reported as
// faultless: the error list opens on each value the file lacks, with its record, and on the run
// whose Inspektionsdatum is the day of the export. The program's own import of the file (Datei >
// Neu, Datei > Import) misses what was listed and nothing else: each of its rows of a value missing
// or not allowed (1301, 1303, 1306) names a section the export listed. The survey day comes back
// with its firm and its place.
TEST_F(RoundTrip, WhatA2006FileLacksIsListedAndTheImportMissesNothingElse)
{
    Main* w = open(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    enterGapsByHand();
    const QString folder = testenv::makeTempSubdir(QStringLiteral("xml-luecken"));
    const QString file = QDir(folder).filePath(QStringLiteral("luecken.xml"));
    catalogue().connFQ()->execute(QStringLiteral("DELETE FROM FehlerLog"));
    program().boxes().clear();
    {
        forms::ScopedFakeProgress progress;
        exportSurvey(w, QStringLiteral("Lücken"), file, 1);
    }
    const QStringList prompts = program().boxes().prompts();
    EXPECT_FALSE(prompts.contains(QStringLiteral("Export fehlerfrei durchgeführt")))
        << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_NE(ErrorFormManager::instance().ErrForm(), nullptr) << "the error list is open";
    ErrorFormManager::instance().DeleteForm();
    const QStringList listed = logRows();
    const QString missing = QStringLiteral("916: Fehler: Im Feld %1 %2 fehlt der Wert, den das Element %3 im "
                                           "Format 2006-10 verlangt; die Datei entspricht nicht dem Format!");
    for (const QString& row :
         {missing.arg(QStringLiteral("AnlagenTyp"), QStringLiteral("der Haltung/Leitung 'H91'"),
                      QStringLiteral("Anlagentyp")),
          missing.arg(QStringLiteral("InspRichtung"),
                      QStringLiteral("der Inspektion der Haltung/Leitung 'H92'"),
                      QStringLiteral("Inspektionsrichtung")),
          missing.arg(QStringLiteral("Stationierung"),
                      QStringLiteral("der Zustandsbeobachtung ohne Station der Haltung/Leitung 'H93'"),
                      QStringLiteral("Station")),
          missing.arg(QStringLiteral("KuerzelID"),
                      QStringLiteral("der Zustandsbeobachtung bei Station 2 der Haltung/Leitung 'H93'"),
                      QStringLiteral("InspektionsKode")),
          QStringLiteral(
              "916: Fehler: Im Feld UntersuchungstagID der Inspektion der Haltung/Leitung 'H94' fehlt "
              "der Untersuchungstag mit seinem Datum; als Inspektionsdatum wurde der Tag des Exports "
              "geschrieben!")})
        EXPECT_TRUE(listed.contains(row)) << row.toStdString() << "\n"
                                          << listed.join(QLatin1Char('\n')).toStdString();

    newProject(w, QDir(folder).filePath(QStringLiteral("Neu.fq7")));
    {
        forms::ScopedFakeProgress progress;
        importFile(w, file);
    }
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
        "SELECT Nummer, Quelle, Fehlerbeschreibung FROM FehlerLog WHERE Nummer IN (1301, 1303, "
        "1306) ORDER BY ID"));
    int found = 0;
    for (; !rs->eof(); rs->moveNext(), ++found) {
        const QString row = rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toString() +
                            QLatin1Char(' ') + rs->value(2).toString();
        EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                                [&](const QString& l) {
                                    for (const char* name : {"H91", "H92", "H93", "H94"})
                                        if (row.contains(QLatin1String(name)) &&
                                            l.contains(QStringLiteral("'%1'").arg(QLatin1String(name))))
                                            return true;
                                    return false;
                                }))
            << row.toStdString() << "\n"
            << listed.join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_GT(found, 0) << "the import misses what the export listed";
    const ado::RecordsetPtr day = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Firma, Ort FROM Untersuchungstag WHERE UtagDatum = ?"),
        {QDateTime(QDate(2026, 3, 2), QTime(0, 0))});
    ASSERT_FALSE(day->eof());
    EXPECT_EQ(day->value(0).toString(), QStringLiteral("Eigenbetrieb"));
    EXPECT_EQ(day->value(1).toString(), QStringLiteral("Bonn"));
}
