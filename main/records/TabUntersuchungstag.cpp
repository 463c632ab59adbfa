/*
 * Finds, adds and checks survey days, which are identified by company and date together. The find
 * leaves the cursor on the matching row, and AddNew passes its result on to the import mode. Each
 * rule gives 0 at the end of the recordset or when it is switched off; CheckRecord runs the three
 * of them on the current row, checkTabelle repeats that over the following rows, and CheckFields
 * starts with the changed columns.
 */
#include "TabUntersuchungstag.h"

#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

namespace {

bool sameDate(const QVariant& stored, const QDateTime& wanted)
{
    // A missing date matches nothing, not even a stored Null, so a day without a date counts as
    // not found and AddNew treats it as new.
    if (basic::IsNull(stored) || !wanted.isValid())
        return false;
    // compared as the clocks read, also when the caller gives a local time
    return basic::wallClock(stored.toDateTime()) == basic::wallClock(wanted);
}

} // namespace

TabUntersuchungstag::TabUntersuchungstag() : RecordFrame(Klasse::Untersuchungstag) {}

bool TabUntersuchungstag::FindByName(const QVariant& vName, const QDateTime& datUDatum)
{
    ado::Recordset& r = rs();
    if (isEmpty())
        return false;
    // A Null company cannot be put into the quoted criterion below, so the rows are walked one by
    // one.
    if (basic::IsNull(vName)) {
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            if (basic::IsNull(r.value(QStringLiteral("Firma"))) &&
                sameDate(r.value(QStringLiteral("UtagDatum")), datUDatum))
                return true;
        }
        return false;
    }
    const QString criteria = QStringLiteral("Firma = ") + Quoted(vName.toString());
    r.moveFirst();
    r.find(criteria);
    while (!r.eof()) {
        if (sameDate(r.value(QStringLiteral("UtagDatum")), datUDatum))
            return true;
        // Skips the current row; without the 1 the search would stop at the same row again and
        // never end. With the company in rows 2 and 5 and the date in row 5, the first search
        // stops at 2, this one starts at 3 and stops at 5.
        r.find(criteria, 1);
    }
    return false;
}

bool TabUntersuchungstag::AddNew(int32_t iTyp, const QVariant& vName, const QDateTime& datUDatum)
{
    DiscardPendingNew();
    const bool found = FindByName(vName, datUDatum);
    // Serves only as the text that names the day to AddByImportMode; the search above has already
    // used the real values, so the placeholder never takes part in a comparison.
    const QString name = (basic::IsNull(vName) ? QStringLiteral("<FEHLT>") : vName.toString()) +
                         QLatin1Char(' ') + (datUDatum.isValid() ? basic::CStr(datUDatum) : QString());
    return AddByImportMode(iTyp, found, name);
}

int16_t TabUntersuchungstag::Check(bool /*bCancelOnError*/)
{
    return 0;
}

int16_t TabUntersuchungstag::checkTabelle()
{
    // One array serves all rows because CheckRecord resets it each time; what remains of a row is
    // its count and its log entries.
    FehlerArray findings;
    return records::CheckCount16(CheckRows([&] { return int32_t(CheckRecord(findings, true, nullptr)); }));
}

int16_t TabUntersuchungstag::CheckUtagDatum()
{
    if (!PruefStatus(fqErrUDat) || rs().eof())
        return 0;
    const QVariant v = Value(QStringLiteral("UtagDatum"));
    if (basic::IsNull(v))
        return fqErrUDat;
    const QDateTime day = basic::wallClock(v.toDateTime());
    const QDateTime today = basic::wallClock(basic::Now().date());
    // The lower bound itself is allowed: 1 January 1900 passes, 31 December 1899 is reported.
    if (day > today || day < basic::wallClock(QDate(1900, 1, 1)))
        return fqErrUDat;
    return 0;
}

int16_t TabUntersuchungstag::CheckOrt()
{
    if (!PruefStatus(fqErrOrt) || rs().eof())
        return 0;
    const QVariant v = Value(QStringLiteral("Ort"));
    // Only an empty text fails here; a place made of blanks passes, whereas CheckFirma strips
    // leading blanks first.
    if (basic::IsNull(v) || v.toString().isEmpty())
        return fqErrOrt;
    return 0;
}

int16_t TabUntersuchungstag::CheckFirma()
{
    if (!PruefStatus(fqErrFirma) || rs().eof())
        return 0;
    const QVariant v = Value(QStringLiteral("Firma"));
    if (basic::IsNull(v) || basic::LTrim(v.toString()).isEmpty())
        return fqErrFirma;
    return 0;
}

int16_t TabUntersuchungstag::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool)
{
    ResetFindings(iArrFehler);
    int16_t count = 0;
    const auto run = [&](int k, int16_t result) {
        iArrFehler[k] = result;
        if (result > 0) {
            ++count;
            // The Id is read only for a finding. At the end of the recordset the rules give 0, so
            // no value is asked of a row that is not there.
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(result, basic::CLng(Id()));
        }
    };
    run(0, CheckUtagDatum());
    run(1, CheckOrt());
    run(2, CheckFirma());
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabUntersuchungstag::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                         VerdictSink* fqBool)
{
    Fehler = FehlerArray(Fields.size(), 0);
    int16_t count = 0;
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i) {
        const QString name = Fields[i].name();
        int16_t result = -1;
        if (name == QLatin1String("UtagDatum"))
            result = CheckUtagDatum();
        else if (name == QLatin1String("Ort"))
            result = CheckOrt();
        else if (name == QLatin1String("Firma"))
            result = CheckFirma();
        Fehler[i] = result;
        if (result > 0)
            ++count;
    }
    if (count == 0) {
        // Kept apart from Fehler, whose entries follow the order of the changed fields and would
        // otherwise be replaced by entries in rule order.
        FehlerArray own;
        count = CheckRecord(own, false, fqBool);
    }
    WriteVerdict(count == 0, fqBool);
    return count;
}
