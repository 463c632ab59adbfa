/*
 * Makes throwaway project files, reads them back as plain text and brings a main window up and
 * down around a test. The file helpers copy the template or the sample project into a fresh
 * folder, run SQL on the copy through the data layer or a bare SQLite handle, and return table
 * contents or single values to compare. ProgramScope runs the start steps in a fixed order and
 * undoes them in its destructor, because catalogue, services and global variables belong to the
 * process and would carry over into the next test.
 */
#include "ProjectFixtures.h"

#include "TestEnv.h"

#include "core/windows/BasicMainWindow.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"

#include "core/app/AppInfo.h"

#include "ado/Connection.h"
#include "jetsql/JetSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace coretest {

QString templateFile()
{
    return testenv::programDir() + QStringLiteral("/ZephFq2000.fq7");
}

QString sampleFile()
{
    return testenv::programDir() + QStringLiteral("/Beispiel/Beispiel.fq7");
}

QString copyTo(const QString& source, const QString& fileName)
{
    // Numbers the folders (project-1, project-2 and so on), so two copies under the same file name
    // in one test do not collide.
    static int counter = 0;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("project-%1").arg(++counter));
    const QString target = dir + QLatin1Char('/') + fileName;
    EXPECT_TRUE(QFile::copy(source, target)) << source.toStdString();
    // QFile::copy also copies the permissions; without this line a write-protected source would
    // give a copy that the program opens for reading.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return target;
}

void runSql(const QString& file, const QString& sql)
{
    const ado::ConnectionPtr conn = ado::Connection::create();
    conn->open(file);
    char* message = nullptr;
    const int rc = sqlite3_exec(conn->handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString error = message ? QString::fromUtf8(message) : QString();
    // Freed and closed before the assertion, since ASSERT_EQ returns from the function and would
    // leave the connection open. The message pointer is null on success, which sqlite3_free
    // accepts.
    sqlite3_free(message);
    conn->close();
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
}

QString fixtureText(const QString& name)
{
    QFile f(testenv::fixture(QStringLiteral("core/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

QString projectFrom(const QString& fixture, const QString& fileName)
{
    const QString file = copyTo(templateFile(), fileName);
    runSql(file, fixtureText(fixture));
    return file;
}

void runRawSql(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened without the create flag, so a wrong path fails here instead of making an empty
    // database.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK)
        << file.toStdString();
    // SQLite functions belong to a connection and not to the file, so a bare handle needs them
    // registered again.
    jetsql::registerFunctions(db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString error = message ? QString::fromUtf8(message) : QString();
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << error.toStdString();
}

QString projectOfTemplate730(const QString& fileName)
{
    const QString file = copyTo(templateFile(), fileName);
    runRawSql(file, fixtureText(QStringLiteral("template-730.sql")));
    return file;
}

Dump dump(const QString& file, const QStringList& except)
{
    Dump result;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        // SQLite usually returns a handle even when the open fails, and it has to be closed as
        // well.
        sqlite3_close(db);
        return result;
    }
    jetsql::registerFunctions(db);
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        if (except.contains(table, Qt::CaseInsensitive))
            continue;
        QStringList rows;
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                const unsigned char* text = sqlite3_column_text(st, i);
                // Keeps Null apart from an empty text: the values 1, Null and "a" become
                // "1|<Null>|a".
                values.append(text ? QString::fromUtf8(reinterpret_cast<const char*>(text))
                                   : QStringLiteral("<Null>"));
            }
            rows.append(values.join(QLatin1Char('|')));
        }
        sqlite3_finalize(st);
        // A query without ORDER BY promises no row order, and a compaction may change it; sorting
        // makes two dumps comparable.
        rows.sort();
        result.insert(table, rows);
    }
    sqlite3_close(db);
    return result;
}

QString differences(const Dump& a, const Dump& b)
{
    QStringList out;
    // Takes the names of both sides, so a table that exists in one dump is compared with an empty
    // list.
    QStringList tables = a.keys() + b.keys();
    tables.removeDuplicates();
    for (const QString& t : tables) {
        const QStringList ra = a.value(t);
        const QStringList rb = b.value(t);
        if (ra == rb)
            continue;
        QString first;
        for (int i = 0; i < std::max(ra.size(), rb.size()); ++i)
            if (ra.value(i) != rb.value(i)) {
                // value() past the end gives an empty text. With one equal first row and a second
                // row "2|b" in b alone, i = 1 reports " <> 2|b".
                first = ra.value(i) + QStringLiteral(" <> ") + rb.value(i);
                break;
            }
        out.append(t + QStringLiteral(": ") + first);
    }
    return out.join(QLatin1Char('\n'));
}

QString scalar(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    jetsql::registerFunctions(db);
    sqlite3_stmt* st = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        value = text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
    } else {
        // A query that yields no row lands here as well and fails the test; a Null value is
        // returned as an empty text without a failure.
        ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

// ---- ProgramScope -----------------------------------------------------------------------------

ProgramScope::ProgramScope(bool showMainWindow) : ProgramScope(showMainWindow, [] {}) {}

ProgramScope::ProgramScope(bool showMainWindow, const std::function<void()>& beforeStart)
    : m_boxes(std::make_unique<forms::MsgBoxRecorder>())
{
    // The private settings already exist here, since m_registry is declared before m_boxes; Init()
    // below reads what this step stored.
    beforeStart();
    setCatalogue(nullptr);
    app::setProgramFolder(testenv::programDir());
    installCoreErrorLogHost();
    GlobalVars::instance().Init();
    BasicMainWindow* w = mainprogram::createMainWindow();
    w->setDBIsOpen(false);
    w->Load();
    if (showMainWindow) {
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }
}

ProgramScope::~ProgramScope()
{
    // The project is closed while the main window and the services still stand, because the close
    // resets both.
    if (catalogue().isOpen())
        modDBUtil::CloseProjectDb(false, false);
    mainprogram::unloadMainWindow();
    // Carries out pending deleteLater() calls now, before the services and global variables go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TabellenID::instance().reset();
    setCatalogue(nullptr);
    services::setTreeManager(nullptr);
    services::setDialogManager(nullptr);
    services::setAuswahlManager(nullptr);
    services::setErrorFormManager(nullptr);
    services::setGrafik(nullptr);
    services::setRefTabs(nullptr);
    services::setErrorLogger(nullptr);
    GlobalVars::Terminate();
    // Released last, so a message box shown during the teardown still reaches the recorder.
    m_boxes.reset();
}

BasicMainWindow* ProgramScope::main() const
{
    return mainprogram::mainWindow();
}

void ProgramScope::setMachineValue(const QString& key, const QString& name, const QString& value)
{
    registry::Store store = PrivateRegistry::machine();
    store.setValue(QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3\\") + key,
                   registry::Value::string(name, value));
}

} // namespace coretest
