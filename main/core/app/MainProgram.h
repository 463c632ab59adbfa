#pragma once
// The program-wide variables of the main program and the life of its main window.
//
//   gStartMode   0 stand-alone, 1 automation server; fixed at the start
//   gbDBOpening  set while a project opens; the main window's command refresh does nothing then
//   gFqApp       the program's own automation object (stand-alone only)
//   frmMain()    the main window (MainWindowHost.h)
//
// The main window is created by createMainWindow and ends with unloadMainWindow: its Unload saves
// the recent-files list, its Terminate writes the ID counters back while a project connection is
// still open; then the window is deleted and the program's end handler runs (the start routine
// sets it to end the event loop).

#include "core/app/Operations.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class BasicMainWindow;
class FqApp;

extern int16_t gStartMode;
extern bool gbDBOpening;
extern std::shared_ptr<FqApp> gFqApp;

namespace mainprogram {

constexpr int16_t StandAlone = 0;
constexpr int16_t AutomationServer = 1;

// The command line of the program: its arguments after the program's name, joined by blanks
// (a path with blanks that a launcher passed unquoted as several arguments is one path again).
QString commandLine();
void setCommandLine(const QString& line);
// The start mode of an argument vector (without the program's name): 1 when it is exactly
// "-Embedding".
int16_t startModeOf(const QStringList& arguments);
// The command line of an argument vector (without the program's name), joined by blanks. A project
// path is made absolute against the current folder (and cleaned), without the quotes around it,
// so that the caption, the explorer and the recent-files list show and keep where the file is;
// "-Embedding" and an empty line stay as they are.
QString commandLineOf(const QStringList& arguments);

// Makes German the language of Qt's own texts: loads Qt's German translations (qtbase_de of Qt's
// translation folder), so that the buttons and labels of its dialogs are German, and makes German
// (Germany) the default locale, so that its widgets show month names and numbers in German. Once;
// false when the translations cannot be found (Qt's texts then stay English).
bool installGermanLanguage();

// Creates the main window (hidden, not loaded), registers it as frmMain and returns it. A main
// window that exists is unloaded first. The window is made by the installed factory, else it is a
// BasicMainWindow.
BasicMainWindow* createMainWindow();
// Installs the factory of the main window (nullptr: BasicMainWindow) and returns the one before.
std::function<BasicMainWindow*()> setMainWindowFactory(std::function<BasicMainWindow*()> factory);
// The main window; nullptr once it is gone.
BasicMainWindow* mainWindow();
// Unload and Terminate of the main window, then it is deleted (later, when the event loop runs,
// as it may be the window whose command called this) and the end handler runs. Nothing when no
// main window exists.
void unloadMainWindow();

// Called once the main window is gone after unloadMainWindow (nullptr: nothing).
void setEndHandler(std::function<void()> handler);

} // namespace mainprogram
