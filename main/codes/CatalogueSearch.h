#pragma once
// The search and read steps that every code catalogue and reference lookup shares. A search moves
// the shared recordset to its first row and finds forward with one equality criterion, so that it
// stands on the first row found in the recordset's order, or at its end. Equality finds use the
// data layer's per-column index: a search costs the same for a catalogue of 50 or 5,000 rows.
//
// Criteria are built from typed values only: a code becomes a quoted text literal (quotes inside
// doubled), an id a decimal number written by the program. No text of a caller is ever spliced
// into a criterion as it stands.

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace codes {

// 'text' with every single quote inside doubled.
QString TextLiteral(const QString& text);
// A whole number in decimal digits.
QString NumberLiteral(int64_t value);
// A number as the criteria read it ('.' as decimal point, no exponent).
QString NumberLiteral(double value);

// "[column] = 'text'" and "[column] = number".
QString EqualsText(const QString& column, const QString& text);
QString EqualsNumber(const QString& column, int64_t value);

// Moves to the first row and finds forward from there (skip 0, no start bookmark). True when a row
// was found (the recordset stands on it); false leaves the recordset at its end. An empty
// recordset finds nothing. Errors of the data layer pass to the caller.
bool SearchFromFirst(ado::Recordset& rs, const QString& criteria);
// Leaves the recordset at its end (EOF), as a search that found nothing does.
void MoveToEnd(ado::Recordset& rs);

// A whole number that a value stands for, for a search by id: the value converted as a number
// (numbers, Booleans, number texts of the regional form); nothing when the value is Null, no
// number or no whole number.
std::optional<int64_t> WholeNumber(const QVariant& value);

// Reading columns of the current row.
// A text column as text; Null raises the conversion error (ComError 94).
QString ColumnText(const ado::Recordset& rs, const QString& column);
// A text column as text; Null gives an empty text.
QString ColumnTextNz(const ado::Recordset& rs, const QString& column);
// A Boolean column; Null raises the conversion error.
bool ColumnBool(const ado::Recordset& rs, const QString& column);
// A 32-bit integer column; Null raises the conversion error.
int32_t ColumnLong(const ado::Recordset& rs, const QString& column);
// A 16-bit integer column; Null gives 0.
int16_t ColumnIntNz(const ado::Recordset& rs, const QString& column);
// A value as text: a text as it is, any other value as CStr writes it (Null raises).
QString ValueText(const QVariant& value);

// The code found, or an empty text when the current row is not rated (Bewertbar False; a Null
// Bewertbar counts as rated): GetSchadensKuerzel of every catalogue. An empty code stays empty.
QString RatedCode(const ado::Recordset& rs, const QString& code);

// The not-defined texts placed in a long-text argument.
QString NotDefinedByCode(const QString& code);
QString NotDefinedById(int32_t id);

} // namespace codes

namespace codes {

// The row of a manhole code whose preset numeric addition (NumZusatzWert) is the number
// strNumZusatz: strNumZusatz is converted to a 32-bit integer first (a conversion error, with the
// recordset untouched, when it is no number); the rows of the code are taken through a filter on
// Kuerzel and compared by number (a NumZusatzWert that is no number matches nothing). The filter
// is taken back on every path (to the filter the recordset had before, none for the catalogue
// recordsets), so the catalogue is whole again when this returns; the recordset then stands on the
// row found, or at its end (also when the filter put back hides the row).
bool FindKuerzelAndNumZusatzWert(ado::Recordset& rs, const QString& strKuerzel, const QString& strNumZusatz);

} // namespace codes
