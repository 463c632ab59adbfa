#pragma once
// Closes the splash window of a started program as soon as it is shown, for the tests that start
// the program by its start routine (a start with a command line waits for the splash window).
#include "core/windows/frmSplash.h"

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace coretest {

class SplashCloser {
public:
    SplashCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmSplash*>(w) && w->isVisible())
                    w->close();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

} // namespace coretest
