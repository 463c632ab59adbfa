// The life of a project: the start with a project on the command line, opening (missing file,
// quotes, a second project, a broken file), closing, the ID counters, the template, new projects,
// opening twice, compaction and the conversion of a project of the previous version.
#include "DbLocker.h"
#include "LimitedDisk.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/windows/BasicMainWindow.h"
#include "core/app/CoreServices.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/frmProgress.h"
#include "core/windows/frmSplash.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/MRUManager.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/ProjectLock.h"
#include "core/data/TabellenID.h"

#include "ado/Connection.h"
#include "ado/ConnectionTestHooks.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;
using modDBUtil::CloseProjectDb;
using modDBUtil::OpenProjectDb;

namespace {

// An unreadable file gives an empty array and a readable one 32 bytes, so a file that vanished in
// between shows up as a difference. Two failed reads would compare equal, though, so the hash
// proves "unchanged" just for a file the test has made itself.
QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The prompt is compared as a whole, so the quotes around the path and the CR LF between the two
// sentences are part of what the tests fix.
QString missingMessage(const QString& path)
{
    return QStringLiteral("Die Datei '") + path +
           QStringLiteral("' existiert nicht.\r\nBitte überprüfen Sie Ihre Eingabe.");
}

// OpenProjectDb takes the path by reference and may rewrite it, for example to strip quotes, so
// this helper hands it a copy. The flags are those of an ordinary open with a progress window; the
// progress test below passes false for the first two to open without one.
bool open(const QString& path)
{
    QString file = path;
    return OpenProjectDb(file, true, true, false);
}

// Reaches into the global state, so it may be called just while a ProgramScope lives: its
// constructor calls Init() and its destructor Terminate(). A value set here has to be set before
// the open or close that is meant to see it.
Einstellungen& settings()
{
    return *GlobalVars::instance().mEinstellungen;
}

} // namespace

// ---- The start with a project on the command line ---------------------------------------------

TEST(Start, OpensTheCommandLineProjectAfterTheSplash)
{
    // The Start tests do without ProgramScope, because SubMain itself does the setting up that
    // they check. The private settings and the recorder must exist before it runs, or the start
    // would read the user's own settings and stop in a real message box.
    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    app::setProgramFolder(testenv::programDir());
    const QString project = copyTo(sampleFile(), QStringLiteral("Start.fq7"));

    // The splash is closed by a click after a moment; the project must not be open before that.
    bool openWhileSplashShown = true;
    // Starts false while openWhileSplashShown starts true, so that both checks below fail if the
    // timer finds no splash at all. A test in which the splash was skipped therefore cannot pass
    // by accident.
    bool splashSeen = false;
    QTimer closer;
    // SubMain does not return while it waits for the splash, so the click has to come from a timer
    // that fires in the event loop of that wait. Whether the project is open is read before the
    // click, since the click ends the wait and lets the open go ahead.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible()) {
                splashSeen = true;
                openWhileSplashShown = catalogue().isOpen();
                saveScreenshot(splash, QStringLiteral("core-start-splash"));
                QTest::mouseClick(splash->Frame1, Qt::LeftButton, {}, QPoint(5, 5));
                closer.stop();
            }
        }
    });
    // The timer repeats every 200 ms until it has found a visible splash and stops itself, so it
    // does not matter how long the start takes to show it.
    closer.start(200);

    int exitCode = -1;
    // The path is passed in quotes, as a desktop may hand it over. The checks of strMDB, the
    // caption and the recent files below compare with the bare path, so the quotes have to be gone
    // before any of them is set.
    ASSERT_TRUE(SubMain({QStringLiteral("\"") + project + QStringLiteral("\"")}, exitCode));
    mainprogram::setEndHandler(nullptr); // no event loop to end here
    EXPECT_TRUE(splashSeen);
    EXPECT_FALSE(openWhileSplashShown);
    EXPECT_EQ(gStartMode, 0);
    ASSERT_TRUE(gFqApp);

    BasicMainWindow* main = mainprogram::mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(GlobalVars::instance().strMDB, project);
    EXPECT_EQ(main->Caption(), QStringLiteral("FQ 7.3  - ") + project);
    EXPECT_EQ(main->StatusText(), QStringLiteral("Bereit"));
    EXPECT_TRUE(main->mnuDateiSchliessen->isEnabled());
    EXPECT_EQ(main->recentFiles()->GetFile(1), project); // without its quotes
    EXPECT_EQ(main->cboAuswahl->itemText(0), QStringLiteral("<keine Auswahl>"));
    EXPECT_EQ(main->cboAuswahl->count(), 2); // and the sample's one selection
    ASSERT_EQ(main->treExplorer->topLevelItemCount(), 1);
    EXPECT_EQ(main->treExplorer->topLevelItem(0)->text(0), project);
    EXPECT_EQ(main->treExplorer->topLevelItem(0)->child(0)->text(0), QStringLiteral("Beispiel-Liegenschaft"));
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app::HelpFile(), testenv::programDir() + QStringLiteral("/help/fq"));
    const QImage shot = saveScreenshot(main, QStringLiteral("core-main-window-project"));
    EXPECT_FALSE(shot.isNull());

    // The exit command closes the project and ends the program.
    main->cmdBeenden();
    // The command has unloaded the window, as the null mainWindow() below confirms, so the pointer
    // main is not used after this point.
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_FALSE(gFqApp);
    EXPECT_EQ(mainprogram::mainWindow(), nullptr);
    EndProgram();
    // The recent-files list went into the settings.
    EXPECT_TRUE(PrivateRegistry::user()
                    .value(userKey(QStringLiteral("Recent File List")), QStringLiteral("File1"))
                    .has_value());
    // The command line is kept for the whole process; it is emptied so that the next test does not
    // start with this project.
    mainprogram::setCommandLine(QString());
}

TEST(Start, WithoutCommandLineShowsTheWindowAtOnceWithoutProject)
{
    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    app::setProgramFolder(testenv::programDir());
    int exitCode = -1;
    // No timer closes the splash here: without a project on the command line the start does not
    // wait for it. If it did, this call would not return, since nothing clicks the splash away.
    ASSERT_TRUE(SubMain({}, exitCode));
    mainprogram::setEndHandler(nullptr);
    BasicMainWindow* main = mainprogram::mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    bool splashShown = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w) && w->isVisible())
            splashShown = true;
    EXPECT_TRUE(splashShown); // still on screen beside the main window
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_EQ(main->Caption(), QStringLiteral("FQ 7.3 "));
    EXPECT_EQ(main->StatusText(), QStringLiteral("Bereit"));
    EXPECT_FALSE(main->mnuDateiSchliessen->isEnabled());
    saveScreenshot(main, QStringLiteral("core-main-window-empty"));
    // The splash would otherwise stay among the top-level widgets, where a later Start test that
    // searches them for a visible splash would find this one.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w))
            w->close();
    main->cmdBeenden();
    EndProgram();
    mainprogram::setCommandLine(QString());
}

TEST(Start, MissingCommandLineFileGivesTheMessageAndNoProject)
{
    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    app::setProgramFolder(testenv::programDir());
    const QString missing = testenv::tempDir() + QStringLiteral("/fehlt/x.fq7");
    // A missing file still makes the start wait for the splash, so it has to be closed from within
    // that wait. One shot is enough here, for a splash that is on screen 100 ms after the start;
    // the box can be counted once SubMain has returned.
    QTimer::singleShot(100, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w))
                w->close();
    });
    int exitCode = -1;
    ASSERT_TRUE(SubMain({missing}, exitCode));
    mainprogram::setEndHandler(nullptr);
    ASSERT_EQ(boxes.calls().size(), 1);
    // The prompt holds the path as it was given. The box is the single consequence: the checks
    // below find no open project, but a visible main window, so a wrong path does not end the
    // program.
    EXPECT_EQ(boxes.calls().at(0).prompt, missingMessage(missing));
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("FQ-Datenbank öffnen"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbExclamation);
    EXPECT_FALSE(catalogue().isOpen());
    ASSERT_NE(mainprogram::mainWindow(), nullptr);
    EXPECT_TRUE(mainprogram::mainWindow()->isVisible());
    EXPECT_FALSE(mainprogram::mainWindow()->mnuDateiSchliessen->isEnabled());
    mainprogram::mainWindow()->cmdBeenden();
    EndProgram();
    mainprogram::setCommandLine(QString());
}

TEST(Start, StartModeIsServerOnlyForExactlyEmbedding)
{
    // Mode 1 needs a list of exactly one argument in exactly this spelling. A lower-case letter or
    // a second argument gives 0, the ordinary start with a window, and so does a path alone.
    EXPECT_EQ(mainprogram::startModeOf({QStringLiteral("-Embedding")}), 1);
    EXPECT_EQ(mainprogram::startModeOf({}), 0);
    EXPECT_EQ(mainprogram::startModeOf({QStringLiteral("-embedding")}), 0);
    EXPECT_EQ(mainprogram::startModeOf({QStringLiteral("-Embedding"), QStringLiteral("x.fq7")}), 0);
    EXPECT_EQ(mainprogram::startModeOf({QStringLiteral("/p/x.fq7")}), 0);
}

// ---- Opening and closing ---------------------------------------------------------------------------

TEST(Open, MissingFileLeavesTheOpenProjectOpen)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Offen.fq7"));
    ASSERT_TRUE(open(project));
    const QString missing = QStringLiteral("/nirgends/x.fq7");
    // The quotes are stripped from the caller's own string even though the open fails, so that the
    // caller and the message both show the bare path.
    QString file = QStringLiteral("\"") + missing + QStringLiteral("\"");
    EXPECT_FALSE(OpenProjectDb(file, true, true, false));
    EXPECT_EQ(file, missing);
    EXPECT_EQ(program.boxes().prompts(), QStringList{missingMessage(missing)});
    EXPECT_TRUE(catalogue().isOpen());
    // The file is looked for before the open project is closed. In the other order a mistyped name
    // would cost the user the project at hand.
    EXPECT_EQ(GlobalVars::instance().strMDB, project);
    EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + project);
}

TEST(Open, ASecondProjectClosesTheFirst)
{
    ProgramScope program;
    const QString first = copyTo(sampleFile(), QStringLiteral("Erstes.fq7"));
    const QString second = copyTo(sampleFile(), QStringLiteral("Zweites.fq7"));
    ASSERT_TRUE(open(first));
    // The sample's file has 7 as the next ID of table 3. Handing out 7 raises the counter to 8 in
    // memory, and the file learns of it when the project is closed, here by the open of the second
    // project.
    TabellenID::instance().NextId(3); // 7 handed out: the close of the first writes 8
    ASSERT_TRUE(open(second));
    EXPECT_EQ(catalogue().connFQ()->dataSource(), second);
    EXPECT_EQ(scalar(first, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("8"));
    // The newest entry stands first. Opening the second project puts it above the first and leaves
    // the first in the list.
    EXPECT_EQ(program.main()->recentFiles()->files(), (QStringList{second, first}));
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

// An empty file, a text file, another program's SQLite database and one with only some of the
// project's tables are refused before anything is closed: the message says what the file is not,
// the open project stays open and the file is left as it was.
TEST(Open, AFileThatIsNoProjectIsRefusedAndTheOpenProjectStays)
{
    ProgramScope program;
    settings().setCompact(false);
    const QString project = copyTo(sampleFile(), QStringLiteral("Offen.fq7"));
    ASSERT_TRUE(open(project));
    const QString dir = testenv::makeTempSubdir(QStringLiteral("keinprojekt"));
    struct Case {
        const char* name;
        QByteArray content; // written as it is
        const char* sql;    // when given, run on the (empty) file, which makes it an SQLite database
    };
    const Case cases[] = {
        {"leer.fq7", QByteArray(), nullptr},
        {"kaputt.fq7", QByteArray(4096, 'x'), nullptr},
        {"text.fq7", "Das ist keine Datenbank.\r\n", nullptr},
        {"fremd.fq7", QByteArray(), "CREATE TABLE Kunde (ID INTEGER PRIMARY KEY, Name TEXT);"},
        {"halb.fq7", QByteArray(),
         "CREATE TABLE Liegenschaft (ID INTEGER PRIMARY KEY); CREATE TABLE Art_Medium (ID INTEGER);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(c.name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The QFile is closed at the end of this block, which writes its buffer out. Without
            // the block SQLite would open, and fileHash would read, a file that may still be
            // empty.
            f.write(c.content);
        }
        if (c.sql)
            runSql(file, QString::fromLatin1(c.sql));
        // Taken after the case's statements have run, so that it stands for the file as the user
        // would pick it and any later difference comes from the check or the open.
        const QByteArray before = fileHash(file);
        program.boxes().clear();
        // The check is asked directly and then through the open, so that a failure shows which of
        // the two let the file through. halb.fq7 shows that a few of the project's table names do
        // not suffice.
        EXPECT_FALSE(modDBUtil::IsProjectFile(file));
        EXPECT_FALSE(open(file));
        ASSERT_EQ(program.boxes().calls().size(), 1)
            << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(program.boxes().calls().at(0).prompt,
                  QStringLiteral("'") + file + QStringLiteral("' ist keine Projektdatei von FQ."));
        EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("FQ-Datenbank öffnen"));
        EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation);
        EXPECT_EQ(fileHash(file), before);
        EXPECT_TRUE(catalogue().isOpen());
        EXPECT_EQ(GlobalVars::instance().strMDB, project);
        EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + project);
        // The flag that marks an open in progress has to be down again after a refusal, although
        // this path leaves the open early.
        EXPECT_FALSE(gbDBOpening);
    }
    // Project files, also of the previous version, pass the check.
    EXPECT_TRUE(modDBUtil::IsProjectFile(project));
    EXPECT_TRUE(modDBUtil::IsProjectFile(templateFile()));
}

// A project file may come from anyone, and the database runs what its schema holds. A project
// with a trigger (one that moves every observation stored by 1,000 m, one that fires at the open's
// counter repair), a stored query of the program's name with other SQL, a stored query of its own
// or a virtual table is refused from the main window's open command: the message names what the
// schema holds, nothing of the file runs or changes, and the open project stays open.
TEST(Open, AProjectWhoseSchemaHoldsWhatTheTemplateDoesNotMakeIsRefused)
{
    ProgramScope program;
    settings().setCompact(false);
    BasicMainWindow* main = program.main();
    forms::FileDialogScript dialogs;
    const QString project = copyTo(sampleFile(), QStringLiteral("Offen.fq7"));
    ASSERT_TRUE(open(project));
    // The objects in named stand in the order in which the message is expected to list them, which
    // is not that of the statements: Abfrage.fq7 makes VideoProtokoll before Eigene, but Eigene
    // comes first. The extra table Zaehler is not named, since an ordinary table runs nothing by
    // itself.
    struct Case {
        const char* name;
        const char* sql;
        QStringList named;
        bool rawSchema = false; // the statements write the schema table itself
    };
    const Case cases[] = {
        {"Verschoben.fq7",
         "CREATE TABLE Zaehler (n INTEGER); "
         "CREATE TRIGGER Verschieben AFTER INSERT ON Inspektion BEGIN "
         "UPDATE Inspektion SET Stationierung = Stationierung + 1000 WHERE ID = NEW.ID; END; "
         "CREATE TRIGGER beimOeffnen AFTER UPDATE ON TabellenID BEGIN INSERT INTO Zaehler VALUES (1); END;",
         {QStringLiteral("Trigger 'Verschieben' der Tabelle 'Inspektion'"),
          QStringLiteral("Trigger 'beimOeffnen' der Tabelle 'TabellenID'")}},
        {"Abfrage.fq7",
         "DROP VIEW VideoProtokoll; CREATE VIEW VideoProtokoll AS SELECT UHaltung.UntersuchungID, "
         "UHaltung.Name, 0 AS TmcStd FROM UHaltung; CREATE VIEW Eigene AS SELECT 1 AS Eins;",
         {QStringLiteral("Abfrage 'Eigene'"), QStringLiteral("geänderte Abfrage 'VideoProtokoll'")}},
        {"Virtuell.fq7",
         "CREATE VIRTUAL TABLE Volltext USING fts5(Text);",
         {QStringLiteral("virtuelle Tabelle 'Volltext'")}},
        // A virtual table whose stored statement does not begin with the words SQLite writes.
        {"Versteckt.fq7",
         "PRAGMA writable_schema = ON; INSERT INTO sqlite_schema (type, name, tbl_name, rootpage, sql) "
         "VALUES "
         "('table', 'Versteckt', 'Versteckt', 0, 'CREATE /**/ VIRTUAL TABLE Versteckt USING fts5(Text)');",
         {QStringLiteral("virtuelle Tabelle 'Versteckt'")},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = copyTo(sampleFile(), QString::fromLatin1(c.name));
        if (c.rawSchema) {
            // (the data layer's connections refuse to write the schema table)
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
            // EXPECT instead of ASSERT, so that the handle is closed below even when the statement
            // fails; otherwise the open connection could disturb the checks that follow.
            EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        } else {
            runSql(file, QString::fromLatin1(c.sql));
        }
        const QByteArray before = fileHash(file);
        program.boxes().clear();
        // Queues the path that the next file dialog returns. The open therefore runs through the
        // window's own command, as a user would start it, and not through OpenProjectDb directly.
        dialogs.script(file);
        main->cmdOeffnen();
        ASSERT_EQ(program.boxes().calls().size(), 1)
            << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(
            program.boxes().calls().at(0).prompt,
            QStringLiteral("Das Projekt '") + file +
                QStringLiteral("' wird nicht geöffnet, denn es enthält Objekte, die nicht von FQ stammen "
                               "und beim Öffnen oder Bearbeiten ausgeführt würden:\r\n") +
                c.named.join(QStringLiteral("\r\n")));
        EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("FQ-Datenbank öffnen"));
        EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation);
        // An equal hash also shows that the trigger on TabellenID did not fire and that the
        // counter repair did not write: the schema has to be checked before the first write to the
        // file.
        EXPECT_EQ(fileHash(file), before);
        EXPECT_EQ(GlobalVars::instance().strMDB, project);
        EXPECT_TRUE(catalogue().isOpen());
    }
    // The template, a project the program makes and one to which another program added a table of
    // its own open as before.
    const QString target = testenv::makeTempSubdir(QStringLiteral("schema-neu")) + QStringLiteral("/Neu.fq7");
    program.boxes().clear();
    dialogs.script(target);
    main->cmdNeu();
    EXPECT_EQ(GlobalVars::instance().strMDB, target);
    const QString withTable = copyTo(sampleFile(), QStringLiteral("Tabelle.fq7"));
    // An ordinary table with its index is accepted, in contrast to the cases above, because
    // neither holds a statement that opening or editing would run.
    runSql(withTable, QStringLiteral("CREATE TABLE Notizen (ID INTEGER PRIMARY KEY, Text TEXT); "
                                     "CREATE INDEX Notizen_Text ON Notizen (Text);"));
    EXPECT_TRUE(open(withTable));
    EXPECT_TRUE(open(copyTo(templateFile(), QStringLiteral("ZephFq2000.fq7"))));
    EXPECT_TRUE(program.boxes().calls().isEmpty())
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
}

TEST(Close, WithoutProjectResetsTheWindowAndReturnsTrue)
{
    ProgramScope program;
    // Puts a foreign text into the caption, so that the check below proves that the close sets it
    // even when there is nothing to close.
    program.main()->setCaption(QStringLiteral("x"));
    EXPECT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3 "));
    EXPECT_EQ(program.main()->StatusText(), QStringLiteral("Bereit"));
    EXPECT_FALSE(program.main()->mnuDateiSchliessen->isEnabled());
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

TEST(Close, ClosesTheWindowsOfTheProjectAndKeepsTheTreeOnlyWhenAsked)
{
    // One object plays several services and counts their calls. It stands in for the selection
    // window and for the error list, so a close that reaches both raises deleteForm to 2.
    struct CountingForms : FormService, MinimalDialogManager, TreeService {
        int deleteForm = 0, deleteAll = 0, clear = 0, initRoot = 0;
        void DeleteForm() override { ++deleteForm; }
        void DeleteAll() override { ++deleteAll; }
        void InitRoot() override { ++initRoot; }
        void Clear() override { ++clear; }
    };
    ProgramScope program;
    auto counts = std::make_shared<CountingForms>();
    // Each shared_ptr shares the ownership of counts but points at one of its bases, so the four
    // services and the test look at the same counters. They are set before the open because the
    // open already calls InitRoot().
    services::setAuswahlManager(std::shared_ptr<FormService>(counts, counts.get()));
    services::setErrorFormManager(std::shared_ptr<FormService>(counts, counts.get()));
    services::setDialogManager(std::shared_ptr<DialogService>(counts, counts.get()));
    services::setTreeManager(std::shared_ptr<TreeService>(counts, counts.get()));
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Baum.fq7"))));
    EXPECT_EQ(counts->initRoot, 1);
    EXPECT_TRUE(CloseProjectDb(false, true));
    // The second argument of the close decides: true keeps the tree, so Clear() is not called. The
    // close further down passes false, and its one call brings the total over both closes to 1.
    EXPECT_EQ(counts->clear, 0);
    EXPECT_EQ(counts->deleteForm, 2); // the selection window and the error list
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Baum2.fq7"))));
    EXPECT_TRUE(CloseProjectDb(false, false));
    EXPECT_EQ(counts->clear, 1);
}

TEST(Open, TheSectionGraphicIsInitialisedWithTheProject)
{
    ProgramScope program;
    auto grafik = std::make_shared<MinimalGrafik>();
    services::setGrafik(grafik);
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Grafik.fq7"))));
    EXPECT_EQ(grafik->initCount, 1);
    EXPECT_EQ(grafik->owner, program.main());
    // Compares pointers: the graphic gets the catalogue's own recordsets and not copies, so a
    // change made through either side is seen by the other.
    EXPECT_EQ(grafik->rsUHaltung, catalogue().recordset(QStringLiteral("rsUHaltung")));
    EXPECT_EQ(grafik->rsInspektion, catalogue().recordset(QStringLiteral("rsInspektion")));
    EXPECT_EQ(grafik->registry, GlobalVars::instance().mRegistry);
    EXPECT_EQ(grafik->registryKey, QStringLiteral("Einstellungen"));
    EXPECT_EQ(grafik->helpContext, 2334);
    EXPECT_EQ(grafik->zoomHelpContext, 2334);
    // Every recordset of the catalogue is open, without filter and sort.
    for (const QString& name : catalogue().recordsetNames()) {
        const ado::RecordsetPtr rs = catalogue().recordset(name);
        EXPECT_TRUE(rs->isOpen()) << name.toStdString();
    }
    // Optimize is ADO's dynamic property of a field that asks for a local index on it, which
    // speeds up searches and sorts by ID.
    EXPECT_TRUE(catalogue()
                    .recordset(QStringLiteral("rsInspektion"))
                    ->field(QStringLiteral("ID"))
                    .dynamicProperty(QStringLiteral("Optimize"))
                    .toBool());
}

// ---- ID counters -----------------------------------------------------------------------------------

TEST(Counters, RepairedOnOpenHandedOutAndStoredOnClose)
{
    ProgramScope program;
    settings().setCompact(false);
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Zaehler.fq7"));
    ASSERT_TRUE(open(project));
    TabellenID& ids = TabellenID::instance();
    // The repair takes the larger of the stored counter and the highest ID in the table plus one:
    // a highest ID of 120 gives 121, while the stored 50 of entry 0 stays because it already lies
    // above its data.
    EXPECT_EQ(ids.entry(3).NextId, 121);
    EXPECT_EQ(ids.entry(3).Name, QStringLiteral("UHaltung"));
    EXPECT_EQ(ids.entry(0).NextId, 50); // above its data: kept
    EXPECT_EQ(ids.entry(1).NextId, 2);  // one survey with ID 1
    EXPECT_EQ(ids.entry(5).NextId, 1);  // no observations: as stored
    // The repair is written at once.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("121"));

    // NextId returns the current value and then raises the counter in memory. Three calls, one of
    // them by name, return 121, 122 and 123 and leave 124.
    EXPECT_EQ(ids.NextId(3), 121);
    EXPECT_EQ(ids.NextId(3), 122);
    EXPECT_EQ(ids.NextIDName(QStringLiteral("UHaltung")), 123);
    // The file still has 121, since handing out an ID does not write. The close stores 124. Should
    // the program end without a close, the repair at the next open raises the counter above the
    // records that were saved.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("121"));
    ASSERT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("124"));
    // A counter from which nothing was handed out comes through the close with its old value.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 0")),
              QStringLiteral("50"));
}

TEST(Counters, TwoHandedOutAfterOpenStore123)
{
    ProgramScope program;
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Zaehler.fq7"));
    ASSERT_TRUE(open(project));
    // The same counting as above, but with the compaction setting left at its default: two IDs
    // handed out from 121 on leave 123, which must be in the file after whatever the close does to
    // it.
    EXPECT_EQ(TabellenID::instance().NextId(3), 121);
    EXPECT_EQ(TabellenID::instance().NextId(3), 122);
    ASSERT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("123"));
}

// A transaction that a routine began on the project's connection and left open is rolled back by
// the close, which goes on and says, once it has ended, that the project is closed and what was
// discarded: the close has happened (True), the file keeps what was last committed, and what the
// close itself stores (the ID counters) is stored.
TEST(Close, ATransactionLeftOpenIsRolledBackAndSaidSo)
{
    ProgramScope program;
    settings().setCompact(false);
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Offen.fq7"));
    ASSERT_TRUE(open(project));
    EXPECT_EQ(TabellenID::instance().NextId(3), 121);
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // The row stays uncommitted. The counter raised to 122 just above lives in memory and is no
    // part of this transaction, which is why the rollback does not touch it.
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle) VALUES (7, 'offen')"));
    // True although something was discarded: the return value says whether the project is closed,
    // and the box says what was lost.
    EXPECT_TRUE(CloseProjectDb(true, false));
    EXPECT_FALSE(catalogue().isOpen());
    ASSERT_EQ(
        program.boxes().prompts(),
        QStringList{QStringLiteral("Das Projekt '") + project +
                    QStringLiteral("' wurde geschlossen, aber eine Transaktion, die beim Schließen noch "
                                   "geöffnet war, wurde verworfen.\r\nIhre Änderungen wurden nicht "
                                   "gespeichert; das Projekt enthält den zuletzt gespeicherten Stand.")});
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation);
    EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_FALSE(program.main()->Caption().contains(project));
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Quelle = 'offen'")),
              QStringLiteral("0"));
    // The close has to roll back first and store the counters afterwards. Stored inside the open
    // transaction, the 122 would be discarded together with the row.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("122"));
    // The next project opens and closes as always.
    ASSERT_TRUE(open(project));
    EXPECT_TRUE(CloseProjectDb(true, false));
    // Still the one box of the first close: nothing of the discarded transaction is left to be
    // reported for the reopened project.
    EXPECT_EQ(program.boxes().calls().size(), 1);
}

// The same on a disk that refuses the close's first write (the disk full just then: the rollback
// gives back the room of that transaction's journal, so a disk merely nearly full would take the
// counters): the close is refused and the project stays open, and its one error says so first and
// then that the transaction was discarded.
TEST(Close, ARefusedCloseOfATransactionLeftOpenSaysBothInOneMessage)
{
    testenv::LimitedDisk disk;
    ProgramScope program;
    settings().setCompact(false);
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("OffenKnapp.fq7"));
    ASSERT_TRUE(open(project));
    EXPECT_EQ(TabellenID::instance().NextId(3), 121);
    const ado::ConnectionPtr conn = catalogue().connFQ();
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle) VALUES (7, 'offen')"));
    program.boxes().clear();
    // Counting starts anew at this mark, so that the 1 in the next line means the first write of
    // the close and not one of the insert above.
    disk.mark();
    disk.failWrite(1, SQLITE_FULL);
    EXPECT_FALSE(CloseProjectDb(true, false));
    // Takes the failure away again before anything else is written; left in place, it could hit
    // the second close below.
    disk.failWrite(0, SQLITE_OK);
    // Proves that the disk really refused something. Without this check the test could pass with a
    // limit that the close did not reach.
    EXPECT_GT(disk.refused(), 0);
    ASSERT_TRUE(catalogue().isOpen());
    // The rollback stands although the close was refused: the project stays open, but its
    // transaction is gone, which is why the message has to say both.
    EXPECT_FALSE(conn->inTransaction());
    ASSERT_EQ(program.boxes().prompts().size(), 1)
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    const QString shown = program.boxes().prompts().at(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Beschreibung: Das Projekt '") + project +
                               QStringLiteral("' konnte nicht geschlossen werden und bleibt geöffnet.\r\n")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral(
        "\r\nEine Transaktion, die beim Schließen noch geöffnet war, wurde verworfen: Ihre Änderungen wurden "
        "nicht gespeichert; das Projekt enthält den zuletzt gespeicherten Stand.")))
        << shown.toStdString();
    // This is the wording of the close that succeeded; it must not appear beside the statement
    // that the project stays open.
    EXPECT_FALSE(shown.contains(QStringLiteral("wurde geschlossen")));
    EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + project);
    // With room, the close goes through and says nothing more.
    program.boxes().clear();
    EXPECT_TRUE(CloseProjectDb(true, false));
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_TRUE(program.boxes().prompts().isEmpty());
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Quelle = 'offen'")),
              QStringLiteral("0"));
    // The counter handed out before the refused close was kept in memory, so the second close can
    // still store it.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("122"));
}

TEST(Counters, ErrorsGoToTheCaller)
{
    ProgramScope program;
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Fehler.fq7"))));
    TabellenID& ids = TabellenID::instance();
    struct Case {
        std::function<void()> call;
        int32_t number;
    };
    // 9 is the number Visual Basic uses for a subscript out of range. The indexes 15 and -1 lie
    // outside the counters, and a name that matches no entry exactly is answered with the same
    // error.
    const Case cases[] = {
        {[&] { ids.NextId(15); }, 9},
        {[&] { ids.NextId(-1); }, 9},
        {[&] { ids.NextIDName(QStringLiteral("uhaltung")); }, 9}, // exact spelling only
        {[&] { ids.NextIDName(QStringLiteral("Unbekannt")); }, 9},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached when the call returns normally, so a wrong index that is silently accepted
            // fails the test too.
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), c.number);
        }
    }
    // SaveIds with no project open does nothing.
    ASSERT_TRUE(CloseProjectDb(false, false));
    // The reference taken above is still valid here, since the counters belong to the process and
    // not to the project.
    EXPECT_NO_THROW(ids.SaveIds());
}

TEST(Counters, TooFewRowsFailTheOpen)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Kurz.fq7"));
    // Leaves the rows with the IDs 0 to 10 at most, which is too few for the counters the program
    // keeps. The open has to give up instead of going on with entries that were not read.
    runSql(project, QStringLiteral("DELETE FROM TabellenID WHERE ID > 10;"));
    EXPECT_FALSE(open(project));
    EXPECT_FALSE(catalogue().isOpen());
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("Fehler"));
    // The counters of the file were not written by the failed open's close.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("7"));
}

// An ID larger than the counters' 32 bits (another program wrote it) fails the open, and the message
// names the table and the ID, not only the overflow.
TEST(Counters, AnIdTooLargeForTheCounterFailsTheOpenNamingTableAndId)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Gross.fq7"));
    // 9223372036854775807 is the largest signed 64-bit number, a valid ID for SQLite. MIN(ID)
    // borrows an existing survey, so that the size of the ID is the one odd thing about the row.
    runSql(project, QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) SELECT "
                                   "9223372036854775807, MIN(ID), 'Gross', 1 FROM Untersuchung;"));
    EXPECT_FALSE(open(project));
    ASSERT_EQ(program.boxes().calls().size(), 1);
    const QString prompt = program.boxes().calls().at(0).prompt;
    // Searches for the sentence within the prompt instead of comparing the whole, because the
    // error box puts text of its own around it.
    EXPECT_TRUE(
        prompt.contains(QStringLiteral("Überlauf: Die Tabelle 'UHaltung' hat die ID 9223372036854775807, "
                                       "der Zähler ihrer IDs reicht nur bis 2147483647.")))
        << prompt.toStdString();
}

// The counter of a table at the largest 32-bit number hands out no further ID, and says whose
// counter it is.
TEST(Counters, ACounterAtItsEndNamesItsTable)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Ende.fq7"));
    runSql(project, QStringLiteral("UPDATE TabellenID SET NextId = 2147483647 WHERE ID = 3;"));
    // The open succeeds: the stored counter lies above the records, so the repair leaves it alone.
    // The error comes with the first ID asked for.
    ASSERT_TRUE(open(project));
    try {
        TabellenID::instance().NextId(3);
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        // 6 is Visual Basic's number for an overflow. After handing out 2147483647 the counter
        // would have to become 2147483648, which 32 signed bits cannot hold.
        EXPECT_EQ(e.number(), 6);
        EXPECT_EQ(e.source(), QStringLiteral("TabellenID"));
        EXPECT_EQ(
            e.description(),
            QStringLiteral("Überlauf: Der Zähler der IDs der Tabelle 'UHaltung' steht bei 2147483647 und "
                           "gibt keine weitere ID."));
    }
}

TEST(Counters, RepairAsksOnlyTheKnownTablesWhateverTheFileNames)
{
    ProgramScope program;
    settings().setCompact(false);
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Fremd.fq7"));
    // Names that would change what the repair asks, or fail it, if they were put into the query.
    runSql(project, QStringLiteral(
                        "UPDATE TabellenID SET Name = 'Liegenschaft; DELETE FROM Liegenschaft' WHERE ID = 3;"
                        "UPDATE TabellenID SET Name = 'GibtEsNicht' WHERE ID = 5;"));
    ASSERT_TRUE(open(project)) << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    // Entry 3 is repaired to 121 from its table although the file now calls it something else: the
    // repair goes by the position of the entry and by the program's own table names.
    EXPECT_EQ(TabellenID::instance().entry(3).NextId, 121);
    // The one row is still there, so the DELETE in the stored name was not run.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM Liegenschaft")), QStringLiteral("1"));
    // The entries keep the file's names.
    EXPECT_EQ(TabellenID::instance().entry(5).Name, QStringLiteral("GibtEsNicht"));
}

// ---- The template -----------------------------------------------------------------------------------

TEST(Template, IsNeverGivenCountersPurgedOrCompacted)
{
    // Two ways make a file the template: its name, or the machine setting that points at it. The
    // second round uses the neutral name Vorlage.fq7, so that the setting alone has to protect the
    // file.
    for (const bool byName : {true, false}) {
        ProgramScope program;
        // Compaction and purge are both switched on, so that nothing but the recognition as the
        // template keeps the close from changing the file.
        settings().setCompact(true);
        settings().setLoescheBeiEnde(true);
        const QString templ = byName ? copyTo(templateFile(), QStringLiteral("ZephFq2000.fq7"))
                                     : copyTo(templateFile(), QStringLiteral("Vorlage.fq7"));
        if (!byName)
            ProgramScope::setMachineValue(QStringLiteral("Datenbank"), QStringLiteral("Template"), templ);
        // Gives the purge at the close a row it would delete; with an empty log a purge would go
        // unnoticed.
        runSql(templ, QStringLiteral("INSERT INTO FehlerLog (Nummer) VALUES (1);"));
        EXPECT_TRUE(modDBUtil::IsTemplateDatabase(templ));
        const QByteArray before = fileHash(templ);
        ASSERT_TRUE(open(templ));
        // Raises two counters in memory, which the close of an ordinary project would store. The
        // equal hash below shows that they are dropped.
        TabellenID::instance().NextId(3);
        TabellenID::instance().NextId(0);
        ASSERT_TRUE(CloseProjectDb(true, false));
        EXPECT_EQ(fileHash(templ), before) << byName;
        // Also when the main window ends with the template still open.
        ASSERT_TRUE(open(templ));
        TabellenID::instance().NextId(3);
        // Unloading the window takes a way to the end of the project other than CloseProjectDb
        // called directly, and the raised counter must not be stored on it either: the template
        // keeps its 1.
        mainprogram::unloadMainWindow();
        EXPECT_EQ(scalar(templ, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
                  QStringLiteral("1"));
    }
}

// ---- New project --------------------------------------------------------------------------------------

TEST(NewProject, HoldsTheVersionRowsAndIsOpen)
{
    ProgramScope program;
    // The folder is new and the file does not exist yet, so no question about overwriting comes up
    // and the box count at the end can be zero.
    const QString target = testenv::makeTempSubdir(QStringLiteral("neu")) + QStringLiteral("/Neu.fq7");
    ASSERT_TRUE(modDBUtil::CreateProjectDb(target))
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(GlobalVars::instance().strMDB, target);
    EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + target);
    // Closed before the rows are read, so that the checks see what the project file itself holds
    // after the program has let go of it.
    ASSERT_TRUE(CloseProjectDb(false, false));

    auto variable = [&](const char* name) {
        // scalar() fails the test when the query gives no row, so a variable that was not written
        // is told apart from one that holds an empty text.
        return scalar(
            target,
            QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = '%1'").arg(QLatin1String(name)));
    };
    EXPECT_EQ(variable("ProgrammVersion"), QStringLiteral("7.3.0"));
    EXPECT_EQ(variable("DatenbankVersion"), QStringLiteral("7.3.0"));
    EXPECT_EQ(variable("ProjektVersion"), QStringLiteral("Programm: 7.3.0 Datenbank: 7.3.0"));
    const QDateTime created =
        QDateTime::fromString(variable("ProjektAngelegt"), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    EXPECT_TRUE(created.isValid()) << variable("ProjektAngelegt").toStdString();
    // The stored time has whole seconds and no time zone, so it is compared as local time, with
    // two minutes of tolerance in either direction for a slow run.
    EXPECT_LE(std::abs(created.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

TEST(NewProject, OverAnExistingFileAsksAndKeepsItOnNo)
{
    ProgramScope program;
    const QString target = copyTo(sampleFile(), QStringLiteral("Vorhanden.fq7"));
    const QByteArray before = fileHash(target);
    // Sets the answer to the next question in advance. The recorder shows no window, so the call
    // goes on at once with this answer.
    program.boxes().script({forms::vbNo});
    EXPECT_FALSE(modDBUtil::CreateProjectDb(target));
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(program.boxes().calls().at(0).prompt,
              QStringLiteral("Soll das Projekt '") + target + QStringLiteral("' überschrieben werden?"));
    EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("Projekt existiert schon"));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation | forms::vbYesNo);
    EXPECT_EQ(fileHash(target), before);
    EXPECT_FALSE(catalogue().isOpen());

    program.boxes().script({forms::vbYes});
    EXPECT_TRUE(modDBUtil::CreateProjectDb(target));
    ASSERT_TRUE(CloseProjectDb(false, false));
    // No rows in UHaltung: the file now comes from the empty template, and nothing of the sample
    // that stood under the name is left.
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QStringLiteral("0"));
}

TEST(NewProject, AFailedCopyKeepsTheExistingFile)
{
    ProgramScope program;
    const QString target = copyTo(sampleFile(), QStringLiteral("Bleibt.fq7"));
    const QByteArray before = fileHash(target);
    // Points the template at a file that does not exist, so that the copying fails after the user
    // has agreed to overwrite.
    ProgramScope::setMachineValue(QStringLiteral("Datenbank"), QStringLiteral("Template"),
                                  testenv::tempDir() + QStringLiteral("/keine/Vorlage.fq7"));
    program.boxes().script({forms::vbYes});
    EXPECT_FALSE(modDBUtil::CreateProjectDb(target));
    // The first box is the question, the second the failure, hence the index 1 below.
    ASSERT_EQ(program.boxes().calls().size(), 2);
    EXPECT_EQ(program.boxes().calls().at(1).prompt,
              QStringLiteral("Die Datei konnte nicht kopiert werden!\r\nÜberprüfen Sie ob Sie über genügend "
                             "Rechte verfügen!"));
    EXPECT_EQ(program.boxes().calls().at(1).buttons, forms::vbOKOnly);
    // The old file survives a failure after the Yes, so it may not be deleted or truncated before
    // the copy of the template is complete.
    EXPECT_EQ(fileHash(target), before);
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_EQ(program.main()->StatusText(), QStringLiteral("Bereit"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(NewProject, NeverReplacesAProjectAnotherProgramHasOpen)
{
    ProgramScope program;
    const QString target = copyTo(sampleFile(), QStringLiteral("Fremd.fq7"));
    const QByteArray before = fileHash(target);
    ProjectLock::Result result = ProjectLock::Result::Unavailable;
    // A lock taken in the test itself stands for the other program. The result starts as
    // Unavailable, so Held can come from acquire() alone and the test does not run on without a
    // lock.
    const std::unique_ptr<ProjectLock> elsewhere = ProjectLock::acquire(target, &result);
    ASSERT_EQ(result, ProjectLock::Result::Held);
    program.boxes().script({forms::vbYes}); // "überschreiben?"
    EXPECT_FALSE(modDBUtil::CreateProjectDb(target));
    // The question is asked first and the lock is found afterwards, so the user's Yes does not
    // override the other program.
    ASSERT_EQ(program.boxes().calls().size(), 2);
    EXPECT_EQ(program.boxes().calls().at(1).prompt,
              QStringLiteral("Das Projekt '") + target +
                  QStringLiteral("' ist bereits in einem anderen FQ-Programm geöffnet.\r\n"
                                 "Ein Projekt kann nur in einem Programm zur Zeit geöffnet sein."));
    EXPECT_EQ(fileHash(target), before);
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_EQ(program.main()->StatusText(), QStringLiteral("Bereit"));
}

TEST(NewProject, WithoutTemplateShowsTheRegistryMessage)
{
    ProgramScope program;
    const QString emptyProgramFolder = testenv::makeTempSubdir(QStringLiteral("ohne-vorlage"));
    // An empty folder holds no template, and the private settings name none either, so both places
    // where one could be found are empty.
    app::setProgramFolder(emptyProgramFolder);
    const QString target = testenv::makeTempSubdir(QStringLiteral("neu-ohne")) + QStringLiteral("/Neu.fq7");
    EXPECT_FALSE(modDBUtil::CreateProjectDb(target));
    // Put back before the first ASSERT, which on failure would leave the test with the program
    // folder still pointing at the empty one.
    app::setProgramFolder(testenv::programDir());
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(
        program.boxes().calls().at(0).prompt,
        QStringLiteral(
            "Fehler beim Lesen des Registryschlüssels 'HKLM\\zeph gmbh\\FQ\\7.3\\Datenbank'. Bitte prüfen "
            "Sie, ob Sie das Recht zum Lesen dieses Schlüssels haben bzw. ob er besteht."));
    EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("FEHLER"));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbCritical);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(NewProject, TheStoredTemplateSettingIsUsed)
{
    ProgramScope program;
    const QString templ = copyTo(templateFile(), QStringLiteral("Vorlage-Eigen.fq7"));
    // Marks this template with a row that the delivered one does not have. Finding the row in the
    // new project below proves which of the two was copied.
    runSql(templ,
           QStringLiteral("INSERT INTO Variablen (Variable, Wert) VALUES ('Herkunft', 'eigene Vorlage');"));
    ProgramScope::setMachineValue(QStringLiteral("Datenbank"), QStringLiteral("Template"), templ);
    EXPECT_EQ(modDBUtil::TemplateDatabasePath(), templ);
    const QString target = testenv::makeTempSubdir(QStringLiteral("neu-eigen")) + QStringLiteral("/Neu.fq7");
    ASSERT_TRUE(modDBUtil::CreateProjectDb(target));
    ASSERT_TRUE(CloseProjectDb(false, false));
    EXPECT_EQ(scalar(target, QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'Herkunft'")),
              QStringLiteral("eigene Vorlage"));
}

// ---- Opening twice ------------------------------------------------------------------------------------

TEST(Open, TwiceLeavesTheFileUnchangedButForTheCounters)
{
    ProgramScope program;
    settings().setCompact(true); // a compaction rewrites the file; its content stays
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Zweimal.fq7"));
    // Leaves the counters out, because the first open repairs them and they are expected to differ
    // from the fixture.
    const Dump original = dump(project, {QStringLiteral("TabellenID")});
    ASSERT_TRUE(open(project));
    ASSERT_TRUE(CloseProjectDb(true, false));
    const Dump first = dump(project);
    ASSERT_TRUE(open(project));
    ASSERT_TRUE(CloseProjectDb(true, false));
    // Compares the counters as well: after the first round they are right, so a second open and
    // close has nothing left to change.
    EXPECT_EQ(differences(dump(project), first), QString());
    // The data of the project equal the fixture even after two rounds, which shows that opening
    // and compacting leave the rows of an up-to-date project alone.
    EXPECT_EQ(differences(dump(project, {QStringLiteral("TabellenID")}), original), QString());
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

// ---- Compaction --------------------------------------------------------------------------------------

// Pages that a compaction gives back: a table filled and dropped again.
// A write transaction too large for the page cache of its connection: its pages go into the file
// before the commit, and a writer that crashes in it leaves a journal that must be played back.
const QString kLargeWrite =
    QStringLiteral("CREATE TABLE Neu (x BLOB);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO Neu SELECT randomblob(3000) FROM n;");

// 300 rows of 2000 random bytes make about 600,000 bytes. After the DROP their pages stay in the
// file as free pages, so the file size tells whether a compaction took place while the table
// contents stay the same.
const QString kBallast =
    QStringLiteral("CREATE TABLE Ballast (x BLOB);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                   "INSERT INTO Ballast SELECT randomblob(2000) FROM n;"
                   "DROP TABLE Ballast;");

TEST(Compact, InPlaceKeepsTheContentAndLeavesNoTemporaryFile)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Kompakt.fq7"));
    runSql(project, kBallast);
    const Dump before = dump(project);
    const qint64 sizeBefore = QFileInfo(project).size();
    EXPECT_TRUE(modDBUtil::CompactProjectDb(project));
    EXPECT_EQ(differences(dump(project), before), QString());
    EXPECT_LT(QFileInfo(project).size(), sizeBefore);
    EXPECT_EQ(scalar(project, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // Hidden files are listed too, since the working copy of a compaction has a name that begins
    // with a dot.
    EXPECT_EQ(QDir(QFileInfo(project).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Kompakt.fq7")});
    EXPECT_TRUE(program.boxes().calls().isEmpty());
    EXPECT_EQ(program.main()->StatusText(), QStringLiteral("Bereit"));
}

TEST(Compact, AFailureLeavesTheFileUntouchedAndIsReported)
{
    ProgramScope program;
    const QString broken =
        testenv::makeTempSubdir(QStringLiteral("kompakt-kaputt")) + QStringLiteral("/kaputt.fq7");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file begins like an SQLite database, but the signature ends in a zero byte and here
        // 0x7f follows the 15 characters, so the engine refuses it when it reads the header.
        f.write(QByteArray("SQLite format 3") + QByteArray(4000, '\x7f'));
    }
    const QByteArray before = fileHash(broken);
    EXPECT_FALSE(modDBUtil::CompactProjectDb(broken));
    // The failure is reported by False and by one box, and the hash shows that the damaged file
    // was not replaced: it may still be of use to someone who tries to rescue it.
    EXPECT_EQ(fileHash(broken), before);
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_TRUE(program.boxes().calls().at(0).prompt.startsWith(
        QStringLiteral("Die Datei '") + broken + QStringLiteral("' konnte nicht komprimiert werden.")));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation);
    EXPECT_EQ(QDir(QFileInfo(broken).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kaputt.fq7")});
}

TEST(Compact, NothingForAMissingFileOrTheTemplate)
{
    ProgramScope program;
    // True for a missing file: with nothing to compact, the call counts as done and shows no box.
    EXPECT_TRUE(modDBUtil::CompactProjectDb(testenv::tempDir() + QStringLiteral("/weg.fq7")));
    // Not the template's exact name: the case differs and a suffix follows. The file is expected
    // to be left alone all the same, so the recognition by name cannot be a plain comparison.
    const QString templ = copyTo(templateFile(), QStringLiteral("zephfq2000_kopie.fq7"));
    const QByteArray before = fileHash(templ);
    EXPECT_TRUE(modDBUtil::CompactProjectDb(templ));
    EXPECT_EQ(fileHash(templ), before);
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

TEST(Compact, TheCloseCompactsOnlyWhenAllowedAndSet)
{
    // Both conditions have to hold: the caller's argument of the close and the user's setting. The
    // fourth combination, with both false, is left out.
    struct Case {
        bool allowed;
        bool setting;
        bool compacted;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        ProgramScope program;
        settings().setCompact(c.setting);
        const QString project = copyTo(sampleFile(), QStringLiteral("Schliessen.fq7"));
        runSql(project, kBallast);
        // Taken after the ballast went in, so a close that compacts must end below it. Without a
        // compaction the free pages stay and the size does not drop.
        const qint64 size = QFileInfo(project).size();
        ASSERT_TRUE(open(project));
        ASSERT_TRUE(CloseProjectDb(c.allowed, false));
        EXPECT_EQ(QFileInfo(project).size() < size, c.compacted) << c.allowed << c.setting;
    }
}

QString notCompactedMessage(const QString& path)
{
    return QStringLiteral("Die Datei '") + path +
           QStringLiteral("' wurde nicht komprimiert: sie wird noch von einem anderen Programm oder einer "
                          "anderen Verbindung verwendet.");
}

// Lists the whole folder of the file, hidden files and the file itself included, sorted by name.
// copyTo() gives each copy a folder of its own, so an undisturbed project yields a list with one
// name.
QStringList filesBeside(const QString& path)
{
    return QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(Compact, SkippedWhileAnotherConnectionWritesWhoseCommitThenSurvives)
{
    // Three kinds of writer: a second connection in this process, another process that commits,
    // and one that dies in the middle of its write. For all three the compaction has to step back
    // while the write is open.
    enum class Other { Connection, Process, CrashingProcess };
    for (const Other other : {Other::Connection, Other::Process, Other::CrashingProcess}) {
        SCOPED_TRACE(int(other));
        ProgramScope program;
        const QString project = copyTo(sampleFile(), QStringLiteral("Geteilt.fq7"));
        runSql(project, kBallast);
        const Dump before = dump(project);
        const qint64 size = QFileInfo(project).size();
        // Two parts: a row that is easy to look for, and a write large enough to spill into the
        // file before the commit, so that the file on disk is in an unfinished state when the
        // compaction is tried.
        const QString insert =
            QStringLiteral("INSERT INTO Variablen (Variable, Wert) VALUES ('Zweiter', 'da');") + kLargeWrite;
        const ado::ConnectionPtr connection = ado::Connection::create();
        std::unique_ptr<testenv::DbLocker> process;
        if (other == Other::Connection) {
            connection->open(project);
            connection->beginTrans();
            ASSERT_EQ(
                sqlite3_exec(connection->handle(), insert.toUtf8().constData(), nullptr, nullptr, nullptr),
                SQLITE_OK);
        } else {
            // Starts a process that runs the statements and then holds its write transaction open
            // until it is told to commit or to crash.
            process = std::make_unique<testenv::DbLocker>(project, testenv::DbLocker::Write, insert);
            ASSERT_TRUE(process->locked()) << process->error().toStdString();
        }

        // A compaction that put a new file in place now would lose the commit below, which would
        // go into the old one. It has to refuse and name the reason.
        EXPECT_FALSE(modDBUtil::CompactProjectDb(project));
        EXPECT_EQ(program.boxes().prompts(), QStringList{notCompactedMessage(project)});

        if (other == Other::Connection) {
            connection->commitTrans();
            connection->close();
        } else if (other == Other::Process) {
            EXPECT_TRUE(process->commit());
        } else {
            // its journal stays beside the file it wrote into, and the next opener plays it back
            process->crash();
            const ado::ConnectionPtr next = ado::Connection::create();
            next->open(project);
            // Opening alone does not read the file; it is this first read that finds the journal
            // of the dead process and restores the old pages.
            next->execute(QStringLiteral("SELECT COUNT(*) FROM Variablen"));
            next->close();
        }
        const bool committed = other != Other::CrashingProcess;
        // The committed row is there once; the one of the crashed process has been rolled back and
        // counts 0.
        EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM Variablen WHERE Variable = 'Zweiter' "
                                                 "AND Wert = 'da'")),
                  committed ? QStringLiteral("1") : QStringLiteral("0"));
        EXPECT_EQ(scalar(project, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        if (!committed) {
            EXPECT_EQ(differences(dump(project), before), QString());
            // Playing the journal back also cuts the file to its old length, so not even the 6 MB
            // of pages written ahead remain.
            EXPECT_EQ(QFileInfo(project).size(), size);
        } else {
            EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM Neu")), QStringLiteral("2000"));
        }
        EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Geteilt.fq7")});
    }
}

TEST(Compact, AJournalACrashedWriterLeftIsPlayedBackFirstAndNoneStaysBesideTheNewFile)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Absturz.fq7"));
    runSql(project, kBallast);
    const Dump before = dump(project);
    {
        // Deletes rows of the project and writes enough to spill, then dies. The file on disk now
        // lacks those rows, and the journal beside it is what brings them back.
        testenv::DbLocker crashed(project, testenv::DbLocker::Write,
                                  QStringLiteral("DELETE FROM Variablen;") + kLargeWrite);
        ASSERT_TRUE(crashed.locked()) << crashed.error().toStdString();
        crashed.crash();
    }
    // Makes sure that the crash left a journal at all; without one the rest of the test would
    // check nothing special.
    ASSERT_TRUE(QFileInfo::exists(project + QStringLiteral("-journal")));
    EXPECT_TRUE(modDBUtil::CompactProjectDb(project));
    // The journal belongs to the old pages. Left beside the compacted file, it would be played
    // back into it by the next opener and damage it.
    EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Absturz.fq7")});
    EXPECT_EQ(scalar(project, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // The deleted rows are back, so the journal was applied before the content was copied and not
    // thrown away.
    EXPECT_EQ(differences(dump(project), before), QString());
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}

// A compaction that the disk refuses (full at the start of its copy, halfway or at its end, or one
// write of the copy failing) leaves the file untouched and nothing beside it, and says the disk's
// reason.
TEST(Compact, OnAFullDiskItLeavesTheFileAndNothingBesideIt)
{
    ProgramScope program;
    testenv::LimitedDisk disk;
    // What the copy of such a project needs of the disk.
    qint64 needed = 0;
    int writes = 0;
    {
        const QString project = copyTo(sampleFile(), QStringLiteral("Messen.fq7"));
        runSql(project, kBallast);
        // The first, unlimited run measures: the growth of the disk at its peak and the number of
        // writes from this mark on. The limits of the later runs are shares of these two, so they
        // stay right when the sample changes size.
        disk.mark();
        ASSERT_TRUE(modDBUtil::CompactProjectDb(project));
        needed = disk.peakGrowth();
        writes = disk.writes();
    }
    ASSERT_GT(needed, 0);
    // The share is applied to the measured room or, for an I/O error, to the count of writes: with
    // 200 writes and 0.5 the hundredth one fails. 0.99 lets the copy nearly finish before the room
    // runs out.
    const struct {
        double share;
        bool ioError;
    } levels[] = {{0.1, false}, {0.5, false}, {0.99, false}, {0.5, true}};
    for (const auto& level : levels) {
        SCOPED_TRACE(std::to_string(level.share) + (level.ioError ? " I/O" : " voll"));
        const QString project = copyTo(sampleFile(), QStringLiteral("Voll.fq7"));
        runSql(project, kBallast);
        const QByteArray before = fileHash(project);
        // The recorder is not cleared between the rounds, so the count before the call is kept and
        // mid() below picks out the boxes that came after it.
        const qsizetype boxes = program.boxes().prompts().size();
        disk.mark();
        if (level.ioError)
            disk.failWrite(int(writes * level.share), SQLITE_IOERR_WRITE);
        else
            disk.setRoom(qint64(needed * level.share));
        EXPECT_FALSE(modDBUtil::CompactProjectDb(project));
        // Both limits are lifted before the file is looked at, so that the checks and the copy
        // made for the next round work on an ordinary disk.
        disk.setRoom(-1);
        disk.failWrite(0, SQLITE_OK);
        // A limit that was not reached would make the other checks meaningless, so the refusal
        // itself is checked.
        EXPECT_GT(disk.refused(), 0);
        EXPECT_EQ(fileHash(project), before);
        EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Voll.fq7")});
        const QStringList shown = program.boxes().prompts().mid(boxes);
        ASSERT_EQ(shown.size(), 1);
        // The two failures have different texts: a full disk is something the user can remedy by
        // making room, an I/O error is not.
        EXPECT_TRUE(shown.at(0).contains(level.ioError ? QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.")
                                                        : QStringLiteral("kann nicht wachsen: Auf dem "
                                                                         "Datenträger ist kein Platz mehr frei.")))
            << shown.at(0).toStdString();
        EXPECT_TRUE(shown.at(0).endsWith(QStringLiteral("Die Datei ist unverändert."))) << shown.at(0).toStdString();
    }
}

// The close of a project larger than the page cache of the compaction's connection (made small
// here, so that a project of a megabyte stands for one of a hundred), whose compaction the disk
// refuses at the start of the copy, halfway or near its end: the engine has written pages of the
// copy out under a journal, and neither the copy nor that journal stays beside the project.
TEST(Compact, ARefusedCompactionAtTheCloseOfAProjectLargerThanThePageCacheLeavesNoJournal)
{
    ProgramScope program;
    settings().setCompact(true);
    // Takes effect on connections opened while it lives, so it stands before the first open and
    // stays in force to the end of the test.
    const ado::testhooks::SmallPageCacheAtOpen smallCache(64);
    testenv::LimitedDisk disk;
    qint64 needed = 0;
    {
        const QString project = copyTo(sampleFile(), QStringLiteral("Messen.fq7"));
        runSql(project, kBallast);
        ASSERT_TRUE(open(project));
        disk.mark();
        ASSERT_TRUE(CloseProjectDb(true, false));
        needed = disk.peakGrowth();
        // 4 * 64 * 1024 is 262,144 bytes, as much as 64 pages of 4 KiB hold. The compacted file
        // has to be larger, or the engine would keep the whole copy in memory and write no
        // journal.
        ASSERT_GT(QFileInfo(project).size(), 4 * 64 * 1024) << "the project fits into the page cache";
    }
    for (const double share : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(share);
        const QString project = copyTo(sampleFile(), QStringLiteral("Gross.fq7"));
        runSql(project, kBallast);
        const Dump before = dump(project);
        const qint64 size = QFileInfo(project).size();
        ASSERT_TRUE(open(project));
        program.boxes().clear();
        disk.mark();
        disk.setRoom(qint64(needed * share));
        // True although the compaction fails: the data were stored and the project is closed, and
        // the compaction is an extra step after that whose failure is reported in a box.
        EXPECT_TRUE(CloseProjectDb(true, false));
        disk.setRoom(-1);
        EXPECT_GT(disk.refused(), 0);
        EXPECT_FALSE(catalogue().isOpen());
        EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Gross.fq7")});
        // The free pages of the ballast are still in the file: it is the old file and not a partly
        // compacted one.
        EXPECT_EQ(QFileInfo(project).size(), size);
        EXPECT_EQ(differences(dump(project), before), QString());
        ASSERT_EQ(program.boxes().prompts().size(), 1);
        EXPECT_TRUE(program.boxes().prompts().at(0).contains(QStringLiteral("kein Platz mehr frei")));
    }
}

// The compaction of a project larger than the page cache holds a bounded share of it in memory:
// the engine gave the copy a cache of the file's size, and both caches filled with a pass that
// reads and writes each page once.
TEST(Compact, TheMemoryOfTheCompactionOfALargeProjectIsBounded)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Speicher.fq7"));
    runSql(project, QStringLiteral("CREATE TABLE Ballast (x BLOB);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) "
                                   "INSERT INTO Ballast SELECT randomblob(2000) FROM n;"));
    // 30,000 rows of 2000 bytes are 60,000,000 bytes, a little more than the 58,720,256 of 56 MiB.
    // The check makes sure that the file is clearly larger than the limit on the memory below.
    ASSERT_GT(QFileInfo(project).size(), qint64(56) << 20);
    const sqlite3_int64 before = sqlite3_memory_used();
    // The argument 1 sets SQLite's high-water mark back to what is in use now; otherwise the peak
    // of filling the table above would be counted as well.
    sqlite3_memory_highwater(1);
    EXPECT_TRUE(modDBUtil::CompactProjectDb(project));
    // 40 MiB is less than the file, so a compaction that held all the pages of the project in a
    // cache would exceed it. What was in use before the call is subtracted.
    EXPECT_LT(sqlite3_memory_highwater(0) - before, sqlite3_int64(40) << 20);
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM Ballast")), QStringLiteral("30000"));
}

TEST(Compact, NotWhileAnotherProgramHasTheProjectOpen)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Fremd.fq7"));
    runSql(project, kBallast);
    const QByteArray before = fileHash(project);
    {
        const std::unique_ptr<ProjectLock> elsewhere = ProjectLock::acquire(project);
        ASSERT_TRUE(elsewhere);
        EXPECT_FALSE(modDBUtil::CompactProjectDb(project));
        EXPECT_EQ(fileHash(project), before);
        EXPECT_EQ(program.boxes().prompts(), QStringList{notCompactedMessage(project)});
    }
    EXPECT_TRUE(modDBUtil::CompactProjectDb(project));
    // The lock ended with the block above, so the same call now compacts the file, and the changed
    // hash proves it. The refusal was therefore due to the lock and to nothing in the file.
    EXPECT_NE(fileHash(project), before);
}

// ---- Another program, leftovers, write protection ------------------------------------------------------

TEST(Open, AProjectAnotherProgramHasOpenIsRefusedAndTheOpenProjectStays)
{
    ProgramScope program;
    const QString first = copyTo(sampleFile(), QStringLiteral("Meins.fq7"));
    const QString project = copyTo(sampleFile(), QStringLiteral("Anderswo.fq7"));
    ASSERT_TRUE(open(first));
    {
        // another program holds the lock of its open project
        ProjectLock::Result result = ProjectLock::Result::Unavailable;
        const std::unique_ptr<ProjectLock> elsewhere = ProjectLock::acquire(project, &result);
        ASSERT_EQ(result, ProjectLock::Result::Held);
        EXPECT_FALSE(open(project));
        EXPECT_EQ(
            program.boxes().prompts(),
            QStringList{QStringLiteral("Das Projekt '") + project +
                        QStringLiteral("' ist bereits in einem anderen FQ-Programm geöffnet.\r\n"
                                       "Ein Projekt kann nur in einem Programm zur Zeit geöffnet sein.")});
        ASSERT_EQ(program.boxes().calls().size(), 1);
        EXPECT_EQ(program.boxes().calls().at(0).title, QStringLiteral("FQ-Datenbank öffnen"));
        // The lock of the new project is tried before the old one is closed, so a refusal leaves
        // the user in the project they had.
        EXPECT_EQ(catalogue().connFQ()->dataSource(), first);
        EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + first);
    }
    // and the project open here is refused to the other program
    ProjectLock::Result result = ProjectLock::Result::Held;
    EXPECT_FALSE(ProjectLock::acquire(first, &result));
    EXPECT_EQ(result, ProjectLock::Result::InUse);
    ASSERT_TRUE(open(project));
    // The lock got here is a temporary and is released at the end of the statement, so it does not
    // stand in the way of anything below.
    EXPECT_TRUE(ProjectLock::acquire(first)) << "the close of the first let go of its lock";
    ASSERT_TRUE(CloseProjectDb(false, false));
    EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Anderswo.fq7")}) << "no lock file stays";
}

TEST(Open, RemovesWhatInterruptedCompactionsLeftButNothingElse)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Rest.fq7"));
    const QString dir = QFileInfo(project).path();
    // What counts as a leftover: a dot, the name of the project, ".compact." and six characters,
    // with or without "-journal" behind them.
    const QStringList leftovers{".Rest.fq7.compact.Ab12Cd", ".Rest.fq7.compact.Ab12Cd-journal",
                                ".Rest.fq7.compact.zz99ZZ"};
    // Near misses that have to stay: another project's name, a further suffix, four characters
    // instead of six, no leading dot, and a file with no relation to a compaction.
    const QStringList others{".Andere.fq7.compact.Ab12Cd", ".Rest.fq7.compact.Ab12Cd.txt",
                             ".Rest.fq7.compact.kurz", "Rest.fq7.compact.Ab12Cd", "notiz.txt"};
    for (const QString& name : leftovers + others) {
        QFile f(dir + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SQLite format 3");
    }
    QStringList expected = others;
    expected << QStringLiteral("Rest.fq7");
    expected.sort();
    {
        // not while another program has the project open: its compaction may be running
        const std::unique_ptr<ProjectLock> elsewhere = ProjectLock::acquire(project);
        EXPECT_FALSE(open(project));
        // 3 leftovers and 5 others, plus the project and the lock file of the other holder, make
        // 10: nothing was removed.
        EXPECT_EQ(filesBeside(project).size(), leftovers.size() + others.size() + 2);
    }
    ASSERT_TRUE(open(project));
    ASSERT_TRUE(CloseProjectDb(false, false));
    EXPECT_EQ(filesBeside(project), expected);
}

TEST(Open, AWriteProtectedProjectOpensForReadingOnlyAndIsNeverReplaced)
{
    // The superuser is not bound by permission bits, so as root the file would be writable after
    // all. When the helper has run the test again without those rights, this run has nothing left
    // to do.
    if (testenv::rerunUnprivileged())
        return;
    ProgramScope program;
    settings().setCompact(true);
    const QString project = copyTo(sampleFile(), QStringLiteral("Geschuetzt.fq7"));
    runSql(project, kBallast); // a compaction would shrink it
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fileHash(project);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(project).constData(), &st), 0);
    // The inode tells the file itself from a replacement: a new file put under the same name could
    // have the same content, but it would have another inode.
    const ino_t inode = st.st_ino;

    ASSERT_TRUE(open(project));
    EXPECT_TRUE(catalogue().connFQ()->isReadOnly());
    EXPECT_EQ(program.main()->Caption(),
              QStringLiteral("FQ 7.3  - ") + project + QStringLiteral(" (schreibgeschützt)"));
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(program.boxes().calls().at(0).prompt,
              QStringLiteral("Die Datei '") + project +
                  QStringLiteral("' ist schreibgeschützt.\r\nDas Projekt wird nur zum Lesen geöffnet; "
                                 "Änderungen können nicht gespeichert werden."));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbInformation);

    // an edit is refused with the reason
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsLiegenschaft"));
    // bof and eof are both true for a recordset without rows; the edit below needs a record to
    // work on.
    ASSERT_FALSE(rs->bof() && rs->eof());
    rs->moveFirst();
    rs->setValue(QStringLiteral("Ort"), QStringLiteral("Anderswo"));
    try {
        // Setting the value is still accepted; it is the update, which writes to the file, that
        // has to fail with the reason.
        rs->update();
        ADD_FAILURE() << "a write-protected project was written";
    } catch (const com::ComError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("schreibgeschützt")))
            << e.description().toStdString();
    }
    // Drops the pending edit, so that the close below does not meet a half-finished change.
    rs->cancelUpdate();

    ASSERT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(program.boxes().calls().size(), 1) << "no error at the close";
    ASSERT_EQ(::stat(QFile::encodeName(project).constData(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(fileHash(project), before);
    EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Geschuetzt.fq7")});
    // True, as for a missing file: a file that may not be written counts as nothing to do, even
    // though it has free pages.
    EXPECT_TRUE(modDBUtil::CompactProjectDb(project)) << "nothing to do";
    EXPECT_EQ(fileHash(project), before);
}

// A project that may be written in a folder that may not (no lock file can be made there, nor the
// engine's journal): opened for reading only, with a notice that names the folder, and closed
// without complaint; nothing is written into the folder and the file stays as it was.
TEST(Open, AProjectInAWriteProtectedFolderOpensForReadingOnly)
{
    if (testenv::rerunUnprivileged())
        return;
    ProgramScope program;
    settings().setCompact(true);
    const QString dir = testenv::makeTempSubdir(QStringLiteral("geschuetzter-ordner"));
    const QString project = dir + QStringLiteral("/Ordner.fq7");
    // The project gets a folder of its own under a known path, since the permissions of the folder
    // itself are changed below.
    ASSERT_TRUE(QFile::copy(copyTo(sampleFile(), QStringLiteral("OrdnerQuelle.fq7")), project));
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
    runSql(project, kBallast); // a compaction would shrink it
    const QByteArray before = fileHash(project);
    // The owner may list and enter the folder but create nothing in it, while the file inside
    // stays writable. So neither a lock file nor a journal can be made.
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    // Gives the folder its write permission back however the test ends, also when an ASSERT
    // returns early; otherwise the temporary folder could not be emptied. Declared after program,
    // it is destroyed first, before the scope takes the program down.
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{dir};
    // Checks the starting point: the file passes as writable, so the read-only open below has to
    // come from the folder.
    ASSERT_FALSE(modDBUtil::IsWriteProtected(project)) << "the file itself may be written";

    ASSERT_TRUE(open(project));
    EXPECT_TRUE(catalogue().connFQ()->isReadOnly());
    EXPECT_EQ(program.main()->Caption(),
              QStringLiteral("FQ 7.3  - ") + project + QStringLiteral(" (schreibgeschützt)"));
    ASSERT_EQ(program.boxes().calls().size(), 1)
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(program.boxes().calls().at(0).prompt,
              QStringLiteral("Der Ordner '") + dir +
                  QStringLiteral("' ist schreibgeschützt: FQ kann dort keine Sperrdatei für das Projekt '") +
                  project +
                  QStringLiteral("' anlegen.\r\nDas Projekt wird nur zum Lesen geöffnet; Änderungen können "
                                 "nicht gespeichert werden."));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbInformation);
    // The data are there to be read.
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsLiegenschaft"));
    EXPECT_FALSE(rs->bof() && rs->eof());

    ASSERT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(program.boxes().calls().size(), 1)
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fileHash(project), before);
    EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Ordner.fq7")});
}

// A project of the template of 7.3.0, which its open would upgrade, opens as an up-to-date project
// does where it may not be written (the file, or the folder where no lock file and no journal can
// be made): for reading only, as it is, with the notice of why; its data are there to be read, and
// the file stays as it was.
namespace {
// An ASSERT in here returns from this function and not from the test, so the tests below call it
// as their last statement. The flag chooses what is protected: the folder, with the file left
// writable, or the file alone.
void expectOpensOfTemplate730ForReadingOnly(bool folder)
{
    ProgramScope program;
    const QString dir =
        testenv::makeTempSubdir(folder ? QStringLiteral("alt-ordner") : QStringLiteral("alt-datei"));
    const QString project = dir + QStringLiteral("/Alt.fq7");
    // The old project is made in an ordinary folder and then copied, because its statements have
    // to write before anything is protected.
    ASSERT_TRUE(QFile::copy(projectOfTemplate730(QStringLiteral("AltQuelle.fq7")), project));
    if (folder) {
        ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{dir};
    const QByteArray before = fileHash(project);

    ASSERT_TRUE(open(project)) << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(catalogue().connFQ()->isReadOnly());
    EXPECT_EQ(program.main()->Caption(),
              QStringLiteral("FQ 7.3  - ") + project + QStringLiteral(" (schreibgeschützt)"));
    ASSERT_EQ(program.boxes().calls().size(), 1)
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    const QString reading = QStringLiteral(
        "\r\nDas Projekt wird nur zum Lesen geöffnet; Änderungen können nicht gespeichert werden.");
    EXPECT_EQ(program.boxes().calls().at(0).prompt,
              folder ? QStringLiteral("Der Ordner '") + dir +
                           QStringLiteral("' ist schreibgeschützt: FQ kann dort keine Sperrdatei für das "
                                          "Projekt '") +
                           project + QStringLiteral("' anlegen.") + reading
                     : QStringLiteral("Die Datei '") + project + QStringLiteral("' ist schreibgeschützt.") +
                           reading);
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbInformation);
    // Read through the catalogue: the recordsets open and deliver the rows although the upgrade
    // was not carried out.
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsUntersuchung"))->recordCount(), 1);
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsInspektion"))->recordCount(), 1);
    // The repaired counter is 2 in memory, one above the single record. The hash after the close
    // shows that it was not written.
    EXPECT_EQ(TabellenID::instance().entry(3).NextId, 2) << "the counters are repaired in memory";

    ASSERT_TRUE(CloseProjectDb(true, false));
    EXPECT_EQ(program.boxes().calls().size(), 1)
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(fileHash(project), before);
    EXPECT_EQ(filesBeside(project), QStringList{QStringLiteral("Alt.fq7")});
}
} // namespace

TEST(Open, AWriteProtectedProjectOfTheTemplateOf730OpensForReadingOnlyAsItIs)
{
    if (testenv::rerunUnprivileged())
        return;
    expectOpensOfTemplate730ForReadingOnly(false);
}

TEST(Open, AProjectOfTheTemplateOf730InAWriteProtectedFolderOpensForReadingOnlyAsItIs)
{
    if (testenv::rerunUnprivileged())
        return;
    expectOpensOfTemplate730ForReadingOnly(true);
}

// What an open writes is the upgrade and the repair of the ID counters. Where the disk has no room
// for them (a project of the template of 7.3.0, whose disk runs out anywhere in its upgrade; a
// project whose counters lag behind its records, on a full disk), the project opens for reading
// only, as it is, and the notice gives the disk's reason in German; once the disk has room again,
// the next open writes them.
TEST(Open, AnOpenThatCannotWriteOpensTheProjectForReadingOnlyWithTheDisksReason)
{
    testenv::LimitedDisk disk;
    qint64 needed = 0;
    {
        // A run on an unlimited disk measures how much room the open with its upgrade takes at its
        // peak. It has its own scope, so that the cases below start with a fresh program.
        ProgramScope program;
        settings().setCompact(false);
        const QString project = projectOfTemplate730(QStringLiteral("Messen.fq7"));
        disk.mark();
        ASSERT_TRUE(open(project));
        needed = disk.peakGrowth();
        ASSERT_TRUE(CloseProjectDb(false, false));
    }
    ASSERT_GT(needed, 0);
    struct Case {
        QString name;
        bool older; // a project of the template of 7.3.0, else one whose counters lag behind
        double share;
    };
    QList<Case> cases;
    // Shares from 0.0 to 0.9 in ten steps, so the disk runs out at different points of the
    // upgrade. The full share is left out, since the upgrade would succeed with it.
    for (int tenths = 0; tenths < 10; ++tenths)
        cases.append({QStringLiteral("template of 7.3.0, room for %1/10 of its upgrade").arg(tenths), true,
                      tenths / 10.0});
    cases.append({QStringLiteral("counters on a full disk"), false, 0.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ProgramScope program;
        settings().setCompact(false);
        const QString project = c.older
                                    ? projectOfTemplate730(QStringLiteral("Voll.fq7"))
                                    : projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Voll.fq7"));
        const QByteArray before = fileHash(project);
        disk.mark();
        // Limits the growth after the mark above; the project was made before it and is not
        // counted. The share 0.0 refuses the first growth.
        disk.setRoom(qint64(needed * c.share));
        ASSERT_TRUE(open(project)) << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_GT(disk.refused(), 0);
        // The failed upgrade does not fail the open: the data are shown as they are, and the
        // connection no longer accepts writes.
        EXPECT_TRUE(catalogue().connFQ()->isReadOnly());
        EXPECT_EQ(program.main()->Caption(),
                  QStringLiteral("FQ 7.3  - ") + project + QStringLiteral(" (schreibgeschützt)"));
        ASSERT_EQ(program.boxes().calls().size(), 1)
            << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(
            program.boxes().calls().at(0).prompt,
            QStringLiteral("Das Projekt '") + project +
                QStringLiteral("' kann beim Öffnen nicht aktualisiert werden: Die Datei '") + project +
                QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr frei. Die "
                               "Änderung wurde nicht gespeichert.\r\nDas Projekt wird nur zum Lesen "
                               "geöffnet; Änderungen können nicht gespeichert werden."));
        // The counters are right in memory in both kinds of case: 2 after the one record of the
        // old project, 121 after the highest ID of the counters fixture.
        EXPECT_EQ(TabellenID::instance().entry(3).NextId, c.older ? 2 : 121);
        ASSERT_TRUE(CloseProjectDb(true, false));
        // Whatever the upgrade had written before the room ran out has been rolled back
        // completely, so the file equals the one before the open byte for byte.
        EXPECT_EQ(fileHash(project), before);
        EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("-journal")));

        disk.setRoom(-1);
        program.boxes().clear();
        // Nothing of the failure is remembered: with room again, the same file opens for writing,
        // and the counters checked below are now stored in it.
        ASSERT_TRUE(open(project));
        EXPECT_FALSE(catalogue().connFQ()->isReadOnly());
        ASSERT_TRUE(CloseProjectDb(false, false));
        EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
                  c.older ? QStringLiteral("2") : QStringLiteral("121"));
        if (c.older) {
            EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM Untersuchung WHERE ImportID = 1")),
                      QStringLiteral("1"));
        }
    }
}

// The rows of the lists that a user changed and the upgrade kept are named after the open in a box
// and, as notes, in the project's error log (where an automation client, which sees no box, finds
// them too): once, at the open that brings the list up to date.
TEST(Open, TheRowsAUserChangedThatTheUpgradeKeptAreNamedOnceInTheErrorLogToo)
{
    ProgramScope program;
    settings().setCompact(false);
    // With the purge switched on, the close would delete the rows of the error log that this test
    // reads afterwards.
    settings().setLoescheBeiEnde(false);
    const QString project = projectOfTemplate730(QStringLiteral("Behalten.fq7"));
    ASSERT_TRUE(open(project));
    ASSERT_EQ(program.boxes().calls().size(), 1);
    // The user's D of 5 differs from the published -30, so the upgrade leaves the row alone and
    // says so, giving both sets of values.
    EXPECT_TRUE(program.boxes().calls().at(0).prompt.contains(QStringLiteral(
        "Entwässerungsart 3 'Freispiegelabfluss im geschlossenen Profil, Regenwassersystem': D 5, "
        "S 0, B 0 (veröffentlicht für 'Freispiegelabfluss im geschlossenen Profil, "
        "Regenwassersystem': D -30, S 0, B 0)")))
        << program.boxes().calls().at(0).prompt.toStdString();
    ASSERT_TRUE(CloseProjectDb(false, false));
    // Packs the number of notes and the content of the log rows into one text. With a single note
    // it begins with "1|"; a second one would change the number and lengthen the text.
    const QString notes = QStringLiteral("SELECT COUNT(*) || '|' || group_concat(Quelle || '|' || "
                                         "Tabellenname || '|' || DatensatzID || '|' || "
                                         "Fehlerbeschreibung) FROM FehlerLog WHERE Nummer = 0");
    const QString expected = QStringLiteral(
        "1|Auswahlliste Entwässerungsart|Art_Kanal|3|Von Hand geändert, beim Aktualisieren geblieben: 3 "
        "'Freispiegelabfluss im geschlossenen Profil, "
        "Regenwassersystem': D 5, S 0, B 0 (veröffentlicht für 'Freispiegelabfluss im geschlossenen Profil, "
        "Regenwassersystem': D -30, S 0, B 0)");
    EXPECT_EQ(scalar(project, notes), expected);
    program.boxes().clear();
    ASSERT_TRUE(open(project));
    // The list is up to date after the first open, so the kept row is not reported again, and the
    // unchanged text below shows that no second note was added.
    EXPECT_TRUE(program.boxes().calls().isEmpty())
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(CloseProjectDb(false, false));
    EXPECT_EQ(scalar(project, notes), expected) << "once";
}

TEST(Util, ReplaceDataSource)
{
    QString conn = QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\alt.fq6;Persist Security Info=False");
    modDBUtil::ReplaceDataSource(QStringLiteral("/neu/x.fq7"), conn);
    // The part from "Data Source" up to the next semicolon is replaced and written with a blank on
    // both sides of the equals sign; the parts before and after it stay as they were.
    EXPECT_EQ(conn,
              QStringLiteral(
                  "Provider=Microsoft.Jet.OLEDB.4.0;Data Source = /neu/x.fq7;Persist Security Info=False"));
    // Reads back the form with the blanks that the replacement has just written, so the two
    // functions have to agree on it.
    EXPECT_EQ(modDBUtil::DataSourceOf(conn), QStringLiteral("/neu/x.fq7"));
    QString plain = QStringLiteral("Data Source=/a/b.fq7");
    modDBUtil::ReplaceDataSource(QStringLiteral("/c.fq7"), plain);
    // Without a closing semicolon the value runs to the end of the text, and none is added.
    EXPECT_EQ(plain, QStringLiteral("Data Source = /c.fq7"));
    QString none = QStringLiteral("Provider=x");
    modDBUtil::ReplaceDataSource(QStringLiteral("/c.fq7"), none);
    // A text without a data source stays as it is; the function does not append one.
    EXPECT_EQ(none, QStringLiteral("Provider=x"));
}

// ---- Conversion --------------------------------------------------------------------------------------

namespace {

// A project of the previous version: the older schema (no Untersuchung.Kodierung) with its rows.
QString oldProject(const QString& fileName, const QString& extraSql = QString())
{
    const QString file = projectFrom(QStringLiteral("old-project.sql"), fileName);
    // The fixture is applied to a copy of the current template, so the column has to be removed
    // afterwards to give the older schema. extraSql runs in the same call and finds the column
    // already gone.
    runSql(file, QStringLiteral("ALTER TABLE Untersuchung DROP COLUMN Kodierung;") + extraSql);
    return file;
}

} // namespace

TEST(Convert, CopiesTheDataIntoANewProjectAndAdjustsTwoKindsOfValues)
{
    ProgramScope program;
    settings().setCompact(false);
    const QString old = oldProject(QStringLiteral("Alt.fq6"));
    // Two tables are left out of the comparison: the counters, and Untersuchung, to which the
    // upgrade adds its column back. They are checked by single values at the end.
    const Dump oldBefore = dump(old, {QStringLiteral("TabellenID"), QStringLiteral("Untersuchung")});
    QString file = old;
    ASSERT_TRUE(modDBUtil::OpenAndConvertProjectDb(file, true, true))
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();
    // Cutting the last three characters of "Alt.fq6" and adding "fq7" gives "Alt.fq7" beside the
    // old file. The path handed in by reference has to come back with this name.
    const QString converted = old.left(old.size() - 3) + QStringLiteral("fq7");
    EXPECT_EQ(file, converted);
    EXPECT_EQ(catalogue().connFQ()->dataSource(), converted);
    EXPECT_EQ(GlobalVars::instance().strMDB, converted);
    EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + converted);
    EXPECT_EQ(program.main()->recentFiles()->GetFile(1), converted);
    // The counters were raised above the copied IDs.
    EXPECT_EQ(TabellenID::instance().entry(3).NextId, 41);
    EXPECT_EQ(catalogue().recordset(QStringLiteral("rsUHaltung"))->recordCount(), 4);
    ASSERT_TRUE(CloseProjectDb(false, false));
    EXPECT_TRUE(program.boxes().calls().isEmpty())
        << program.boxes().prompts().join(QLatin1Char('|')).toStdString();

    auto q = [&](const QString& sql) { return scalar(converted, sql); };
    EXPECT_EQ(q(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = 1")), QStringLiteral("0196"));
    EXPECT_EQ(q(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = 2")), QStringLiteral("0601"));
    // scalar() returns an empty text for Null, so three of the four records are expected without a
    // value here; record 2 keeps its 4.
    EXPECT_EQ(q(QStringLiteral("SELECT InnenschutzID FROM UHaltung WHERE ID = 1")), QString());
    EXPECT_EQ(q(QStringLiteral("SELECT InnenschutzID FROM UHaltung WHERE ID = 2")), QStringLiteral("4"));
    EXPECT_EQ(q(QStringLiteral("SELECT InnenschutzID FROM UHaltung WHERE ID = 3")), QString());
    EXPECT_EQ(q(QStringLiteral("SELECT InnenschutzID FROM UHaltung WHERE ID = 40")), QString());
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QStringLiteral("4"));
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AuswahlHaltung")), QStringLiteral("1"));
    EXPECT_EQ(q(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE ID = 7")),
              QStringLiteral("Alter Eintrag"));
    // The record keeps its ID 40 although there are just four rows: IDs are copied and not
    // assigned anew, so that references between the tables still hold.
    EXPECT_EQ(q(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = 40")), QStringLiteral("H-Vierzig"));
    EXPECT_EQ(q(QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'ProgrammVersion'")),
              QStringLiteral("7.3.0"));
    // The old file is left in place, its data unchanged apart from the upgrades (the survey's new
    // column Kodierung) and its counters.
    EXPECT_EQ(
        differences(dump(old, {QStringLiteral("TabellenID"), QStringLiteral("Untersuchung")}), oldBefore),
        QString());
    EXPECT_EQ(
        scalar(old,
               QStringLiteral(
                   "SELECT Name || '/' || VersionsNr || '/' || Kodierung FROM Untersuchung WHERE ID = 2")),
        QStringLiteral("Version 2001/0601/4"));
    EXPECT_EQ(q(QStringLiteral("SELECT Kodierung FROM Untersuchung WHERE ID = 1")), QStringLiteral("5"));
    // The old file's counter is still 1 although the file has a record with the ID 40: the repair
    // of the counters goes into the new project and not into its source.
    EXPECT_EQ(scalar(old, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")), QStringLiteral("1"));
}

TEST(Convert, TheNewNameFollowsTheOldOne)
{
    struct Case {
        const char* name;
        const char* converted;
    };
    // Just the ending "fq6" in lower case is exchanged. With another ending, or in capitals, the
    // new ending is appended, so the new name differs from the old one in all three cases.
    for (const Case c : {Case{"x.fq6", "x.fq7"}, Case{"x.dat", "x.dat.fq7"}, Case{"x.FQ6", "x.FQ6.fq7"}}) {
        ProgramScope program;
        settings().setCompact(false);
        const QString old = oldProject(QString::fromLatin1(c.name));
        QString file = old;
        ASSERT_TRUE(modDBUtil::OpenAndConvertProjectDb(file, false, false)) << c.name;
        EXPECT_EQ(QFileInfo(file).fileName(), QString::fromLatin1(c.converted));
        EXPECT_TRUE(QFileInfo::exists(file));
    }
}

TEST(Convert, RefusedWhenTheNewFileExists)
{
    ProgramScope program;
    const QString old = oldProject(QStringLiteral("Da.fq6"));
    const QString existing = old.left(old.size() - 3) + QStringLiteral("fq7");
    // Puts a valid project where the conversion would write. Its hash below shows that it is
    // neither overwritten nor asked about.
    QFile::copy(sampleFile(), existing);
    const QByteArray before = fileHash(existing);
    QString file = old;
    EXPECT_FALSE(modDBUtil::OpenAndConvertProjectDb(file, true, true));
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(program.boxes().calls().at(0).prompt,
              QStringLiteral("Die Datei '") + existing +
                  QStringLiteral("' existiert bereits, die Konvertierung kann nicht durchgeführt werden!"));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbCritical);
    // This box has no title of its own, unlike the other messages on opening, and the empty text
    // is part of what is checked.
    EXPECT_TRUE(program.boxes().calls().at(0).title.isEmpty());
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_EQ(fileHash(existing), before);
}

TEST(Convert, RowsThatCannotBeCopiedAreCountedAndReported)
{
    ProgramScope program;
    settings().setCompact(false);
    // The old schema's survey name was longer: a name the new column cannot hold.
    const QString old =
        oldProject(QStringLiteral("Lang.fq6"),
                   QStringLiteral("ALTER TABLE Untersuchung RENAME COLUMN VersionsNr TO VersionsNrAlt;"
                                  "ALTER TABLE Untersuchung ADD COLUMN VersionsNr VARCHAR(10);"
                                  "UPDATE Untersuchung SET VersionsNr = VersionsNrAlt;"
                                  "ALTER TABLE Untersuchung DROP COLUMN VersionsNrAlt;"
                                  "UPDATE Untersuchung SET VersionsNr = '2001-lang' WHERE ID = 2;"));
    // The extra statements have rebuilt the column as VARCHAR(10), by renaming, adding, copying
    // and dropping, since SQLite cannot change the type of a column. The 9 characters of
    // '2001-lang' fit there but not into the column of the new project.
    QString file = old;
    EXPECT_FALSE(modDBUtil::OpenAndConvertProjectDb(file, true, true));
    EXPECT_FALSE(catalogue().isOpen());
    ASSERT_EQ(program.boxes().calls().size(), 1);
    const QString prompt = program.boxes().calls().at(0).prompt;
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("Die Konvertierung von '") + old +
                                  QStringLiteral("' ist unvollständig.")))
        << prompt.toStdString();
    // One of the two surveys cannot be copied, so the report counts "1 von 2" for this table
    // instead of passing over the loss.
    EXPECT_TRUE(prompt.contains(QStringLiteral("Untersuchung: 1 von 2 Datensätzen"))) << prompt.toStdString();
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbExclamation);
    // The caller's path still names the old file, so the caller cannot take the incomplete copy
    // for the project.
    EXPECT_EQ(file, old); // not reported as the new project
}

// A conversion on a disk that refuses one of its first writes, each in turn (the old file's
// upgrades, which open it for reading only, and the first writes of the new file): whatever it
// ends with, the project open (if any) is the one the program names, in its caption and as the
// project's file, and the new project, made and written here, is not called write-protected.
TEST(Convert, ARefusedWriteLeavesOneProjectOpenAsTheProgramNamesIt)
{
    testenv::LimitedDisk disk;
    int convertedFromReadOnly = 0;
    // Round n lets the n-th write fail. With rising n the refusal moves through the upgrades of
    // the old file and into the making of the new one; 24 is the upper limit if the loop does not
    // end sooner.
    for (int n = 1; n <= 24; ++n) {
        SCOPED_TRACE(n);
        ProgramScope program;
        settings().setCompact(false);
        const QString old = oldProject(QStringLiteral("Voll%1.fq6").arg(n));
        const QString converted = old.left(old.size() - 3) + QStringLiteral("fq7");
        QString file = old;
        disk.mark();
        disk.failWrite(n, SQLITE_FULL);
        const bool done = modDBUtil::OpenAndConvertProjectDb(file, false, false);
        disk.failWrite(0, SQLITE_OK);
        // Read before the further calls below. False means that the conversion needed fewer than n
        // writes and ran undisturbed.
        const bool anyRefused = disk.refused() > 0;
        // The outcome is left open on purpose: no project, the old one or the new one may be open
        // after a refusal. What has to hold is that global state, caption and connection name the
        // same file.
        if (catalogue().isOpen()) {
            const QString open = catalogue().connFQ()->dataSource();
            EXPECT_EQ(GlobalVars::instance().strMDB, open);
            const bool readOnly = catalogue().connFQ()->isReadOnly();
            EXPECT_EQ(program.main()->Caption(), QStringLiteral("FQ 7.3  - ") + open +
                                                     (readOnly ? QStringLiteral(" (schreibgeschützt)") : QString()));
            if (open == converted) {
                EXPECT_FALSE(readOnly) << "a project just made is written";
                // The old file may well have been opened for reading only along the way, but a
                // notice about it must not appear once the new project is the one that is open.
                for (const QString& prompt : program.boxes().prompts())
                    EXPECT_FALSE(prompt.contains(QStringLiteral("schreibgeschützt"))) << prompt.toStdString();
                if (anyRefused)
                    ++convertedFromReadOnly;
            }
        }
        // Success obliges the call to two things: the path handed back is the new one, and that
        // project is open.
        if (done) {
            EXPECT_EQ(file, converted);
            EXPECT_EQ(catalogue().connFQ()->dataSource(), converted);
        }
        // Closes whichever project the round left open; without one the call does nothing but
        // reset the window.
        CloseProjectDb(false, false);
        if (!anyRefused)
            break; // the whole conversion went through without the refusal
    }
    // Guards against a loop that checks little: at least one refusal has to end with the new
    // project open.
    EXPECT_GT(convertedFromReadOnly, 0) << "an old file whose upgrade was refused was converted";
}

// ---- Progress, error log, recent files --------------------------------------------------------------

TEST(Open, ShowsItsProgressWithTheCancelButtonDisabled)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("Fortschritt.fq7"));
    {
        // Puts a recorder in the place of the progress window while it lives, so that the calls
        // and their order can be read afterwards.
        forms::ScopedFakeProgress fake;
        ASSERT_TRUE(open(project));
        ASSERT_EQ(fake.created().size(), 1u);
        const forms::FakeProgressState& p = *fake.created().front();
        const int count = int(catalogue().recordsetNames().size());
        EXPECT_EQ(p.caption, QStringLiteral("Datenbank öffnen"));
        EXPECT_EQ(p.text1, modUtil::ShortenPath(project, 50));
        EXPECT_EQ(p.min, 0);
        EXPECT_EQ(p.max, count);
        // The value ends at the maximum, which is the number of recordsets in the catalogue:
        // opening one moves the bar one step.
        EXPECT_EQ(p.value, count);
        EXPECT_TRUE(p.cancelDisabled);
        EXPECT_TRUE(p.calls.contains(QStringLiteral("Show")));
        EXPECT_EQ(p.text2, QStringLiteral("Initialisierung"));
        // The second line is set once for a recordset and once more at the end for
        // "Initialisierung", hence count + 1.
        EXPECT_EQ(p.calls.count(QStringLiteral("SetMeldung2")), count + 1);
        EXPECT_EQ(p.calls.last(), QStringLiteral("Hide"));
        ASSERT_TRUE(CloseProjectDb(false, false));
    }
    // Without progress nothing is made.
    forms::ScopedFakeProgress fake;
    // This time the flags for the progress are false. A second recorder stays empty, so the window
    // is not even created.
    QString file = project;
    ASSERT_TRUE(OpenProjectDb(file, false, false, false));
    EXPECT_TRUE(fake.created().empty());
}

TEST(Open, TheRealProgressWindowDuringAnOpen)
{
    // The reference lookups are pointed while the progress window still shows "Initialisierung".
    struct Grab : ProgramRefTabs {
        QImage shot;
        QString second;
        void InitRefTabs() override
        {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<ProgressDialog*>(w); dialog && dialog->isVisible()) {
                    second = dialog->Meldung2->text();
                    shot = saveScreenshot(dialog, QStringLiteral("core-open-progress"));
                }
            // The original work has to be done as well, or the open would go on without its
            // reference lookups. The picture is taken before it, while the window still shows the
            // text.
            ProgramRefTabs::InitRefTabs();
        }
    };
    ProgramScope program;
    installProgressWindow();
    auto grab = std::make_shared<Grab>();
    services::setRefTabs(grab);
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Fenster.fq7"))));
    EXPECT_FALSE(grab->shot.isNull());
    EXPECT_EQ(grab->second, QStringLiteral("Initialisierung"));
    // A progress window that stays visible after the open would lie over the main window, so none
    // may be left among the top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<ProgressDialog*>(w) && w->isVisible()); // unloaded after the open
}

TEST(Close, PurgesTheErrorLogWhenTheSettingsSaySo)
{
    struct Case {
        bool loescheBeiEnde;
        bool keepFileErrors;
        const char* left;
    };
    // Without the purge both rows stay. With it none stays, unless the second setting keeps the
    // entries that belong to a file: then one of the two is left.
    for (const Case c : {Case{false, false, "2"}, Case{true, false, "0"}, Case{true, true, "1"}}) {
        ProgramScope program;
        settings().setCompact(false);
        settings().setLoescheBeiEnde(c.loescheBeiEnde);
        settings().setLoescheDFehlerNie(c.keepFileErrors);
        const QString project = copyTo(sampleFile(), QStringLiteral("Fehlerlog.fq7"));
        // One row has a value in ImDateiID and the other has Null there, which is the difference
        // the second setting goes by.
        runSql(project, QStringLiteral("INSERT INTO FehlerLog (Nummer, ImDateiID) VALUES (1, 3);"
                                       "INSERT INTO FehlerLog (Nummer, ImDateiID) VALUES (2, NULL);"));
        ASSERT_TRUE(open(project));
        ASSERT_TRUE(CloseProjectDb(true, false));
        EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog")),
                  QString::fromLatin1(c.left))
            << c.loescheBeiEnde << c.keepFileErrors;
    }
}

TEST(RecentFiles, TenNewestFirstStoredAndReadBack)
{
    ProgramScope program;
    MRUManager* mru = program.main()->recentFiles();
    ASSERT_NE(mru, nullptr);
    EXPECT_EQ(program.main()->mnuDateiRecentFiles->actions().size(), 1);
    EXPECT_EQ(program.main()->mnuDateiRecentFiles->actions().at(0)->text(), QStringLiteral("<leer>"));
    QStringList files;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("mru"));
    for (int i = 1; i <= 12; ++i) {
        files.append(dir + QStringLiteral("/p%1.fq7").arg(i));
        // The files have to exist, since Add() ignores a path without a file, as the check with
        // fehlt.fq7 shows. Their content does not matter, because nothing opens them here.
        QFile f(files.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    mru->Add(dir + QStringLiteral("/fehlt.fq7"), true); // ignored
    EXPECT_EQ(mru->Count(), 0);
    for (const QString& f : files)
        mru->Add(f, true);
    EXPECT_EQ(mru->Count(), 10);
    // Positions count from 1. After p1 to p12 have been added, the list runs from p12 down to p3,
    // and the two oldest have dropped out. The positions 0 and 11 lie outside and give an empty
    // text.
    EXPECT_EQ(mru->GetFile(1), files.at(11));
    EXPECT_EQ(mru->GetFile(11), QString());
    EXPECT_EQ(mru->GetFile(0), QString());
    // Index 5 is p6. It moves to the top and the others close up: p6, p12, p11, p10, p9, p8, p7,
    // p5, p4, p3.
    mru->Add(files.at(5), true); // in the list: moved to the top, not added again
    EXPECT_EQ(mru->Count(), 10);
    EXPECT_EQ(mru->GetFile(1), files.at(5));
    EXPECT_EQ(program.main()->mnuDateiRecentFiles->actions().at(0)->text(),
              QStringLiteral("&1 - ") + modUtil::ShortenPath(files.at(5), 100));
    const QStringList shown = mru->files();
    mru->SaveToRegistry();

    // Read back by a new window: the same list; a file gone since is left out.
    QFile::remove(shown.at(2));
    mainprogram::unloadMainWindow();
    // The old list went with its window, so mru is not used from here on; the new window reads its
    // own list from the settings when it loads.
    BasicMainWindow* again = mainprogram::createMainWindow();
    again->Load();
    QStringList expected = shown;
    expected.removeAt(2);
    EXPECT_EQ(again->recentFiles()->files(), expected);

    // The shorter list leaves no value of the longer one behind in the settings.
    again->recentFiles()->SaveToRegistry();
    const QString key = userKey(QStringLiteral("Recent File List"));
    const std::optional<QList<registry::Value>> stored = PrivateRegistry::user().values(key);
    ASSERT_TRUE(stored.has_value());
    QStringList names;
    for (const registry::Value& v : *stored)
        names.append(v.name);
    // Ten values were stored before and nine are written now. A File10 left over from the longer
    // list would show up here and come back at the next start.
    EXPECT_EQ(names,
              (QStringList{"File1", "File2", "File3", "File4", "File5", "File6", "File7", "File8", "File9"}));
    EXPECT_EQ(PrivateRegistry::user().value(key, QStringLiteral("File9"))->text, expected.last());

    // Choosing an entry opens it.
    const QString project = copyTo(sampleFile(), QStringLiteral("Zuletzt.fq7"));
    again->recentFiles()->Add(project, true);
    // The entry added last stands at the top, so the first action of the menu is the one that
    // opens this project.
    again->mnuDateiRecentFiles->actions().at(0)->trigger();
    EXPECT_EQ(GlobalVars::instance().strMDB, project);
}

// The window is shown before a project opens: the selection list grows with its entries, and it
// is enabled only while the project has selections.
TEST(MainWindow, TheSelectionListFitsItsEntriesAndIsOffWithoutSelections)
{
    ProgramScope program; // shown without a project
    settings().setCompact(false);
    QComboBox* list = program.main()->cboAuswahl;
    EXPECT_FALSE(list->isEnabled());
    ASSERT_TRUE(open(copyTo(sampleFile(), QStringLiteral("Auswahl.fq7"))));
    // Lets the layout run that the new entries have asked for; before that the list would still
    // have its old width.
    QCoreApplication::processEvents();
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(list->isEnabled());
    // A list made with these entries is as wide as they need.
    QComboBox fitted;
    // The comparison list needs the same font, since the width it asks for comes from the text of
    // its entries.
    fitted.setFont(list->font());
    for (int i = 0; i < list->count(); ++i)
        fitted.addItem(list->itemText(i));
    EXPECT_GE(list->width(), fitted.sizeHint().width()) << list->width();
    const QImage shot = saveScreenshot(program.main(), QStringLiteral("core-main-window-selection"));
    EXPECT_FALSE(shot.isNull());

    // A project without selections (a new one from the template) leaves the list off.
    ASSERT_TRUE(open(copyTo(templateFile(), QStringLiteral("OhneAuswahl.fq7"))));
    // The one entry left is the line for "no selection". The list is switched off by the lack of
    // selections, then, and not by being empty.
    EXPECT_EQ(list->count(), 1);
    EXPECT_FALSE(list->isEnabled());
}

TEST(MainWindow, FileCommands)
{
    ProgramScope program;
    settings().setCompact(false);
    BasicMainWindow* main = program.main();
    forms::FileDialogScript dialogs;
    const QString project = copyTo(sampleFile(), QStringLiteral("Menue.fq7"));

    // Cancelled: nothing happens.
    main->cmdOeffnen();
    // No answer was prepared for this dialog, which counts as a cancel: the command ends without a
    // project and without a message.
    EXPECT_FALSE(catalogue().isOpen());
    dialogs.script(project);
    main->cmdOeffnen();
    EXPECT_TRUE(catalogue().isOpen());
    // The cancelled dialog is counted as well, so the one that was answered is the second request,
    // at index 1.
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests().at(1).options.title, QStringLiteral("FQ Datenbank öffnen"));
    EXPECT_EQ(dialogs.requests().at(1).options.filter, QStringLiteral("FQ Datenbank (*.fq7)|*.fq7"));
    EXPECT_TRUE(main->mnuDateiSchliessen->isEnabled());
    EXPECT_TRUE(main->cboAuswahl->isEnabled()); // the sample has a selection

    // The Datei menu, open, for a look by eye.
    main->mnuDatei->popup(main->mapToGlobal(QPoint(0, 20)));
    // The menu is shown with popup(), which returns at once, so the test has to wait until it is
    // on screen before the picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main->mnuDatei));
    saveScreenshot(main->mnuDatei, QStringLiteral("core-main-window-menu"));
    main->mnuDatei->hide();

    main->cmdSchliessen();
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_FALSE(main->mnuDateiSchliessen->isEnabled());
    EXPECT_FALSE(main->cboAuswahl->isEnabled());
    // After a close the list holds nothing, not even the line for "no selection" that an open
    // project without selections has.
    EXPECT_EQ(main->cboAuswahl->count(), 0);

    const QString target = testenv::makeTempSubdir(QStringLiteral("menue-neu")) + QStringLiteral("/Neu.fq7");
    dialogs.script(target);
    main->cmdNeu();
    // The new project is opened right after it is made, so its path is the current one without a
    // further command.
    EXPECT_EQ(GlobalVars::instance().strMDB, target);
    EXPECT_EQ(dialogs.requests().last().options.title, QStringLiteral("Neue FQ Datenbank anlegen"));
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}
