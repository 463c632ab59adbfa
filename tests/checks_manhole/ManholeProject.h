#pragma once
// Rows of manhole runs and observations for the fixtures of the manhole check tests, on top of
// checks_manhole/base.sql (manholes 21, 22 and 23 in surveys of ISYBAU 96, 2001 and 2006).

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace manholetest {

// The manhole of each version's survey.
int manholeOf(int version);

// A run of the manhole of that version; artVideo: Zustand_Schacht.ArtVideoAblReferenz.
QString runSql(int runId, int version, const QVariant& artVideo = QVariant());

// An observation of a run. columns override the defaults (Stationierung 1, Schachtbereich 'A' and a
// whole time code 0:00:01.0), a Null value included.
QString obsSql(int obsId, int runId, const QVariantMap& columns);

// The rows of FehlerLog as "<Nummer>:<DatensatzID>" whose DatensatzID is id.
QStringList logOf(int id);
// The numbers logged for record id, in order.
QList<int> numbersOf(int id);

} // namespace manholetest
