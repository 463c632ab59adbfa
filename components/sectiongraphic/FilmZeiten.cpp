/*
 * Turns the time codes of an inspection run's observations into times in the film and keeps them
 * in a table. Loading sets the frame rate and the film's offset pairs in the mapper first, then
 * converts each row through it, so a conversion depends on what the mapper holds at that moment.
 * Setting the table also derives one time-code difference from its first entry, which later shifts
 * the player's position text.
 */
#include "sectiongraphic/FilmZeiten.h"
#include "sectiongraphic/Values.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QStringList>
#include <QTime>

namespace hltg {

namespace {

int32_t orZero(const QVariant& v)
{
    return basic::IsNull(v) ? 0 : basic::CLng(v);
}

} // namespace

int32_t FilmZeiten::frameRateOf(const QVariant& fps)
{
    if (basic::IsNull(fps))
        return 25;
    // 29.97 gives 30; a rate such as 0.2 rounds to 0 and falls back to 25, so the mapper gets a
    // positive rate from here.
    const int32_t rate = rnd(basic::CDbl(fps));
    return rate > 0 ? rate : 25;
}

void FilmZeiten::clear()
{
    m_table.clear();
    m_difference = 0;
}

void FilmZeiten::LoadFilmOffsets(const ado::ConnectionPtr& conn, const QVariant& filmId)
{
    QList<OffsetPaar> offsets;
    auto rs = conn->execute(
        QStringLiteral("SELECT Film.Id, FilmOffsets.TcFrameNr, FilmOffsets.MPEGFrameNr FROM Film "
                       "INNER JOIN FilmOffsets ON FilmOffsets.FilmId = Film.Id WHERE Film.Id = ?"),
        QVariantList{filmId});
    for (; rs && !rs->eof(); rs->moveNext())
        offsets.append(OffsetPaar{orZero(rs->value(QStringLiteral("TcFrameNr"))),
                                  orZero(rs->value(QStringLiteral("MPEGFrameNr")))});
    if (rs)
        rs->close();
    setOffsets(offsets);
}

void FilmZeiten::LoadInspektionen(const ado::ConnectionPtr& conn, int32_t zustandId, const QVariant& fps,
                                  const QVariant& filmId)
{
    // zeit() reads the mapper, so the rate and the offsets have to be in place before the first
    // row is converted.
    setFrameRate(fps);
    LoadFilmOffsets(conn, filmId);
    // The table belongs to this film's run alone: a run without observations leaves it empty.
    clear();
    auto rs = conn->execute(
        QStringLiteral(
            "SELECT Inspektion.Id AS InspId, Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, "
            "Inspektion.TmcVollHalb FROM ((Inspektion INNER JOIN Kuerzel ON Inspektion.KuerzelID = "
            "Kuerzel.ID) INNER JOIN Zustand ON Inspektion.ZustandID = Zustand.ID) INNER JOIN UHaltung ON "
            "Zustand.UHaltungID = UHaltung.ID WHERE Zustand.ID = ? ORDER BY Inspektion.TmcStd, "
            "Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb"),
        QVariantList{zustandId});
    QList<InspektionZeit> table;
    for (; rs && !rs->eof(); rs->moveNext())
        table.append(zeit(rs->value(QStringLiteral("InspId")), rs->value(QStringLiteral("TmcStd")),
                          rs->value(QStringLiteral("TmcMin")), rs->value(QStringLiteral("TmcSec"))));
    if (rs)
        rs->close();
    setTable(table);
}

void FilmZeiten::setTable(const QList<InspektionZeit>& table)
{
    m_table = table;
    // Only the first entry counts: a time code of 3725 s that lies at film second 125 gives 3600.
    m_difference = table.isEmpty() ? 0 : table.first().tcSeconds - table.first().filmSeconds;
}

InspektionZeit FilmZeiten::zeit(const QVariant& id, const QVariant& tmcStd, const QVariant& tmcMin,
                                const QVariant& tmcSec) const
{
    InspektionZeit z;
    z.InspId = id;
    // A frame number goes through the mapper in two ways: f itself gives the time-code second, the
    // file frame derived from it gives the film second.
    if (basic::IsNull(tmcMin) && !basic::IsNull(tmcStd)) {
        const int32_t f = basic::CLng(tmcStd);
        z.tcSeconds = m_mapper.secondsOfFrame(f);
        z.filmFrame = int32_t(m_mapper.fileFrame(f));
        z.filmSeconds = m_mapper.secondsOfFrame(z.filmFrame);
    } else {
        const int32_t h = orZero(tmcStd), m = orZero(tmcMin), s = orZero(tmcSec);
        z.tcSeconds = h * 3600 + m * 60 + s;
        z.filmSeconds = m_mapper.fileSecondsOfTime(h, m, s);
        // Built from whole seconds, so the position within the second is lost: 125 s at 25 frames
        // per second gives 3125.
        z.filmFrame = z.filmSeconds * frameRate();
    }
    return z;
}

std::optional<double> FilmZeiten::filmSecondsOf(int32_t id) const
{
    std::optional<double> found;
    for (const InspektionZeit& z : m_table)
        if (!basic::IsNull(z.InspId) && basic::CLng(z.InspId) == id)
            found = z.filmSeconds;
    return found;
}

QString FilmZeiten::FormatPosition(const QString& positionText) const
{
    if (positionText.isEmpty())
        return QString();
    const QStringList parts = positionText.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return positionText;
    int seconds = 0;
    for (const QString& part : parts) {
        bool ok = false;
        const int v = part.trimmed().toInt(&ok);
        if (!ok || v < 0)
            return positionText;
        // Each further part moves the sum up by a factor of 60: "1:02:03" gives 1, 62, 3723. Parts
        // above 59 are accepted, so "0:75" is 75 seconds.
        seconds = seconds * 60 + v;
    }
    // QTime wraps at midnight, so a sum of 86401 seconds shows as 00:00:01.
    const QTime t = QTime(0, 0).addSecs(seconds + m_difference);
    return t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace hltg
