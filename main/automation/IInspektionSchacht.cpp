/*
 * Supplies the manhole observation query, joined to its code and inspection run. The aliases
 * KuerzelID, Name and Textzusatz give the columns the names that the getters and the engine read.
 */
#include "automation/IInspektionSchacht.h"

namespace {
const QString kInspektionSchachtQuery =
    QStringLiteral("SELECT Inspektion_Schacht.ID, Zustand_Schacht.USchachtID AS ParentID, "
                   "Inspektion_Schacht.Kuerzel_SchachtID AS KuerzelID, Kuerzel_Schacht.Kuerzel AS Name, "
                   "Inspektion_Schacht.TextzusatzID AS Textzusatz, Inspektion_Schacht.Schadensklasse, "
                   "Inspektion_Schacht.NumZusatz, Kuerzel_Schacht.Bewertbar "
                   "FROM (Inspektion_Schacht INNER JOIN Kuerzel_Schacht ON Kuerzel_Schacht.ID = "
                   "Inspektion_Schacht.Kuerzel_SchachtID) "
                   "INNER JOIN Zustand_Schacht ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID");
} // namespace

// The parent condition adds no ORDER BY, so the order of the rows is left to the database.
IInspektionSchacht::IInspektionSchacht()
    : NamedView(kInspektionSchachtQuery, kInspektionSchachtQuery + QStringLiteral(" WHERE Zustand_Schacht.USchachtID = @ParentId"))
{
}
