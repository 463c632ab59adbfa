#include "objectdialogs/ObjectDialogs.h"

#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/frmUntersuchungstag.h"
#include "objectdialogs/frmUSchacht.h"

#include "explorer/DialogManager.h"

void registerObjectDialogs()
{
    DialogManager::registerFactory(DialogKind::Untersuchungstag, [](QWidget* owner) -> RecordDialog* {
        return new frmUntersuchungstag(owner);
    });
    DialogManager::registerFactory(DialogKind::UHaltung,
                                   [](QWidget* owner) -> RecordDialog* { return new frmUHaltung(owner); });
    DialogManager::registerFactory(DialogKind::USchacht, [](QWidget* owner) -> RecordDialog* {
        // Closed by the user, the window goes; the manager makes a new one when it is asked again.
        auto* dialog = new frmUSchacht(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}
