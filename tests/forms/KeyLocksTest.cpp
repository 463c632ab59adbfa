// The state of the lock keys from the native modifiers of X11 key events: the lock bit and the Mod2
// bit as they were before the key, the press of a lock key toggling its own lock.
#include "forms/KeyLocks.h"

#include <QKeyEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Scan code and virtual key are 0 and the Qt modifiers are empty, so a lock can be read only from
// the type, the key and nativeModifiers.
QKeyEvent keyEvent(QEvent::Type type, int key, quint32 nativeModifiers)
{
    return QKeyEvent(type, key, Qt::NoModifier, 0, 0, nativeModifiers);
}

} // namespace

TEST(KeyLocks, FromTheNativeModifiersOfAKeyEvent)
{
    // The expected pair is Caps Lock, then Num Lock. Pressing Caps Lock with 0x02 | 0x10 flips
    // only its own bit, giving {false, true}. A release is taken as it stands: 0x02 on releasing
    // Caps Lock stays {true, false}.
    const struct {
        const char* name;
        QEvent::Type type;
        int key;
        quint32 modifiers;
        forms::KeyLocks expected;
    } cases[] = {
        {"a letter, no lock", QEvent::KeyPress, Qt::Key_A, 0x00, {false, false}},
        {"a letter under Caps Lock", QEvent::KeyPress, Qt::Key_A, 0x02, {true, false}},
        {"a letter under Num Lock", QEvent::KeyRelease, Qt::Key_A, 0x10, {false, true}},
        {"shift and control are no locks", QEvent::KeyPress, Qt::Key_A, 0x01 | 0x04, {false, false}},
        {"Caps Lock pressed while off", QEvent::KeyPress, Qt::Key_CapsLock, 0x00, {true, false}},
        {"Caps Lock pressed while on", QEvent::KeyPress, Qt::Key_CapsLock, 0x02 | 0x10, {false, true}},
        {"Caps Lock released after switching on", QEvent::KeyRelease, Qt::Key_CapsLock, 0x02, {true, false}},
        {"Num Lock pressed while on", QEvent::KeyPress, Qt::Key_NumLock, 0x10, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event = keyEvent(c.type, c.key, c.modifiers);
        EXPECT_EQ(forms::keyLocksOfX11Event(event), c.expected);
    }
}

TEST(KeyLocks, TheWatcherSaysWhenALockChanged)
{
    forms::KeyLockWatcher watcher;
    // The spy counts only signals sent after it is connected, so it comes before the first event.
    QSignalSpy changed(&watcher, &forms::KeyLockWatcher::changed);
    EXPECT_EQ(watcher.locks(), (forms::KeyLocks{false, false}));
    // The press with 0x00 already turns Caps Lock on. The release and the letter then carry 0x02,
    // which is the state already known, so changed fires once for three events.
    watcher.takeEvent(keyEvent(QEvent::KeyPress, Qt::Key_CapsLock, 0x00));
    watcher.takeEvent(keyEvent(QEvent::KeyRelease, Qt::Key_CapsLock, 0x02));
    watcher.takeEvent(keyEvent(QEvent::KeyPress, Qt::Key_A, 0x02));
    EXPECT_EQ(watcher.locks(), (forms::KeyLocks{true, false}));
    EXPECT_EQ(changed.count(), 1);
}
