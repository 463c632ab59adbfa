#pragma once
// The operations of the program that pump window events while they run, and the calls that would
// disturb them.
//
// A long operation (an import, an export, a check, a classification) pumps window events between
// its records, and so does the opening, closing or compaction of a project (its progress window):
// a click in the main window or an automation call of another client may arrive meanwhile and
// must neither start a second operation nor close the project under the running one.
//
//  - A long operation holds a LongOperation for its duration: while one runs, no project is opened
//    or closed (OpenProjectDb and CloseProjectDb refuse and return False) and the main window
//    cannot be closed.
//  - The opening, closing and compaction hold a ProjectChange: the routine itself may go on to
//    open, close or compact (an open closes the project before it, a conversion opens the new
//    file), other callers may not.
//  - Callers: the calls of automation clients each have a number of their own (the identity that
//    setCallerIdentity installs in server mode); everything else is the caller 0. Operations
//    nest; each keeps the caller that started it.
//  - An automation member that would start an operation, or open or close the project, calls
//    RefuseWhileBusy first: while an operation of another caller runs, the call is refused at once
//    with a ComError that says what runs. The main window's commands are event entries and run
//    only while no operation runs at all (operationRunning); the main window keeps its menus and
//    its toolbar disabled meanwhile (it listens with addOperationListener).
//
// Everything runs on the user-interface thread.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace mainprogram {

// What an operation does, for the text of a refusal.
enum class Activity { Other, Import, Export, Check, Classification, Open, Close, Compact };

// HRESULT of a refused call (RPC_E_CALL_REJECTED: the server is busy with another call).
inline constexpr int32_t kCallRejected = int32_t(0x80010001u);

class LongOperation {
public:
    explicit LongOperation(Activity what = Activity::Other);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

private:
    quint64 m_token;
};

class ProjectChange {
public:
    explicit ProjectChange(Activity what);
    ~ProjectChange();
    ProjectChange(const ProjectChange&) = delete;
    ProjectChange& operator=(const ProjectChange&) = delete;

private:
    quint64 m_token;
};

// Whether a LongOperation runs (of any caller).
bool longOperationRunning();
// Whether a LongOperation or a ProjectChange runs (of any caller).
bool operationRunning();
// What runs that another caller than the current one started (the outermost such operation);
// nothing when no such operation runs.
std::optional<Activity> foreignOperation();

// The refusal text of a call made while the operation runs: what runs, and that the call may be
// made again when it has ended.
QString BusyText(Activity running);
// Throws the refusal (ComError kCallRejected with the source and BusyText) when an operation of
// another caller runs.
void RefuseWhileBusy(const QString& source);

// The identity of the current caller (nullptr: always 0). The program's server mode installs the
// number of the automation call being served.
void setCallerIdentity(std::function<quint64()> identity);
quint64 currentCaller();

// Listeners called whenever an operation begins or ends; the id removes the listener again.
int addOperationListener(std::function<void()> listener);
void removeOperationListener(int id);

// Runs action now when no operation runs, else once the last running one has ended (what an object
// that another client released during an import puts back, say).
void whenIdle(std::function<void()> action);

} // namespace mainprogram
