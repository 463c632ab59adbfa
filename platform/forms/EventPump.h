#pragma once
// The event pump of long operations.

namespace forms {

// Processes the window events that are pending (input, paint, timers, posted events) and returns
// without waiting for new ones, as the system's long loops expect between records. Only safe on
// the user-interface thread: called from any other thread it does nothing. Callers must be ready
// for re-entrance (a click handled here may start another command).
void DoEvents();

} // namespace forms
