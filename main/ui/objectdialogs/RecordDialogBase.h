#pragma once
// What the record dialogs of survey days, sections and manholes share: the check mode read afresh,
// the shared recordsets of the catalogue, the status pair (record-OK face and last-change box)
// moved between the controls and a row, and the modeless showing over the main window.

#include "explorer/DialogManager.h"

#include "ado/Recordset.h"
#include "core/util/modUtil.h"

#include <QDateTime>
#include <QString>

#include <functional>

#include <cstdint>

class QLineEdit;
class QWidget;

namespace forms {
class BindingSet;
}

namespace controls {
class FqBoolSmiley;
}

namespace objdlg {

using Controls = modUtil::Controls;

// Einstellungen.DialogPruefung as it is now (0 no checks, 1 check and mark, 2 also refuse to leave a
// faulty record); 0 without settings.
int16_t checkMode();
// A shared recordset of the open project's catalogue (nullptr when there is none).
ado::RecordsetPtr sharedRecordset(const QString& name);
// Whether a recordset is open and holds rows; whether it stands on a row.
bool hasRows(const ado::RecordsetPtr& rs);
bool onRow(const ado::RecordsetPtr& rs);
// A key or count as a whole number (0 for Null or a value that is no number).
int32_t idOf(const QVariant& value);
// The data format of the last-change boxes ("dd.MM.yyyy HH:mm:ss").
QString lastChangeText(const QVariant& value);
QVariant lastChangeValue(const QString& text);
// The status pair from the row into the controls (every step ignores errors).
void showStatus(const ado::RecordsetPtr& rs, controls::FqBoolSmiley* smiley, QLineEdit* lastChange);
// The status pair from the controls into the row, which is then updated; errors are ignored.
// Only the row whose pair the controls show (the last showStatus) is written.
void storeStatus(const ado::RecordsetPtr& rs, const controls::FqBoolSmiley* smiley,
                 const QLineEdit* lastChange);
// Whether a stored Boolean equals value (Null equals neither).
bool sameBool(const QVariant& stored, bool value);
// Shows a dialog modeless over the main window.
void showModeless(QWidget* dialog);
// The main window (the owner of the dialogs and of their message boxes), or nullptr.
QWidget* mainWidget();
// Whether the first changed field is one of the status fields the dialogs write themselves.
bool isStatusField(const ado::FieldList& fields);
// Adds a row to rs and fills it through the navigation bar's new-record handler; a handler that
// cancels (an id that cannot be had) drops the row again and gives False.
bool addNewRow(const ado::RecordsetPtr& rs, const std::function<void(bool& Cancel)>& clickNew);
// Notes every value the user writes through the binding set into the column of its recordset's
// table (records::NoteTyped), so that a re-import names what it drops of it.
void noteTyped(forms::BindingSet* set, const QString& table, const QString& column);
// Refreshes the table view of the main window (GridManager.Refresh); later: once the events at
// hand are handled (after the dialog stored a row).
void refreshGrid();
void refreshGridLater();

} // namespace objdlg
