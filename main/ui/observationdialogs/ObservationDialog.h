#pragma once
// What the record dialogs of section observations (frmInspektion) and manhole observations
// (frmInspektionSchacht) share, on the record dialog frame: the ISYBAU version of the shown row
// (1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006, 0 none known yet), which picks the code list, the code
// texts, the code picker, the label colours and the classification tab; the members ShowById,
// ShowCurrent and Neu of the dialog manager; the photo frame with its thumbnail and photo window;
// the supplementary codes of ISYBAU 2006; the continuous-damage list and the number boxes.
//
// A new row belongs to the run of the observation that was being edited when the user pressed
// "new" (the run the dialog showed), else to the run current in the program; Neu gives it the run
// of its caller. Either way its first successful update inserts its node below its run in the
// explorer tree. A code typed into the code box is looked up in the code list of the row's version
// and stores that code's id.

#include "masterdialogs/RecordDialogFrame.h"
#include "observationdialogs/frmViewBild.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class RefTabErgaezung;

class ObservationDialog : public RecordDialogFrame {
    Q_OBJECT

public:
    // The code picker: (dialog, version, the code shown, screen position in twips) -> the chosen
    // code's id, 0 when cancelled. Tests replace it; nullptr restores the pickers of the program.
    using CodePicker = std::function<int32_t(ObservationDialog& dialog, int32_t version, const QString& code,
                                             float x, float y)>;
    static void setCodePicker(CodePicker picker);

    // What differs between the section and the manhole observations.
    struct Setup {
        QString parentField;    // "ZustandID"
        QString codeField;      // "KuerzelID"
        QString runRecordset;   // "rsZustand": the run current in the program
        QString ownerRecordset; // "rsUHaltung": without any row ShowCurrent adds nothing
        QString noOwners;       // "Es sind noch keine Haltungen definiert."
        int16_t objectTable = 5;
        // Queries with one bound value: the VersionsNr of an observation's survey, of a run's
        // survey, and the photo folder of an observation's survey.
        QString versionSql;
        QString runVersionSql;
        QString folderSql;
        std::array<QString, 3> codeLists; // the row sources of the code box by version
    };

    ObservationDialog(Params params, Setup setup, QWidget* owner);
    ~ObservationDialog() override;

    // ---- RecordDialog ----------------------------------------------------------------------------
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool flag) override;

    int32_t version() const { return miVersion; }
    // Whether DetermineVersion follows the rows (off only inside ShowById's searches).
    bool determinesVersion() const { return mbDetermineVersion; }
    // The row source of the code box now.
    QString codeList() const { return m_codeList; }
    // Where the thumbnail draws its picture (empty while none is drawn).
    QRect pictureRect() const { return m_pictureRect; }
    frmViewBild* photoWindow() const { return mBildViewer; }
    QString photoFolder() const { return mstrBildverzeichnis; }
    QString photoFile() const { return mstrBildDatei; }

    // ---- What the window shows (shared) -----------------------------------------------------------
    QComboBox* dcbParent = nullptr;
    QComboBox* dcbKuerzel = nullptr;
    QPushButton* btnSelKuerzel = nullptr;
    QLineEdit* txtSchadensklasse = nullptr;
    QLineEdit* txtSchadensZahl = nullptr;
    QLabel* labLangtext = nullptr;
    QTabWidget* SSTab = nullptr;
    QLineEdit* txtStationierung = nullptr;
    QLineEdit* txtNumZusatz1 = nullptr;
    QLineEdit* txtNumZusatz2 = nullptr;
    QLabel* labDimZusatz1 = nullptr;
    QLabel* labDimZusatz2 = nullptr;
    QLabel* lblDimQZustSan = nullptr;
    QComboBox* dcbStreckenschaden = nullptr;
    QLineEdit* txtStreckenschadenNr = nullptr;
    QLineEdit* txtBildMedium = nullptr;
    QLineEdit* txtBildDatei = nullptr;
    QLineEdit* txtFotoNr = nullptr;
    QPushButton* btnSelBildDatei = nullptr;
    QLabel* picmBild = nullptr;
    QPushButton* cmdBild = nullptr;
    QLineEdit* txtPositionVon = nullptr;
    QLineEdit* txtPositionBis = nullptr;
    std::array<QLineEdit*, 4> txtTmc{}; // Std, Min, Sec, VollHalb

    // ---- Operations ----------------------------------------------------------------------------
    void DetermineVersion();
    void DetermineVersionOfRun(int32_t lRunId);
    void ColourVersionLabels();
    void SetCodeList();
    void ShowPicture(const QString& strFile);
    QString GetBildverzeichnis() const;
    void UpdateSupplementCodes();
    void ShowSupplementUnit();
    // The code box's change handling (a pick, a typed code, a move).
    void codeChanged();
    // A code typed into the code box (its editing finished).
    void takeTypedCode();
    void btnSelKuerzel_Click();
    void cmdBild_Click();
    void btnSelBildDatei_Click();

protected:
    // The long text and units of a code of the version shown.
    virtual void ShowCodeTexts(int32_t lId) = 0;
    // Runs last in every code change and every move.
    virtual void afterCodeChange() {}
    // The defaults that differ (the frame's id, run, time and status come from here too).
    virtual void setKindDefaults() {}

    // ---- Builders for the derived dialogs ---------------------------------------------------------
    // The header rows (run, id is the frame's, code, classes, long text) into the body's grid.
    void buildHeader(QGridLayout* grid, const QString& parentCaption, const QString& parentList);
    // A bound number box with its Validate check.
    QLineEdit* numberBox(QWidget* parent, const QString& field, const QString& name,
                         const QString& format = QString());
    // A number box whose check on leaving names the field ("'Position von' muss numerisch sein!").
    void namedNumberCheck(QLineEdit* box, const QString& caption);
    QLabel* versionLabel(const QString& text, QWidget* parent, const QString& name);
    void addVersionLabel(QWidget* w) { m_versionLabels.append(w); }
    // A row of the code tab: a caption coloured by the version and a data combo box over span
    // columns from column 1.
    QComboBox* listRow(QGridLayout* grid, int& row, int span, const QString& caption,
                       const QString& labelName, const QString& field, const QString& name,
                       const QString& rowSource, const QString& listField, const QString& boundColumn);
    // A row of the code tab for a list with long texts: finishCodeTab places it below the frames,
    // over the width of the tab.
    QComboBox* wideListRow(QWidget* page, const QString& caption, const QString& labelName,
                           const QString& field, const QString& name, const QString& rowSource,
                           const QString& listField, const QString& boundColumn);
    // The check box "Verbindung", its caption coloured by the version.
    QCheckBox* verbindungBox(QWidget* parent);
    // The frames of the code tab in its column `column` beside the rows above `row`, the rows of
    // the lists with long texts below them, then the time code and the remark last; returns the
    // remark's box.
    QLineEdit* finishCodeTab(QGridLayout* grid, int row, int column);
    // The tabs "Kode/Kürzel" (page) and "Klassifizierung 2006" with their help contexts.
    void addTabs(QWidget* page, int helpCode, int helpClassification);
    // The long text and units of a code; without details the text of an undefined code.
    void showCodeDetails(int32_t lId, bool found, const QString& langtext, const QString& unit1,
                         const QString& unit2);
    QGroupBox* buildPhotoFrame(QWidget* parent);
    QGroupBox* buildContinuousDamage(QWidget* parent);
    QGroupBox* buildPositionFrame(QWidget* parent);
    QGroupBox* buildTimecodeFrame(QWidget* parent);
    QWidget* buildClassificationTab();
    // A supplementary-code list enabled by the code `code` under ISYBAU 2006 (lookup: the table of
    // its unit, nullptr for none).
    void addSupplement(QComboBox* box, const QString& code, RefTabErgaezung* lookup);
    // Ends the construction: binding, signals, first version.
    void finishConstruction();

    // ---- Frame hooks -------------------------------------------------------------------------------
    void setNewRowDefaults() override;
    int32_t treeParentId() const override;
    void afterMoveComplete() override;
    void afterFieldCheck() override;
    bool acceptParent(int32_t lParentID) override { return lParentID > 0; }
    void setParent(int32_t lParentID) override;
    void Form_Activate() override;
    void closeEvent(QCloseEvent* event) override;

    QVariant currentValue(const QString& field) const;
    bool onRow() const;

    int32_t miVersion = 0;
    bool mbDetermineVersion = true;
    bool mbRefreshOnActivate = true;
    bool mbSearching = false;
    QString mstrBildDatei;
    QString mstrBildverzeichnis;
    QPointer<frmViewBild> mBildViewer;
    const Setup m_setup;

private:
    struct Supplement {
        QComboBox* box;
        QString code;
        RefTabErgaezung* lookup;
    };
    // Whether the search "ID=<id>" from the first row finds the row (the version stays off).
    bool findFromFirst(int32_t lID, const QString& criteria);
    void takeStreckenschaden();
    int32_t versionOf(const QString& sql, const QVariant& id, bool& found) const;

    QList<QWidget*> m_versionLabels;
    QList<std::pair<QLabel*, QComboBox*>> m_wideLists; // rows of wideListRow, placed by finishCodeTab
    QList<Supplement> m_supplements;
    QString m_codeList;
    QRect m_pictureRect;
    int32_t m_runBeingEdited = 0;
};

// The record dialog over its record class Tab: the class's checks with the version shown.
template <class Tab> class ObservationRecordDialog : public ObservationDialog {
public:
    using ObservationDialog::ObservationDialog;

protected:
    int16_t tabCheckRecord(FehlerArray& errors, bool log) override
    {
        return mTab.CheckRecord(errors, log, verdictSink(), miVersion);
    }
    int16_t tabCheckFields(int32_t cFields, const ado::FieldList& fields, FehlerArray& errors) override
    {
        return mTab.CheckFields(cFields, fields, errors, verdictSink(), miVersion);
    }
    // An observation has no rows below it.
    void tabRequeryChilds() override {}

    Tab mTab;
};
