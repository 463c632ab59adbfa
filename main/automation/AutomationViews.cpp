/*
 * Registers with IDaten, for each kind of view, a function that creates it. This direction lets
 * the core hand out views without including their classes.
 */
#include "automation/AutomationViews.h"

#include "automation/IHaltung.h"
#include "automation/IInspektion.h"
#include "automation/IInspektionSchacht.h"
#include "automation/IKuerzel.h"
#include "automation/IKuerzelInfo.h"
#include "automation/IKuerzelSchacht.h"
#include "automation/ILiegenschaft.h"
#include "automation/ISchacht.h"
#include "automation/IUntersuchung.h"
#include "automation/IZustandUTag.h"

#include "core/automation/IDaten.h"

namespace {
// The function runs per request, so each result is a new, unopened view. Nothing ties the type to
// the enumerator at compile time; the pairs below must match.
template <class View> void give(IDaten::View view)
{
    IDaten::setViewFactory(view, [] { return std::make_shared<View>(); });
}
} // namespace

void registerAutomationViews()
{
    give<ILiegenschaft>(IDaten::View::Liegenschaft);
    give<IUntersuchung>(IDaten::View::Untersuchung);
    give<IHaltung>(IDaten::View::Haltung);
    give<ISchacht>(IDaten::View::Schacht);
    give<IInspektion>(IDaten::View::Inspektion);
    give<IInspektionSchacht>(IDaten::View::InspektionSchacht);
    give<IKuerzel>(IDaten::View::Kuerzel);
    give<IKuerzelInfo>(IDaten::View::KuerzelInfo);
    give<IKuerzelSchacht>(IDaten::View::KuerzelSchacht);
    give<IZustandUTag>(IDaten::View::ZustandUTag);
}
