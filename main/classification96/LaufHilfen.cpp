/*
 * Surrounds a classification run with its bookkeeping: transaction, progress, cancel and the
 * detached dialogs. Entry members may call one another, each with its own Scope on the same
 * LaufZeilen, whose depth counter tells the outermost one, which alone makes, commits or drops the
 * rows. A cancel seen by a Fortschritt reaches that run through g_laufenderLauf, ends its loops
 * and makes fertig give 0.
 */
#include "classification96/LaufHilfen.h"

#include "classification96/frmBewertungsParameter.h"

#include "core/app/MainWindowHost.h"
#include "core/data/RunTransaction.h"
#include "records/Bewertungsspalten.h"

#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QDateTime>

#include <utility>

namespace bewertung {

namespace {

// The rows of the run that runs now (its outermost member's): its progress windows tell it a cancel.
LaufZeilen* g_laufenderLauf = nullptr;
// The classifiers that live (one LaufZeilen each), and whether a refused run has been said so since
// the first of them was made.
int g_lebendeBewerter = 0;
bool g_ablehnungGesagt = false;

} // namespace

LaufZeilen::LaufZeilen()
{
    ++g_lebendeBewerter;
}

LaufZeilen::~LaufZeilen()
{
    // When the last classifier goes, the flag is cleared, so the next command reports a refusal
    // again.
    if (--g_lebendeBewerter == 0)
        g_ablehnungGesagt = false;
}

Fortschritt::Fortschritt(const QString& text1, int32_t max, const QString& titel)
{
    MainWindowHost* main = frmMain();
    m_window = forms::createProgressWindow(main ? main->mainWidget() : nullptr);
    m_window->Init(text1, QString(), max, 0, titel);
    m_window->Show();
}

Fortschritt::~Fortschritt()
{
    try {
        m_window->Hide();
    } catch (...) {
        // a destructor lets nothing out; the window goes with its owner in any case
    }
}

bool Fortschritt::abbruch() const
{
    // The run's flag is asked first: after a cancel in the survey window, the property loop around
    // it stops too, although its own window was not cancelled.
    if (g_laufenderLauf && g_laufenderLauf->abgebrochen)
        return true;
    const bool cancelled = m_window->Abbruch();
    // The cancel is kept in the run because this window is gone as soon as its loop ends.
    if (cancelled && g_laufenderLauf)
        g_laufenderLauf->abgebrochen = true;
    return cancelled;
}

void Fortschritt::zeile(const QString& name)
{
    m_window->SetMeldung2(QVariant(name));
    m_window->Weiter(1);
}

DialogeGeloest::DialogeGeloest()
{
    services::DialogManager().DetachAllRecordsets();
}

DialogeGeloest::DialogeGeloest(DialogKind kind) : m_kind(kind)
{
    services::DialogManager().DetachRecordset(kind);
}

DialogeGeloest::~DialogeGeloest()
{
    try {
        // An empty m_kind stands for the constructor that detached all kinds, so the same set is
        // attached again.
        if (m_kind)
            services::DialogManager().AttachRecordset(*m_kind);
        else
            services::DialogManager().AttachAllRecordsets();
    } catch (...) { // a destructor: the run's own error, if any, is the one to report
    }
}

Scope::Scope(LaufZeilen& z) : m_z(z)
{
    // Only the step from 0 to 1 sets up a run. A member called inside it takes the depth to 2 and
    // leaves here with m_owned and m_lauf false, so it works on the rows already there.
    if (m_z.tiefe++ != 0)
        return;
    m_z.abgelehnt = false;
    m_z.abgebrochen = false;
    try {
        if (!m_z.quelle) {
            // A refused scope is still a complete object: its destructor counts the depth down
            // again, but g_laufenderLauf was not touched and is not put back.
            if (runtransaction::RefuseInForeignTransaction(QStringLiteral("Bewertung"), g_ablehnungGesagt)) {
                m_z.abgelehnt = true;
                return;
            }
            m_z.eigene = m_z.neu ? m_z.neu() : std::make_unique<GemeinsameZeilen>();
            m_owned = true;
        }
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the depth is counted down
        // by hand.
        --m_z.tiefe; // the member ends here with the error: the next one starts a run of its own
        throw;
    }
    m_aussen = std::exchange(g_laufenderLauf, &m_z);
    m_lauf = true;
}

Scope::~Scope()
{
    if (--m_z.tiefe != 0)
        return;
    if (m_lauf)
        g_laufenderLauf = m_aussen;
    // a run that was not committed is rolled back with its rows
    if (m_owned)
        m_z.eigene.reset();
}

int32_t Scope::fertig(int32_t count)
{
    // With a depth of 2, an inner member's count passes through unchanged even after a cancel; the
    // outermost one then turns the total into 0.
    if (m_z.tiefe != 1)
        return count;
    if (m_z.abgebrochen) {
        if (m_z.eigene)
            m_z.eigene->verwerfen();
        return 0;
    }
    // Pending rows of a given writer go out before the commit. Rows that the scope made itself
    // need only festschreiben.
    if (m_z.schreiber)
        m_z.schreiber->schreiben();
    if (m_z.eigene)
        m_z.eigene->festschreiben();
    return count;
}

int32_t JeLiegenschaft(const std::vector<LiegenschaftZeile>& rows, const QString& titel,
                       const std::function<int32_t(int32_t)>& je)
{
    int32_t count = 0;
    if (rows.empty())
        return 0;
    Fortschritt progress(QStringLiteral("Liegenschaft"), int32_t(rows.size()), titel);
    for (const LiegenschaftZeile& l : rows) {
        // Asked before each property, so one that has begun is finished by je as far as its own
        // loops allow.
        if (progress.abbruch())
            break;
        progress.zeile(l.name);
        count += je(l.id);
    }
    return count;
}

bool JeUntersuchung(const std::vector<UntersuchungZeile>& rows, const QString& versionsNr,
                    const QString& titel, const std::function<int32_t(int32_t)>& je, int32_t& count)
{
    bool bewertet = false;
    Fortschritt progress(QStringLiteral("Untersuchung"), int32_t(rows.size()), titel);
    for (const UntersuchungZeile& u : rows) {
        if (progress.abbruch())
            break;
        if (u.versionsNr.toString() != versionsNr)
            continue;
        progress.zeile(u.name);
        count += je(u.id);
        // Set even when je returned 0: what matters is that a survey of the version was reached,
        // since SchreibeLiegenschaft depends on it.
        bewertet = true;
    }
    return bewertet;
}

int32_t BewerteKnoten(int16_t iLevel, int32_t lID, const Knotenziele& ziele)
{
    switch (iLevel) {
    case -1:
        // The project level ignores lID; 0 stands for every property.
        return ziele.liegenschaft(0);
    case 0:
        return ziele.liegenschaft(lID);
    case 1:
    case 2:
        return ziele.untersuchung(lID);
    default:
        return ziele.objekt(iLevel, lID);
    }
}

void SchreibeLiegenschaft(Scope& scope, int32_t liegenId, bool bSetBewertung, bool loeschen,
                          bool schreibtBeimLoeschen, bool bewertet,
                          const std::function<Spaltenwerte()>& spalten)
{
    // The guard comes before spalten(), so the columns are not worked out for a run that does not
    // write them.
    if (!bewertet || liegenId <= 0 || !(bSetBewertung || (schreibtBeimLoeschen && loeschen)))
        return;
    const Spaltenwerte s = spalten();
    const QVariant bm = scope.q().finde(Tabelle::Liegenschaft, liegenId);
    if (bm.isValid())
        scope.w().aendern(Tabelle::Liegenschaft, bm, s);
}

int32_t versionOf(ZeilenQuelle& q, int32_t untersuchungId)
{
    // A negative version marks a missing survey. After the message the caller goes on with 0.
    int32_t v = q.version(untersuchungId);
    if (v < 0) {
        forms::MsgBox(QStringLiteral("UntersuchungId existiert nicht!"));
        v = 0;
    }
    return v;
}

Spaltenwerte nullen(const QStringList& columns)
{
    Spaltenwerte s;
    // An invalid QVariant is the Null of a column.
    for (const QString& c : columns)
        s.emplace_back(c, QVariant());
    return s;
}

void merge(Spaltenwerte& base, const Spaltenwerte& over)
{
    for (const auto& [name, value] : over) {
        bool found = false;
        for (auto& [n, v] : base) {
            // names of other lengths differ (the comparison folds one character to one)
            if (n.size() == name.size() && n.compare(name, Qt::CaseInsensitive) == 0) {
                // The value changes but the spelling in base stays: MaxSchaden = Null merged with
                // maxschaden = 3 gives MaxSchaden = 3. Appended columns are searched as well, so a
                // name that occurs twice in over ends with its last value.
                v = value;
                found = true;
                break;
            }
        }
        if (!found)
            base.emplace_back(name, value);
    }
}

const QStringList& haltungsSpalten()
{
    static const QStringList c = {
        QStringLiteral("HklasseA"),          QStringLiteral("vorlaufigeHzahl"),
        QStringLiteral("endgultigeHzahl"),   QStringLiteral("SummeZpunkte"),
        QStringLiteral("BewertDatum"),       QStringLiteral("SchLaengeZpunkte"),
        QStringLiteral("SchDichteZpunkte"),  QStringLiteral("GWStandZpunkte"),
        QStringLiteral("UntergrundZpunkte"), QStringLiteral("SchutzZoneZpunkte"),
        QStringLiteral("MediumZpunkte"),     QStringLiteral("LaengenTyp"),
        QStringLiteral("MaxSchaden"),        QStringLiteral("MaxQuantifizierung"),
        QStringLiteral("maxSchadenID"),      QStringLiteral("maxQuantifizierungId")};
    return c;
}

const QStringList& schachtSpalten()
{
    static const QStringList c = {
        QStringLiteral("SklasseA"),          QStringLiteral("vorlaufigeSZahl"),
        QStringLiteral("endgultigeSzahl"),   QStringLiteral("SummeZpunkte"),
        QStringLiteral("BewertDatum"),       QStringLiteral("GWStandZpunkte"),
        QStringLiteral("UntergrundZpunkte"), QStringLiteral("SchutzZoneZpunkte"),
        QStringLiteral("MediumZpunkte"),     QStringLiteral("SchadensanzahlZpunkte"),
        QStringLiteral("MaxSchaden"),        QStringLiteral("MaxQuantifizierung"),
        QStringLiteral("maxSchadenID"),      QStringLiteral("maxQuantifizierungId")};
    return c;
}

const QStringList& beobachtungsSpalten()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList c =
        records::AutomatischeErgebnisse() + records::ManuelleEWerte() + records::ManuelleVKlassen();
    return c;
}

bool ZeigeParameterDialog(int schachtbewertung, int32_t lIsyVersion, Isy96BewertungsParamter& p)
{
    frmBewertungsParameter dlg;
    // Both settings have to be made before zeigen(), which derives the tabs and the usable boxes
    // from them.
    dlg.setSchachtbewertung(schachtbewertung);
    dlg.setIsyBauVersion(lIsyVersion);
    dlg.zeigen();
    if (dlg.start())
        p = dlg.Parameter();
    return dlg.start();
}

} // namespace bewertung
