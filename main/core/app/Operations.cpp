/*
 * Keeps a list of the running operations, to which the constructors of LongOperation and
 * ProjectChange append an entry and from which their destructors remove it. The queries read that
 * list and compare the caller stored in an entry with the current one to tell foreign operations
 * from the caller's own. Each change of the list is followed by a round of the listeners, on which
 * whenIdle builds its deferred actions. Nothing here is locked, so all calls must come from one
 * thread.
 */
#include "core/app/Operations.h"

#include "com/ComError.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <utility>

namespace mainprogram {

namespace {

struct Running {
    // Identifies the entry for its removal, so operations need not end in the reverse order of
    // their beginning.
    quint64 token = 0;
    Activity what = Activity::Other;
    quint64 caller = 0;
    bool longOperation = false; // a LongOperation; else a ProjectChange
};

struct Registry {
    QList<Running> running; // in the order they began
    quint64 nextToken = 1;
    std::function<quint64()> identity;
    QList<std::pair<int, std::function<void()>>> listeners;
    int nextListener = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void notify()
{
    // A copy: a listener may add or remove listeners.
    const auto listeners = registry().listeners;
    // A listener added during the round is first called at the next change.
    for (const auto& [id, listener] : listeners)
        if (listener)
            listener();
}

quint64 begin(Activity what, bool longOperation)
{
    Registry& r = registry();
    const quint64 token = r.nextToken++;
    r.running.append(Running{token, what, currentCaller(), longOperation});
    // The entry is already in the list, so a listener that asks operationRunning gets true.
    notify();
    return token;
}

void end(quint64 token)
{
    QList<Running>& running = registry().running;
    // The entry goes before the listeners are called, because whenIdle tests the list from its
    // listener: of two running operations the first end leaves one entry and the action waits, the
    // second leaves none and it runs.
    running.removeIf([token](const Running& e) { return e.token == token; });
    notify();
}

} // namespace

LongOperation::LongOperation(Activity what) : m_token(begin(what, true)) {}

LongOperation::~LongOperation()
{
    end(m_token);
}

ProjectChange::ProjectChange(Activity what) : m_token(begin(what, false)) {}

ProjectChange::~ProjectChange()
{
    end(m_token);
}

bool longOperationRunning()
{
    const QList<Running>& running = registry().running;
    return std::any_of(running.cbegin(), running.cend(), [](const Running& e) { return e.longOperation; });
}

bool operationRunning()
{
    return !registry().running.isEmpty();
}

std::optional<Activity> foreignOperation()
{
    const quint64 caller = currentCaller();
    // With entries of the callers 0, 5 and 5, caller 5 gets the activity of the first entry, while
    // caller 0 gets that of the second.
    for (const Running& e : registry().running)
        if (e.caller != caller)
            return e.what;
    return std::nullopt;
}

QString BusyText(Activity running)
{
    QString what;
    switch (running) {
    case Activity::Import:
        what = QStringLiteral("Es läuft gerade ein Import.");
        break;
    case Activity::Export:
        what = QStringLiteral("Es läuft gerade ein Export.");
        break;
    case Activity::Check:
        what = QStringLiteral("Es läuft gerade eine Prüfung.");
        break;
    case Activity::Classification:
        what = QStringLiteral("Es läuft gerade eine Bewertung.");
        break;
    case Activity::Open:
        what = QStringLiteral("Es wird gerade ein Projekt geöffnet.");
        break;
    case Activity::Close:
        what = QStringLiteral("Das Projekt wird gerade geschlossen.");
        break;
    case Activity::Compact:
        what = QStringLiteral("Das Projekt wird gerade komprimiert.");
        break;
    case Activity::Other:
        what = QStringLiteral("Es läuft gerade ein anderer Vorgang.");
        break;
    }
    return QStringLiteral("Der Aufruf wurde abgelehnt: ") + what +
           QStringLiteral("\r\nSolange das dauert, kann kein weiterer Vorgang gestartet und kein Projekt "
                          "geöffnet oder geschlossen werden. Bitte wiederholen Sie den Aufruf danach.");
}

void RefuseWhileBusy(const QString& source)
{
    if (const std::optional<Activity> running = foreignOperation())
        throw com::ComError(kCallRejected, source, BusyText(*running));
}

void setCallerIdentity(std::function<quint64()> identity)
{
    registry().identity = std::move(identity);
}

quint64 currentCaller()
{
    const std::function<quint64()>& identity = registry().identity;
    // Without an installed identity all operations begin as caller 0, so foreignOperation finds
    // nothing and RefuseWhileBusy lets the call through.
    return identity ? identity() : 0;
}

int addOperationListener(std::function<void()> listener)
{
    Registry& r = registry();
    const int id = r.nextListener++;
    r.listeners.append({id, std::move(listener)});
    return id;
}

void removeOperationListener(int id)
{
    registry().listeners.removeIf([id](const auto& entry) { return entry.first == id; });
}

void whenIdle(std::function<void()> action)
{
    if (!operationRunning()) {
        action();
        return;
    }
    // The listener needs its own id, which is known only after addOperationListener has returned;
    // the shared integer is filled in then.
    auto id = std::make_shared<int>(0);
    *id = addOperationListener([id, action = std::move(action)] {
        if (operationRunning())
            return;
        // Removed before the action runs, so that an operation begun and ended by the action
        // itself does not start it again. The copy that notify walks through keeps this closure
        // alive meanwhile.
        removeOperationListener(*id);
        action();
    });
}

} // namespace mainprogram
