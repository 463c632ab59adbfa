/*
 * Plays the inspection film of the recordset's current section and shows its position as a time
 * code. A move in the section recordset, or a choice in the direction box, leads to
 * LoadHaltungFilm, which queries the films, picks one, builds its path through the filmpfad
 * functions, hands it to the player and loads the time table of the matching run. JumpTo and the
 * timer then read that table: one turns an observation into film seconds, the other formats the
 * running position. The connection has to be set before the recordset, since setHaltungTabelle
 * loads at once and a load without a connection ends silently.
 */
#include "sectiongraphic/UserControl1.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

namespace hltg {

namespace {

// Folders as the project stores them (with "\") in the form of this system.
QString folderPath(const QString& stored)
{
    return QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

namespace filmpfad {

bool FileExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A database error counts as -1, like a survey without a folder. folder is written for the results
// 1 and -2, so the caller can name the path that does not exist. D:\Video comes back as D:/Video/.
int GetVideoVerzeichnis(const ado::ConnectionPtr& conn, const QVariant& untersuchungId, QString& folder)
{
    try {
        auto rs = conn->execute(QStringLiteral("SELECT * FROM Untersuchung WHERE Id = ?"),
                                QVariantList{untersuchungId});
        if (rs->eof()) {
            rs->close();
            forms::MsgBox(QStringLiteral("Untersuchung nicht gefunden!"), forms::vbOKOnly);
            return -1;
        }
        const QVariant dir = rs->value(QStringLiteral("Videoverzeichnis"));
        rs->close();
        if (basic::IsNull(dir) || basic::CStr(dir).trimmed().isEmpty())
            return -1;
        folder = folderPath(basic::CStr(dir));
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return QFileInfo(folder).isDir() ? 1 : -2;
    } catch (const std::exception&) {
        return -1;
    }
}

// The path is folder, sub-path and name, for example D:/Video/ + 2020/ + a.mpg. Films flagged
// absolute skip the survey's folder, and when the survey gives no folder the sub-path and name are
// returned alone.
QString GetFilmDatei(const ado::ConnectionPtr& conn, ado::Recordset& row)
{
    const QVariant name = row.value(QStringLiteral("Filmname"));
    if (basic::IsNull(name)) {
        forms::MsgBox(QStringLiteral("Der Filmname ist nicht gesetzt!"), forms::vbCritical);
        return QString();
    }
    const QVariant sub = row.value(QStringLiteral("Filmpfad"));
    // A Null sub-path adds no slash, which would otherwise turn a bare file name into a path from
    // the root.
    const QString subPath = basic::IsNull(sub) ? QString() : folderPath(basic::CStr(sub)) + QLatin1Char('/');
    const QVariant absolute = row.value(QStringLiteral("FilmpfadIstAbsolut"));
    if (!basic::IsNull(absolute) && basic::CBool(absolute))
        return subPath + basic::CStr(name);
    QString folder;
    switch (GetVideoVerzeichnis(conn, row.value(QStringLiteral("UntersId")), folder)) {
    case 1:
        return folder + subPath + basic::CStr(name);
    case -2:
        forms::MsgBox(
            QStringLiteral("Der Videopfad der in der Untersuchung angegeben wurde existiert nicht!\n(%1)")
                .arg(QDir::toNativeSeparators(folder)),
            forms::vbCritical);
        return QString();
    default:
        return subPath + basic::CStr(name);
    }
}

} // namespace filmpfad

UserControl1::UserControl1(QWidget* parent) : QWidget(parent)
{
    m_player = media::createPlayer(this);
    m_video = m_player->videoWidget();
    // A player without a video widget gets a black label in its place, so the layout code can use
    // m_video without testing it.
    if (!m_video) {
        auto* blank = new QLabel(this);
        blank->setStyleSheet(QStringLiteral("background: black"));
        m_video = blank;
    }
    m_video->setParent(this);
    m_panel = new QWidget(this);
    m_meldungen = new QLineEdit(m_panel);
    m_meldungen->setEnabled(false);
    auto* lblPos = new QLabel(QStringLiteral("Position"), m_panel);
    m_position = new QLineEdit(m_panel);
    m_position->setEnabled(false);
    auto* lblRichtung = new QLabel(QStringLiteral("Richtung"), m_panel);
    m_richtung = new QComboBox(m_panel);
    m_richtung->addItems({QStringLiteral("von unten"), QStringLiteral("von oben")});
    m_richtung->setEnabled(false);
    m_zoomOut = new QPushButton(QStringLiteral("+"), m_panel);
    m_zoomIn = new QPushButton(QStringLiteral("-"), m_panel);
    // The panel's controls at their places (twips / 15).
    m_meldungen->setGeometry(8, 8, 297, 19);
    lblPos->setGeometry(8, 40, 110, 19);
    m_position->setGeometry(128, 40, 89, 19);
    lblRichtung->setGeometry(8, 64, 110, 21);
    m_richtung->setGeometry(128, 64, 145, 21);
    m_zoomOut->setGeometry(280, 32, 25, 25);
    m_zoomIn->setGeometry(280, 56, 25, 25);
    m_panel->resize(313, 105);
    m_zoomOut->setToolTip(QStringLiteral("Film vergrößern"));
    m_zoomIn->setToolTip(QStringLiteral("Film verkleinern"));
    connect(m_zoomOut, &QPushButton::clicked, this, &UserControl1::zoomOut);
    connect(m_zoomIn, &QPushButton::clicked, this, &UserControl1::zoomIn);
    // activated fires for the user's choice and not for setCurrentIndex, so LoadHaltungFilm can
    // set the box without starting itself again. The item order gives the direction: 0 is U, 1 is
    // O.
    connect(m_richtung, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (!m_busy)
            LoadHaltungFilm(index != 0 ? QStringLiteral("O") : QStringLiteral("U"));
    });
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &UserControl1::tick);
    // The position is polled only while the player runs; any other state stops the timer and
    // leaves the last position on display.
    connect(m_player.get(), &media::MediaPlayer::playStateChanged, this, [this](int state) {
        if (state == media::Playing)
            m_timer.start();
        else
            m_timer.stop();
        emit PStateChanged(state);
    });
    connect(m_player.get(), &media::MediaPlayer::error, this, &UserControl1::error);
    connect(m_player.get(), &media::MediaPlayer::mediaError, this, &UserControl1::MediaError);
    layoutPanel();
}

UserControl1::~UserControl1()
{
    // Ends the subscription first, so that a later move of the recordset cannot call into a
    // destroyed control.
    m_moves.disconnect();
}

QString UserControl1::Meldung() const
{
    return m_meldungen->text();
}

QString UserControl1::Position() const
{
    return m_position->text();
}

// Stacks the panel 3 pixels below the player and fixes the control to the total: the starting
// player of 333 by 333 and the panel of 313 by 105 make it 333 wide and 441 high.
void UserControl1::layoutPanel()
{
    m_video->setGeometry(0, 0, m_playerSize.width(), m_playerSize.height());
    m_panel->move(0, m_playerSize.height() + 3);
    // The control sizes itself; the window's layout only places it.
    setFixedSize(std::max(m_playerSize.width(), m_panel->width()),
                 m_playerSize.height() + 3 + m_panel->height());
}

void UserControl1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_player->setStretchToFit(true);
    layoutPanel();
}

// Shrinks the player by one step of 67 pixels, but not below 333 and not to less than the panel's
// width. The player is square, so its height also stands for its width.
void UserControl1::zoomIn()
{
    if (m_playerSize.height() <= 333 || m_playerSize.height() - 67 < m_panel->width())
        return;
    m_playerSize -= QSize(67, 67);
    layoutPanel();
    if (m_parentForm)
        m_parentForm->resize(m_parentForm->size());
}

// Enlarges the player by 67 pixels a step. The limit is tested before the step, so the heights run
// 333, 400, 467, 534 and end there.
void UserControl1::zoomOut()
{
    if (m_playerSize.height() >= 533)
        return;
    m_playerSize += QSize(67, 67);
    layoutPanel();
}

void UserControl1::setHaltungTabelle(const ado::RecordsetPtr& rs)
{
    // The old subscription ends before the null test, so that handing over no recordset also stops
    // the control from following the former one.
    m_moves.disconnect();
    m_rs = rs;
    if (!m_rs)
        return;
    m_moves = m_rs->onMoveComplete(
        this, [this](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&, ado::Recordset* r) {
            // An event of the recordset: nothing may escape to the code that moved it.
            try {
                // Rows without a Name load no film; the control keeps what it showed for the row
                // before.
                if (!r->bof() && !r->eof() && !basic::IsNull(r->value(QStringLiteral("Name"))))
                    LoadHaltungFilm(QString());
            } catch (const std::exception&) {
            }
        });
    LoadHaltungFilm(QString());
}

bool UserControl1::SetFile(const QString& strFile, bool bStart)
{
    m_meldungen->clear();
    if (strFile.isEmpty()) {
        m_meldungen->setText(QStringLiteral("Keine Filmdatei zugeordnet!"));
        // The player stays disabled until a call with an existing file enables it again.
        m_player->setEnabled(false);
    } else if (filmpfad::FileExists(strFile)) {
        m_player->setEnabled(true);
    } else {
        m_meldungen->setText(QStringLiteral("Die Filmdatei kann nicht gefunden werden!"));
    }
    m_player->setUrl(strFile);
    if (bStart)
        m_player->play();
    else
        m_player->stop();
    return true;
}

// Looks up the inspection run of a section in one direction. The first row counts when there are
// several; -1 stands for none and, after a message, for a database error.
int32_t UserControl1::GetZustandId(int32_t haltungId, const QString& richtung)
{
    try {
        auto rs = m_conn->execute(
            QStringLiteral("SELECT Zustand.ID AS ZustandId FROM Zustand INNER JOIN UHaltung ON "
                           "Zustand.UHaltungID = UHaltung.ID WHERE UHaltung.ID = ? AND "
                           "Zustand.InspRichtung = ?"),
            QVariantList{haltungId, richtung});
        const int32_t id = rs->eof() ? -1 : basic::CLng(rs->value(QStringLiteral("ZustandId")));
        rs->close();
        return id;
    } catch (const std::exception& e) {
        forms::MsgBox(errorText(e), forms::vbOKOnly);
        return -1;
    }
}

void UserControl1::LoadHaltungFilm(const QString& richtung)
{
    m_meldungen->clear();
    m_busy = true;
    m_richtung->setEnabled(false);
    // Clears m_busy on every way out, early returns and exceptions included; a flag left set would
    // make the direction box ignore the user.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_busy};
    if (!m_rs || m_rs->bof() || m_rs->eof() || !m_conn)
        return;
    ado::RecordsetPtr films;
    try {
        // The films of this section (by its id), one per inspection direction.
        films = m_conn->execute(
            QStringLiteral(
                "SELECT UHaltung.Id AS HaltungId, UHaltung.UntersuchungID AS UntersId, Film.FrameFps AS fps, "
                "Film.Id AS FilmId, FilmObjekt.InspRichtung, Film.Filmname, Film.Filmpfad, "
                "Film.FilmpfadIstAbsolut FROM (UHaltung INNER JOIN FilmObjekt ON FilmObjekt.UHaltungId = "
                "UHaltung.ID) INNER JOIN Film ON Film.Id = FilmObjekt.FilmId WHERE UHaltung.ID = ? ORDER BY "
                "FilmObjekt.Id"),
            QVariantList{m_rs->value(QStringLiteral("ID"))});
        if (films->recordCount() == 0) {
            SetFile(QString(), false);
            films->close();
            return;
        }
        // A choice of direction needs at least two films; with one, the box stays disabled.
        if (films->recordCount() > 1) {
            m_richtung->setEnabled(true);
            // The film of the direction asked for, when there is one.
            if (!richtung.isEmpty()) {
                // The loop stops on the first matching row and leaves the recordset there.
                // Reaching the end means that no film has this direction, and the first film is
                // taken instead.
                for (films->moveFirst(); !films->eof(); films->moveNext())
                    if (basic::CStr(basic::Nz(films->value(QStringLiteral("InspRichtung")), QString())) ==
                        richtung)
                        break;
                if (films->eof())
                    films->moveFirst();
            }
        }
        const QString dir = basic::CStr(basic::Nz(films->value(QStringLiteral("InspRichtung")), QString()));
        // Shows the direction of the film really chosen, which can differ from the one asked for.
        // Everything but U appears as "von oben".
        m_richtung->setCurrentIndex(dir == QLatin1String("U") ? 0 : 1);
        SetFile(filmpfad::GetFilmDatei(m_conn, *films), false);
        // The times belong to one run, so the run is looked up with the chosen film's direction
        // and not with the argument.
        const int32_t zustandId = GetZustandId(basic::CLng(films->value(QStringLiteral("HaltungId"))), dir);
        if (zustandId > 0) {
            m_zeiten.LoadInspektionen(m_conn, zustandId, films->value(QStringLiteral("fps")),
                                      films->value(QStringLiteral("FilmId")));
            m_loaded = true;
        }
        films->close();
    } catch (const std::exception& e) {
        // The error can come before the query has returned a recordset, hence the test of the
        // pointer.
        if (films && films->isOpen())
            films->close();
        forms::MsgBox(errorText(e), forms::vbOKOnly);
    }
}

void UserControl1::JumpTo(int32_t id)
{
    try {
        // Before a time table has been loaded, a click does nothing and gives no message.
        if (!m_loaded)
            return;
        if (const auto seconds = m_zeiten.filmSecondsOf(id)) {
            m_player->setCurrentPosition(*seconds);
        } else {
            QString msg = QStringLiteral("Schaden nicht im aktuellen Film!");
            emit ShowMessage(msg);
        }
    } catch (const std::exception&) {
    }
}

void UserControl1::tick()
{
    const QString text = m_player->currentPositionString();
    emit PositionChanged(m_player->currentPosition());
    emit PositionStringChanged(text);
    // The signal carries the player's text unchanged, while the control's own field shows it as
    // converted by the time table.
    m_position->setText(m_zeiten.FormatPosition(text));
}

} // namespace hltg
