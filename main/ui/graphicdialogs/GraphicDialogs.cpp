#include "graphicdialogs/GraphicDialogs.h"

#include "graphicdialogs/frmVideo.h"

#include "explorer/DialogManager.h"

namespace graphicdialogs {

void registerGraphicDialogs()
{
    // A dialog the manager makes ends with its window.
    DialogManager::registerFactory(DialogKind::Film, [](QWidget* owner) -> RecordDialog* {
        auto* dialog = new frmVideo(owner);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        return dialog;
    });
}

} // namespace graphicdialogs
