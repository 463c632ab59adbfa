#include "objectdialogs/ObjectDialogs.h"

#include "objectdialogs/frmUSchacht.h"

#include "explorer/DialogManager.h"

void registerObjectDialogs()
{
    DialogManager::registerFactory(DialogKind::USchacht, [](QWidget* owner) -> RecordDialog* {
        // Closed by the user, the window goes; the manager makes a new one when it is asked again.
        auto* dialog = new frmUSchacht(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}
