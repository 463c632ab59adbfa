/*
 * Hands out classifier runs by slot. makeClassifierRun asks the factory table first and falls back
 * to the built-in classifiers of the 96 and 01 slots, each wrapped in an adapter that gives it the
 * ClassifierRun interface. The factory table and the notice hook are process-wide state without a
 * lock, so registration has to be finished before another thread asks for a run.
 */
#include "classification96/BewerterRegistry.h"

#include "classification96/Isybau96Bewerter.h"

#include "com/ComError.h"

#include <array>

namespace bewertung {
namespace {

// Built on first use, so a library may register its factory from a static initialiser, whatever
// the order in which those run.
std::array<ClassifierFactory, 6>& registered()
{
    static std::array<ClassifierFactory, 6> table;
    return table;
}

ManualClassificationNotice& notice()
{
    static ManualClassificationNotice hook;
    return hook;
}

template <class Run, class Lauf> std::unique_ptr<ClassifierRun> wrap(std::unique_ptr<Lauf> lauf)
{
    // A classifier that was not created stays nullptr here, so callers test one pointer instead of
    // meeting a run around nothing.
    if (!lauf)
        return nullptr;
    return std::make_unique<Run>(std::move(lauf));
}

} // namespace

void registerClassifierRun(ClassifierSlot slot, ClassifierFactory factory)
{
    registered()[size_t(slot)] = std::move(factory);
}

std::unique_ptr<ClassifierRun> makeClassifierRun(ClassifierSlot slot)
{
    if (const ClassifierFactory& factory = registered()[size_t(slot)])
        return factory();
    switch (slot) {
    case ClassifierSlot::Haltung96: {
        // The section classifier of ISYBAU 96 is the automation class over its run frame.
        std::unique_ptr<Isybau96Bewerter> bewerter;
        try {
            bewerter = std::make_unique<Isybau96Bewerter>();
        } catch (const com::ComError&) {
            // the rule tables could not be read; the failure is logged already
            return nullptr;
        }
        return wrap<SectionRunOf<Isybau96Bewerter>>(std::move(bewerter));
    }
    case ClassifierSlot::Haltung01:
        return wrap<SectionRunOf<HaltungsBewerter>>(Isybau01Bewerter());
    case ClassifierSlot::Schacht96:
        return wrap<ManholeRunOf<SchachtBewerter>>(Isybau96SBewerter());
    case ClassifierSlot::Schacht01:
        return wrap<ManholeRunOf<SchachtBewerter>>(Isybau01SBewerter());
    default:
        return nullptr;
    }
}

void setManualClassificationNotice(ManualClassificationNotice hook)
{
    notice() = std::move(hook);
}

void noticeManualClassification(ClassifierRun* haltung06, ClassifierRun* schacht06)
{
    if (notice())
        notice()(haltung06, schacht06);
}

} // namespace bewertung
