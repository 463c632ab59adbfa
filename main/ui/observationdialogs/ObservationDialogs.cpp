/*
 * Gives the dialog manager two factories, one for each observation dialog; each call builds a
 * fresh window.
 */
#include "observationdialogs/ObservationDialogs.h"

#include "observationdialogs/frmInspektion.h"
#include "observationdialogs/frmInspektionSchacht.h"

#include "explorer/DialogManager.h"

void registerObservationDialogs()
{
    // A dialog the manager makes ends with its window.
    DialogManager::registerFactory(DialogKind::Inspektion, [](QWidget* owner) -> RecordDialog* {
        auto* dialog = new frmInspektion(owner);
        // Qt deletes the dialog once it is closed, so the returned pointer must not be kept beyond
        // that.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    DialogManager::registerFactory(DialogKind::InspektionSchacht, [](QWidget* owner) -> RecordDialog* {
        auto* dialog = new frmInspektionSchacht(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}
