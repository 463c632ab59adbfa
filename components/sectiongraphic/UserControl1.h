#pragma once
// The video control of the graphic window: the inspection film of the current section beside its
// drawing, with a message line, the position as a time-code clock, the inspection direction (to
// switch between the films of the two directions) and two buttons that shrink and enlarge the
// player. A click on an observation of the drawing sets the player to that observation's place in
// the film (JumpTo).

#include "sectiongraphic/FilmZeiten.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "media/MediaPlayer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace hltg {

// The film-path rules of the component.
namespace filmpfad {
// The full path of the film of a row of the film query; empty after a message when it cannot be
// made.
QString GetFilmDatei(const ado::ConnectionPtr& conn, ado::Recordset& row);
// 1: folder is the survey's video folder (ending with "/") and exists; -1: no survey or no folder;
// -2: the folder does not exist.
int GetVideoVerzeichnis(const ado::ConnectionPtr& conn, const QVariant& untersuchungId, QString& folder);
// Whether the file exists; false when it cannot be tested.
bool FileExists(const QString& path);
} // namespace filmpfad

class UserControl1 : public QWidget {
    Q_OBJECT
public:
    explicit UserControl1(QWidget* parent = nullptr);
    ~UserControl1() override;

    void setConnection(const ado::ConnectionPtr& conn) { m_conn = conn; }
    ado::ConnectionPtr Connection() const { return m_conn; }
    // Follows the recordset's moves and loads the film of its current section.
    void setHaltungTabelle(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr HaltungTabelle() const { return m_rs; }
    void setParentForm(QWidget* form) { m_parentForm = form; }
    QWidget* ParentForm() const { return m_parentForm; }

    // Hands a film file to the player, playing when bStart is set; always true.
    bool SetFile(const QString& strFile, bool bStart);
    // Sets the player to the film position of the observation; "Schaden nicht im aktuellen Film!"
    // through ShowMessage when it is not in the film's table. Never fails.
    void JumpTo(int32_t id);
    // Loads the film of the current section for the direction ("U", "O" or empty: the first film).
    void LoadHaltungFilm(const QString& richtung);

    media::MediaPlayer* player() const { return m_player.get(); }
    const FilmZeiten& zeiten() const { return m_zeiten; }
    QString Meldung() const;
    QString Position() const;
    QComboBox* richtungBox() const { return m_richtung; }
    int playerHeight() const { return m_playerSize.height(); }
    void zoomIn();
    void zoomOut();

signals:
    void error();
    void MediaError(const QString& message);
    void PStateChanged(int& lState);
    void PositionChanged(double dPosition);
    void PositionStringChanged(const QString& strPosition);
    void ShowMessage(QString& strMsg);

protected:
    void showEvent(QShowEvent* event) override;

private:
    int32_t GetZustandId(int32_t haltungId, const QString& richtung);
    void layoutPanel();
    void tick();

    std::unique_ptr<media::MediaPlayer> m_player;
    QWidget* m_video = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_meldungen = nullptr;
    QLineEdit* m_position = nullptr;
    QComboBox* m_richtung = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QTimer m_timer;
    QSize m_playerSize{333, 333};
    ado::RecordsetPtr m_rs;
    ado::EventConnection m_moves;
    ado::ConnectionPtr m_conn;
    QPointer<QWidget> m_parentForm;
    bool m_busy = false;
    bool m_loaded = false;
    FilmZeiten m_zeiten;
};

} // namespace hltg
