/*
 * Properties are validated, added by import mode and saved here, on top of RecordFrame. Two field
 * rules feed both the record check and the check of changed fields, and each check ends by writing
 * a verdict. Check runs the record rules with logging, then saves or discards the row.
 */
#include "TabLiegenschaft.h"

#include "errors/ErrorLogger.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

using namespace records;

TabLiegenschaft::TabLiegenschaft() : RecordFrame(Klasse::Liegenschaft) {}

int16_t TabLiegenschaft::CheckLiegenschaftNr()
{
    const QVariant v = Value(QStringLiteral("LiegenschaftNr"));
    if (basic::IsNull(v) || v.toString().isEmpty())
        return fqErrNoLiegenschaftsNr;
    return 0;
}

int16_t TabLiegenschaft::CheckBezeichnung()
{
    const QVariant v = Value(QStringLiteral("Liegenschaft"));
    // A designation of blanks only counts as missing, whereas the number above is tested without
    // trimming.
    if (basic::IsNull(v) || basic::LTrim(v.toString()).isEmpty())
        return fqErrRecordLiegenchaftTab;
    return 0;
}

int16_t TabLiegenschaft::CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool)
{
    ResetFindings(iArrFehler);
    // Without a current row there is nothing to judge, so no verdict is written either.
    if (rs().bof() || rs().eof())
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
    run(0, CheckLiegenschaftNr());
    run(1, CheckBezeichnung());
    WriteVerdict(count == 0, fqBool);
    return count;
}

int16_t TabLiegenschaft::CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                                     VerdictSink* fqBool)
{
    Fehler = FehlerArray(Fields.size(), 0);
    int16_t failed = 0;
    for (int32_t i = 0; i < cFields && i < Fields.size(); ++i) {
        const QString name = Fields[i].name();
        int16_t result = -1;
        if (name == QLatin1String("Liegenschaft"))
            result = CheckBezeichnung();
        else if (name == QLatin1String("LiegenschaftNr"))
            result = CheckLiegenschaftNr();
        Fehler[i] = result;
        if (result > 0)
            ++failed;
    }
    FehlerArray own;
    const int16_t record = CheckRecord(own, false, fqBool);
    // Replaces the verdict CheckRecord has just written, adding the field results. An empty
    // LiegenschaftNr among the changed fields counts in both checks, 1 + 1, yet only 1 is
    // returned.
    WriteVerdict(failed + record == 0, fqBool);
    return failed;
}

bool TabLiegenschaft::AddNew(int32_t iTyp, const QString& strName)
{
    // Must precede the search: ADO saves a row still being added when the recordset moves.
    DiscardPendingNew();
    const bool found = FindByName(strName);
    NoteFoundRow(found);
    return AddByImportMode(iTyp, found, strName,
                           [&] { rs().setValue(QStringLiteral("Liegenschaft"), strName); });
}

int16_t TabLiegenschaft::Check(bool bCancelOnError, bool /*bDoLogging*/)
{
    FehlerArray findings;
    const int16_t count = CheckRecord(findings, true, nullptr);
    if (bCancelOnError && count > 0)
        rs().cancelUpdate();
    else
        Update();
    return count;
}
