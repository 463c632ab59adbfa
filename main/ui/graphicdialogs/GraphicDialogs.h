#pragma once
// The entry point of the library: the registration of the film dialog (kind 7) with the dialog
// manager. The print dialog of the section graphic is opened by showHaltungsgrafikDrucken
// (frmHaltungsgrafikDrucken.h).

namespace graphicdialogs {

// Registers the factory of the film dialog with the dialog manager. Called once where the program
// starts (again does no harm).
void registerGraphicDialogs();

} // namespace graphicdialogs
