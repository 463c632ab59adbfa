#include "checks/SectionRunRules.h"
#include "checks/WholeNumber.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

#include <QHash>
#include <QVarLengthArray>

#include <initializer_list>

namespace checks::sectionrun {

namespace {

// The text of a code the rules name, made once for each of their literals (which live as long as
// the program): the rules of every run ask for the same few codes.
const QString& codeText(const char* code)
{
    thread_local QHash<const char*, QString> texts;
    auto it = texts.constFind(code);
    if (it == texts.constEnd())
        it = texts.insert(code, QString::fromLatin1(code));
    return it.value();
}

// The first observation (in list order) that carries one of the codes; -1 when none does.
int indexOfFirst(SectionRunView& run, std::initializer_list<const char*> codes, int from = 0)
{
    // The ids the catalogue has (0: no such code, which no observation has); each observation's
    // code is read once, as HasCode reads it.
    QVarLengthArray<int32_t, 8> ids;
    for (const char* code : codes) {
        const int32_t id = run.codeId(codeText(code));
        if (id != 0)
            ids.append(id);
    }
    if (ids.isEmpty())
        return -1;
    const QList<RunObservation>& list = run.observations();
    for (int i = from; i < list.size(); ++i) {
        const QVariant& kuerzelId = list[i].kuerzelId;
        if (basic::IsNull(kuerzelId))
            continue;
        const int32_t code = wholeNumber(kuerzelId);
        for (const int32_t id : ids) {
            if (code == id)
                return i;
        }
    }
    return -1;
}

bool hasAny(SectionRunView& run, std::initializer_list<const char*> codes, int from = 0)
{
    return indexOfFirst(run, codes, from) >= 0;
}

// A number when it is switched on, else 0.
int16_t ifOn(SectionRunView& run, int32_t number)
{
    return run.switchOn(number) ? int16_t(number) : int16_t(0);
}

bool isText(const QVariant& value, const QString& text)
{
    return !basic::IsNull(value) && value.toString() == text;
}

// The same text without regard to case, as the database compares the text columns.
bool isTextNoCase(const QVariant& value, const QString& text)
{
    return !basic::IsNull(value) && value.toString().compare(text, Qt::CaseInsensitive) == 0;
}

bool endsWithHLOrIG(SectionRunView& run, const QList<RunObservation>& list)
{
    if (list.isEmpty())
        return false;
    const QString code = run.codeText(list.last().kuerzelId);
    return code == QLatin1String("HL") || code == QLatin1String("IG");
}

} // namespace

bool HasCode(const RunObservation& observation, int32_t codeId)
{
    return codeId != 0 && !basic::IsNull(observation.kuerzelId) &&
           wholeNumber(observation.kuerzelId) == codeId;
}

int32_t GetTimecodeSekunden(const RunObservation& observation)
{
    if (basic::IsNull(observation.tmcStd) || basic::IsNull(observation.tmcMin) ||
        basic::IsNull(observation.tmcSec))
        return -1;
    const double seconds = basic::CDbl(observation.tmcStd) * 3600.0 + basic::CDbl(observation.tmcMin) * 60.0 +
                           basic::CDbl(observation.tmcSec);
    return basic::CLng(QVariant(basic::Round(seconds)));
}

int16_t CheckHA(SectionRunView& run)
{
    const QList<RunObservation>& list = run.observations();
    if (list.isEmpty() || basic::IsNull(list.first().kuerzelId))
        return 0;
    const RunObservation& first = list.first();
    int32_t number = fqErrKuerzelIDNr1;
    if (run.codeText(first.kuerzelId) == QLatin1String("HA")) {
        if (!basic::IsNull(first.stationierung) && basic::CDbl(first.stationierung) <= 0.0)
            return 0;
        number = fqErrStatBeiHA;
    }
    return ifOn(run, number);
}

int16_t CheckPA(SectionRunView& run)
{
    const int at = indexOfFirst(run, {"PA"});
    if (at < 0)
        return ifOn(run, fqErrPAvorh);
    const QVariant& station = run.observations()[at].stationierung;
    if (!basic::IsNull(station) && basic::CDbl(station) == 0.0)
        return 0;
    return ifOn(run, fqErrStatBeiPA);
}

int16_t CheckPE(SectionRunView& run)
{
    if (!run.switchOn(fqErrPEvorh))
        return 0;
    return hasAny(run, {"PE", "IAB", "GE", "GEN"}) ? int16_t(0) : int16_t(fqErrPEvorh);
}

int16_t CheckEndeKuerzel(SectionRunView& run)
{
    if (!run.switchOn(fqErrPlus1Stk))
        return 0;
    return hasAny(run, {"IAB", "EH", "GE", "GEN"}) ? int16_t(0) : int16_t(fqErrPlus1Stk);
}

int16_t CheckNachIAB(SectionRunView& run)
{
    if (!run.switchOn(fqErrPlus2Stk))
        return 0;
    const int iab = indexOfFirst(run, {"IAB"});
    if (iab < 0)
        return 0;
    return hasAny(run, {"IG", "IGN", "IA", "IR", "IS"}, iab) ? int16_t(0) : int16_t(fqErrPlus2Stk);
}

int16_t CheckBCDXP(SectionRunView& run)
{
    if (run.version() != 3)
        return 0;
    return hasAny(run, {"BCD-XP"}) ? int16_t(0) : int16_t(fqErrBDCXPfehlt);
}

int16_t CheckSchlussKode(SectionRunView& run)
{
    if (run.version() != 3)
        return 0;
    for (const char* code : {"BCE-XP", "BDC-Y", "BDC-Z"}) {
        if (hasAny(run, {code}))
            return 0;
    }
    return fqErrSchlussKodefehlt;
}

int16_t CheckHL(SectionRunView& run)
{
    if (!run.switchOn(fqErrHLvorh))
        return 0;
    if (endsWithHLOrIG(run, run.observations()))
        return 0;
    const QList<int32_t> runs = run.sectionRuns();
    if (runs.size() == 1)
        return fqErrHLvorh;
    if (runs.size() != 2)
        return 0;
    const int32_t other = runs[0] != run.runId() ? runs[0] : runs[1];
    return endsWithHLOrIG(run, run.observationsOf(other)) ? int16_t(0) : int16_t(fqErrHLvorh);
}

int16_t CheckGegenseiteAbbruch(SectionRunView& run)
{
    const bool on250 = run.switchOn(fqErrGegenseiteNichtVorh);
    const bool on281 = run.switchOn(fqErrGegenseiteVorhObwohl);
    if (!on250 && !on281)
        return 0;
    if (!hasAny(run, {"IAB"}))
        return 0;
    bool final = false;
    for (const char* code : {"IA", "IS", "IR", "IGN"}) {
        if (hasAny(run, {code})) {
            final = true;
            break;
        }
    }
    if (!final && !hasAny(run, {"IG"}))
        return 0;
    const qsizetype runs = run.sectionRuns().size();
    if (runs == 1 && !final)
        return on250 ? int16_t(fqErrGegenseiteNichtVorh) : int16_t(0);
    if (runs == 2 && final)
        return on281 ? int16_t(fqErrGegenseiteVorhObwohl) : int16_t(0);
    return 0;
}

int16_t CheckGegenseiteGE(SectionRunView& run)
{
    if (!run.switchOn(fqErrGegenseiteGE))
        return 0;
    if (!hasAny(run, {"GE"}) && !hasAny(run, {"GEN"}))
        return 0;
    return run.sectionRuns().size() == 1 ? int16_t(fqErrGegenseiteGE) : int16_t(0);
}

int16_t CheckUntersuchungslaenge(SectionRunView& run)
{
    if (!run.switchOn(fqErrILaengeOK))
        return 0;
    const QVariant length = run.unterLaenge();
    if (basic::IsNull(length))
        return 0;
    const QList<RunObservation>& list = run.observations();
    const int start = indexOfFirst(run, {"HA"});
    if (start < 0 || basic::IsNull(list[start].stationierung))
        return 0;
    const int end = indexOfFirst(run, {"EH", "IAB", "GE", "GEN"});
    if (end >= 0 && basic::IsNull(list[end].stationierung))
        return 0;
    const double endStation = end >= 0 ? basic::CDbl(list[end].stationierung) : 0.0;
    if (endStation == 0.0)
        return 0;
    const double distance = endStation - basic::CDbl(list[start].stationierung);
    return basic::Round(basic::CDbl(length), 2) != basic::Round(distance, 2) ? int16_t(fqErrILaengeOK)
                                                                             : int16_t(0);
}

int16_t CheckFahrgeschwindigkeit(SectionRunView& run)
{
    if (!run.switchOn(fqErrVelOK))
        return 0;
    const QList<RunObservation>& list = run.observations();
    const int start = indexOfFirst(run, {"HA"});
    if (start < 0)
        return 0;
    const int32_t t0 = GetTimecodeSekunden(list[start]);
    if (basic::IsNull(list[start].stationierung) || t0 <= 0)
        return 0;
    const int end = indexOfFirst(run, {"EH", "IAB", "GE", "GEN"});
    if (end < 0)
        return 0;
    const int32_t t1 = GetTimecodeSekunden(list[end]);
    if (basic::IsNull(list[end].stationierung) || t1 <= 0)
        return 0;
    const double s0 = basic::CDbl(list[start].stationierung);
    const double s1 = basic::CDbl(list[end].stationierung);
    const double speed = t1 == t0 ? 0.0 : (s1 - s0) * 100.0 / double(t1 - t0);
    return speed > 15.0 ? int16_t(fqErrVelOK) : int16_t(0);
}

int16_t CheckStreckenschadenEnde(SectionRunView& run)
{
    if (!run.switchOn(fqErrNZ14HL))
        return 0;
    const QList<RunObservation>& list = run.observations();
    for (const RunObservation& start : list) {
        if (!isText(start.streckenschaden, QStringLiteral("A")) || basic::IsNull(start.streckenschadenNr))
            continue;
        // An end of the run with this number; the columns compare as the database compares them
        // (without regard to case), and the end may stand before or after its start.
        const QString number = start.streckenschadenNr.toString();
        bool found = false;
        for (const RunObservation& end : list) {
            if (isTextNoCase(end.streckenschaden, QStringLiteral("E")) &&
                isTextNoCase(end.streckenschadenNr, number)) {
                found = true;
                break;
            }
        }
        if (!found)
            return fqErrNZ14HL;
    }
    return 0;
}

int16_t CheckStreckenschadenAnfang(SectionRunView& run)
{
    if (!run.switchOn(fqErrSchadenFalsch))
        return 0;
    const QList<RunObservation>& list = run.observations();
    for (const RunObservation& end : list) {
        if (!isText(end.streckenschaden, QStringLiteral("E")) || basic::IsNull(end.streckenschadenNr))
            continue;
        const QString number = end.streckenschadenNr.toString();
        bool found = false;
        for (const RunObservation& start : list) {
            if (isText(start.streckenschaden, QStringLiteral("A")) &&
                isText(start.streckenschadenNr, number)) {
                found = true;
                break;
            }
        }
        if (!found)
            return fqErrSchadenFalsch;
    }
    return 0;
}

QList<NamedRunRule> RulesOfVersion(int32_t version)
{
    switch (version) {
    case 1:
    case 2:
        return {
            {"CheckHA", &CheckHA},
            {"CheckPA", &CheckPA},
            {"CheckPE", &CheckPE},
            {"CheckEndeKuerzel", &CheckEndeKuerzel},
            {"CheckNachIAB", &CheckNachIAB},
            {"CheckHL", &CheckHL},
            {"CheckGegenseiteAbbruch", &CheckGegenseiteAbbruch},
            {"CheckGegenseiteGE", &CheckGegenseiteGE},
            {"CheckUntersuchungslaenge", &CheckUntersuchungslaenge},
            {"CheckFahrgeschwindigkeit", &CheckFahrgeschwindigkeit},
            {"CheckStreckenschadenEnde", &CheckStreckenschadenEnde},
            {"CheckStreckenschadenAnfang", &CheckStreckenschadenAnfang},
        };
    case 3:
        return {
            {"CheckBCDXP", &CheckBCDXP},
            {"CheckSchlussKode", &CheckSchlussKode},
        };
    default:
        return {};
    }
}

} // namespace checks::sectionrun
