#include "readers/EnteredByHand.h"

#include "basic/Basic.h"
#include "errors/ErrorMessage.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <optional>

namespace exchange {

namespace {

bool enteredIsDate(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

// A number of the database or the file (not a text, a date or a truth value).
bool enteredIsNumber(const QVariant& v)
{
    const int id = v.typeId();
    return id != QMetaType::QString && id != QMetaType::Bool && !enteredIsDate(v) && v.canConvert<double>();
}

// A date as the file gives it: a date value, or a text in the form year-month-day (with or without
// its time).
std::optional<QDateTime> enteredDateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = v.toString().trimmed();
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    if (text.size() == 10)
        return QDateTime(day, QTime(0, 0));
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}

// A value as the rows name it.
QString enteredShown(const QVariant& v)
{
    if (basic::IsNull(v))
        return QString();
    if (const std::optional<QDateTime> moment = enteredIsDate(v) ? enteredDateOf(v) : std::nullopt) {
        const QTime time = moment->time();
        return time == QTime(0, 0) ? moment->date().toString(QStringLiteral("dd.MM.yyyy"))
                                   : moment->date().toString(QStringLiteral("dd.MM.yyyy")) +
                                         QLatin1Char(' ') + time.toString(QStringLiteral("hh:mm:ss"));
    }
    if (enteredIsNumber(v))
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

bool IsEmptyValue(const QVariant& value)
{
    return basic::IsNull(value) ||
           (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty());
}

bool SameValue(const QVariant& stored, const QVariant& file)
{
    if (IsEmptyValue(stored) || IsEmptyValue(file))
        return IsEmptyValue(stored) && IsEmptyValue(file);
    if (enteredIsDate(stored) || enteredIsDate(file)) {
        const std::optional<QDateTime> a = enteredDateOf(stored);
        const std::optional<QDateTime> b = enteredDateOf(file);
        if (a && b)
            return a->date() == b->date() && a->time() == b->time();
    }
    if (enteredIsNumber(stored) || enteredIsNumber(file)) {
        bool aOk = false;
        bool bOk = false;
        const double a = stored.toDouble(&aOk);
        const double b = file.toDouble(&bOk);
        if (aOk && bOk)
            return a == b;
    }
    return stored.toString() == file.toString();
}

KeptValue KeepEntered(const QVariant& stored, const QVariant& file)
{
    if (IsEmptyValue(file))
        return KeptValue::Keep;
    if (IsEmptyValue(stored))
        return KeptValue::Write;
    return SameValue(stored, file) ? KeptValue::Keep : KeptValue::Note;
}

QString XmlTail(const QString& kind, const QString& name)
{
    return QStringLiteral(" (") + kind + QLatin1Char('=') + name + QLatin1Char(')');
}

QString FileTail(const QString& field)
{
    return QStringLiteral(" (Feld=") + field + QLatin1Char(')');
}

namespace {

const QString kShortened = QStringLiteral("…");

// text cut to at most `length` characters after a whole word, marked; "…" alone when not even a
// word fits.
QString enteredCutAfterWord(const QString& text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    const qsizetype room = length - kShortened.size();
    if (room <= 0)
        return kShortened;
    qsizetype end = room;
    // the cut falls after a word: at a blank, or where the next character begins one
    if (!text.at(end).isSpace()) {
        while (end > 0 && !text.at(end - 1).isSpace())
            --end;
    }
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return end > 0 ? text.left(end) + kShortened : kShortened;
}

qsizetype enteredDescribedLength(int number, const QVariantList& parameters, const QString& tail)
{
    return ErrorMessage::instance().GetErrorMsg(number, parameters).Description.size() + tail.size();
}

} // namespace

QVariantList FitDescription(int number, QVariantList parameters, const QList<int>& rest, const QList<int>& last,
                            const QString& tail)
{
    for (const QList<int>* order : {&rest, &last}) {
        for (const int i : *order) {
            const qsizetype excess = enteredDescribedLength(number, parameters, tail) - kDescriptionRoom;
            if (excess <= 0)
                return parameters;
            if (i < 0 || i >= parameters.size())
                continue;
            const QString text = parameters.at(i).toString();
            if (text.isEmpty() || text == kShortened)
                continue;
            // (a parameter that the text names twice gives back twice what it is shortened by)
            const qsizetype uses = std::max<qsizetype>(
                1, ErrorMessage::instance().GetErrorMsg(number).Description.count(QStringLiteral("%%1").arg(i + 1)));
            parameters[i] = enteredCutAfterWord(text, text.size() - (excess + uses - 1) / uses);
        }
    }
    return parameters;
}

QVariantList KeptValueParameters(const QString& field, const QString& kind, const QString& name,
                                 const QVariant& stored, const QVariant& file, const QString& tail)
{
    // A text of the file for a date column is named as the day it gives.
    QVariant fileValue = file;
    if (enteredIsDate(stored) && !enteredIsDate(file))
        if (const std::optional<QDateTime> moment = enteredDateOf(file))
            fileValue = *moment;
    // The name and the file's value (what was not taken) stay whole.
    return FitDescription(kNoteValueKept, {field, kind, name, enteredShown(stored), enteredShown(fileValue)},
                          {3, 0}, {4}, tail);
}

namespace {

// The names of a run, the full one first, then shorter ones for a row that would not hold it: a
// section's run by its direction and the day of its survey day, then by its direction alone (a
// section has one run of a direction); a manhole's by the day.
QStringList enteredRunTexts(const records::DroppedRun& run)
{
    const QString day =
        basic::IsNull(run.dayDate)
            ? QString()
            : QStringLiteral("vom ") + run.dayDate.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (run.direction.isEmpty())
        return {day.isEmpty() ? QStringLiteral("ohne Untersuchungstag") : day};
    const QString direction = QStringLiteral("in Richtung '%1'").arg(run.direction);
    if (day.isEmpty())
        return {direction, QStringLiteral("'%1'").arg(run.direction)};
    return {direction + QLatin1Char(' ') + day, direction, QStringLiteral("'%1'").arg(run.direction)};
}

// The parameters of a warning about a run (its name at position 2), with the first name of the run
// that lets the row hold the rest whole, then fitted.
QVariantList enteredFitRun(int number, QVariantList parameters, const records::DroppedRun& run,
                           const QList<int>& last, const QString& tail)
{
    for (const QString& text : enteredRunTexts(run)) {
        parameters[2] = text;
        if (enteredDescribedLength(number, parameters, tail) <= kDescriptionRoom)
            return parameters;
    }
    return FitDescription(number, parameters, {0, 2}, last, tail);
}

} // namespace

QVariantList DroppedObservationParameters(const QString& kind, const QString& name,
                                          const records::DroppedRun& run,
                                          const records::DroppedRun::Observation& observation,
                                          const QString& tail)
{
    const QString station = basic::IsNull(observation.station)
                                ? QString()
                                : QString::number(observation.station.toDouble(), 'f', 2);
    // The name and the observation (its code and station) stay whole.
    return enteredFitRun(kWarnObservationDropped, {kind, name, QString(), observation.code, station}, run, {3},
                         tail);
}

QVariantList DroppedRemarkParameters(const QString& kind, const QString& name, const records::DroppedRun& run,
                                     const QString& tail)
{
    return enteredFitRun(kWarnRemarkDropped, {kind, name, QString(), run.remark}, run, {3}, tail);
}

QVariantList DroppedClassParameters(const QString& kind, const QString& name, const QVariant& klasse,
                                    const QString& tail)
{
    return FitDescription(kWarnClassDropped, {kind, name, enteredShown(klasse)}, {0}, {}, tail);
}

} // namespace exchange
