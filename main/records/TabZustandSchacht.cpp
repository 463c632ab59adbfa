/*
 * Adds, deletes and checks rows of the run table by giving RecordFrame what is particular to
 * manholes: the parent column, the way a parent is deleted, and the one rule that a run needs a
 * survey day. Both the field check and the table check end in CheckRecord, which works on the row
 * the shared recordset stands on.
 */
#include "TabZustandSchacht.h"

#include "TabUSchacht.h"

#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

TabZustandSchacht::TabZustandSchacht() : RecordFrame(Klasse::ZustandSchacht) {}

void TabZustandSchacht::AddNew()
{
    StartNewRow();
}

bool TabZustandSchacht::Delete(int32_t lId, bool bDeleteSchacht)
{
    // The lambda deletes the manhole through its own record class and hands that class's recordset
    // back in parentRs, so that DeleteRun can go on from the manhole that is current afterwards.
    return DeleteRun(lId, bDeleteSchacht, QStringLiteral("USchachtID"),
                     [](int32_t parentId, ado::RecordsetPtr& parentRs) {
                         TabUSchacht parent;
                         const bool deleted = parent.Delete(parentId);
                         parentRs = parent.Recordset();
                         return deleted;
                     });
}

int16_t TabZustandSchacht::CheckUntersuchungstag()
{
    if (!PruefStatus(fqErrSchachtUTagIdFehlt) || rs().eof())
        return 0;
    const QVariant v = Value(QStringLiteral("UntersuchungstagID"));
    // CDbl is reached only for a value that IsNumeric accepted; the text "0" therefore counts as
    // missing too.
    if (basic::IsNull(v) || v.toString().isEmpty() || (basic::IsNumeric(v) && basic::CDbl(v) == 0))
        return fqErrSchachtUTagIdFehlt;
    return 0;
}

int16_t TabZustandSchacht::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, bool bSetOK,
                                       int32_t fqIBVersion, int32_t lPrevErrCount)
{
    ResetFindings(iArrFehler);
    m_version = fqIBVersion;
    iArrFehler[0] = CheckUntersuchungstag();
    const bool failed = iArrFehler[0] > 0;
    if (failed && bLogRequ)
        ErrorLogger::instance().LogCheckError(fqErrSchachtUTagIdFehlt, basic::CLng(Id()));
    if (bSetOK)
        WriteVerdict(!failed, nullptr);
    return int16_t(failed ? lPrevErrCount + 1 : lPrevErrCount);
}

int16_t TabZustandSchacht::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                       int32_t fqIBVersion)
{
    Fehler = FehlerArray(Fields.size(), 0);
    m_version = fqIBVersion;
    // Stops at the shorter of cFields and the list; entries beyond cFields keep the 0 of the fill
    // above.
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i)
        Fehler[i] = Fields[i].name() == QLatin1String("VKassetteNr") ? 0 : -1;
    // The record check gets its own array, so that its finding does not overwrite the answers per
    // column in Fehler.
    FehlerArray own;
    CheckRecord(own, false, true, fqIBVersion, 0);
    return 0;
}

int32_t TabZustandSchacht::checkTabelle(int32_t fqIBVersion)
{
    m_version = fqIBVersion;
    if (isEmpty())
        return 0; // an empty selection: nothing to check, the filter stays
    rs().moveFirst();
    FehlerArray findings;
    // The previous count is passed as 0, so a failed row gives CheckRows 1 and a good one 0.
    return CheckRows([&] { return int32_t(CheckRecord(findings, true, true, m_version, 0)); });
}
