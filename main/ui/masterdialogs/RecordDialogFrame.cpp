/*
 * Runs the common part of a modeless record dialog: frame, navigation bar, field binding and the
 * checks around moves, new rows, deletes and closing. The constructor builds the frame, the
 * concrete dialog fills the body, and then bindFields must be called, as it collects the fields
 * once and subscribes to the shared recordset. User actions arrive as navigation bar signals,
 * which write edits back and may cancel; row changes return as recordset events, which refresh
 * controls and tree. Flags for changed names, a new row and a running delete carry state from one
 * event to the next.
 */
#include "masterdialogs/RecordDialogFrame.h"

#include "masterdialogs/FieldBinding.h"

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "core/util/modUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "explorer/TreeManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/ScrollingBody.h"
#include "forms/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// One callback shared by all record dialogs. It is empty until set, so it is tested before each
// call.
std::function<void()>& gridRefresh()
{
    static std::function<void()> refresh;
    return refresh;
}

// Kept apart from the direct refresh because this one is called from within a recordset event,
// while the row is still being stored; the other runs after a delete has completed.
std::function<void()>& gridRefreshLater()
{
    static std::function<void()> refresh;
    return refresh;
}

} // namespace

void RecordDialogFrame::setGridRefresh(std::function<void()> refresh)
{
    gridRefresh() = std::move(refresh);
}

void RecordDialogFrame::setGridRefreshLater(std::function<void()> refresh)
{
    gridRefreshLater() = std::move(refresh);
}

RecordDialogFrame::RecordDialogFrame(Params params, QWidget* owner)
    : QDialog(owner), m_params(std::move(params))
{
    // Form_Initialize
    setObjectName(m_params.formName);
    setWindowTitle(m_params.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setProperty("HelpContextID", m_params.helpContext);
    if (m_params.widthTwips > 0)
        resize(forms::twipsToPixels(m_params.widthTwips), forms::twipsToPixels(m_params.heightTwips));
    // A recordset that cannot be opened does not stop the window from being built; hasRows,
    // ShowCurrent and Neu then answer false.
    try {
        mRs = catalogue().rs(m_params.recordsetName);
    } catch (...) {
        mRs = nullptr;
    }
    m_binding = std::make_unique<masterdialogs::FieldBinding>(this);
    buildFrame();
}

RecordDialogFrame::~RecordDialogFrame()
{
    // Form_Terminate
    try {
        // An exception leaving a destructor would end the program, so a failed requery is
        // swallowed.
        RefreshFullNames();
    } catch (...) {
        // the lookups are read again at the next open
    }
    // The recordset is shared and can outlive the dialog. Its handlers capture this and hang on
    // the context object, which therefore goes before the members they use.
    delete m_eventContext;
    m_eventContext = nullptr;
    mRs = nullptr;
}

void RecordDialogFrame::buildFrame()
{
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->setReadOnly(true);
    txtID->setProperty("Locked", true);
    txtID->setFrame(false);
    txtID->setAlignment(Qt::AlignRight);
    txtID->setProperty("DataField", QStringLiteral("ID"));
    // A twip is 1/1440 inch, so 1000 twips are about 67 pixels at 96 dpi.
    txtID->setFixedWidth(forms::twipsToPixels(1000));
    fqboolDatensatzOK = new controls::FqBoolSmiley(this);
    fqboolDatensatzOK->setObjectName(QStringLiteral("fqboolDatensatzOK"));
    fqboolDatensatzOK->setMinimumSize(24, 24);
    txtAenderungDatum = new QLineEdit(this);
    txtAenderungDatum->setObjectName(QStringLiteral("txtAenderungDatum"));
    txtAenderungDatum->setReadOnly(true);
    txtAenderungDatum->setFrame(false);
    txtAenderungDatum->setFixedWidth(forms::twipsToPixels(2200));
    QPalette face = txtAenderungDatum->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtAenderungDatum->setPalette(face);
    txtID->setPalette(face);
    head->addWidget(new QLabel(QStringLiteral("ID:"), this));
    head->addWidget(txtID);
    head->addSpacing(12);
    head->addWidget(new QLabel(QStringLiteral("Status"), this));
    head->addWidget(fqboolDatensatzOK);
    head->addStretch();
    head->addWidget(new QLabel(QStringLiteral("Letzte Änderung"), this));
    head->addWidget(txtAenderungDatum);

    m_body = new QWidget(this);
    m_bodyArea = forms::scrollingBody(m_body, this); // fits a small screen
    // Only the body has a stretch factor and so takes the spare height. The row named head is
    // added after it and stands between body and navigation bar.
    layout->addWidget(m_bodyArea, 1);
    layout->addLayout(head);

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    layout->addWidget(Navigator);

    connect(Navigator, &controls::FqDBNavigation::MoveWillStart, this, &RecordDialogFrame::onMoveWillStart);
    connect(Navigator, &controls::FqDBNavigation::MoveCompleted, this, &RecordDialogFrame::onMoveCompleted);
    connect(Navigator, &controls::FqDBNavigation::ClickNew, this, &RecordDialogFrame::onClickNew);
    connect(Navigator, &controls::FqDBNavigation::WillAddNew, this, &RecordDialogFrame::onWillAddNew);
    connect(Navigator, &controls::FqDBNavigation::ClickDelete, this, &RecordDialogFrame::onClickDelete);
    connect(Navigator, &controls::FqDBNavigation::ClickClose, this, &RecordDialogFrame::onClickClose);
    connect(Navigator, &controls::FqDBNavigation::ClickCheck, this, &RecordDialogFrame::onClickCheck);
    connect(Navigator, &controls::FqDBNavigation::DeleteCompleted, this,
            &RecordDialogFrame::onDeleteCompleted);
    connect(Navigator, &controls::FqDBNavigation::FilterWillStart, this,
            &RecordDialogFrame::onFilterWillStart);
    connect(Navigator, &controls::FqDBNavigation::FilterCompleted, this,
            &RecordDialogFrame::onFilterCompleted);
}

void RecordDialogFrame::bindFields()
{
    // Form_Load, after the dialog has built its fields.
    Navigator->setButtonCaption(false);
    Navigator->setShowSearch(false);
    Navigator->setShowFilter(false);
    Navigator->setShowSort(false);
    Navigator->setHelpContextSearch(1614);
    Navigator->setHelpContextSort(1618);
    Navigator->setHelpContextFilter(1616);
    if (!m_params.parentCol.isEmpty())
        Navigator->setParentCol(m_params.parentCol);
    Navigator->setExcludedSearchFields(QVariantList{0, 1});
    Navigator->setSearchQuery(m_params.searchQuery);
    Navigator->setHelpFile(app::HelpFile());
    if (mRs)
        Navigator->setRecordset(mRs);
    m_binding->bind(mRs);
    subscribe();
    if (DialogManager::exists())
        DialogManager::instance().ReadFormSettings(this);
    try {
        if (mRs)
            modUtil::SetMaxLengths(m_binding->controls(), mRs);
    } catch (...) {
        // a control whose column the recordset lacks keeps its length
    }
    m_binding->refresh();
    // This first check only colours the fields; false keeps its findings out of the error log.
    if (DialogPruefung() > 0)
        CheckCurrentRecord(false);
    LoadRecordStatus();
}

void RecordDialogFrame::subscribe()
{
    // Dropping the old context first lets subscribe be called again, as AttachRecordset does,
    // without a handler running twice for one event.
    delete m_eventContext;
    m_eventContext = new QObject(this);
    if (!mRs)
        return;
    mRs->onWillChangeRecord(m_eventContext, [this](ado::EventReasonEnum r, int n, ado::EventStatusEnum& s,
                                                   ado::Recordset* rs) { onWillChangeRecord(r, n, s, rs); });
    mRs->onRecordChangeComplete(
        m_eventContext, [this](ado::EventReasonEnum r, int n, const ado::Error* e, ado::EventStatusEnum& s,
                               ado::Recordset* rs) { onRecordChangeComplete(r, n, e, s, rs); });
    mRs->onMoveComplete(m_eventContext,
                        [this](ado::EventReasonEnum r, const ado::Error* e, ado::EventStatusEnum& s,
                               ado::Recordset* rs) { onMoveComplete(r, e, s, rs); });
    mRs->onFieldChangeComplete(m_eventContext,
                               [this](const ado::FieldList& f, const ado::Error* e, ado::EventStatusEnum& s,
                                      ado::Recordset* rs) { onFieldChangeComplete(f, e, s, rs); });
}

// The smiley receives the verdict of a check; SaveRecordStatus later stores the value it holds as
// DatensatzOK.
forms::VerdictSink* RecordDialogFrame::verdictSink() const
{
    return fqboolDatensatzOK;
}

void RecordDialogFrame::commitEdits()
{
    m_binding->commit();
}

bool RecordDialogFrame::hasRows() const
{
    try {
        // An empty recordset is at its beginning and its end at once. If only one of the two is
        // true, rows exist and merely the position lies outside them.
        return mRs && mRs->isOpen() && !(mRs->bof() && mRs->eof());
    } catch (...) {
        return false;
    }
}

// On a move, 0 clears the marks, 1 checks the row arrived at, and 2 checks the row being left and
// cancels the move if there are findings. Without a settings object the strictest value, 2,
// applies.
int16_t RecordDialogFrame::DialogPruefung() const
{
    const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    return settings ? settings->DialogPruefung() : 2;
}

// ---- The contract ------------------------------------------------------------------------------

void RecordDialogFrame::showDialog()
{
    show();
    // Called directly so that mbActivated is set at once and does not depend on when the window
    // system reports the activation.
    Form_Activate();
    LoadRecordStatus();
}

void RecordDialogFrame::ShowById(int32_t lID, const QString& strFeld, int32_t /*option*/)
{
    bool found = false;
    if (hasRows()) {
        ado::Recordset& r = *mRs;
        // If the wanted row is already current, nothing is moved and no move event fires. A Null
        // ID counts as -1.
        if (!r.bof() && !r.eof() && basic::CLng(basic::Nz(r.value(QStringLiteral("ID")), -1)) == lID) {
            found = true;
        } else {
            // The search runs forward from the current position, so it must begin at the first
            // row. A miss leaves the recordset behind its last row, which ShowCurrent later puts
            // right.
            r.moveFirst();
            r.find(QStringLiteral("ID=%1").arg(lID));
            found = !r.eof();
        }
    }
    if (!found) {
        forms::MsgBox(m_params.notFound + QString::number(lID) + QStringLiteral(" exitsiert nicht (mehr)."),
                      forms::vbInformation, QStringLiteral("Hinweis"));
        return;
    }
    if (!mbActivated)
        showDialog();
    afterShowById();
    if (!strFeld.isEmpty()) {
        if (QWidget* w = modUtil::FindControlByDataField(strFeld, m_binding->controls()))
            if (w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
                w->setFocus();
    }
    if (policy.checkOnShow)
        CheckCurrentRecord(true);
}

bool RecordDialogFrame::ShowCurrent()
{
    bool loggedNewRow = false;
    if (hasRows()) {
        // The position can be behind the last row, for instance after a failed search in ShowById;
        // the first row is taken then.
        if (mRs->eof())
            mRs->moveFirst();
        else if (policy.rereadOnShowCurrent)
            modDBUtil::RefreshCurrentRecord(mRs);
    } else if (mRs) {
        // An empty recordset gets its first row here, unless mayAddFirstRow declines; then the
        // window stays as it is and the caller gets false.
        if (!mayAddFirstRow())
            return false;
        mRs->addNew();
        ClickNewHandling();
        CheckCurrentRecord(true);
        loggedNewRow = true;
    } else {
        return false;
    }
    if (!mbActivated)
        showDialog();
    // The new row has been checked with logging already: a second logged check would only repeat
    // its findings in the error log.
    if (policy.checkOnShow && !loggedNewRow)
        CheckCurrentRecord(true);
    return true;
}

bool RecordDialogFrame::Neu(int32_t lParentID, bool /*flag*/)
{
    // The parent is examined before anything changes, so a refusal leaves the current row and its
    // edits untouched.
    if (!mRs || !acceptParent(lParentID))
        return false;
    // Typed text belongs to the old row and must reach it before addNew makes another row current.
    m_binding->commit();
    mRs->addNew();
    ClickNewHandling();
    // Set after the defaults, so the requested parent wins over one they may have written, and
    // before the check, which needs the complete row.
    setParent(lParentID);
    CheckCurrentRecord(true);
    if (!mbActivated)
        showDialog();
    return true;
}

void RecordDialogFrame::RebindControls()
{
    modUtil::BindControlsToDE(this);
    m_binding->attach(mRs);
}

void RecordDialogFrame::DetachRecordset()
{
    // The events end before the recordset is let go. Until AttachRecordset mRs is null, so hasRows
    // is false and SaveRecordStatus returns at once.
    delete m_eventContext;
    m_eventContext = nullptr;
    mRs = nullptr;
    m_binding->detach();
}

void RecordDialogFrame::AttachRecordset()
{
    try {
        // The catalogue is asked again instead of keeping the old pointer through the requery.
        // Subscribing again is needed because detaching deleted the event context.
        mRs = catalogue().rs(m_params.recordsetName);
    } catch (...) {
        mRs = nullptr;
    }
    m_binding->attach(mRs);
    subscribe();
}

bool RecordDialogFrame::QueryUnload()
{
    // Edits can wait in two places: typed into a control but not yet written, or written into the
    // row but not yet stored. Either makes the dialog pending.
    const bool pending = m_binding->pending() || modUtil::EditPending(mRs);
    return modUtil::QueryUnloadRecordDialog(
        this, pending, [this] { return Navigator->Close(); },
        [this] {
            // The controls go back to the row's values before the row is cancelled: closeEvent
            // commits once more, and text left in a control would be written back into the row.
            m_binding->refresh();
            Navigator->Cancel();
        });
}

// ---- Operations ----------------------------------------------------------------------------------

void RecordDialogFrame::LoadRecordStatus()
{
    // Status and date have a try block each, so a Null status does not keep the date from being
    // shown. What fails keeps its former display.
    try {
        fqboolDatensatzOK->setValue(basic::CBool(mRs->value(QStringLiteral("DatensatzOK"))));
    } catch (...) {
        // no current row, or Null
    }
    try {
        const QVariant v = mRs->value(QStringLiteral("AenderungDatum"));
        txtAenderungDatum->setText(basic::IsNull(v) ? QString()
                                                    : basic::CDate(v).toString(aenderungFormat()));
    } catch (...) {
        // no current row, or Null
    }
}

void RecordDialogFrame::SaveRecordStatus()
{
    if (!mRs)
        return;
    try {
        mRs->setValue(QStringLiteral("DatensatzOK"), fqboolDatensatzOK->Value());
    } catch (...) {
        // no current row
    }
    try {
        // The stored time is read back from the text shown, so it must be parsed with the format
        // that wrote it. An empty text gives no valid time and is stored as Null.
        const QDateTime t = QDateTime::fromString(txtAenderungDatum->text(), aenderungFormat());
        mRs->setValue(QStringLiteral("AenderungDatum"), t.isValid() ? QVariant(t) : QVariant());
    } catch (...) {
        // no current row, or no time shown
    }
    try {
        mRs->update();
    } catch (...) {
        // a refused update leaves the row pending
    }
}

int16_t RecordDialogFrame::CheckCurrentRecord(bool bLogRequ)
{
    // No row means no findings, so an empty recordset never holds up a move or a close.
    if (!hasRows())
        return 0;
    FehlerArray errors;
    const int16_t n = tabCheckRecord(errors, bLogRequ);
    const modUtil::Controls controls = checkControls();
    // All marks are cleared before the new ones are set; otherwise a field corrected since the
    // last check would stay coloured.
    modUtil::ResetErrorColors(controls);
    if (n > 0)
        modUtil::MarkErrorFields(errors, controls);
    return n;
}

void RecordDialogFrame::ResetErrorMarks()
{
    modUtil::ResetErrorColors(checkControls());
}

void RecordDialogFrame::ValidateName(bool& Cancel)
{
    Cancel = false;
    if (m_params.nameField.isEmpty() || !hasRows())
        return;
    // A row about to vanish needs no name.
    if (mRs->editMode() == ado::adEditDelete)
        return;
    QWidget* box = modUtil::FindControlByDataField(m_params.nameField, m_binding->controls());
    // The box is asked before the row, since text that a commit refused stands only in the box.
    // Blanks are trimmed: a name of three spaces counts as empty and cancels.
    const QVariant text = box ? m_binding->valueOf(box) : mRs->value(m_params.nameField);
    if (basic::IsNull(text) || basic::CStr(text).trimmed().isEmpty()) {
        forms::MsgBox(QStringLiteral("Das Feld Name darf keine leere Zeichenfolge enthalten!"),
                      forms::vbOKOnly);
        forms::DoEvents();
        Cancel = true;
    }
}

void RecordDialogFrame::RefreshFullNames()
{
    if (!mbNamesChanged)
        return;
    // The flag falls only after the requery has succeeded; if it throws, the names stay marked as
    // stale and the next call tries again.
    modDBUtil::RequeryFullNames(m_params.fullNamesLevel);
    mbNamesChanged = false;
}

// Expects the new row to be current already. The defaults are written first so that the refresh
// shows them, and the full names become stale because a row has joined them.
void RecordDialogFrame::ClickNewHandling()
{
    setNewRowDefaults();
    m_binding->refresh();
    LoadRecordStatus();
    if (policy.focusNameOnNew && mbActivated)
        if (QWidget* box = modUtil::FindControlByDataField(m_params.nameField, m_binding->controls()))
            box->setFocus();
    mbNamesChanged = true;
    if (DialogPruefung() == 0) {
        if (policy.newRowResetsMarks)
            ResetErrorMarks();
    } else {
        CheckCurrentRecord(false);
    }
}

// ---- Window events ------------------------------------------------------------------------------

void RecordDialogFrame::Form_Activate()
{
    mbActivated = true;
}

void RecordDialogFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The lists of the body are filled by now: the dialog is as wide as they need to show their
    // whole texts.
    m_bodyArea->updateGeometry();
    // The layout is recalculated at once, as the size hint read next would otherwise still be the
    // old one.
    layout()->activate();
    // The window only grows: 600 x 400 with a minimum of 640 x 380 becomes 640 x 400.
    resize(size().expandedTo(minimumSizeHint()));
}

void RecordDialogFrame::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        // The same event reports both gaining and losing the activation, so the window's state
        // decides which one it is.
        if (isActiveWindow()) {
            if (isVisible())
                Form_Activate();
        } else {
            // Form_Deactivate: what was typed goes into the row, except into a box with a check
            // of its own, which runs when the user leaves the box (a box shown now would take the
            // activation again).
            m_binding->commit(false);
            RefreshFullNames();
        }
    }
}

void RecordDialogFrame::closeEvent(QCloseEvent* event)
{
    // Form_Unload
    m_binding->commit();
    QDialog::closeEvent(event);
    // The base class decides whether the window closes. If it refuses, the dialog must stay
    // registered with the manager and count as activated.
    if (!event->isAccepted())
        return;
    if (DialogManager::exists())
        DialogManager::instance().Delete(m_params.kind, false);
    // With the flag down, the next ShowById, ShowCurrent or Neu on this object shows the window
    // again.
    mbActivated = false;
    try {
        RefreshFullNames();
    } catch (...) {
        // read again at the next open
    }
}

void RecordDialogFrame::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // Delete on a combo box empties its column: the row's field is set to Null and the
        // controls are shown again from the row. The key goes no further.
        if (auto* combo = qobject_cast<QComboBox*>(focusWidget())) {
            modUtil::SetFieldNull(mRs, combo);
            m_binding->refresh();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// ---- Navigation bar events -------------------------------------------------------------------------

void RecordDialogFrame::onMoveWillStart(int& /*direction*/, bool& bCancel)
{
    // Written back first, so that the name test and the check below see what the user has just
    // typed.
    m_binding->commit();
    ValidateName(bCancel);
    if (bCancel)
        return;
    // Taken before the check, so the error window gets a moment that lies ahead of the findings
    // about to be logged.
    const QDateTime noted = ErrorLogger::instance().RunStart();
    // A row confirmed for deletion is exempt, since its faults must not hold up the move that
    // follows the delete.
    if (DialogPruefung() == 2 && !mbDeleting) {
        if (CheckCurrentRecord(true) > 0) {
            ErrorFormManager::instance().ShowAfter(noted, true);
            bCancel = true;
        }
    }
    // Also reached when findings cancel the move, so status and change date are stored with the
    // faulty row; only a missing name returns earlier.
    SaveRecordStatus();
}

void RecordDialogFrame::onMoveCompleted(int& /*direction*/)
{
    try {
        if (mRs && !mRs->eof()) {
            // With 2 the row was already checked on leaving, so the new row is checked only if
            // moveCheckWith2 asks for it.
            const int16_t pruefung = DialogPruefung();
            if (pruefung == 0)
                ResetErrorMarks();
            else if (pruefung == 1 || policy.moveCheckWith2)
                CheckCurrentRecord(false);
        }
    } catch (...) {
        // errors are ignored here
    }
    // The exemption from the check lasts for a single move.
    mbDeleting = false;
}

void RecordDialogFrame::onClickNew(bool& /*bCancel*/)
{
    ClickNewHandling();
}

void RecordDialogFrame::onWillAddNew(bool& bCancel)
{
    m_binding->commit();
    ValidateName(bCancel);
    if (bCancel || !policy.addNewCheck)
        return;
    // Unlike in a move, findings are shown here but do not cancel: the new row is added all the
    // same, and only a missing name prevents it.
    if (DialogPruefung() == 2) {
        const QDateTime noted = ErrorLogger::instance().RunStart();
        if (CheckCurrentRecord(true) > 0)
            ErrorFormManager::instance().ShowAfter(noted, true);
    }
}

void RecordDialogFrame::onClickDelete(bool& bCancel)
{
    bCancel = !modUtil::ConfirmDelete();
    if (!bCancel)
        mbDeleting = true;
}

void RecordDialogFrame::onClickClose(bool& bCancel)
{
    m_binding->commit();
    ValidateName(bCancel);
    // This ends in an update of the recordset, so it also stores edits still pending in the row.
    if (!bCancel)
        SaveRecordStatus();
}

void RecordDialogFrame::onClickCheck(bool& bCancel)
{
    if (policy.checkValidatesName) {
        m_binding->commit();
        ValidateName(bCancel);
        if (bCancel)
            return;
    }
    const QDateTime noted = ErrorLogger::instance().RunStart();
    // This check was asked for by the user, so it runs and logs whatever DialogPruefung says.
    if (CheckCurrentRecord(true) == 0)
        forms::MsgBox(QStringLiteral("Keine Fehler gefunden!"), forms::vbOKOnly, QStringLiteral("Meldung"));
    else
        ErrorFormManager::instance().ShowAfter(noted, true);
}

void RecordDialogFrame::onDeleteCompleted(bool bDeleted)
{
    if (policy.deleteCompletedChecks) {
        if (DialogPruefung() == 0)
            ResetErrorMarks();
        else
            CheckCurrentRecord(true);
    }
    // Child recordsets and the table view are read again only if a row really went; the check
    // above runs in either case.
    if (bDeleted) {
        tabRequeryChilds();
        if (gridRefresh())
            gridRefresh()();
    }
}

void RecordDialogFrame::onFilterWillStart()
{
    FQStatusBar::instance().Text(QStringLiteral("Filtern..."));
}

void RecordDialogFrame::onFilterCompleted()
{
    const int16_t pruefung = DialogPruefung();
    if (pruefung == 0) {
        if (policy.filterResets)
            ResetErrorMarks();
    } else {
        // If the filter leaves no row, CheckCurrentRecord returns 0 without checking.
        CheckCurrentRecord(false);
    }
    FQStatusBar::instance().Bereit();
}

// ---- Recordset events ------------------------------------------------------------------------------

void RecordDialogFrame::onWillChangeRecord(ado::EventReasonEnum reason, int /*cRecords*/,
                                           ado::EventStatusEnum& status, ado::Recordset* rs)
{
    // Only updates matter here. The status asks the recordset not to report the other reasons to
    // this handler again.
    if (reason != ado::adRsnUpdate) {
        status = ado::adStatusUnwantedEvent;
        return;
    }
    try {
        // The name column is the one whose change makes the full names stale (in the table of
        // the properties it is not the third column).
        if (rs->status() == 0) {
            const ado::Field name =
                rs->field(m_params.fullNameField.isEmpty() ? m_params.nameField : m_params.fullNameField);
            // Compares the new name with the one last stored. "A" changed to "B" makes the full
            // names stale; Null changed to an empty text does not, as both count as empty.
            if (basic::CStr(basic::Nz(name.value(), QString())) !=
                basic::CStr(basic::Nz(name.underlyingValue(), QString())))
                mbNamesChanged = true;
        }
    } catch (...) {
        // a row without underlying values (a new row) changes no full name here
    }
}

void RecordDialogFrame::onRecordChangeComplete(ado::EventReasonEnum reason, int /*cRecords*/,
                                               const ado::Error* /*error*/, ado::EventStatusEnum& status,
                                               ado::Recordset* rs)
{
    TreeManager* tree = TreeManager::instance();
    try {
        switch (reason) {
        case ado::adRsnAddNew:
            // Remembered until the first successful update, because only then is a node inserted
            // into the tree.
            mbNewRecord = true;
            if (policy.namesOnNewAndDelete)
                mbNamesChanged = true;
            break;
        case ado::adRsnDelete:
            // The row is already deleted at this point, so its ID is taken from the underlying
            // value.
            if (tree)
                tree->DeleteNode(basic::CLng(rs->field(QStringLiteral("ID")).underlyingValue()),
                                 m_params.treeLevel);
            if (policy.namesOnNewAndDelete)
                mbNamesChanged = true;
            break;
        case ado::adRsnUpdate:
            // The table view shows the row as stored.
            if (gridRefreshLater())
                gridRefreshLater()();
            if (rs->status() == 0 && tree) {
                if (mbNewRecord) {
                    tree->InsertNode(treeParentId(), m_params.treeLevel, 0);
                    // Cleared after the insertion, so if that throws, the next update tries to
                    // insert again instead of updating a node that is not there.
                    mbNewRecord = false;
                } else {
                    tree->UpdateNode(treeParentId(), basic::CLng(rs->value(QStringLiteral("ID"))),
                                     m_params.treeLevel);
                }
            } else if (rs->status() == 0) {
                // Without a tree the flag must fall as well, or a later update would be taken for
                // the storing of a new row.
                mbNewRecord = false;
            }
            break;
        default:
            if (policy.namesOnNewAndDelete)
                status = ado::adStatusUnwantedEvent;
            break;
        }
    } catch (...) {
        // the tree follows at its next refresh
    }
}

void RecordDialogFrame::onMoveComplete(ado::EventReasonEnum reason, const ado::Error* /*error*/,
                                       ado::EventStatusEnum& /*status*/, ado::Recordset* /*rs*/)
{
    // The controls follow for every reason, even while move handling is switched off; only the
    // loading of the status depends on the switch.
    m_binding->refresh();
    const bool handled = !policy.moveHandlingSwitchable || mbMoveEvents;
    if (handled) {
        switch (reason) {
        case ado::adRsnMove:
        case ado::adRsnMoveFirst:
        case ado::adRsnMoveNext:
        case ado::adRsnMovePrevious:
        case ado::adRsnMoveLast:
            // Before the first activation this can be skipped, since bindFields and showDialog
            // load the status themselves.
            if (mbActivated)
                LoadRecordStatus();
            break;
        default:
            break;
        }
    }
    afterMoveComplete();
}

void RecordDialogFrame::onFieldChangeComplete(const ado::FieldList& fields, const ado::Error* /*error*/,
                                              ado::EventStatusEnum& /*status*/, ado::Recordset* /*rs*/)
{
    if (fields.isEmpty())
        return;
    const QString first = fields.first().name();
    // SaveRecordStatus writes these two columns itself. Without this return, storing the status
    // would count as an edit and bring a new check and a new change date.
    if (first.compare(QStringLiteral("DatensatzOK"), Qt::CaseInsensitive) == 0 ||
        first.compare(QStringLiteral("AenderungDatum"), Qt::CaseInsensitive) == 0)
        return;
    if (DialogPruefung() > 0) {
        // A row whose defaults are being written (no ID yet) cannot be checked: the check of the
        // row comes once its defaults are complete.
        try {
            FehlerArray errors;
            // Only the changed fields are checked and only their colours reset, so marks on other
            // fields stay until the whole row is checked.
            tabCheckFields(int32_t(fields.size()), fields, errors);
            const modUtil::Controls controls = checkControls();
            modUtil::ResetFieldErrorColors(controls, fields);
            modUtil::MarkErrorFields(errors, controls);
        } catch (const com::ComError&) {
            // the field's colours stay as they were
        }
    }
    afterFieldCheck();
    // The box keeps the new change date until SaveRecordStatus reads it from there and stores it.
    txtAenderungDatum->setText(modUtil::StampChange(mRs).toString(aenderungFormat()));
}
