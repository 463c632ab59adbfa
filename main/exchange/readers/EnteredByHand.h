#pragma once
// What the readers share about records that a user entered or changed by hand:
//  - a property or a survey that no import wrote (its ImportID is Null) keeps what was entered: a
//    value of the file goes only into an empty column, and a value that differs from the one
//    entered is named in the error log (151, KeptValueParameters) and not written;
//  - what a user added to a run that an import deletes to put the file's run in its place (an
//    observation, a remark; records::DroppedRun) is named in the error log, 152 for each
//    observation and 153 for the remark a user typed (records::TypedValues), so that the user can
//    enter it again;
//  - the manual class a user typed into a section or a manhole that an import wrote, which its
//    re-import resets with the other results (TakeDroppedManualClass of TabUHaltung and
//    TabUSchacht), is named (156) unless the file brings the same class again.

#include "records/RecordFrame.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace exchange {

// The catalogue numbers of these rows.
inline constexpr int kNoteValueKept = 151;
inline constexpr int kWarnObservationDropped = 152;
inline constexpr int kWarnRemarkDropped = 153;
inline constexpr int kWarnClassDropped = 156;

// The record kinds the rows name.
inline const QString kKindLiegenschaft = QStringLiteral("Liegenschaft");
inline const QString kKindUntersuchung = QStringLiteral("Untersuchung");
inline const QString kKindHaltung = QStringLiteral("Haltung/Leitung");
inline const QString kKindSchacht = QStringLiteral("Schacht");

// Whether a stored value counts as empty (Null, or a text of blanks only): the file may fill it.
bool IsEmptyValue(const QVariant& value);
// Whether the file's value says what the stored one says: numbers by their value, dates by their
// day and time (a text of the file in the form year-month-day as that day), texts exactly.
bool SameValue(const QVariant& stored, const QVariant& file);

// What an import does with a value of the file for a column of a record entered by hand.
enum class KeptValue {
    Write, // the column is empty and the file has a value: written
    Keep,  // the file has no value, or the one stored: nothing to do
    Note,  // the file's value differs from the one entered: kept, and named
};
KeptValue KeepEntered(const QVariant& stored, const QVariant& file);

// The rows name their record and the value whole. A row of the error log holds a description of
// kDescriptionRoom characters, and the logger adds the position behind the text of the catalogue
// (the tail: " (kind=name)" for an XML file, " (Feld=field)" for a fixed-column file). Where the
// whole text would not fit, the other parts are shortened first, each after a whole word and
// marked with "…": the value stored (151), the run and the kind of record (152, 153), the field
// (151); only when that does not suffice the value itself. The record's name is never shortened.
inline constexpr int kDescriptionRoom = 255;
QString XmlTail(const QString& kind, const QString& name);
QString FileTail(const QString& field);

// The parameters of 151: the field (as the file names it), the kind and the name of the record,
// the value stored and the file's (dates as day.month.year, numbers as the shortest text), fitted
// with the logger's tail.
QVariantList KeptValueParameters(const QString& field, const QString& kind, const QString& name,
                                 const QVariant& stored, const QVariant& file, const QString& tail);

// The parameters of 152 for an observation and of 153 for the remark of a run that an import
// deleted: the kind and the name of the section or manhole, the run ("in Richtung 'O' vom
// 15.05.2003", "vom 15.05.2003"), and the observation's code and station or the remark, fitted
// with the logger's tail.
QVariantList DroppedObservationParameters(const QString& kind, const QString& name,
                                          const records::DroppedRun& run,
                                          const records::DroppedRun::Observation& observation,
                                          const QString& tail);
QVariantList DroppedRemarkParameters(const QString& kind, const QString& name, const records::DroppedRun& run,
                                     const QString& tail);

// The parameters of 156 for the manual class of a section or a manhole that a re-import reset: the
// kind and the name of the record and the class, fitted with the logger's tail.
QVariantList DroppedClassParameters(const QString& kind, const QString& name, const QVariant& klasse,
                                    const QString& tail);

// The parameters of catalogue number `number`, shortened so that its description and the tail fit
// into kDescriptionRoom: the parameters at the positions of `rest` first, in that order, then those
// of `last`; every other parameter keeps its text.
QVariantList FitDescription(int number, QVariantList parameters, const QList<int>& rest, const QList<int>& last,
                            const QString& tail);

} // namespace exchange
