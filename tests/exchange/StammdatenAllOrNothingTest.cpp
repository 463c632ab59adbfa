// A master-data import is all or nothing: one that fails halfway (a collective without identifier
// or an object without name late in the file, a progress window that fails) leaves the project as
// it was: every table holds the rows it held before (the error log excepted, which keeps
// the problems of the failed run), and the shared recordsets hold them too.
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeProject project(kStammRows);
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
        // The problems of the run stay, its reason among them.
        EXPECT_GT(basic::CLng(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog"))),
                  logged + 1);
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
