#pragma once
// The event pump of long operations, and the wait for a window.

class QWidget;

namespace forms {

// Processes the window events that are pending (input, paint, timers, posted events) and returns
// without waiting for new ones, as the system's long loops expect between records. Only safe on
// the user-interface thread: called from any other thread it does nothing. Callers must be ready
// for re-entrance (a click handled here may start another command).
void DoEvents();

// Lets window events run, sleeping while none is pending (no busy loop), until the window is
// hidden or gone (the splash window a start waits for). Returns the number of rounds it waited.
int WaitWhileVisible(QWidget* window);

} // namespace forms
