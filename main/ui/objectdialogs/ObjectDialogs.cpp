#include "objectdialogs/ObjectDialogs.h"

#include "objectdialogs/frmUSchacht.h"

#include "explorer/DialogManager.h"

void registerObjectDialogs()
{
    DialogManager::registerFactory(DialogKind::USchacht,
                                   [](QWidget* owner) -> RecordDialog* { return new frmUSchacht(owner); });
}
