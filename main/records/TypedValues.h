#pragma once
// What a user typed in a record dialog into a column that an import writes as well: the remark
// (Bemerkung) of a run (tables Zustand and Zustand_Schacht) and the manual class of a section
// (HKlasseM of UHaltung) and of a manhole (SKlasseM of USchacht). The dialogs note each value the user writes into such a column; the project
// keeps it in its table Handeingabe by table, row id and column. A re-import that replaces the
// column tells by it what the user typed from what an earlier delivery or a classification wrote
// there (the column still holds the value typed) and names only that.
//
// A project file without the table (its upgrade could not make it) keeps nothing: there nothing
// counts as typed. Failures of the table are dropped: what was typed then goes unnoted.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace records {

// The column of each table whose typed values are kept.
inline const QString kTypedRemark = QStringLiteral("Bemerkung");
inline const QString kTypedManualClass = QStringLiteral("HKlasseM");
inline const QString kTypedManholeClass = QStringLiteral("SKlasseM");

// Notes the value a user wrote into the column of row id (Null or an empty text: nothing typed).
void NoteTyped(const QString& table, int32_t id, const QString& column, const QVariant& value);
// The value noted for the column of row id, when there is one.
std::optional<QString> TypedValue(const QString& table, int32_t id, const QString& column);
// Whether a value of the column is the one noted (compared as text, exactly).
bool IsTypedValue(const std::optional<QString>& typed, const QVariant& value);
// Forgets what was noted for the column of row id.
void ForgetTyped(const QString& table, int32_t id, const QString& column);
// Whether the open project keeps typed values (it has the table Handeingabe).
bool KeepsTyped();

} // namespace records
