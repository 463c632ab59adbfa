#pragma once
// The film dialog "Film", the record dialog of kind 7: the film rows of the project (the video file
// of a survey, its folder, frame rate, first and last frame, storage reference) on the shared film
// recordset, with the navigation bar at the bottom edge; the survey of the film; and two panels:
// the inspected objects the film shows (assigned from the inspection runs of the film's survey)
// and the film's offset pairs (edited in the offset dialog). A player panel driven by a
// PlayerManager belongs to the dialog but is never shown.
//
// List entries keep their record ids as item data (Qt::UserRole; the available runs also their
// run id and direction), so nothing is read back from the texts shown.

#include "explorer/DialogManager.h"
#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"

#include "ado/Recordset.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace controls {
class FqDBNavigation;
}
namespace forms {
class BindingSet;
}
namespace media {
class MediaPlayer;
}

namespace graphicdialogs {
class PlayerManager;
class frmFilmOffset;
} // namespace graphicdialogs

// At the top level, as the record dialogs are: its class name names its placement key.
class frmVideo : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    // The item-data roles of the available runs: the section id, the run id, the direction.
    static constexpr int kHaltungIdRole = Qt::UserRole;
    static constexpr int kZustandIdRole = Qt::UserRole + 1;
    static constexpr int kRichtungRole = Qt::UserRole + 2;
    // The role of the record id of an entry of the object and offset lists.
    static constexpr int kIdRole = Qt::UserRole;
    // The window's help page (F1 and the navigation bar's "?").
    static constexpr int32_t kHelpContext = 2338;

    explicit frmVideo(QWidget* owner = nullptr);
    ~frmVideo() override;

    // ---- RecordDialog ----------------------------------------------------------------------------
    QWidget* window() override { return this; }
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    // Shows film lId. With bCreateNew and no such film a new film is made whose survey is that of
    // inspection run lZustId; lId then receives its id.
    void ShowFilmById(int32_t lId, int32_t lZustId, const QString& strFeld, bool bCreateNew) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool flag) override;
    void RebindControls() override;
    void DetachRecordset() override;
    void AttachRecordset() override;

    // Type-ahead of a drop-down list: vbKeyCode is the key just released (Windows key codes).
    void AutoSel(QComboBox* list, int vbKeyCode);

    int32_t currentFilmId() const { return mFilmId; }
    int32_t currentSurveyId() const { return mSurveyId; }
    bool newFilm() const { return mNewFilm; }
    bool listFilled() const { return mListFilled; }
    graphicdialogs::PlayerManager* playerManager() const { return mPlayer.get(); }

    // Runs the offset dialog modally (tests drive it instead); returns when it is hidden.
    std::function<void(graphicdialogs::frmFilmOffset&)> runOffsetDialog;

    QLineEdit* txtID = nullptr;
    QLineEdit* txtFilmname = nullptr;
    QComboBox* dbcFullUntersuchungName = nullptr;
    QLineEdit* txtFilmpfad = nullptr;
    QLineEdit* txtVideoablagereferenz = nullptr;
    QLineEdit* txtFramesProSek = nullptr;
    QLineEdit* tstStartframe = nullptr;
    QLineEdit* txtEndframe = nullptr;
    QCheckBox* chkFilmPfadIstAbsolut = nullptr;
    QTreeWidget* lstFilmObjekte = nullptr;
    QPushButton* cmdAddSelObject = nullptr;
    QPushButton* cmdDelObject = nullptr;
    QComboBox* cmbInspObjekte = nullptr;
    QTreeWidget* lstFilmOffsets = nullptr;
    QPushButton* cmdNeuOffset = nullptr;
    QPushButton* cmdDelOffset = nullptr;
    QPushButton* cmdEditOffset = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;
    // The player panel (never shown).
    QWidget* frPlayer = nullptr;
    QLineEdit* txtPosition = nullptr;
    QLineEdit* txtPlayState = nullptr;
    QLineEdit* txtMediaError = nullptr;

public slots:
    void cmdAddSelObject_Click();
    void cmdDelObject_Click();
    void cmdNeuOffset_Click();
    void cmdEditOffset_Click();
    void cmdDelOffset_Click();
    void dbcFullUntersuchungName_Click();

    // The window became active: the first time it only marks the dialog as activated; each later
    // time the current film is read again (its lists refilled) and the notification filter is on.
    void Form_Activate();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPlayerPanel();
    void subscribe();
    void onMoveComplete();
    void newFilmDefaults();
    bool saveNewFilm();
    bool nameMissing();
    void testVideoLocation();
    void readSurvey();
    void showSurvey();
    void FillObjektList(int32_t filmId);
    void FillOffsetList(int32_t filmId);
    void saveOffset(const graphicdialogs::frmFilmOffset& dialog);
    void FillInspObjekte(int32_t surveyId);
    void showFormModeless();

    ado::RecordsetPtr mRs;
    ado::EventConnection mMoves;
    forms::BindingSet* mBindings = nullptr;
    std::unique_ptr<tabFilm> mFilm;
    std::unique_ptr<TabFilmObjekt> mObjekte;
    std::unique_ptr<TabFilmOffset> mOffsets;
    std::unique_ptr<graphicdialogs::PlayerManager> mPlayer;
    std::unique_ptr<media::MediaPlayer> mMediaPlayer;
    QTimer* WatchTimer = nullptr;
    int32_t mFilmId = 0;
    int32_t mSurveyId = -1;
    QVariant mReadSurvey; // the film's survey as last read from the database
    bool mNewFilm = false;
    bool mShown = false;
    bool mListFilled = false;
    bool mActivatedOnce = false;
    // While on, a move notification for another reason than a move asks the recordset not to
    // report that reason again (the notification at hand is still handled).
    bool mNotifyFilter = false;
};
