#pragma once
// A media player behind an interface: the film of a section is handed to it by file path, played,
// stopped and positioned in seconds. The program uses Qt Multimedia (QtMediaPlayer); tests install
// a fake (FakeMediaPlayer) through setPlayerFactory.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace media {

enum PlayState { Stopped = 1, Paused = 2, Playing = 3 };

class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaPlayer() override = default;

    // The media address: a file path (empty: no film).
    virtual void setUrl(const QString& path) = 0;
    virtual QString url() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual int playState() const = 0;
    // The current position in seconds, and as the text minutes:seconds ("1:30").
    virtual double currentPosition() const = 0;
    virtual void setCurrentPosition(double seconds) = 0;
    virtual QString currentPositionString() const;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setStretchToFit(bool on) = 0;
    // The widget that shows the film (null for a player without picture).
    virtual QWidget* videoWidget() { return nullptr; }

    // "m:ss" of a number of seconds, as the player writes its position.
    static QString positionText(double seconds);

signals:
    void playStateChanged(int state);
    void error();
    void mediaError(const QString& message);
};

using PlayerFactory = std::function<std::unique_ptr<MediaPlayer>(QWidget* parent)>;

// A new player: the installed factory's, else Qt Multimedia's.
std::unique_ptr<MediaPlayer> createPlayer(QWidget* parent);
// Installs a factory (empty: Qt Multimedia) and returns the one installed before.
PlayerFactory setPlayerFactory(PlayerFactory factory);

// A player that plays nothing: it keeps what it is told, and tests drive its state.
class FakeMediaPlayer : public MediaPlayer {
    Q_OBJECT
public:
    using MediaPlayer::MediaPlayer;
    void setUrl(const QString& path) override { m_url = path; }
    QString url() const override { return m_url; }
    void play() override { setState(Playing); }
    void stop() override { setState(Stopped); }
    void pause() override { setState(Paused); }
    int playState() const override { return m_state; }
    double currentPosition() const override { return m_position; }
    void setCurrentPosition(double seconds) override
    {
        m_position = seconds;
        ++positionSets;
    }
    void setEnabled(bool on) override { m_enabled = on; }
    bool isEnabled() const override { return m_enabled; }
    void setStretchToFit(bool on) override { stretch = on; }
    void setState(int state)
    {
        m_state = state;
        emit playStateChanged(state);
    }
    void raiseError() { emit error(); }

    int positionSets = 0;
    bool stretch = false;

private:
    QString m_url;
    int m_state = Stopped;
    double m_position = 0;
    bool m_enabled = true;
};

} // namespace media
