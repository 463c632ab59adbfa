#pragma once
// Points inside a write where tests may step in, to show what a writer that dies there leaves
// behind. Never set outside tests.

#include <QString>

#include <functional>

namespace registry::testhooks {

enum class WriteStage {
    Locked,            // the lock is held, nothing written yet
    TempPartlyWritten, // half of the new content is in the temporary file, not yet synced or renamed
};

// Called on the writing thread with the store file's path; an empty function removes the hook.
using WriteHook = std::function<void(WriteStage stage, const QString& storePath)>;
void setWriteHook(WriteHook hook);

} // namespace registry::testhooks
