/*
 * Builds a throwaway project for one test, takes it down again, and offers helpers that run SQL on
 * it and read it back. The public constructors all end in the private one, which copies a project
 * file into a temporary folder, fills the copy over its own connection and then opens it with the
 * program's routine. The helpers reach that project through catalogue().connFQ(), so they need a
 * live scope whose open succeeded. The catalogue, GlobalVars, TabellenID and the dialog manager
 * are global state, reset by the destructor; two scopes must not overlap.
 */
#include "ProjectScope.h"

#include "ProjectTriggers.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/DialogService.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "errors/EinstellungenPruefung.h"

#include "ado/Connection.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace projtest {

namespace {

QString fileText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened fails the test but does not stop it; the text is then empty and
    // runSql has nothing to run.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

void runSql(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    // The assertion leaves only this function, so the constructor still goes on to the next script
    // and the open.
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
}

} // namespace

ProjectScope::ProjectScope(const QStringList& fixtures, const QString& extraSql)
    : ProjectScope(QStringLiteral("ZephFq2000.fq7"), nullptr, fixtures, extraSql)
{
}

ProjectScope::ProjectScope(const std::function<void(const QString& file)>& fill, const QStringList& fixtures,
                           const QString& extraSql)
    : ProjectScope(QStringLiteral("ZephFq2000.fq7"), fill, fixtures, extraSql)
{
}

ProjectScope::ProjectScope(FromProgramFile, const QString& programFile)
    : ProjectScope(programFile, nullptr, QStringList(), QString())
{
}

ProjectScope::ProjectScope(const QString& programFile, const std::function<void(const QString& file)>& fill,
                           const QStringList& fixtures, const QString& extraSql)
    : m_boxes(std::make_unique<forms::MsgBoxRecorder>())
{
    static int counter = 0;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("project-%1").arg(++counter));
    m_registry = std::make_unique<registry::DirectoryOverride>(dir + QStringLiteral("/user"),
                                                               dir + QStringLiteral("/machine"));
    m_file = dir + QStringLiteral("/Projekt.fq7");
    EXPECT_TRUE(QFile::copy(testenv::programDir() + QLatin1Char('/') + programFile, m_file));
    // The copy takes over the permissions of its source, so one made from a read-only template
    // could not be filled.
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner);
    if (fill)
        fill(m_file);
    {
        // This connection is closed before the program opens the file, so the fill and the open
        // never hold it together.
        const ado::ConnectionPtr conn = ado::Connection::create();
        conn->open(m_file);
        for (const QString& fixture : fixtures)
            runSql(conn->handle(), fileText(testenv::fixture(fixture)));
        if (!extraSql.isEmpty())
            runSql(conn->handle(), extraSql);
        conn->close();
    }
    const QStringList triggers = testenv::takeTriggers(m_file);

    setCatalogue(nullptr);
    app::setProgramFolder(testenv::programDir());
    installCoreErrorLogHost();
    GlobalVars::instance().Init();
    QString path = m_file;
    EXPECT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    // After a failed open, already reported above, there is no connection to use. The triggers go
    // in through the raw handle, past the connection object, which is why it is told that the
    // schema changed.
    if (catalogue().isOpen() && !triggers.isEmpty()) {
        testenv::putTriggers(catalogue().connFQ()->handle(), triggers);
        catalogue().connFQ()->schemaChanged();
    }
}

// A test may have closed the project itself. The box recorder and the private settings go last, so
// they still cover the closing.
ProjectScope::~ProjectScope()
{
    if (catalogue().isOpen())
        modDBUtil::CloseProjectDb(false, false);
    TabellenID::instance().reset();
    setCatalogue(nullptr);
    services::setDialogManager(nullptr);
    GlobalVars::Terminate();
    m_boxes.reset();
    m_registry.reset();
}

void ProjectScope::setSwitch(int number, bool on)
{
    GlobalVars::instance().mEinstellungen->Prufeinstellungen()->SetPruefStaus(number, on);
}

void execute(const QString& sql)
{
    catalogue().connFQ()->execute(sql);
}

void executeRaw(const char* sql)
{
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(catalogue().connFQ()->handle(), sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
}

void fillProjectFile()
{
    sqlite3* db = catalogue().connFQ()->handle();
    sqlite3_stmt* pages = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &pages, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(pages), SQLITE_ROW);
    const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(sqlite3_column_int(pages, 0));
    sqlite3_finalize(pages);
    ASSERT_EQ(sqlite3_exec(db, limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    // Ever shorter rows use up what longer ones leave free. hex doubles the size and substr cuts
    // at 255: 250 and above give 255 characters, 125 gives 250, and the last size, 1, gives 2.
    for (int size = 2000; size > 0; size /= 2) {
        const QByteArray fill = "INSERT INTO FehlerLog (Nummer, Quelle, Fehlerbeschreibung) VALUES (0, '" +
                                QByteArray(kFiller) + "', substr(hex(zeroblob(" + QByteArray::number(size) +
                                ")), 1, 255))";
        while (sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
        }
        // The inner loop ends on whatever error comes; only a full file is the wanted one.
        ASSERT_EQ(sqlite3_errcode(db), SQLITE_FULL);
    }
}

QVariant scalar(const QString& sql)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    // Both ends at once means that the query gave no row.
    if (rs->bof() && rs->eof())
        return QVariant();
    return rs->value(0);
}

QStringList fehlerLog()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, DatensatzID FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows.append(rs->value(0).toString() + QLatin1Char(':') + rs->value(1).toString());
    return rows;
}

QStringList fehlerTexte()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows.append(rs->value(0).toString() + QStringLiteral(": ") + rs->value(1).toString());
    return rows;
}

QList<int> fehlerNummern()
{
    QList<int> numbers;
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Nummer FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        numbers.append(rs->value(0).toInt());
    return numbers;
}

} // namespace projtest
