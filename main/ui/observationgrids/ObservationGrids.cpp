/*
 * Hands the section and manhole dialogs a factory each; a call builds the matching grid handler
 * for the given parent and returns it as a unique_ptr, so the caller owns it.
 */
#include "observationgrids/ObservationGrids.h"

#include "observationgrids/InspektionGridHandler.h"
#include "observationgrids/InspSchachtGridHandler.h"

#include "objectdialogs/InspSchachtGrid.h"
#include "objectdialogs/ObservationGrid.h"

void registerObservationGrids()
{
    objdlg::setObservationGridFactory(
        [](QWidget* parent) { return std::make_unique<obsgrid::InspektionGridHandler>(parent); });
    setInspSchachtGridFactory(
        [](QWidget* parent) { return std::make_unique<obsgrid::InspSchachtGridHandler>(parent); });
}
