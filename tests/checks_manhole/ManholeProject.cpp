/*
 * Writes the SQL that puts manhole runs and observations into a test project, and reads the
 * findings of one record back from the log. The insert builders return text and run nothing: a
 * fixture joins their statements, a run ahead of its observations, and hands them over when it
 * opens its project. Later the log readers pick the rows of one record id out of FehlerLog.
 */
#include "ManholeProject.h"

#include "ProjectScope.h"

namespace manholetest {

namespace {

QString literal(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    // Seventeen significant digits bring a double back unchanged, so that a supplement of 1.0005
    // reaches the file as 1.0005.
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    default:
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    }
}

} // namespace

int manholeOf(int version)
{
    // Every version but 1 and 2 lands on manhole 23, version 0 included.
    return version == 1 ? 21 : version == 2 ? 22 : 23;
}

QString runSql(int runId, int version, const QVariant& artVideo)
{
    return QStringLiteral(
               "INSERT INTO Zustand_Schacht (ID, USchachtID, ArtVideoAblReferenz) VALUES (%1, %2, %3);\n")
        .arg(runId)
        .arg(manholeOf(version))
        .arg(literal(artVideo));
}

QString obsSql(int obsId, int runId, const QVariantMap& columns)
{
    QVariantMap all{
        {QStringLiteral("Stationierung"), 1.0}, {QStringLiteral("Schachtbereich"), QStringLiteral("A")},
        {QStringLiteral("TmcStd"), 0},          {QStringLiteral("TmcMin"), 0},
        {QStringLiteral("TmcSec"), 1},          {QStringLiteral("TmcVollHalb"), 0}};
    // A column given here replaces the default of the same name; a Null one stays in the statement
    // and is written as NULL.
    for (auto it = columns.begin(); it != columns.end(); ++it)
        all.insert(it.key(), it.value());
    QStringList names{QStringLiteral("ID"), QStringLiteral("Zustand_SchachtID")};
    QStringList values{QString::number(obsId), QString::number(runId)};
    for (auto it = all.begin(); it != all.end(); ++it) {
        names.append(it.key());
        values.append(literal(it.value()));
    }
    return QStringLiteral("INSERT INTO Inspektion_Schacht (%1) VALUES (%2);\n")
        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

QStringList logOf(int id)
{
    QStringList rows;
    // The colon keeps id 1 from matching a row that ends in ":21".
    const QString suffix = QLatin1Char(':') + QString::number(id);
    for (const QString& row : projtest::fehlerLog())
        if (row.endsWith(suffix))
            rows.append(row);
    return rows;
}

QList<int> numbersOf(int id)
{
    QList<int> numbers;
    for (const QString& row : logOf(id))
        numbers.append(row.section(QLatin1Char(':'), 0, 0).toInt());
    return numbers;
}

} // namespace manholetest
