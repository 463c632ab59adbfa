#pragma once
// The film time table of the video control: for one inspection run and its film, the film's offset
// pairs (a frame on the inspection's time code and the same moment's frame in the film file) and
// the time of every observation of the run, on the time code and in the film.

#include "ado/Connection.h"
#include "media/TimecodeMapper.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace hltg {

using OffsetPaar = media::FrameOffset;

struct InspektionZeit {
    QVariant InspId;
    int32_t tcSeconds = 0;
    int32_t filmSeconds = 0;
    int32_t filmFrame = 0;
};

class FilmZeiten {
public:
    // Frames per second: the stored rate rounded; 25 when it is Null, 0 or less.
    static int32_t frameRateOf(const QVariant& fps);

    void setFrameRate(const QVariant& fps) { m_mapper.setFrameRate(frameRateOf(fps)); }
    int32_t frameRate() const { return m_mapper.frameRate(); }
    void setOffsets(const QList<OffsetPaar>& offsets) { m_mapper.setOffsets(offsets); }
    const QList<OffsetPaar>& offsets() const { return m_mapper.offsets(); }

    // The offset pairs of the film, in the database's order.
    void LoadFilmOffsets(const ado::ConnectionPtr& conn, const QVariant& filmId);
    // The times of the observations of run zustandId in the film filmId: replaces the table, also
    // with an empty one when the run has no observations.
    void LoadInspektionen(const ado::ConnectionPtr& conn, int32_t zustandId, const QVariant& fps,
                          const QVariant& filmId);
    void clear();

    // The time of one observation from its time-code fields (TmcMin Null and TmcStd set: TmcStd is
    // a frame number; otherwise hours, minutes, seconds).
    InspektionZeit zeit(const QVariant& id, const QVariant& tmcStd, const QVariant& tmcMin,
                        const QVariant& tmcSec) const;
    void setTable(const QList<InspektionZeit>& table);
    const QList<InspektionZeit>& table() const { return m_table; }
    int32_t difference() const { return m_difference; }

    // The film seconds of the observation (the last entry with that id); none when it is not in the
    // table.
    std::optional<double> filmSecondsOf(int32_t id) const;
    // The position box's text: the player's "m:ss" (or "h:mm:ss") moved by the time-code
    // difference, as a time of day "hh:mm:ss"; empty for an empty text; a text that is no time
    // comes back unchanged.
    QString FormatPosition(const QString& positionText) const;

private:
    // Only pairs nearer than 999999999 frames correct a time code here.
    media::TimecodeMapper m_mapper{media::TimecodeMapper::DistanceRule::BelowLimit};
    QList<InspektionZeit> m_table;
    int32_t m_difference = 0;
};

} // namespace hltg
