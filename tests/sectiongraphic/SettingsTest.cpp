// The settings of the section graphic as the component reads them back from the registry.
#include "GraphicFixture.h"

#include "sectiongraphic/GrafikEinstellungen.h"

#include "zephregistry/ZephRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const QString kBase = QStringLiteral("Einstellungen\\Haltungsgrafik");

struct SizeCase {
    const char* stored;
    double expected;
};

// How a case shows in the test list: by the text stored, the same in every run (not by the
// struct's bytes).
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class GraphicSettingsSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GraphicSettingsSize, FontSizesReadAsWholeNumbersHalvesToEven)
{
    graphictest::SampleProject p;
    p.registry->UserUpdateKey(kBase + QStringLiteral("\\Kopfzeile\\Font"), QStringLiteral("Name"),
                              QStringLiteral("Arial"));
    p.registry->UserUpdateKey(kBase + QStringLiteral("\\Kopfzeile\\Font"), QStringLiteral("Size"),
                              QString::fromLatin1(GetParam().stored));
    GrafikEinstellungen s;
    s.setRegistryObject(p.registry.get());
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    EXPECT_TRUE(s.LoadFromRegistry());
    EXPECT_EQ(s.KopfFont().pointSizeF(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sizes, GraphicSettingsSize,
                         ::testing::Values(SizeCase{"8,5", 8}, SizeCase{"9,75", 10}, SizeCase{"9,5", 10},
                                           SizeCase{"12", 12}),
                         // "Stored9_75" for "9,75"
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             std::string name = std::string("Stored") + info.param.stored;
                             std::replace(name.begin(), name.end(), ',', '_');
                             return name;
                         });

TEST(GraphicSettings, RoundTripThroughTheRegistry)
{
    graphictest::SampleProject p;
    GrafikEinstellungen s;
    s.setRegistryObject(p.registry.get());
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    // An empty store: nothing found, the first-start margins of 15 mm.
    EXPECT_FALSE(s.LoadFromRegistry());
    EXPECT_EQ(s.RandLinks(), 15);
    EXPECT_EQ(s.RandOben(), 15);
    EXPECT_EQ(s.RandRechts(), 15);
    EXPECT_EQ(s.RandUnten(), 15);

    s.SetKopfStandard();
    s.SetFussStandard();
    s.SetDatenStandard();
    s.setRandLinks(20);
    s.setAllgemeinFarbig(true);
    ASSERT_TRUE(s.SaveToRegistry());
    QString text;
    ASSERT_TRUE(
        p.registry->UserGetKeyValue(kBase + QStringLiteral("\\Kopfzeile"), QStringLiteral("Felder"), text));
    EXPECT_EQ(text, QStringLiteral("0,6,"));
    ASSERT_TRUE(
        p.registry->UserGetKeyValue(kBase + QStringLiteral("\\Kopfzeile"), QStringLiteral("Anzeigen"), text));
    EXPECT_EQ(text, QStringLiteral("-1"));

    // A font group without its name does not touch the margins read before it.
    p.registry->UserDeleteKey(kBase + QStringLiteral("\\Grafikbereich\\Font"));
    GrafikEinstellungen back;
    back.setRegistryObject(p.registry.get());
    back.setRegistryKey(QStringLiteral("Einstellungen"));
    EXPECT_TRUE(back.LoadFromRegistry());
    EXPECT_EQ(back.KopfFelder(), (QList<int16_t>{0, 6}));
    EXPECT_EQ(back.FussFelder(), (QList<int16_t>{5}));
    EXPECT_EQ(back.DatenFelder(), (QList<int16_t>{0, 1, 2, 3}));
    EXPECT_EQ(back.RandLinks(), 20);
    EXPECT_EQ(back.RandOben(), 15);
    EXPECT_TRUE(back.AllgemeinFarbig());
    EXPECT_EQ(back.KopfFont().pointSizeF(), 9);
}

} // namespace
