#pragma once
// The entry point of the library: the registration of the section observation dialog (kind 3) and
// the manhole observation dialog (kind 6) with the dialog manager.

// Called once where the program starts (again does no harm).
void registerObservationDialogs();
