// The record check of one section observation: the code-validity rule that gates all others, the
// rules of the version in their order, the findings array, the logging and the record status; and
// the field check of the columns an edit has just changed.
#include "checks/SectionRecordRules.h"
#include "checks/SectionRules.h"
#include "checks/WholeNumber.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

#include <algorithm>
#include <array>

namespace checks {

namespace sectionrecord {

namespace {

// The findings array of a record check holds the entries 0 to 14.
constexpr int kFindings = 15;

const QString kKuerzelID = QStringLiteral("KuerzelID");

constexpr std::array<RecordRuleEntry, 6> kRules96{{
    {"CheckKuerzel", CheckKuerzel},
    {"CheckNumZusatz", CheckNumZusatz},
    {"CheckBildMedium", CheckBildMedium},
    {"CheckBildDatei", CheckBildDatei},
    {"CheckStationierung", CheckStationierungRule},
    {"CheckStreckenschaden", CheckStreckenschaden},
}};

constexpr std::array<RecordRuleEntry, 10> kRules01{{
    {"CheckKuerzel", CheckKuerzel},
    {"CheckNumZusatz01", CheckNumZusatz01},
    {"CheckKommentarNachKuerzel", CheckKommentarNachKuerzel},
    {"CheckRissStrSchaden", CheckRissStrSchaden},
    {"CheckPlNachStrschadenR", CheckPlNachStrschadenR},
    {"CheckTmcVorhanden", CheckTmcVorhanden},
    {"CheckBildMedium", CheckBildMedium},
    {"CheckBildDatei", CheckBildDatei},
    {"CheckStationierung", CheckStationierungRule},
    {"CheckStreckenschaden", CheckStreckenschaden},
}};

constexpr std::array<RecordRuleEntry, 11> kRules06{{
    {"CheckKuerzel", CheckKuerzel},
    {"CheckNumZusatz06", CheckNumZusatz06},
    {"CheckNumZusatz2", CheckNumZusatz2},
    {"CheckGrundAbbruch", CheckGrundAbbruch},
    {"CheckTimecode", CheckTimecode},
    {"CheckErgBAXZ", CheckErgBAXZ},
    {"CheckBildMedium06", CheckBildMedium06},
    {"CheckBezSanierung", CheckBezSanierung},
    {"CheckBildDatei", CheckBildDatei},
    {"CheckStationierung", CheckStationierungRule},
    {"CheckStreckenschaden", CheckStreckenschaden},
}};

// The time-code columns of ISYBAU 96/2001: the time code present, then the photo file.
int16_t CheckTmcVorhandenUndBild(SectionObservationView& obs)
{
    const int16_t result = CheckTmcVorhanden(obs);
    return result > 0 ? result : CheckBildDatei(obs);
}

// The time-code columns of ISYBAU 2006: the time code against the run, then the photo file.
int16_t CheckTimecodeUndBild(SectionObservationView& obs)
{
    const int16_t result = CheckTimecode(obs);
    return result > 0 ? result : CheckBildDatei(obs);
}

bool isTmcColumn(const QString& column)
{
    return column == QLatin1String("TmcStd") || column == QLatin1String("TmcMin") ||
           column == QLatin1String("TmcSec");
}

bool holdsRows(TabInspektion& insp)
{
    const ado::RecordsetPtr rs = insp.Recordset();
    return !(rs->bof() && rs->eof());
}

bool onRow(TabInspektion& insp)
{
    const ado::RecordsetPtr rs = insp.Recordset();
    return !rs->bof() && !rs->eof();
}

// The record status of the current row (not saved); nothing when the recordset stands on no row.
// A status that is already stored is not written again: the row then gets no pending change, and
// the observation snapshots of the run rules stay valid.
void writeDatensatzOK(TabInspektion& insp, bool ok)
{
    if (!onRow(insp))
        return;
    const ado::RecordsetPtr rs = insp.Recordset();
    const QVariant stored = rs->value(QStringLiteral("DatensatzOK"));
    if (!basic::IsNull(stored) && basic::CBool(stored) == ok)
        return;
    rs->setValue(QStringLiteral("DatensatzOK"), ok);
}

} // namespace

bool IsUndefKuerzel(const QVariant& varId)
{
    if (basic::IsNull(varId))
        return true;
    const int32_t id = wholeNumber(varId);
    return id == kUndefKuerzel96 || id == kUndefKuerzel01 || id == kUndefKuerzel06;
}

QString UndefKuerzelTextOf(const QVariant& bemerkung)
{
    if (basic::IsNull(bemerkung))
        return QString();
    QString remark = bemerkung.toString();
    if (!remark.contains(kUndefKuerzelPrefix, Qt::CaseSensitive))
        return QString();
    remark.remove(kUndefKuerzelPrefix, Qt::CaseSensitive);
    // A comment of the file follows the code after "; "
    const qsizetype comment = remark.indexOf(QStringLiteral("; "));
    if (comment >= 0)
        remark.truncate(comment);
    return basic::Trim(remark);
}

QString GetUndefKuerzelText(int32_t lId)
{
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE Id = ?"), QVariantList{lId});
    QString text;
    if (!(q->bof() && q->eof()))
        text = UndefKuerzelTextOf(q->value(QStringLiteral("Bemerkung")));
    q->close();
    return text;
}

int16_t CheckKuerzel(SectionObservationView& obs)
{
    return IsUndefKuerzel(obs.value(kKuerzelID)) ? int16_t(fqErrKuerzelIDZul) : int16_t(0);
}

int16_t CheckNone(SectionObservationView&)
{
    return 0;
}

int16_t CheckStationierungRule(SectionObservationView& obs)
{
    return obs.isNull(QStringLiteral("Stationierung")) ? int16_t(fqErrStation) : int16_t(0);
}

std::span<const RecordRuleEntry> recordRules(int32_t fqIBVersion)
{
    switch (fqIBVersion) {
    case 2:
        return kRules01;
    case 3:
        return kRules06;
    default:
        return kRules96;
    }
}

RecordRule fieldRule(const QString& column, int32_t fqIBVersion)
{
    if (fqIBVersion == 1 || fqIBVersion == 2) {
        if (column == QLatin1String("Stationierung"))
            return CheckStationierungRule;
        if (column == kKuerzelID)
            return CheckKuerzel;
        if (column == QLatin1String("NumZusatz1"))
            return fqIBVersion == 2 ? CheckNumZusatz01 : CheckNumZusatz;
        if (column == QLatin1String("NumZusatz2"))
            return CheckNumZusatz2;
        if (isTmcColumn(column))
            return CheckTmcVorhandenUndBild;
        if (column == QLatin1String("BildMedium"))
            return CheckNone;
        if (column == QLatin1String("BildDatei"))
            return CheckBildDatei;
        return nullptr;
    }
    if (column == kKuerzelID)
        return CheckKuerzel;
    if (column == QLatin1String("GrundAbbruch"))
        return CheckGrundAbbruch;
    if (column == QLatin1String("ArtPosition"))
        return CheckTimecode;
    if (isTmcColumn(column))
        return CheckTimecodeUndBild;
    if (column == QLatin1String("BezSanierung"))
        return CheckBezSanierung;
    return nullptr;
}

int16_t fieldWithoutRule(int32_t fqIBVersion)
{
    return (fqIBVersion == 1 || fqIBVersion == 2) ? int16_t(-1) : int16_t(0);
}

} // namespace sectionrecord

using namespace sectionrecord;

int16_t checkObservation(SectionObservationView& view, int32_t id, int32_t fqIBVersion, bool bLogRequ,
                         FehlerArray& iArrFehler, bool savedRow)
{
    // (an array of the size already, as a run's check passes for each of its observations, is
    // cleared where it is)
    if (iArrFehler.size() == kFindings)
        iArrFehler.fill(0);
    else
        iArrFehler = FehlerArray(kFindings, 0);
    int16_t count = 0;
    iArrFehler[0] = CheckKuerzel(view);
    if (iArrFehler[0] > 0) {
        count = 1;
        if (bLogRequ)
            ErrorLogger::instance().LogCheckError(
                iArrFehler[0], TabNr::Inspektion, id,
                QVariant(QVariantList{savedRow ? UndefKuerzelTextOf(view.value(QStringLiteral("Bemerkung")))
                                               : GetUndefKuerzelText(id)}));
    } else {
        const std::span<const RecordRuleEntry> rules = recordRules(fqIBVersion);
        for (size_t k = 1; k < rules.size(); ++k) {
            const int16_t result = rules[k].rule(view);
            iArrFehler[int(k)] = result > 0 ? result : int16_t(0);
            if (result > 0) {
                ++count;
                if (bLogRequ)
                    ErrorLogger::instance().LogCheckError(result, TabNr::Inspektion, id);
            }
        }
    }
    return count;
}

int16_t inspektionCheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                              VerdictSink* fqBool, int32_t fqIBVersion)
{
    // A fresh array on every call: a dialog never shows the findings of the record checked before.
    iArrFehler = FehlerArray(kFindings, 0);
    inspektion.setIBVersion(fqIBVersion);
    if (!holdsRows(inspektion))
        return 0;

    const int32_t id = basic::CLng(inspektion.Value(QStringLiteral("Id")));
    RecordObservationView view(inspektion);
    const int16_t count = checkObservation(view, id, fqIBVersion, bLogRequ, iArrFehler, false);

    const bool ok = count == 0;
    writeDatensatzOK(inspektion, ok);
    if (fqBool)
        fqBool->setValue(ok);
    return count;
}

int16_t inspektionCheckFields(TabInspektion& inspektion, int32_t cFields, const ado::FieldList& Fields,
                              FehlerArray& Fehler, VerdictSink* fqBool, int32_t fqIBVersion)
{
    Fehler = FehlerArray(Fields.size(), 0);
    inspektion.setIBVersion(fqIBVersion);

    // Fields beyond those handed over are not there to be checked.
    const int32_t n = std::min<int32_t>(cFields, int32_t(Fields.size()));
    int16_t fieldCount = 0;
    RecordObservationView view(inspektion);
    for (int32_t i = 0; i < n; ++i) {
        Fehler[i] = 0;
        const RecordRule rule = fieldRule(Fields.at(i).name(), fqIBVersion);
        Fehler[i] = rule ? rule(view) : fieldWithoutRule(fqIBVersion);
        if (Fehler[i] > 0)
            ++fieldCount;
    }

    int16_t recordCount = fieldCount;
    if (fieldCount == 0) {
        // The record check sets the status itself (into DatensatzOK and, when given, the control).
        FehlerArray findings;
        recordCount = inspektionCheckRecord(inspektion, findings, false, fqBool, fqIBVersion);
    }
    const bool ok = recordCount == 0;
    if (fqBool)
        fqBool->setValue(ok);
    else
        writeDatensatzOK(inspektion, ok);
    return fieldCount;
}

} // namespace checks
