/*
 * Keeps one process-wide object in a static holder, builds it on first request and takes it apart
 * in a fixed order. The constructor prepares registry access; the settings object comes with a
 * separate Init. Terminate and the destructor both go through release, which empties what it
 * handles, so the second pass finds nothing left to do.
 */
#include "core/app/GlobalVars.h"

#include "core/app/AppInfo.h"
#include "core/automation/CoreClasses.h"
#include "core/settings/Einstellungen.h"

#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <utility>

namespace {
std::unique_ptr<GlobalVars>& holder()
{
    static std::unique_ptr<GlobalVars> instance;
    return instance;
}
} // namespace

GlobalVars& GlobalVars::instance()
{
    std::unique_ptr<GlobalVars>& h = holder();
    // If the constructor throws, the holder stays empty and the next call tries again.
    if (!h)
        h.reset(new GlobalVars());
    return *h;
}

bool GlobalVars::exists()
{
    return holder() != nullptr;
}

void GlobalVars::Terminate()
{
    std::unique_ptr<GlobalVars>& h = holder();
    if (!h)
        return;
    h->release();
    h.reset();
}

GlobalVars::GlobalVars()
{
    registerZephRegistryTools();
    registerCoreClasses();
    InitMainWindowTitel();
    mRegistry = com::CreateObjectAs<ZephRegistry>(QString::fromLatin1(ZephRegistry::ClassId));
    mRegistry->setAppBaseKey(app::ProgramKey());
    mRegistry->setUserBaseKey(app::ProgramKey());
}

GlobalVars::~GlobalVars()
{
    release();
}

void GlobalVars::release()
{
    // Taking the hook out before calling it keeps the destructor's second release from running it
    // again.
    if (std::function<void()> hook = std::exchange(releaseDialogManager, nullptr)) {
        try {
            hook();
        } catch (...) {
            // runs from the destructor, which lets nothing out; the dialogs go with the program
        }
    }
    mEinstellungen.reset(); // writes all settings back while the registry object still exists
    mReader.reset();
    mKReader.reset();
    mSReader.reset();
    m2006StReader.reset();
    m2006ZustReader.reset();
    mZfReader.reset();
    mRegistry.reset();
}

void GlobalVars::InitMainWindowTitel()
{
    strMainCaption = QStringLiteral("%1 %2.%3").arg(app::ProductName()).arg(app::Major()).arg(app::Minor());
}

void GlobalVars::Init()
{
    // The old settings must be written back before the new object loads; the assignment alone
    // would construct the new one first and let it read stale values.
    mEinstellungen.reset();
    mEinstellungen = std::make_unique<Einstellungen>(mRegistry);
}
