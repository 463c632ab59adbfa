// A master-data import is all or nothing: one that fails halfway (a collective without identifier
// or an object without name late in the file, a progress window that fails) or that is killed
// halfway (a child process, this test program itself, killed in the middle of its run) leaves the
// project as it was: every table holds the rows it held before (the error log excepted, which
// keeps the problems of the failed run), and the shared recordsets hold them too.
#include "ExchangeTestSupport.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "records/TabUHaltung.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Progress.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace extest;

namespace {

const QString kKaserne = QStringLiteral("Kaserne Nord");
const QString kU2006 = QStringLiteral("U2006");

QString fixtureText()
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/stamm_alle.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}

// The fixture with one text put in before another (which must be there).
QString fixtureWith(const QString& before, const QString& inserted)
{
    QString text = fixtureText();
    const qsizetype at = text.lastIndexOf(before);
    EXPECT_GE(at, 0) << before.toStdString();
    text.insert(at, inserted);
    return writeTemp(QStringLiteral("stamm.xml"), text);
}

// Lines as one text for the messages of a failed comparison.
std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Every row of every table of the project file but those named, one line each, in the order of
// the tables' names and of their rows: the file itself, read by SQLite (not through the program).
QStringList everyRow(const QString& file, const QStringList& except = {})
{
    QStringList lines;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return lines;
    }
    const auto rows = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    QStringList tables;
    rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                        "ORDER BY name"),
         [&](sqlite3_stmt* st) {
             tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
         });
    for (const QString& table : tables) {
        if (except.contains(table))
            continue;
        rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
            QStringList values;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values.append(
                    sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            lines.append(table + QLatin1Char('|') + values.join(QLatin1Char('|')));
        });
    }
    sqlite3_close(db);
    return lines;
}

// SQLite's check of the open project (its connection knows the project's collation).
QString integrity()
{
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(catalogue().connFQ()->handle(), "PRAGMA integrity_check", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

// What the shared section recordset holds of the sections of the survey.
QStringList sharedSections()
{
    QStringList lines;
    TabUHaltung sections;
    const ado::RecordsetPtr rs = sections.Recordset();
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        lines.append(valueText(rs->value(QStringLiteral("Name"))) + QLatin1Char('|') +
                     valueText(rs->value(QStringLiteral("Laenge"))) + QLatin1Char('|') +
                     valueText(rs->value(QStringLiteral("MediumID"))) + QLatin1Char('|') +
                     valueText(rs->value(QStringLiteral("ProfilartID"))));
    return lines;
}

// A progress window that runs a step on its n-th advance (for a fault or a stop in the middle).
class SteppingProgress : public forms::FakeProgressWindow {
public:
    SteppingProgress(int at, std::function<void()> step) : m_at(at), m_step(std::move(step)) {}
    void Weiter(int32_t increment) override
    {
        FakeProgressWindow::Weiter(increment);
        if (++s_steps == m_at)
            m_step();
    }
    static inline int s_steps = 0;

private:
    int m_at;
    std::function<void()> m_step;
};

struct ScopedSteppingProgress {
    ScopedSteppingProgress(int at, std::function<void()> step)
    {
        SteppingProgress::s_steps = 0;
        m_previous = forms::setProgressFactory(
            [at, step](QWidget*) { return std::make_unique<SteppingProgress>(at, step); });
    }
    ~ScopedSteppingProgress() { forms::setProgressFactory(m_previous); }
    forms::ProgressFactory m_previous;
};

} // namespace

TEST(StammdatenAllOrNothing, AReadThatFailsHalfwayLeavesTheProjectAsItWas)
{
    const QString lastObject = QStringLiteral("</Stammdatenkollektiv>\n  </Datenkollektive>");
    const struct {
        const char* what;
        QString file;
        int failAtObject;   // 0: none
        const char* reason; // a part of ParseError and of a row of the error log
        QString sql = {};   // run on the project before
    } cases[] = {
        {"a master-data collective without identifier after the one read",
         fixtureWith(QStringLiteral("  </Datenkollektive>"),
                     QStringLiteral("  <Stammdatenkollektiv><AbwassertechnischeAnlage><Objektbezeichnung>H1"
                                    "</Objektbezeichnung><Objektart>1</Objektart></AbwassertechnischeAnlage>"
                                    "</Stammdatenkollektiv>\n")),
         0, "keine Kennung"},
        {"an object without name at the end of the last collective read",
         fixtureWith(lastObject, QStringLiteral("  <AbwassertechnischeAnlage><Objektart>1</Objektart>"
                                                "</AbwassertechnischeAnlage>\n    ")),
         0, "Objekt ohne gültige Objektbezeichnung"},
        {"a fault of the progress window at the 15th object",
         writeTemp(QStringLiteral("stamm.xml"), fixtureText()), 15, "Fortschritt gestört"},
        // as the engine ends the transaction on a full disk or an I/O error
        {"the database rolls the transaction back itself when S1 is saved",
         writeTemp(QStringLiteral("stamm.xml"), fixtureText()), 0, "Platte voll",
         QStringLiteral("CREATE TRIGGER FullAtS1 BEFORE UPDATE ON USchacht WHEN NEW.Name = 'S1' "
                        "BEGIN SELECT RAISE(ROLLBACK, 'Platte voll'); END;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeProject project(kStammRows + c.sql);
        const ado::ConnectionPtr conn = catalogue().connFQ();
        const QStringList before = everyRow(project.file(), {QStringLiteral("FehlerLog")});
        const QStringList sectionsBefore = sharedSections();
        const int logged = basic::CLng(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")));
        ScopedSteppingProgress progress(c.failAtObject, [] {
            throw com::ComError(5, QStringLiteral("Test"), QStringLiteral("Fortschritt gestört"));
        });
        IsyBau2006StReader reader;
        EXPECT_EQ(reader.Read(c.file, QStringLiteral("STA01"), kKaserne, kU2006, true, false), -1);
        EXPECT_TRUE(reader.ParseError().contains(QString::fromUtf8(c.reason)))
            << reader.ParseError().toStdString();
        EXPECT_EQ(joined(everyRow(project.file(), {QStringLiteral("FehlerLog")})), joined(before));
        EXPECT_EQ(joined(sharedSections()), joined(sectionsBefore));
        // The problems of the run stay, its reason among them (those the engine rolled back with
        // the transaction excepted).
        EXPECT_GE(basic::CLng(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog"))),
                  logged + (c.sql.isEmpty() ? 2 : 1));
        EXPECT_GE(basic::CLng(catalogue()
                                  .connFQ()
                                  ->execute(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE "
                                                           "Fehlerbeschreibung LIKE ?"),
                                            QVariantList{QStringLiteral("%") + QString::fromUtf8(c.reason) +
                                                         QStringLiteral("%")})
                                  ->value(0)),
                  1);
        EXPECT_FALSE(conn->inTransaction());
    }
}

// The child's part of the test below: it opens the project the parent names, imports the file and
// stops at the object the parent names, says so on its output and waits to be killed there.
TEST(StammdatenAllOrNothing, DISABLED_ChildImportsUntilKilled)
{
    const QStringList args = qEnvironmentVariable("FQ_STAMM_CHILD").split(QLatin1Char('|'));
    ASSERT_EQ(args.size(), 3) << "started by AnImportKilledHalfwayLeavesTheProjectAsItWas";
    // The program's global state and services, as a test project sets them up; then the project.
    ExchangeProject scope;
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    QString project = args[0];
    ASSERT_TRUE(modDBUtil::OpenProjectDb(project, false, false, false));
    // A cache of a few pages: the changes of the run reach the file itself before it ends.
    ASSERT_EQ(
        sqlite3_exec(catalogue().connFQ()->handle(), "PRAGMA cache_size = 2", nullptr, nullptr, nullptr),
        SQLITE_OK);
    ScopedSteppingProgress progress(args[2].toInt(), [] {
        std::printf("halfway %s\n", qPrintable(testenv::tempDir()));
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    IsyBau2006StReader reader;
    reader.Read(args[1], QStringLiteral("STA01"), kKaserne, kU2006, true, false);
    ADD_FAILURE() << "the import ended before it was stopped";
}

TEST(StammdatenAllOrNothing, AnImportKilledHalfwayLeavesTheProjectAsItWas)
{
    ExchangeProject project(kStammRows);
    QString file = project.file();
    // The project as a closed file, as the child finds it.
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    const QStringList before = everyRow(file);
    const QDateTime modified = QFileInfo(file).lastModified();

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FQ_STAMM_CHILD"), file + QLatin1Char('|') +
                                                     writeTemp(QStringLiteral("stamm.xml"), fixtureText()) +
                                                     QStringLiteral("|15"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=StammdatenAllOrNothing.DISABLED_ChildImportsUntilKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QString childTemp; // the child's temporary folder, which its kill leaves behind
    QString output;    // what the child printed before
    while (childTemp.isEmpty() && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            break;
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("halfway ")))
                childTemp = line.mid(8);
            else
                output += line + QLatin1Char('\n');
        }
    }
    ASSERT_FALSE(childTemp.isEmpty()) << output.toStdString() << child.readAllStandardError().toStdString();
    // The child is in the middle of its transaction, with the file changed and its journal beside it.
    EXPECT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
    EXPECT_NE(QFileInfo(file).lastModified(), modified);
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QDir(childTemp).removeRecursively();

    ASSERT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false))
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(joined(everyRow(file)), joined(before));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}
