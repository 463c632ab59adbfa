#pragma once
// The control library Lumbrix: registers the value browser control CLumbrixCtrl (class identifier
// {C027A528-B1CD-11D1-AA8C-0020AFAAB506}, ProgID "LUMBRIX.LumbrixCtrl.1") in the class table.
// Call before creating it; calling again does no harm.

void registerLumbrix();
// Removes the control from the class table.
void unregisterLumbrix();
