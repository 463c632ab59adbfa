#pragma once
// The manhole dialog (dialog kind 5): one manhole of USchacht with its one inspection run
// (Zustand_Schacht) and that run's observations, on the tabs "Stammdaten", "Untersuchung" and
// "Bewertung", over the shared recordsets rsUSchacht, rsZustandSchacht and rsInspektionSchacht. It
// checks the manhole as the check-mode setting says, marks faulty fields, keeps the status pair of
// the manhole (DatensatzOK, AenderungDatum) in its status face and last-change box and stores it
// with the row whenever the row is left, keeps the explorer in step, moves the manhole to another
// survey through the survey lookup and classifies it.

#include "explorer/DialogManager.h"

#include "core/util/modUtil.h"
#include "records/RecordFrame.h"

#include "ado/Recordset.h"

#include <QDateTime>
#include <QDialog>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class InspSchachtGrid;
class TabInspektionSchacht;
class TabUSchacht;
class TabZustandSchacht;

namespace controls {
class FqBoolSmiley;
class FqDBNavigation;
} // namespace controls

namespace forms {
class BindingSet;
}

class frmUSchacht : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    explicit frmUSchacht(QWidget* owner = nullptr);
    ~frmUSchacht() override;

    // ---- The record dialog contract -------------------------------------------------------------
    QWidget* window() override { return this; }
    // idTyp: 1 manhole, 2 run, 3 observation (any other: manhole).
    void ShowById(int32_t lID, const QString& strFeld, int32_t idTyp) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool bIsInspektionstextSchacht) override;
    void RebindControls() override;
    void DetachRecordset() override;
    void AttachRecordset() override;
    bool QueryUnload() override;

    // Positions rsUSchacht on the manhole of record lID of kind idTyp (SchachtLocator.h).
    int32_t MoveToSchacht(int32_t lID, int32_t idTyp);
    // The error-markable controls of register 1 (manhole) or 2 (run); none for any other.
    modUtil::Controls GetRegMember(int iReg) const;
    bool DoActivateEvents() const { return m_doActivateEvents; }
    void setDoActivateEvents(bool value) { m_doActivateEvents = value; }

    // ---- What the window does, for its buttons and for tests ---------------------------------------
    int16_t CheckAll(bool bLogRequ);
    controls::FqDBNavigation* navigator() const { return Navigator; }
    controls::FqBoolSmiley* statusFace() const { return fqboolDatensatzOK; }
    InspSchachtGrid* grid() const { return m_grid.get(); }
    int32_t IsyBauVersion() const { return mlIsyBauVersion; }
    int32_t SchachtId() const { return mlSchachtId; }
    // Writes the text boxes the user changed into their rows (as leaving them does).
    void commitEdits();
    // Runs the Validate check of a text box; true when the input is refused.
    bool validate(QWidget* textBox);
    // The survey lookup's choice (its Click): vets the move to another survey; false when refused
    // (the lookup shows the stored survey again).
    bool surveyChosen();
    // The survey-day list's choice and its edit button.
    void utagChosen(int index);
    void editUtag();
    void classify();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildWindow();
    void connectNavigator();
    void attachEvents();
    void Form_Activate();
    void RefreshFullNames();
    void UpdateIsyVersion();
    void SetVersionLabels();
    void SetRowSources(bool changed);
    void LoadZustand();
    void SchachtFieldChanged(const ado::FieldList& fields, int iReg);
    void ClearErrorMarks();
    void CheckNameInput(bool& Cancel);
    void CheckNameLength(bool& Cancel);
    void TransferStatus(bool bToControls);
    void storeStatusOnLeave();
    void showStatus(const QVariant& ok, const QVariant& changed);
    void FillUtagList();
    void ShowUtag();
    void ShowImportInfo();
    void clickNew(bool& Cancel);
    void clickCancel(bool& Cancel);
    void clickCheck(bool& Cancel);
    void moveWillStart(bool& Cancel);
    void showGridMenu(const QPoint& pos);
    void loadControls();
    // A lookup over the rows of a catalogue command (its "RowMember"), showing listColumn and
    // writing keyColumn; setRowMember points it at another command.
    void lookup(forms::BindingSet* set, QComboBox* combo, const QString& field, const QString& command,
                const QString& listColumn, const QString& keyColumn);
    void setRowMember(QComboBox* combo, const QString& command);
    void reloadLists(forms::BindingSet* set);
    int16_t checkMode() const;
    bool onRow() const;

    // Recordset events
    void onMoveComplete(ado::EventReasonEnum reason);
    void onRecordChangeComplete(ado::EventReasonEnum reason, ado::Recordset* rs);
    void onWillChangeRecord(ado::EventReasonEnum reason, ado::Recordset* rs);

    ado::RecordsetPtr mRs;
    ado::RecordsetPtr mRsZustand;
    ado::RecordsetPtr mRsInspSchacht;
    std::unique_ptr<TabUSchacht> mTabUSchacht;
    std::unique_ptr<TabZustandSchacht> mTabZustandSchacht;
    std::unique_ptr<TabInspektionSchacht> mTabInspektionSchacht;
    std::unique_ptr<InspSchachtGrid> m_grid;
    forms::BindingSet* m_schachtBinding = nullptr;
    forms::BindingSet* m_zustandBinding = nullptr;

    int32_t mlSchachtId = 0;
    int32_t mlUntersuchungId = 0;
    int32_t mlIsyBauVersion = 0;
    bool mbShown = false;
    bool mbChanged = false;
    bool mbMoveEvents = false;
    bool mbSetZustandOnMove = false;
    bool mbChecksEnabled = false;
    bool mbNewRecord = false;
    // Something of the new manhole (its row after the first store, its run) was stored since it
    // was added: cancelling then keeps it.
    bool m_newRecordStored = false;
    bool m_inClickNew = false;
    // The user changed the manhole or its run since the row was shown: leaving it stores the status.
    bool m_rowTouched = false;
    bool mbUtagEvents = false;
    bool m_doActivateEvents = true;
    // The last change shown in txtAenderungDatum (Null: none).
    QVariant m_shownChange;

    // Header
    QLineEdit* txtName = nullptr;
    QLineEdit* txtId = nullptr;
    QComboBox* dbcFullUntersuchungName = nullptr;
    QLineEdit* txtIsyVersion = nullptr;
    controls::FqBoolSmiley* fqboolDatensatzOK = nullptr;
    QPushButton* cmdBewerten = nullptr;
    QTabWidget* SSTab = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;
    // Stammdaten
    QComboBox* dcbKanalart = nullptr;
    QLineEdit* txtSchachttiefe = nullptr;
    QLineEdit* txtStrasse = nullptr;
    QLineEdit* txtStrasseKey = nullptr;
    QLineEdit* txtOrtsteilname = nullptr;
    QLineEdit* txtOrtsteilschluessel = nullptr;
    QComboBox* cdbInnenschutz = nullptr;
    QComboBox* cdbArtAuskleidung = nullptr;
    QComboBox* cdbMedium = nullptr;
    QComboBox* cdbSchutzzone = nullptr;
    QComboBox* cdbGrundwasserstand = nullptr;
    QComboBox* cdbUntergrund = nullptr;
    QLineEdit* txtImportDatei = nullptr;
    QLineEdit* txtImportDatum = nullptr;
    QLineEdit* txtAenderungDatum = nullptr;
    // Untersuchung
    QComboBox* cbUtag = nullptr;
    QPushButton* btnUTagU = nullptr;
    QLineEdit* txtUntersucher = nullptr;
    QLineEdit* txtUhrzeit = nullptr;
    QComboBox* dbcWetter = nullptr;
    QLineEdit* txtTemperatur = nullptr;
    QComboBox* dbcWasserHaltung = nullptr;
    QCheckBox* chkReinigung = nullptr;
    QComboBox* dbcUntersuchungsart = nullptr;
    QComboBox* dcbBezPunktHor = nullptr;
    QComboBox* dcbBezPunktVert = nullptr;
    QLineEdit* txtVKassetteNr = nullptr;
    QComboBox* dbcVidSpeicherMedium = nullptr;
    QComboBox* dcbArtVideoReferenz = nullptr;
    QLineEdit* txtBemerkung = nullptr;
    QLabel* lblGrid = nullptr;
    // Bewertung
    QLineEdit* txtHKlasseA = nullptr;
    QLineEdit* txtHKlasseM = nullptr;
    QGroupBox* fraZustand = nullptr;
    QGroupBox* fraZusatzpunkte = nullptr;
    QMenu* mnuPopupGrid = nullptr;
};
