#pragma once
// The survey-day dialog "Untersuchungseinheit" (dialog kind Untersuchungstag): one row of the table
// Untersuchungstag at a time (date, firm and place of one day's work within a survey), bound to the
// shared recordset rsUntersuchungstag, with the navigation bar, the status smiley, checks while
// editing as the setting DialogPruefung says, error marks and the last-change stamp. It is the
// plainest record dialog and shows the pattern the section and manhole dialogs repeat.
//
// The status pair DatensatzOK / AenderungDatum lives in the smiley and the last-change box while the
// user works on a row, and is written into the row when the row is left or closed through the bar.

#include "objectdialogs/RecordDialogBase.h"

#include "records/TabUntersuchungstag.h"

#include <QDialog>

class QLineEdit;
class QComboBox;

namespace controls {
class FqBoolSmiley;
class FqDBNavigation;
} // namespace controls

namespace forms {
class BindingSet;
class DateBox;
class DataComboBinding;
} // namespace forms

class frmUntersuchungstag : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    // The window's help page (F1 and the navigation bar's "?").
    static constexpr int32_t kHelpContext = 2314;

    explicit frmUntersuchungstag(QWidget* owner = nullptr);
    ~frmUntersuchungstag() override;

    // ---- The record dialog contract ------------------------------------------------------------
    QWidget* window() override { return this; }
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool flag) override;
    void RebindControls() override;
    bool QueryUnload() override;
    void DetachRecordset() override;
    void AttachRecordset() override;

    // The error-markable controls of register iReg (1: firm, place, date; others none).
    objdlg::Controls GetRegMember(int16_t iReg) const;

    // The controls (for tests and the error list's focus).
    QComboBox* dbcFullUntersuchungName = nullptr;
    QLineEdit* txtID = nullptr;
    QLineEdit* txtAenderungDatum = nullptr;
    controls::FqBoolSmiley* fqboolDatensatzOk = nullptr;
    forms::DateBox* dtpUtagDatum = nullptr;
    QLineEdit* txtFirma = nullptr;
    QLineEdit* txtOrt = nullptr;
    controls::FqDBNavigation* Navigator = nullptr;
    forms::BindingSet* bindings() const { return mBindings; }

    // The navigation bar's handlers (the bar's signals call them).
    void Navigator_ClickNew(bool& Cancel);
    void Navigator_ClickDelete(bool& Cancel);
    void Navigator_DeleteCompleted(bool bOK);
    void Navigator_MoveWillStart(int& direction, bool& Cancel);
    void Navigator_MoveCompleted(int& direction);
    void Navigator_ClickClose(bool& Cancel);
    void Navigator_ClickCheck(bool& Cancel);
    void Navigator_FilterWillStart();
    void Navigator_FilterCompleted();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void Form_Load();
    void Form_Activate();
    void subscribe();
    int16_t CheckCurrentRecord(bool bLogRequ);
    void ClearErrorMarks();
    void TransferStatus(bool bToControls);
    void RefreshFullNames();
    bool hasRows() const;

    ado::RecordsetPtr mRs;
    QList<ado::EventConnection> mConnections;
    TabUntersuchungstag mTabUntersuchungstag;
    forms::BindingSet* mBindings = nullptr;
    forms::DataComboBinding* mSurveyBinding = nullptr;
    bool mbLoaded = false;
    bool mbShown = false;
    bool mbChanged = false;
    bool mbDeleting = false;
};
