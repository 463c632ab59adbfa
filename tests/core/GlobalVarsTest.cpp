// The program-wide state: base caption, registry object with the program key, settings object,
// and the order of the end.
#include "CoreTestSupport.h"

#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"

#include "forms/MsgBoxRecorder.h"
#include "zephregistry/ZephRegistry.h"

#include <gtest/gtest.h>

// The first instance() call makes the object with caption and registry object only; the settings
// object comes with Init, and the two readers stay null until someone sets them.
TEST(GlobalVars, MadeOnFirstUseWithCaptionAndRegistryObject)
{
    coretest::PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    // An earlier test in the same process may have left the object alive, which would spoil the
    // check that it is made on first use.
    GlobalVars::Terminate();
    EXPECT_FALSE(GlobalVars::exists());
    GlobalVars& g = GlobalVars::instance();
    EXPECT_TRUE(GlobalVars::exists());
    EXPECT_EQ(g.strMainCaption, QStringLiteral("FQ 7.3"));
    EXPECT_TRUE(g.strMDB.isEmpty());
    ASSERT_NE(g.mRegistry, nullptr);
    EXPECT_EQ(g.mRegistry->UserBaseKey(), QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3"));
    EXPECT_EQ(g.mRegistry->AppBaseKey(), QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3"));
    EXPECT_EQ(g.mEinstellungen, nullptr);
    EXPECT_EQ(g.mReader, nullptr);
    EXPECT_EQ(g.mZfReader, nullptr);
    g.Init();
    ASSERT_NE(g.mEinstellungen, nullptr);
    EXPECT_TRUE(g.mEinstellungen->FirstTimeOpen());
    EXPECT_EQ(&GlobalVars::instance(), &g);
    GlobalVars::Terminate();
    EXPECT_TRUE(boxes.calls().isEmpty());
}

// The hook called by Terminate notes the state at that moment, which shows the order of the steps
// from inside.
TEST(GlobalVars, EndReleasesDialogManagerThenWritesSettingsThenDropsRegistry)
{
    coretest::PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    GlobalVars::Terminate();
    GlobalVars& g = GlobalVars::instance();
    g.Init();
    g.mEinstellungen->setCompact(false);
    g.mReader = std::make_shared<QObject>();
    // Weak pointers watch both objects without keeping them alive, so they expire only if
    // Terminate drops the last owner.
    std::weak_ptr<QObject> reader = g.mReader;
    std::weak_ptr<ZephRegistry> registryObject = g.mRegistry;

    // Both flags start with the opposite of what is expected, so the test also fails if the hook
    // is never called.
    bool settingsAliveAtHook = false;
    bool compactStoredAtHook = true;
    g.releaseDialogManager = [&] {
        settingsAliveAtHook = GlobalVars::instance().mEinstellungen != nullptr;
        compactStoredAtHook =
            coretest::PrivateRegistry::user()
                .value(coretest::userKey(QStringLiteral("Einstellungen")), QStringLiteral("Compact"))
                .has_value();
    };
    GlobalVars::Terminate();
    EXPECT_TRUE(settingsAliveAtHook);
    EXPECT_FALSE(compactStoredAtHook); // the settings are written after the dialog manager goes
    // The private store began empty, so the value found now can only have been written during
    // Terminate, after the hook had run.
    const auto compact = coretest::PrivateRegistry::user().value(
        coretest::userKey(QStringLiteral("Einstellungen")), QStringLiteral("Compact"));
    ASSERT_TRUE(compact.has_value());
    EXPECT_EQ(compact->text, QStringLiteral("0"));
    EXPECT_TRUE(reader.expired());
    EXPECT_TRUE(registryObject.expired());
    EXPECT_FALSE(GlobalVars::exists());
}
