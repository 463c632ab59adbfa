#include "EventPump.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace forms {

void DoEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int WaitWhileVisible(QWidget* window)
{
    QPointer<QWidget> watched(window);
    int rounds = 0;
    while (watched && watched->isVisible()) {
        // Without a time limit: processEvents with one returns at once when nothing is pending.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        ++rounds;
    }
    return rounds;
}

} // namespace forms
