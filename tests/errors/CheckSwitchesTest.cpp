// The check switches over the per-user settings: defaults, reading, saving and re-reading.
#include "TestEnv.h"

#include "com/Dispatch.h"
#include "errors/EinstellungenPruefung.h"
#include "errors/ErrorMessage.h"
#include "registry/RegistryStore.h"
#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests spell out the full path below the per-user hive, while the registry object is given
// only "FQ\\7.3". Values stored here through registry::Store and read by EinstellungenPruefung
// therefore also prove how that object completes its base key.
const QString kBase = QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3");
const QString kKey = kBase + QStringLiteral("\\Pruefungen");

// Each test gets empty settings files of its own and the program's registry object on them.
class CheckSwitches : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter is shared by the tests of one process, so the folders are switches-1,
        // switches-2 and so on, and no stored value reaches the next test.
        static int counter = 0;
        const QString dir = testenv::makeTempSubdir(QStringLiteral("switches-%1").arg(++counter));
        m_dirs = std::make_unique<registry::DirectoryOverride>(dir + QStringLiteral("/user"),
                                                               dir + QStringLiteral("/machine"));
        registerZephRegistryTools();
        reg = std::make_unique<ZephRegistry>();
        reg->setUserBaseKey(QStringLiteral("FQ\\7.3"));
    }

    static registry::Store user() { return registry::Store::forHive(registry::Hive::CurrentUser); }
    static void store(const QString& name, const QString& text) { user().setString(kKey, name, text); }
    static QString stored(const char* name)
    {
        const auto v = user().value(kKey, QLatin1String(name));
        return v ? v->text : QStringLiteral("<none>");
    }
    // A key that does not exist reads as an empty list, so a size check fails normally instead of
    // reading an empty optional.
    static QList<registry::Value> storedValues()
    {
        return user().values(kKey).value_or(QList<registry::Value>());
    }

    // Declared before reg and so destroyed after it: the registry object goes while the folders
    // are still redirected.
    std::unique_ptr<registry::DirectoryOverride> m_dirs;
    std::unique_ptr<ZephRegistry> reg;
};

} // namespace

TEST_F(CheckSwitches, WithoutStoredValuesEveryCheckRunsExcept208)
{
    EinstellungenPruefung sw(*reg);
    EXPECT_EQ(sw.KeyName(), QStringLiteral("Pruefungen"));
    EXPECT_FALSE(sw.GetPruefStatus(208));
    EXPECT_TRUE(sw.GetPruefStatus(200));
    // The numbers come from the message table, so a switchable check added there is tested without
    // a change here.
    for (int n : ErrorMessage::instance().SwitchableChecks())
        if (n != 208) {
            EXPECT_TRUE(sw.GetPruefStatus(n)) << n;
        }
}

TEST_F(CheckSwitches, NumbersWithoutASwitchAreAlwaysOn)
{
    EinstellungenPruefung sw(*reg);
    // Always-on checks, a check-like row outside the range, numbers without a row, 0 and 320.
    for (int n : {203, 205, 214, 297, 150, 0, 9999, 210, 320, -208, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(sw.HasSwitch(n));
        // Setting such a number must have no effect, so it still reads as on. -208 shows that the
        // sign counts: 208 itself would read as off.
        sw.SetPruefStaus(n, false);
        EXPECT_TRUE(sw.GetPruefStatus(n));
    }
    int switches = 0;
    for (int n = 0; n <= 400; ++n)
        switches += sw.HasSwitch(n) ? 1 : 0;
    // The 62 switches come back below: 63 values after Save beside one foreign value, and 62 in an
    // otherwise empty key.
    EXPECT_EQ(switches, 62);
}

TEST_F(CheckSwitches, SaveWritesExactlyTheSwitchableValues)
{
    // Stored before Save to show that values which belong to no switch are left alone.
    store(QStringLiteral("Fremd"), QStringLiteral("bleibt"));
    EinstellungenPruefung sw(*reg);
    sw.SetPruefStaus(201, false);
    EXPECT_TRUE(sw.Save());

    // The other value first, then the switches in ascending order, named by the number.
    const QList<registry::Value> values = storedValues();
    ASSERT_EQ(values.size(), 63);
    EXPECT_EQ(values.front(), registry::Value::string(QStringLiteral("Fremd"), QStringLiteral("bleibt")));
    QStringList names;
    for (const registry::Value& v : values.mid(1)) {
        names.append(v.name);
        EXPECT_EQ(v.type, registry::ValueType::String);
        // 201 was switched off above and 208 is off by default. Both are written as "nein", so
        // Save stores the defaults too and not only what was changed.
        const bool off = v.name == QLatin1String("201") || v.name == QLatin1String("208");
        EXPECT_EQ(v.text, off ? QStringLiteral("nein") : QStringLiteral("ja")) << v.name.toStdString();
    }
    QStringList expected;
    for (int n : ErrorMessage::instance().SwitchableChecks())
        expected.append(QString::number(n));
    EXPECT_EQ(names, expected);
}

TEST_F(CheckSwitches, StoredValueSwitchesOnlyItsCheck)
{
    struct Case {
        const char* text;
        bool on;
    };
    // Only the word "nein", in upper or lower case, switches a check off. Nothing is trimmed:
    // "nein " with a blank leaves it on, as do the empty text and "0".
    const Case cases[] = {{"nein", false}, {"NEIN", false}, {"Nein", false}, {"ja", true}, {"JA", true},
                          {"", true},      {"nein ", true}, {" nein", true}, {"0", true},  {"aus", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        store(QStringLiteral("253"), QString::fromUtf8(c.text));
        // Made after the value is stored, because an instance keeps the states it read when it was
        // created.
        EinstellungenPruefung sw(*reg);
        EXPECT_EQ(sw.GetPruefStatus(253), c.on);
        for (int n : ErrorMessage::instance().SwitchableChecks()) {
            if (n != 253) {
                // The other checks must keep their defaults, which is on for each number but 208.
                EXPECT_EQ(sw.GetPruefStatus(n), n != 208) << n;
            }
        }
    }
    // A stored "ja" switches 208 on.
    store(QStringLiteral("208"), QStringLiteral("ja"));
    EXPECT_TRUE(EinstellungenPruefung(*reg).GetPruefStatus(208));
}

TEST_F(CheckSwitches, ValuesBelowTheProgramKeyOnly)
{
    // A value of the same name elsewhere is not read.
    user().setString(kBase + QStringLiteral("\\Einstellungen"), QStringLiteral("200"),
                     QStringLiteral("nein"));
    user().setString(QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.2\\Pruefungen"), QStringLiteral("200"),
                     QStringLiteral("nein"));
    EXPECT_TRUE(EinstellungenPruefung(*reg).GetPruefStatus(200));
    // Key and value names are compared without regard to case.
    user().setString(kBase + QStringLiteral("\\PRUEFUNGEN"), QStringLiteral("200"), QStringLiteral("nein"));
    // This passes only if "PRUEFUNGEN" and "Pruefungen" name the same key; the assertion before it
    // saw 200 still on.
    EXPECT_FALSE(EinstellungenPruefung(*reg).GetPruefStatus(200));
}

TEST_F(CheckSwitches, ReReadDropsUnsavedStates)
{
    EinstellungenPruefung sw(*reg);
    sw.SetPruefStaus(201, false);
    sw.Save();
    EXPECT_EQ(stored("201"), QStringLiteral("nein"));
    // This change is not saved, so the store keeps "nein" and the re-read below switches 201 off
    // again.
    sw.SetPruefStaus(201, true);
    EXPECT_TRUE(sw.GetPruefStatus(201));
    sw.ReReadFromRegistry();
    EXPECT_FALSE(sw.GetPruefStatus(201));

    // Another instance reads the same values.
    EinstellungenPruefung other(*reg);
    EXPECT_FALSE(other.GetPruefStatus(201));
    EXPECT_FALSE(other.GetPruefStatus(208));
    EXPECT_TRUE(other.GetPruefStatus(202));

    // A value changed behind the object's back counts at the next read.
    store(QStringLiteral("202"), QStringLiteral("nein"));
    // Still on, since the object answers from the states it holds and not from the store.
    EXPECT_TRUE(other.GetPruefStatus(202));
    other.ReReadFromRegistry();
    EXPECT_FALSE(other.GetPruefStatus(202));
}

TEST_F(CheckSwitches, SaveReportsValuesTheRegistryRefused)
{
    // Created while the fixture's folders are in force, so that reading works and only the Save
    // below meets the blocked folder.
    EinstellungenPruefung sw(*reg);
    // The per-user settings folder cannot be created: a file is in its place.
    const QString blocked = testenv::makeTempSubdir(QStringLiteral("blocked")) + QStringLiteral("/user");
    {
        // The inner scope closes the file; what remains is an empty file with the name the
        // settings folder would need.
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    registry::DirectoryOverride dirs(blocked, testenv::makeTempSubdir(QStringLiteral("blocked-machine")));
    EXPECT_FALSE(sw.Save());
}

TEST_F(CheckSwitches, ReachableByAutomation)
{
    EinstellungenPruefung sw(*reg);
    com::Dispatch d(&sw);
    // The lower-case name and the number passed as text show that the dispatch ignores case in
    // names and converts arguments.
    d.call(QStringLiteral("setpruefstaus"), {QStringLiteral("241"), false});
    EXPECT_FALSE(d.call(QStringLiteral("GetPruefStatus"), {241}).toBool());
    EXPECT_FALSE(d.call(QStringLiteral("GetPruefStatus"), {208}).toBool());
    // Nothing was saved, so the re-read finds no value for 241 and it falls back to on.
    d.call(QStringLiteral("ReReadFromRegistry"));
    EXPECT_TRUE(d.call(QStringLiteral("GetPruefStatus"), {241}).toBool());
    d.call(QStringLiteral("Save"));
    EXPECT_EQ(storedValues().size(), 62);
}
