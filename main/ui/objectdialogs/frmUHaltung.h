#pragma once
// The section dialog "Haltung / Leitung" (dialog kind UHaltung): one section or line of the shared
// recordset rsUHaltung with its master data, its inspection runs from above ("O", tab 1) and from
// below ("U", tab 2) in recordsets of its own, their observations, and the classification results
// (tab 3). The ISYBAU version of the section's survey chooses the lists of seven lookups and the
// colour of the captions that only older versions know.
//
// Editing: the controls are bound through binding sets (forms::Binding), so browsing never writes;
// the record checks run as the setting DialogPruefung says, mark the faulty controls and set the
// three status faces; the status pairs are stored when a section is left or the dialog is closed
// through the navigation bar. A section must keep at least one run.

#include "objectdialogs/ObservationGrid.h"
#include "objectdialogs/RecordDialogBase.h"

#include "records/TabInspektion.h"
#include "records/TabUHaltung.h"
#include "records/TabZustand.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace controls {
class FqBoolSmiley;
class FqDBNavigation;
} // namespace controls

namespace forms {
class BindingSet;
class DataComboBinding;
} // namespace forms

class frmUHaltung : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    // The box of every button that would leave the section (the moves and the new button), while
    // the check mode keeps the user on a faulty section.
    static inline const QString kSectionWaits = QStringLiteral(
        "Diese Haltung / Leitung wird erst verlassen (Wechsel oder neuer Datensatz), wenn ihre Fehler "
        "behoben sind. Die Fehler stehen in der Fehlerliste (Einstellung „Datensatzwechsel verhindern“).");

    explicit frmUHaltung(QWidget* owner = nullptr);
    ~frmUHaltung() override;

    // ---- The record dialog contract ------------------------------------------------------------
    QWidget* window() override { return this; }
    // option 1: lID is a section's id; 0: an inspection run's id.
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    bool ShowCurrent() override;
    // A new section (flag False) or line (flag True) of survey lParentID.
    bool Neu(int32_t lParentID, bool flag) override;
    void RebindControls() override;
    void DetachRecordset() override;
    void AttachRecordset() override;
    bool QueryUnload() override;
    bool DoMoveEvents() const override { return mDoMoveEvents; }
    void setDoMoveEvents(bool on) override { mDoMoveEvents = on; }

    bool DoActivateEvent() const { return mDoActivateEvent; }
    void setDoActivateEvent(bool on) { mDoActivateEvent = on; }
    void setSetZustandOnActivate(bool on) { mSetZustandOnActivate = on; }
    // The error-markable controls of register iReg (1 section, 2 run "oben", 3 run "unten").
    objdlg::Controls GetRegMember(int16_t iReg) const;
    // Both grids checked (the And of the two).
    bool CheckGrids();

    // The ISYBAU version of the section shown (0 to 3).
    int32_t IsyBauVersion() const { return mlIsyBauVersion; }
    int32_t HaltungId() const { return mlHaltungId; }

    // ---- One direction's run: its recordset, record class, grid and controls ---------------------
    struct Run {
        QString letter; // "O" or "U"
        int tab = 0;    // 1 or 2
        int16_t reg = 0;
        ado::RecordsetPtr rs;
        std::unique_ptr<TabZustand> tab_;
        std::unique_ptr<objdlg::ObservationGrid> grid;
        forms::BindingSet* bindings = nullptr;
        QList<ado::EventConnection> connections;
        int32_t remembered = 0;
        bool utagPicked = false; // the user chose a survey day in the list
        QPushButton* btnNewDel = nullptr;
        QComboBox* cbUtag = nullptr;
        QPushButton* btnUTag = nullptr;
        QLineEdit* txtInspRichtung = nullptr;
        QLineEdit* txtUnterLaenge = nullptr;
        QLineEdit* txtUntersucher = nullptr;
        QLineEdit* txtUhrzeit = nullptr;
        QComboBox* dbcWetter = nullptr;
        QLineEdit* txtTemperatur = nullptr;
        QComboBox* dbcWasserHaltung = nullptr;
        QLineEdit* txtAenderungDatum = nullptr;
        QCheckBox* chkReinigung = nullptr;
        QComboBox* dbcUntersuchungsart = nullptr;
        QComboBox* dcbInspektionsart = nullptr;
        QComboBox* dcbBezugsPunktlage = nullptr;
        QLineEdit* txtVKassetteNr = nullptr;
        QComboBox* dbcVidSpeicherMedium = nullptr;
        QComboBox* dcbArtVideoReferenz = nullptr;
        QPlainTextEdit* txtBemerkung = nullptr;
        QLineEdit* txtFilm = nullptr;
        QPushButton* cmdVideoDaten = nullptr;
        QLineEdit* txtID = nullptr;
        controls::FqBoolSmiley* smiley = nullptr;
        QList<QLabel*> colouredLabels;
    };
    Run& oben() { return mRuns[0]; }
    Run& unten() { return mRuns[1]; }

    // ---- Controls (for tests, the grid handlers and the error list) -----------------------------
    QLineEdit* txtName = nullptr;
    QComboBox* dbcFullUntersuchungName = nullptr;
    QLineEdit* txtIsyVersion = nullptr;
    QLineEdit* txtID = nullptr;
    controls::FqBoolSmiley* fqboolDatensatzOK = nullptr;
    QPushButton* btnGrafik = nullptr;
    QPushButton* btnBewertung = nullptr;
    QTabWidget* SSTab = nullptr;
    QLineEdit* txtSchachtOben = nullptr;
    QComboBox* cdbZulKnotenTyp = nullptr;
    QLineEdit* txtSchachtUnten = nullptr;
    QComboBox* cdbAblKnotenTyp = nullptr;
    QLineEdit* txtStrasse = nullptr;
    QLineEdit* txtStrasseKey = nullptr;
    QLineEdit* txtOrtsteilname = nullptr;
    QLineEdit* txtOrtsteilschluessel = nullptr;
    QLineEdit* txtRegEinzRohrLength = nullptr;
    QLineEdit* txtLaenge = nullptr;
    QComboBox* dcbKanalart = nullptr;
    QLineEdit* txtImportDatei = nullptr;
    QLineEdit* txtImportDatum = nullptr;
    QLineEdit* txtAenderungDatum = nullptr;
    QComboBox* cdbAnlagentyp = nullptr;
    QComboBox* dcbProfilart = nullptr;
    QComboBox* dcbHerkProfilart = nullptr;
    QLineEdit* txtProfilhoehe = nullptr;
    QLineEdit* txtProfilbreite = nullptr;
    QComboBox* cdbMaterial = nullptr;
    QComboBox* cdbHerkMaterial = nullptr;
    QComboBox* cdbInnenschutz = nullptr;
    QComboBox* cdbArtAuskleidung = nullptr;
    QComboBox* cdbMedium = nullptr;
    QComboBox* cdbSchutzzone = nullptr;
    QComboBox* cdbGrundwasserstand = nullptr;
    QComboBox* cdbUntergrund = nullptr;
    QLineEdit* txtHKlasseA = nullptr;
    QLineEdit* txtHKlasseM = nullptr;
    QLineEdit* txtMaxSchaden = nullptr;
    QLineEdit* txtMaxQuantifizierung = nullptr;
    QLineEdit* txtBewertDatum = nullptr;
    QGroupBox* fraZusatzpunkte = nullptr;
    QGroupBox* fraZustandsbeurteilung = nullptr;
    QComboBox* dblstLaengenTyp = nullptr;
    QMenu* mnuPopupGrid = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;
    forms::BindingSet* bindings() const { return mBindings; }
    // The lookup bindings by control (their row source names, "RowMember" of the combo).
    forms::DataComboBinding* lookup(QComboBox* combo) const;

    // ---- Handlers (the controls' signals call them) ----------------------------------------------
    void btnNewDel_Click(Run& run);
    void cbUtag_Click(Run& run);
    void btnBewertung_Click();
    void btnGrafik_Click();
    void Navigator_MoveWillStart(int& direction, bool& Cancel);
    void Navigator_MoveCompleted(int& direction);
    void Navigator_WillAddNew(bool& Cancel);
    void Navigator_ClickNew(bool& Cancel);
    void Navigator_ClickDelete(bool& Cancel);
    void Navigator_DeleteCompleted(bool bOK);
    void Navigator_ClickCancel(bool& Cancel);
    void Navigator_ClickClose(bool& Cancel);
    void Navigator_ClickCheck(bool& Cancel);
    void Navigator_ClickFilterOrSort(bool& Cancel);
    void Navigator_FilterWillStart();
    void Navigator_FilterCompleted();
    void Navigator_SearchWillStart();
    void Navigator_SearchCompleted(const QVariant& varRecord);
    // The check of everything shown; bLogRequ logs the findings.
    int16_t CheckAll(bool bLogRequ);
    void LoadZustandObenUnten();
    bool CheckZustandExists();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildStammdaten();
    QWidget* buildRunTab(Run& run);
    QWidget* buildBewertung();
    forms::DataComboBinding* addLookup(forms::BindingSet* set, QComboBox* combo, const QString& field,
                                       const QString& rowMember, const QString& listField,
                                       const QString& boundColumn);
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    void subscribe();
    void unsubscribe();
    void subscribeRun(Run& run);
    void UpdateIsyVersion();
    void SetRowSources(bool bChanged);
    void SetVersionLabels();
    void HaltungFieldChanged(const ado::FieldList& fields);
    void ZustandFieldChanged(Run& run, const ado::FieldList& fields);
    void onWillMove(ado::EventReasonEnum reason, ado::EventStatusEnum& status);
    void onMoveComplete(ado::EventReasonEnum reason, ado::EventStatusEnum& status);
    void onRecordChangeComplete(ado::EventReasonEnum reason);
    void onZustandRecordChange(ado::EventReasonEnum reason, ado::Recordset* rs);
    void loadRun(Run& run, const ado::CommandPtr& command);
    void SetZustandTab(Run& run, int count);
    void SelectEnabledTab();
    void ShowFilmName(Run& run);
    void FillUtagList();
    void ShowUtag();
    void ShowImportInfo();
    void storePickedUtag(Run& run);
    void TransferStatus(bool bToControls, bool bOben, bool bUnten);
    void TransferStatusRun(Run& run, bool bToControls);
    void AddDefaultInspektionen(int32_t zustandId);
    bool CheckNameInput(bool& Cancel);
    // The one rule of every button that leaves the section (MoveWillStart, WillAddNew): the name,
    // at least one run, the grids written back and, in check mode 2, no finding (said in the box
    // kSectionWaits, the error list naming the findings). Cancel is set when the section stays.
    void LeaveSection(bool& Cancel);
    // The rule of at least one run without the one move a routine of the dialog lets pass.
    bool SectionHasRun();
    bool UserMayClose();
    // Whether the user typed anything into the dialog that is not stored yet.
    bool SomethingTyped() const;
    void ClearErrorMarks();
    void RequeryNamesIfChanged();
    bool sectionOnRow() const;
    int32_t surveyOfSection() const;
    QVariant sectionValue(const QString& field) const;
    bool newSectionUntouched() const;

    ado::RecordsetPtr mRs; // rsUHaltung; nullptr while detached
    ado::RecordsetPtr mRsZustand;
    QList<ado::EventConnection> mConnections;
    ado::EventConnection mZustandConnection;
    std::array<Run, 2> mRuns;
    TabUHaltung mTabUHaltung;
    TabInspektion mTabInspektion;
    forms::BindingSet* mBindings = nullptr;
    QList<forms::DataComboBinding*> mVersionLookups; // the seven chosen by version, in order
    forms::DataComboBinding* mSurveyBinding = nullptr;
    QList<QWidget*> mColouredLabels;
    int32_t mlHaltungId = 0;
    int32_t mlUntersuchungId = 0;
    int32_t mlIsyBauVersion = 0;
    int32_t mNewKind = 1; // AnlagenTyp of the next new row: 1 section, 2 line (Neu)
    bool mDoMoveEvents = true;
    bool mDoActivateEvent = true;
    bool mSetZustandOnActivate = false;
    bool mbActivated = false;
    bool mbSetZustandOnMove = true;
    bool mbNamesChanged = false;
    bool mbZustandChanged = false;
    bool mbCheckZustand = true;
    bool mbNewRecord = false;
    bool mbNewRecordChanged = false; // something of the new section was stored after it was added
    bool mbLoading = false;
};
