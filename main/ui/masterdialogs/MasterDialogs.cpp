/*
 * Registers factories that make the property and survey dialogs on the heap, to be deleted by
 * their own closing, whereas the project and settings windows live on the stack and end when their
 * modal exec returns.
 */
#include "masterdialogs/MasterDialogs.h"

#include "masterdialogs/frmEinstellungen.h"
#include "masterdialogs/frmLiegenschaft.h"
#include "masterdialogs/frmProjekt.h"
#include "masterdialogs/frmUntersuchung.h"

#include "core/app/GlobalVars.h"
#include "explorer/DialogManager.h"

namespace masterdialogs {

void registerMasterDialogs()
{
    // A dialog the manager makes ends with its window.
    DialogManager::registerFactory(DialogKind::Liegenschaft, [](QWidget* owner) -> RecordDialog* {
        auto* dialog = new frmLiegenschaft(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
    DialogManager::registerFactory(DialogKind::Untersuchung, [](QWidget* owner) -> RecordDialog* {
        auto* dialog = new frmUntersuchung(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}

void showProjektDialog(QWidget* owner)
{
    frmProjekt dialog(owner);
    dialog.exec();
}

void showEinstellungen(QWidget* owner)
{
    // The pointer is only borrowed and the dialog gets a reference, so the settings object must
    // live until exec returns.
    Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    if (!settings)
        return;
    frmEinstellungen dialog(*settings, owner);
    dialog.exec();
}

} // namespace masterdialogs
