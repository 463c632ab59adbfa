#include "support/BenchProject.h"

#include "support/ProjectGenerator.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"

#include "jetsql/JetSql.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace benchproject {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

QString realisticProject(const QString& fileName, const projectgen::Size& size)
{
    const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_DIR");
    const QString path =
        keep ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(fileName) : scratch().filePath(fileName);
    if (!QFile::exists(path)) {
        projectgen::Size realistic = size;
        realistic.variant = projectgen::Variant::Realistic;
        projectgen::generate(path, realistic);
    }
    return path;
}

namespace {

int64_t countOf(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

} // namespace

BareRead bareRead(const QString& path, const QStringList& versionsNr)
{
    QStringList quoted;
    for (const QString& v : versionsNr)
        quoted.append(QLatin1Char('\'') + v + QLatin1Char('\''));
    const QString in = QStringLiteral(" IN (") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString observations =
        QStringLiteral(
            "FROM Inspektion, Zustand, UHaltung, Untersuchung WHERE Inspektion.ZustandID = Zustand.ID "
            "AND Zustand.UHaltungID = UHaltung.ID AND UHaltung.UntersuchungID = Untersuchung.ID AND "
            "Untersuchung.VersionsNr") +
        in;
    const QString manholeObservations =
        QStringLiteral(
            "FROM Inspektion_Schacht, Zustand_Schacht, USchacht, Untersuchung WHERE "
            "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID AND Zustand_Schacht.USchachtID "
            "= USchacht.ID AND USchacht.UntersuchungID = Untersuchung.ID AND Untersuchung.VersionsNr") +
        in;
    const QString reads[] = {
        QStringLiteral("SELECT Inspektion.* ") + observations,
        QStringLiteral("SELECT Inspektion_Schacht.* ") + manholeObservations,
        QStringLiteral("SELECT UHaltung.* FROM UHaltung, Untersuchung WHERE UHaltung.UntersuchungID = "
                       "Untersuchung.ID AND Untersuchung.VersionsNr") +
            in,
        QStringLiteral("SELECT USchacht.* FROM USchacht, Untersuchung WHERE USchacht.UntersuchungID = "
                       "Untersuchung.ID AND Untersuchung.VersionsNr") +
            in};
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    jetsql::registerFunctions(db);
    BareRead b;
    b.observations = countOf(db, (QStringLiteral("SELECT COUNT(*) ") + observations).toUtf8()) +
                     countOf(db, (QStringLiteral("SELECT COUNT(*) ") + manholeObservations).toUtf8());
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    int64_t sum = 0;
    for (const QString& sql : reads) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes16(st, c);
                else
                    sum += sqlite3_column_int64(st, c);
            }
        }
        sqlite3_finalize(st);
    }
    b.wall = double(timer.nsecsElapsed()) / 1e9;
    b.cpu = cpuSeconds() - cpu0;
    // keeps the reads from being left out
    if (sum == -1)
        std::fprintf(stderr, "%lld\n", static_cast<long long>(sum));
    sqlite3_close_v2(db);
    return b;
}

OpenProject::OpenProject(const QString& path)
{
    m_settings = std::make_unique<registry::DirectoryOverride>(scratch().filePath(QStringLiteral("user")),
                                                               scratch().filePath(QStringLiteral("machine")));
    m_boxes = std::make_unique<forms::MsgBoxRecorder>();
    m_progress = std::make_unique<forms::ScopedFakeProgress>();
    setCatalogue(nullptr);
    app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
    installCoreErrorLogHost();
    GlobalVars::instance().Init();
    QString file = path;
    if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
        std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
        std::exit(1);
    }
}

OpenProject::~OpenProject()
{
    if (catalogue().isOpen())
        modDBUtil::CloseProjectDb(false, false);
    TabellenID::instance().reset();
    setCatalogue(nullptr);
    GlobalVars::Terminate();
}

} // namespace benchproject
