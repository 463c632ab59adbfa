/*
 * Holds the program-wide start variables and controls the life of the main window, from creation
 * through the factory to unloading and the end handler. The window pointer, factory, end handler
 * and command line sit in function-local statics, reached through small accessors that return
 * references. Argument parsing and the German language setup are independent of the window.
 */
#include "core/app/MainProgram.h"

#include "core/windows/BasicMainWindow.h"
#include "core/automation/FqApp.h"
#include "core/app/MainWindowHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>
#include <utility>

int16_t gStartMode = mainprogram::StandAlone;
bool gbDBOpening = false;
std::shared_ptr<FqApp> gFqApp;

namespace mainprogram {

namespace {
// A QPointer turns null by itself when the window is deleted elsewhere, so mainWindow() does not
// return a dangling pointer.
QPointer<BasicMainWindow>& window()
{
    static QPointer<BasicMainWindow> w;
    return w;
}

std::function<BasicMainWindow*()>& factory()
{
    static std::function<BasicMainWindow*()> f;
    return f;
}

std::function<void()>& endHandler()
{
    static std::function<void()> h;
    return h;
}

QString& storedCommandLine()
{
    static QString line;
    return line;
}
} // namespace

QString commandLine()
{
    return storedCommandLine();
}

void setCommandLine(const QString& line)
{
    storedCommandLine() = line;
}

// The match is exact: a further argument or different letter case gives StandAlone.
int16_t startModeOf(const QStringList& arguments)
{
    return arguments == QStringList{QStringLiteral("-Embedding")} ? AutomationServer : StandAlone;
}

QString commandLineOf(const QStringList& arguments)
{
    QString line = arguments.join(QLatin1Char(' '));
    if (line.isEmpty() || startModeOf(arguments) == AutomationServer)
        return line;
    // The length check keeps a single quote character from counting as both the opening and the
    // closing one.
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    // A bare pair of quotes is empty by now; resolving it would yield the current folder as the
    // project path.
    if (line.isEmpty())
        return line;
    return QDir::cleanPath(QDir::current().absoluteFilePath(line));
}

// The translator is remembered only on success, so a failed call can be repeated; the German
// locale stays set even then.
bool installGermanLanguage()
{
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release(); // owned by the application
    return true;
}

// Replacing an existing window goes through the full unload, so the end handler runs in that case
// too.
BasicMainWindow* createMainWindow()
{
    if (window())
        unloadMainWindow();
    BasicMainWindow* w = factory() ? factory()() : new BasicMainWindow();
    w->setObjectName(QStringLiteral("frmMain"));
    window() = w;
    setFrmMain(w);
    return w;
}

std::function<BasicMainWindow*()> setMainWindowFactory(std::function<BasicMainWindow*()> f)
{
    return std::exchange(factory(), std::move(f));
}

BasicMainWindow* mainWindow()
{
    return window();
}

void unloadMainWindow()
{
    // Clearing the pointer first makes a nested call during Unload or Terminate return at once,
    // while frmMain() still gives the window to the code they run.
    QPointer<BasicMainWindow> w = std::exchange(window(), nullptr);
    if (!w)
        return;
    w->Unload();
    w->Terminate();
    w->hide();
    if (frmMain() == w.data())
        setFrmMain(nullptr);
    w->deleteLater();
    // The handler is called through a copy, so it may install another one while it runs.
    if (const std::function<void()> handler = endHandler())
        handler();
}

void setEndHandler(std::function<void()> handler)
{
    endHandler() = std::move(handler);
}

} // namespace mainprogram
