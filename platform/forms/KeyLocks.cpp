#include "KeyLocks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace forms {

namespace {

// The X11 modifier bits: LockMask and Mod2Mask (the bit the X servers give Num Lock).
constexpr quint32 kX11LockMask = 1u << 1;
constexpr quint32 kX11Mod2Mask = 1u << 4;

} // namespace

KeyLocks keyLocksOfX11Event(const QKeyEvent& event)
{
    const quint32 state = event.nativeModifiers();
    KeyLocks locks{(state & kX11LockMask) != 0, (state & kX11Mod2Mask) != 0};
    if (event.type() == QEvent::KeyPress && !event.isAutoRepeat()) {
        if (event.key() == Qt::Key_CapsLock)
            locks.caps = !locks.caps;
        else if (event.key() == Qt::Key_NumLock)
            locks.num = !locks.num;
    }
    return locks;
}

KeyLockWatcher::KeyLockWatcher(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance();
        app && QGuiApplication::platformName() == QLatin1String("xcb"))
        app->installEventFilter(this);
}

KeyLockWatcher::~KeyLockWatcher() = default;

void KeyLockWatcher::takeEvent(const QKeyEvent& event)
{
    const KeyLocks locks = keyLocksOfX11Event(event);
    if (locks == m_locks)
        return;
    m_locks = locks;
    emit changed(m_locks);
}

bool KeyLockWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // A key event may pass several widgets on its way up to the window; each sight gives the same.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched->isWidgetType())
        takeEvent(*static_cast<QKeyEvent*>(event));
    return false;
}

} // namespace forms
