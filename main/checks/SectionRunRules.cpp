/*
 * Judges one inspection run by small rules that each return one catalogue number, or 0 when there
 * is nothing to report. RulesOfVersion hands out the list of rules for a version, and each rule
 * draws what it needs from the SectionRunView it is given. Searches for codes go through
 * indexOfFirst, which turns code texts into ids once and then compares integers along the
 * observations. RunObservations hides whether those observations lie in recordset rows or in a
 * list of values. The rules share no state of their own and do not depend on each other's results.
 */
#include "checks/SectionRunRules.h"
#include "checks/WholeNumber.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

#include <QHash>
#include <QVarLengthArray>

#include <climits>
#include <cmath>
#include <initializer_list>

namespace checks::sectionrun {

namespace {

// The text of a code the rules name, made once for each of their literals (which live as long as
// the program): the rules of every run ask for the same few codes.
const QString& codeText(const char* code)
{
    // The key is the address of the literal, not its characters, so a lookup never compares text.
    // A buffer that is reused or freed must not be passed in. Use the returned reference before
    // the next call, since an insert may move the stored texts.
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
    // Ids the catalogue lacks are dropped here, so 0 never takes part in the comparison below.
    for (const char* code : codes) {
        const int32_t id = run.codeId(codeText(code));
        if (id != 0)
            ids.append(id);
    }
    if (ids.isEmpty())
        return -1;
    // The position in the run decides, not the order of the codes: for {"EH", "IAB"} with IAB at 3
    // and EH at 5 the result is 3.
    const RunObservations& list = run.observations();
    for (qsizetype i = from; i < list.size(); ++i) {
        const std::optional<int32_t> code = list.code(i);
        if (!code)
            continue;
        for (const int32_t id : ids) {
            if (*code == id)
                return int(i);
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

// The same text without regard to case, as the database compares the text columns.
bool sameNoCase(const QString& value, const QString& text)
{
    return value.compare(text, Qt::CaseInsensitive) == 0;
}

// The code id of an observation as the code text is asked for by it (Null: no code).
QVariant codeValue(const RunObservations& list, qsizetype i)
{
    const std::optional<int32_t> code = list.code(i);
    return code ? QVariant(*code) : QVariant();
}

// Looks at the last observation only. The list may belong to another run of the section, while the
// code text still comes from the catalogue of the run passed in. An empty list counts as not
// closed.
bool endsWithHLOrIG(SectionRunView& run, const RunObservations& list)
{
    if (list.isEmpty())
        return false;
    const QString code = run.codeText(codeValue(list, list.size() - 1));
    return code == QLatin1String("HL") || code == QLatin1String("IG");
}

// An observation that carries a continuous-defect mark and its number (neither Null): the starts
// and ends the continuous-defect rules pair, read once for a rule, in the run's order.
struct MarkedObservation {
    QString mark;
    QString number;
};

QList<MarkedObservation> markedObservations(const RunObservations& list)
{
    QList<MarkedObservation> marked;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The number is read first, so an observation without one never has its mark turned into a
        // text.
        std::optional<QString> number = list.markNumber(i);
        if (!number)
            continue;
        std::optional<QString> mark = list.mark(i);
        if (mark)
            marked.append({std::move(*mark), std::move(*number)});
    }
    return marked;
}

} // namespace

} // namespace checks::sectionrun

namespace checks {

RunObservations::RunObservations(QList<RunObservation> values) : m_values(std::move(values)) {}

// A set m_rows makes every accessor read the rows, even when the group is empty; m_values then
// stays unused.
RunObservations::RunObservations(ado::RowGroup rows, const RunColumns& columns)
    : m_rows(std::make_shared<const ado::RowGroup>(std::move(rows))), m_columns(columns)
{
}

qsizetype RunObservations::size() const
{
    return m_rows ? qsizetype(m_rows->size()) : m_values.size();
}

// The index must lie within 0 and size() - 1; it is not checked here. In row mode the first call
// reads the whole code column, and later calls only index into m_codes.
std::optional<int32_t> RunObservations::code(qsizetype i) const
{
    if (m_rows) {
        if (!m_codes) {
            auto codes = std::make_shared<std::vector<int64_t>>();
            codes->reserve(m_rows->size());
            for (const ado::RowView row : *m_rows)
                codes->push_back(row.isNull(m_columns.kuerzelId) ? kNoCode : row.int32(m_columns.kuerzelId));
            m_codes = std::move(codes);
        }
        const int64_t code = (*m_codes)[size_t(i)];
        // kNoCode lies outside the int32 range, so no real id can be mistaken for it and the cast
        // below loses nothing.
        if (code == kNoCode)
            return std::nullopt;
        return int32_t(code);
    }
    const QVariant& v = m_values[i].kuerzelId;
    if (basic::IsNull(v))
        return std::nullopt;
    return wholeNumber(v);
}

// Column and field must name the same value: the column serves row mode, the member pointer serves
// the list of values. Null is tested before the conversion in both, so it stays distinct from 0.
std::optional<double> RunObservations::numberOf(qsizetype i, int column,
                                                const QVariant RunObservation::*field) const
{
    if (m_rows) {
        const ado::RowView row = (*m_rows)[size_t(i)];
        if (row.isNull(column))
            return std::nullopt;
        return row.number(column);
    }
    const QVariant& v = m_values[i].*field;
    if (basic::IsNull(v))
        return std::nullopt;
    return basic::CDbl(v);
}

std::optional<QString> RunObservations::textOf(qsizetype i, int column,
                                               const QVariant RunObservation::*field) const
{
    if (m_rows) {
        const ado::RowView row = (*m_rows)[size_t(i)];
        if (row.isNull(column))
            return std::nullopt;
        return row.text(column);
    }
    const QVariant& v = m_values[i].*field;
    if (basic::IsNull(v))
        return std::nullopt;
    return v.toString();
}

std::optional<double> RunObservations::station(qsizetype i) const
{
    return numberOf(i, m_columns.stationierung, &RunObservation::stationierung);
}

// Adds hours, minutes and seconds as doubles, so fractions survive until the one rounding at the
// end. For 1 h, 2 min, 3 s the total is 3600 + 120 + 3 = 3723, returned without rounding. Callers
// must take -1 as no time code.
int32_t RunObservations::timecodeSeconds(qsizetype i) const
{
    // (a Null part gives no time code before any part is converted)
    double total = 0;
    if (m_rows) {
        const ado::RowView row = (*m_rows)[size_t(i)];
        if (row.isNull(m_columns.tmcStd) || row.isNull(m_columns.tmcMin) || row.isNull(m_columns.tmcSec))
            return -1;
        total = row.number(m_columns.tmcStd) * 3600.0 + row.number(m_columns.tmcMin) * 60.0 +
                row.number(m_columns.tmcSec);
    } else {
        const RunObservation& o = m_values[i];
        if (basic::IsNull(o.tmcStd) || basic::IsNull(o.tmcMin) || basic::IsNull(o.tmcSec))
            return -1;
        total = basic::CDbl(o.tmcStd) * 3600.0 + basic::CDbl(o.tmcMin) * 60.0 + basic::CDbl(o.tmcSec);
    }
    // a whole number of seconds (as time codes are) is what rounding it gives
    if (total == std::trunc(total) && total >= double(INT32_MIN) && total <= double(INT32_MAX))
        return int32_t(total);
    // Reached by a total with a fraction or one outside the int32 range; 3722.5, for example, is
    // rounded to the even 3722.
    return basic::CLng(QVariant(basic::Round(total)));
}

std::optional<QString> RunObservations::mark(qsizetype i) const
{
    return textOf(i, m_columns.streckenschaden, &RunObservation::streckenschaden);
}

std::optional<QString> RunObservations::markNumber(qsizetype i) const
{
    return textOf(i, m_columns.streckenschadenNr, &RunObservation::streckenschadenNr);
}

} // namespace checks

namespace checks::sectionrun {

bool HasCode(const RunObservation& observation, int32_t codeId)
{
    return codeId != 0 && !basic::IsNull(observation.kuerzelId) &&
           wholeNumber(observation.kuerzelId) == codeId;
}

int32_t GetTimecodeSekunden(const RunObservation& observation)
{
    // Wraps the observation in a list of one, so that the time code is calculated in a single
    // place.
    return RunObservations(QList<RunObservation>{observation}).timecodeSeconds(0);
}

int16_t CheckHA(SectionRunView& run)
{
    const RunObservations& list = run.observations();
    // An empty run, or one whose first observation has no code, passes before any switch is asked.
    if (list.isEmpty() || !list.code(0))
        return 0;
    int32_t number = fqErrKuerzelIDNr1;
    if (run.codeText(codeValue(list, 0)) == QLatin1String("HA")) {
        const std::optional<double> station = list.station(0);
        // A negative station passes as well; a Null station falls through and is reported like one
        // above 0.
        if (station && *station <= 0.0)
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
    // Only the first PA counts, and its station must be exactly 0: -0.5 is reported here, though
    // CheckHA would accept it.
    const std::optional<double> station = run.observations().station(at);
    if (station && *station == 0.0)
        return 0;
    return ifOn(run, fqErrStatBeiPA);
}

int16_t CheckPE(SectionRunView& run)
{
    if (!run.switchOn(fqErrPEvorh))
        return 0;
    // A run without observations holds none of these codes and is therefore reported.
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
    // The search starts at the first IAB, so a code before it does not count: with IG at 2 and IAB
    // at 5 and nothing after, the run is reported.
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
    // The rule tests the version itself, so a direct call for a run of another version gives 0.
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
    // The run's own end is tested first; the section's other runs are read only when it does not
    // close with HL or IG.
    if (endsWithHLOrIG(run, run.observations()))
        return 0;
    const QList<int32_t> runs = run.sectionRuns();
    if (runs.size() == 1)
        return fqErrHLvorh;
    // With more than two runs there is no single opposite run to look at, so the rule does not
    // report.
    if (runs.size() != 2)
        return 0;
    // The list may hold this run in either place: for ids 7 and 9 and this run 7, the first entry
    // is itself and 9 is taken.
    const int32_t other = runs[0] != run.runId() ? runs[0] : runs[1];
    return endsWithHLOrIG(run, run.observationsOf(other)) ? int16_t(0) : int16_t(fqErrHLvorh);
}

// Decides between two numbers with separate switches, so it stops early only when both are off.
// The codes are searched in the whole run, not just after IAB as in CheckNachIAB.
int16_t CheckGegenseiteAbbruch(SectionRunView& run)
{
    const bool on250 = run.switchOn(fqErrGegenseiteNichtVorh);
    const bool on281 = run.switchOn(fqErrGegenseiteVorhObwohl);
    if (!on250 && !on281)
        return 0;
    if (!hasAny(run, {"IAB"}))
        return 0;
    // One of these four codes outweighs IG: a run holding both IG and IA is treated as final and
    // can only give fqErrGegenseiteVorhObwohl.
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
    // IAB with IG alone and one run reports the missing second run; IAB with IA and two runs
    // reports the surplus one. Other counts, such as three runs, pass.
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
    // Only a count of exactly one is reported.
    return run.sectionRuns().size() == 1 ? int16_t(fqErrGegenseiteGE) : int16_t(0);
}

int16_t CheckUntersuchungslaenge(SectionRunView& run)
{
    if (!run.switchOn(fqErrILaengeOK))
        return 0;
    const QVariant length = run.unterLaenge();
    if (basic::IsNull(length))
        return 0;
    const RunObservations& list = run.observations();
    const int start = indexOfFirst(run, {"HA"});
    const std::optional<double> startStation = start >= 0 ? list.station(start) : std::nullopt;
    if (!startStation)
        return 0;
    const int end = indexOfFirst(run, {"EH", "IAB", "GE", "GEN"});
    // A run without an end code gets station 0.0 and so leaves by the same test as an end code
    // standing at 0. A Null station at the end code also ends the rule without a report.
    const std::optional<double> endAt = end >= 0 ? list.station(end) : std::optional<double>(0.0);
    if (!endAt)
        return 0;
    const double endStation = *endAt;
    if (endStation == 0.0)
        return 0;
    // With HA at 0.0 and the end at 32.456 the distance rounds to 32.46: an entered length of
    // 32.46 passes, 32.4 is reported.
    const double distance = endStation - *startStation;
    const double entered = basic::CDbl(length);
    if (entered == distance)
        return 0; // (the same number rounds alike)
    // (a whole number is what rounding it to two decimals gives)
    const auto rounded = [](double x) { return x == std::trunc(x) ? x : basic::Round(x, 2); };
    return rounded(entered) != rounded(distance) ? int16_t(fqErrILaengeOK) : int16_t(0);
}

int16_t CheckFahrgeschwindigkeit(SectionRunView& run)
{
    if (!run.switchOn(fqErrVelOK))
        return 0;
    const RunObservations& list = run.observations();
    const int start = indexOfFirst(run, {"HA"});
    if (start < 0)
        return 0;
    const int32_t t0 = list.timecodeSeconds(start);
    const std::optional<double> startStation = list.station(start);
    // Covers both the -1 of a missing time code and a time code of 0; neither gives a usable
    // start.
    if (!startStation || t0 <= 0)
        return 0;
    const int end = indexOfFirst(run, {"EH", "IAB", "GE", "GEN"});
    if (end < 0)
        return 0;
    const int32_t t1 = list.timecodeSeconds(end);
    const std::optional<double> endStation = list.station(end);
    if (!endStation || t1 <= 0)
        return 0;
    const double s0 = *startStation;
    const double s1 = *endStation;
    // Stations are in metres, hence the factor 100 for cm/s. From 0.0 to 30.0 in 200 s gives 3000
    // / 200 = 15.0, which still passes; in 150 s it gives 20.0 and is reported. Equal time codes
    // count as speed 0, which avoids a division by zero.
    const double speed = t1 == t0 ? 0.0 : (s1 - s0) * 100.0 / double(t1 - t0);
    return speed > 15.0 ? int16_t(fqErrVelOK) : int16_t(0);
}

int16_t CheckStreckenschadenEnde(SectionRunView& run)
{
    if (!run.switchOn(fqErrNZ14HL))
        return 0;
    // Collected once, because the loops below go through the list again for each start.
    const QList<MarkedObservation> marked = markedObservations(run.observations());
    for (const MarkedObservation& start : marked) {
        if (start.mark != QLatin1String("A"))
            continue;
        // An end of the run with this number; the columns compare as the database compares them
        // (without regard to case), and the end may stand before or after its start.
        bool found = false;
        // A matching end is not used up: two starts numbered 1 are both satisfied by one end
        // numbered 1.
        for (const MarkedObservation& end : marked) {
            if (sameNoCase(end.mark, QStringLiteral("E")) && sameNoCase(end.number, start.number)) {
                found = true;
                break;
            }
        }
        // The first start without an end settles the result, so several open starts still give one
        // report.
        if (!found)
            return fqErrNZ14HL;
    }
    return 0;
}

int16_t CheckStreckenschadenAnfang(SectionRunView& run)
{
    if (!run.switchOn(fqErrSchadenFalsch))
        return 0;
    // The mirror of CheckStreckenschadenEnde: with a start 1 and ends 1 and 2, end 1 finds its
    // start and end 2 causes the report. Observations without a number are already left out and
    // are never reported.
    const QList<MarkedObservation> marked = markedObservations(run.observations());
    for (const MarkedObservation& end : marked) {
        if (end.mark != QLatin1String("E"))
            continue;
        bool found = false;
        for (const MarkedObservation& start : marked) {
            if (start.mark == QLatin1String("A") && start.number == end.number) {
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
    // Versions 1 and 2 can share one list because the rules name codes by text and the view
    // resolves them in the catalogue of the run's version.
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
    // Both rules return 0 for any version but 3, so adding them to the list above would have no
    // effect.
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
