/*
 * Shows and plays films with Qt Multimedia behind the MediaPlayer interface, and decides which
 * implementation a caller gets. createPlayer asks the installed factory first and otherwise builds
 * a QtMediaPlayer, which passes Qt's state and error signals on as the interface's own. The
 * factory sits in one static slot shared by createPlayer and setPlayerFactory, so a change affects
 * only players created afterwards.
 */
#include "media/MediaPlayer.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoWidget>

#include <cmath>

namespace media {

QString MediaPlayer::positionText(double seconds)
{
    // Fractions are cut off, so 90.9 gives "1:30"; zero and negative positions give "0:00".
    // Minutes are not carried into hours: 3725 seconds give "62:05".
    const long long total = seconds > 0 ? (long long)std::floor(seconds) : 0;
    return QStringLiteral("%1:%2").arg(total / 60).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString MediaPlayer::currentPositionString() const
{
    return positionText(currentPosition());
}

namespace {

class QtMediaPlayer : public MediaPlayer {
public:
    // The QObject parent stays null because createPlayer returns the player in a unique_ptr, which
    // must be its only owner. The given parent goes to the video widget instead.
    explicit QtMediaPlayer(QWidget* parent) : MediaPlayer(nullptr)
    {
        m_video = new QVideoWidget(parent);
        m_player.setVideoOutput(m_video);
        m_player.setAudioOutput(&m_audio);
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState s) {
            emit playStateChanged(s == QMediaPlayer::PlayingState  ? Playing
                                  : s == QMediaPlayer::PausedState ? Paused
                                                                   : Stopped);
        });
        connect(&m_player, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& text) {
                    emit error();
                    emit mediaError(text);
                });
    }
    void setUrl(const QString& path) override
    {
        m_url = path;
        m_player.setSource(path.isEmpty() ? QUrl() : QUrl::fromLocalFile(path));
    }
    QString url() const override { return m_url; }
    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }
    void pause() override { m_player.pause(); }
    int playState() const override
    {
        switch (m_player.playbackState()) {
        case QMediaPlayer::PlayingState:
            return Playing;
        case QMediaPlayer::PausedState:
            return Paused;
        default:
            return Stopped;
        }
    }
    double currentPosition() const override { return m_player.position() / 1000.0; }
    void setCurrentPosition(double seconds) override
    {
        // Qt counts in milliseconds; rounding keeps a product that falls just short of a whole
        // millisecond from losing one.
        m_player.setPosition(qint64(std::llround(seconds * 1000)));
    }
    void setEnabled(bool on) override { m_video->setEnabled(on); }
    bool isEnabled() const override { return m_video->isEnabled(); }
    void setStretchToFit(bool on) override
    {
        m_video->setAspectRatioMode(on ? Qt::IgnoreAspectRatio : Qt::KeepAspectRatio);
    }
    QWidget* videoWidget() override { return m_video; }

private:
    QMediaPlayer m_player;
    QAudioOutput m_audio;
    QVideoWidget* m_video;
    QString m_url;
};

PlayerFactory& factorySlot()
{
    // Built on first use, so the slot is ready even for a caller that runs during static
    // initialization.
    static PlayerFactory f;
    return f;
}

} // namespace

std::unique_ptr<MediaPlayer> createPlayer(QWidget* parent)
{
    if (factorySlot())
        return factorySlot()(parent);
    // Qt's FFmpeg back end plays the films by itself; the GStreamer one fails where its plug-ins
    // are missing. A back end named in QT_MEDIA_BACKEND is kept.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // The variable has to be set by now, as Qt Multimedia chooses its back end when its first
    // object is built.
    return std::make_unique<QtMediaPlayer>(parent);
}

PlayerFactory setPlayerFactory(PlayerFactory factory)
{
    PlayerFactory old = std::move(factorySlot());
    factorySlot() = std::move(factory);
    return old;
}

} // namespace media
