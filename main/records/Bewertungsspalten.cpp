/*
 * Names the classification columns in three constant lists, each built on first use and shared
 * from then on, and empties them on a recordset's current row. ResetObservationResults chooses the
 * lists by its flags and passes each one to ClearColumns. Nothing here calls update, so saving the
 * row is left to the caller.
 */
#include "Bewertungsspalten.h"

namespace records {

const QStringList& AutomatischeErgebnisse()
{
    static const QStringList columns = {
        QStringLiteral("Schadensklasse"), QStringLiteral("Schadenszahl"), QStringLiteral("SKDvAuto"),
        QStringLiteral("SZDvAuto"),       QStringLiteral("SZDeAuto"),     QStringLiteral("SKDeAuto"),
        QStringLiteral("SKSvAuto"),       QStringLiteral("SZSvAuto"),     QStringLiteral("SZSeAuto"),
        QStringLiteral("SKSeAuto"),       QStringLiteral("SKBvAuto"),     QStringLiteral("SZBvAuto"),
        QStringLiteral("SZBeAuto"),       QStringLiteral("SKBeAuto"),
    };
    return columns;
}

const QStringList& ManuelleEWerte()
{
    static const QStringList columns = {
        QStringLiteral("SZDeManu"), QStringLiteral("SKDeManu"), QStringLiteral("SZSeManu"),
        QStringLiteral("SKSeManu"), QStringLiteral("SZBeManu"), QStringLiteral("SKBeManu"),
    };
    return columns;
}

const QStringList& ManuelleVKlassen()
{
    static const QStringList columns = {QStringLiteral("SKSvManu"), QStringLiteral("SKDvManu"),
                                        QStringLiteral("SKBvManu")};
    return columns;
}

void ClearColumns(ado::Recordset& rs, const QStringList& columns)
{
    for (const QString& column : columns)
        rs.setValue(column, QVariant());
}

void ResetObservationResults(ado::Recordset& rs, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen)
{
    if (bAutoBew || bBewLoeschen)
        ClearColumns(rs, AutomatischeErgebnisse());
    ClearColumns(rs, ManuelleEWerte());
    // bKeepManSKXv counts only together with bAutoBew: the flags (true, true, true) keep the
    // manual "v" classes, while (true, false, true) clear them in spite of it.
    if ((bAutoBew && !bKeepManSKXv) || (!bAutoBew && bBewLoeschen))
        ClearColumns(rs, ManuelleVKlassen());
}

} // namespace records
