#include "readers/EnteredByHand.h"

#include "basic/Basic.h"

#include <QDate>

namespace exchange {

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
