#pragma once
// The record dialogs as the application core and the record classes reach them: one interface,
// installed by the dialog manager of the main window. Until one is installed (and in a run without
// windows) the core's minimal version answers: no dialog is open, so every call does nothing.

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

// The kinds of record dialog, with the numbers the dialog manager gives them.
enum class DialogKind : int16_t {
    Liegenschaft = 0,      // property
    Untersuchung = 1,      // survey
    UHaltung = 2,          // section
    Inspektion = 3,        // section observations
    Untersuchungstag = 4,  // survey day
    USchacht = 5,          // manhole
    InspektionSchacht = 6, // manhole observations
    Film = 7,              // film
};

// The record dialogs. While the record classes requery the shared recordsets below a record, the
// dialogs bound to those recordsets are detached first, so that the requery does not drive them,
// attached again afterwards and their controls rebound to the current rows.
class DialogService {
public:
    virtual ~DialogService() = default;
    // Closes every open record dialog.
    virtual void DeleteAll() = 0;
    // Before the program ends: every open dialog that holds an edit not yet stored asks whether to
    // store it (and stores or discards it as answered). False when the user keeps the program
    // running (Abbrechen, or a store the dialog's checks refused). Without dialogs True.
    virtual bool QueryUnloadAll() { return true; }
    // Releases the binding of the open dialog of that kind to its recordset (nothing when closed).
    virtual void DetachRecordset(DialogKind kind) = 0;
    // Binds the open dialog of that kind to its recordset again.
    virtual void AttachRecordset(DialogKind kind) = 0;
    // DetachRecordset / AttachRecordset for the kinds Inspektion, Liegenschaft, UHaltung, USchacht,
    // Untersuchung, Untersuchungstag, InspektionSchacht, Film in this order.
    virtual void DetachAllRecordsets() = 0;
    virtual void AttachAllRecordsets() = 0;
    // Rebinds the controls of the open dialog of that kind to its recordset's current row.
    virtual void RebindControls(DialogKind kind) = 0;
    // Rebinds the open dialogs below a parent whose child recordsets were requeried (Liegenschaft,
    // Untersuchung, UHaltung, USchacht).
    virtual void RebindChildControls(DialogKind kind) = 0;
    // Brings the dialog of that kind onto record lID (negative: the current row of its recordset);
    // bCreate False moves only a dialog that is open. strFeld names a field to focus, strTab
    // ("UHaltung") tells the section dialog that lID is a section's id, SchachtIDTyp the manhole
    // dialog what kind of id lID is. Without record dialogs nothing happens.
    virtual void Show(DialogKind, int32_t /*lID*/, bool /*bCreate*/, const QString& /*strFeld*/ = QString(),
                      const QString& /*strTab*/ = QString(), int32_t /*SchachtIDTyp*/ = 0)
    {
    }
    // Whether the dialog of that kind exists, and its window (nullptr when none).
    virtual bool IsFormLoaded(DialogKind) const { return false; }
    virtual QWidget* FormWindow(DialogKind) const { return nullptr; }
};

// No record dialogs exist yet: nothing to close, detach or rebind.
class MinimalDialogManager : public DialogService {
public:
    void DeleteAll() override {}
    void DetachRecordset(DialogKind) override {}
    void AttachRecordset(DialogKind) override {}
    void DetachAllRecordsets() override {}
    void AttachAllRecordsets() override {}
    void RebindControls(DialogKind) override {}
    void RebindChildControls(DialogKind) override {}
};

namespace services {

DialogService& DialogManager();
// Installs a service (nullptr: the minimal version) and returns the one installed before.
std::shared_ptr<DialogService> setDialogManager(std::shared_ptr<DialogService> service);

} // namespace services
