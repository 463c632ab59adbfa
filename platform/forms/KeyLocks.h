#pragma once
// The state of the Caps Lock and Num Lock keys, for the lock panels of a status bar. Qt has no call
// that reads it; the windowing system hands it on with every key event instead: on X11 the native
// modifiers of a key event carry the lock bit (Caps Lock) and the Mod2 bit (Num Lock) as they were
// before the key, so the press of a lock key itself toggles its own state. The watcher follows the
// key events of the application; until the first one arrives both locks count as off.
#include <QObject>

class QKeyEvent;

namespace forms {

struct KeyLocks {
    bool caps = false;
    bool num = false;
    bool operator==(const KeyLocks&) const = default;
};

// The locks after a key event on X11, from its native modifiers and its key.
KeyLocks keyLocksOfX11Event(const QKeyEvent& event);

class KeyLockWatcher : public QObject {
    Q_OBJECT
public:
    // Watches the key events of the application (on X11 only: other systems report no locks).
    explicit KeyLockWatcher(QObject* parent = nullptr);
    ~KeyLockWatcher() override;

    KeyLocks locks() const { return m_locks; }
    // Takes the locks of one key event (what the watcher does with each event it sees).
    void takeEvent(const QKeyEvent& event);

signals:
    void changed(forms::KeyLocks locks);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyLocks m_locks;
};

} // namespace forms
