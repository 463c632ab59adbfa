#include "readers/EnteredByHand.h"

#include "basic/Basic.h"

#include <QDate>
#include <QDateTime>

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

QVariantList KeptValueParameters(const QString& field, const QString& kind, const QString& name,
                                 const QVariant& stored, const QVariant& file)
{
    // A text of the file for a date column is named as the day it gives.
    QVariant fileValue = file;
    if (enteredIsDate(stored) && !enteredIsDate(file))
        if (const std::optional<QDateTime> moment = enteredDateOf(file))
            fileValue = *moment;
    return {field, kind, name, enteredShown(stored), enteredShown(fileValue)};
}

namespace {

QString enteredRunText(const records::DroppedRun& run)
{
    const QString day =
        basic::IsNull(run.dayDate)
            ? QString()
            : QStringLiteral("vom ") + run.dayDate.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (run.direction.isEmpty())
        return day.isEmpty() ? QStringLiteral("ohne Untersuchungstag") : day;
    const QString direction = QStringLiteral("in Richtung '%1'").arg(run.direction);
    return day.isEmpty() ? direction : direction + QLatin1Char(' ') + day;
}

} // namespace

QVariantList DroppedObservationParameters(const QString& kind, const QString& name,
                                          const records::DroppedRun& run,
                                          const records::DroppedRun::Observation& observation)
{
    const QString station = basic::IsNull(observation.station)
                                ? QString()
                                : QString::number(observation.station.toDouble(), 'f', 2);
    return {kind, name, enteredRunText(run), observation.code, station};
}

QVariantList DroppedRemarkParameters(const QString& kind, const QString& name, const records::DroppedRun& run)
{
    return {kind, name, enteredRunText(run), run.remark};
}

} // namespace exchange
