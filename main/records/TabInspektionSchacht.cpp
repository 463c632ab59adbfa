/*
 * Manhole observations are handled much like section observations, but without a snapshot, change
 * events or a write block. Row handling comes from RecordFrame, and the checks go to the
 * registered manhole rules together with this instance. The survey of an observation is found by
 * stepping through two recordsets, from run to manhole to survey, which moves both of them.
 */
#include "TabInspektionSchacht.h"

#include "Bewertungsspalten.h"
#include "InspektionRules.h"

#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"
#include "com/ComError.h"

using namespace records;

namespace {

// Fetched anew on each check; without registered rules the check ends in the error MemberNotFound,
// not in a result of 0 that would look like a pass.
InspektionSchachtRules& rulesOfInspektionSchacht(const RecordTraits& traits)
{
    if (InspektionSchachtRules* rules = inspektionSchachtRules())
        return *rules;
    throw com::vbError(com::vberr::MemberNotFound, traits.errorSource());
}

} // namespace

TabInspektionSchacht::TabInspektionSchacht() : RecordFrame(Klasse::InspektionSchacht)
{
    // Starts with the catalogue's shared run recordset; setZustandRecordset can replace it later,
    // and GetUntersuchungId then searches the replacement.
    m_rsZustand = catalogue().rs(QStringLiteral("rsZustandSchacht"));
}

QString TabInspektionSchacht::ParentIdColumn() const
{
    return QStringLiteral("Zustand_SchachtID");
}

QVariant TabInspektionSchacht::Bemerkung() const
{
    return rs().value(QStringLiteral("Bemerkung"));
}

void TabInspektionSchacht::setBemerkung(const QVariant& value)
{
    rs().setValue(QStringLiteral("Bemerkung"), value);
}

void TabInspektionSchacht::AddNew()
{
    StartNewRow();
}

void TabInspektionSchacht::SetBewertungNull(bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    ResetObservationResults(rs(), bKeepManSKXv, bAutoBew, bBewLoeschen);
}

int32_t TabInspektionSchacht::GetUntersuchungId()
{
    const int32_t run = basic::CLng(Value(QStringLiteral("Zustand_SchachtID")));
    ado::Recordset& runs = *m_rsZustand;
    // An ADO find searches forward from the current row, so without this step a run before that
    // row would be missed.
    runs.moveFirst();
    runs.find(QStringLiteral("ID=") + QString::number(run));
    // A find without a match ends behind the last row. The test must come before USchachtID is
    // read, as no current row exists there.
    if (runs.eof())
        return 0;
    const int32_t manhole = basic::CLng(runs.value(QStringLiteral("USchachtID")));
    const ado::RecordsetPtr manholes = catalogue().rs(QStringLiteral("rsUSchacht"));
    manholes->moveFirst();
    manholes->find(QStringLiteral("ID=") + QString::number(manhole));
    if (manholes->eof())
        return 0;
    const QVariant survey = manholes->value(QStringLiteral("UntersuchungId"));
    return basic::IsNull(survey) ? 0 : basic::CLng(survey);
}

int16_t TabInspektionSchacht::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                                          int32_t fqIBVersion)
{
    return rulesOfInspektionSchacht(m_traits).CheckRecord(*this, iArrFehler, bLogRequ, fqBool, fqIBVersion);
}

int16_t TabInspektionSchacht::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                          VerdictSink* fqBool, int32_t fqIBVersion)
{
    return rulesOfInspektionSchacht(m_traits).CheckFields(*this, cFields, Fields, Fehler, fqBool, fqIBVersion);
}

int16_t TabInspektionSchacht::CheckByZustand(int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool,
                                             int32_t fqIBVersion, int32_t lPrevErrCount)
{
    return rulesOfInspektionSchacht(m_traits).CheckByZustand(*this, lZustandId, bLogRequ, fqBool, fqIBVersion, lPrevErrCount);
}

int16_t TabInspektionSchacht::checkTabelle(int32_t fqIBVersion)
{
    return rulesOfInspektionSchacht(m_traits).checkTabelle(*this, fqIBVersion);
}

bool TabInspektionSchacht::PruefStatus(int32_t iErrNr) const
{
    // Written with its namespace, since the bare name would call this member again.
    return records::PruefStatus(iErrNr);
}
