/*
 * Keeps the registered main window together with a QPointer to its widget, so that frmMain answers
 * nullptr by itself once Qt has destroyed that widget.
 */
#include "core/app/MainWindowHost.h"

namespace {
struct Registration {
    MainWindowHost* host = nullptr;
    QPointer<QWidget> widget; // becomes null when the window is destroyed
};

Registration& registration()
{
    static Registration r;
    return r;
}
} // namespace

MainWindowHost* frmMain()
{
    Registration& r = registration();
    if (!r.host || !r.widget)
        return nullptr;
    return r.host;
}

void setFrmMain(MainWindowHost* window)
{
    Registration& r = registration();
    r.host = window;
    r.widget = window ? window->mainWidget() : nullptr;
    if (!r.widget)
        r.host = nullptr;
}
