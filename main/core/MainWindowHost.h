#pragma once
// What the application core needs of the main window: its caption, its mouse pointer and the text
// of the first panel of its status bar. The main window implements this interface and registers
// itself with setFrmMain when it is created; the core's routines do nothing while no main window
// exists (none registered, or the registered window destroyed).

#include <QPointer>
#include <QString>
#include <QWidget>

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
};

// The program's main window, or nullptr while none exists.
MainWindowHost* frmMain();
// Registers the main window (nullptr: none). The registration ends by itself when the window is
// destroyed.
void setFrmMain(MainWindowHost* window);
