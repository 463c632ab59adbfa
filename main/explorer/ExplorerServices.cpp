#include "explorer/ExplorerServices.h"

#include "explorer/DialogManager.h"
#include "explorer/frmAuswahl.h"

#include "core/CoreServices.h"

namespace {

class SelectionWindowService : public FormService {
public:
    void DeleteForm() override { AuswahlManager::instance().DeleteForm(); }
};

} // namespace

void installExplorerServices()
{
    DialogManager& dialogs = DialogManager::instance();
    dialogs.rebindSelectionWindow = [] { AuswahlManager::instance().RebindControls(); };
    services::setAuswahlManager(std::make_shared<SelectionWindowService>());
}
