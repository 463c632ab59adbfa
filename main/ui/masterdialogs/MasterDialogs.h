#pragma once
// The entry points of the library: the registration of the property and survey dialogs with the
// dialog manager, and the two modal windows the main window opens (project header, settings).

class QWidget;

namespace masterdialogs {

// Registers the factories of the property (Liegenschaft) and survey (Untersuchung) dialogs with
// the dialog manager. Called once where the program starts (again does no harm).
void registerMasterDialogs();

// "&Projekt...": the project header dialog, modal over the owner.
void showProjektDialog(QWidget* owner);
// "Ein&stellungen...": the settings dialog over the program's settings object, modal over the
// owner; nothing without a settings object.
void showEinstellungen(QWidget* owner);

} // namespace masterdialogs
