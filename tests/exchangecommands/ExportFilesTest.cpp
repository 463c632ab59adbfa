// The file an export writes, of the fixed-column section and manhole files and of the XML files: an
// export that cannot make its file says why (a write-protected folder, a write-protected file, a
// folder that does not exist), and the hidden partial file that a killed export leaves beside its
// target is removed by the next export of the same target, while the partial file of an export that
// still runs stays.
#include "CommandsTestSupport.h"

#include "commands/Export.h"
#include "writers/ExportTarget.h"
#include "writers/Isybau2006Writer.h"

#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iterator>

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
        {"Export.Isybau01", false,
         [](const QString& path, QString& reason) { return fixedColumn("Isybau01", path, reason); }},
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
