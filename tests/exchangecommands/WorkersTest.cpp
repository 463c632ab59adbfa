// The worker members of Import and Export through Dispatch: each returns what its reader or writer
// returns on a fixture (the same count as the reader run by itself on a fresh project), -1 of a
// failed ZF import, the refusal without a project, and the running reader and the graphic's
// events on every way out of a worker, a failure included.
#include "CommandsTestSupport.h"

#include "commands/ExchangeCommands.h"
#include "commands/Export.h"
#include "commands/Import.h"

#include "core/app/GlobalVars.h"
#include "core/app/Operations.h"
#include "core/automation/FqApp.h"
#include "core/automation/IDialoge.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "readers/IsybauKReader.h"
#include "readers/IsybauZfImport.h"
#include "writers/Isybau2006Writer.h"

#include "ado/Connection.h"
#include "ado/Error.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"

#include "BeforeTheCheck.h"
#include "DbLocker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <sqlite3.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <utility>

using namespace cmdtest;

namespace {

int logRows()
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt();
}

struct WorkerCase {
    const char* name;
    const char* member;
    const char* file;
    bool sectionsFirst; // the network master and film data go into imported sections
    std::function<int(const QString& path)> reader;
    std::function<QVariantList(const QString& path)> args;
    std::function<QString()> makeFile = nullptr; // instead of the fixture file
};

const QString kKaserne = QStringLiteral("Kaserne");
const QString kU2003 = QStringLiteral("U2003");

const WorkerCase kWorkerCases[] = {
    {"Isybau96", "Isybau96", kH96Faulty, false,
     [](const QString& p) {
         Isybau96HReader r;
         return r.Read(p, QString(), kU2003, 0, false, 0, false, true, false);
     },
     [](const QString& p) { return QVariantList{p, QString(), kU2003, 0, false, 0, false, true, false}; }},
    {"Isybau96S", "Isybau96S", kS96Faulty, false,
     [](const QString& p) {
         Isybau96SReader r;
         return r.Read(p, QString(), kU2003, 0, false, 0, false, true, false, false);
     },
     [](const QString& p) {
         return QVariantList{p, QString(), kU2003, 0, false, 0, false, true, false, false};
     }},
    {"IsybauK", "IsybauK", kK96Faulty, true,
     [](const QString& p) {
         IsybauKReader r;
         return r.Read(p, kKaserne, kU2003, 0, false, 0, true, true, true, false);
     },
     [](const QString& p) {
         return QVariantList{p, kKaserne, kU2003, 0, false, 0, true, true, true, false};
     }},
    {"IsybauZf", "IsybauZf", kZf, true,
     [](const QString& p) {
         IsybauZfImport r;
         return r.Read(p, kKaserne, kU2003, QStringLiteral("ZF-Sys"));
     },
     [](const QString& p) {
         return QVariantList{p, kKaserne, kU2003, QStringLiteral("ZF-Sys")};
     }},
    {"Isybau2006Zust", "Isybau2006Zust", nullptr, false,
     [](const QString& p) {
         IsyBau2006ZustReader r;
         return r.Read(p, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                       QStringLiteral("Mai"), false, false, 0);
     },
     [](const QString& p) { return zustand2006Args(p); }, [] { return zustand2006(); }},
};

void PrintTo(const WorkerCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkerCount : public ::testing::TestWithParam<WorkerCase> {};

} // namespace

TEST_P(WorkerCount, TheWorkerReturnsWhatItsReaderReturns)
{
    const WorkerCase& c = GetParam();
    const QString path = c.makeFile ? c.makeFile() : fixture(QString::fromLatin1(c.file));
    int alone = 0, alongRows = 0;
    {
        CommandsScope project;
        if (c.sectionsFirst)
            importSections();
        const int before = logRows();
        alone = c.reader(path);
        alongRows = logRows() - before;
    }
    CommandsScope project;
    if (c.sectionsFirst)
        importSections();
    const int before = logRows();
    Import import;
    QVariantList args = c.args(path);
    const int result = com::Dispatch(&import).call(QString::fromLatin1(c.member), args).toInt();
    EXPECT_NE(alone, 0) << "the fixture should make the reader report problems";
    EXPECT_EQ(result, alone);
    EXPECT_EQ(logRows() - before, alongRows);
    EXPECT_EQ(args, c.args(path)); // handed on by reference, unchanged
    EXPECT_TRUE(project.boxes().calls().isEmpty())
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerCount, ::testing::ValuesIn(kWorkerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The ZF read into a survey that is not there fails as a whole: the worker raises the reader's
// reason, and no reader is left running.
TEST_F(CommandsProject, AZfImportIntoASurveyThatIsNotThereRaisesItsReason)
{
    importSections();
    Import import;
    QVariantList args{fixture(QString::fromLatin1(kZf)), kKaserne, QStringLiteral("U2099"),
                      QStringLiteral("ZF-Sys")};
    try {
        com::Dispatch(&import).call(QStringLiteral("IsybauZf"), args);
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Die Untersuchung 'U2099' der Liegenschaft 'Kaserne' ist "
                                                  "nicht vorhanden. Es wurde nichts importiert!"));
        EXPECT_EQ(e.source(), QStringLiteral("FQ03.Import"));
    }
    EXPECT_EQ(GlobalVars::instance().mZfReader, nullptr);
}

// A section or manhole import worker given a file it cannot read raises why: a file of another
// kind (nothing written), a path of no file or of a folder (the system's sentence and the reason).
TEST_F(CommandsProject, AFixedColumnImportOfAFileItCannotReadRaisesWhy)
{
    const QString folder = testenv::makeTempSubdir(QStringLiteral("ordner"));
    const struct {
        const char* member;
        QString file;
        QString reason;
    } cases[] = {
        {"Isybau96", fixture(QStringLiteral("isybau2006/zustand.xml")),
         QStringLiteral("Die Datei ist keine ISYBAU-Haltungsdatei: ihre erste Zeile beginnt nicht mit der "
                        "Kennung 'H ' des Kopfsatzes. Es wurde nichts importiert!")},
        {"Isybau01S", fixture(QString::fromLatin1(kH96)),
         QStringLiteral("Die Datei ist keine ISYBAU-Schachtdatei: ihre erste Zeile beginnt nicht mit der "
                        "Kennung 'S ' des Kopfsatzes. Es wurde nichts importiert!")},
        {"Isybau96S", QStringLiteral("/nicht/vorhanden.s"),
         QStringLiteral(
             "Kann Datei '/nicht/vorhanden.s' nicht öffnen: Die Datei oder der Ordner existiert nicht.")},
        {"Isybau01", folder,
         QStringLiteral("Kann Datei '") + folder +
             QStringLiteral("' nicht öffnen: Der Pfad ist ein Ordner.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        Import import;
        QVariantList args{c.file, kKaserne, kU2003, 0, false, 0, false, true, false};
        if (QByteArray(c.member).endsWith('S'))
            args << false;
        QString raised;
        try {
            com::Dispatch(&import).call(QString::fromLatin1(c.member), args);
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            raised = e.description();
        }
        EXPECT_EQ(raised, c.reason);
        EXPECT_EQ(
            catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM Import"))->value(0).toInt(),
            0);
        EXPECT_EQ(catalogue()
                      .connFQ()
                      ->execute(QStringLiteral("SELECT COUNT(*) FROM Liegenschaft"))
                      ->value(0)
                      .toInt(),
                  0);
    }
}

TEST_F(CommandsProject, TheExportWorkersReturnTheWritersResult)
{
    importSections();
    const QString path = testenv::makeTempSubdir(QStringLiteral("worker-export")) + QStringLiteral("/x.h");
    Export exporter;
    // The names of the surveys as a list, the way a client passes a collection.
    QVariantList args{0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false};
    EXPECT_EQ(com::Dispatch(&exporter).call(QStringLiteral("Isybau96"), args).toInt(), 0);
    QFile written(path), original(fixture(QString::fromLatin1(kH96)));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), original.readAll());
    // A property without sections: nothing to export.
    QVariantList none{0, path, QStringLiteral("Fehlt"), QVariantList{kU2003}, 0, false, 0, false, false};
    EXPECT_EQ(com::Dispatch(&exporter).call(QStringLiteral("Isybau96S"), none).toInt(), -1);
}

// A worker of one ISYBAU version given a survey of the other refuses it, with the reason its dialog
// gives, before anything is written (the codes of the other version have no text in its catalogue):
// the file before stays as it was, and nothing is made beside it.
TEST_F(CommandsProject, AnExportWorkerRefusesASurveyOfTheOtherVersion)
{
    importSections(); // U2003, of ISYBAU 96
    projtest::executeRaw(
        "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) SELECT 9000, ID, 'U2004', '0601' FROM "
        "Liegenschaft WHERE Liegenschaft = 'Kaserne';"
        "INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma) VALUES (9000, 9000, "
        "'2004-05-15 00:00:00', 'Kanal-TV GmbH');"
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten) VALUES "
        "(9000, "
        "9000, 'H901', 1, 'S901', 'S902');"
        "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (9000, 9000, 9000, "
        "'O');"
        "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (9000, 9000, 'S901');"
        "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (9000, 9000, 9000);");
    modDBUtil::RequeryAllRecordsets();
    const struct {
        const char* member;
        QString survey;
        const char* version;
    } cases[] = {
        {"Isybau01", kU2003, "0601"},
        {"Isybau01S", kU2003, "0601"},
        {"Isybau96", QStringLiteral("U2004"), "0196"},
        {"Isybau96S", QStringLiteral("U2004"), "0196"},
    };
    const QString dir = testenv::makeTempSubdir(QStringLiteral("andere-version"));
    const QString path = dir + QStringLiteral("/ziel");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("vorher\r\n");
        }
        boxes().clear();
        Export exporter;
        QVariantList args{0, path, kKaserne, QVariantList{c.survey}, 0, false, 0, false, false};
        QString raised;
        try {
            com::Dispatch(&exporter).call(QString::fromLatin1(c.member), args);
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            raised = e.source() + QStringLiteral(": ") + e.description();
        }
        EXPECT_EQ(raised, QStringLiteral("FQ03.Export: Die gewählte Untersuchung ist nicht vom Typ %1!")
                              .arg(QLatin1String(c.version)));
        EXPECT_TRUE(boxes().calls().isEmpty()) << boxes().prompts().join(QLatin1Char('|')).toStdString();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("vorher\r\n"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ziel")});
    }
}

// The child's part of the test below: in a mount namespace of its own it puts a file system of
// 64 KB on the folder the parent names, puts a section and a manhole file there, fills it, and
// exports the sections and the manholes of a survey into it: onto those files and into a new one.
TEST(Workers, DISABLED_ChildExportsOntoAFullFileSystem)
{
    const QString dir = qEnvironmentVariable("FQ_FULL_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "started by AnExportToAFullDiskRaisesWhy";
    ASSERT_EQ(::mount("fq-voll", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=64k"), 0)
        << std::strerror(errno);
    const QByteArray before = "die Datei vor dem Export\r\n";
    for (const char* name : {"/alt.h", "/alt.s"}) {
        QFile f(dir + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    {
        QFile filler(dir + QStringLiteral("/Platzhalter"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    CommandsScope project;
    importSections();
    Isybau96SReader manholes;
    ASSERT_EQ(manholes.Read(fixture(QStringLiteral("exchange/s96_basic.txt")), QString(), kU2003, 0, false, 0,
                            false, true, false, false),
              0);
    const struct {
        const char* member;
        const char* file;
        bool existed;
    } exports[] = {{"Isybau96", "/x.h", false}, {"Isybau96", "/alt.h", true}, {"Isybau96S", "/alt.s", true}};
    for (const auto& e : exports) {
        SCOPED_TRACE(std::string(e.member) + " " + e.file);
        const QString path = dir + QLatin1String(e.file);
        Export exporter;
        QVariantList args{0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false};
        QString raised;
        try {
            com::Dispatch(&exporter).call(QLatin1String(e.member), args);
            ADD_FAILURE() << "the failed export was not raised";
        } catch (const com::ComError& error) {
            raised = error.description();
            EXPECT_EQ(error.source(), QStringLiteral("FQ03.Export"));
        }
        const QString why =
            QStringLiteral("Kann Datei '") + path +
            QStringLiteral("' nicht schreiben: Auf dem Datenträger ist kein Platz mehr frei.");
        EXPECT_EQ(raised, why);
        if (e.existed) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), before);
        } else {
            EXPECT_FALSE(QFile::exists(path));
        }
        // the error log says why too, once
        EXPECT_EQ(catalogue()
                      .connFQ()
                      ->execute(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung = ?"),
                                QVariantList{why})
                      ->value(0)
                      .toInt(),
                  1);
        EXPECT_TRUE(project.boxes().calls().isEmpty())
            << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("Platzhalter"), QStringLiteral("alt.h"), QStringLiteral("alt.s")}));
}

// An export whose file cannot be written (a full disk: a small file system of a mount namespace
// of the child's own, so that nothing is mounted outside it) leaves no file, or the file before it
// byte for byte, and tells its caller why once: the worker raises the reason, which the row of the
// error log names too.
TEST(Workers, AnExportToAFullDiskRaisesWhy)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare to make a mount namespace";
    const QString dir = testenv::makeTempSubdir(QStringLiteral("voll"));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FQ_FULL_DIR"), dir);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(unshare,
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount"),
                 QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=Workers.DISABLED_ChildExportsOntoAFullFileSystem"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(300000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (output.startsWith(QLatin1String("unshare:")))
        GTEST_SKIP() << "no mount namespace here: " << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_TRUE(QDir(dir).isEmpty()) << "the small file system was the child's alone";
}

// The fixture that holds a section or manhole for every code of every published list the readers
// map, through the workers Isybau2006Zust and Isybau2006St: both end without a count and without a
// row in the error log, every object is stored with its observation, and the master data reach
// every section and manhole that the file gives them to.
TEST_F(CommandsProject, TheWorkersTakeEveryPublishedCode)
{
    const QString path = fixture(QStringLiteral("isybau2006/codes.xml"));
    Import import;
    QVariantList zustand{path,
                         QStringLiteral("ZUS01"),
                         QStringLiteral("Juni"),
                         QStringLiteral("Kaserne Ost"),
                         QStringLiteral("Juni"),
                         false,
                         false,
                         0};
    EXPECT_EQ(com::Dispatch(&import).call(QStringLiteral("Isybau2006Zust"), zustand).toInt(), 0);
    QVariantList stamm{
        path, QStringLiteral("STA01"), QStringLiteral("Kaserne Ost"), QStringLiteral("Juni"), false, false};
    EXPECT_EQ(com::Dispatch(&import).call(QStringLiteral("Isybau2006St"), stamm).toInt(), 0);
    EXPECT_EQ(logRows(), 0);
    const auto count = [](const char* sql) { return projtest::scalar(QString::fromLatin1(sql)).toInt(); };
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    const int sections =
        int(text.count("<Anlagentyp>1</Anlagentyp>") + text.count("<Anlagentyp>2</Anlagentyp>"));
    const int manholes = int(text.count("<Anlagentyp>3</Anlagentyp>"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM UHaltung"), sections);
    EXPECT_EQ(count("SELECT COUNT(*) FROM USchacht"), manholes);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Inspektion"), sections);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Inspektion_Schacht"), manholes);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM UHaltung WHERE Name LIKE 'HM-Abwasserart-%' AND MediumID IS NOT NULL"),
        int(text.count("<Objektbezeichnung>HM-Abwasserart-")) / 2);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM UHaltung WHERE Name LIKE 'HM-Material-%' AND MaterialID IS NOT NULL"),
        int(text.count("<Objektbezeichnung>HM-Material-")) / 2);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM USchacht WHERE Name LIKE 'SM-Bodenart-%' AND UntergrundID IS NOT NULL"),
        int(text.count("<Objektbezeichnung>SM-Bodenart-")) / 2);
}

// A worker of a closed project is refused with the data layer's error, before any reader is made.
TEST(Workers, WithoutAProjectEveryWorkerIsRefused)
{
    CommandsScope scope;
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    const int closed = scope.m_services.dialogs->deleteAll; // the close's own
    const QString path = fixture(QString::fromLatin1(kH96));
    const struct {
        const char* member;
        QVariantList args;
        bool import;
    } cases[] = {
        {"IsybauZf", {path, kKaserne, kU2003, QString()}, true},
        {"Isybau96", {path, kKaserne, kU2003, 0, false, 0, false, true, false}, true},
        {"Isybau01", {path, kKaserne, kU2003, 0, false, 0, false, true, false}, true},
        {"Isybau96S", {path, kKaserne, kU2003, 0, false, 0, false, true, false, false}, true},
        {"Isybau01S", {path, kKaserne, kU2003, 0, false, 0, false, true, false, false}, true},
        {"IsybauK", {path, kKaserne, kU2003, 0, false, 0, false, true, false, false}, true},
        {"Isybau2006St", {path, QString(), kKaserne, kU2003, false, false}, true},
        {"Isybau2006Zust", {path, QString(), QString(), kKaserne, kU2003, false, false, 0}, true},
        {"Isybau96", {0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false}, false},
        {"Isybau01", {0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false}, false},
        {"Isybau96S", {0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false}, false},
        {"Isybau01S", {0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.import ? "Import." : "Export.") + c.member);
        Import import;
        Export exporter;
        QVariantList args = c.args;
        try {
            com::Dispatch(c.import ? static_cast<QObject*>(&import) : &exporter)
                .call(QString::fromLatin1(c.member), args);
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), ado::err::ObjectClosed);
            EXPECT_EQ(e.source(), QString::fromLatin1(c.import ? "FQ03.Import" : "FQ03.Export"));
        }
        EXPECT_EQ(GlobalVars::instance().mReader, nullptr);
        EXPECT_EQ(GlobalVars::instance().m2006ZustReader, nullptr);
        EXPECT_EQ(scope.m_services.dialogs->deleteAll, closed);
    }
}

// The reader is the running one while the worker closes the record dialogs; afterwards, also when
// the read fails (with an error, or as a whole: a coding system the reader does not know, a file
// that is not there), no reader is left running and the graphic follows its events again.
TEST_F(CommandsProject, TheRunningReaderAndTheGraphicsEventsComeBackOnEveryPath)
{
    const QString missing = testenv::tempDir() + QStringLiteral("/fehlt/nicht-da");
    const auto h96 = [](const QString& file) {
        return QVariantList{file, QString(), kU2003, 0, false, 0, false, true, false};
    };
    const struct {
        const char* name;
        const char* member;
        QVariantList args;
        bool raises;
        int result; // when it returns
        com::ObjectPtr GlobalVars::*reader;
        bool CountingDialogs::*runningAtDeleteAll;
    } cases[] = {
        {"a read that succeeds", "Isybau96", h96(fixture(QString::fromLatin1(kH96))), false, 0,
         &GlobalVars::mReader, &CountingDialogs::readerRunningAtDeleteAll},
        {"a file that cannot be opened", "Isybau96", h96(missing + QStringLiteral(".h")), true, 0,
         &GlobalVars::mReader, &CountingDialogs::readerRunningAtDeleteAll},
        {"an unknown coding system", "Isybau2006Zust", zustand2006Args(zustand2006(QStringLiteral("6"))),
         true, -1, &GlobalVars::m2006ZustReader, &CountingDialogs::zustReaderRunningAtDeleteAll},
        {"a condition-data file that is not there", "Isybau2006Zust",
         zustand2006Args(missing + QStringLiteral(".xml")), true, -1, &GlobalVars::m2006ZustReader,
         &CountingDialogs::zustReaderRunningAtDeleteAll},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_services.grafik->visible = true;
        m_services.grafik->setDoInspEvents(true);
        const int closes = m_services.grafik->deleteForm;
        const int dialogs = m_services.dialogs->deleteAll;
        (*m_services.dialogs).*c.runningAtDeleteAll = false;
        Import import;
        QVariantList args = c.args;
        bool raised = false;
        try {
            EXPECT_EQ(com::Dispatch(&import).call(QString::fromLatin1(c.member), args).toInt(), c.result);
        } catch (const com::ComError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(m_services.dialogs->deleteAll, dialogs + 1);
        EXPECT_TRUE((*m_services.dialogs).*c.runningAtDeleteAll);
        EXPECT_EQ(m_services.grafik->deleteForm, closes + 1);
        EXPECT_EQ(GlobalVars::instance().*c.reader, nullptr);
        EXPECT_TRUE(m_services.grafik->DoInspEvents());
    }
}

// A read of an XML file (ISYBAU 2006/2013, ZF) that fails as a whole tells its caller why: the
// worker raises the reader's reason, and a row of the error log holds it. A file of another format
// is refused with the words of the import dialogs.
TEST_F(CommandsProject, AnXmlReadThatFailsAsAWholeRaisesItsReason)
{
    importSections(); // the property and survey that the ZF file's films go into
    const QString missing = testenv::tempDir() + QStringLiteral("/fehlt/nicht-da.xml");
    const QString zf = fixture(QString::fromLatin1(kZf));
    // A file of the version ISYBAU XML 2017-07, which neither reader reads.
    const auto version2017 = [](const QString& fixtureFile) {
        QFile in(fixtureFile);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray text = in.readAll();
        EXPECT_TRUE(text.contains("<Version>2006-10</Version>"));
        text.replace("<Version>2006-10</Version>", "<Version>2017-07</Version>");
        const QString path =
            testenv::makeTempSubdir(QStringLiteral("isybau2017")) + QStringLiteral("/2017.xml");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return path;
    };
    const QString withoutSurvey =
        testenv::makeTempSubdir(QStringLiteral("zf-leer")) + QStringLiteral("/zf.xml");
    {
        QFile f(withoutSurvey);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<ZF><Film Filmname=\"F\"/></ZF>");
    }
    const struct {
        const char* name;
        const char* member;
        QVariantList args;
        const char* reason;
        const char* logged; // a part of the row of the error log that names it
    } cases[] = {
        {"an unknown coding system", "Isybau2006Zust", zustand2006Args(zustand2006(QStringLiteral("6"))),
         "Das Kodiersystem '6' des Auftrags 'Mai' wird nicht unterstützt", "(vorhanden = 6)"},
        {"a condition-data file that is not there", "Isybau2006Zust", zustand2006Args(missing),
         "Validierung fehlgeschlagen", "Validierung fehlgeschlagen"},
        {"a master-data file that is not there",
         "Isybau2006St",
         {missing, QStringLiteral("STA01"), kKaserne, kU2003, false, false},
         "Validierung fehlgeschlagen",
         "Validierung fehlgeschlagen"},
        {"an ISYBAU XML 2017-07 condition-data file", "Isybau2006Zust",
         zustand2006Args(version2017(zustand2006())), "Das Format der Datei ist unbekannt",
         "Das Format der Datei ist unbekannt"},
        {"an ISYBAU XML 2017-07 master-data file",
         "Isybau2006St",
         {version2017(fixture(QStringLiteral("isybau2006/stamm_alle.xml"))), QStringLiteral("STA01"),
          kKaserne, kU2003, false, false},
         "Das Format der Datei ist unbekannt",
         "Das Format der Datei ist unbekannt"},
        {"a ZF file that is not there",
         "IsybauZf",
         {missing, kKaserne, kU2003, QStringLiteral("ZF-Sys")},
         "Validierung fehlgeschlagen",
         "Validierung fehlgeschlagen"},
        {"a ZF file without a survey",
         "IsybauZf",
         {withoutSurvey, kKaserne, kU2003, QStringLiteral("ZF-Sys")},
         "Keine Untersuchung gefunden!",
         "Keine Untersuchung gefunden!"},
        {"a property that the ZF films cannot go into",
         "IsybauZf",
         {zf, QStringLiteral("Fehlt"), kU2003, QStringLiteral("ZF-Sys")},
         "Die Liegenschaft 'Fehlt' ist nicht vorhanden.",
         "Die Liegenschaft 'Fehlt' ist nicht vorhanden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows of the error log that name the reason (earlier cases may have written some).
        const auto logged = [&c] {
            const ado::RecordsetPtr rows = catalogue().connFQ()->execute(
                QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung LIKE ?"),
                QVariantList{QStringLiteral("%") + QString::fromUtf8(c.logged) + QStringLiteral("%")});
            return rows->value(0).toInt();
        };
        const int before = logged();
        Import import;
        QVariantList args = c.args;
        QString raised;
        try {
            com::Dispatch(&import).call(QString::fromLatin1(c.member), args);
        } catch (const com::ComError& e) {
            raised = e.description();
        }
        EXPECT_TRUE(raised.contains(QString::fromUtf8(c.reason))) << raised.toStdString();
        EXPECT_GE(logged() - before, 1);
    }
}

// Both classes are in the class table under their class identifiers and ProgIDs, every member has
// a dispatch identifier of its own, and the import mode is an enumeration of the class.
TEST(Workers, ImportAndExportAreAutomationClasses)
{
    registerExchangeCommands();
    const struct {
        const char* progId;
        const char* clsid;
    } classes[] = {
        {"FQ03.Import", "{85859EC9-3D5F-4BAF-997C-8417E5151E6B}"},
        {"FQ03.Export", "{AD3AE29A-5EE2-4303-9CDD-0EB3762EEC08}"},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.progId);
        std::unique_ptr<QObject> byProgId = com::ClassTable::instance().create(QString::fromLatin1(c.progId));
        std::unique_ptr<QObject> byClsid = com::ClassTable::instance().create(QString::fromLatin1(c.clsid));
        ASSERT_TRUE(byProgId && byClsid);
        EXPECT_STREQ(byProgId->metaObject()->className(), byClsid->metaObject()->className());
        const QMetaObject& mo = *byProgId->metaObject();
        com::Dispatch dispatch(byProgId.get());
        QSet<com::DispId> ids;
        for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
            if (mo.method(i).methodType() != QMetaMethod::Method)
                continue;
            const QString name = QString::fromLatin1(mo.method(i).name());
            const std::optional<com::DispId> id = dispatch.idOfName(name);
            ASSERT_TRUE(id.has_value()) << name.toStdString();
            EXPECT_FALSE(ids.contains(*id)) << name.toStdString();
            ids.insert(*id);
        }
        EXPECT_EQ(ids.size(), QString::fromLatin1(c.progId) == QLatin1String("FQ03.Import") ? 16 : 9);
    }
    const QMetaEnum mode = QMetaEnum::fromType<Import::fqImportTyp>();
    EXPECT_EQ(mode.keyToValue("fqNewOrUpdate"), 0);
    EXPECT_EQ(mode.keyToValue("fqNew"), 1);
    EXPECT_EQ(mode.keyToValue("fqUpdate"), 2);
}

// ---- The check after an import ---------------------------------------------------------------------

namespace {

using testenv::BeforeTheCheck;

// A value of the project file, read by a connection of its own.
int onDisk(const QString& file, const QString& sql)
{
    const ado::ConnectionPtr own = ado::Connection::create();
    own->open(file, ado::Connection::ReadOnly);
    const ado::RecordsetPtr rs = own->execute(sql);
    const int value = rs->value(0).toInt();
    rs->close();
    own->close();
    return value;
}

struct ImportedRows {
    int imports = 0, sections = 0, manholes = 0, log = 0;
    bool operator==(const ImportedRows&) const = default;
};

ImportedRows importedRows(const QString& file)
{
    return {
        onDisk(file, QStringLiteral("SELECT COUNT(*) FROM Import")),
        onDisk(file, QStringLiteral("SELECT COUNT(*) FROM UHaltung")),
        onDisk(file, QStringLiteral("SELECT COUNT(*) FROM USchacht")),
        onDisk(file, QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Quelle IS NULL OR Quelle <> '") +
                         QLatin1String(projtest::kFiller) + QLatin1Char('\''))};
}

void PrintTo(const ImportedRows& r, std::ostream* os)
{
    *os << "{Import " << r.imports << ", UHaltung " << r.sections << ", USchacht " << r.manholes
        << ", FehlerLog " << r.log << "}";
}

} // namespace

// When the check after an import fails (the project's connection gone, a file locked by a reader of
// another program or a full disk when the check saves), the rows of the import stay in the file and
// the caller learns of both: the worker raises the failure of the check with the note that the
// imported data are stored, and the box says the same.
TEST(Workers, ACheckThatFailsAfterTheImportLeavesTheImportAndIsRaised)
{
    const struct {
        const char* member;
        std::function<QVariantList()> args;
    } imports[] = {
        {"Isybau96",
         [] {
             return QVariantList{fixture(QString::fromLatin1(kH96Faulty)),
                                 QString(),
                                 kU2003,
                                 0,
                                 false,
                                 0,
                                 false,
                                 true,
                                 false};
         }},
        {"Isybau2006Zust", [] { return zustand2006Args(zustand2006()); }},
    };
    std::unique_ptr<testenv::DbLocker> reader;
    const struct {
        const char* name;
        std::function<void(const QString& file)> step;
        std::function<QString(const QString& file)> shown; // what the box of the failure says
    } failures[] = {
        {"a reader of another program when the check saves",
         [&](const QString& file) {
             reader = std::make_unique<testenv::DbLocker>(file, testenv::DbLocker::Read);
             ASSERT_TRUE(reader->locked()) << reader->error().toStdString();
             catalogue().connFQ()->setBusyTimeout(100);
         },
         [](const QString& file) {
             return QStringLiteral("Die Ergebnisse der Prüfung wurden nicht gespeichert: Die Datei '") +
                    file + QStringLiteral("' ist gesperrt");
         }},
        {"a full disk when the check saves", [](const QString&) { projtest::fillProjectFile(); },
         [](const QString& file) {
             return QStringLiteral("Die Prüfung der importierten Daten ist fehlgeschlagen: Die Datei '") +
                    file +
                    QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr frei.");
         }},
        {"the project's connection gone", [](const QString&) { catalogue().connFQ()->close(); },
         [](const QString&) {
             return QStringLiteral("Die Prüfung der importierten Daten ist fehlgeschlagen: ");
         }},
    };
    for (const auto& import : imports) {
        // What the import writes and counts without a check.
        int own = 0;
        ImportedRows stored;
        {
            CommandsScope scope;
            Import worker;
            QVariantList args = import.args();
            own = com::Dispatch(&worker).call(QString::fromLatin1(import.member), args).toInt();
            stored = importedRows(scope.m_project->file());
        }
        ASSERT_GT(stored.sections, 0) << import.member;
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(import.member) + ", " + failure.name);
            CommandsScope scope;
            const QString file = scope.m_project->file();
            GlobalVars::instance().mEinstellungen->setPruefNachImport(1);
            BeforeTheCheck boxes([&] { failure.step(file); });
            Import worker;
            QVariantList args = import.args();
            QString raised;
            try {
                com::Dispatch(&worker).call(QString::fromLatin1(import.member), args);
                ADD_FAILURE() << "the failed check was not raised";
            } catch (const com::ComError& e) {
                raised = e.description();
                EXPECT_EQ(e.source(), QStringLiteral("FQ03.Import"));
            }
            if (reader) {
                EXPECT_TRUE(reader->rollback());
                reader.reset();
            }
            EXPECT_TRUE(raised.contains(failure.shown(file))) << raised.toStdString();
            EXPECT_TRUE(raised.endsWith(QStringLiteral("\r\nDie importierten Daten sind gespeichert.")))
                << raised.toStdString();
            EXPECT_GT(own, 0) << "the import's own count";
            EXPECT_EQ(importedRows(file), stored);
            const QStringList prompts = boxes.prompts();
            ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(prompts.at(0).contains(failure.shown(file))) << prompts.at(0).toStdString();
            EXPECT_FALSE(prompts.at(0).contains(QStringLiteral("no transaction")))
                << prompts.at(0).toStdString();
            if (!catalogue().isOpen()) {
                EXPECT_TRUE(
                    prompts.at(0).contains(QStringLiteral("\r\nDie importierten Daten sind gespeichert.")))
                    << prompts.at(0).toStdString();
            }
        }
    }
}

// A fixed-column import that fails as a whole (its own transaction cannot be committed because a
// reader of another program holds the file when the import ends, or the disk is full) stores nothing
// and tells its caller why: the worker raises the failure of the run, the file holds no section and
// no Import row of the run, and no transaction is left open.
TEST(Workers, AFixedColumnImportThatFailsStoresNothingAndRaisesWhy)
{
    const struct {
        const char* member;
        const char* file;
        bool withS; // the S reader takes one argument more
        const char* first; // the name of the file's first object
    } imports[] = {{"Isybau96", "exchange/h96_basic.txt", false, "H001"},
                   {"Isybau96S", "exchange/s96_basic.txt", true, "S001"}};
    std::unique_ptr<testenv::DbLocker> reader;
    const struct {
        const char* name;
        std::function<void(const QString& file)> step;
        const char* reason;
    } failures[] = {
        {"a reader of another program when the import ends",
         [&](const QString& file) {
             reader = std::make_unique<testenv::DbLocker>(file, testenv::DbLocker::Read);
             ASSERT_TRUE(reader->locked()) << reader->error().toStdString();
             catalogue().connFQ()->setBusyTimeout(100);
         },
         "' ist gesperrt"},
        {"a full disk", [](const QString&) { projtest::fillProjectFile(); },
         "Auf dem Datenträger ist kein Platz mehr frei"},
    };
    for (const auto& import : imports) {
        // (300 objects: more than the free room of the pages of a project)
        const QString file = manyObjects(import.file, import.first, 300);
        const auto run = [&](QString& raised) {
            forms::MsgBoxRecorder boxes;
            Import worker;
            QVariantList args{file, QString(), kU2003, 0, false, 0, false, true, false};
            if (import.withS)
                args << false;
            try {
                return com::Dispatch(&worker).call(QString::fromLatin1(import.member), args).toInt();
            } catch (const com::ComError& e) {
                raised = e.description();
                EXPECT_EQ(e.source(), QStringLiteral("FQ03.Import"));
                return -1;
            }
        };
        {
            CommandsScope scope;
            QString raised;
            EXPECT_GE(run(raised), 0)
                << "the file imports when nothing holds the project: " << raised.toStdString();
        }
        for (const auto& failure : failures) {
            SCOPED_TRACE(std::string(import.member) + ", " + failure.name);
            CommandsScope scope;
            const QString project = scope.m_project->file();
            const ImportedRows before = importedRows(project);
            failure.step(project);
            QString raised;
            EXPECT_EQ(run(raised), -1);
            if (reader) {
                EXPECT_TRUE(reader->rollback());
                reader.reset();
            }
            EXPECT_TRUE(raised.contains(QString::fromUtf8(failure.reason))) << raised.toStdString();
            EXPECT_EQ(importedRows(project).sections, before.sections);
            EXPECT_EQ(importedRows(project).manholes, before.manholes);
            EXPECT_EQ(importedRows(project).imports, before.imports);
            EXPECT_FALSE(catalogue().connFQ()->inTransaction());
            EXPECT_EQ(GlobalVars::instance().mReader, nullptr);
            EXPECT_EQ(GlobalVars::instance().mSReader, nullptr);
        }
    }
}

// A project that may be written in a folder that may not opens for reading only (no lock file can
// be made there): an import is refused, and its reason names the folder as what is write-protected,
// not the file.
TEST(Workers, AnImportIntoAProjectInAWriteProtectedFolderNamesTheFolder)
{
    if (testenv::rerunUnprivileged())
        return;
    CommandsScope scope;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("geschuetzter-ordner"));
    const QString project = dir + QStringLiteral("/Ordner.fq7");
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    ASSERT_TRUE(QFile::copy(scope.m_project->file(), project));
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{dir};
    QString path = project;
    ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    ASSERT_TRUE(catalogue().connFQ()->isReadOnly());
    Import worker;
    QVariantList args{fixture(QString::fromLatin1(kH96)), QString(), kU2003, 0, false, 0, false, true, false};
    QString raised;
    try {
        com::Dispatch(&worker).call(QStringLiteral("Isybau96"), args);
        ADD_FAILURE() << "the import into a project opened for reading only was not refused";
    } catch (const com::ComError& e) {
        raised = e.description();
    }
    EXPECT_TRUE(
        raised.contains(QStringLiteral("Der Ordner '") + dir + QStringLiteral("' ist schreibgeschützt")))
        << raised.toStdString();
    EXPECT_FALSE(
        raised.contains(QStringLiteral("Die Datei '") + project + QStringLiteral("' ist schreibgeschützt")))
        << raised.toStdString();
    EXPECT_EQ(importedRows(project).sections, 0);
}

// ---- Calls of other callers while a worker runs ---------------------------------------------------------

// While a worker's import pumps events, another caller's calls that would start another operation,
// touch the shared recordsets or close the project are refused at once with the reason; nothing of
// them runs, and the import goes on undisturbed and counts as it does alone.
TEST(Workers, WhileAnImportRunsTheCallsOfAnotherCallerAreRefused)
{
    const QString file = zustand2006();
    int alone = 0;
    {
        CommandsScope scope;
        Import worker;
        QVariantList args = zustand2006Args(file);
        alone = com::Dispatch(&worker).call(QStringLiteral("Isybau2006Zust"), args).toInt();
    }
    CommandsScope scope;
    quint64 caller = 1;
    mainprogram::setCallerIdentity([&] { return caller; });
    const std::unique_ptr<void, void (*)(void*)> identity(
        &caller, [](void*) { mainprogram::setCallerIdentity(nullptr); });
    const QString other =
        testenv::makeTempSubdir(QStringLiteral("anderes-projekt")) + QStringLiteral("/x.fq7");
    QFile::copy(scope.m_project->file(), other);
    const QString exported =
        testenv::makeTempSubdir(QStringLiteral("waehrend-import")) + QStringLiteral("/x.h");

    struct Attempt {
        const char* what;
        std::function<void()> call;
    };
    const auto invoke = [](QObject* object, const char* member, QVariantList args) {
        com::Dispatch(object).call(QString::fromLatin1(member), args);
    };
    FqApp app;
    IDialoge dialoge;
    Import import;
    Export exporter;
    const Attempt attempts[] = {
        {"Import.Isybau2006Zust", [&] { invoke(&import, "Isybau2006Zust", zustand2006Args(file)); }},
        {"Import.Isybau96",
         [&] {
             invoke(&import, "Isybau96",
                    {fixture(QString::fromLatin1(kH96)), QString(), kU2003, 0, false, 0, false, true, false});
         }},
        {"Import.IsybauZf",
         [&] {
             invoke(&import, "IsybauZf", {fixture(QString::fromLatin1(kZf)), kKaserne, kU2003, QString()});
         }},
        {"Export.Isybau96",
         [&] {
             invoke(&exporter, "Isybau96",
                    {0, exported, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false});
         }},
        {"FqApp.CloseDatabase", [&] { invoke(&app, "CloseDatabase", {}); }},
        {"FqApp.OpenDatabase", [&] { invoke(&app, "OpenDatabase", {other}); }},
        {"IDialoge.Haltung", [&] { invoke(&dialoge, "Haltung", {1}); }},
        {"IDialoge.UntersuchungId", [&] { dialoge.setProperty("UntersuchungId", 1); }},
    };
    QStringList refused, notRefused;
    bool closed = true, opened = true;
    bool reached = false;
    // The first pump of the import serves the other caller.
    QTimer::singleShot(0, [&] {
        reached = true;
        caller = 2;
        for (const Attempt& a : attempts) {
            try {
                a.call();
                notRefused << QString::fromLatin1(a.what);
            } catch (const com::ComError& e) {
                if (e.number() == mainprogram::kCallRejected &&
                    e.description() == mainprogram::BusyText(mainprogram::Activity::Import))
                    refused << QString::fromLatin1(a.what);
                else
                    notRefused << QString::fromLatin1(a.what) + QStringLiteral(": ") + e.description();
            }
        }
        closed = modDBUtil::CloseProjectDb(false, false);
        QString otherFile = other;
        opened = modDBUtil::OpenProjectDb(otherFile, false, false, false);
        caller = 1;
    });
    QVariantList args = zustand2006Args(file);
    const int result = com::Dispatch(&import).call(QStringLiteral("Isybau2006Zust"), args).toInt();
    ASSERT_TRUE(reached) << "the import pumped no events";
    EXPECT_TRUE(notRefused.isEmpty()) << notRefused.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(refused.size(), int(std::size(attempts)));
    EXPECT_FALSE(closed);
    EXPECT_FALSE(opened);
    EXPECT_EQ(result, alone);
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(catalogue().connFQ()->dataSource(), scope.m_project->file());
    EXPECT_FALSE(QFile::exists(exported));
    EXPECT_EQ(GlobalVars::instance().m2006ZustReader, nullptr);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Import")).toInt(), 1);
    // Once the import has ended, the other caller is served again.
    caller = 2;
    EXPECT_FALSE(mainprogram::foreignOperation().has_value());
    EXPECT_TRUE(
        com::Dispatch(&dialoge).call(QStringLiteral("Haltung"), {QStringLiteral("gibt es nicht")}).isValid());
}

// ---- Exports that find nothing --------------------------------------------------------------------------

// An export that finds nothing to export never replaces an existing file, nor makes an empty one: of
// the fixed-column section and manhole files and of the XML files of both versions. The box says
// that the file stays as it was.
TEST_F(CommandsProject, AnExportThatFindsNothingLeavesAnExistingFileAsItWas)
{
    importSections();
    // A survey of the property without any section or manhole.
    projtest::execute(QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) SELECT 900, "
                                     "ID, 'Leer', '0196' FROM Liegenschaft WHERE Liegenschaft = 'Kaserne'"));
    modDBUtil::RequeryAllRecordsets();
    const QString dir = testenv::makeTempSubdir(QStringLiteral("leerer-export"));
    const QByteArray before = "die Datei vor dem Export\r\n";
    const struct {
        const char* name;
        std::function<int(const QString& path)> run;
    } exports[] = {
        {"Export.Isybau96",
         [](const QString& path) {
             Export exporter;
             QVariantList args{0, path,  kKaserne, QVariantList{QStringLiteral("Leer")}, 0, false,
                               0, false, false};
             return com::Dispatch(&exporter).call(QStringLiteral("Isybau96"), args).toInt();
         }},
        {"Export.Isybau96S",
         [](const QString& path) {
             Export exporter;
             QVariantList args{0, path,  kKaserne, QVariantList{QStringLiteral("Leer")}, 0, false,
                               0, false, false};
             return com::Dispatch(&exporter).call(QStringLiteral("Isybau96S"), args).toInt();
         }},
        {"ISYBAU 2006",
         [](const QString& path) {
             Isybau2006Writer writer;
             return writer.Writex(path, kKaserne, {QStringLiteral("Leer")}, 0, false, 0, 1);
         }},
        {"ISYBAU 2013",
         [](const QString& path) {
             Isybau2006Writer writer;
             return writer.Writex(path, kKaserne, {QStringLiteral("Leer")}, 0, false, 0, 2);
         }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        const QString path =
            dir + QLatin1Char('/') + QString::fromLatin1(e.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        boxes().clear();
        EXPECT_EQ(e.run(path), -1);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        ASSERT_EQ(boxes().calls().size(), 1) << boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(
            boxes().calls().at(0).prompt,
            QStringLiteral(
                "Die Exportabfrage ergab keine Treffermenge. \r\nEntweder fehlt bei allen Elementen "
                "die Untersuchungseinheit oder die Untersuchung enthält keine Elemente!\r\nDie Datei '") +
                path + QStringLiteral("' bleibt unverändert."));
        // Without a file before, none is made.
        ASSERT_TRUE(QFile::remove(path));
        boxes().clear();
        EXPECT_EQ(e.run(path), -1);
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(boxes().calls().size(), 1);
        EXPECT_FALSE(boxes().calls().at(0).prompt.contains(QStringLiteral("bleibt unverändert")));
        // Nothing is left beside it.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// An export of a fixed-column file that is cancelled leaves the file that was there before as it was
// (the run writes a file of its own, which is dropped), and leaves nothing beside it.
TEST_F(CommandsProject, ACancelledExportKeepsTheFileBeforeIt)
{
    importSections();
    const QString path = testenv::makeTempSubdir(QStringLiteral("abgebrochen")) + QStringLiteral("/x.h");
    const QByteArray before = "die Datei vor dem Export\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    forms::ScopedFakeProgress cancel(1);
    Export exporter;
    QVariantList args{0, path, kKaserne, QVariantList{kU2003}, 0, false, 0, false, false};
    EXPECT_GT(com::Dispatch(&exporter).call(QStringLiteral("Isybau96"), args).toInt(), 0);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("x.h")});
}
