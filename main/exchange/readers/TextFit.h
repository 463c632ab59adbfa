#pragma once
// The one rule of the readers for a text longer than the column it goes into. A column holds as many
// characters as the data layer says (the defined size of a text column of a size, Field::definedSize,
// which the insert and the update hold it to). A longer text is cut to that many characters and
// reported with 1302 ("Fehler: Der Wert in Feld %1 ist zu groß!"), whose %1 names the element or
// field and says how long the text was and to how many characters it was cut; the record is kept.
// A value that a cut would turn into another one (a number given as text: "10" cut to "1") is not
// stored and reported the same way. So a text within the length a file may carry never costs the
// record it belongs to, only what its column cannot hold, and the error list says what that was.
//
// Lengths are counted in characters as the published schemas count them (their maxLength counts
// Unicode code points, basic::CharCount): a character outside the Basic Multilingual Plane (an
// emoji, say), which a QString holds in two halves, is one character, in a name's limit, in a
// column's size and in the lengths a 1302 row gives.
#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace exchange {

// The catalogue number of a value longer than its column (fqErrXmlWertZuGross).
constexpr int32_t kErrValueTooLong = 1302;

// The most characters the column holds: its defined size when it is a text column of a size, 0 when
// it holds texts of any length or no texts.
int TextSize(const ado::Field& field);
// The same for a column of the recordset (0 for a column it does not have).
int TextSize(ado::Recordset& rs, const QString& column);
// The sizes of the columns of a table of the open project, in the order of columns.
std::vector<int> TextSizes(const QString& table, const QStringList& columns);

// The length of a text in characters.
inline qsizetype Length(QStringView text)
{
    return basic::CharCount(text);
}

// A text made to fit a column of size characters (size 0: any length).
struct FittedText {
    QString text;         // the text, or as much of it as the column holds
    qsizetype length = 0; // of the text as given, in characters
    qsizetype kept = 0;   // the characters of text
    bool cut() const { return kept < length; }
};
// The text, or its first size characters (a character of two halves is kept whole).
FittedText FitText(QString text, int size);
inline bool Fits(qsizetype length, int size)
{
    return size <= 0 || length <= size;
}
inline bool Fits(QStringView text, int size)
{
    return size <= 0 || text.size() <= size || Length(text) <= size;
}

// The %1 of a 1302 report: the name of the element or field, the length of its text and what became
// of it: "Kommentar (1000 Zeichen, gekürzt auf 255)" when it was cut to kept characters,
// "StreckenschadenLfdNr (3 Zeichen, höchstens 2, nicht übernommen)" when it was not stored.
QString TooLongLabel(const QString& label, qsizetype length, qsizetype kept);
QString NotTakenLabel(const QString& label, qsizetype length, int size);

} // namespace exchange
