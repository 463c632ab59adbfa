#include "classification06/Bewertung06Regeln.h"

#include "basic/Basic.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <cmath>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace bewertung06 {

namespace {

// The type id of a value, read inline (QVariant::typeId() asks the library for the type first).
inline int typIdVon(const QVariant& v)
{
    return v.data_ptr().type().id();
}

// As basic::IsNull, here where the rules ask it of every value: a value without a type is Null,
// and a number of the types the rows and the rules hold is Null when it was made without a value
// (a typed Null), which it tells without a further call.
inline bool isNull(const QVariant& v)
{
    switch (typIdVon(v)) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::Short:
        return v.data_ptr().is_null;
    default:
        return v.isNull();
    }
}

// The number a classification value holds, as QVariant::toDouble gives it, read directly for the
// types the rows and the rules hold (toDouble goes through the general conversion).
double alsZahl(const QVariant& v)
{
    switch (typIdVon(v)) {
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(v.constData());
    case QMetaType::Short:
        return *static_cast<const short*>(v.constData());
    default:
        return v.toDouble();
    }
}

double toDouble(const QVariant& v)
{
    return isNull(v) ? 0.0 : alsZahl(v);
}

// Whether a column holds a characterisation (or an area): the column is not Null and contains it.
bool enthaelt(const QVariant& spalte, const QString& teil, Qt::CaseSensitivity cs)
{
    return !isNull(spalte) && spalte.toString().contains(teil, cs);
}

// The codes that mean no code, per object kind.
bool ohneKuerzel(const QVariant& id, bool schacht)
{
    if (isNull(id))
        return true;
    const int32_t k = bewertung::alsLong(id);
    return schacht ? (k == 1 || k == 100 || k == 301) : (k == 1 || k == 15001 || k == 31001);
}

// The largest value that is not Null (Null when every value is Null or negative).
QVariant maxValue(const std::array<QVariant, 3>& values)
{
    const QVariant* taken = nullptr;
    double best = 0;
    for (const QVariant& v : values) {
        if (isNull(v))
            continue;
        const double x = alsZahl(v);
        if (x >= best) {
            best = x;
            taken = &v;
        }
    }
    return taken ? *taken : QVariant();
}

} // namespace

QString zielBuchstabe(Ziel z)
{
    switch (z) {
    case D:
        return QStringLiteral("D");
    case S:
        return QStringLiteral("S");
    case B:
        return QStringLiteral("B");
    }
    return QString();
}

void Matrix06::add(MatrixZeile06 z)
{
    nachKode[z.kode.toUpper()].push_back(zeilen.size());
    zeilen.push_back(std::move(z));
}

// ---- Row search ------------------------------------------------------------------------------------

Fund FindeMatrixZeile(const Matrix06& m, const QString& kuerzel, int32_t biege, double profilhoehe)
{
    Fund f;
    const QStringList parts = kuerzel.split(QLatin1Char('-'));
    const auto it = m.nachKode.constFind(parts.front().toUpper());
    if (it == m.nachKode.constEnd() || parts.size() > 3)
        return f;
    const std::vector<size_t>& rows = it.value();
    size_t chosen = rows.size();
    for (size_t i = 0; i < rows.size() && chosen == rows.size(); ++i) {
        const MatrixZeile06& r = m.zeilen[rows[i]];
        if (parts.size() == 1 || (enthaelt(r.char1, parts[1], Qt::CaseSensitive) &&
                                  (parts.size() == 2 || enthaelt(r.char2, parts[2], Qt::CaseSensitive))))
            chosen = i;
    }
    if (chosen == rows.size())
        return f;
    const MatrixZeile06& row = m.zeilen[rows[chosen]];
    if (row.biegeAbhaengigkeit) {
        if (biege == 2 && row.biegeweich) {
            f.zeile = &row;
        } else if (chosen + 1 < rows.size()) {
            f.zeile = &m.zeilen[rows[chosen + 1]]; // the rigid row of the pair
        } else {
            f.fehlt = true;
        }
        return f;
    }
    if (!row.grenzeDN) {
        f.zeile = &row;
        return f;
    }
    for (size_t i = chosen; i < rows.size(); ++i) {
        const MatrixZeile06& r = m.zeilen[rows[i]];
        if (r.grenzeDN && *r.grenzeDN >= profilhoehe) {
            f.zeile = &r;
            return f;
        }
    }
    f.fehlt = true; // the profile height lies above every band of the code
    return f;
}

Fund FindeSchachtMatrixZeile(const Matrix06& m, const QString& kuerzel, const QString& bereich, int32_t biege)
{
    Fund f;
    const QStringList parts = kuerzel.split(QLatin1Char('-'));
    const auto it = m.nachKode.constFind(parts.front().toUpper());
    if (it == m.nachKode.constEnd())
        return f;
    std::vector<const MatrixZeile06*> found;
    for (const size_t i : it.value()) {
        const MatrixZeile06& r = m.zeilen[i];
        if (parts.size() > 1 && !enthaelt(r.char1, parts[1], Qt::CaseInsensitive))
            continue;
        if (parts.size() > 2 && !enthaelt(r.char2, parts[2], Qt::CaseInsensitive))
            continue;
        if (!bereich.isEmpty() && !enthaelt(r.bereich, bereich, Qt::CaseInsensitive))
            continue;
        found.push_back(&r);
    }
    const MatrixZeile06* r = nullptr;
    if (found.size() == 1) {
        r = found.front();
    } else if (found.size() > 1 && found.front()->biegeAbhaengigkeit) {
        r = (biege == 2 && found.front()->biegeweich) ? found[0] : found[1];
    }
    if (r && r->reihenfolge >= 1)
        f.zeile = r;
    return f;
}

int16_t GetSchadenklasse(const MatrixZeile06& row, double menge)
{
    if (row.schadenklasse)
        return *row.schadenklasse;
    size_t k = 0;
    while (k < row.grenze.size() && !row.grenze[k])
        ++k;
    if (k == row.grenze.size())
        return 0;
    for (; k < row.grenze.size(); ++k) {
        if (!row.grenze[k] || menge < *row.grenze[k])
            return int16_t(k + 1);
    }
    return 0;
}

// ---- Observations ----------------------------------------------------------------------------------

const std::array<QString, Ergebnis06::kAnzahl>& Ergebnis06::namen()
{
    static const std::array<QString, kAnzahl> n = [] {
        std::array<QString, kAnzahl> a;
        size_t i = 0;
        for (const Ziel z : kZiele) {
            const QString g = zielBuchstabe(z);
            for (const char* form :
                 {"SK%1vAuto", "SK%1vManu", "SZ%1vAuto", "SZ%1eAuto", "SK%1eAuto", "SZ%1eManu", "SK%1eManu"})
                a[i++] = QString::fromLatin1(form).arg(g);
        }
        a[i++] = QStringLiteral("Schadensklasse");
        a[i++] = QStringLiteral("Schadenszahl");
        return a;
    }();
    return n;
}

const QVariant& Ergebnis06::wert(size_t i) const
{
    if (i >= 21)
        return i == 21 ? schadensklasse : schadenszahl;
    const std::array<QVariant, 3>* const reihen[] = {&skvAuto, &skvManu, &szvAuto, &szeAuto,
                                                     &skeAuto, &szeManu, &skeManu};
    return (*reihen[i % 7])[i / 7];
}

QVariant& Ergebnis06::wert(size_t i)
{
    return const_cast<QVariant&>(static_cast<const Ergebnis06&>(*this).wert(i));
}

Spaltenwerte Ergebnis06::spalten() const
{
    Spaltenwerte s;
    s.reserve(kAnzahl);
    for (size_t i = 0; i < kAnzahl; ++i)
        s.emplace_back(namen()[i], wert(i));
    return s;
}

void Gespeichert06::setze(size_t i, const QVariant& v)
{
    zahl[i] = alsZahl(v);
    belegt |= 1u << i;
}

Gespeichert06 Gespeichert06::aus(const Ergebnis06& e)
{
    Gespeichert06 g;
    for (size_t i = 0; i < Ergebnis06::kAnzahl; ++i)
        if (!isNull(e.wert(i)))
            g.setze(i, e.wert(i));
    return g;
}

namespace {

// f(i, value) for each column in the order of wert(): per goal the seven kinds, then the overall
// class and number.
template <class E, class F> void jeSpalte(E& e, F f)
{
    size_t i = 0;
    for (size_t z = 0; z < 3; ++z)
        for (auto* reihe :
             {&e.skvAuto, &e.skvManu, &e.szvAuto, &e.szeAuto, &e.skeAuto, &e.szeManu, &e.skeManu})
            f(i++, (*reihe)[z]);
    f(21, e.schadensklasse);
    f(22, e.schadenszahl);
}

// The columns of neu whose value differs from vorher (Null against a value, or another number),
// in the order of wert(). take(s, i, value) adds the entry of column i to s (its name or position
// with a copy of the value, or the value moved out).
template <class Out, class E, class Take>
Out geaenderteSpalten(E& neu, const Gespeichert06& vorher, Take take)
{
    // the changed columns first, so that the list is made in one allocation of its size
    uint32_t geaendert = 0;
    jeSpalte(std::as_const(neu), [&](size_t i, const QVariant& a) {
        const bool gleich = isNull(a) ? !vorher.hat(i) : (vorher.hat(i) && alsZahl(a) == vorher.zahl[i]);
        if (!gleich)
            geaendert |= 1u << i;
    });
    Out s;
    if (geaendert == 0)
        return s;
    s.reserve(size_t(std::popcount(geaendert)));
    jeSpalte(neu, [&](size_t i, auto& a) {
        if ((geaendert >> i) & 1u)
            take(s, i, a);
    });
    return s;
}

} // namespace

Spaltenwerte Ergebnis06::aenderungen(const Ergebnis06& vorher) const
{
    return aenderungen(Gespeichert06::aus(vorher));
}

Spaltenwerte Ergebnis06::aenderungen(const Gespeichert06& vorher) const
{
    const std::array<QString, kAnzahl>& n = namen();
    return geaenderteSpalten<Spaltenwerte>(
        *this, vorher, [&](Spaltenwerte& s, size_t i, const QVariant& v) { s.emplace_back(n[i], v); });
}

std::vector<std::pair<int, QVariant>> Ergebnis06::nimmAenderungen(const Gespeichert06& vorher,
                                                                  const std::array<int, kAnzahl>& spalten)
{
    // (a value moved out leaves an invalid value, which is Null)
    return geaenderteSpalten<std::vector<std::pair<int, QVariant>>>(
        *this, vorher, [&](std::vector<std::pair<int, QVariant>>& s, size_t i, QVariant& v) {
            s.emplace_back(spalten[i], std::move(v));
        });
}

namespace {

// Sets values to Null; those that are Null already are left alone (a first run finds them all Null).
template <class... V> void leere(V&... werte)
{
    const auto eins = [](QVariant& v) {
        if (v.isValid())
            v = QVariant();
    };
    const auto reihe = [&](auto& w) {
        if constexpr (std::is_same_v<std::decay_t<decltype(w)>, QVariant>)
            eins(w);
        else
            for (QVariant& v : w)
                eins(v);
    };
    (reihe(werte), ...);
}

} // namespace

void SetzeZurueck(Ergebnis06& e, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    if (bAutoBew || bBewLoeschen)
        leere(e.skvAuto, e.szvAuto, e.szeAuto, e.skeAuto, e.schadensklasse, e.schadenszahl);
    leere(e.szeManu, e.skeManu);
    if ((bAutoBew && !bKeepManSKXv) || (!bAutoBew && bBewLoeschen))
        leere(e.skvManu);
}

int32_t BewerteEinzelschaeden(const Tabellen06& t, const Lauf06& lauf, std::vector<Beobachtung06>& obs,
                              bool& manKlassif, FehlerSink& sink, Fundstellen06* fundstellen)
{
    int32_t fehler = 0;
    const std::array<Ziel, 3> order = lauf.schacht ? std::array<Ziel, 3>{D, B, S} : kZiele;
    // The rows a code finds depend on the code, the area and the object's bending property and
    // profile height alone: the observations that share them share the rows.
    Fundstellen06 eigene;
    Fundstellen06& gefundene = fundstellen ? *fundstellen : eigene;
    const double profilhoehe = lauf.schacht ? 0.0 : lauf.profilhoehe;
    const int32_t biege = lauf.biege;
    const auto funde = [&](const bewertung::KuerzelEintrag* code,
                           const QString& bereich) -> const std::array<Fund, 3>& {
        return gefundene.funde(code, bereich, biege, profilhoehe, [&] {
            std::array<Fund, 3> f{};
            for (const Ziel z : order)
                f[z] = lauf.schacht ? FindeSchachtMatrixZeile(t.matrix[z], code->kuerzel, bereich, biege)
                                    : FindeMatrixZeile(t.matrix[z], code->kuerzel, biege, profilhoehe);
            return f;
        });
    };
    for (Beobachtung06& o : obs) {
        if (lauf.schacht && o.streckenschaden.toString() == QLatin1String("B"))
            continue; // the end of a continuous damage counts through its start
        if (ohneKuerzel(o.kuerzelId, lauf.schacht)) {
            sink.log(lauf.schacht ? 1110 : 1010, o.id);
            ++fehler;
            continue;
        }
        const bewertung::KuerzelEintrag* code = t.kuerzel.find(o.kuerzelId);
        if (!code || !code->bewertbar || code->kuerzel.isEmpty())
            continue;
        const double menge = toDouble(o.menge1);
        bool gefunden = false;
        bool fehlt = false;
        const std::array<Fund, 3>& zeilen = funde(code, o.bereich);
        for (const Ziel z : order) {
            const Fund& f = zeilen[z];
            if (f.fehlt)
                fehlt = true;
            if (!f.zeile)
                continue;
            gefunden = true;
            const int16_t k = GetSchadenklasse(*f.zeile, menge);
            if (k <= 0) {
                fehlt = true; // a quantity beyond every limit of its row gets no class
                continue;
            }
            o.werte.skvAuto[z] = QVariant(int(k));
            if (!f.zeile->manuell) {
                // An automatic row fills the manual class only where the user left it empty.
                if (isNull(o.werte.skvManu[z]))
                    o.werte.skvManu[z] = QVariant(int(k));
            } else if (isNull(o.werte.skvManu[z]) && lauf.bZustBeurtAuto) {
                manKlassif = true;
            }
        }
        if (lauf.schacht && !gefunden) {
            sink.log(1404, o.id);
            ++fehler;
        } else if (fehlt || !gefunden) {
            sink.log(lauf.schacht ? 1101 : 1001, o.id);
            ++fehler;
        }
    }
    return fehler;
}

// ---- Damage numbers --------------------------------------------------------------------------------

std::optional<int32_t> FaktorId(const QVariant& own, bool bUseStandard,
                                const Isy96BewertungEinflussgroesse& s)
{
    if (isNull(own))
        return bUseStandard ? std::optional<int32_t>(s.lID) : std::nullopt;
    if (bUseStandard && !s.bSetNull)
        return s.lID;
    return bewertung::alsLong(own);
}

int32_t GetPunkte(const QHash<int32_t, Zielpunkte>& table, const QVariant& id, Ziel z, bool bUseStandard,
                  const Isy96BewertungEinflussgroesse& s)
{
    const std::optional<int32_t> f = FaktorId(id, bUseStandard, s);
    if (!f)
        return 0;
    const auto it = table.constFind(*f);
    if (it == table.constEnd() || !it.value()[z])
        return 0;
    return bewertung::RundeGanz(*it.value()[z]);
}

int32_t GetPunkteMedium(const QVariant& mediumId, const Isy96BewertungsParamter& p)
{
    const std::optional<int32_t> f = FaktorId(mediumId, p.bUseStandard, p.Medium);
    return f && *f == 3 ? 150 : 0;
}

int32_t AbwasserartFromKanalart(const QVariant& kanalartId, const Isy96BewertungsParamter& p)
{
    const std::optional<int32_t> f = FaktorId(kanalartId, p.bUseStandard, p.Kanalart);
    if (!f)
        return 0;
    switch (*f) {
    case 3:
    case 6:
    case 7:
    case 8:
    case 11:
        return 1;
    case 1:
    case 4:
    case 10:
        return 2;
    case 2:
    case 5:
    case 9:
        return 3;
    default:
        return 0;
    }
}

int32_t LogFehlendeFaktoren(const Isy96BewertungsParamter& p, bool schacht, const Einfluss06& e,
                            FehlerSink& sink)
{
    int32_t fehler = 0;
    if (!p.bUseStandard) {
        const std::pair<const QVariant*, int32_t> faktoren[] = {
            {&e.kanalartId, schacht ? 1111 : 1011},
            {&e.mediumId, schacht ? 1106 : 1006},
            {&e.grundwasserstandId, schacht ? 1109 : 1009},
            {&e.schutzzoneId, schacht ? 1107 : 1007},
            {&e.untergrundId, schacht ? 1108 : 1008}};
        for (const auto& [v, nummer] : faktoren) {
            if (isNull(*v)) {
                sink.log(nummer, e.id);
                ++fehler;
            }
        }
    }
    return fehler;
}

Schadenszahlen06::Schadenszahlen06(const Tabellen06& t, const Isy96BewertungsParamter& p, bool schacht,
                                   const Einfluss06& e)
    : m_t(t), m_schacht(schacht), m_autom(p.bZustBeurtAuto)
{
    const bool standard = p.bUseStandard;
    m_kd = GetPunkte(t.punkteKanalart, e.kanalartId, D, standard, p.Kanalart);
    m_md = GetPunkteMedium(e.mediumId, p);
    m_gd = GetPunkte(t.punkteGrundwasserstand, e.grundwasserstandId, D, standard, p.Grundwasserstand);
    m_zd = GetPunkte(t.punkteSchutzzone, e.schutzzoneId, D, standard, p.Schutzzone);
    m_ud = GetPunkte(t.punkteUntergrund, e.untergrundId, D, standard, p.Untergrund);
    m_gs = GetPunkte(t.punkteGrundwasserstand, e.grundwasserstandId, S, standard, p.Grundwasserstand);
    m_us = GetPunkte(t.punkteUntergrund, e.untergrundId, S, standard, p.Untergrund);
    m_kb = GetPunkte(t.punkteKanalart, e.kanalartId, B, standard, p.Kanalart);
}

void Schadenszahlen06::rechne(Beobachtung06* begin, Beobachtung06* end)
{
    const bool autom = m_autom;
    for (Beobachtung06* it = begin; it != end; ++it) {
        Beobachtung06& o = *it;
        if (m_schacht && o.streckenschaden.toString() == QLatin1String("B"))
            continue;
        Ergebnis06& w = o.werte;
        for (const Ziel z : kZiele) {
            if (isNull(w.skvAuto[z]) || (!autom && isNull(w.skvManu[z])))
                continue;
            const int32_t b0 =
                bewertung::SchadenszahlFromKlasse(bewertung::alsLong(autom ? w.skvAuto[z] : w.skvManu[z]));
            // the numbers as the number columns (DOUBLE) hold them, so that they are written as
            // they are
            if (autom)
                w.szvAuto[z] = QVariant(double(b0));
            int32_t summe = 0;
            const QString g = zielBuchstabe(z);
            const int32_t pos = m_schacht ? 0 : bewertung::GetPunktePosition(o.positionVon, o.positionBis, g);
            switch (z) {
            case D:
                summe = b0 + m_kd + m_md + m_gd + m_zd + m_ud + pos + bewertung::GetPunkteVerbindung(o.verbindung);
                break;
            case S:
                summe = b0 + pos + m_gs + m_us;
                break;
            case B:
                summe = b0 + pos + m_kb;
                break;
            }
            summe = std::max(summe, 10);
            const int klasse = int(bewertung::SchadensklasseFromZahl(summe));
            if (autom) {
                w.szeAuto[z] = QVariant(double(summe));
                w.skeAuto[z] = QVariant(klasse);
            } else {
                w.szeManu[z] = QVariant(double(summe));
                w.skeManu[z] = QVariant(klasse);
            }
            if (summe > m_maxZahl) {
                m_maxZahl = summe;
                m_maxKuerzel = isNull(o.kuerzelId) ? 0 : bewertung::alsLong(o.kuerzelId);
                m_maxMenge = -1;
                if (!isNull(o.menge1))
                    m_maxMenge = o.menge1.toDouble();
                else if (!isNull(o.menge2))
                    m_maxMenge = o.menge2.toDouble();
            }
        }
        if (autom) {
            w.schadensklasse = maxValue(w.skeAuto);
            w.schadenszahl = maxValue(w.szeAuto);
        }
    }
}

MaxSchaden06 Schadenszahlen06::max() const
{
    MaxSchaden06 max;
    if (m_maxKuerzel > 0) {
        if (const bewertung::KuerzelEintrag* code = m_t.kuerzel.find(QVariant(m_maxKuerzel))) {
            max.kuerzel = code->kuerzel;
            if (m_maxMenge > 0)
                max.menge = QVariant(m_maxMenge);
        }
    }
    return max;
}

int32_t BerechneSchadenszahlen(const Tabellen06& t, const Isy96BewertungsParamter& p, bool schacht,
                               const Einfluss06& e, std::vector<Beobachtung06>& obs, MaxSchaden06& max,
                               FehlerSink& sink)
{
    const int32_t fehler = LogFehlendeFaktoren(p, schacht, e, sink);
    Schadenszahlen06 zahlen(t, p, schacht, e);
    zahlen.rechne(obs.data(), obs.data() + obs.size());
    max = zahlen.max();
    return fehler;
}

// ---- Object numbers --------------------------------------------------------------------------------

namespace {

QString sschaden(const QVariant& streckenschaden)
{
    return streckenschaden.toString().trimmed().toUpper();
}

bool gleicheNr(const QVariant& a, const QVariant& b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    return a.toString().trimmed().compare(b.toString().trimmed(), Qt::CaseInsensitive) == 0;
}

// The continuous-damage partners among an object's marked observations. A partner is the first
// observation, in order, with the other mark, the same code and the same number (gleicheNr); a long
// section holds a great many observations, so they are found through an index of the first
// observation of each mark, code and number instead of a pass over all of them for each damage.
// The index keys a number by its trimmed text in lower case, which stands for gleicheNr's
// comparison as long as the texts are ASCII; an object with a number of other characters (one may
// fold to an ASCII letter) or a code that is no whole number is searched by the pass. (The
// observations without a mark are no one's partner: only the marked ones are searched.)
class Partner06 {
public:
    explicit Partner06(const std::vector<Strecke06>& obs) : m_obs(obs), m_code(obs.size(), 0), m_nr(obs.size())
    {
        for (size_t k = 0; k < obs.size() && !m_durchlauf; ++k) {
            if (!nrSchluessel(obs[k].nr, m_nr[k])) {
                m_durchlauf = true;
            } else if (!isNull(obs[k].kuerzelId)) {
                try {
                    m_code[k] = basic::CLng(obs[k].kuerzelId);
                } catch (...) {
                    m_durchlauf = true; // the pass meets the code as the rules always did
                }
            }
        }
        if (m_durchlauf)
            return;
        for (size_t k = 0; k < obs.size(); ++k) {
            const bool a = obs[k].mark == 'A';
            if (!a && obs[k].mark != 'B')
                continue;
            if (!isNull(obs[k].kuerzelId))
                m_partner.emplace(schluessel(!a, m_code[k], m_nr[k]), k);
            if (!a)
                m_endeMitNr.emplace(m_nr[k], k);
        }
    }

    // The partner of marked observation k, which looks for the mark partner; nullptr when it has
    // none.
    const Strecke06* finde(size_t k, char partner) const
    {
        const Strecke06& o = m_obs[k];
        if (m_durchlauf) {
            for (size_t i = 0; i < m_obs.size(); ++i) {
                const Strecke06& c = m_obs[i];
                if (i != k && c.mark == partner && !isNull(c.kuerzelId) && !isNull(o.kuerzelId) &&
                    basic::CLng(c.kuerzelId) == basic::CLng(o.kuerzelId) && gleicheNr(c.nr, o.nr))
                    return &c;
            }
            return nullptr;
        }
        // (the mark looked for is never the observation's own: i != k holds for every hit)
        if (isNull(o.kuerzelId))
            return nullptr;
        const auto it = m_partner.find(schluessel(partner == 'B', m_code[k], m_nr[k]));
        return it == m_partner.end() ? nullptr : &m_obs[it->second];
    }

    // The first marked observation marked "B" whose number is that of marked observation k (any
    // code), or -1.
    std::ptrdiff_t ende(size_t k) const
    {
        if (m_durchlauf) {
            for (size_t i = 0; i < m_obs.size(); ++i)
                if (m_obs[i].mark == 'B' && gleicheNr(m_obs[i].nr, m_obs[k].nr))
                    return std::ptrdiff_t(i);
            return -1;
        }
        const auto it = m_endeMitNr.find(m_nr[k]);
        return it == m_endeMitNr.end() ? -1 : std::ptrdiff_t(it->second);
    }

private:
    // A number as the index keys it; false for a text that is not ASCII alone.
    static bool nrSchluessel(const QVariant& nr, QString& key)
    {
        if (isNull(nr)) {
            key = QStringLiteral("\x01"); // no text key starts with it
            return true;
        }
        QString t = nr.toString().trimmed();
        for (QChar& c : t) {
            const char16_t u = c.unicode();
            if (u >= 0x80)
                return false;
            if (u >= u'A' && u <= u'Z')
                c = QChar(char16_t(u + (u'a' - u'A')));
        }
        key = QLatin1Char('\x02') + t;
        return true;
    }
    static QString schluessel(bool ende, int32_t code, const QString& nr)
    {
        return QLatin1Char(ende ? 'B' : 'A') + QString::number(code) + QLatin1Char('\x1f') + nr;
    }

    const std::vector<Strecke06>& m_obs;
    std::vector<int32_t> m_code; // of the observations with a code
    std::vector<QString> m_nr;   // the number keys
    bool m_durchlauf = false;
    std::unordered_map<QString, size_t> m_partner;   // mark, code, number -> the first observation
    std::unordered_map<QString, size_t> m_endeMitNr; // number -> the first observation marked "B"
};

} // namespace

void Strecken06::nimm(size_t k, int32_t id, const QVariant& streckenschaden, const QVariant& kuerzelId,
                      const QVariant& nr, const QVariant& stationierung)
{
    const QString mark = sschaden(streckenschaden);
    if (mark.isEmpty())
        return;
    Strecke06& s = m_liste.emplace_back();
    s.k = k;
    s.id = id;
    s.mark = mark == QLatin1String("A") ? 'A' : (mark == QLatin1String("B") ? 'B' : 'X');
    s.kuerzelId = kuerzelId;
    s.nr = nr;
    s.ohneStation = isNull(stationierung);
    if (!s.ohneStation)
        s.station = stationierung.toDouble();
}

void Strecken06::bereite(bool schacht)
{
    m_fehler = nullptr;
    const Partner06 partner(m_liste);
    for (m_bis = 0; m_bis < m_liste.size(); ++m_bis) {
        Strecke06& o = m_liste[m_bis];
        // The length of the damage from the observation to its partner (0 when it cannot be
        // measured).
        if (o.ohneStation)
            continue;
        const Strecke06* p = nullptr;
        try {
            p = partner.finde(m_bis, o.mark == 'A' ? 'B' : 'A');
        } catch (...) {
            m_fehler = std::current_exception();
            return; // (the run ends at fertig: nothing found after it counts)
        }
        if (!p) {
            o.logNummer = schacht ? 1405 : 1400;
            o.logId = o.id;
        } else if (p->ohneStation) {
            o.logNummer = schacht ? 1406 : 1401;
            o.logId = p->id;
        } else {
            o.laenge = std::abs(p->station - o.station);
        }
    }
    // the first "B" of the same number, of whatever code, whose number the sum takes for an "A"
    for (size_t j = 0; j < m_liste.size(); ++j)
        if (m_liste[j].mark == 'A')
            m_liste[j].ende = partner.ende(j);
}

int32_t Strecken06::logge(FehlerSink& sink) const
{
    int32_t fehler = 0;
    for (size_t j = 0; j < m_bis && j < m_liste.size(); ++j) {
        const Strecke06& s = m_liste[j];
        if (s.logNummer != 0) {
            sink.log(s.logNummer, s.logId);
            ++fehler;
        }
    }
    if (m_fehler)
        std::rethrow_exception(m_fehler);
    return fehler;
}

Objektzahl06Rechner::Objektzahl06Rechner(const Objekt06& o, Strecken06& strecken, bool bZustBeurtAuto)
    : m_o(o), m_alle(strecken), m_strecken(strecken.liste()), m_auto(bZustBeurtAuto)
{
}

void Objektzahl06Rechner::add(const Beobachtung06& b)
{
    const size_t k = m_k++;
    Strecke06* s = m_next < m_strecken.size() && m_strecken[m_next].k == k ? &m_strecken[m_next++] : nullptr;
    const double l = s ? s->laenge : (m_o.schacht ? 0.5 : 0.3);
    double z = 0;
    for (const Ziel g : {D, B, S}) {
        const QVariant& v = m_auto ? b.werte.szeAuto[g] : b.werte.szeManu[g];
        z = std::max(z, toDouble(v));
    }
    const double w = z * l;
    // The section's sum takes the entries in the order of the observations: an observation without
    // mark adds its weighted number, an "A" the larger of its own and that of the first "B" of its
    // number, which may come later (its entry waits for it), any other mark nothing.
    if (!s) {
        m_offen.push_back({w, true});
    } else if (s->mark == 'A' && s->ende >= 0) {
        Strecke06& e = m_strecken[size_t(s->ende)];
        if (e.gesehen) {
            m_offen.push_back({std::max(w, e.w), true});
        } else {
            e.wartende.push_back(m_erstes + m_offen.size());
            m_offen.push_back({w, false});
        }
    }
    if (s) {
        s->gesehen = true;
        s->w = w;
        for (const size_t n : s->wartende) {
            Offen& a = m_offen[n - m_erstes];
            a.w = std::max(a.w, w);
            a.bekannt = true;
        }
        std::vector<size_t>().swap(s->wartende);
    }
    leere();
    if (z > m_zmax) {
        m_zmax = z;
        m_maxId = b.id;
    }
}

void Objektzahl06Rechner::leere()
{
    while (!m_offen.empty() && m_offen.front().bekannt) {
        m_total += m_offen.front().w;
        m_offen.pop_front();
        ++m_erstes;
    }
}

Objektzahl06 Objektzahl06Rechner::fertig(bool untersuchungAktiv, FehlerSink& sink)
{
    Objektzahl06 r;
    r.fehler = m_alle.logge(sink);
    // (every "B" an entry waits for is among the observations: none is left waiting)
    for (Offen& a : m_offen)
        a.bekannt = true;
    leere();
    const double total = m_total;
    const double zmax = m_zmax;
    double u = 0;
    if (m_o.schacht) {
        if (isNull(m_o.schachttiefe)) {
            sink.log(293, m_o.id);
            ++r.fehler;
        } else {
            u = m_o.schachttiefe.toDouble();
        }
    } else {
        for (const auto& [runId, unter] : m_o.runs) {
            if (isNull(unter)) {
                sink.log(205, runId);
                ++r.fehler;
            } else {
                u += unter.toDouble();
            }
        }
    }
    const double divisor = u * zmax;
    const double s = divisor == 0 ? 0.0 : total / divisor;
    const double punkte = s <= 0.1 ? 0.0 : (s <= 0.5 ? 100.0 * s - 10.0 : 40.0);
    const int32_t gerundet = bewertung::RundeGanz(punkte);
    const double n = double(gerundet) + zmax;
    const int32_t klasse = bewertung::ObjektklasseFromZahl(n);
    if (m_maxId != 0)
        r.spalten.emplace_back(QStringLiteral("maxSchadenID"), QVariant(m_maxId));
    const QString suffixA = m_o.schacht ? QStringLiteral("SklasseA") : QStringLiteral("HklasseA");
    const QString suffixM = m_o.schacht ? QStringLiteral("SKlasseM") : QStringLiteral("HKlasseM");
    if (m_auto) {
        r.spalten.emplace_back(QStringLiteral("SummeZpunkte"), QVariant(gerundet));
        r.spalten.emplace_back(m_o.schacht ? QStringLiteral("vorlaufigeSZahl")
                                           : QStringLiteral("vorlaufigeHzahl"),
                               QVariant(zmax));
        r.spalten.emplace_back(
            m_o.schacht ? QStringLiteral("endgultigeSzahl") : QStringLiteral("endgultigeHzahl"), QVariant(n));
        r.spalten.emplace_back(suffixA, QVariant(klasse));
        r.spalten.emplace_back(suffixM, QVariant(klasse));
    } else {
        r.spalten.emplace_back(suffixM, QVariant(klasse));
    }
    r.endglZahl = n;
    if (!m_o.schacht) {
        if (!isNull(m_o.laenge)) {
            r.laenge = m_o.laenge.toDouble();
        } else {
            r.laenge = u;
            if (untersuchungAktiv) {
                sink.log(1403, m_o.id);
                ++r.fehler;
            }
        }
    }
    return r;
}

Objektzahl06 BerechneObjektzahl(const Objekt06& o, const std::vector<Beobachtung06>& obs, bool bZustBeurtAuto,
                                bool untersuchungAktiv, FehlerSink& sink)
{
    Strecken06 strecken;
    for (size_t k = 0; k < obs.size(); ++k) {
        const Beobachtung06& b = obs[k];
        strecken.nimm(k, b.id, b.streckenschaden, b.kuerzelId, b.streckenschadenNr, b.stationierung);
    }
    strecken.bereite(o.schacht);
    Objektzahl06Rechner rechner(o, strecken, bZustBeurtAuto);
    for (const Beobachtung06& b : obs)
        rechner.add(b);
    return rechner.fertig(untersuchungAktiv, sink);
}

// ---- System sums -----------------------------------------------------------------------------------

void HaltungsSummen06::clear()
{
    gesamt = rw = mw = sw = gesamtL = rwL = mwL = swL = Gruppe();
}

void HaltungsSummen06::add(double laenge, double zahl, bool leitung, int32_t gruppe)
{
    auto addTo = [&](Gruppe& g) {
        g.laenge += laenge;
        g.summeZahlLaenge += laenge * zahl;
        g.anzahl += 1;
    };
    addTo(leitung ? gesamtL : gesamt);
    Gruppe* groups[] = {nullptr, leitung ? &rwL : &rw, leitung ? &mwL : &mw, leitung ? &swL : &sw};
    if (gruppe >= 1 && gruppe <= 3)
        addTo(*groups[gruppe]);
}

namespace {

void setze(Spaltenwerte& s, const QString& name, const QVariant& v)
{
    for (auto& [n, value] : s) {
        if (n == name) {
            value = v;
            return;
        }
    }
    s.emplace_back(name, v);
}

} // namespace

Spaltenwerte HaltungsSummen06::spalten(bool loeschen, bool auswahl) const
{
    Spaltenwerte s;
    static const char* const sections[] = {
        "Systemzahl",        "Systemklasse",   "SystemzahlMW",      "SystemklasseMW",
        "SystemzahlRW",      "SystemklasseRW", "SystemzahlSW",      "SystemklasseSW",
        "AnzahlHaltungen",   "GesamtLaenge",   "AnzahlHaltungenMW", "GesamtLaengeMW",
        "AnzahlHaltungenRW", "GesamtLaengeRW", "AnzahlHaltungenSW", "GesamtLaengeSW"};
    static const char* const lines[] = {
        "GesamtLaengeL",   "AnzahlLeitungen",   "SystemzahlL",   "SystemklasseL",
        "GesamtLaengeRwL", "AnzahlLeitungenRw", "SystemzahlRWL", "SystemklasseRWL",
        "GesamtLaengeMwL", "AnzahlLeitungenMw", "SystemzahlMwL", "SystemklasseMWL",
        "GesamtLaengeSwL", "AnzahlLeitungenSw", "SystemzahlSWL", "SystemklasseSWL"};
    for (const char* n : sections)
        s.emplace_back(QString::fromLatin1(n), QVariant());
    if (!auswahl) {
        for (const char* n : lines)
            s.emplace_back(QString::fromLatin1(n), QVariant());
    }
    const bool schreiben = (auswahl || !loeschen) && gesamt.laenge > 0;
    // The label belongs to the numbers: set with them, cleared by a deletion, and otherwise left
    // as it is (a run without sections does not erase the label of the manholes' numbers).
    if (loeschen && !auswahl)
        s.emplace_back(QStringLiteral("BewUntersuchung"), QVariant());
    if (!schreiben) {
        if (auswahl)
            s.emplace_back(QStringLiteral("BewUntersuchung"), QVariant());
        return s;
    }
    s.emplace_back(QStringLiteral("BewUntersuchung"), QVariant(bewUntersuchung));
    auto write = [&](const Gruppe& g, const QString& laenge, const QString& anzahl, const QString& zahl,
                     const QString& klasse) {
        const double z = g.summeZahlLaenge / g.laenge;
        setze(s, laenge, QVariant(g.laenge));
        setze(s, anzahl, QVariant(g.anzahl));
        setze(s, zahl, QVariant(z));
        setze(s, klasse, QVariant(bewertung::SystemklasseFromZahl(QVariant(z))));
    };
    write(gesamt, QStringLiteral("GesamtLaenge"), QStringLiteral("AnzahlHaltungen"),
          QStringLiteral("Systemzahl"), QStringLiteral("Systemklasse"));
    for (const auto& [g, suffix] : {std::pair{&mw, "MW"}, std::pair{&rw, "RW"}, std::pair{&sw, "SW"}}) {
        const QString x = QString::fromLatin1(suffix);
        if (g->laenge > 0)
            write(*g, QStringLiteral("GesamtLaenge") + x, QStringLiteral("AnzahlHaltungen") + x,
                  QStringLiteral("Systemzahl") + x, QStringLiteral("Systemklasse") + x);
    }
    if (auswahl)
        return s;
    setze(s, QStringLiteral("GesamtLaengeL"), QVariant(gesamtL.laenge));
    setze(s, QStringLiteral("AnzahlLeitungen"), QVariant(gesamtL.anzahl));
    if (gesamtL.laenge != 0) {
        const double z = gesamtL.summeZahlLaenge / gesamtL.laenge;
        setze(s, QStringLiteral("SystemzahlL"), QVariant(z));
        setze(s, QStringLiteral("SystemklasseL"), QVariant(bewertung::SystemklasseFromZahl(QVariant(z))));
    }
    const std::tuple<const Gruppe*, const char*, const char*> lineGroups[] = {
        {&mwL, "Mw", "MW"}, {&rwL, "Rw", "RW"}, {&swL, "Sw", "SW"}};
    for (const auto& [g, klein, gross] : lineGroups) {
        if (g->laenge > 0)
            write(*g, QStringLiteral("GesamtLaenge%1L").arg(QLatin1String(klein)),
                  QStringLiteral("AnzahlLeitungen%1").arg(QLatin1String(klein)),
                  QStringLiteral("Systemzahl%1L").arg(QLatin1String(g == &mwL ? "Mw" : gross)),
                  QStringLiteral("Systemklasse%1L").arg(QLatin1String(gross)));
    }
    return s;
}

void SchachtSummen06::clear()
{
    gesamt = rw = mw = sw = Gruppe();
}

void SchachtSummen06::add(double zahl, int32_t gruppe)
{
    gesamt.anzahl += 1;
    gesamt.summeZahl += zahl;
    Gruppe* groups[] = {nullptr, &rw, &mw, &sw};
    if (gruppe >= 1 && gruppe <= 3) {
        groups[gruppe]->anzahl += 1;
        groups[gruppe]->summeZahl += zahl;
    }
}

Spaltenwerte SchachtSummen06::spalten(bool loeschen) const
{
    Spaltenwerte s;
    const bool schreiben = !loeschen && gesamt.anzahl > 0;
    auto group = [&](const Gruppe& g, const QString& zahl, const QString& klasse, const QString& anzahl) {
        if (schreiben && g.anzahl > 0) {
            const double z = g.summeZahl / g.anzahl;
            s.emplace_back(zahl, QVariant(z));
            s.emplace_back(klasse, QVariant(bewertung::SystemklasseFromZahl(QVariant(z))));
            s.emplace_back(anzahl, QVariant(g.anzahl));
        } else {
            s.emplace_back(zahl, QVariant());
            s.emplace_back(klasse, QVariant());
            s.emplace_back(anzahl, QVariant());
        }
    };
    group(gesamt, QStringLiteral("SystemzahlS"), QStringLiteral("SystemklasseS"),
          QStringLiteral("AnzahlSchaechte"));
    group(mw, QStringLiteral("SystemzahlMWS"), QStringLiteral("SystemklasseMWS"),
          QStringLiteral("AnzahlSchaechteMW"));
    group(rw, QStringLiteral("SystemzahlRWS"), QStringLiteral("SystemklasseRWS"),
          QStringLiteral("AnzahlSchaechteRW"));
    group(sw, QStringLiteral("SystemzahlSWS"), QStringLiteral("SystemklasseSWS"),
          QStringLiteral("AnzahlSchaechteSW"));
    // The label of the sections' numbers is never erased by the manholes' writer.
    if (schreiben)
        s.emplace_back(QStringLiteral("BewUntersuchung"), QVariant(bewUntersuchung));
    return s;
}

} // namespace bewertung06
