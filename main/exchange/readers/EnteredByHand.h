#pragma once
// What the readers share about records that a user entered or changed by hand: what a user added
// to a run that an import deletes to put the file's run in its place (an observation, a remark;
// records::DroppedRun) is named in the error log, 152 for each observation and 153 for the
// remark, so that the user can enter it again.

#include "records/RecordFrame.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace exchange {

// The catalogue numbers of these rows.
inline constexpr int kWarnObservationDropped = 152;
inline constexpr int kWarnRemarkDropped = 153;

// The record kinds the rows name.
inline const QString kKindHaltung = QStringLiteral("Haltung/Leitung");
inline const QString kKindSchacht = QStringLiteral("Schacht");

// The parameters of 152 for an observation and of 153 for the remark of a run that an import
// deleted: the kind and the name of the section or manhole, the run ("in Richtung 'O' vom
// 15.05.2003", "vom 15.05.2003"), and the observation's code and station or the remark.
QVariantList DroppedObservationParameters(const QString& kind, const QString& name,
                                          const records::DroppedRun& run,
                                          const records::DroppedRun::Observation& observation);
QVariantList DroppedRemarkParameters(const QString& kind, const QString& name,
                                     const records::DroppedRun& run);

} // namespace exchange
