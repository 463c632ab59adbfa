/*
 * Holds the installed dialog service in a slot that is filled with a NoDialogs on first use and
 * never set to null, which lets DialogManager dereference it unchecked.
 */
#include "RecordDialogs.h"

namespace records {

namespace {

class NoDialogs : public RecordDialogService {
public:
    void DetachRecordset(int16_t) override {}
    void AttachRecordset(int16_t) override {}
    void DetachAllRecordsets() override {}
    void AttachAllRecordsets() override {}
    void RebindControls(int16_t) override {}
    void RebindChildControls(int16_t) override {}
};

std::shared_ptr<RecordDialogService>& installed()
{
    static std::shared_ptr<RecordDialogService> service = std::make_shared<NoDialogs>();
    return service;
}

} // namespace

RecordDialogService& DialogManager()
{
    return *installed();
}

std::shared_ptr<RecordDialogService> setDialogManager(std::shared_ptr<RecordDialogService> service)
{
    // Copied rather than moved: if creating the NoDialogs below throws, the slot still holds the
    // earlier service.
    std::shared_ptr<RecordDialogService> before = installed();
    installed() = service ? std::move(service) : std::make_shared<NoDialogs>();
    return before;
}

} // namespace records
