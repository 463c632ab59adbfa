#pragma once
// What a caller sees of the shared recordsets of the data environment: their sort, filter and
// current row, so a test can show that a routine leaves them as it found them.
#include "core/data/DE.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace projtest {

struct RecordsetState {
    QString sort;
    QString filter;
    QVariant bookmark; // Null at BOF or EOF
    bool operator==(const RecordsetState&) const = default;
};

inline RecordsetState stateOf(const QString& name)
{
    const ado::RecordsetPtr rs = DE::instance().recordset(name);
    RecordsetState s{rs->sort(), rs->filter().toString(), QVariant()};
    if (!rs->eof() && !rs->bof())
        s.bookmark = rs->bookmark();
    return s;
}

// The shared recordsets a classification run reads or writes.
inline const QStringList& classificationRecordsets()
{
    static const QStringList names = {
        QStringLiteral("rsLiegenschaft"),     QStringLiteral("rsUntersuchung"),
        QStringLiteral("rsUHaltung"),         QStringLiteral("rsZustand"),
        QStringLiteral("rsInspektion"),       QStringLiteral("rsAuswahl"),
        QStringLiteral("rsUSchacht"),         QStringLiteral("rsZustandSchacht"),
        QStringLiteral("rsInspektionSchacht")};
    return names;
}

inline std::vector<RecordsetState> statesOf(const QStringList& names)
{
    std::vector<RecordsetState> states;
    for (const QString& n : names)
        states.push_back(stateOf(n));
    return states;
}

} // namespace projtest
