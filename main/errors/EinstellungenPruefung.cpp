#include "errors/EinstellungenPruefung.h"

#include "errors/ErrorMessage.h"

#include <utility>

namespace {
// Without a stored value every switch is on except this one (the name of the upper manhole need not
// repeat the section's name).
constexpr int32_t kOffByDefault = fqErrBezeichn;
} // namespace

EinstellungenPruefung::EinstellungenPruefung(ZephRegistry& registry, QObject* parent)
    : QObject(parent), m_registry(registry), m_keyName(QStringLiteral("Pruefungen"))
{
    const ErrorMessage& catalogue = ErrorMessage::instance();
    // Entry 120 (number 320) lies outside the check range and never holds a switch.
    for (int i = 0; i < kEntries - 1; ++i) {
        const ErrorType row = catalogue.GetErrorMsg(kFirstNumber + i);
        if (!row.ImmerAktiv && row.Gruppe > 0)
            m_entries[i].number = row.Number;
    }
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int32_t n = m_entries[i].number;
        if (n != 0 && (n < kFirstNumber || n >= kFirstNumber + kEntries))
            m_outside.push_back(i);
    }
    ReReadFromRegistry();
}

EinstellungenPruefung::~EinstellungenPruefung() = default;

const EinstellungenPruefung::Entry* EinstellungenPruefung::entryOf(int iErrNr) const
{
    if (iErrNr <= 0)
        return nullptr;
    // A number of the switches' range can only be the entry at its place (this is asked for each
    // rule of every row checked); any other is the catalogue's row for a number it lacks (9999),
    // which stands in that number's place, and is searched for among such rows.
    const int i = iErrNr - kFirstNumber;
    if (i >= 0 && i < kEntries)
        return m_entries[size_t(i)].number == iErrNr ? &m_entries[size_t(i)] : nullptr;
    const Entry* found = nullptr;
    for (size_t at : m_outside)
        if (m_entries[at].number == iErrNr)
            found = &m_entries[at]; // the last entry with the number decides
    return found;
}

EinstellungenPruefung::Entry* EinstellungenPruefung::entryOf(int iErrNr)
{
    return const_cast<Entry*>(std::as_const(*this).entryOf(iErrNr));
}

bool EinstellungenPruefung::HasSwitch(int iErrNr) const
{
    return entryOf(iErrNr) != nullptr;
}

bool EinstellungenPruefung::GetPruefStatus(int iErrNr) const
{
    const Entry* e = entryOf(iErrNr);
    return e ? e->state : true;
}

void EinstellungenPruefung::SetPruefStaus(int iErrNr, bool bChecked)
{
    if (Entry* e = entryOf(iErrNr))
        e->state = bChecked;
}

bool EinstellungenPruefung::Save()
{
    bool allWritten = true;
    for (const Entry& e : m_entries) {
        if (e.number <= 0)
            continue;
        const QString value = e.state ? QStringLiteral("ja") : QStringLiteral("nein");
        if (!m_registry.UserUpdateKey(m_keyName, QString::number(e.number), value))
            allWritten = false;
    }
    return allWritten;
}

void EinstellungenPruefung::ReReadFromRegistry()
{
    for (Entry& e : m_entries) {
        if (e.number <= 0)
            continue;
        QString text;
        if (m_registry.UserGetKeyValue(m_keyName, QString::number(e.number), text))
            e.state = text.toLower() != QLatin1String("nein");
        else
            e.state = e.number != kOffByDefault;
    }
}
