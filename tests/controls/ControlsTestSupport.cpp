/*
 * Builds the data the control tests work on and drives the windows they open. A fixture database
 * is created from an SQL script with plain SQLite, closed, and then opened again through the ado
 * layer; openRecordset uses that path when it gets no connection. Rows can be read back through a
 * clone of the recordset or counted directly on the SQLite handle. Modal dialogs are handled by a
 * timer that must be started before the code that blocks.
 */
#include "ControlsTestSupport.h"

#include "jetsql/JetSql.h"
#include "TestEnv.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

namespace ctltest {

namespace {
// Numbers the database files of one run, so several fixtures can be open at once under different
// names.
int serial = 0;
}

ado::ConnectionPtr openFixture()
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("controls"));
    const QString path = QDir(dir).filePath(QStringLiteral("fixture%1.fq7").arg(++serial));
    // A file left by an earlier run would make the script run against existing tables.
    QFile::remove(path);
    QFile f(testenv::fixture(QStringLiteral("controls/haltungen.sql")));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
    const QByteArray sql = f.readAll();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    // Functions belong to one SQLite connection, so they are registered on this handle before the
    // script runs on it.
    jetsql::registerFunctions(db);
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        ADD_FAILURE() << "fixture script failed: " << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close_v2(db);
    auto conn = ado::Connection::create();
    conn->open(path);
    return conn;
}

ado::RecordsetPtr openRecordset(const QString& source, ado::ConnectionPtr conn)
{
    if (!conn)
        conn = openFixture();
    auto rs = ado::Recordset::create();
    rs->open(source, conn);
    return rs;
}

ado::RecordsetPtr memoryRecordset(const QStringList& names)
{
    auto rs = ado::Recordset::create();
    rs->fields().append(QStringLiteral("ID"), ado::adInteger);
    rs->fields().append(QStringLiteral("Name"), ado::adVarWChar, 50);
    rs->open();
    int id = 0;
    // The IDs count from 1 in the order of the names.
    for (const QString& name : names)
        rs->addNew({QStringLiteral("ID"), QStringLiteral("Name")}, {++id, name});
    if (rs->recordCount() > 0)
        rs->moveFirst();
    return rs;
}

QList<int> ids(ado::Recordset& rs, const QString& field)
{
    QList<int> out;
    // Moving through a clone leaves the position of rs alone; sort and filter are set again so
    // that the rows and their order match.
    auto copy = rs.clone(ado::adLockReadOnly);
    copy->setSort(rs.sort());
    copy->setFilter(rs.filter());
    if (copy->recordCount() == 0)
        return out;
    for (copy->moveFirst(); !copy->eof(); copy->moveNext())
        out << copy->value(field).toInt();
    return out;
}

int countRows(const ado::ConnectionPtr& conn, const QString& table)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table).toUtf8();
    if (sqlite3_prepare_v2(conn->handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return -1;
    // Stays -1 if no row can be read, which no real count can equal.
    int n = -1;
    if (sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

void onModalWidget(const char* className, std::function<void(QWidget*)> script)
{
    // Lives on the heap because it has to fire after this function returned, inside the dialog's
    // own event loop.
    auto* timer = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    const QByteArray wanted(className);
    QObject::connect(timer, &QTimer::timeout, [timer, started, wanted, script] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->inherits(wanted.constData())) {
            // Stopped before the script runs, since a script that pumps events would otherwise be
            // started a second time.
            timer->stop();
            timer->deleteLater();
            // The script may close and delete the dialog, so it is only touched again through this
            // guard.
            QPointer<QWidget> guard(modal);
            script(modal);
            if (guard && guard->isVisible())
                if (auto* dlg = qobject_cast<QDialog*>(guard.data()))
                    dlg->reject();
            return;
        }
        // Rejecting whatever dialog is open lets the caller's blocked call return instead of
        // hanging the test run.
        if (started->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal " << wanted.constData() << " appeared";
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dlg->reject();
        }
    });
    timer->start(5);
}

QString screenshot(QWidget* widget, const QString& name)
{
    QDir dir(QStringLiteral(FQ_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    const QPixmap picture = widget->grab();
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
    return path;
}

void settle(int ms)
{
    QTest::qWait(ms);
}

} // namespace ctltest
