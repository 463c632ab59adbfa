// The check switches over the per-user settings: defaults, reading, saving and re-reading.
#include "errors/EinstellungenPruefung.h"
#include "errors/ErrorMessage.h"

#include <QMetaObject>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// Per-user values in memory, keyed by (key, value name); records every write.
class FakeRegistry : public UserRegistry {
public:
    bool UserGetKeyValue(const QString& strKey, const QString& strValueName, QString& strValueData) override
    {
        const auto it = values.find({strKey, strValueName});
        if (it == values.end()) {
            strValueData.clear();
            return false;
        }
        strValueData = it->second;
        return true;
    }
    bool UserUpdateKey(const QString& strKey, const QString& strValueName,
                       const QString& strValueData) override
    {
        writes.push_back({strKey, strValueName});
        if (refuse.count(strValueName))
            return false;
        values[{strKey, strValueName}] = strValueData;
        return true;
    }
    QString UserBaseKey() const override { return QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3"); }

    std::map<std::pair<QString, QString>, QString> values;
    std::vector<std::pair<QString, QString>> writes;
    std::set<QString> refuse;

    QString value(const char* name) const
    {
        const auto it = values.find({QStringLiteral("Pruefungen"), QLatin1String(name)});
        return it == values.end() ? QStringLiteral("<none>") : it->second;
    }
};

} // namespace

TEST(CheckSwitches, WithoutStoredValuesEveryCheckRunsExcept208)
{
    FakeRegistry reg;
    EinstellungenPruefung sw(reg);
    EXPECT_EQ(sw.KeyName(), QStringLiteral("Pruefungen"));
    EXPECT_FALSE(sw.GetPruefStatus(208));
    EXPECT_TRUE(sw.GetPruefStatus(200));
    for (int n : ErrorMessage::instance().SwitchableChecks())
        if (n != 208) {
            EXPECT_TRUE(sw.GetPruefStatus(n)) << n;
        }
}

TEST(CheckSwitches, NumbersWithoutASwitchAreAlwaysOn)
{
    FakeRegistry reg;
    EinstellungenPruefung sw(reg);
    // Always-on checks, a check-like row outside the range, numbers without a row, 0 and 320.
    for (int n : {203, 205, 214, 297, 150, 0, 9999, 210, 320, -208, 1000}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(sw.HasSwitch(n));
        sw.SetPruefStaus(n, false);
        EXPECT_TRUE(sw.GetPruefStatus(n));
    }
    int switches = 0;
    for (int n = 0; n <= 400; ++n)
        switches += sw.HasSwitch(n) ? 1 : 0;
    EXPECT_EQ(switches, 62);
}

TEST(CheckSwitches, SaveWritesExactlyTheSwitchableValues)
{
    FakeRegistry reg;
    reg.values[{QStringLiteral("Pruefungen"), QStringLiteral("Fremd")}] = QStringLiteral("bleibt");
    EinstellungenPruefung sw(reg);
    sw.SetPruefStaus(201, false);
    EXPECT_TRUE(sw.Save());

    ASSERT_EQ(reg.writes.size(), 62u);
    std::vector<std::pair<QString, QString>> expected;
    for (int n : ErrorMessage::instance().SwitchableChecks())
        expected.push_back({QStringLiteral("Pruefungen"), QString::number(n)});
    EXPECT_EQ(reg.writes, expected); // in ascending order, named by the number
    for (const auto& [key, text] : reg.values) {
        if (key.second == QLatin1String("Fremd"))
            continue;
        const bool off = key.second == QLatin1String("201") || key.second == QLatin1String("208");
        EXPECT_EQ(text, off ? QStringLiteral("nein") : QStringLiteral("ja")) << key.second.toStdString();
    }
    EXPECT_EQ(reg.value("Fremd"), QStringLiteral("bleibt"));
    EXPECT_EQ(reg.values.size(), 63u);
}

TEST(CheckSwitches, StoredValueSwitchesOnlyItsCheck)
{
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {{"nein", false}, {"NEIN", false}, {"Nein", false}, {"ja", true}, {"JA", true},
                          {"", true},      {"nein ", true}, {" nein", true}, {"0", true},  {"aus", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FakeRegistry reg;
        reg.values[{QStringLiteral("Pruefungen"), QStringLiteral("253")}] = QString::fromUtf8(c.text);
        EinstellungenPruefung sw(reg);
        EXPECT_EQ(sw.GetPruefStatus(253), c.on);
        for (int n : ErrorMessage::instance().SwitchableChecks())
            if (n != 253) {
                EXPECT_EQ(sw.GetPruefStatus(n), n != 208) << n;
            }
    }
    // A stored "ja" switches 208 on.
    FakeRegistry reg;
    reg.values[{QStringLiteral("Pruefungen"), QStringLiteral("208")}] = QStringLiteral("ja");
    EXPECT_TRUE(EinstellungenPruefung(reg).GetPruefStatus(208));
}

TEST(CheckSwitches, ReReadDropsUnsavedStates)
{
    FakeRegistry reg;
    EinstellungenPruefung sw(reg);
    sw.SetPruefStaus(201, false);
    sw.Save();
    EXPECT_EQ(reg.value("201"), QStringLiteral("nein"));
    sw.SetPruefStaus(201, true);
    EXPECT_TRUE(sw.GetPruefStatus(201));
    sw.ReReadFromRegistry();
    EXPECT_FALSE(sw.GetPruefStatus(201));

    // Another instance reads the same values.
    EinstellungenPruefung other(reg);
    EXPECT_FALSE(other.GetPruefStatus(201));
    EXPECT_FALSE(other.GetPruefStatus(208));
    EXPECT_TRUE(other.GetPruefStatus(202));
}

TEST(CheckSwitches, SaveReportsARefusedValueAndWritesTheOthers)
{
    FakeRegistry reg;
    reg.refuse.insert(QStringLiteral("230"));
    EinstellungenPruefung sw(reg);
    EXPECT_FALSE(sw.Save());
    EXPECT_EQ(reg.writes.size(), 62u);
    EXPECT_EQ(reg.values.size(), 61u);
    EXPECT_EQ(reg.value("309"), QStringLiteral("ja"));
}

TEST(CheckSwitches, ReachableByMemberName)
{
    FakeRegistry reg;
    EinstellungenPruefung sw(reg);
    ASSERT_TRUE(QMetaObject::invokeMethod(&sw, "SetPruefStaus", Q_ARG(int, 241), Q_ARG(bool, false)));
    bool state = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(&sw, "GetPruefStatus", Q_RETURN_ARG(bool, state), Q_ARG(int, 241)));
    EXPECT_FALSE(state);
    ASSERT_TRUE(QMetaObject::invokeMethod(&sw, "ReReadFromRegistry"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&sw, "GetPruefStatus", Q_RETURN_ARG(bool, state), Q_ARG(int, 241)));
    EXPECT_TRUE(state);
}
