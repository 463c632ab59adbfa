/*
 * Finds the rule version for a record by joining from its table up to the survey and translating
 * the survey's VersionsNr into a number from 0 to 3. The lookups share versionByQuery except the
 * one for a survey id, which reports a missing row to the user. They differ in how they treat a
 * missing row, so callers must be ready for 0, a message box or an error.
 */
#include "checks/CheckerVersion.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "forms/MsgBox.h"

namespace checks {

namespace {

// The version read by a query with one bound id. A query without a row gives 0, or, with
// raiseWhenMissing, the data layer's error of a read at the end of the recordset.
int32_t versionByQuery(const QString& sql, int32_t lId, bool raiseWhenMissing)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql, {lId});
    // With raiseWhenMissing an empty result falls through to the read below, and that read raises
    // the error.
    if (rs->eof() && !raiseWhenMissing)
        return 0;
    return VersionFromVersionsNr(rs->value(0));
}

} // namespace

// Leading zeros count: the text "0601" gives 2, while a number 601 turns into "601" and gives 0.
int32_t VersionFromVersionsNr(const QVariant& versionsNr)
{
    if (basic::IsNull(versionsNr))
        return 0;
    const QString text = versionsNr.toString();
    if (text == QLatin1String("0196"))
        return 1;
    if (text == QLatin1String("0601"))
        return 2;
    if (text == QLatin1String("2006"))
        return 3;
    // An unknown version gives the same 0 as a Null one, so the result does not tell the two
    // apart.
    return 0;
}

int32_t GetVersionFromUntersuchung(int32_t lUntersuchungId)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = ?"), {lUntersuchungId});
    if (rs->eof()) {
        forms::MsgBox(QStringLiteral("UntersuchungId existiert nicht!"));
        return 0;
    }
    return VersionFromVersionsNr(rs->value(0));
}

int32_t GetVersionFromSchacht(int32_t lId)
{
    // The inner join yields no row when the manhole exists but its survey does not, so that case
    // gives 0 too.
    return versionByQuery(
        QStringLiteral("SELECT Untersuchung.VersionsNr FROM USchacht INNER JOIN Untersuchung "
                       "ON USchacht.UntersuchungID = Untersuchung.ID WHERE USchacht.ID = ?"),
        lId, false);
}

int32_t GetVersionFromHaltung(int32_t lId)
{
    return versionByQuery(
        QStringLiteral("SELECT Untersuchung.VersionsNr FROM UHaltung INNER JOIN Untersuchung "
                       "ON UHaltung.UntersuchungID = Untersuchung.ID WHERE UHaltung.ID = ?"),
        lId, false);
}

int32_t GetVersionFromInspektionSchacht(int32_t lId)
{
    // A break anywhere in the chain from observation over run and manhole to survey empties the
    // result and gives 0.
    return versionByQuery(
        QStringLiteral("SELECT Untersuchung.VersionsNr FROM ((Inspektion_Schacht INNER JOIN Zustand_Schacht "
                       "ON Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID) INNER JOIN USchacht "
                       "ON Zustand_Schacht.USchachtID = USchacht.ID) INNER JOIN Untersuchung "
                       "ON USchacht.UntersuchungID = Untersuchung.ID WHERE Inspektion_Schacht.ID = ?"),
        lId, false);
}

int32_t GetVersionFromInspektion(int32_t lId)
{
    // Here a break in the chain raises the error, unlike in the manhole counterpart, so a caller
    // cannot count on 0.
    return versionByQuery(
        QStringLiteral("SELECT Untersuchung.VersionsNr FROM ((Inspektion INNER JOIN Zustand "
                       "ON Inspektion.ZustandID = Zustand.ID) INNER JOIN UHaltung "
                       "ON Zustand.UHaltungID = UHaltung.ID) INNER JOIN Untersuchung "
                       "ON UHaltung.UntersuchungID = Untersuchung.ID WHERE Inspektion.ID = ?"),
        lId, true);
}

int32_t GetVersionFromZustand(int32_t lId)
{
    return versionByQuery(QStringLiteral("SELECT Untersuchung.VersionsNr FROM (Zustand INNER JOIN UHaltung "
                                         "ON Zustand.UHaltungID = UHaltung.ID) INNER JOIN Untersuchung "
                                         "ON UHaltung.UntersuchungID = Untersuchung.ID WHERE Zustand.ID = ?"),
                          lId, true);
}

} // namespace checks
