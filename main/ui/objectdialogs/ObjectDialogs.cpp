#include "objectdialogs/ObjectDialogs.h"

#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/frmUntersuchungstag.h"

#include "explorer/DialogManager.h"

void registerObjectDialogs()
{
    DialogManager::registerFactory(DialogKind::Untersuchungstag, [](QWidget* owner) -> RecordDialog* {
        return new frmUntersuchungstag(owner);
    });
    DialogManager::registerFactory(DialogKind::UHaltung,
                                   [](QWidget* owner) -> RecordDialog* { return new frmUHaltung(owner); });
}
