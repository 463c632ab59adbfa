/*
 * Finds, adds and checks survey rows through the recordset that RecordFrame holds. Three rule
 * methods read the current row and give 0 or an error code; CheckRecord collects their results by
 * rule number and sets the verdict, and Check then saves or cancels the row. CheckFields tries the
 * rules of the changed columns first and falls back on the record check when none of them failed.
 * The row to be checked has to be current beforehand.
 */
#include "TabUntersuchung.h"

#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

TabUntersuchung::TabUntersuchung() : RecordFrame(Klasse::Untersuchung) {}

bool TabUntersuchung::AddNew(int32_t iTyp, const QString& strName)
{
    DiscardPendingNew();
    const bool found = FindByName(strName);
    NoteFoundRow(found);
    return AddByImportMode(iTyp, found, strName);
}

int16_t TabUntersuchung::Check(bool bCancelOnError, bool /*bDoLogging*/)
{
    FehlerArray findings;
    const int16_t count = CheckRecord(findings, true, nullptr);
    // Without bCancelOnError a row with findings is saved as well; the verdict is set before the
    // save, so that it goes with the row.
    if (bCancelOnError && count > 0)
        rs().cancelUpdate();
    else
        Update();
    return count;
}

int16_t TabUntersuchung::CheckUntersuchungName()
{
    if (!PruefStatus(fqErrNoUntersName))
        return 0;
    const QVariant v = Value(QStringLiteral("Name"));
    if (basic::IsNull(v) || basic::LTrim(v.toString()).isEmpty())
        return fqErrNoUntersName;
    return 0;
}

int16_t TabUntersuchung::CheckVersionsNr()
{
    const QVariant v = Value(QStringLiteral("VersionsNr"));
    if (basic::IsNull(v))
        return fqErrRecordVersionFehltTab;
    const QString version = basic::Trim(v.toString());
    if (version != QLatin1String("0196") && version != QLatin1String("0601") && version != QLatin1String("2006"))
        return fqErrRecordVersionFalsch;
    return 0;
}

int16_t TabUntersuchung::CheckAuftragsart()
{
    const QVariant version = Value(QStringLiteral("VersionsNr"));
    // A Null version is already the finding of CheckVersionsNr, so it is not reported here a
    // second time.
    if (!basic::IsNull(version) && version.toString() == QLatin1String("2006") &&
        basic::IsNull(Value(QStringLiteral("Auftragsart"))))
        return fqErrAftragsartFehlt;
    return 0;
}

int16_t TabUntersuchung::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool)
{
    // Cleared before the early return, so that a call without a current row leaves no findings of
    // an earlier one.
    ResetFindings(iArrFehler);
    if (isEmpty() || rs().bof() || rs().eof())
        return 0;
    const int32_t id = basic::CLng(Id());
    int16_t count = 0;
    const auto run = [&](int k, int16_t result) {
        iArrFehler[k] = result;
        if (result > 0) {
            ++count;
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(result, id);
        }
    };
    run(0, CheckUntersuchungName());
    run(1, CheckVersionsNr());
    run(2, CheckAuftragsart());
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabUntersuchung::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                     VerdictSink* fqBool)
{
    Fehler = FehlerArray(std::max<qsizetype>(3, Fields.size()), 0);
    int16_t count = 0;
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i) {
        const QString name = Fields[i].name();
        int16_t result = -1;
        if (name == QLatin1String("Name"))
            result = CheckUntersuchungName();
        else if (name == QLatin1String("VersionsNr"))
            result = CheckVersionsNr();
        Fehler[i] = result;
        if (result > 0)
            ++count;
    }
    if (count == 0) {
        // A separate array, since CheckRecord numbers by rule and Fehler by changed field. With
        // Name and Auftragsart changed and the name in order, Fehler is 0, -1, 0, and a missing
        // order type shows up only through this call.
        FehlerArray own;
        count = CheckRecord(own, false, fqBool);
    }
    WriteVerdict(count == 0, fqBool);
    return count;
}
