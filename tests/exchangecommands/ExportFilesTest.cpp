// The file an export writes, of the fixed-column section and manhole files and of the XML files: an
// export that cannot make its file says why (a write-protected folder, a write-protected file, a
// folder that does not exist), and the hidden partial file that a killed export leaves beside its
// target is removed by the next export of the same target, while the partial file of an export that
// still runs stays. A file the user may write in a folder the user may not write is written into.
// An export onto a full disk, and one that is killed, leave the file before them byte for byte, and
// a killed one leaves none of the rows it logged in the error log.
#include "CommandsTestSupport.h"

#include "AllOrNothing.h"

#include "commands/Export.h"
#include "dialogs/frmIsybau2006Export.h"
#include "readers/Isybau96SReader.h"
#include "writers/ExportTarget.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/Operations.h"
#include "core/project/modDBUtil.h"
#include "errors/ErrorFormManager.h"

#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <iterator>
#include <optional>

using namespace cmdtest;

namespace {

const QString kKaserneProperty = QStringLiteral("Kaserne");
const QString kSurvey2003 = QStringLiteral("U2003");

struct ExportRun {
    const char* name;
    bool xml;
    // The export into the path: the result, and the reason it raised (a worker) or showed (the XML
    // writer), empty when none.
    std::function<int(const QString& path, QString& reason)> run;
};

int fixedColumn(const char* member, const QString& path, QString& reason)
{
    Export exporter;
    QVariantList args{0, path, kKaserneProperty, QVariantList{kSurvey2003}, 0, false, 0, false, false};
    try {
        return com::Dispatch(&exporter).call(QLatin1String(member), args).toInt();
    } catch (const com::ComError& e) {
        reason = e.description();
        return 1;
    }
}

int xmlFile(int32_t format, const QString& path, QString& reason, forms::MsgBoxRecorder& boxes)
{
    forms::ScopedFakeProgress progress;
    boxes.clear();
    Isybau2006Writer writer;
    const int result = writer.Writex(path, kKaserneProperty, {kSurvey2003}, 0, false, 0, format);
    reason = boxes.prompts().join(QLatin1Char('|'));
    return result;
}

std::vector<ExportRun> exportRuns(forms::MsgBoxRecorder& boxes)
{
    return {
        {"Export.Isybau96", false,
         [](const QString& path, QString& reason) { return fixedColumn("Isybau96", path, reason); }},
        {"Export.Isybau96S", false,
         [](const QString& path, QString& reason) { return fixedColumn("Isybau96S", path, reason); }},
        {"ISYBAU 2006", true,
         [&boxes](const QString& path, QString& reason) { return xmlFile(1, path, reason, boxes); }},
        {"ISYBAU 2013", true,
         [&boxes](const QString& path, QString& reason) { return xmlFile(2, path, reason, boxes); }},
    };
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The manhole file s96_basic in property "Kaserne", survey "U2003" (through the reader).
void importManholes()
{
    Isybau96SReader manholes;
    ASSERT_EQ(manholes.Read(fixture(QStringLiteral("exchange/s96_basic.txt")), QString(), kSurvey2003, 0,
                            false, 0, false, true, false, false),
              0);
}

} // namespace

// Each way an export's file cannot be made is said with its reason: the fixed-column workers raise
// it (and log it), the XML export shows it in its failure box.
TEST(ExportFiles, AnExportThatCannotMakeItsFileSaysWhy)
{
    if (testenv::rerunUnprivileged())
        return;
    CommandsScope scope;
    importSections();
    const QString dir = testenv::makeTempSubdir(QStringLiteral("export-ohne-datei"));
    const QString locked = dir + QStringLiteral("/geschuetzt");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString readOnly = dir + QStringLiteral("/alt.xml");
    {
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vorher\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{locked};
    const struct {
        const char* what;
        QString path;
        QString reason;
    } targets[] = {
        {"a write-protected folder", locked + QStringLiteral("/neu.xml"),
         QStringLiteral("Der Ordner '") + locked + QStringLiteral("' ist schreibgeschützt")},
        {"a write-protected file", readOnly, QStringLiteral("Die Datei ist schreibgeschützt")},
        {"a folder that does not exist", dir + QStringLiteral("/fehlt/neu.xml"),
         QStringLiteral("Der Ordner '") + dir + QStringLiteral("/fehlt' existiert nicht")},
        {"a folder as the file", locked, QStringLiteral("Der Pfad ist ein Ordner")},
    };
    for (const ExportRun& e : exportRuns(scope.boxes())) {
        for (const auto& t : targets) {
            SCOPED_TRACE(std::string(e.name) + ", " + t.what);
            QString reason;
            const int result = e.run(t.path, reason);
            const QString expected = QStringLiteral("Kann Datei '") + t.path +
                                     QStringLiteral("' nicht öffnen: ") + t.reason + QLatin1Char('.');
            if (e.xml) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(reason, QStringLiteral("Fehler beim erstellen der Datei!\r\n") + expected);
            } else {
                EXPECT_GT(result, 0);
                EXPECT_EQ(reason, expected);
            }
        }
        EXPECT_EQ(filesIn(locked), QStringList());
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("alt.xml")});
    }
}

// A killed export (a process that made the export's file and ended without a word) leaves its
// hidden partial file beside the target: the next export of the same target removes it and leaves
// only the target. The partial file of an export that still runs in another process stays.
TEST_F(CommandsProject, TheNextExportOfATargetRemovesThePartialFileOfAKilledOne)
{
    importSections();
    importManholes();
    for (const ExportRun& e : exportRuns(boxes())) {
        SCOPED_TRACE(e.name);
        const QString dir =
            testenv::makeTempSubdir(QStringLiteral("abgebrochen-") +
                                    QString::fromLatin1(e.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        const QString path = dir + QStringLiteral("/ziel.xml");
        // An export in another process that makes its file; it ends (as killed) once told, or at once.
        const auto otherExport = [&](int(&release)[2]) {
            int ready[2];
            EXPECT_EQ(::pipe(ready), 0);
            EXPECT_EQ(::pipe(release), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ExportTarget target(path);
                const char made = target.Create() ? 1 : 0;
                (void)!::write(ready[1], &made, 1);
                char go = 0;
                (void)!::read(release[0], &go, 1);
                ::_exit(0); // no clean-up: as a killed process ends
            }
            char made = 0;
            EXPECT_EQ(::read(ready[0], &made, 1), 1);
            EXPECT_EQ(made, 1);
            ::close(ready[0]);
            ::close(ready[1]);
            return child;
        };
        const auto end = [](pid_t child, int(&release)[2]) {
            const char go = 1;
            (void)!::write(release[1], &go, 1);
            int status = 0;
            ::waitpid(child, &status, 0);
            ::close(release[0]);
            ::close(release[1]);
        };
        // The partial files are older than the export that follows.
        const auto age = [&] {
            for (const QString& f : filesIn(dir)) {
                QFile file(dir + QLatin1Char('/') + f);
                ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                             QFileDevice::FileModificationTime));
            }
        };

        int killedPipe[2];
        const pid_t killed = otherExport(killedPipe);
        end(killed, killedPipe);
        int runningPipe[2];
        const pid_t running = otherExport(runningPipe);
        age();
        const QStringList partials = filesIn(dir);
        ASSERT_EQ(partials.size(), 2);

        QString reason;
        EXPECT_GE(e.run(path, reason), 0) << reason.toStdString();
        QStringList left = filesIn(dir);
        EXPECT_TRUE(left.removeOne(QStringLiteral("ziel.xml")));
        EXPECT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString(); // the running export's
        end(running, runningPipe);
        EXPECT_TRUE(partials.contains(left.value(0)));

        // Its next export, once that one has ended too, leaves the target alone.
        age();
        EXPECT_GE(e.run(path, reason), 0) << reason.toStdString();
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("ziel.xml")});
    }
}

// ---- Exports that fail or are killed --------------------------------------------------------------------

namespace {

const QByteArray kBefore = "die Datei vor dem Export\r\n";

QByteArray bytesOfFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The manhole file s96_basic in property "Kaserne", survey "U2003", and n copies of the first
// section of h96_basic in that survey, each with a run on its survey day and five observations:
// files of a few hundred kilobytes.
void exportData(int n)
{
    importSections();
    importManholes();
    const QByteArray sql =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, "
            "KnotenZulaufTypId, KnotenAblaufTypId) SELECT 100000 + i, h.UntersuchungID, 'G' || i, 1, 'A' || "
            "i, "
            "'B' || i, 0, 0 FROM n, (SELECT UntersuchungID FROM UHaltung WHERE Name = 'H001') h;"
            "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterLaenge) SELECT ID + "
            "100000, "
            "ID, (SELECT z.UntersuchungstagID FROM Zustand z JOIN UHaltung h ON h.ID = z.UHaltungID WHERE "
            "h.Name = "
            "'H001'), 'O', 10 FROM UHaltung WHERE ID > 100000;"
            "WITH RECURSIVE k(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM k WHERE j < 5) "
            "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, TmcMin, TmcSec, "
            "TmcVollHalb) "
            "SELECT z.ID * 10 + j, z.ID, (SELECT KuerzelID FROM Inspektion WHERE KuerzelID IS NOT NULL ORDER "
            "BY ID "
            "LIMIT 1), j, 0, 1, j, 0 FROM Zustand z, k WHERE z.ID > 200000;")
            .arg(n)
            .toUtf8();
    projtest::executeRaw(sql.constData());
    modDBUtil::RequeryAllRecordsets();
}

// While it lives, the files of the process may not grow beyond the limit (as on a disk without room
// left: a write beyond it fails with EFBIG, its signal ignored); the limit and the signal's handler
// before it come back at its end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

// Calls made while it lives are those of an automation client.
class AutomationCaller {
public:
    AutomationCaller()
    {
        mainprogram::setCallerIdentity([] { return quint64(4711); });
    }
    ~AutomationCaller() { mainprogram::setCallerIdentity(nullptr); }
};

// The XML export through its dialog member (Export.Isybau2006Dialog) of survey U2003 into the path.
int xmlDialog(const QString& path, int format)
{
    OnDialog<frmIsybau2006Export> fill([&](frmIsybau2006Export& d) {
        d.Datei->setText(path);
        d.Liegenschaft->setEditText(kKaserneProperty);
        d.Untersuchung->setCurrentIndex(d.Untersuchung->findText(kSurvey2003));
        d.cmdFormat->setCurrentIndex(format - 1);
        d.OKButton->click();
    });
    Export exporter;
    return com::Dispatch(&exporter).call(QStringLiteral("Isybau2006Dialog")).toInt();
}

} // namespace

// An XML export onto a full disk (a file-size limit of the process at the start, in the middle and
// at the last byte of the file) stops at the first write that fails and leaves the file before it
// byte for byte, with nothing beside it. It says why once: to a user in one box, to an automation
// client as the failure of its call, with no box.
TEST_F(CommandsProject, AnXmlExportOntoAFullDiskSaysWhyOnceAndKeepsTheFileBeforeIt)
{
    exportData(300);
    const QString dir = testenv::makeTempSubdir(QStringLiteral("xml-voll"));
    const QString path = dir + QStringLiteral("/ziel.xml");
    for (const int format : {1, 2}) {
        // The whole file, as a disk with room writes it.
        const QString whole =
            testenv::makeTempSubdir(QStringLiteral("xml-ganz")) + QStringLiteral("/ganz.xml");
        {
            forms::ScopedFakeProgress progress;
            ASSERT_GE(xmlDialog(whole, format), 0);
        }
        ErrorFormManager::instance().DeleteForm();
        const qint64 size = QFileInfo(whole).size();
        ASSERT_GT(size, 256 * 1024) << "a file of several writes";
        for (const qint64 limit : {qint64(1), size / 2, size - 1}) {
            for (const bool automation : {false, true}) {
                SCOPED_TRACE(
                    QStringLiteral("%1, limit %2 of %3 bytes, %4")
                        .arg(format == 1 ? QStringLiteral("2006-10") : QStringLiteral("2013-02"))
                        .arg(limit)
                        .arg(size)
                        .arg(automation ? QStringLiteral("an automation client") : QStringLiteral("a user"))
                        .toStdString());
                writeFile(path, kBefore);
                boxes().clear();
                forms::ScopedFakeProgress progress;
                int result = 0;
                QString raised;
                bool limited = false;
                {
                    std::optional<AutomationCaller> client;
                    if (automation)
                        client.emplace();
                    const FileSizeLimit full{rlim_t(limit)};
                    limited = full.set();
                    try {
                        result = xmlDialog(path, format);
                    } catch (const com::ComError& e) {
                        raised = e.source() + QStringLiteral(": ") + e.description();
                    }
                }
                ASSERT_TRUE(limited);
                const QString why = QStringLiteral("Kann Datei '") + path +
                                    QStringLiteral("' nicht schreiben: Die Datei wird zu groß.");
                if (automation) {
                    EXPECT_EQ(raised, QStringLiteral("FQ03.Export: ") + why);
                    EXPECT_TRUE(boxes().calls().isEmpty())
                        << boxes().prompts().join(QLatin1Char('|')).toStdString();
                } else {
                    EXPECT_EQ(raised, QString());
                    EXPECT_EQ(result, -1);
                    EXPECT_EQ(boxes().prompts(),
                              QStringList{QStringLiteral("Fehler beim erstellen der Datei!\r\n") + why});
                }
                EXPECT_FALSE(errorListShown());
                EXPECT_EQ(bytesOfFile(path), kBefore);
                EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("ziel.xml")});
            }
        }
    }
}

// A file the user may write in a folder the user may not write (where no file can be made beside
// it) is written as a plain write of it would be: each export puts into it what it writes into a
// file of a folder the user may write, and the folder holds the file alone, as before.
TEST(ExportFiles, AnExportIntoAWritableFileOfAFolderItMayNotWriteWritesIntoTheFile)
{
    if (testenv::rerunUnprivileged())
        return;
    CommandsScope scope;
    importSections();
    importManholes();
    for (const ExportRun& e : exportRuns(scope.boxes())) {
        SCOPED_TRACE(e.name);
        const QString name = QString::fromLatin1(e.name).replace(QLatin1Char(' '), QLatin1Char('_'));
        const QString free = testenv::makeTempSubdir(QStringLiteral("frei-") + name);
        const QString locked = testenv::makeTempSubdir(QStringLiteral("geschuetzt-") + name);
        const QString path = locked + QStringLiteral("/alt.xml");
        writeFile(path, kBefore);
        ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
        struct Writable {
            QString dir;
            ~Writable()
            {
                QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        } writable{locked};
        QString reason;
        const int expected = e.run(free + QStringLiteral("/alt.xml"), reason);
        ASSERT_GE(expected, 0) << reason.toStdString();
        const QByteArray bytes = bytesOfFile(free + QStringLiteral("/alt.xml"));
        ASSERT_GT(bytes.size(), kBefore.size());
        EXPECT_EQ(e.run(path, reason), expected) << reason.toStdString();
        EXPECT_EQ(reason, QString());
        EXPECT_TRUE(bytesOfFile(path) == bytes) << bytesOfFile(path).left(60).toStdString();
        EXPECT_EQ(filesIn(locked), QStringList{QStringLiteral("alt.xml")});
    }
}

namespace {

// A progress window that stops its process (testenv::stopHalfway) at its n-th advance.
class HaltingProgress : public forms::FakeProgressWindow {
public:
    explicit HaltingProgress(int at) : m_at(at) {}
    void Weiter(int32_t increment) override
    {
        FakeProgressWindow::Weiter(increment);
        if (++s_steps == m_at)
            testenv::stopHalfway();
    }
    static inline int s_steps = 0;

private:
    int m_at;
};

// The exports a kill interrupts, by name: the workers of the section and manhole files, the XML
// export of either format.
int exportByName(const QString& name, const QString& path)
{
    if (name.startsWith(QLatin1String("Isybau96"))) {
        QString reason;
        return fixedColumn(qPrintable(name), path, reason);
    }
    Isybau2006Writer writer;
    return writer.Writex(path, kKaserneProperty, {kSurvey2003}, 0, false, 0,
                         name == QLatin1String("2006-10") ? 1 : 2);
}

} // namespace

// The child's part of the test below: it makes the data the parent names, and exports them into the
// target; at the advance of its progress that the parent names it stops and waits to be killed.
TEST(ExportFiles, DISABLED_ChildExportsUntilKilled)
{
    const QStringList args = qEnvironmentVariable("FQ_EXPORT_CHILD").split(QLatin1Char('|'));
    ASSERT_EQ(args.size(), 3) << "started by AKilledExportLeavesTheFileBeforeIt";
    CommandsScope scope;
    exportData(300);
    HaltingProgress::s_steps = 0;
    const int at = args[2].toInt();
    const forms::ProgressFactory previous =
        forms::setProgressFactory([at](QWidget*) { return std::make_unique<HaltingProgress>(at); });
    exportByName(args[0], args[1]);
    forms::setProgressFactory(previous);
    ADD_FAILURE() << "the export ended before it was stopped";
}

// An export killed in the middle of its file (after 200 of 303 sections, or the second of two
// manholes) leaves the file before it byte for byte; beside it only its partial file.
TEST(ExportFiles, AKilledExportLeavesTheFileBeforeIt)
{
    const struct {
        const char* name;
        int at;
    } exports[] = {{"Isybau96", 200}, {"Isybau96S", 2}, {"2006-10", 200}, {"2013-02", 200}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        const QString dir =
            testenv::makeTempSubdir(QStringLiteral("getoetet-") + QString::fromLatin1(e.name));
        const QString path = dir + QStringLiteral("/ziel");
        writeFile(path, kBefore);
        testenv::killHalfway(
            QStringLiteral("ExportFiles.DISABLED_ChildExportsUntilKilled"), QStringLiteral("FQ_EXPORT_CHILD"),
            QStringLiteral("%1|%2|%3").arg(QLatin1String(e.name), path).arg(e.at), QString(), QDateTime());
        EXPECT_EQ(bytesOfFile(path), kBefore);
        QStringList left = filesIn(dir);
        EXPECT_TRUE(left.removeOne(QStringLiteral("ziel")));
        ASSERT_EQ(left.size(), 1) << left.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(left.at(0).startsWith(QStringLiteral(".ziel.")) &&
                    left.at(0).endsWith(QStringLiteral(".teil")))
            << left.at(0).toStdString();
    }
}

namespace {

// The data of exportData(n) as a project of many rows in the error log: the sections added have
// names longer than the section file's ten characters (a row each in a section file) and lack
// their node types, and their observations lack their station, position in the video and code (a
// row each in an XML file of 2013-02).
void exportDataWithRows(int n)
{
    exportData(n);
    projtest::executeRaw(
        "UPDATE UHaltung SET Name = 'Haltung-' || ID, KnotenZulaufTypId = NULL, KnotenAblaufTypId = NULL "
        "WHERE ID > 100000;"
        "UPDATE Inspektion SET Stationierung = NULL, TmcStd = NULL, TmcMin = NULL, TmcSec = NULL, "
        "TmcVollHalb = NULL, KuerzelID = NULL WHERE ZustandID > 200000;");
    modDBUtil::RequeryAllRecordsets();
}

QStringList logRows(const QString& file)
{
    return testenv::everyRow(file).filter(QRegularExpression(QStringLiteral("^FehlerLog\\|")));
}

} // namespace

// The child's part of the test below: it opens the project the parent names and exports its data
// into the target; at the advance of its progress that the parent names it stops and waits to be
// killed.
TEST(ExportFiles, DISABLED_ChildExportsAProjectUntilKilled)
{
    const QStringList args = qEnvironmentVariable("FQ_EXPORT_ROWS_CHILD").split(QLatin1Char('|'));
    ASSERT_EQ(args.size(), 4) << "started by AKilledExportLeavesNoneOfItsRowsInTheLog";
    CommandsScope scope;
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    QString project = args[2];
    ASSERT_TRUE(modDBUtil::OpenProjectDb(project, false, false, false));
    HaltingProgress::s_steps = 0;
    const int at = args[3].toInt();
    const forms::ProgressFactory previous =
        forms::setProgressFactory([at](QWidget*) { return std::make_unique<HaltingProgress>(at); });
    exportByName(args[0], args[1]);
    forms::setProgressFactory(previous);
    ADD_FAILURE() << "the export ended before it was stopped";
}

// An export killed in the middle of its file (after 290 of 303 sections) leaves the error log as it
// was: the rows it had logged by then (more than 4,000 in an XML file of 2013-02, 17 for each
// section added, of the nodes and observations it lacks; one for each long section name in a
// section file) go into the log only with the file, which was never written.
TEST(ExportFiles, AKilledExportLeavesNoneOfItsRowsInTheLog)
{
    const struct {
        const char* name;
        int perSection; // the rows a whole export logs for each section added
    } exports[] = {{"Isybau96", 1}, {"2013-02", 17}};
    constexpr int kAt = 290;
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        CommandsScope scope;
        exportDataWithRows(300);
        const QString file = scope.m_project->file();
        const QString dir =
            testenv::makeTempSubdir(QStringLiteral("getoetet-zeilen-") + QString::fromLatin1(e.name));
        const QString path = dir + QStringLiteral("/ziel");
        // A whole export of the data logs its rows; they go again before the export that is killed.
        const int last = projtest::scalar(QStringLiteral("SELECT MAX(ID) FROM FehlerLog")).toInt();
        {
            forms::ScopedFakeProgress progress;
            EXPECT_GT(exportByName(QString::fromLatin1(e.name), path), 0);
        }
        ErrorFormManager::instance().DeleteForm();
        EXPECT_GE(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE ID > %1").arg(last))
                      .toInt(),
                  300 * e.perSection);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog WHERE ID > %1").arg(last));
        writeFile(path, kBefore);
        ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
        const QStringList before = logRows(file);

        testenv::killHalfway(QStringLiteral("ExportFiles.DISABLED_ChildExportsAProjectUntilKilled"),
                             QStringLiteral("FQ_EXPORT_ROWS_CHILD"),
                             QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(e.name), path, file).arg(kAt),
                             QString(), QDateTime());
        EXPECT_EQ(testenv::joined(logRows(file)), testenv::joined(before));
        EXPECT_EQ(bytesOfFile(path), kBefore);
        QString reopened = file;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(reopened, false, false, false));
    }
}
