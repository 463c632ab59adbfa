#pragma once
// The frame every record dialog shares: a modeless window over the main window that shows and edits
// the current row of one shared recordset of the command catalogue, with the navigation bar at its
// bottom edge, the status face, "Letzte Änderung" and the ID. The dialog manager reaches it through
// the RecordDialog contract (ShowById, ShowCurrent, Neu, RebindControls, DetachRecordset,
// AttachRecordset); the placement is kept by the manager when the window closes.
//
// The frame handles the navigation bar's events (moving, adding, deleting, checking, closing), the
// recordset's events (keeping the explorer tree and the full-name lookups in step) and the record
// check while editing, as the setting DialogPruefung says: 0 no check while editing, 1 check and let
// the user leave a faulty record, 2 check and keep the user on it. Logged checks open the error list
// on the rows logged since the check began; unlogged checks only colour the fields and set the face.
//
// A dialog derives from RecordDialogFrame: it builds its fields into body() (each bound control
// carries the property "DataField", data combo boxes also "RowSource", "ListField", "BoundColumn"),
// gives the frame its parameters (Params) and implements the hooks: the table class's checks, the
// defaults of a new row, the re-read of the recordsets below. The observation dialogs derive from
// it in the same way and override the policy hooks where they behave differently.
//
// Opening a record logs its check once: ShowCurrent on an empty table adds the row and logs its
// findings once, not once for the new row and again for the row shown.

#include "core/app/DialogService.h"
#include "core/util/modUtil.h"
#include "explorer/DialogManager.h"
#include "records/RecordFrame.h"

#include "ado/Recordset.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace controls {
class FqBoolSmiley;
class FqDBNavigation;
} // namespace controls
class QLineEdit;
class QVBoxLayout;

namespace masterdialogs {
class FieldBinding;
}

class RecordDialogFrame : public QDialog, public RecordDialog {
    Q_OBJECT

public:
    // The table view's refresh after a delete, and its refresh once a row the dialog stored is
    // handled (set by the main window, which owns the view).
    static void setGridRefresh(std::function<void()> refresh);
    static void setGridRefreshLater(std::function<void()> refresh);

    struct Params {
        DialogKind kind = DialogKind::Liegenschaft;
        QString formName;      // "frmLiegenschaft"
        QString caption;       // "Liegenschaft"
        QString recordsetName; // "rsLiegenschaft"
        int32_t idSlot = 0;    // slot of TabellenID.NextId
        int16_t treeLevel = 0; // level of the explorer node
        int16_t fullNamesLevel = 1;
        QString nameField; // the field ValidateName checks (empty: the dialog has no name check)
        // The column whose change makes the full names stale (empty: nameField).
        QString fullNameField;
        QString notFound; // "Liegenschaft mit ID="
        QString searchQuery;
        QString parentCol; // the navigation bar's ParentCol (empty: not set)
        int32_t helpContext = 0;
        int widthTwips = 0;
        int heightTwips = 0;
    };

    RecordDialogFrame(Params params, QWidget* owner);
    ~RecordDialogFrame() override;

    // ---- RecordDialog ----------------------------------------------------------------------------
    QWidget* window() override { return this; }
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool flag) override;
    void RebindControls() override;
    void DetachRecordset() override;
    void AttachRecordset() override;
    bool QueryUnload() override;

    // ---- What the window shows ------------------------------------------------------------------
    controls::FqDBNavigation* Navigator = nullptr;
    controls::FqBoolSmiley* fqboolDatensatzOK = nullptr;
    QLineEdit* txtAenderungDatum = nullptr;
    QLineEdit* txtID = nullptr;
    // The data format of "Letzte Änderung".
    static QString aenderungFormat() { return QStringLiteral("dd.MM.yyyy HH:mm:ss"); }

    ado::RecordsetPtr recordset() const { return mRs; }
    bool activated() const { return mbActivated; }
    bool namesChanged() const { return mbNamesChanged; }
    // Writes the user's pending edits of the bound controls into the row (the bar does so before it
    // moves, adds or closes).
    void commitEdits();

protected:
    // ---- Hooks of a dialog ----------------------------------------------------------------------
    // The table class's record check and field check (see the record classes).
    virtual int16_t tabCheckRecord(FehlerArray& errors, bool log) = 0;
    virtual int16_t tabCheckFields(int32_t cFields, const ado::FieldList& fields, FehlerArray& errors) = 0;
    // Re-reads the recordsets below the row (after a delete).
    virtual void tabRequeryChilds() = 0;
    // The defaults of a new row (ClickNew), before LoadRecordStatus.
    virtual void setNewRowDefaults() = 0;
    // The checkable controls, in their order.
    virtual modUtil::Controls checkControls() const = 0;
    // Whether ShowCurrent may make a row in an empty table (the survey dialog needs a property).
    virtual bool mayAddFirstRow() { return true; }
    // The parent id of a tree node of this dialog's row (-1 for the properties).
    virtual int32_t treeParentId() const { return -1; }
    // Runs after the frame's own MoveComplete handling (every reason).
    virtual void afterMoveComplete() {}
    // Runs between the field check and the change time of FieldChangeComplete.
    virtual void afterFieldCheck() {}
    // Runs at the end of a found ShowById, before the focus moves.
    virtual void afterShowById() {}
    // Neu with a parent: set it on the new row; False when the parent is not valid (nothing added).
    virtual bool acceptParent(int32_t /*lParentID*/) { return true; }
    virtual void setParent(int32_t /*lParentID*/) {}

    // The behaviour that differs between the dialogs (defaults: the property dialog's).
    struct Policy {
        bool checkOnShow = true;             // ShowById and ShowCurrent end with a logged check
        bool moveCheckWith2 = false;         // MoveCompleted checks also with DialogPruefung 2
        bool addNewCheck = true;             // WillAddNew with DialogPruefung 2 runs a logged check
        bool checkValidatesName = true;      // ClickCheck starts with the name check
        bool deleteCompletedChecks = true;   // DeleteCompleted resets or checks
        bool filterResets = true;            // FilterCompleted resets the marks with 0
        bool namesOnNewAndDelete = true;     // RecordChangeComplete sets mbNamesChanged
        bool newRowResetsMarks = true;       // ClickNew resets the marks with 0
        bool focusNameOnNew = true;          // ClickNew puts the focus on the name box
        bool moveHandlingSwitchable = false; // MoveComplete only while the move handling is on
        bool rereadOnShowCurrent = false;    // ShowCurrent re-reads a current row
    };
    Policy policy;

    // The area above the navigation bar where a dialog puts its fields.
    QWidget* body() const { return m_body; }
    // The binding of the controls below body() (call bindFields once they exist).
    void bindFields();
    masterdialogs::FieldBinding& binding() const { return *m_binding; }
    // The status face as the record checks' verdict sink.
    forms::VerdictSink* verdictSink() const;

    // ---- Operations --------------------------------------------------------------------------------
    void LoadRecordStatus();
    void SaveRecordStatus();
    int16_t CheckCurrentRecord(bool bLogRequ);
    void ResetErrorMarks();
    void ValidateName(bool& Cancel);
    void RefreshFullNames();
    // The ClickNew handling of a new row (defaults, status, check).
    void ClickNewHandling();
    bool hasRows() const;
    int16_t DialogPruefung() const;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Activation (the window became active): sets mbActivated.
    virtual void Form_Activate();

    ado::RecordsetPtr mRs;
    bool mbNewRecord = false;
    bool mbNamesChanged = false;
    bool mbActivated = false;
    bool mbMoveEvents = true;
    bool mbDeleting = false;
    const Params m_params;

private:
    void buildFrame();
    void subscribe();
    void showDialog();

    // Navigation bar events.
    void onMoveWillStart(int& direction, bool& bCancel);
    void onMoveCompleted(int& direction);
    void onClickNew(bool& bCancel);
    void onWillAddNew(bool& bCancel);
    void onClickDelete(bool& bCancel);
    void onClickClose(bool& bCancel);
    void onClickCheck(bool& bCancel);
    void onDeleteCompleted(bool bDeleted);
    void onFilterWillStart();
    void onFilterCompleted();

    // Recordset events.
    void onWillChangeRecord(ado::EventReasonEnum reason, int cRecords, ado::EventStatusEnum& status,
                            ado::Recordset* rs);
    void onRecordChangeComplete(ado::EventReasonEnum reason, int cRecords, const ado::Error* error,
                                ado::EventStatusEnum& status, ado::Recordset* rs);
    void onMoveComplete(ado::EventReasonEnum reason, const ado::Error* error, ado::EventStatusEnum& status,
                        ado::Recordset* rs);
    void onFieldChangeComplete(const ado::FieldList& fields, const ado::Error* error,
                               ado::EventStatusEnum& status, ado::Recordset* rs);

    QWidget* m_body = nullptr;

    QWidget* m_bodyArea = nullptr; // the scroll area around the body
    std::unique_ptr<masterdialogs::FieldBinding> m_binding;
    QObject* m_eventContext = nullptr; // the recordset subscriptions end with it
};

// A record dialog over the record class Tab of its table (mTab): the class's record check, field
// check and re-read of the recordsets below serve the frame's hooks.
template <class Tab> class TableRecordDialog : public RecordDialogFrame {
public:
    using RecordDialogFrame::RecordDialogFrame;

protected:
    int16_t tabCheckRecord(FehlerArray& errors, bool log) override
    {
        return mTab.CheckRecord(errors, log, verdictSink());
    }
    int16_t tabCheckFields(int32_t cFields, const ado::FieldList& fields, FehlerArray& errors) override
    {
        return mTab.CheckFields(cFields, fields, errors, verdictSink());
    }
    void tabRequeryChilds() override { mTab.RequeryChilds(); }

    Tab mTab;
};
