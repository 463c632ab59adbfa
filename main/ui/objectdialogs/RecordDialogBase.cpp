/*
 * Small helpers that the record dialogs share: tolerant reads of recordsets and values, the moving
 * of the status pair between row and controls, and access to the main window's grid. The reading
 * helpers turn a com::ComError into a neutral result such as 0, false or an empty text. showStatus
 * tags a control with the ID of the row it shows, and storeStatus writes only if the current row
 * still carries that ID, so a store has to follow a showStatus for the same row.
 */
#include "objectdialogs/RecordDialogBase.h"

#include "controls/FqBoolSmiley.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/GridManager.h"
#include "records/TypedValues.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"

#include <QLineEdit>

namespace objdlg {

namespace {
const QString kLastChangeFormat = QStringLiteral("dd.MM.yyyy HH:mm:ss");
}

int16_t checkMode()
{
    const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    return settings ? settings->DialogPruefung() : 0;
}

ado::RecordsetPtr sharedRecordset(const QString& name)
{
    try {
        return catalogue().recordset(name);
    } catch (const com::ComError&) {
        return nullptr;
    }
}

bool hasRows(const ado::RecordsetPtr& rs)
{
    try {
        return rs && rs->isOpen() && rs->recordCount() > 0;
    } catch (const com::ComError&) {
        return false;
    }
}

// An empty recordset reports both bof and eof, so it fails here as well.
bool onRow(const ado::RecordsetPtr& rs)
{
    try {
        return rs && rs->isOpen() && !rs->bof() && !rs->eof();
    } catch (const com::ComError&) {
        return false;
    }
}

// Since 0 stands for Null and for unreadable values, a caller cannot tell these from a stored 0.
int32_t idOf(const QVariant& value)
{
    try {
        return basic::IsNull(value) ? 0 : basic::CLng(value);
    } catch (const com::ComError&) {
        return 0;
    }
}

QString lastChangeText(const QVariant& value)
{
    if (basic::IsNull(value))
        return QString();
    try {
        return basic::CDate(value).toString(kLastChangeFormat);
    } catch (const com::ComError&) {
        return QString();
    }
}

QVariant lastChangeValue(const QString& text)
{
    // The text must match the whole picture: "05.03.2024 14:07:09" is read, while "05.03.2024" or
    // an empty box is invalid and gives Null.
    const QDateTime d = QDateTime::fromString(text, kLastChangeFormat);
    if (!d.isValid())
        return QVariant();
    return basic::wallClock(d);
}

namespace {
// The row whose status pair the controls show: a pair is only ever stored back into that row.
const char* const kStatusRow = "StatusRowId";

QVariant rowId(const ado::RecordsetPtr& rs)
{
    try {
        return rs->value(QStringLiteral("ID"));
    } catch (const com::ComError&) {
        // An invalid variant clears the dynamic property in showStatus, and storeStatus then
        // refuses to write.
        return QVariant();
    }
}

// Names the control that carries the row tag: the box if there is one, else the face. showStatus
// and storeStatus need the same combination of controls, or the tag is looked for on the wrong
// one. The const_cast lets storeStatus, which takes const controls, share this choice.
QWidget* statusHolder(const controls::FqBoolSmiley* smiley, const QLineEdit* lastChange)
{
    if (lastChange)
        return const_cast<QLineEdit*>(lastChange);
    return const_cast<controls::FqBoolSmiley*>(smiley);
}
} // namespace

void showStatus(const ado::RecordsetPtr& rs, controls::FqBoolSmiley* smiley, QLineEdit* lastChange)
{
    // Without a current row the controls and their tag stay as they were.
    if (!onRow(rs))
        return;
    if (QWidget* holder = statusHolder(smiley, lastChange))
        holder->setProperty(kStatusRow, rowId(rs));
    try {
        if (smiley) {
            const QVariant ok = rs->value(QStringLiteral("DatensatzOK"));
            smiley->setValue(!basic::IsNull(ok) && basic::CBool(ok));
        }
    } catch (const com::ComError&) {
        // a status that cannot be read leaves the face as it is
    }
    // A separate try, so an unreadable DatensatzOK does not keep the time from being shown.
    try {
        if (lastChange)
            lastChange->setText(lastChangeText(rs->value(QStringLiteral("AenderungDatum"))));
    } catch (const com::ComError&) {
        // nor the box
    }
}

void storeStatus(const ado::RecordsetPtr& rs, const controls::FqBoolSmiley* smiley,
                 const QLineEdit* lastChange)
{
    if (!onRow(rs))
        return;
    // Controls that show another row's pair (the row moved without them following) store nothing.
    if (QWidget* holder = statusHolder(smiley, lastChange)) {
        const QVariant shown = holder->property(kStatusRow);
        // With controls tagged 12 and the recordset moved on to row 15, nothing is written, and
        // row 15 keeps its own status.
        if (!shown.isValid() || idOf(shown) != idOf(rowId(rs)))
            return;
    }
    try {
        // Comparing first keeps an unchanged value from starting an edit. A stored Null equals
        // neither state, so it is replaced by what the face shows.
        if (smiley && !sameBool(rs->value(QStringLiteral("DatensatzOK")), smiley->Value()))
            rs->setValue(QStringLiteral("DatensatzOK"), smiley->Value());
    } catch (const com::ComError&) {
        // a status field that cannot be stored is skipped
    }
    try {
        if (lastChange) {
            const QVariant when = lastChangeValue(lastChange->text());
            const QVariant stored = rs->value(QStringLiteral("AenderungDatum"));
            // Compared as text because the box holds whole seconds only; a stored time with
            // fractions would otherwise count as changed. An empty or malformed box gives Null and
            // leaves the stored time alone.
            if (!when.isNull() && lastChangeText(stored) != lastChange->text())
                rs->setValue(QStringLiteral("AenderungDatum"), when);
        }
    } catch (const com::ComError&) {
        // so is the time
    }
    try {
        // Without a change there is no update. An edit that was already pending on the row is
        // posted along with the status fields.
        if (rs->editMode() != ado::adEditNone)
            rs->update();
    } catch (const com::ComError&) {
        // and the update
    }
}

bool sameBool(const QVariant& stored, bool value)
{
    try {
        return !basic::IsNull(stored) && basic::CBool(stored) == value;
    } catch (const com::ComError&) {
        return false;
    }
}

void showModeless(QWidget* dialog)
{
    if (!dialog)
        return;
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    // show() does nothing for a window that is already visible, so raise() brings it to the front.
    dialog->raise();
}

QWidget* mainWidget()
{
    MainWindowHost* host = frmMain();
    return host ? host->mainWidget() : nullptr;
}

bool isStatusField(const ado::FieldList& fields)
{
    if (fields.isEmpty())
        return false;
    // Only the first field decides: a change list that starts with another column gives false even
    // if a status field follows.
    const QString name = fields.first().name();
    return basic::TextEquals(name, QStringLiteral("AenderungDatum")) ||
           basic::TextEquals(name, QStringLiteral("DatensatzOK"));
}

// The handler reports refusal through its reference argument. An accepted row is left as the
// handler left it, since no update is made here; errors pass to the caller.
bool addNewRow(const ado::RecordsetPtr& rs, const std::function<void(bool& Cancel)>& clickNew)
{
    rs->addNew();
    bool cancel = false;
    clickNew(cancel);
    if (cancel)
        rs->cancelUpdate();
    return !cancel;
}

void noteTyped(forms::BindingSet* set, const QString& table, const QString& column)
{
    // The set is also the context object, so the connection ends with it. Table and column are
    // captured by value because the lambda outlives this call. Each call adds another connection,
    // so one call per column is enough.
    QObject::connect(set, &forms::BindingSet::written, set, [set, table, column](forms::Binding* binding) {
        if (!binding || !basic::TextEquals(binding->field(), column))
            return;
        // Fetched at each write, so a data source exchanged later is followed.
        const ado::RecordsetPtr rs = set->dataSource();
        if (!onRow(rs))
            return;
        try {
            records::NoteTyped(table, idOf(rs->value(QStringLiteral("ID"))), column, rs->value(column));
        } catch (const com::ComError&) {
            // a row that cannot be read has nothing noted
        }
    });
}

void refreshGrid()
{
    try {
        if (auto* main = dynamic_cast<mainwindow::frmMain*>(mainWidget()))
            if (GridManager* grid = main->Grid())
                grid->Refresh();
    } catch (const com::ComError&) {
        // the table view shows what it showed
    }
}

// The cast gives nullptr when there is no main window or the main widget is of another type, and
// the request is then dropped.
void refreshGridLater()
{
    if (auto* main = dynamic_cast<mainwindow::frmMain*>(mainWidget()))
        if (GridManager* grid = main->Grid())
            grid->RefreshLater();
}

} // namespace objdlg
