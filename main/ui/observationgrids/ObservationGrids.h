#pragma once
// Makes the section and manhole dialogs create the observation entry's editable grids (instead of
// their read-only lists). Called once where the program starts.
void registerObservationGrids();
