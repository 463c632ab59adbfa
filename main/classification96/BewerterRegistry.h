#pragma once
// The classifier runs by ISYBAU version, as the explorer's classify command and the selection
// window call them: one slot per version and kind (sections, manholes). The ISYBAU 96 and 2001
// runs are this library's own; the runs of another version are registered by their library
// (registerClassifierRun), so that the callers need not know it. A slot without a run gives nullptr.

#include "classification96/Isy96BewertungsParamter.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace bewertung {

enum class ClassifierSlot { Haltung96, Haltung01, Haltung06, Schacht96, Schacht01, Schacht06 };

// One classifier of one version and kind.
class ClassifierRun {
public:
    virtual ~ClassifierRun() = default;
    // The parameter dialog; False when cancelled. bSchacht: whether manholes are classified too
    // (section runs only).
    virtual bool ParameterDialog(bool bSchacht, int32_t lIsyVersion) = 0;
    virtual Isy96BewertungsParamter Parameter() const = 0;
    virtual void setParameter(const Isy96BewertungsParamter& p) = 0;
    // Classifies the explorer branch; returns the number of problems logged. Manhole runs ignore
    // atAnlTyp.
    virtual int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp) = 0;
    // Classifies the sections of selection lID (section runs; manhole runs classify nothing).
    virtual int32_t Auswahl(int32_t /*lID*/) { return 0; }
};

// The run of a section classifier class (ParameterDialog(bSchacht, version), Parameter,
// setParameter, BewerteByNode(level, id, type), Auswahl) and of a manhole classifier class
// (ParameterDialog(version), BewerteByNode(level, id)); lauf() is the classifier itself.
template <class Lauf>
class SectionRunOf final : public ClassifierRun {
public:
    explicit SectionRunOf(std::unique_ptr<Lauf> lauf) : m_lauf(std::move(lauf)) {}
    bool ParameterDialog(bool bSchacht, int32_t version) override { return m_lauf->ParameterDialog(bSchacht, version); }
    Isy96BewertungsParamter Parameter() const override { return m_lauf->Parameter(); }
    void setParameter(const Isy96BewertungsParamter& p) override { m_lauf->setParameter(p); }
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp) override
    {
        return m_lauf->BewerteByNode(iLevel, lID, atAnlTyp);
    }
    int32_t Auswahl(int32_t lID) override { return m_lauf->Auswahl(lID); }
    Lauf* lauf() const { return m_lauf.get(); }

private:
    std::unique_ptr<Lauf> m_lauf;
};

template <class Lauf>
class ManholeRunOf final : public ClassifierRun {
public:
    explicit ManholeRunOf(std::unique_ptr<Lauf> lauf) : m_lauf(std::move(lauf)) {}
    bool ParameterDialog(bool, int32_t version) override { return m_lauf->ParameterDialog(version); }
    Isy96BewertungsParamter Parameter() const override { return m_lauf->Parameter(); }
    void setParameter(const Isy96BewertungsParamter& p) override { m_lauf->setParameter(p); }
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t) override { return m_lauf->BewerteByNode(iLevel, lID); }
    Lauf* lauf() const { return m_lauf.get(); }

private:
    std::unique_ptr<Lauf> m_lauf;
};

using ClassifierFactory = std::function<std::unique_ptr<ClassifierRun>()>;

// Registers (or, with an empty factory, removes) the run of a slot; a registered run replaces the
// library's own.
void registerClassifierRun(ClassifierSlot slot, ClassifierFactory factory);
// A new run of the slot, or nullptr (no run registered; the rule tables could not be read).
std::unique_ptr<ClassifierRun> makeClassifierRun(ClassifierSlot slot);

// Called after a classification of sections and manholes with the ISYBAU 2006 runs (either may be
// nullptr): the notice about manual classification. Set by the library of the 2006 runs.
using ManualClassificationNotice = std::function<void(ClassifierRun* haltung06, ClassifierRun* schacht06)>;
void setManualClassificationNotice(ManualClassificationNotice notice);
void noticeManualClassification(ClassifierRun* haltung06, ClassifierRun* schacht06);

} // namespace bewertung
