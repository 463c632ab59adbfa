// The imports of the menu Datei > Import (ISYBAU 2006/2013 condition and master data, ISYBAU '96 H, S
// and K) as a user starts them from the main window, each of a file of 300 sections or manholes, with
// the real progress window on a clock of the test's that runs on a fixed time at every step of the
// bar (as if each record took that long):
//  - the import lets pending events run, and its window's bar is painted, at the window's bounded
//    rate: not at every record, and not never (a window that is never drawn looks hung);
//  - "Abbrechen", pressed while the import runs, reaches the window within a second of the clock,
//    and the imports that honour it (sections and manholes) end at the next record.
// The ZF import shows no progress window and lets no events run: it has no case here.
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "commands/frmIsybau96Import.h"
#include "commands/frmIsybauKImport.h"
#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "mainwindow/frmMain.h"

#include "checks/Rules.h"
#include "controls/FqControls.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/frmProgress.h"
#include "errors/ErrorFormManager.h"
#include "graphicdialogs/GraphicDialogs.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace coretest;
using Main = mainwindow::frmMain;

namespace {

constexpr int kRecords = 300;

// What one progress window saw while it was shown.
struct WindowLog {
    QString caption;
    int steps = 0;       // calls of Wert (Weiter calls it)
    int pumps = 0;       // runs of pending events
    int paints = 0;      // paints of the bar
    int answeredAt = -1; // the step at which a press of "Abbrechen" reached the window
};

// Counts the runs of pending events: an event of its own is posted anew each time it is
// delivered, and one run of pending events delivers the one posted before the run began.
class PumpCounter : public QObject {
public:
    explicit PumpCounter(int& pumps) : m_pumps(pumps) {}
    void start()
    {
        m_on = true;
        post();
    }
    void stop() { m_on = false; }

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != kType)
            return;
        m_queued = false;
        if (m_on) {
            ++m_pumps;
            post();
        }
    }

private:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 88);
    void post()
    {
        if (!m_queued) {
            m_queued = true;
            QCoreApplication::postEvent(this, new QEvent(kType));
        }
    }
    int& m_pumps;
    bool m_on = false;
    bool m_queued = false;
};

class PaintCounter : public QObject {
public:
    explicit PaintCounter(int& paints) : m_paints(paints) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int& m_paints;
};

// The program's progress window on a clock that runs on stepMs at each step of the bar; with
// pressAt, the test presses "Abbrechen" at that step (the press is delivered with the next events).
class ClockedProgress : public frmProgress {
public:
    ClockedProgress(QWidget* owner, std::shared_ptr<WindowLog> log, int64_t stepMs, int pressAt)
        : frmProgress(owner), m_log(std::move(log)), m_stepMs(stepMs), m_pressAt(pressAt),
          m_pumps(m_log->pumps), m_paints(m_log->paints)
    {
        QObject::connect(dialog()->Abbrechen, &QPushButton::clicked, dialog(), [this] {
            if (m_log->answeredAt < 0)
                m_log->answeredAt = m_log->steps;
        });
    }
    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
              const QString& titel) override
    {
        m_log->caption = titel;
        frmProgress::Init(text1, text2, max, min, titel);
    }
    void Wert(int32_t value) override
    {
        if (++m_log->steps == m_pressAt) {
            QPushButton* button = dialog()->Abbrechen;
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
        frmProgress::Wert(value);
    }
    void Show() override
    {
        frmProgress::Show();
        dialog()->prgBar->installEventFilter(&m_paints);
        m_pumps.start();
    }
    void Hide() override
    {
        m_pumps.stop();
        if (dialog())
            dialog()->prgBar->removeEventFilter(&m_paints);
        frmProgress::Hide();
    }

protected:
    int64_t clockMs() const override { return m_log->steps * m_stepMs; }

private:
    std::shared_ptr<WindowLog> m_log;
    int64_t m_stepMs;
    int m_pressAt;
    PumpCounter m_pumps;
    PaintCounter m_paints;
};

// While it lives, every progress window is a ClockedProgress; the logs of all of them are kept.
class ClockedWindows {
public:
    explicit ClockedWindows(int64_t stepMs, int pressAt = -1)
    {
        m_previous = forms::setProgressFactory([this, stepMs, pressAt](QWidget* owner) {
            m_logs.push_back(std::make_shared<WindowLog>());
            return std::unique_ptr<forms::ProgressWindow>(
                std::make_unique<ClockedProgress>(owner, m_logs.back(), stepMs, pressAt));
        });
    }
    ~ClockedWindows() { forms::setProgressFactory(m_previous); }
    ClockedWindows(const ClockedWindows&) = delete;
    ClockedWindows& operator=(const ClockedWindows&) = delete;

    // The log of the window of that caption (a failure when there is none).
    WindowLog of(const QString& caption) const
    {
        for (const auto& log : m_logs)
            if (log->caption == caption)
                return *log;
        ADD_FAILURE() << "no progress window " << caption.toStdString();
        return WindowLog();
    }

private:
    forms::ProgressFactory m_previous;
    std::vector<std::shared_ptr<WindowLog>> m_logs;
};

// ---- The files ------------------------------------------------------------------------------------

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("progress"))).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A line of a fixed-column file with the name field of ten columns from column `at` (from 0)
// replaced.
QByteArray named(QByteArray line, int at, const QByteArray& name)
{
    line.replace(at, 10, name.leftJustified(10, ' '));
    return line;
}

QList<QByteArray> fixtureLines(const QString& fixture)
{
    return bytesOf(testenv::fixture(fixture)).split('\n');
}

QByteArray number(int i)
{
    return QByteArray::number(i);
}

// The section file of kRecords sections H1 ... (between the manholes S1 ...), each with two
// observations, on one survey day.
QString sectionFile()
{
    const QList<QByteArray> t = fixtureLines(QStringLiteral("exchange/h96_basic.txt"));
    QByteArray out = t[0] + '\n' + t[1] + '\n' + t[2] + '\n';
    for (int i = 1; i <= kRecords; ++i) {
        const QByteArray name = "H" + number(i);
        out += named(t[3], 4, name) + '\n';
        out += named(named(named(t[4], 4, name), 14, "S" + number(i)), 24, "S" + number(i + 1)) + '\n';
        out += named(t[5], 4, name) + '\n';
        out += named(t[8], 4, name) + '\n';
    }
    return writeFile(QStringLiteral("U2003.txt"), out);
}

// The manhole file of kRecords manholes S1 ..., each with one observation.
QString manholeFile()
{
    const QList<QByteArray> t = fixtureLines(QStringLiteral("exchange/s96_basic.txt"));
    QByteArray out = t[0] + '\n' + t[1] + '\n' + t[2] + '\n';
    for (int i = 1; i <= kRecords; ++i) {
        out += named(t[3], 4, "S" + number(i)) + '\n';
        out += named(t[4], 4, "S" + number(i)) + '\n';
    }
    return writeFile(QStringLiteral("U2003.s"), out);
}

// The network file of the kRecords sections of sectionFile.
QString networkFile()
{
    const QList<QByteArray> t = fixtureLines(QStringLiteral("exchange/k96_basic.txt"));
    QByteArray out = t[0] + '\n' + t[1] + '\n';
    for (int i = 1; i <= kRecords; ++i) {
        out += named(t[3], 4, "H" + number(i)) + '\n';
        out += named(t[4], 4, "H" + number(i)) + '\n';
    }
    return writeFile(QStringLiteral("K.txt"), out);
}

// The file of the fixture with its first element `object` after the text `after` written kRecords
// times, each copy i (from 1) made by rename, in place of that element (with `until`, in place of
// every element `object` from it up to the text `until`).
QString multiplied(const QString& fixture, const QString& object, const QString& after, const QString& until,
                   const QString& fileName, const std::function<QString(QString, int)>& rename)
{
    QString text = QString::fromUtf8(bytesOf(testenv::fixture(fixture)))
                       .replace(QStringLiteral("%KODIERSYSTEM%"), QStringLiteral("2"));
    const QString open = QLatin1Char('<') + object + QLatin1Char('>');
    const QString close = QStringLiteral("</") + object + QLatin1Char('>');
    const qsizetype first = text.indexOf(open, text.indexOf(after));
    const qsizetype end = text.indexOf(close, first) + close.size();
    const qsizetype last =
        until.isEmpty() ? end : text.lastIndexOf(close, text.indexOf(until, end)) + close.size();
    const QString copy = text.mid(first, end - first);
    QString objects;
    for (int i = 1; i <= kRecords; ++i)
        objects += rename(copy, i) + QLatin1Char('\n');
    text.replace(first, last - first, objects);
    return writeFile(fileName, text.toUtf8());
}

// The sections H1 ... between the manholes S1 ... of the order "Mai" of the collective ZK1.
QString conditionFile()
{
    return multiplied(QStringLiteral("isybau2006/zustand.xml"),
                      QStringLiteral("InspizierteAbwassertechnischeAnlage"), QStringLiteral("<Auftraege>"),
                      QString(), QStringLiteral("zustand.xml"), [](QString object, int i) {
                          return object.replace(QStringLiteral(">H10<"), QStringLiteral(">H%1<").arg(i))
                              .replace(QStringLiteral(">S10<"), QStringLiteral(">S%1<").arg(i))
                              .replace(QStringLiteral(">S11<"), QStringLiteral(">S%1<").arg(i + 1));
                      });
}

// The master data of the same sections, in the collective STA01.
QString masterFile()
{
    return multiplied(QStringLiteral("isybau2006/stamm_alle.xml"), QStringLiteral("AbwassertechnischeAnlage"),
                      QStringLiteral("<Kennung>STA01</Kennung>\n      <Beschreibung>"),
                      QStringLiteral("</Stammdatenkollektiv>"), QStringLiteral("stamm.xml"),
                      [](QString object, int i) {
                          return object.replace(QStringLiteral(">H1<"), QStringLiteral(">H%1<").arg(i));
                      });
}

int count(const QString& table)
{
    return catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table)->value(0).toInt();
}

// What a user does to leave a box: its focus goes elsewhere.
void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// ---- The imports ----------------------------------------------------------------------------------

struct ImportCase {
    const char* name;
    const char* menu;    // the key of the item of Datei > Import
    const char* caption; // of the import's progress window
    bool honoursCancel;  // the import ends when "Abbrechen" is pressed
    const char* table;   // whose rows the import writes, one per record
    std::function<QString()> file;
    std::function<void(QDialog&, const QString&)> fill; // the dialog as the user fills it
    int needs = -1; // the case whose import the project needs first (its sections)
};

void fillFixedColumn(QDialog& d, const QString& file, bool survey)
{
    if (auto* import = dynamic_cast<frmIsybau96Import*>(&d)) {
        import->Datei->setText(file);
        leave(import->Datei);
        if (survey)
            import->Untersuchung->setEditText(QStringLiteral("U2003"));
        import->OKButton->click();
    } else if (auto* k = dynamic_cast<frmIsybauKImport*>(&d)) {
        k->Datei->setText(file);
        k->Datei_LostFocus();
        k->OKButton->click();
    } else {
        ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
    }
}

void fillCondition(QDialog& d, const QString& file)
{
    auto* z = dynamic_cast<frmIsybau2006ZustandImport*>(&d);
    ASSERT_NE(z, nullptr) << d.windowTitle().toStdString();
    z->Datei->setText(file);
    z->ReadFile(file);
    ASSERT_GT(z->cmbZustandkollektive->count(), 0);
    choose(z->cmbZustandkollektive, 0);
    ASSERT_GT(z->cmbAuftraege->count(), 0);
    choose(z->cmbAuftraege, 0);
    z->Untersuchung->setEditText(QStringLiteral("Mai"));
    z->OKButton->click();
}

void fillMaster(QDialog& d, const QString& file)
{
    auto* s = dynamic_cast<frmIsybau2006StammImport*>(&d);
    ASSERT_NE(s, nullptr) << d.windowTitle().toStdString();
    s->Datei->setText(file);
    s->ReadFile(file);
    ASSERT_GT(s->cmbStammkollektive->count(), 0);
    choose(s->cmbStammkollektive, 0);
    s->Liegenschaft->setEditText(QStringLiteral("Kaserne West"));
    s->Untersuchung->setEditText(QStringLiteral("Mai"));
    s->OKButton->click();
}

const std::vector<ImportCase>& cases()
{
    static const std::vector<ImportCase> all = {
        {"condition data", "import2006Zu", "Isybau 2006 Zustandsdaten Import", false, "UHaltung",
         conditionFile, fillCondition},
        {"master data", "import2006St", "Isybau 2006 Stammdaten Import", false, "UHaltung", masterFile,
         fillMaster, 0},
        {"sections", "import96H", "Isybau '96 H Import", true, "UHaltung", sectionFile,
         [](QDialog& d, const QString& f) { fillFixedColumn(d, f, true); }},
        {"manholes", "import96S", "Isybau '96 S Import", true, "USchacht", manholeFile,
         [](QDialog& d, const QString& f) { fillFixedColumn(d, f, true); }},
        {"network", "import96K", "Isybau K Import", false, "UHaltung", networkFile,
         [](QDialog& d, const QString& f) { fillFixedColumn(d, f, false); }, 2},
    };
    return all;
}

// The program with its main window and a new project; no check after an import.
class ImportProgress : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_factory = mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new Main(); });
        graphicdialogs::registerGraphicDialogs();
        registerFqControls(); // the rows of the error list
        checks::installRules();
        m_program = std::make_unique<ProgramScope>(true);
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
        QString path = copyTo(templateFile(), QStringLiteral("Fortschritt.fq7"));
        {
            forms::ScopedFakeProgress quiet;
            ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
        }
        QApplication::processEvents();
        m_main = dynamic_cast<Main*>(m_program->main());
        ASSERT_NE(m_main, nullptr);
    }
    void TearDown() override
    {
        ErrorFormManager::instance().DeleteForm();
        m_program.reset();
        mainprogram::setMainWindowFactory(m_factory);
    }

    const ImportCase& which() const { return cases().at(size_t(GetParam())); }

    // The import through its item of Datei > Import, its dialog filled with the file.
    void run(const ImportCase& c, const QString& file)
    {
        m_program->boxes().script({forms::vbNo, forms::vbNo, forms::vbNo});
        ModalDialogs dialogs([&](QDialog& d) { c.fill(d, file); });
        m_main->importItems.value(QString::fromLatin1(c.menu))->trigger();
        EXPECT_EQ(dialogs.captions.size(), 1) << dialogs.captions.join(QLatin1Char('|')).toStdString();
        ErrorFormManager::instance().DeleteForm(); // the error list of what the import logged
        QApplication::processEvents();
    }

    // What the project needs before the case's import (imported with a window that shows nothing),
    // and the case's file.
    QString prepare(const ImportCase& c)
    {
        if (c.needs >= 0) {
            const ImportCase& first = cases().at(size_t(c.needs));
            forms::ScopedFakeProgress quiet;
            run(first, first.file());
        }
        return c.file();
    }

    Main* m_main = nullptr;
    std::unique_ptr<ProgramScope> m_program;

private:
    std::function<BasicMainWindow*()> m_factory;
};

std::string caseName(const ::testing::TestParamInfo<int>& info)
{
    std::string name = cases().at(size_t(info.param)).name;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return name;
}

} // namespace

// Each record takes 2 ms of the window's clock: the window lets events run and repaints at most
// every 50 ms of it, so that a run of 300 records or more lets them run some 12 to 25 times, not at
// every record, and paints its bar as seldom; and it does let them run, so that the window is drawn
// and answers while the import goes on.
TEST_P(ImportProgress, EventsRunAndTheBarIsPaintedAtTheWindowsBoundedRate)
{
    const ImportCase& c = which();
    const QString file = prepare(c);
    ClockedWindows windows(2);
    run(c, file);
    const WindowLog log = windows.of(QString::fromLatin1(c.caption));
    ASSERT_GE(log.steps, kRecords) << "the import did not step its bar at every record";
    const int64_t elapsed = int64_t(log.steps) * 2;
    const int64_t most = elapsed / frmProgress::kRefreshInterval + 2;
    const int64_t least = elapsed / (2 * frmProgress::kRefreshInterval);
    EXPECT_LE(log.pumps, most) << log.steps << " steps";
    EXPECT_GE(log.pumps, least) << log.steps << " steps";
    EXPECT_LE(log.paints, 2 * most) << log.steps << " steps";
    EXPECT_GE(count(QString::fromLatin1(c.table)), kRecords);
}

// "Abbrechen" pressed at the 30th record, each taking 20 ms of the window's clock: the press
// reaches the window within a second of the clock although the window lets events run only now
// and then, and an import that honours it ends at its next record, with the records before it.
TEST_P(ImportProgress, CancelIsAnsweredWithinASecond)
{
    const ImportCase& c = which();
    const QString file = prepare(c);
    const int before = count(QString::fromLatin1(c.table));
    constexpr int kPressAt = 30;
    constexpr int kStepMs = 20;
    ClockedWindows windows(kStepMs, kPressAt);
    run(c, file);
    const WindowLog log = windows.of(QString::fromLatin1(c.caption));
    ASSERT_GE(log.answeredAt, kPressAt) << "the press never reached the window (" << log.steps << " steps)";
    EXPECT_LE(log.answeredAt - kPressAt, int(1000 / kStepMs));
    if (c.honoursCancel) {
        EXPECT_LE(log.steps - log.answeredAt, 1);
        EXPECT_LT(count(QString::fromLatin1(c.table)) - before, kRecords);
    }
}

INSTANTIATE_TEST_SUITE_P(Imports, ImportProgress, ::testing::Range(0, 5), caseName);

// The counter of the tests counts each run of pending events once.
TEST(ImportProgressCounter, CountsEachRunOfPendingEventsOnce)
{
    int pumps = 0;
    PumpCounter counter(pumps);
    counter.start();
    for (int i = 0; i < 10; ++i)
        forms::DoEvents();
    counter.stop();
    EXPECT_EQ(pumps, 10);
}
