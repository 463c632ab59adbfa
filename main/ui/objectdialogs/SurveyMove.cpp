/*
 * Decides whether a section or manhole may move to the survey picked in its dialog, and tells the
 * user when it may not. Vet first sorts out choices that change nothing, then compares the
 * versions and last looks for the same name in the chosen survey. Both questions go to the
 * database through one helper on the catalogue's connection. Nothing here writes to the recordset;
 * the caller acts on the outcome.
 */
#include "objectdialogs/SurveyMove.h"

#include "checks/CheckerVersion.h"
#include "core/app/CoreServices.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/RuntimeError.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

namespace surveymove {

namespace {

QWidget* mainWidget()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// The first row of a read-only query with bound values, or Null-only when there is none; the
// recordset is closed before the function returns.
bool hasRow(const QString& statement, const QVariantList& values, QVariant* first = nullptr)
{
    // The values are bound to the question marks, so a name with an apostrophe needs no quoting.
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(statement, values);
    // bof and eof are true together only when there are no rows, so this finds an empty result
    // without moving.
    const bool found = !(rs->bof() && rs->eof());
    // Read before the close, since a closed recordset gives no values; without a row the caller's
    // variable keeps what it held.
    if (found && first)
        *first = rs->value(0);
    rs->close();
    return found;
}

} // namespace

int32_t GetUntersuchungVersion(int32_t lUntersuchungId)
{
    QVariant versionsNr;
    if (!hasRow(QStringLiteral("SELECT VersionsNr, ID FROM Untersuchung WHERE ID = ?"), {lUntersuchungId},
                &versionsNr))
        return 0;
    return checks::VersionFromVersionsNr(versionsNr);
}

bool IsSameVersion(int32_t lUntersuchungId, int32_t recordVersion)
{
    return GetUntersuchungVersion(lUntersuchungId) == recordVersion;
}

bool NameExists(RecordTable table, int32_t lUntersuchungId, const QVariant& name)
{
    // A table name cannot be a bound value, so it goes into the text as one of two fixed words.
    const QString from =
        table == RecordTable::UHaltung ? QStringLiteral("UHaltung") : QStringLiteral("USchacht");
    const QString value = basic::IsNull(name) ? QString() : basic::CStr(name);
    return hasRow(QStringLiteral("SELECT Name FROM ") + from +
                      QStringLiteral(" WHERE Name = ? AND UntersuchungId = ?"),
                  {value, lUntersuchungId});
}

QVariant StoredUntersuchungId(const ado::RecordsetPtr& rs)
{
    return rs->field(QStringLiteral("UntersuchungID")).originalValue();
}

Outcome Vet(RecordTable table, const QString& boundText, const ado::RecordsetPtr& rs, int32_t recordVersion)
{
    if (!rs || !basic::IsNumeric(boundText) || rs->bof() || rs->eof())
        return Outcome::Ignored;
    const int32_t chosen = basic::CLng(boundText);
    const QVariant current = rs->value(QStringLiteral("UntersuchungID"));
    if (!basic::IsNull(current) && basic::CLng(current) == chosen)
        return Outcome::Ignored;
    // Going back to the stored survey after another choice needs no vetting: the record is there.
    const QVariant stored = StoredUntersuchungId(rs);
    if (!basic::IsNull(stored) && basic::CLng(stored) == chosen)
        return Outcome::Accepted;

    const bool haltung = table == RecordTable::UHaltung;
    QString refusal;
    try {
        // The version comes first: a survey of another type that also holds the name gives the
        // type message, and the name query is not run.
        if (!IsSameVersion(chosen, recordVersion))
            refusal = haltung
                          ? QStringLiteral(
                                "Sie können die Haltung keiner Untersuchung eines anderen Typs zuordnen!")
                          : QStringLiteral(
                                "Sie können den Schacht keiner Untersuchung eines anderen Typs zuordnen!");
        else if (NameExists(table, chosen, rs->value(QStringLiteral("Name"))))
            refusal =
                haltung
                    ? QStringLiteral("Der Haltungsname existiert bereits in der ausgewählten Untersuchung!")
                    : QStringLiteral("Der Schachtname existiert bereits in der ausgewählten Untersuchung!");
    } catch (...) {
        services::ErrorLogger().ShowDBError(RuntimeError::Current(), false);
        return Outcome::Refused;
    }
    if (refusal.isEmpty())
        return Outcome::Accepted;
    forms::MsgBox(refusal, forms::vbOKOnly, QString(), mainWidget());
    return Outcome::Refused;
}

} // namespace surveymove
