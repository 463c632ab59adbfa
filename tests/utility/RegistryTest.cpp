// Values under the company keys.
#include "utility/CompanyRegistry.h"
#include "registry/RegistryStore.h"
#include "TestEnv.h"
#include "UtilityTestFiles.h"
#include "utility/VykException.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <functional>

using utiltest::thrownNumber;

namespace {

// gtest builds a new fixture for each test, so values written by one test go to that test's own
// pair of folders.
class RegistryFixture : public testing::Test {
protected:
    // Members are initialised in the order of their declaration, so m_override must stay declared
    // after the two paths it is built from.
    RegistryFixture()
        : m_user(testenv::makeTempSubdir("user")), m_machine(testenv::makeTempSubdir("machine")),
          m_override(m_user, m_machine)
    {
    }
    QString m_user;
    QString m_machine;
    registry::DirectoryOverride m_override;
};

} // namespace

TEST_F(RegistryFixture, ProductKeyAndSubKeyInsteadOfIt)
{
    // The values go in through the store itself, so the reads below are checked without relying on
    // Set.
    registry::Store machine = registry::Store::forHive(registry::Hive::LocalMachine);
    machine.setString("SOFTWARE\\ZEPH GmbH\\Editor", "Pfad", "/opt/editor");
    machine.setString("SOFTWARE\\ZEPH GmbH\\Other", "Pfad", "/opt/other");
    const CZephRegistry editor("Editor");
    EXPECT_EQ(editor.KeyPath(nullptr), "SOFTWARE\\ZEPH GmbH\\Editor");
    EXPECT_EQ(editor.GetString("Pfad"), "/opt/editor");
    // The sub key takes the place of the product: "Other" is looked up beside "Editor", not
    // beneath it.
    EXPECT_EQ(editor.GetString("Pfad", "Other"), "/opt/other");
    EXPECT_EQ(CVykRegistry().KeyPath(nullptr), "SOFTWARE\\VYK GmbH");
}

TEST_F(RegistryFixture, MissingValues)
{
    const CZephRegistry registry;
    EXPECT_EQ(registry.GetString("Fehlt"), "");
    // A missing text reads as empty, but a missing number has no such value to return and throws
    // number 4.
    EXPECT_EQ(thrownNumber([&] { registry.GetNumber("Fehlt"); }), 4);
    EXPECT_EQ(thrownNumber([&] { registry.GetPrivateNumber("Fehlt"); }), 4);
    // 99 is a marker: it must survive the failed call, which reports by its result 1 instead of
    // throwing.
    unsigned long number = 99;
    EXPECT_EQ(ZephGetRegistry("Fehlt", &number), 1);
    EXPECT_EQ(number, 99u);
    // The buffer starts as "x", so an empty text afterwards shows that the call wrote the end
    // mark. The result is 0 here, unlike for a missing number.
    char buffer[4] = "x";
    EXPECT_EQ(ZephGetRegistry("Fehlt", sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

TEST_F(RegistryFixture, WrittenValuesReadBack)
{
    const CZephRegistry registry("Prog");
    // The value comes first and its name second: this stores "Wert" under the name "Text".
    registry.Set("Wert", "Text");
    // The suffix ul makes the argument an unsigned long, the type in which the number is read
    // back.
    registry.Set(4711ul, "Zahl");
    registry.SetPrivate("Meins", "Text");
    registry.SetPrivate(7ul, "Zahl", "Sub");
    EXPECT_EQ(registry.GetString("Text"), "Wert");
    EXPECT_EQ(registry.GetNumber("Zahl"), 4711u);
    EXPECT_EQ(registry.GetPrivateString("Text"), "Meins");
    EXPECT_EQ(registry.GetPrivateNumber("Zahl", "Sub"), 7u);
    EXPECT_EQ(registry.GetString("Text", "Sub"), "") << "machine-wide and per-user keys are apart";
}

TEST_F(RegistryFixture, FreeFunctionsCopyOnlyWhatFits)
{
    CZephRegistry().Set("fuenf", "Wort");
    // "fuenf" needs 6 bytes with its end mark. A size of 5 gives 1 and an empty text, a size of 6
    // gives 0 and the whole word.
    char buffer[6];
    EXPECT_EQ(ZephGetRegistry("Wort", 5, buffer), 1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(ZephGetRegistry("Wort", 6, buffer), 0);
    EXPECT_STREQ(buffer, "fuenf");
    CVykRegistry().Set(12ul, "Nummer");
    unsigned long number = 0;
    EXPECT_EQ(VykGetRegistry("Nummer", &number), 0);
    EXPECT_EQ(number, 12u);
    EXPECT_EQ(IsWindowsNT(), 0);
}

// A write that did not reach the file passed silently.
TEST_F(RegistryFixture, FailedWriteIsReported)
{
    // A plain file stands where the machine folder should be, so nothing can be created beneath it
    // and both kinds of Set must throw.
    const QString notAFolder = m_machine + "/file";
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    registry::setMachineDirectory(notAFolder);
    const CZephRegistry registry;
    EXPECT_EQ(thrownNumber([&] { registry.Set("x", "Wert"); }), 4);
    EXPECT_EQ(thrownNumber([&] { registry.Set(1ul, "Zahl"); }), 4);
}

TEST(EnvVariable, PutsZephBeforeTheName)
{
    setenv("ZEPHTRACE", "3", 1);
    ASSERT_NE(EnvVariable("TRACE"), nullptr);
    EXPECT_STREQ(EnvVariable("TRACE"), "3");
    unsetenv("ZEPHTRACE");
    EXPECT_EQ(EnvVariable("TRACE"), nullptr);
    // With the four letters of ZEPH in front the name has 1000 characters, and the expected answer
    // is null as for an unset variable.
    EXPECT_EQ(EnvVariable(std::string(996, 'A').c_str()), nullptr);
}
