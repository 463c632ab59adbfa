#pragma once
// Registers the record dialogs of this folder with the dialog manager.

void registerObjectDialogs();
