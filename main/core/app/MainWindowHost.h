#pragma once
// What the application core needs of the main window: its caption, its mouse pointer and the text
// of the first panel of its status bar; the switch of its commands for an open or closed project
// (DBIsOpen, EnableDisableAll), its recent-files list (MRUMan), its selection list (SetAuswahl,
// ClearAuswahl) and its explorer tree. The main window implements this interface and registers
// itself with setFrmMain when it is created; the core's routines do nothing while no main window
// exists (none registered, or the registered window destroyed).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QTreeWidget;

// Mouse pointers of a window, numbered as the system numbers them.
constexpr int vbDefault = 0;    // the normal pointer
constexpr int vbHourglass = 11; // the hourglass (wait cursor)

class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    // The window itself: owner of dialogs, message boxes and the progress window.
    virtual QWidget* mainWidget() = 0;

    virtual QString Caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;

    // vbDefault or vbHourglass.
    virtual int MousePointer() const = 0;
    virtual void setMousePointer(int pointer) = 0;

    // The text of the first panel of the status bar (staStatus).
    virtual QString StatusText() const = 0;
    virtual void setStatusText(const QString& text) = 0;

    // Enables (True) or disables every command that needs a project, then EnableDisableAll.
    virtual void setDBIsOpen(bool open) = 0;
    // Enables the commands by the contents of the open project; does nothing while no project is
    // open or one is being opened (gbDBOpening).
    virtual void EnableDisableAll() = 0;
    // The recent-files list.
    virtual class RecentFiles* MRUMan() = 0;
    // Refills the selection list and selects selection lId (0: none).
    virtual void SetAuswahl(int32_t lId) = 0;
    // Empties the selection list.
    virtual void ClearAuswahl() = 0;
    // The explorer tree (nullptr when the window has none).
    virtual QTreeWidget* explorerTree() { return nullptr; }
};

// The recent-files list of the main window.
class RecentFiles {
public:
    virtual ~RecentFiles() = default;
    // Puts a project file into the list (ignored when no such file exists); bMoveTop moves it to
    // the top.
    virtual void Add(const QString& strDatei, bool bMoveTop) = 0;
};

// The program's main window, or nullptr while none exists.
MainWindowHost* frmMain();
// Registers the main window (nullptr: none). The registration ends by itself when the window is
// destroyed.
void setFrmMain(MainWindowHost* window);
