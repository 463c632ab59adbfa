#pragma once
// What the record classes tell the record dialogs while they requery the shared recordsets below a
// record: the dialogs bound to those recordsets are detached first, so that the requery does not
// drive them, attached again afterwards and their controls rebound to the current rows.
//
// Dialog kinds: 0 property, 1 survey, 2 section, 3 section observations, 4 survey day, 5 manhole,
// 6 manhole observations, 7 film. The dialog manager of the main window installs itself here; until
// then (and in a run without windows) the notifications do nothing.

#include <cstdint>
#include <memory>

class RecordDialogService {
public:
    virtual ~RecordDialogService() = default;
    // Releases the binding of the open dialog of that kind to its recordset (nothing when closed).
    virtual void DetachRecordset(int16_t iTyp) = 0;
    // Binds the open dialog of that kind to its recordset again.
    virtual void AttachRecordset(int16_t iTyp) = 0;
    // DetachRecordset / AttachRecordset for the kinds 3, 0, 2, 5, 1, 4, 6, 7 in this order.
    virtual void DetachAllRecordsets() = 0;
    virtual void AttachAllRecordsets() = 0;
    // Rebinds the controls of the open dialog of that kind to its recordset's current row.
    virtual void RebindControls(int16_t iTyp) = 0;
    // Rebinds the open dialogs below a parent whose child recordsets were requeried (0 property,
    // 1 survey, 2 section, 5 manhole).
    virtual void RebindChildControls(int16_t iTyp) = 0;
};

namespace records {

// The installed service (one that does nothing until a dialog manager is installed).
RecordDialogService& DialogManager();
// Installs a service (nullptr: the one that does nothing) and returns the one installed before.
std::shared_ptr<RecordDialogService> setDialogManager(std::shared_ptr<RecordDialogService> service);

} // namespace records
