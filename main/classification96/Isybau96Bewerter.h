#pragma once
// The classifiers of ISYBAU 96 and 2001: Isybau96Bewerter and Isybau01Bewerter for sections and
// lines, Isybau96SBewerter and Isybau01SBewerter for manholes, each over the shared run frame
// (BewerterLauf) with the profile of its version. Isybau96Bewerter is also an automation class.
//
// A classifier whose rule tables cannot be read is not made: create() returns nullptr after the
// failure is logged, and the automation class's creation fails.

#include "classification96/BewerterLauf.h"

#include <QObject>
#include <QVariant>

#include <memory>

class Isybau96Bewerter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{A1DCAFF4-919A-47E3-AA16-D56CE3F7B8C3}")
    Q_CLASSINFO("InterfaceId", "{9C6FDBB9-9BBD-4390-9FE5-9241C58C89FD}")
    Q_CLASSINFO("ProgId", "FQ03.Isybau96Bewerter")
public:
    // Raises ComError 429 when the rule tables cannot be read (the failure logged).
    Isybau96Bewerter();
    ~Isybau96Bewerter() override;

    Q_INVOKABLE int Liegenschaft(int lID = 0);
    Q_INVOKABLE int Untersuchung(int lID = 0, bool bIsParentId = true, bool bSetBewertung = false,
                                 int atAnlTyp = -1);
    Q_INVOKABLE int Haltung(const QVariant& arrBook = QVariant(), int lID = 0, bool bIsParentId = true,
                            int atAnlTyp = -1);
    Q_INVOKABLE int Auswahl(int lID);
    Q_INVOKABLE int BewerteByNode(int iLevel, int lID, int atAnlTyp);
    Q_INVOKABLE bool ParameterDialog(bool bSchacht = false, int lIsyVersion = 0);

    Isy96BewertungsParamter Parameter() const { return m_lauf->Parameter(); }
    void setParameter(const Isy96BewertungsParamter& p) { m_lauf->setParameter(p); }
    bewertung::HaltungsBewerter& lauf() { return *m_lauf; }

private:
    std::unique_ptr<bewertung::HaltungsBewerter> m_lauf;
};

// The internal classifiers: nullptr when the rule tables cannot be read.
std::unique_ptr<bewertung::HaltungsBewerter> Isybau01Bewerter();
std::unique_ptr<bewertung::SchachtBewerter> Isybau96SBewerter();
std::unique_ptr<bewertung::SchachtBewerter> Isybau01SBewerter();

// Registers Isybau96Bewerter in the class table.
void registerClassification96Classes();
