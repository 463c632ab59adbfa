#pragma once
// PlayerManager drives one media player and one timer for a window: it loads a video file, plays,
// pauses and stops it, reports the playing position every 100 ms while it plays, and steps through
// the observations of one inspection run in the order of their time codes. An observation's time
// code becomes a position in the file through the film's offset pairs (media::TimecodeMapper, the
// nearest pair at any distance).

#include "ado/Connection.h"
#include "media/MediaPlayer.h"
#include "media/TimecodeMapper.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QString>
#include <QVariant>

#include <cstdint>



namespace graphicdialogs {

// One observation of the run, as read, with its place in the video file.
struct DamageEntry {
    QVariant KuerzelID, InspRichtung, Kuerzel, Schadensklasse, TmcStd, TmcMin, TmcSec, TmcVollHalb,
        Stationierung;
    int32_t position = 0; // whole seconds in the file
    int32_t frame = 0;    // position x fps
};

class PlayerManager : public QObject {
    Q_OBJECT
public:
    explicit PlayerManager(QObject* parent = nullptr);

    media::MediaPlayer* Player() const { return m_player; }
    void setPlayer(media::MediaPlayer* player);
    QTimer* TimerCtl() const { return m_timer; }
    void setTimerCtl(QTimer* timer);
    ado::ConnectionPtr Connection() const { return m_conn; }
    void setConnection(const ado::ConnectionPtr& conn) { m_conn = conn; }

    // 0 when the file exists and was handed to the player (playing when bStart), -1 after the
    // message about a missing file.
    int32_t File(const QString& strFile, bool bStart);
    // Reads the film's offsets and the observations of run lZustandId; fps Null counts as 25 (so
    // does 0 or less), the start and end frame Null as 0. The player goes to the first observation.
    void InitZustand(int32_t lZustandId, const QVariant& fps, const QVariant& startFrame,
                     const QVariant& endFrame, const QVariant& filmId);
    void JumpToStart();
    void JumpToEnd();
    void NextDamage();
    void PrevDamage();
    void play();
    void Halt();
    void pause();
    void SkipFwd(int32_t seconds);
    void SkipBwd(int32_t seconds);

    // The file position of a time-code frame, and of a time code in hours, minutes, seconds (Null
    // counts as 0).
    int32_t framePosition(const QVariant& frame) const;
    int32_t timePosition(const QVariant& hours, const QVariant& minutes, const QVariant& seconds) const;

    QString file() const { return m_file; }
    int32_t fps() const { return m_fps; }
    int32_t startFrame() const { return m_startFrame; }
    int32_t endFrame() const { return m_endFrame; }
    const media::TimecodeMapper& mapper() const { return m_mapper; }
    void setOffsets(const QList<media::FrameOffset>& offsets) { m_mapper.setOffsets(offsets); }
    const QList<DamageEntry>& damages() const { return m_damages; }

signals:
    void HasStpopped();
    void error();
    void MediaError(const QString& message);
    void PStateChanged(int& lState);
    void PositionChanged(double dPosition);
    void PositionStringChanged(const QString& strPosition);
    void ShowMessage(QString& strMsg);

private:
    void loadOffsets(const QVariant& filmId);
    void stateChanged(int state);
    void tick();
    void stepTo(bool forward);

    QPointer<media::MediaPlayer> m_player;
    QPointer<QTimer> m_timer;
    ado::ConnectionPtr m_conn;
    QString m_file;
    int32_t m_fps = 0;
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    media::TimecodeMapper m_mapper{media::TimecodeMapper::DistanceRule::AnyDistance};
    QList<DamageEntry> m_damages;
};

} // namespace graphicdialogs
