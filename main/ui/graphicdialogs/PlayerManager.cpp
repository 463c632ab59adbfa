/*
 * Ties a media player, a polling timer and the observations of one run together. InitZustand gives
 * the mapper the frame rate and offsets, turns each observation's time code into whole file
 * seconds and keeps the list, through which the step methods then seek. The player's state changes
 * start and stop the timer, whose ticks send the position out as signals. The player must be set
 * before files are loaded or playing is controlled, and the connection before InitZustand.
 */
#include "graphicdialogs/PlayerManager.h"

#include "core/util/modUtil.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QTimer>

namespace graphicdialogs {

namespace {

int32_t orZero(const QVariant& v)
{
    return basic::IsNull(v) ? 0 : basic::CLng(v);
}

} // namespace

PlayerManager::PlayerManager(QObject* parent) : QObject(parent) {}

void PlayerManager::setPlayer(media::MediaPlayer* player)
{
    // m_player is a QPointer, so a player destroyed elsewhere reads as null here. Disconnecting
    // the old one keeps its signals from reaching this object after a change of player.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (!player)
        return;
    connect(player, &media::MediaPlayer::playStateChanged, this, &PlayerManager::stateChanged);
    connect(player, &media::MediaPlayer::error, this, &PlayerManager::error);
    connect(player, &media::MediaPlayer::mediaError, this, &PlayerManager::MediaError);
}

void PlayerManager::setTimerCtl(QTimer* timer)
{
    if (m_timer)
        disconnect(m_timer, nullptr, this, nullptr);
    m_timer = timer;
    if (timer)
        connect(timer, &QTimer::timeout, this, &PlayerManager::tick);
}

int32_t PlayerManager::File(const QString& strFile, bool bStart)
{
    // A missing file ends here, before the player's source and m_file are touched, so both keep
    // what they had.
    if (!modUtil::FileExists(strFile)) {
        forms::MsgBox(QStringLiteral("Die Datei '") + strFile + QStringLiteral("' existiert nicht nicht!\n") +
                          QStringLiteral("Bitte überprüfen Sie die Pfadeinstellungen im Filmdialog und der "
                                         "Untersuchung."),
                      forms::vbCritical);
        return -1;
    }
    m_player->setUrl(strFile);
    m_file = strFile;
    if (bStart)
        m_player->play();
    else
        m_player->stop();
    return 0;
}

void PlayerManager::loadOffsets(const QVariant& filmId)
{
    QList<media::FrameOffset> offsets;
    auto rs = m_conn->execute(
        QStringLiteral("SELECT Film.Id, FilmOffsets.TcFrameNr, FilmOffsets.MPEGFrameNr FROM Film INNER JOIN "
                       "FilmOffsets ON Film.Id = FilmOffsets.FilmId WHERE Film.Id = ?"),
        QVariantList{filmId});
    for (; rs && !rs->eof(); rs->moveNext())
        offsets.append(media::FrameOffset{orZero(rs->value(QStringLiteral("TcFrameNr"))),
                                          orZero(rs->value(QStringLiteral("MPEGFrameNr")))});
    if (rs)
        rs->close();
    // A film without pairs hands over an empty list, which replaces the pairs of the film before.
    m_mapper.setOffsets(offsets);
}

int32_t PlayerManager::framePosition(const QVariant& frame) const
{
    return m_mapper.fileSecondsOfFrame(orZero(frame));
}

int32_t PlayerManager::timePosition(const QVariant& hours, const QVariant& minutes,
                                    const QVariant& seconds) const
{
    return m_mapper.fileSecondsOfTime(orZero(hours), orZero(minutes), orZero(seconds));
}

void PlayerManager::InitZustand(int32_t lZustandId, const QVariant& fps, const QVariant& startFrame,
                                const QVariant& endFrame, const QVariant& filmId)
{
    // A rate of 0 or less would divide by zero: it counts as 25, as a missing one does.
    m_mapper.setFrameRate(basic::IsNull(fps) ? 25 : basic::CLng(fps));
    // Read back from the mapper, which corrects a rate of 0 or less, so that m_fps is the rate the
    // mapper computes with.
    m_fps = m_mapper.frameRate();
    m_startFrame = orZero(startFrame);
    m_endFrame = orZero(endFrame);
    // The offsets must be in the mapper before the rows are read, because each position is
    // computed once, while its row is read. A later setOffsets does not change the positions
    // already in m_damages.
    loadOffsets(filmId);

    m_damages.clear();
    auto rs = m_conn->execute(
        QStringLiteral(
            "SELECT Zustand.ID, Zustand.InspRichtung, Inspektion.Streckenschaden, "
            "Inspektion.StreckenschadenNr, "
            "Inspektion.Schadensklasse, Inspektion.Stationierung, Inspektion.TmcStd, Inspektion.TmcMin, "
            "Inspektion.TmcSec, Inspektion.TmcVollHalb, UHaltung.Name, UHaltung.UntersuchungID AS UntersId, "
            "Kuerzel.Kuerzel AS Kuerzel, Kuerzel.Id AS KuerzelId FROM ((Inspektion INNER JOIN Kuerzel ON "
            "Inspektion.KuerzelID = Kuerzel.ID) INNER JOIN Zustand ON Inspektion.ZustandID = Zustand.ID) "
            "INNER JOIN UHaltung ON Zustand.UHaltungID = UHaltung.ID WHERE Zustand.ID = ? ORDER BY "
            "Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb"),
        QVariantList{lZustandId});
    for (; rs && !rs->eof(); rs->moveNext()) {
        auto v = [&](const char* name) { return rs->value(QString::fromLatin1(name)); };
        DamageEntry d;
        d.KuerzelID = v("KuerzelId");
        d.InspRichtung = v("InspRichtung");
        d.Kuerzel = v("Kuerzel");
        d.Schadensklasse = v("Schadensklasse");
        d.TmcStd = v("TmcStd");
        d.TmcMin = v("TmcMin");
        d.TmcSec = v("TmcSec");
        d.TmcVollHalb = v("TmcVollHalb");
        d.Stationierung = v("Stationierung");
        // TmcMin Null with TmcStd set: TmcStd holds a time-code frame.
        if (basic::IsNull(d.TmcMin) && !basic::IsNull(d.TmcStd))
            d.position = framePosition(d.TmcStd);
        else
            d.position = timePosition(d.TmcStd, d.TmcMin, d.TmcSec);
        // Computed from whole seconds, so it falls on a second's boundary: position 12 at 25
        // frames a second gives frame 300.
        d.frame = d.position * m_fps;
        m_damages.append(d);
    }
    if (rs)
        rs->close();
    // A run without observations leaves the player where it is.
    if (!m_damages.isEmpty() && m_player)
        m_player->setCurrentPosition(m_damages.first().position);
}

void PlayerManager::JumpToStart()
{
    // Dividing as double keeps the fraction: frame 1010 at 25 frames a second is 40.4 seconds.
    // While m_fps is still 0, before InitZustand has run, nothing is sought.
    if (m_fps > 0)
        m_player->setCurrentPosition(double(m_startFrame) / m_fps);
}

void PlayerManager::JumpToEnd()
{
    if (m_fps > 0)
        m_player->setCurrentPosition(double(m_endFrame) / m_fps);
}

// Seeks to an observation after or before the current second and plays from there. The comparisons
// are strict, so observations in the same second are passed together: with positions 5, 5 and 12,
// a step forward from 5 goes to 12.
void PlayerManager::stepTo(bool forward)
{
    m_player->pause();
    // Rounds the player's fractional position to whole seconds, the unit of the stored positions.
    // At 11.8 this gives 12, so a step forward does not find an observation at 12 again, as the
    // raw value would.
    const int32_t p = media::TimecodeMapper::roundHalfEven(m_player->currentPosition());
    int32_t target = p;
    bool found = false;
    if (forward) {
        // Takes the first match in list order, which is the time code order of the query in
        // InitZustand; the backward search walks the same list from its end.
        for (const DamageEntry& d : m_damages)
            if (d.position > p) {
                target = d.position;
                found = true;
                break;
            }
    } else {
        for (auto it = m_damages.crbegin(); it != m_damages.crend(); ++it)
            if (it->position < p) {
                target = it->position;
                found = true;
                break;
            }
    }
    // Without a match, target is still the rounded current position, so after the message playing
    // goes on from that second.
    if (!found) {
        // ShowMessage takes a non-const reference, so the text needs a named variable; s in
        // stateChanged is there for the same reason.
        QString message =
            forward ? QStringLiteral("Keine weiteren Schäden!") : QStringLiteral("Anfang erreicht!");
        emit ShowMessage(message);
    }
    m_player->setCurrentPosition(target);
    m_player->play();
}

void PlayerManager::NextDamage()
{
    stepTo(true);
}

void PlayerManager::PrevDamage()
{
    stepTo(false);
}

void PlayerManager::play()
{
    m_player->play();
}

void PlayerManager::Halt()
{
    m_player->stop();
    // Marks a stop asked for through Halt; stateChanged does not send it, so a stop that the
    // player reports is passed on as PStateChanged.
    emit HasStpopped();
}

void PlayerManager::pause()
{
    m_player->pause();
}

void PlayerManager::SkipFwd(int32_t seconds)
{
    m_player->setCurrentPosition(m_player->currentPosition() + seconds);
}

void PlayerManager::SkipBwd(int32_t seconds)
{
    m_player->setCurrentPosition(m_player->currentPosition() - seconds);
}

void PlayerManager::stateChanged(int state)
{
    // Polling runs only while the player plays. States other than these three leave the timer as
    // it is, and the state is passed on even without a timer.
    if (m_timer) {
        if (state == media::Stopped || state == media::Paused) {
            m_timer->stop();
        } else if (state == media::Playing) {
            m_timer->setInterval(100);
            m_timer->start();
        }
    }
    int s = state;
    emit PStateChanged(s);
}

void PlayerManager::tick()
{
    // The timer can outlive the player; a tick without a player sends nothing.
    if (!m_player)
        return;
    emit PositionChanged(m_player->currentPosition());
    emit PositionStringChanged(m_player->currentPositionString());
}

} // namespace graphicdialogs
