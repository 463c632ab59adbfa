#include "classification96/BewerterRegistry.h"

#include "classification96/Isybau96Bewerter.h"

#include "com/ComError.h"

#include <array>

namespace bewertung {
namespace {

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

// A section classifier: the run frame of a version, or the automation class of ISYBAU 96 over it.
template <class Lauf> class SectionRun final : public ClassifierRun {
public:
    explicit SectionRun(std::unique_ptr<Lauf> lauf) : m_lauf(std::move(lauf)) {}
    bool ParameterDialog(bool bSchacht, int32_t version) override
    {
        return m_lauf->ParameterDialog(bSchacht, version);
    }
    Isy96BewertungsParamter Parameter() const override { return m_lauf->Parameter(); }
    void setParameter(const Isy96BewertungsParamter& p) override { m_lauf->setParameter(p); }
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp) override
    {
        return m_lauf->BewerteByNode(iLevel, lID, atAnlTyp);
    }
    int32_t Auswahl(int32_t lID) override { return m_lauf->Auswahl(lID); }

private:
    std::unique_ptr<Lauf> m_lauf;
};

class ManholeRun final : public ClassifierRun {
public:
    explicit ManholeRun(std::unique_ptr<SchachtBewerter> lauf) : m_lauf(std::move(lauf)) {}
    bool ParameterDialog(bool, int32_t version) override { return m_lauf->ParameterDialog(version); }
    Isy96BewertungsParamter Parameter() const override { return m_lauf->Parameter(); }
    void setParameter(const Isy96BewertungsParamter& p) override { m_lauf->setParameter(p); }
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t) override
    {
        return m_lauf->BewerteByNode(iLevel, lID);
    }

private:
    std::unique_ptr<SchachtBewerter> m_lauf;
};

template <class Run, class Lauf> std::unique_ptr<ClassifierRun> wrap(std::unique_ptr<Lauf> lauf)
{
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
        return wrap<SectionRun<Isybau96Bewerter>>(std::move(bewerter));
    }
    case ClassifierSlot::Haltung01:
        return wrap<SectionRun<HaltungsBewerter>>(Isybau01Bewerter());
    case ClassifierSlot::Schacht96:
        return wrap<ManholeRun>(Isybau96SBewerter());
    case ClassifierSlot::Schacht01:
        return wrap<ManholeRun>(Isybau01SBewerter());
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
