/*
 * Wraps one section classifier for ISYBAU 96 as an automation class and makes the other
 * classifiers of both versions. The constructor leaves a usable m_lauf or throws, so the members
 * that pass their arguments on use the pointer without a test. The free functions hand a nullptr
 * from create() on to their caller.
 */
#include "classification96/Isybau96Bewerter.h"

#include "com/ClassTable.h"
#include "com/ComError.h"

Isybau96Bewerter::Isybau96Bewerter() : m_lauf(bewertung::HaltungsBewerter::create(bewertung::Version::Isy96))
{
    if (!m_lauf)
        throw com::vbError(com::vberr::CannotCreateObject, QStringLiteral("Isybau96Bewerter"));
}

Isybau96Bewerter::~Isybau96Bewerter() = default;

int Isybau96Bewerter::Liegenschaft(int lID)
{
    return m_lauf->Liegenschaft(lID);
}

int Isybau96Bewerter::Untersuchung(int lID, bool bIsParentId, bool bSetBewertung, int atAnlTyp)
{
    return m_lauf->Untersuchung(lID, bIsParentId, bSetBewertung, atAnlTyp);
}

int Isybau96Bewerter::Haltung(const QVariant& arrBook, int lID, bool bIsParentId, int atAnlTyp)
{
    return m_lauf->Haltung(arrBook, lID, bIsParentId, atAnlTyp);
}

int Isybau96Bewerter::Auswahl(int lID)
{
    return m_lauf->Auswahl(lID);
}

int Isybau96Bewerter::BewerteByNode(int iLevel, int lID, int atAnlTyp)
{
    // The run frame takes 16-bit levels, so the caller's level has to fit into int16_t.
    return m_lauf->BewerteByNode(int16_t(iLevel), lID, atAnlTyp);
}

bool Isybau96Bewerter::ParameterDialog(bool bSchacht, int lIsyVersion)
{
    return m_lauf->ParameterDialog(bSchacht, lIsyVersion);
}

std::unique_ptr<bewertung::HaltungsBewerter> Isybau01Bewerter()
{
    return bewertung::HaltungsBewerter::create(bewertung::Version::Isy01);
}

std::unique_ptr<bewertung::SchachtBewerter> Isybau96SBewerter()
{
    return bewertung::SchachtBewerter::create(bewertung::Version::Isy96);
}

std::unique_ptr<bewertung::SchachtBewerter> Isybau01SBewerter()
{
    return bewertung::SchachtBewerter::create(bewertung::Version::Isy01);
}

void registerClassification96Classes()
{
    com::ClassTable& table = com::ClassTable::instance();
    // A repeated call finds the name and registers nothing. The literal has to stay equal to the
    // ProgId in the class's Q_CLASSINFO.
    if (!table.contains(QStringLiteral("FQ03.Isybau96Bewerter")))
        table.registerClass<Isybau96Bewerter>();
}
