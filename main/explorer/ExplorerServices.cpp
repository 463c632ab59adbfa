/*
 * Connects the explorer's dialog and selection singletons with the interfaces the program calls.
 * installExplorerServices sets the rebind callback, the selection window service and the target of
 * the error list, then registers factories for the 2006 classifier runs and the notice about
 * manual classification. The registered lambdas do nothing until they are called, so the function
 * has to run before the first of these services is used.
 */
#include "explorer/ExplorerServices.h"

#include "explorer/DialogManager.h"
#include "explorer/frmAuswahl.h"

#include "classification06/Isybau06Bewerter.h"
#include "classification06/ManKlassif.h"
#include "classification96/BewerterRegistry.h"
#include "core/app/CoreServices.h"
#include "errors/ErrorFormManager.h"

namespace {

class SelectionWindowService : public FormService {
public:
    void DeleteForm() override { AuswahlManager::instance().DeleteForm(); }
};

// What "Editieren" of the error list opens: the record dialogs and the selection window.
class RecordDialogsOfErrorList : public ErrorEditTarget {
public:
    void Show(int16_t Typ, int32_t lId, bool bCreate, const QString& strFeld, const QString& strTabelle,
              int16_t SchachtIDTyp) override
    {
        DialogManager::instance().Show(DialogKind(Typ), lId, bCreate, strFeld, strTabelle, SchachtIDTyp);
    }
    void ShowAuswahl(int32_t lId) override { AuswahlManager::instance().Show(lId); }
};

} // namespace

void installExplorerServices()
{
    DialogManager& dialogs = DialogManager::instance();
    dialogs.rebindSelectionWindow = [] { AuswahlManager::instance().RebindControls(); };
    services::setAuswahlManager(std::make_shared<SelectionWindowService>());
    // Static because ErrorFormManager is handed a bare pointer, which must stay valid after this
    // function returns.
    static RecordDialogsOfErrorList errorListTarget;
    ErrorFormManager::SetEditTarget(&errorListTarget);

    // The classifier runs of ISYBAU 2006 beside those of 96 and 2001, and their notice about manual
    // classification after a run.
    using namespace bewertung;
    using SectionRun06 = SectionRunOf<Isybau06Bewerter>;
    using ManholeRun06 = ManholeRunOf<Isybau06SBewerter>;
    // When create() yields no classifier the factory returns null, so whoever asks for the slot
    // has to check the run.
    registerClassifierRun(ClassifierSlot::Haltung06, []() -> std::unique_ptr<ClassifierRun> {
        std::unique_ptr<Isybau06Bewerter> lauf = Isybau06Bewerter::create();
        return lauf ? std::make_unique<SectionRun06>(std::move(lauf)) : nullptr;
    });
    registerClassifierRun(ClassifierSlot::Schacht06, []() -> std::unique_ptr<ClassifierRun> {
        std::unique_ptr<Isybau06SBewerter> lauf = Isybau06SBewerter::create();
        return lauf ? std::make_unique<ManholeRun06>(std::move(lauf)) : nullptr;
    });
    setManualClassificationNotice([](ClassifierRun* haltung06, ClassifierRun* schacht06) {
        // A run that was not made arrives as null; dynamic_cast passes null through, and
        // PruefeManKlassif gets nullptr for that side.
        const auto* h = dynamic_cast<SectionRun06*>(haltung06);
        const auto* s = dynamic_cast<ManholeRun06*>(schacht06);
        PruefeManKlassif(s ? s->lauf() : nullptr, h ? h->lauf() : nullptr);
    });
}
