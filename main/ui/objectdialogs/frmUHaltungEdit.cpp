// The section dialog's editing: the section recordset's events, the navigation bar, the record
// checks with their error marks, the name rule, classifying and the section graphic.
#include "objectdialogs/frmUHaltung.h"

#include "classification96/BewerterRegistry.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "core/util/modUtil.h"
#include "core/app/CoreServices.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "explorer/TreeManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"
#include "forms/MsgBox.h"

#include <QLineEdit>

namespace {

constexpr int16_t kRunLevel = 3;

bool isMoveReason(ado::EventReasonEnum reason)
{
    return reason == ado::adRsnMove || reason == ado::adRsnMoveFirst || reason == ado::adRsnMoveNext ||
           reason == ado::adRsnMovePrevious || reason == ado::adRsnMoveLast;
}

bool onDeletedRow(const ado::RecordsetPtr& rs)
{
    try {
        return objdlg::onRow(rs) && (rs->status() & (ado::adRecDeleted | ado::adRecDBDeleted));
    } catch (const com::ComError&) {
        return false;
    }
}

// The fields whose marks go with the first changed one.
ado::FieldList withDependentFields(const ado::FieldList& fields, ado::Recordset* rs)
{
    if (fields.isEmpty() || !rs)
        return fields;
    static const QList<std::pair<QString, QStringList>> dependent = {
        {QStringLiteral("Profilhoehe"), {QStringLiteral("Profilbreite"), QStringLiteral("ProfilartId")}},
        {QStringLiteral("Profilbreite"), {QStringLiteral("Profilhoehe"), QStringLiteral("ProfilartId")}},
        {QStringLiteral("ProfilartID"), {QStringLiteral("Profilbreite"), QStringLiteral("Profilhoehe")}},
        {QStringLiteral("SchachtOben"), {QStringLiteral("SchachtUnten")}},
        {QStringLiteral("Name"), {QStringLiteral("SchachtOben")}},
    };
    ado::FieldList out = fields.mid(0, 1);
    const QString first = fields.first().name();
    for (const auto& [name, more] : dependent) {
        if (!basic::TextEquals(first, name))
            continue;
        for (const QString& m : more)
            out << rs->field(m);
        return out;
    }
    return fields;
}

} // namespace

// ---- The section recordset's events ---------------------------------------------------------------------

void frmUHaltung::subscribe()
{
    unsubscribe();
    if (!mRs)
        return;
    mConnections.append(mRs->onFieldChangeComplete(
        this, [this](const ado::FieldList& fields, const ado::Error*, ado::EventStatusEnum&,
                     ado::Recordset*) { HaltungFieldChanged(fields); }));
    mConnections.append(mRs->onWillChangeRecord(
        this, [this](ado::EventReasonEnum reason, int, ado::EventStatusEnum&, ado::Recordset* rs) {
            if (reason != ado::adRsnUpdate || !rs || rs->status() != ado::adRecOK)
                return;
            try {
                const ado::Field f = rs->field(3);
                if (f.value() != f.underlyingValue())
                    mbNamesChanged = true;
            } catch (const com::ComError&) {
                // the names are requeried at the next change
            }
        }));
    mConnections.append(
        mRs->onWillMove(this, [this](ado::EventReasonEnum reason, ado::EventStatusEnum& status,
                                     ado::Recordset*) { onWillMove(reason, status); }));
    mConnections.append(mRs->onMoveComplete(
        this, [this](ado::EventReasonEnum reason, const ado::Error*, ado::EventStatusEnum& status,
                     ado::Recordset*) { onMoveComplete(reason, status); }));
    mConnections.append(
        mRs->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error* e,
                                                 ado::EventStatusEnum&, ado::Recordset*) {
            if (!e)
                onRecordChangeComplete(reason);
        }));
}

void frmUHaltung::unsubscribe()
{
    for (ado::EventConnection& c : mConnections)
        c.disconnect();
    mConnections.clear();
}

void frmUHaltung::HaltungFieldChanged(const ado::FieldList& fields)
{
    if (!mbActivated || !mDoMoveEvents || objdlg::isStatusField(fields))
        return;
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2) {
        try {
            const ado::FieldList extended = withDependentFields(fields, mRs.get());
            const objdlg::Controls col = GetRegMember(1);
            modUtil::ResetFieldErrorColors(col, extended);
            FehlerArray errors;
            mTabUHaltung.CheckFields(int32_t(extended.size()), extended, errors, fqboolDatensatzOK,
                                     mlIsyBauVersion);
            modUtil::MarkErrorFields(errors, col);
        } catch (const com::ComError&) {
            // the marks stay as they were
        }
    }
    txtAenderungDatum->setText(objdlg::lastChangeText(modUtil::StampChange(mRs)));
}

void frmUHaltung::onWillMove(ado::EventReasonEnum reason, ado::EventStatusEnum& status)
{
    // Whoever walks the section recordset switches the dialog's move handling off: then neither
    // the run rule nor the checks stand in the way.
    if (!mDoMoveEvents)
        return;
    if (!isMoveReason(reason)) {
        status = ado::adStatusUnwantedEvent;
        return;
    }
    // The step off a deleted row is the move a confirmed delete or a cancel lets pass unexamined.
    if (onDeletedRow(mRs)) {
        mbCheckZustand = true;
        return;
    }
    if (!CheckZustandExists())
        status = ado::adStatusCancel;
}

void frmUHaltung::onMoveComplete(ado::EventReasonEnum reason, ado::EventStatusEnum& status)
{
    try {
        modDBUtil::SkipDeletedRecord(mRs, reason);
    } catch (const com::ComError&) {
        // the row stays current
    }
    if (!mDoMoveEvents)
        return;
    UpdateIsyVersion();
    if (mbSetZustandOnMove && objdlg::onRow(mRs)) {
        if (onDeletedRow(mRs))
            return;
        if (mRs->editMode() == ado::adEditNone) {
            mlHaltungId = objdlg::idOf(mRs->value(QStringLiteral("ID")));
            LoadZustandObenUnten();
        }
    }
    if (isMoveReason(reason)) {
        if (mbActivated)
            TransferStatus(true, false, false);
        mbNewRecord = false;
    } else {
        status = ado::adStatusUnwantedEvent;
    }
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2)
        CheckAll(false);
}

void frmUHaltung::onRecordChangeComplete(ado::EventReasonEnum reason)
{
    try {
        if (reason == ado::adRsnAddNew) {
            mbNewRecord = true;
        } else if (reason == ado::adRsnDelete) {
            for (int i = 1; i >= 0; --i) {
                Run& run = mRuns[i];
                if (run.rs->isOpen() && run.rs->recordCount() == 1 && TreeManager::instance())
                    TreeManager::instance()->DeleteNode(
                        objdlg::idOf(run.rs->field(QStringLiteral("ID")).underlyingValue()), kRunLevel);
            }
        } else if (reason == ado::adRsnUpdate && mRs && mRs->status() == ado::adRecOK) {
            objdlg::refreshGridLater(); // the table view shows the section as stored
            if (mbNewRecord && !mbLoading)
                mbNewRecordChanged = true;
            mlUntersuchungId = surveyOfSection();
            for (Run& run : mRuns) {
                if (!objdlg::onRow(run.rs))
                    continue;
                if (run.rs->editMode() != ado::adEditNone)
                    run.rs->update();
                if (TreeManager* tree = TreeManager::instance()) {
                    if (mbNewRecord)
                        tree->InsertNode(mlUntersuchungId, kRunLevel, 0);
                    else
                        tree->UpdateNode(mlUntersuchungId, objdlg::idOf(run.rs->value(QStringLiteral("ID"))),
                                         kRunLevel);
                }
            }
        }
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowDBError(false);
    }
}

// ---- Checks
// ------------------------------------------------------------------------------------------------

int16_t frmUHaltung::CheckAll(bool bLogRequ)
{
    int32_t n = 0;
    try {
        FehlerArray errors;
        n = mTabUHaltung.CheckRecord(errors, bLogRequ, fqboolDatensatzOK, mlIsyBauVersion);
        const objdlg::Controls col = GetRegMember(1);
        modUtil::ResetErrorColors(col);
        if (n > 0)
            modUtil::MarkErrorFields(errors, col);
    } catch (const com::ComError&) {
        // the section's marks stay as they were
    }
    for (Run& run : mRuns) {
        try {
            if (!objdlg::hasRows(run.rs))
                continue;
            run.grid->UpdateInspektionTabelle();
            // A run being edited is checked as typed, on its row: a move would store it unchecked.
            if (run.rs->editMode() == ado::adEditNone)
                run.rs->moveFirst();
            else if (!objdlg::onRow(run.rs))
                continue;
            FehlerArray errors;
            const int16_t e = run.tab_->CheckRecord(errors, bLogRequ, run.smiley, mlIsyBauVersion);
            const objdlg::Controls col = GetRegMember(run.reg);
            modUtil::ResetErrorColors(col);
            if (e > 0)
                modUtil::MarkErrorFields(errors, col);
            mTabInspektion.setZustandRecordset(run.rs);
            const int16_t f = mTabInspektion.CheckByZustand(objdlg::idOf(run.rs->value(QStringLiteral("ID"))),
                                                            bLogRequ, run.smiley, false, mlIsyBauVersion);
            if (e + f > 0)
                run.smiley->setValue(false);
            n += e + f;
        } catch (const com::ComError&) {
            // a run that cannot be checked keeps its marks
        }
    }
    return int16_t(n);
}

void frmUHaltung::ClearErrorMarks()
{
    for (int16_t reg = 1; reg <= 3; ++reg)
        modUtil::ResetErrorColors(GetRegMember(reg));
}

// The name may be neither empty nor longer than its column (in characters, as the column counts
// them): a longer name is refused with the message of the length check, never cut.
bool frmUHaltung::CheckNameInput(bool& Cancel)
{
    const QString name = txtName->text();
    try {
        if (basic::Trim(name).isEmpty() && objdlg::hasRows(mRs) && mRs->editMode() != ado::adEditDelete) {
            forms::MsgBox(QStringLiteral("Das Feld Name darf keine leere Zeichenfolge enthalten!"),
                          forms::vbOKOnly, QString(), this);
            mDoActivateEvent = false;
            Cancel = true;
            return false;
        }
        const int size = mRs ? mRs->field(QStringLiteral("Name")).definedSize() : 0;
        if (size > 0 && basic::CharCount(name) > size) {
            mDoActivateEvent = false;
            modUtil::CheckLengthInput(txtName, int16_t(size), Cancel);
            return false;
        }
    } catch (const com::ComError&) {
        // without the column the name is not tested
    }
    return true;
}

// The close box and Esc close the dialog as the bar's close button does in one point: a section
// without a run in either direction is not left, the box of the run rule says why and the dialog
// stays on it with what was typed, a new section too. Only a new section of which the user neither
// typed nor stored anything is taken back by the close, as by the cancel button.
bool frmUHaltung::UserMayClose()
{
    try {
        if (!objdlg::hasRows(mRs) || onDeletedRow(mRs) || (newSectionUntouched() && !SomethingTyped()))
            return true;
    } catch (const com::ComError&) {
        return true;
    }
    return SectionHasRun();
}

bool frmUHaltung::SomethingTyped() const
{
    bool typed = mBindings->hasUserChanges() || modUtil::EditPending(mRs);
    for (const Run& run : mRuns)
        typed = typed || run.bindings->hasUserChanges() || modUtil::EditPending(run.rs);
    return typed;
}

bool frmUHaltung::newSectionUntouched() const
{
    return mbNewRecord && !mbNewRecordChanged && mRuns[0].rs->isOpen() && mRuns[1].rs->isOpen() &&
           mRuns[0].rs->recordCount() == 0 && mRuns[1].rs->recordCount() == 0;
}

// ---- Navigation bar
// ----------------------------------------------------------------------------------------

namespace {
// What the user typed and did not leave yet goes into the rows before they are checked or left.
bool writeBackAll(std::initializer_list<forms::BindingSet*> sets)
{
    bool ok = true;
    for (forms::BindingSet* set : sets)
        ok = set->writeBack() && ok;
    return ok;
}
} // namespace

void frmUHaltung::LeaveSection(bool& Cancel)
{
    if (!writeBackAll({mBindings, mRuns[0].bindings, mRuns[1].bindings})) {
        Cancel = true;
        return;
    }
    CheckNameInput(Cancel);
    if (Cancel)
        return;
    if (!CheckZustandExists() || !CheckGrids()) {
        Cancel = true;
        return;
    }
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    if (objdlg::checkMode() == 2 && CheckAll(true) > 0) {
        // The box says why the button did not leave the section; the error list after it names
        // the findings (shown last, it stays in front of the dialog).
        mDoActivateEvent = false;
        forms::MsgBox(kSectionWaits, forms::vbInformation, QStringLiteral("Hinweis"), this);
        ErrorFormManager::instance().ShowAfter(t0, true);
        Cancel = true;
    }
    // The status pairs are stored also when the section stays.
    TransferStatus(false, true, true);
}

void frmUHaltung::Navigator_MoveWillStart(int& /*direction*/, bool& Cancel)
{
    LeaveSection(Cancel);
}

void frmUHaltung::Navigator_MoveCompleted(int& /*direction*/)
{
    if (objdlg::checkMode() == 0)
        ClearErrorMarks();
}

// The new button leaves the section as a move does, under the same rule.
void frmUHaltung::Navigator_WillAddNew(bool& Cancel)
{
    LeaveSection(Cancel);
}

void frmUHaltung::Navigator_ClickNew(bool& Cancel)
{
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    if (!rs)
        return;
    int32_t id = 0;
    try {
        // Without an id the new row must not stay: the caller drops it.
        id = TabellenID::instance().NextId(3);
        rs->setValue(QStringLiteral("ID"), id);
        rs->setValue(QStringLiteral("UntersuchungID"), mlUntersuchungId);
        // A new row is a section unless the caller asked for a line (Neu): the tree, the table
        // view and the checks know a section by its kind.
        rs->setValue(QStringLiteral("AnlagenTyp"), mNewKind);
        rs->setValue(QStringLiteral("DatensatzOK"), false);
        rs->setValue(QStringLiteral("AenderungDatum"), basic::Now());
        mlHaltungId = id;
        mbLoading = true;
        rs->update();
        mbLoading = false;
    } catch (const com::ComError& e) {
        mbLoading = false;
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"), this);
        Cancel = true;
        return;
    }
    LoadZustandObenUnten();
    if (mbActivated)
        txtName->setFocus();
    mbNewRecord = true;
    mbNewRecordChanged = false;
    mbNamesChanged = true;
    UpdateIsyVersion();
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2)
        CheckAll(false);
}

void frmUHaltung::Navigator_ClickDelete(bool& Cancel)
{
    Cancel = !modUtil::ConfirmDelete();
    if (!Cancel)
        mbCheckZustand = false;
}

void frmUHaltung::Navigator_DeleteCompleted(bool bOK)
{
    if (bOK) {
        try {
            mTabUHaltung.RequeryChilds();
        } catch (const com::ComError&) {
            // the runs are read again at the next move
        }
        objdlg::refreshGrid();
    }
    // The check of the section now current marks it; it logs only when the user asks for a check.
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2)
        CheckAll(false);
}

bool frmUHaltung::QueryUnload()
{
    bool pending = mBindings->hasUserChanges() || modUtil::EditPending(mRs);
    for (Run& run : mRuns)
        pending = pending || run.bindings->hasUserChanges() || modUtil::EditPending(run.rs);
    return modUtil::QueryUnloadRecordDialog(
        this, pending, [this] { return Navigator->Close(); }, [this] { Navigator->Cancel(); });
}

void frmUHaltung::Navigator_ClickCancel(bool& Cancel)
{
    Cancel = true;
    // What was typed and not yet written is dropped first, so that re-reading does not store it.
    mBindings->refresh();
    for (Run& run : mRuns)
        run.bindings->refresh();
    try {
        for (Run& run : mRuns) {
            if (!objdlg::hasRows(run.rs))
                continue;
            if (run.rs->editMode() != ado::adEditNone)
                run.rs->cancelUpdate();
            if (objdlg::hasRows(run.rs))
                modDBUtil::RefreshCurrentRecord(run.rs);
            run.grid->Cancel();
            mbSetZustandOnMove = true;
        }
        if (objdlg::hasRows(mRs)) {
            const bool editing = mRs->editMode() != ado::adEditNone;
            if (editing) {
                mRs->cancelUpdate();
                mbCheckZustand = false;
            }
            if (mbNewRecord && newSectionUntouched()) {
                // A new section nothing of which was stored after it was added is taken back, also
                // when what was typed into it was just dropped: no row without a name stays.
                mbCheckZustand = false;
                mTabUHaltung.Delete(0);
                mbNewRecord = false;
            } else if (editing) {
                modDBUtil::RefreshCurrentRecord(mRs);
            } else {
                mbNewRecord = false;
            }
        }
        if (objdlg::hasRows(mRs) && mbSetZustandOnMove)
            LoadZustandObenUnten();
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowDBError(false);
    }
}

void frmUHaltung::Navigator_ClickClose(bool& Cancel)
{
    try {
        Cancel = false;
        if (!writeBackAll({mBindings, mRuns[0].bindings, mRuns[1].bindings})) {
            Cancel = true;
            return;
        }
        CheckNameInput(Cancel);
        if (Cancel || !objdlg::hasRows(mRs))
            return;
        if (!CheckZustandExists() || !CheckGrids()) {
            Cancel = true;
            return;
        }
        QList<Run*> handled;
        for (Run& run : mRuns) {
            if (!objdlg::hasRows(run.rs))
                continue;
            if (run.rs->bof() || run.rs->eof())
                run.rs->moveFirst();
            else
                storePickedUtag(run);
            if (run.rs->editMode() != ado::adEditNone)
                run.rs->update();
            handled << &run;
        }
        // The explorer reloads the observations under the nodes of the runs, as far as it shows
        // them, so that it shows what the dialog stored.
        if (TreeManager* tree = TreeManager::instance()) {
            QList<int32_t> runIds;
            for (Run* run : handled)
                runIds << basic::CLng(run->rs->value(QStringLiteral("ID")));
            tree->RefreshRunNodes(runIds);
        }
        // The table view counts the observations of the runs as stored (a new run's first ones,
        // those the run grids added or deleted).
        objdlg::refreshGridLater();
        TransferStatus(false, true, true);
        for (Run* run : handled) {
            run->bindings->setDataSource(nullptr);
            run->rs->close();
        }
    } catch (const com::ComError&) {
        Cancel = true;
        ErrorLogger::instance().ShowDBError(false);
    }
}

void frmUHaltung::Navigator_ClickCheck(bool& /*Cancel*/)
{
    writeBackAll({mBindings, mRuns[0].bindings, mRuns[1].bindings});
    bool ignored = false;
    CheckNameInput(ignored);
    CheckGrids();
    try {
        modDBUtil::RefreshCurrentRecord(mRs);
    } catch (const com::ComError&) {
        // the check runs on the row as held
    }
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    if (CheckAll(true) <= 0)
        forms::MsgBox(QStringLiteral("Keine Fehler gefunden!"), forms::vbOKOnly, QStringLiteral("Meldung"),
                      this);
    else
        ErrorFormManager::instance().ShowAfter(t0, true);
}

void frmUHaltung::Navigator_ClickFilterOrSort(bool& Cancel)
{
    Cancel = !CheckGrids();
}

void frmUHaltung::Navigator_FilterWillStart()
{
    FQStatusBar::instance().Text(QStringLiteral("Filtern..."));
}

void frmUHaltung::Navigator_FilterCompleted()
{
    FQStatusBar::instance().Bereit();
    const int16_t mode = objdlg::checkMode();
    if (mode == 1 || mode == 2)
        CheckAll(false);
}

void frmUHaltung::Navigator_SearchWillStart()
{
    FQStatusBar::instance().Text(QStringLiteral("Suchen..."));
}

void frmUHaltung::Navigator_SearchCompleted(const QVariant& varRecord)
{
    FQStatusBar::instance().Bereit();
    if (varRecord.isValid())
        LoadZustandObenUnten();
}

// ---- Classify and graphic
// ------------------------------------------------------------------------------------

void frmUHaltung::btnBewertung_Click()
{
    try {
        writeBackAll({mBindings, mRuns[0].bindings, mRuns[1].bindings});
        if (mRs && mRs->editMode() != ado::adEditNone)
            mRs->update();
        for (Run& run : mRuns)
            run.grid->UpdateInspektionTabelle();
        bewertung::ClassifierSlot slot;
        if (mlIsyBauVersion == 1)
            slot = bewertung::ClassifierSlot::Haltung96;
        else if (mlIsyBauVersion == 2)
            slot = bewertung::ClassifierSlot::Haltung01;
        else if (mlIsyBauVersion == 3)
            slot = bewertung::ClassifierSlot::Haltung06;
        else
            return;
        std::unique_ptr<bewertung::ClassifierRun> classifier = bewertung::makeClassifierRun(slot);
        if (!classifier || !classifier->ParameterDialog(false, mlIsyBauVersion))
            return;
        // A run of the section names it to the classifier (the section with all its runs is rated).
        int32_t runId = 0;
        for (const Run& run : mRuns)
            if (runId == 0 && objdlg::onRow(run.rs))
                runId = objdlg::idOf(run.rs->value(QStringLiteral("ID")));
        DialogManager& dialogs = DialogManager::instance();
        dialogs.DetachRecordset(DialogKind::UHaltung);
        dialogs.DetachRecordset(DialogKind::Inspektion);
        const QDateTime t0 = ErrorLogger::instance().RunStart();
        int32_t n = 0;
        try {
            if (runId > 0)
                n = classifier->BewerteByNode(kRunLevel, runId, -1);
            if (mlIsyBauVersion == 3)
                bewertung::noticeManualClassification(classifier.get(), nullptr);
        } catch (const com::ComError&) {
            dialogs.AttachRecordset(DialogKind::UHaltung);
            dialogs.AttachRecordset(DialogKind::Inspektion);
            throw;
        }
        if (n > 0)
            ErrorFormManager::instance().ShowAfter(t0, true);
        dialogs.AttachRecordset(DialogKind::UHaltung);
        dialogs.AttachRecordset(DialogKind::Inspektion);
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowDBError(false);
    }
}

void frmUHaltung::btnGrafik_Click()
{
    try {
        services::Grafik().Show(0, false);
        services::Grafik().BringToFront();
    } catch (const com::ComError&) {
        // without a graphic nothing is shown
    }
}
