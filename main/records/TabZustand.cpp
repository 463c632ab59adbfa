/*
 * Adds, deletes, finds and checks the inspection runs of a section. The check methods take the
 * ISYBAU version from their caller and keep it in m_version, where the tape rule reads it, so it
 * has to be set before that rule runs. CheckRecord applies the four rules to one row; Check adds
 * the save or cancel, checkTabelle the loop over the rows, and CheckFields can bring in the
 * observations of the run through the TabInspektion object owned here.
 */
#include "TabZustand.h"

#include "InspektionRules.h"
#include "TabInspektion.h"
#include "TabUHaltung.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

using namespace records;

TabZustand::TabZustand() : RecordFrame(Klasse::Zustand), m_inspektion(std::make_unique<TabInspektion>()) {}

// Defined here because the header only declares TabInspektion, and unique_ptr needs the complete
// type to delete it.
TabZustand::~TabZustand() = default;

void TabZustand::AddNew()
{
    StartNewRow();
}

bool TabZustand::Delete(int32_t lID, bool bDeleteHaltung)
{
    // The callback deletes the section in place of its last run. It also hands back the section's
    // recordset, fetched before the local parent object goes out of scope.
    return DeleteRun(lID, bDeleteHaltung, QStringLiteral("UHaltungID"),
                     [](int32_t parentId, ado::RecordsetPtr& parentRs) {
                         TabUHaltung parent;
                         const bool deleted = parent.Delete(parentId);
                         parentRs = parent.Recordset();
                         return deleted;
                     });
}

bool TabZustand::IstInspRichtungVorhanden(int32_t lHaltungId, const QVariant& varInspRichtung)
{
    ado::Recordset& r = rs();
    if (isEmpty())
        return false;
    FilterGuard filter(m_rs);
    // A Null direction is searched for as an empty text.
    r.setFilter(QStringLiteral("UHaltungID=") + QString::number(lHaltungId) +
                QStringLiteral(" AND InspRichtung=") +
                Quoted(basic::IsNull(varInspRichtung) ? QString() : varInspRichtung.toString()));
    if (r.bof() && r.eof())
        return false;
    // The Id is noted while the narrow filter still shows the run; the caller's filter is put back
    // before the search, so that the cursor ends up on the run within the caller's own rows.
    const int32_t id = basic::CLng(r.value(QStringLiteral("Id")));
    filter.restore();
    r.find(QStringLiteral("Id = ") + QString::number(id));
    return true;
}

int16_t TabZustand::checkVKassetteNr()
{
    if (!PruefStatus(fqErrVKNr))
        return 0;
    const QVariant v = Value(QStringLiteral("VKassetteNr"));
    if (basic::IsNull(v) || v.toString().isEmpty())
        return fqErrVKNr;
    // For versions 1 and 2 "123" passes and "1234" is too long; other values, including the
    // initial 0, set no limit. Switching off the rule for the missing number switches off this one
    // too.
    if ((m_version == 1 || m_version == 2) && basic::CharCount(v.toString()) > 3)
        return fqErrVKNrLength;
    return 0;
}

int16_t TabZustand::checkInspRichtung()
{
    const QVariant v = Value(QStringLiteral("InspRichtung"));
    if (basic::IsNull(v))
        return fqErrInRiZul;
    const QString richtung = v.toString();
    if (richtung != QLatin1String("O") && richtung != QLatin1String("U"))
        return fqErrInRiZul;
    return 0;
}

int16_t TabZustand::checkUnterLaenge()
{
    const QVariant v = Value(QStringLiteral("UnterLaenge"));
    // Only the form is tested: zero and negative lengths pass.
    if (basic::IsNull(v) || !basic::IsNumeric(v))
        return fqErrUnterLaenge;
    return 0;
}

int16_t TabZustand::checkUntersuchungstagID()
{
    if (!PruefStatus(fqErrHaltungUTagIdFehlt))
        return 0;
    const QVariant v = Value(QStringLiteral("UntersuchungstagID"));
    // An id of 0 counts as missing, like Null and an empty text. IsNumeric comes first so that
    // CDbl is not given a text it cannot convert.
    if (basic::IsNull(v) || v.toString().isEmpty() || (basic::IsNumeric(v) && basic::CDbl(v) == 0))
        return fqErrHaltungUTagIdFehlt;
    return 0;
}

int16_t TabZustand::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                                int32_t fqIBVersion)
{
    // Set before the rules run, since checkVKassetteNr takes its length limit from it.
    m_version = fqIBVersion;
    ado::Recordset& r = rs();
    if (r.eof() || r.bof()) {
        if (isEmpty()) {
            ResetFindings(iArrFehler);
            return 0;
        }
        // This moves the caller's cursor, and it stays on the first row afterwards. The Id is read
        // only after the move, so that log entries name the row really checked.
        r.moveFirst();
    }
    const int32_t id = basic::CLng(Id());
    ResetFindings(iArrFehler);
    int16_t count = 0;
    // Takes two codes because the findings array and the log can differ: a wrong direction is
    // stored as fqErrInRiZul but logged as fqErrInRiVorh.
    const auto run = [&](int k, int16_t result, int16_t logged) {
        iArrFehler[k] = result;
        if (result > 0) {
            ++count;
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(logged, id);
        }
    };
    const int16_t tape = checkVKassetteNr();
    run(0, tape, tape);
    run(1, checkInspRichtung(), fqErrInRiVorh);
    const int16_t length = checkUnterLaenge();
    run(2, length, length);
    const int16_t day = checkUntersuchungstagID();
    run(3, day, day);
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabZustand::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                VerdictSink* fqBool, bool bCheckByZustand, int32_t fqIBVersion)
{
    Fehler = FehlerArray(Fields.size(), 0);
    m_version = fqIBVersion;
    int32_t count = 0;
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i) {
        const QString name = Fields[i].name();
        int16_t result = -1;
        if (name == QLatin1String("VKassetteNr")) {
            result = checkVKassetteNr();
            // A changed tape number also has the direction checked, but only once the number
            // itself passes; a direction of "X" then appears under the entry of VKassetteNr.
            if (result == 0)
                result = checkInspRichtung();
        } else if (name == QLatin1String("InspRichtung")) {
            result = checkInspRichtung();
        } else if (name == QLatin1String("UnterLaenge")) {
            result = checkUnterLaenge();
        } else if (name == QLatin1String("UntersuchungstagID")) {
            result = checkUntersuchungstagID();
        }
        Fehler[i] = result;
        if (result > 0)
            ++count;
    }
    if (bCheckByZustand)
        count += m_inspektion->CheckByZustand(basic::CLng(Id()), false, fqBool, false, fqIBVersion);
    // The count is reduced to a yes or no: two failed fields and three failed observations make 5,
    // and the result is 1.
    if (count > 0) {
        WriteVerdict(false, fqBool);
        return 1;
    }
    FehlerArray own;
    // A finding here changes the verdict but not the result. If only UnterLaenge was changed and
    // is in order while the tape number is missing, the verdict is False and 0 is returned.
    const int16_t record = CheckRecord(own, false, fqBool, fqIBVersion);
    WriteVerdict(record == 0, fqBool);
    return 0;
}

int16_t TabZustand::Check(bool bCancelOnError, bool /*bDoLogging*/, int32_t fqIBVersion)
{
    FehlerArray findings;
    const int16_t count = CheckRecord(findings, true, nullptr, fqIBVersion);
    // With bCancelOnError False the row is saved despite its findings, together with the verdict
    // just set.
    if (bCancelOnError && count > 0)
        rs().cancelUpdate();
    else
        Update();
    return count;
}

int16_t TabZustand::checkTabelle(int32_t fqIBVersion)
{
    m_version = fqIBVersion;
    if (isEmpty()) {
        forms::MsgBox(QStringLiteral("Nothing to do!"));
        return 0;
    }
    // CheckRows works from the current row to the end, so rows before the cursor would be left out
    // without this move.
    rs().moveFirst();
    FehlerArray findings;
    return records::CheckCount16(
        CheckRows([&] { return int32_t(CheckRecord(findings, true, nullptr, fqIBVersion)); }));
}
