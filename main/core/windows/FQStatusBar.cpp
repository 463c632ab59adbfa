#include "core/windows/FQStatusBar.h"

#include "core/app/MainWindowHost.h"

FQStatusBar& FQStatusBar::instance()
{
    static FQStatusBar bar;
    return bar;
}

// The main window is looked up at every call, so an instance made before the main window exists
// still writes into it once it is there.
void FQStatusBar::Text(const QString& msg)
{
    MainWindowHost* main = frmMain();
    if (!main)
        return;
    main->setMousePointer(vbHourglass);
    main->setStatusText(msg);
}

void FQStatusBar::Bereit()
{
    if (!frmMain())
        return;
    Text(QStringLiteral("Bereit"));
    if (MainWindowHost* main = frmMain())
        main->setMousePointer(vbDefault);
}

void FQStatusBar::Arbeite()
{
    MainWindowHost* main = frmMain();
    if (!main)
        return;
    main->setMousePointer(vbHourglass);
    Text(QStringLiteral("Arbeite..."));
}

void FQStatusBar::Ende(const QString& msg)
{
    if (!frmMain())
        return;
    Text(msg);
    if (MainWindowHost* main = frmMain())
        main->setMousePointer(vbDefault);
}
