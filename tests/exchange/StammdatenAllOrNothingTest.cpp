// A master-data import is all or nothing: one that fails halfway (a collective without identifier
// or an object without name late in the file, a progress window that fails) or that is killed
// halfway (a child process, this test program itself, killed in the middle of its run) leaves the
// project as it was: every table holds the rows it held before (the error log excepted, which
// keeps the problems of the failed run), and the shared recordsets hold them too.
#include "ExchangeTestSupport.h"
#include "ProjectTriggers.h"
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

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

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
    const std::unique_ptr<ExchangeProject> scope = openChildProject(args[0]);
    ScopedSteppingProgress progress(args[2].toInt(), [] { stopHalfway(); });
    IsyBau2006StReader reader;
    reader.Read(args[1], QStringLiteral("STA01"), kKaserne, kU2006, true, false);
    ADD_FAILURE() << "the import ended before it was stopped";
}

TEST(StammdatenAllOrNothing, AnImportKilledHalfwayLeavesTheProjectAsItWas)
{
    ExchangeProject project(kStammRows);
    QString file = project.file();
    // The project as a closed file, as the child finds it (without the trigger of the rows, which
    // the program would refuse to open).
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    testenv::takeTriggers(file);
    const QStringList before = everyRow(file);
    const QDateTime modified = QFileInfo(file).lastModified();

    killHalfway(QStringLiteral("StammdatenAllOrNothing.DISABLED_ChildImportsUntilKilled"),
                QStringLiteral("FQ_STAMM_CHILD"),
                file + QLatin1Char('|') + writeTemp(QStringLiteral("stamm.xml"), fixtureText()) +
                    QStringLiteral("|15"),
                file, modified);
    ASSERT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false))
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(joined(everyRow(file)), joined(before));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}
