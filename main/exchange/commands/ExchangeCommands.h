#pragma once
// Registers the automation classes of the import and export commands (Import "FQ03.Import",
// Export "FQ03.Export") in the class table. Calling again does no harm.
void registerExchangeCommands();
