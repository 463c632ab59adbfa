/*
 * Shows and edits one survey day at a time, over the shared recordset rsUntersuchungstag. The
 * constructor creates the widgets, binds them to fields and subscribes to the recordset. From then
 * on field changes run a check and renew the last-change stamp, while moves renew the status
 * display. The navigation bar asks its handlers before a row is left: typed text must go into the
 * row first, then the check may veto the step, and the status is stored last. mbShown, mbChanged
 * and mbDeleting carry state between these handlers, and the check mode decides whether errors are
 * ignored, marked or block the move.
 */
#include "objectdialogs/frmUntersuchungstag.h"

#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "core/util/modUtil.h"
#include "core/app/AppInfo.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"
#include "forms/DateBox.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr auto kUntersuchungstagKind = DialogKind::Untersuchungstag;

// The parent owns the label. QLabel::font gives a const reference, so the bold font is made on a
// copy and set back.
QLabel* caption(const QString& text, QWidget* parent, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}
} // namespace

// The dialog must live on the heap, because an accepted close deletes it and pointers kept
// elsewhere go stale. The binding set and the widgets have to exist before Form_Load ties them to
// fields.
frmUntersuchungstag::frmUntersuchungstag(QWidget* owner) : QDialog(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    mBindings = new forms::BindingSet(this);
    buildWindow();
    Form_Load();
}

frmUntersuchungstag::~frmUntersuchungstag()
{
    // Form_Terminate
    RefreshFullNames();
    // After a normal close the list is already empty; this covers a dialog that is destroyed
    // without closeEvent having run.
    for (ado::EventConnection& c : mConnections)
        c.disconnect();
}

void frmUntersuchungstag::buildWindow()
{
    setObjectName(QStringLiteral("frmUntersuchungstag"));
    setWindowTitle(QStringLiteral("Untersuchungseinheit"));
    setProperty("HelpContextID", kHelpContext);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    layout->addLayout(grid);

    dbcFullUntersuchungName = new QComboBox(this);
    dbcFullUntersuchungName->setObjectName(QStringLiteral("dbcFullUntersuchungName"));
    txtID = new QLineEdit(this);
    txtID->setObjectName(QStringLiteral("txtID"));
    txtID->setReadOnly(true);
    txtID->setFrame(false);
    txtID->setAlignment(Qt::AlignRight);
    txtAenderungDatum = new QLineEdit(this);
    txtAenderungDatum->setObjectName(QStringLiteral("txtAenderungDatum"));
    txtAenderungDatum->setReadOnly(true);
    fqboolDatensatzOk = new controls::FqBoolSmiley(this);
    fqboolDatensatzOk->setObjectName(QStringLiteral("fqboolDatensatzOk"));
    fqboolDatensatzOk->setFixedSize(24, 24);
    dtpUtagDatum = new forms::DateBox(this);
    dtpUtagDatum->setObjectName(QStringLiteral("dtpUtagDatum"));
    txtFirma = new QLineEdit(this);
    txtFirma->setObjectName(QStringLiteral("txtFirma"));
    txtOrt = new QLineEdit(this);
    txtOrt->setObjectName(QStringLiteral("txtOrt"));

    grid->addWidget(caption(QStringLiteral("Untersuchung"), this, true), 0, 0);
    grid->addWidget(dbcFullUntersuchungName, 0, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("ID:"), this), 1, 0);
    grid->addWidget(txtID, 1, 1);
    grid->addWidget(caption(QStringLiteral("Letzte Änderung"), this), 1, 2);
    grid->addWidget(txtAenderungDatum, 1, 3);
    grid->addWidget(caption(QStringLiteral("Status"), this), 1, 4);
    grid->addWidget(fqboolDatensatzOk, 1, 5);
    grid->addWidget(caption(QStringLiteral("Datum"), this), 2, 0);
    grid->addWidget(dtpUtagDatum, 2, 1);
    grid->addWidget(caption(QStringLiteral("Firma"), this), 3, 0);
    grid->addWidget(txtFirma, 3, 1, 1, 5);
    grid->addWidget(caption(QStringLiteral("Ort"), this), 4, 0);
    grid->addWidget(txtOrt, 4, 1, 1, 5);
    grid->setColumnStretch(3, 1);

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowTabelle(true);
    Navigator->setHelpContextID(kHelpContext);
    layout->addStretch();
    layout->addWidget(Navigator);
    // Wide enough for a full date with time: the width of the sample text in the current font,
    // plus 12 pixels for the frame and margins.
    txtAenderungDatum->setMinimumWidth(
        txtAenderungDatum->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 12);
    // The design size, widened where the fonts need more (the navigation bar shows all its buttons).
    resize(std::max(forms::twipsToPixels(6765), sizeHint().width()),
           std::max(forms::twipsToPixels(2910), sizeHint().height()));

    // Several of these handlers answer through a reference such as Cancel, so they have to run as
    // direct calls while the bar waits for the answer. The default connection does that as long as
    // both objects live in the same thread.
    connect(Navigator, &controls::FqDBNavigation::ClickNew, this, &frmUntersuchungstag::Navigator_ClickNew);
    connect(Navigator, &controls::FqDBNavigation::ClickDelete, this,
            &frmUntersuchungstag::Navigator_ClickDelete);
    connect(Navigator, &controls::FqDBNavigation::DeleteCompleted, this,
            &frmUntersuchungstag::Navigator_DeleteCompleted);
    connect(Navigator, &controls::FqDBNavigation::MoveWillStart, this,
            &frmUntersuchungstag::Navigator_MoveWillStart);
    connect(Navigator, &controls::FqDBNavigation::MoveCompleted, this,
            &frmUntersuchungstag::Navigator_MoveCompleted);
    connect(Navigator, &controls::FqDBNavigation::ClickClose, this,
            &frmUntersuchungstag::Navigator_ClickClose);
    connect(Navigator, &controls::FqDBNavigation::ClickCheck, this,
            &frmUntersuchungstag::Navigator_ClickCheck);
    connect(Navigator, &controls::FqDBNavigation::FilterWillStart, this,
            &frmUntersuchungstag::Navigator_FilterWillStart);
    connect(Navigator, &controls::FqDBNavigation::FilterCompleted, this,
            &frmUntersuchungstag::Navigator_FilterCompleted);
}

// ---- Life cycle ------------------------------------------------------------------------------------

void frmUntersuchungstag::Form_Load()
{
    mRs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    // The combo lists FullName and stores the ID of the chosen survey in UntersuchungID. The
    // binding is kept because Form_Activate has to refill this list.
    mSurveyBinding =
        mBindings->addDataCombo(dbcFullUntersuchungName, QStringLiteral("UntersuchungID"),
                                objdlg::sharedRecordset(QStringLiteral("rsFullUntersuchungName")),
                                QStringLiteral("FullName"), QStringLiteral("ID"));
    mBindings->add(txtID, QStringLiteral("ID"));
    mBindings->add(dtpUtagDatum, QStringLiteral("UtagDatum"), QStringLiteral("dd.MM.yyyy"));
    mBindings->add(txtFirma, QStringLiteral("Firma"));
    mBindings->add(txtOrt, QStringLiteral("Ort"));
    modUtil::BindControlsToDE(this);
    // The fields are registered first, so that one call connects the whole set with the recordset.
    mBindings->setDataSource(mRs);
    subscribe();
    Navigator->setRecordset(mRs);
    Navigator->setHelpFile(app::HelpFile());
    DialogManager::instance().ReadFormSettings(this);
    try {
        if (mRs)
            modUtil::SetMaxLengths({txtFirma, txtOrt}, mRs);
    } catch (const com::ComError&) {
        // a project without the columns keeps the boxes unlimited
    }
    // Mode 0 opens the row unchecked; any higher mode marks its errors at once, without logging
    // them.
    if (objdlg::checkMode() > 0)
        CheckCurrentRecord(false);
    TransferStatus(true);
    mbLoaded = true;
}

// Dropping the old connections first lets Form_Load and AttachRecordset both call this without an
// event being handled twice. With no recordset the dialog simply stays without handlers.
void frmUntersuchungstag::subscribe()
{
    for (ado::EventConnection& c : mConnections)
        c.disconnect();
    mConnections.clear();
    if (!mRs)
        return;
    mConnections.append(mRs->onFieldChangeComplete(this, [this](const ado::FieldList& fields,
                                                                const ado::Error*, ado::EventStatusEnum&,
                                                                ado::Recordset*) {
        // Status fields end here, so writing the status or the change stamp starts neither a check
        // nor another stamp. Otherwise a stamp written to the row would lead back into this
        // handler.
        if (objdlg::isStatusField(fields))
            return;
        const int16_t mode = objdlg::checkMode();
        // Modes 1 and 2 behave alike while typing; they differ in Navigator_MoveWillStart, where
        // only mode 2 holds the user on a faulty row.
        if (mode == 1 || mode == 2) {
            FehlerArray errors;
            const int16_t n =
                mTabUntersuchungstag.CheckFields(int32_t(fields.size()), fields, errors, fqboolDatensatzOk);
            const objdlg::Controls col = GetRegMember(1);
            // The reset is given the changed fields, in contrast to CheckCurrentRecord, which
            // resets the controls as a whole.
            modUtil::ResetFieldErrorColors(col, fields);
            if (n > 0)
                modUtil::MarkErrorFields(errors, col);
        }
        // Outside the mode test on purpose of the stamp: an edit renews the last change in mode 0
        // as well.
        txtAenderungDatum->setText(objdlg::lastChangeText(modUtil::StampChange(mRs)));
    }));
    mConnections.append(mRs->onMoveComplete(
        this, [this](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&, ado::Recordset*) {
            // Until the first activation Form_Load has already shown the status; afterwards it
            // follows each completed move.
            if (mbShown)
                TransferStatus(true);
        }));
    // This event comes before the change, so a change that is then refused sets the flag too. That
    // costs no more than one needless reading of the names.
    mConnections.append(mRs->onWillChangeRecord(this, [this](ado::EventReasonEnum, int, ado::EventStatusEnum&,
                                                             ado::Recordset*) { mbChanged = true; }));
    // The table view shows the survey day as stored (the first and last day of its survey).
    mConnections.append(mRs->onRecordChangeComplete(
        this, [](ado::EventReasonEnum reason, int, const ado::Error*, ado::EventStatusEnum&, ado::Recordset*) {
            // Adding, deleting and the first edit of a row arrive with other reasons and pass by.
            // A completed delete refreshes the grid in Navigator_DeleteCompleted.
            if (reason == ado::adRsnUpdate)
                objdlg::refreshGridLater();
        }));
}

void frmUntersuchungstag::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Qt sends the same event for gaining and losing the activation, so isActiveWindow has to tell
    // the two apart.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Form_Activate();
        else
            RefreshFullNames(); // Form_Deactivate
    }
}

void frmUntersuchungstag::Form_Activate()
{
    // The surveys may have changed while another window was active, so the list is filled again. A
    // move by 0 keeps the position in the recordset.
    try {
        if (mSurveyBinding)
            mSurveyBinding->refill();
        if (objdlg::hasRows(mRs))
            mRs->move(0);
    } catch (const com::ComError&) {
        // the activation goes on
    }
    // Set outside the try block, so a failed refill does not keep the dialog in its not-yet-shown
    // state. Being last, it also keeps the first move by 0 from reaching TransferStatus.
    mbShown = true;
}

void frmUntersuchungstag::closeEvent(QCloseEvent* event)
{
    // The base class decides first. If it ignores the event the dialog stays open, and everything
    // below must remain connected.
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Form_Unload
    DialogManager::instance().Delete(kUntersuchungstagKind, false);
    // The handlers go before the data source is taken away, so that emptying the bindings cannot
    // call back into a dialog that is closing.
    for (ado::EventConnection& c : mConnections)
        c.disconnect();
    mConnections.clear();
    mBindings->setDataSource(nullptr);
    mRs = nullptr;
    mbShown = false;
}

// ---- Checks and status ------------------------------------------------------------------------------

objdlg::Controls frmUntersuchungstag::GetRegMember(int16_t iReg) const
{
    // These are the controls that can carry an error colour. The survey combo and the ID box are
    // not among them, and any other register number gives an empty list, with nothing to reset or
    // mark.
    if (iReg == 1)
        return {txtFirma, txtOrt, dtpUtagDatum};
    return {};
}

// Checks the whole row and returns the number of errors; a ComError counts as 0. The old colours
// are removed before the new ones are set, so a corrected field loses its mark. Callers pass true
// for bLogRequ where the errors should also be logged.
int16_t frmUntersuchungstag::CheckCurrentRecord(bool bLogRequ)
{
    FehlerArray errors;
    int16_t n = 0;
    try {
        n = mTabUntersuchungstag.CheckRecord(errors, bLogRequ, fqboolDatensatzOk);
    } catch (const com::ComError&) {
        n = 0;
    }
    const objdlg::Controls col = GetRegMember(1);
    modUtil::ResetErrorColors(col);
    modUtil::MarkErrorFields(errors, col);
    return n;
}

// Needed for mode 0, where no check runs that would remove the marks itself.
void frmUntersuchungstag::ClearErrorMarks()
{
    modUtil::ResetErrorColors(GetRegMember(1));
}

// True brings the status of the row into the face and the last-change box, false stores these two
// in the row. Storing has to happen while the row to be left is still the current one.
void frmUntersuchungstag::TransferStatus(bool bToControls)
{
    if (bToControls)
        objdlg::showStatus(mRs, fqboolDatensatzOk, txtAenderungDatum);
    else
        objdlg::storeStatus(mRs, fqboolDatensatzOk, txtAenderungDatum);
}

// Called on each deactivation and again from the destructor. The flag makes this cheap: when no
// row has changed since the last call, it returns at once.
void frmUntersuchungstag::RefreshFullNames()
{
    if (!mbChanged)
        return;
    try {
        modDBUtil::RequeryFullNames(3);
    } catch (const com::ComError&) {
        // the names are read again at the next change
    }
    mbChanged = false;
}

bool frmUntersuchungstag::hasRows() const
{
    return objdlg::hasRows(mRs);
}

// ---- Navigation bar ----------------------------------------------------------------------------------

void frmUntersuchungstag::Navigator_ClickNew(bool& Cancel)
{
    // No row is added here: the method fills the current one, which the caller must have added
    // already. ShowCurrent and Neu hand it to addNewRow for that reason, so a new row gets the
    // same values whichever way it starts.
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    if (!rs)
        return;
    try {
        // Today without the time of day: the date check refuses any time after today's midnight.
        rs->setValue(QStringLiteral("UtagDatum"), basic::wallClock(basic::Now().date()));
        // The survey under the cursor of rsUntersuchung is the default parent. Without a current
        // survey the field stays unset, and Neu replaces the value afterwards.
        ado::RecordsetPtr surveys = objdlg::sharedRecordset(QStringLiteral("rsUntersuchung"));
        if (objdlg::onRow(surveys))
            rs->setValue(QStringLiteral("UntersuchungID"), surveys->value(QStringLiteral("ID")));
        // Without an id the row must not stay: the caller drops it.
        rs->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(2));
        // A new row starts as not OK; in mode 0 no check follows here that could give another
        // result.
        rs->setValue(QStringLiteral("DatensatzOK"), false);
        rs->setValue(QStringLiteral("AenderungDatum"), basic::Now());
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"), this);
        Cancel = true;
        return;
    }
    TransferStatus(true);
    // ShowCurrent and Neu can come here before the window has been shown, and then there is no
    // focus to set.
    if (mbShown)
        txtFirma->setFocus();
    mbChanged = true;
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2)
        CheckCurrentRecord(false);
}

// The flag is raised only after the user has agreed. It tells Navigator_MoveWillStart to skip the
// check, since errors in a row about to be deleted must not prevent its deletion.
void frmUntersuchungstag::Navigator_ClickDelete(bool& Cancel)
{
    Cancel = !modUtil::ConfirmDelete();
    if (!Cancel)
        mbDeleting = true;
}

void frmUntersuchungstag::Navigator_DeleteCompleted(bool bOK)
{
    // Cleared for a failed delete too, because the row then stays and has to be checked again when
    // it is left.
    mbDeleting = false;
    if (bOK)
        objdlg::refreshGrid();
}

void frmUntersuchungstag::Navigator_MoveWillStart(int& /*direction*/, bool& Cancel)
{
    // What the user typed and did not yet leave goes into the row before it is checked.
    if (!mBindings->writeBack()) {
        Cancel = true;
        return;
    }
    // Taken before the check, so that ShowAfter receives a moment earlier than the entries this
    // run logs.
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    int16_t n = 0;
    // With three faulty fields, mode 2 gives n = 3 and the move is cancelled; in mode 1, or during
    // a delete, n stays 0 and the move goes on.
    if (objdlg::checkMode() == 2 && !mbDeleting)
        n = CheckCurrentRecord(true);
    if (n > 0) {
        ErrorFormManager::instance().ShowAfter(t0, true);
        Cancel = true;
    }
    // Stored only when the step goes ahead, and after the check, which was given the status face.
    if (!Cancel)
        TransferStatus(false);
}

void frmUntersuchungstag::Navigator_MoveCompleted(int& /*direction*/)
{
    try {
        // Past the last row there is nothing to check, so the marks are left alone.
        if (mRs && !mRs->eof()) {
            if (objdlg::checkMode() == 0)
                ClearErrorMarks();
            else
                CheckCurrentRecord(false);
        }
    } catch (const com::ComError&) {
        // the marks stay as they were
    }
    // Also cleared here, so that a delete ending in a move does not let the next row be left
    // unchecked in mode 2.
    mbDeleting = false;
}

void frmUntersuchungstag::Navigator_ClickClose(bool& Cancel)
{
    // Text that cannot be written back keeps the dialog open. No check is run by this handler
    // itself, unlike when moving to another row.
    if (!mBindings->writeBack()) {
        Cancel = true;
        return;
    }
    TransferStatus(false);
}

void frmUntersuchungstag::Navigator_ClickCheck(bool& /*Cancel*/)
{
    // The user asked for this check, so it runs in mode 0 as well. The result of the write is not
    // used: the check takes the row as it then stands.
    mBindings->writeBack();
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    FehlerArray errors;
    int16_t n = 0;
    try {
        n = mTabUntersuchungstag.CheckRecord(errors, true, fqboolDatensatzOk);
    } catch (const com::ComError&) {
        n = 0;
    }
    const objdlg::Controls col = GetRegMember(1);
    // Comes before the early return, so that marks from an earlier check also disappear when no
    // error is left.
    modUtil::ResetErrorColors(col);
    if (n == 0) {
        forms::MsgBox(QStringLiteral("Keine Fehler gefunden!"), forms::vbOKOnly, QStringLiteral("Meldung"),
                      this);
        return;
    }
    modUtil::MarkErrorFields(errors, col);
    ErrorFormManager::instance().ShowAfter(t0, true);
}

void frmUntersuchungstag::Navigator_FilterWillStart()
{
    FQStatusBar::instance().Text(QStringLiteral("Filtern..."));
}

void frmUntersuchungstag::Navigator_FilterCompleted()
{
    // Filtering can change the current row, so marks made for the previous one must be removed or
    // worked out again.
    if (objdlg::checkMode() == 0)
        ClearErrorMarks();
    else
        CheckCurrentRecord(false);
    FQStatusBar::instance().Bereit();
}

// ---- The record dialog contract ------------------------------------------------------------------

void frmUntersuchungstag::ShowById(int32_t lID, const QString& strFeld, int32_t /*option*/)
{
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    const QString missing =
        QStringLiteral("Untersuchungstag mit ID=") + QString::number(lID) +
        QStringLiteral(" existiert nicht (mehr) oder wurde durch Filterkriterien ausgeschlossen!");
    // The main window is the parent of the message because this dialog may not be visible yet.
    auto report = [&] {
        forms::MsgBox(missing, forms::vbInformation, QStringLiteral("Hinweis"), objdlg::mainWidget());
    };
    try {
        if (!rs || rs->eof()) {
            report();
            return;
        }
        // When the row with this ID is already current, no search is needed. The test for bof
        // comes first because there is no row to read a value from in that position.
        if (rs->bof() || basic::IsNull(rs->value(QStringLiteral("ID"))) ||
            basic::CLng(rs->value(QStringLiteral("ID"))) != lID) {
            // The search starts from the first row, since find only looks forward from the current
            // one. For lID 17 it looks for "ID=17"; if it runs to the end, the bookmark brings
            // back the row the user was on. Before the first row there is no bookmark, and nothing
            // is restored.
            const QVariant mark = rs->bof() ? QVariant() : rs->bookmark();
            rs->moveFirst();
            rs->find(QStringLiteral("ID=") + QString::number(lID), 0, ado::adSearchForward);
            if (rs->eof()) {
                if (mark.isValid())
                    rs->setBookmark(mark);
                report();
                return;
            }
        }
    } catch (const com::ComError&) {
        // every step goes on
    }
    try {
        objdlg::showModeless(this);
        if (!strFeld.isEmpty()) {
            // Wider than GetRegMember: the survey combo and the ID box can receive the focus as
            // well, though they carry no error colour. A field name that matches none of these
            // leaves the focus as it is.
            const objdlg::Controls all{dbcFullUntersuchungName, txtID, dtpUtagDatum, txtFirma, txtOrt};
            if (QWidget* w = modUtil::FindControlByDataField(strFeld, all))
                w->setFocus();
        }
        TransferStatus(true);
    } catch (const com::ComError&) {
        // nor here
    }
}

bool frmUntersuchungstag::ShowCurrent()
{
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    if (!rs)
        return false;
    // With rows present, a position past the end falls back to the first row. An empty recordset
    // gets its first survey day, provided there is a survey it can belong to.
    if (objdlg::hasRows(rs)) {
        if (rs->eof())
            rs->moveFirst();
    } else {
        if (!objdlg::hasRows(objdlg::sharedRecordset(QStringLiteral("rsUntersuchung")))) {
            forms::MsgBox(QStringLiteral("Es sind noch keine Untersuchungen definiert."), forms::vbCritical,
                          QStringLiteral("Fehler"), objdlg::mainWidget());
            return false;
        }
        // A Cancel set by Navigator_ClickNew, for instance when no ID could be drawn, is passed on
        // through addNewRow; false then tells the caller that nothing was opened.
        if (!objdlg::addNewRow(rs, [this](bool& Cancel) { Navigator_ClickNew(Cancel); })) {
            return false;
        }
        CheckCurrentRecord(true);
    }
    if (!isVisible())
        objdlg::showModeless(this);
    TransferStatus(true);
    return true;
}

bool frmUntersuchungstag::Neu(int32_t lParentID, bool /*flag*/)
{
    // A survey day cannot exist without its survey, so a parent ID of 0 or below is refused before
    // a row is added.
    if (lParentID <= 0)
        return false;
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    if (!rs)
        return false;
    if (!objdlg::addNewRow(rs, [this](bool& Cancel) { Navigator_ClickNew(Cancel); })) {
        return false;
    }
    // Replaces the default from Navigator_ClickNew: with survey 9 current and lParentID 12, the
    // row first holds 9 and then 12. The check below has to follow, so that it sees the final
    // survey.
    rs->setValue(QStringLiteral("UntersuchungID"), lParentID);
    CheckCurrentRecord(true);
    if (!mbShown)
        objdlg::showModeless(this);
    return true;
}

bool frmUntersuchungstag::QueryUnload()
{
    // An edit can wait in two places: as typed text not yet written to the row, or as a changed
    // row not yet stored. Either one counts as pending.
    const bool pending = mBindings->hasUserChanges() || modUtil::EditPending(mRs);
    return modUtil::QueryUnloadRecordDialog(this, pending, [this] { return Navigator->Close(); },
                                            [this] {
                                                mBindings->refresh();
                                                Navigator->Cancel();
                                            });
}

// The recordset and the event connections stay as they are; only the binding steps of Form_Load
// are repeated.
void frmUntersuchungstag::RebindControls()
{
    modUtil::BindControlsToDE(this);
    mBindings->setDataSource(mRs);
}

// Lets go of the shared recordset entirely: handlers, bindings and the pointer. mRs stays null
// until AttachRecordset fetches it again, so code running in between has to cope with that.
void frmUntersuchungstag::DetachRecordset()
{
    for (ado::EventConnection& c : mConnections)
        c.disconnect();
    mConnections.clear();
    mBindings->detach();
    mRs = nullptr;
}

void frmUntersuchungstag::AttachRecordset()
{
    // Fetched by name again, since the shared recordset may be another object by now. It must be
    // set first, because subscribe and setDataSource both work on mRs.
    mRs = objdlg::sharedRecordset(QStringLiteral("rsUntersuchungstag"));
    subscribe();
    mBindings->setDataSource(mRs);
    mBindings->attach();
}
