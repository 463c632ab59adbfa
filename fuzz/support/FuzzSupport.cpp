#include "FuzzSupport.h"

#include "ProjectScope.h"
#include "TestEnv.h"

#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"

#include "com/ComError.h"
#include "forms/Progress.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>

#include <cstdio>
#include <cstdlib>
#include <memory>

// What LeakSanitizer leaves out (the FQ_FUZZ build): fontconfig keeps what the first use of a font
// allocates for the life of the process, where the fuzzer counts it as a leak of that input.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace fuzz {

namespace {

constexpr int kInputsPerProject = 250;

struct State {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<projtest::ProjectScope> project;
    int inputs = 0;
};

State& state()
{
    static State s;
    return s;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// At the end of the process the project closes and the application ends before the statics they
// use: the handler is registered again after each project is made (and so after the statics that
// opening, reading and closing a project make on their first use), so that it runs before their
// destructors, which run in the reverse order of their making, among the handlers. The handlers
// registered before find nothing left to end.
void closeProject()
{
    State& s = state();
    if (!s.project)
        return;
    const QString folder = QFileInfo(s.project->file()).absolutePath();
    s.project.reset();
    QDir(folder).removeRecursively();
}

void atExit()
{
    std::atexit([] {
        closeProject();
        state().app.reset();
    });
}

void makeProject()
{
    State& s = state();
    closeProject();
    s.project = std::make_unique<projtest::ProjectScope>(QStringList{QStringLiteral("exchange/project.sql")});
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // never
    atExit();
}

} // namespace

void initEnvironment()
{
    State& s = state();
    if (s.app)
        return;
    testenv::isolateProcess();
    qInstallMessageHandler(quiet);
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    s.app = std::make_unique<QApplication>(argc, argv);
    // The fonts are set up once, here: what their first use keeps for the process would count as
    // a leak of the first input that measures a text.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("Äg"));
    atExit();
}

void openExchangeProject()
{
    initEnvironment();
    makeProject();
}

int readInput(const uint8_t* data, size_t size, const char* suffix, const std::function<void(const QString&)>& read)
{
    State& s = state();
    const QString path = QDir(testenv::tempDir()).filePath(QStringLiteral("input.") + QString::fromLatin1(suffix));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "fuzz: %s cannot be written\n", qPrintable(path));
        std::abort();
    }
    if (size > 0)
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    try {
        const forms::ScopedFakeProgress progress; // no window: the reader's work alone
        read(path);
    } catch (const com::ComError&) {
        // a file the reader cannot open
    }
    if (s.project) {
        s.project->boxes().clear();
        if (++s.inputs % kInputsPerProject == 0)
            makeProject();
    }
    return 0;
}

} // namespace fuzz
