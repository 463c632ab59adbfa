// The running program (its start routine, its main window) through a user's job on the sample
// project: a finding of the error list opens its record, the report tab of the settings, the
// reports with their header in the viewer and exported to PDF, printing without a printer, the
// print set-up and the section graphic of the current section.
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/frmSplash.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "graphicdialogs/frmHaltungsgrafikDrucken.h"
#include "mainwindow/frmMain.h"
#include "masterdialogs/frmEinstellungen.h"
#include "reports/CFQReport.h"
#include "reports/dlgPrint.h"
#include "reports/frmBerichte.h"
#include "reports/frmFehlerBericht.h"
#include "reports/frmReport.h"

#include "com/ClassTable.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"
#include "report/Printers.h"
#include "report/Report.h"
#include "report/ReportViewer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;

// Texts in the messages of failed expectations.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Answers every modal window the program shows while it lives, in order, one step per window.
class ModalSteps {
public:
    ModalSteps()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == m_last)
                return;
            m_last = modal;
            captions.append(modal->windowTitle());
            if (m_steps.empty()) {
                ADD_FAILURE() << "no step for " << modal->windowTitle().toStdString();
                if (auto* d = qobject_cast<QDialog*>(modal))
                    d->reject();
                return;
            }
            auto step = m_steps.front();
            m_steps.pop_front();
            step(*modal);
        });
        m_timer.start(20);
    }
    void add(std::function<void(QWidget&)> step) { m_steps.push_back(std::move(step)); }
    int pending() const { return int(m_steps.size()); }
    QStringList captions;

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
    std::deque<std::function<void(QWidget&)>> m_steps;
};

// A picture of the whole screen, for a look under a real X server, into the folder FQ_SHOTS_DIR
// names (nothing without it):
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_core --gtest_filter='UserJob*'
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (dir.isEmpty())
        return;
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(25);
    }
    QDir().mkpath(dir);
    QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The text of a PDF file, as pdftotext reads it, with runs of blanks made one.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The step of the report selection of Berichte > Daten: the sample's property, the survey and the
// report of one kind, then OK.
std::function<void(QWidget&)> chooseReport(const QString& survey, int16_t kind)
{
    return [survey, kind](QWidget& w) {
        auto& d = dynamic_cast<reports::frmBerichte&>(w);
        pick(d.cmbLiegenschaft, QStringLiteral("Beispiel-Liegenschaft"));
        pick(d.cmbUntersuchung, survey);
        d.check({kind});
        d.cmdOK->click();
    };
}

// The program started on a copy of the sample project, ended as the exit command ends it.
class UserJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        app::setProgramFolder(testenv::programDir());
        const QString project = copyTo(sampleFile(), QStringLiteral("Benutzer.fq7"));
        // Faults a check finds: a section without its material, a manhole of class 9.
        runSql(project, QStringLiteral(
                            "UPDATE UHaltung SET MaterialID = NULL WHERE ID = (SELECT MIN(ID) FROM UHaltung);"
                            "UPDATE USchacht SET SKlasseM = 9 WHERE ID = (SELECT MIN(ID) FROM USchacht);"));
        // The report definitions of the program folder.
        reports::setDefinitionFolder(testenv::programDir() + QStringLiteral("/reports"));
        SplashCloser splashCloser;
        // Whatever ran before in this process: the start itself registers the report component.
        com::ClassTable::instance().unregisterClass(QString::fromLatin1(reports::CFQReport::ClassId));
        int exitCode = -1;
        ASSERT_TRUE(SubMain({project}, exitCode));
        mainprogram::setEndHandler(nullptr);
        ASSERT_TRUE(catalogue().isOpen()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        main = dynamic_cast<mainwindow::frmMain*>(mainprogram::mainWindow());
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        if (reports::frmReport* w = reports::CFQReport::lastReportWindow())
            w->close();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w))
                w->close();
        if (BasicMainWindow* m = mainprogram::mainWindow())
            m->cmdBeenden();
        EndProgram();
        mainprogram::setCommandLine(QString());
        reports::setDefinitionFolder(QString());
        report::setPrinterLookup({});
        report::forgetChosenPrinter();
    }

    static ado::RecordsetPtr rs(const char* name) { return catalogue().recordset(QString::fromLatin1(name)); }

    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    mainwindow::frmMain* main = nullptr;
};

QWidget* rowControl(frmErrorLog* list, int index)
{
    list->DataRepeater->scrollToRow(index);
    return list->DataRepeater->controlAt(index);
}

// The index of the first row of the error list whose table is `table`; -1 when there is none.
int rowOfTable(frmErrorLog* list, const QString& table, int32_t& recordId)
{
    const ado::RecordsetPtr clone = list->rsFehler->clone(ado::adLockReadOnly);
    clone->setFilter(list->rsFehler->filter());
    int index = 0;
    for (clone->moveFirst(); !clone->eof(); clone->moveNext(), ++index) {
        if (clone->value(QStringLiteral("Tabellenname")).toString() == table &&
            clone->value(QStringLiteral("Nummer")).toInt() > 0) {
            recordId = clone->value(QStringLiteral("DatensatzID")).toInt();
            return index;
        }
    }
    return -1;
}

} // namespace

// Daten > Prüfung lists the sample's findings; "Editieren" of a finding, or a double-click on it,
// opens the record dialog of its table on its record.
TEST_F(UserJob, AFindingOfTheErrorListOpensItsRecord)
{
    forms::ScopedFakeProgress progress;
    main->mnuDatenPruefungAll->trigger();
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(list->DataRepeater->rowCount(), 0);
    screenshot(QStringLiteral("fehlerliste"));

    struct Case {
        const char* table;
        DialogKind kind;
        const char* recordset;
        bool doubleClick;
    };
    const Case cases[] = {
        {"Zustand", DialogKind::UHaltung, "rsZustand", true},
        {"UHaltung", DialogKind::UHaltung, "rsUHaltung", false},
        {"Inspektion", DialogKind::Inspektion, "rsInspektion", true},
        {"USchacht", DialogKind::USchacht, "rsUSchacht", false},
        {"Inspektion_Schacht", DialogKind::InspektionSchacht, "rsInspektionSchacht", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        boxes.clear();
        int32_t id = 0;
        const int row = rowOfTable(list, QString::fromLatin1(c.table), id);
        ASSERT_GE(row, 0) << "the sample's check finds nothing in " << c.table;
        QWidget* control = rowControl(list, row);
        ASSERT_NE(control, nullptr);
        if (c.doubleClick) {
            QWidget* text = control->findChild<QWidget*>(QStringLiteral("txtQuelle"));
            ASSERT_NE(text, nullptr);
            QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            auto* edit = control->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isEnabled());
            edit->click();
        }
        QApplication::processEvents();
        EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(DialogManager::instance().IsFormLoaded(c.kind));
        EXPECT_TRUE(DialogManager::instance().FormWindow(c.kind)->isVisible());
        EXPECT_EQ(rs(c.recordset)->value(QStringLiteral("ID")).toInt(), id);
        screenshot(QStringLiteral("fehlerliste-oeffnet-%1").arg(QString::fromLatin1(c.table)));
    }
}

// The report tab of Extras > Einstellungen is there from the start: the report component is part
// of the program.
TEST_F(UserJob, TheSettingsReportTabIsEnabledFromTheStart)
{
    ModalSteps steps;
    bool enabled = false;
    steps.add([&](QWidget& w) {
        auto& dialog = dynamic_cast<frmEinstellungen&>(w);
        enabled = dialog.SSTab1->widget(3)->isEnabled();
        dialog.reject();
    });
    main->mnuOptionenEinstellungen->trigger();
    EXPECT_EQ(steps.pending(), 0);
    EXPECT_TRUE(enabled);
}

// Settings that cannot be stored (the folder of the user's settings file may not be written): OK
// in Extras > Einstellungen tells the user that the settings could not be stored and why; the
// recent-files list and the settings written at the end fail for the same reason and tell nothing
// more (the user knows). The settings file stays as it was.
TEST_F(UserJob, SettingsThatCannotBeStoredAreToldOnce)
{
    if (testenv::rerunUnprivileged())
        return;
    PrivateRegistry::user().setString(userKey(QStringLiteral("Einstellungen")), QStringLiteral("Compact"),
                                      QStringLiteral("-1"));
    const QString file = registry::storeFilePath(registry::Hive::CurrentUser);
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    const QString dir = QFileInfo(file).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{dir};
    boxes.clear();

    ModalSteps steps;
    steps.add([](QWidget& w) {
        auto& d = dynamic_cast<frmEinstellungen&>(w);
        d.chkCompactProjekt->setChecked(!d.chkCompactProjekt->isChecked());
        d.cmdOK->click();
    });
    main->mnuOptionenEinstellungen->trigger();
    EXPECT_EQ(steps.pending(), 0);
    const QString told = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\r\n");
    ASSERT_EQ(boxes.calls().size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes.calls().at(0).prompt.startsWith(told)) << boxes.calls().at(0).prompt.toStdString();
    EXPECT_TRUE(boxes.calls().at(0).prompt.contains(QStringLiteral("Zugriff verweigert")))
        << boxes.calls().at(0).prompt.toStdString();
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));

    // the end writes the recent-files list and the settings again
    main->cmdBeenden();
    EndProgram();
    main = nullptr;
    EXPECT_EQ(boxes.calls().size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
}

// Extras > Einstellungen, tab "Berichte": its date switches enable as the user sets them, and what
// the user chooses there (a date of the user's, the header fields) is what the next report's header
// shows; the dialog opened again shows the choice. The report component is the program's own: the
// test registers nothing.
TEST_F(UserJob, TheReportTabsChoiceIsTheNextReportsHeader)
{
    const QDate date(2025, 2, 1);
    QStringList enabling;
    const auto noteEnabling = [&](frmEinstellungen& d) {
        enabling << QStringLiteral("%1%2%3")
                        .arg(int(d.chkAutomatisch->isEnabled()))
                        .arg(int(d.chkBenutzerdef->isEnabled()))
                        .arg(int(d.dtpBenutzerDatum->isEnabled()));
    };
    {
        ModalSteps steps;
        steps.add([&](QWidget& w) {
            auto& d = dynamic_cast<frmEinstellungen&>(w);
            d.SSTab1->setCurrentIndex(3);
            d.SSTab2->setCurrentIndex(1);
            EXPECT_TRUE(d.SSTab1->widget(3)->isEnabled());
            d.chkAnzeigen->setChecked(false);
            noteEnabling(d); // nothing of the date
            d.chkAnzeigen->setChecked(true);
            d.chkAutomatisch->setChecked(true);
            d.chkBenutzerdef->setChecked(false);
            noteEnabling(d); // today's date: no date of the user's
            d.chkAutomatisch->setChecked(false);
            noteEnabling(d); // all three
            d.chkBenutzerdef->setChecked(true);
            noteEnabling(d); // the user's date: not today's
            d.dtpBenutzerDatum->setDate(date);
            // The header: the report's title and the property only.
            for (int row = 0; row < d.lstBerichtsKopf->count(); ++row) {
                QListWidgetItem* item = d.lstBerichtsKopf->item(row);
                const bool wanted = item->text() == QLatin1String("Berichts-Titel") ||
                                    item->text() == QLatin1String("Liegenschafts-Bez.");
                item->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
            }
            d.cmdOK->click();
        });
        main->mnuOptionenEinstellungen->trigger();
        EXPECT_EQ(steps.pending(), 0);
    }
    EXPECT_EQ(enabling, (QStringList{QStringLiteral("000"), QStringLiteral("100"), QStringLiteral("111"),
                                     QStringLiteral("011")}));

    ModalSteps steps;
    steps.add(chooseReport(QStringLiteral("Untersuchung 2006"), 13));
    main->mnuBerichteAnzeigen->trigger();
    reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
    ASSERT_NE(viewer, nullptr) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    report::Report& r = viewer->report();
    EXPECT_EQ(r.text(QStringLiteral("txtDat")),
              QLocale(QLocale::German).toString(date, QStringLiteral("dd. MMMM  yyyy")));
    EXPECT_FALSE(r.text(QStringLiteral("txtReportTitel")).trimmed().isEmpty());
    EXPECT_EQ(r.text(QStringLiteral("txtLiegenschaft")), QStringLiteral("Beispiel-Liegenschaft"));
    for (const char* cleared :
         {"txtFirma", "txtProgrammName", "txtProgrammVersion", "txtUntersuchung", "txtDBName"})
        EXPECT_EQ(r.text(QLatin1String(cleared)), QString()) << cleared;
    viewer->close();

    // Opened again, the tab shows the choice.
    QStringList checked;
    QDate shown;
    steps.add([&](QWidget& w) {
        auto& d = dynamic_cast<frmEinstellungen&>(w);
        for (int row = 0; row < d.lstBerichtsKopf->count(); ++row)
            if (d.lstBerichtsKopf->item(row)->checkState() == Qt::Checked)
                checked << d.lstBerichtsKopf->item(row)->text();
        shown = d.dtpBenutzerDatum->date();
        noteEnabling(d);
        d.reject();
    });
    main->mnuOptionenEinstellungen->trigger();
    EXPECT_EQ(checked, (QStringList{QStringLiteral("Berichts-Titel"), QStringLiteral("Liegenschafts-Bez.")}));
    EXPECT_EQ(shown, date);
    EXPECT_EQ(enabling.value(4), QStringLiteral("011"));
}

// Berichte > Daten: a report of the sample in its viewer, with the header a user expects and the
// export into PDF, which holds the title, the property and the whole texts.
TEST_F(UserJob, AReportShowsItsHeaderAndExportsToPdf)
{
    ModalSteps steps;
    steps.add(chooseReport(QStringLiteral("Untersuchung 2006"), 13));
    main->mnuBerichteAnzeigen->trigger();
    reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    report::Report& r = viewer->report();
    const QString title = r.text(QStringLiteral("txtReportTitel"));
    EXPECT_FALSE(title.trimmed().isEmpty());
    EXPECT_EQ(r.text(QStringLiteral("txtLiegenschaft")), QStringLiteral("Beispiel-Liegenschaft"));
    EXPECT_TRUE(r.text(QStringLiteral("txtUntersuchung")).startsWith(QStringLiteral("Untersuchung 2006")));
    EXPECT_EQ(r.text(QStringLiteral("txtDat")),
              QLocale(QLocale::German).toString(QDate::currentDate(), QStringLiteral("dd. MMMM  yyyy")));
    EXPECT_EQ(r.text(QStringLiteral("txtProgrammName")) + QLatin1Char(' ') +
                  r.text(QStringLiteral("txtProgrammVersion")),
              QStringLiteral("FQ %1.%2").arg(app::Major()).arg(app::Minor()));
    screenshot(QStringLiteral("bericht-erste-seite-mit-kopf"));

    ASSERT_TRUE(viewer->CRViewer->exportButton()->isEnabled());
    const QString pdf =
        QDir(testenv::makeTempSubdir(QStringLiteral("berichte"))).filePath(QStringLiteral("z.pdf"));
    forms::FileDialogScript files;
    files.script(pdf);
    viewer->CRViewer->exportButton()->click();
    ASSERT_EQ(files.requests().size(), 1);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(title.trimmed())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Beispiel-Liegenschaft"))) << text.toStdString();
    for (const char* row : {"S201", "35,00"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(row))) << row << " in " << text.toStdString();
    // The export says where the file went.
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(pdf)});
}

// Daten > Prüfung, then Berichte > Fehler: the error report's viewer exports to PDF, and the
// findings' texts that break into lines (the camera speed of finding 233) reach the PDF whole.
TEST_F(UserJob, TheErrorReportExportsWholeTextsToPdf)
{
    {
        forms::ScopedFakeProgress progress;
        main->mnuDatenPruefungAll->trigger();
    }
    ModalSteps steps;
    steps.add([](QWidget& w) { dynamic_cast<reports::frmFehlerBericht&>(w).cmdAlleFehelr->click(); });
    main->mnuFehlerAnzeigen->trigger();
    EXPECT_EQ(steps.pending(), 0) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(viewer->isVisible());
    ASSERT_TRUE(viewer->CRViewer->exportButton()->isEnabled());
    screenshot(QStringLiteral("fehlerbericht-erste-seite"));
    const QString pdf =
        QDir(testenv::makeTempSubdir(QStringLiteral("fehler"))).filePath(QStringLiteral("f.pdf"));
    forms::FileDialogScript files;
    files.script(pdf);
    viewer->CRViewer->exportButton()->click();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Fehlerbericht"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fahrgeschwindigkeit der Kamera von 15,0 cm/s überschritten!")))
        << text.toStdString();
}

// Datei > Drucken > Datenberichte without a printer: the print dialog says so and names the report;
// OK writes the pages chosen into a PDF file.
TEST_F(UserJob, PrintingWithoutAPrinterOffersAPdf)
{
    report::setPrinterLookup([] { return report::InstalledPrinters{}; });
    ModalSteps steps;
    steps.add(chooseReport(QStringLiteral("Untersuchung 1996"), 3));
    QString printer, title, cancel;
    steps.add([&](QWidget& w) {
        auto& d = dynamic_cast<reports::dlgPrint&>(w);
        printer = d.lblDrucker->text();
        title = d.lblReportName->text();
        cancel = d.CancelButton->text();
        // A fixed dialog.
        EXPECT_FALSE(d.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint));
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        screenshot(QStringLiteral("bericht-drucken-ohne-drucker"));
        d.OKButton->click();
    });
    const QString pdf =
        QDir(testenv::makeTempSubdir(QStringLiteral("drucken"))).filePath(QStringLiteral("d.pdf"));
    forms::FileDialogScript files;
    files.script(pdf);
    main->mnuDateiDruckenBericht->trigger();
    EXPECT_EQ(steps.pending(), 0);
    EXPECT_EQ(printer, reports::frmReport::kNoPrinter);
    EXPECT_EQ(title, QStringLiteral("Haltungsstammdaten aus Inspektion"));
    EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
    EXPECT_FALSE(boxes.prompts().join(QLatin1Char('|')).contains(QStringLiteral("nicht ausgegeben")))
        << boxes.prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Haltungsstammdaten aus Inspektion"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("S001"))) << text.toStdString();
    // The print says where the file went.
    EXPECT_EQ(boxes.prompts(),
              QStringList{QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(pdf)});
}

// Datei > Druckereinrichtung opens the print set-up dialog (what its choice serves:
// ReportPrinters.TheDefaultPrinterFollowsTheSetUpAndTheSystem).
TEST_F(UserJob, PrinterSetUpOpensTheSetUpDialog)
{
    ModalSteps steps;
    QString caption;
    steps.add([&](QWidget& w) {
        caption = w.windowTitle();
        EXPECT_NE(qobject_cast<QPrintDialog*>(&w), nullptr);
        screenshot(QStringLiteral("druckereinrichtung"));
        dynamic_cast<QDialog&>(w).reject();
    });
    main->mnuDateiDruckenSeiteneinrichtung->trigger();
    EXPECT_EQ(steps.pending(), 0);
    EXPECT_EQ(caption, QStringLiteral("Druckereinrichtung"));
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
}

namespace {

// No printer, whatever the machine has: none installed for the reports, the section graphic on its
// page of A4 without a printer; the machine's own again at the end.
class NoPrinter {
public:
    NoPrinter()
    {
        report::setPrinterLookup([] { return report::InstalledPrinters{}; });
        qputenv("FQ_CANVAS_VIRTUAL_PAGE", "1");
    }
    ~NoPrinter()
    {
        qunsetenv("FQ_CANVAS_VIRTUAL_PAGE");
        report::setPrinterLookup({});
    }
    NoPrinter(const NoPrinter&) = delete;
    NoPrinter& operator=(const NoPrinter&) = delete;
};

// Datei > Drucken > Haltungsgrafik, OK in its dialog (every section), the file dialog answered as
// scripted; the requests of the file dialog.
QList<forms::FileDialogScript::Request> printSectionGraphics(mainwindow::frmMain* main, const QString& answer)
{
    ModalSteps steps;
    steps.add([](QWidget& w) { dynamic_cast<graphicdialogs::frmHaltungsgrafikDrucken&>(w).cmdOK->click(); });
    forms::FileDialogScript files;
    files.script(answer);
    main->mnuDateiDruckenHaltungsgrafik->trigger();
    EXPECT_EQ(steps.pending(), 0);
    return files.requests();
}

} // namespace

// Datei > Drucken > Haltungsgrafik without a printer asks for the PDF file to print into (the
// documents folder's "Haltungsgrafik.pdf" proposed): cancelled, nothing is printed and no file is
// written; chosen, the pages go into that file and a box says where.
TEST_F(UserJob, PrintingTheSectionGraphicWithoutAPrinterAsksForTheFile)
{
    NoPrinter none;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = QDir(documents).filePath(QStringLiteral("Haltungsgrafik.pdf"));
    QFile::remove(proposed);

    QList<forms::FileDialogScript::Request> asked = printSectionGraphics(main, QString());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).kind, forms::FileDialogKind::Save);
    EXPECT_EQ(asked.at(0).options.title, QStringLiteral("Haltungsgrafik drucken"));
    EXPECT_EQ(QDir(asked.at(0).options.initialDir).filePath(asked.at(0).options.fileName), proposed);
    EXPECT_FALSE(QFile::exists(proposed));

    const QString pdf =
        QDir(testenv::makeTempSubdir(QStringLiteral("grafik"))).filePath(QStringLiteral("Grafiken.pdf"));
    asked = printSectionGraphics(main, pdf);
    EXPECT_EQ(asked.size(), 1);
    ASSERT_TRUE(QFile::exists(pdf)) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_FALSE(QFile::exists(proposed));

    // The graphic window's "Aktuelle Grafik drucken" asks as well.
    main->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    QAction* print = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !print)
            print = top->findChild<QAction*>(QStringLiteral("print"));
    ASSERT_NE(print, nullptr) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    const QString page =
        QDir(testenv::makeTempSubdir(QStringLiteral("grafikseite"))).filePath(QStringLiteral("Seite.pdf"));
    {
        forms::FileDialogScript files;
        files.script(page);
        print->trigger();
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests().at(0).options.title, QStringLiteral("Haltungsgrafik drucken"));
    }
    EXPECT_TRUE(QFile::exists(page));
    EXPECT_FALSE(QFile::exists(proposed));
    // Each print said where its file went; the cancelled one said nothing.
    EXPECT_EQ(boxes.prompts(),
              (QStringList{QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(pdf),
                           QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(page)}));
}

// Datei > Druckereinrichtung without a printer, a PDF file named there: that choice serves the prints
// of the rest of the run. A report's "Drucken" in its viewer and Datei > Drucken > Datenberichte
// name the file in their print dialog and print into it without asking again, and so does the
// print of the section graphic; each print says where the file went.
TEST_F(UserJob, ThePdfFileOfThePrintSetUpServesTheNextPrints)
{
    NoPrinter none;
    const QString chosen =
        QDir(testenv::makeTempSubdir(QStringLiteral("einrichtung"))).filePath(QStringLiteral("Ausgabe.pdf"));
    {
        ModalSteps steps;
        steps.add([&](QWidget& w) {
            auto* file = w.findChild<QLineEdit*>(QStringLiteral("filename"));
            ASSERT_NE(file, nullptr) << "the set-up dialog has no file box";
            file->setText(chosen);
            dynamic_cast<QDialog&>(w).accept();
        });
        main->mnuDateiDruckenSeiteneinrichtung->trigger();
        EXPECT_EQ(steps.pending(), 0);
    }
    const QString told = QStringLiteral("Die PDF-Datei wurde gespeichert:\n") + QDir::toNativeSeparators(chosen);
    QString printer;
    const auto okInThePrintDialog = [&](QWidget& w) {
        auto& d = dynamic_cast<reports::dlgPrint&>(w);
        printer = d.lblDrucker->text();
        d.OKButton->click();
    };
    // The viewer's "Drucken".
    {
        ModalSteps steps;
        steps.add(chooseReport(QStringLiteral("Untersuchung 2006"), 13));
        main->mnuBerichteAnzeigen->trigger();
        reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
        ASSERT_NE(viewer, nullptr);
        steps.add(okInThePrintDialog);
        forms::FileDialogScript files;
        boxes.clear();
        viewer->CRViewer->printButton()->click();
        EXPECT_EQ(steps.pending(), 0);
        EXPECT_EQ(files.requests().size(), 0);
        EXPECT_EQ(printer, QStringLiteral("In PDF-Datei drucken: ") + QDir::toNativeSeparators(chosen));
        ASSERT_TRUE(QFile::exists(chosen));
        EXPECT_TRUE(pdfText(chosen).contains(QStringLiteral("Beispiel-Liegenschaft")));
        EXPECT_EQ(boxes.prompts(), QStringList{told});
        viewer->close();
    }
    // Datei > Drucken > Datenberichte.
    QFile::remove(chosen);
    {
        ModalSteps steps;
        steps.add(chooseReport(QStringLiteral("Untersuchung 1996"), 3));
        steps.add(okInThePrintDialog);
        forms::FileDialogScript files;
        boxes.clear();
        main->mnuDateiDruckenBericht->trigger();
        EXPECT_EQ(steps.pending(), 0);
        EXPECT_EQ(files.requests().size(), 0);
        EXPECT_TRUE(pdfText(chosen).contains(QStringLiteral("Haltungsstammdaten aus Inspektion")));
        EXPECT_EQ(boxes.prompts(), QStringList{told});
    }
    // Datei > Drucken > Haltungsgrafik.
    QFile::remove(chosen);
    boxes.clear();
    const QList<forms::FileDialogScript::Request> asked = printSectionGraphics(main, QString());
    EXPECT_EQ(asked.size(), 0);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_EQ(boxes.prompts(), QStringList{told});
}

// A section run chosen in the explorer, then Berichte > Haltungsgrafik: the graphic shows that
// section, not the first one of the section recordset.
TEST_F(UserJob, TheSectionGraphicShowsTheSectionChosenInTheExplorer)
{
    TreeManager* tree = TreeManager::instance();
    ASSERT_NE(tree, nullptr);
    // Run 3 of section S002 (id 2) of the first survey, whose first section is S001.
    TreeLevel level = 3;
    QTreeWidgetItem* node = tree->MoveToNodeById(3, 1, level);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(level, 3);
    main->treExplorer->scrollToItem(node);
    QTest::mouseClick(main->treExplorer->viewport(), Qt::LeftButton, {},
                      main->treExplorer->visualItemRect(node).center());
    ASSERT_EQ(main->treExplorer->currentItem(), node);
    ASSERT_TRUE(main->mnuBerichteHaltungsgrafik->isEnabled());

    main->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(services::Grafik().Visible());
    EXPECT_EQ(rs("rsUHaltung")->value(QStringLiteral("Name")).toString(), QStringLiteral("S002"));
}
