#include "EventPump.h"

#include <QCoreApplication>
#include <QThread>

namespace forms {

void DoEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace forms
