// The settings of the section graphic and of the reports: text forms, keys, defaults, and the
// members the program's settings object calls by name.
#include "CoreTestSupport.h"

#include "core/settings/BerichtEinstellungen.h"
#include "core/automation/CoreClasses.h"
#include "core/settings/GrafikEinstellungen.h"
#include "core/settings/SettingsText.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <gtest/gtest.h>

namespace {

// Shared setup for the tests of both settings classes. Each test drives a settings object through
// reg and checks the raw stored text through stored(), or plants text with store() and checks what
// a load makes of it. Writing and reading are thus tested apart, and two mistakes that cancel each
// other out would still show.
class ComponentSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Class registration goes into a process-wide table and runs again before each test of
        // this fixture, so both calls have to tolerate entries that already exist.
        registerZephRegistryTools();
        registerCoreClasses();
        reg = std::make_unique<ZephRegistry>();
        // The settings objects write below this base key, while the tests look under the path
        // built by coretest::userKey. Both must lead to the same place, or stored() finds nothing.
        reg->setUserBaseKey(QStringLiteral("FQ\\7.3"));
    }
    // Without an argument this gives the component's own key, where the margins, the date and the
    // colour switch lie. With one it appends a subkey: "Kopfzeile\\Font" leads to
    // Einstellungen\Haltungsgrafik\Kopfzeile\Font.
    static QString grafikKey(const QString& sub = QString())
    {
        return coretest::userKey(QStringLiteral("Einstellungen\\Haltungsgrafik") +
                                 (sub.isEmpty() ? QString() : QLatin1Char('\\') + sub));
    }
    static QString berichtKey(const QString& sub = QString())
    {
        return coretest::userKey(QStringLiteral("Einstellungen\\Berichte") +
                                 (sub.isEmpty() ? QString() : QLatin1Char('\\') + sub));
    }
    // Keeps a missing value apart from an empty text: a missing one gives nullopt, so comparing it
    // with an expected string fails instead of matching an empty one.
    static std::optional<QString> stored(const QString& key, const QString& name)
    {
        const auto v = coretest::PrivateRegistry::user().value(key, name);
        return v ? std::optional<QString>(v->text) : std::nullopt;
    }
    static void store(const QString& key, const QString& name, const QString& text)
    {
        coretest::PrivateRegistry::user().setString(key, name, text);
    }

    // Declared before reg, so it is constructed first and destroyed last. The private registry is
    // therefore in place for the whole life of the ZephRegistry object.
    coretest::PrivateRegistry privateRegistry;
    std::unique_ptr<ZephRegistry> reg;
};

} // namespace

TEST(SettingsText, ListsAndBooleans)
{
    using settingstext::fromList;
    using settingstext::toList;
    // The comma ends an element rather than separating two, so the last number carries one as
    // well.
    EXPECT_EQ(fromList({0, 6}), QStringLiteral("0,6,"));
    EXPECT_EQ(fromList({5}), QStringLiteral("5,"));
    EXPECT_EQ(fromList({}), QString());
    struct Row {
        const char* text;
        QList<int16_t> list;
    };
    // Only numbers closed by a comma count. "3,1" gives {3} because nothing closes the 1, and "7"
    // gives an empty list. Neither is an error: toList still returns a value.
    for (const Row& r :
         {Row{"0,6,", {0, 6}}, Row{"3,1", {3}}, Row{"", {}}, Row{"0,1,2,3,", {0, 1, 2, 3}}, Row{"7", {}}}) {
        const auto parsed = toList(QString::fromLatin1(r.text));
        ASSERT_TRUE(parsed.has_value()) << r.text;
        EXPECT_EQ(*parsed, r.list) << r.text;
    }
    // A closed element that is not a number makes the whole text unreadable, which differs from a
    // readable text that holds no elements.
    EXPECT_FALSE(toList(QStringLiteral("a,")).has_value());
    // True is written as -1, not 1. Reading also accepts the word "True".
    EXPECT_EQ(settingstext::fromBool(true), QStringLiteral("-1"));
    EXPECT_EQ(settingstext::fromBool(false), QStringLiteral("0"));
    EXPECT_EQ(settingstext::toBool(QStringLiteral("-1")), true);
    EXPECT_EQ(settingstext::toBool(QStringLiteral("0")), false);
    EXPECT_EQ(settingstext::toBool(QStringLiteral("True")), true);
    EXPECT_FALSE(settingstext::toBool(QString()).has_value());
}

TEST_F(ComponentSettings, ClassesAreCreatedByTheirIdentifiers)
{
    const com::ObjectPtr grafik = com::CreateObject(QStringLiteral("{334DBDA1-E358-4A02-B706-EA3C625909E9}"));
    const com::ObjectPtr bericht =
        com::CreateObject(QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}"));
    // The cast proves that the identifier leads to the right C++ class; a creation that merely
    // succeeded would not show that.
    EXPECT_NE(qobject_cast<GrafikEinstellungen*>(grafik.get()), nullptr);
    EXPECT_NE(qobject_cast<BerichtEinstellungen*>(bericht.get()), nullptr);
    // The members by their dispatch identifiers.
    com::Dispatch g(grafik);
    // Callers may hold these numbers instead of the names, so a changed identifier breaks them
    // even when the name still resolves. The two classes use different numbers for the same four
    // names.
    EXPECT_EQ(g.idOfName(QStringLiteral("RegistryObject")), 0x6803001A);
    EXPECT_EQ(g.idOfName(QStringLiteral("RegistryKey")), 0x68030019);
    EXPECT_EQ(g.idOfName(QStringLiteral("LoadFromRegistry")), 0x6003002E);
    EXPECT_EQ(g.idOfName(QStringLiteral("SaveToRegistry")), 0x6003002F);
    com::Dispatch b(bericht);
    EXPECT_EQ(b.idOfName(QStringLiteral("RegistryObject")), 0x68030001);
    EXPECT_EQ(b.idOfName(QStringLiteral("RegistryKey")), 0x68030000);
    EXPECT_EQ(b.idOfName(QStringLiteral("LoadFromRegistry")), 0x6003000A);
    EXPECT_EQ(b.idOfName(QStringLiteral("SaveToRegistry")), 0x6003000B);
    // Without a registry object nothing is read or written.
    EXPECT_FALSE(g.call(QStringLiteral("LoadFromRegistry")).toBool());
    // Called by number this time: 0x6003002F is SaveToRegistry, as checked above. Loading by name
    // and saving by number covers both ways into the object.
    EXPECT_FALSE(g.call(0x6003002F).toBool());
    EXPECT_FALSE(b.call(QStringLiteral("LoadFromRegistry")).toBool());
    EXPECT_FALSE(b.call(0x6003000B).toBool());
}

TEST_F(ComponentSettings, GraphicFirstStartAndStandards)
{
    GrafikEinstellungen s;
    s.setRegistryObject(reg.get());
    // The caller passes only the parent key. The object adds its own part below it, which is why
    // the values turn up under Einstellungen\Haltungsgrafik.
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    // With nothing stored the load reports false and leaves the defaults in place, which the
    // following lines list.
    EXPECT_FALSE(s.LoadFromRegistry());
    EXPECT_FALSE(s.KopfAnzeigen());
    EXPECT_TRUE(s.KopfFelder().isEmpty());
    EXPECT_EQ(s.KopfFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(s.KopfFont().pointSizeF(), 10);
    EXPECT_EQ(s.RandLinks(), 15);
    EXPECT_EQ(s.RandUnten(), 15);
    EXPECT_FALSE(s.AllgemeinFarbig());
    EXPECT_TRUE(s.AllgemeinAktDatum());
    EXPECT_EQ(s.AllgemeinDatum(), QDate::currentDate());
    EXPECT_EQ(s.GrafikFont().pointSizeF(), 9);
    EXPECT_FALSE(s.GrafikLangtexte());
    EXPECT_TRUE(s.GrafikVideo());

    // The three calls fill the field lists, and the header also becomes visible: KopfAnzeigen was
    // false above and is true afterwards.
    s.SetKopfStandard();
    s.SetFussStandard();
    s.SetDatenStandard();
    EXPECT_EQ(s.KopfFelder(), (QList<int16_t>{0, 6}));
    EXPECT_EQ(s.FussFelder(), (QList<int16_t>{5}));
    EXPECT_EQ(s.DatenFelder(), (QList<int16_t>{0, 1, 2, 3}));
    EXPECT_TRUE(s.KopfAnzeigen());
    EXPECT_TRUE(s.SaveToRegistry());
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Kopfzeile")), QStringLiteral("Felder")),
              QStringLiteral("0,6,"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Kopfzeile")), QStringLiteral("Anzeigen")),
              QStringLiteral("-1"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Fusszeile")), QStringLiteral("Felder")), QStringLiteral("5,"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Datenkopf")), QStringLiteral("Felder")),
              QStringLiteral("0,1,2,3,"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Kopfzeile\\Font")), QStringLiteral("Name")),
              QStringLiteral("Arial"));
    // The header font started at 10 points, so the 9 stored here shows that applying the standards
    // changed the size as well as the fields.
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Kopfzeile\\Font")), QStringLiteral("Size")),
              QStringLiteral("9"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Kopfzeile\\Font")), QStringLiteral("Color")),
              QStringLiteral("0"));
    // No call in this test touched this value. Saving writes untouched defaults too, here the true
    // of GrafikVideo.
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Grafikbereich")), QStringLiteral("Video")),
              QStringLiteral("-1"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Grafikbereich\\Font")), QStringLiteral("Color")),
              QStringLiteral("0"));
}

TEST_F(ComponentSettings, GraphicRoundTripAndTextForms)
{
    {
        // The object lives only in this block, so everything checked on the second object below
        // must have come through the registry.
        GrafikEinstellungen s;
        s.setRegistryObject(reg.get());
        s.setRegistryKey(QStringLiteral("Einstellungen"));
        s.setAllgemeinFarbig(true);
        s.setAllgemeinAktDatum(false);
        // Day and month are both below 13 and differ. If loading used another order than saving,
        // the text would still be a valid date, but the wrong one, and the comparison below would
        // catch it.
        s.setAllgemeinDatum(QDate(2026, 3, 4));
        s.setRandLinks(12.5);
        s.setRandOben(20);
        s.setRandRechts(10);
        s.setRandUnten(7.25);
        s.setFussAnzeigen(true);
        s.setFussFarbe(0x0000FF);
        // FussFelder() and FussFont() hand out the object's own members for changing, so these
        // edits reach the saved state without a setter.
        s.FussFelder() = {5, 2};
        s.FussFont().setPointSizeF(9.75);
        s.FussFont().setBold(true);
        s.setGrafikKlasse(true);
        s.setGrafikVideo(false);
        ASSERT_TRUE(s.SaveToRegistry());
    }
    EXPECT_EQ(stored(grafikKey(), QStringLiteral("Datum")), QStringLiteral("03.04.2026")); // month, day, year
    // Fractions are stored with a decimal comma: 12.5 becomes "12,5". The loader has to read the
    // same form.
    EXPECT_EQ(stored(grafikKey(), QStringLiteral("RandLinks")), QStringLiteral("12,5"));
    EXPECT_EQ(stored(grafikKey(), QStringLiteral("Farbig")), QStringLiteral("-1"));
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Fusszeile\\Font")), QStringLiteral("Size")),
              QStringLiteral("9,75"));
    // The footer colour is stored beside the font, in the Font subkey, and as a decimal number:
    // 0x0000FF becomes 255.
    EXPECT_EQ(stored(grafikKey(QStringLiteral("Fusszeile\\Font")), QStringLiteral("Color")),
              QStringLiteral("255"));

    GrafikEinstellungen back;
    back.setRegistryObject(reg.get());
    back.setRegistryKey(QStringLiteral("Einstellungen"));
    EXPECT_TRUE(back.LoadFromRegistry());
    EXPECT_TRUE(back.AllgemeinFarbig());
    EXPECT_FALSE(back.AllgemeinAktDatum());
    EXPECT_EQ(back.AllgemeinDatum(), QDate(2026, 3, 4));
    EXPECT_EQ(back.RandLinks(), 12.5);
    EXPECT_EQ(back.RandOben(), 20);
    EXPECT_EQ(back.RandUnten(), 7.25);
    EXPECT_TRUE(back.FussAnzeigen());
    EXPECT_EQ(back.FussFarbe(), 0x0000FF);
    EXPECT_EQ(back.FussFelder(), (QList<int16_t>{5, 2}));
    EXPECT_EQ(back.FussFont().pointSizeF(), 10); // sizes are read as whole numbers
    EXPECT_TRUE(back.FussFont().bold());
    EXPECT_TRUE(back.GrafikKlasse());
    EXPECT_FALSE(back.GrafikVideo());
}

TEST_F(ComponentSettings, GraphicReadsEachStoredValueAlone)
{
    // The closing comma is left out on purpose, so only the 3 survives the load.
    store(grafikKey(QStringLiteral("Kopfzeile")), QStringLiteral("Felder"), QStringLiteral("3,1"));
    store(grafikKey(QStringLiteral("Datenkopf\\Font")), QStringLiteral("Size"), QStringLiteral("8,5"));
    store(grafikKey(), QStringLiteral("RandOben"), QStringLiteral("keine Zahl"));
    store(grafikKey(), QStringLiteral("RandRechts"), QStringLiteral("22"));
    GrafikEinstellungen s;
    s.setRegistryObject(reg.get());
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    // One unreadable margin does not make the load fail. Each value is judged alone, and
    // RandRechts after it is still taken.
    EXPECT_TRUE(s.LoadFromRegistry());
    EXPECT_EQ(s.KopfFelder(), (QList<int16_t>{3}));
    EXPECT_EQ(s.DatenFont().pointSizeF(), 8); // half to even
    EXPECT_EQ(s.RandOben(), 15);              // unreadable: kept
    EXPECT_EQ(s.RandRechts(), 22);
    EXPECT_TRUE(s.AllgemeinAktDatum());
}

// A settings file is outside input: a margin, a font size or a colour out of its range is read as
// an unreadable value is, and keeps its default.
TEST_F(ComponentSettings, GraphicNumbersOutOfRangeKeepTheirDefaults)
{
    // Three kinds of bad margin: 1e10 is a valid number but too large, -5 is negative, and 1e309
    // exceeds what a double can hold. The good "12,5" in RandUnten shows that they do not spoil a
    // neighbour.
    store(grafikKey(), QStringLiteral("RandLinks"), QStringLiteral("1e10"));
    store(grafikKey(), QStringLiteral("RandOben"), QStringLiteral("-5"));
    store(grafikKey(), QStringLiteral("RandRechts"), QStringLiteral("1e309"));
    store(grafikKey(), QStringLiteral("RandUnten"), QStringLiteral("12,5"));
    store(grafikKey(QStringLiteral("Kopfzeile\\Font")), QStringLiteral("Size"), QStringLiteral("20000"));
    store(grafikKey(QStringLiteral("Kopfzeile\\Font")), QStringLiteral("Color"), QStringLiteral("-1"));
    store(grafikKey(QStringLiteral("Fusszeile\\Font")), QStringLiteral("Size"), QStringLiteral("0"));
    // 16777216 is 0x1000000, one more than the largest 24-bit colour 0xFFFFFF, so it tests the
    // upper edge exactly. The -1 above tests the lower one.
    store(grafikKey(QStringLiteral("Fusszeile\\Font")), QStringLiteral("Color"), QStringLiteral("16777216"));
    // Valid counterparts in the same kind of subkey. Without them, a loader that ignored all sizes
    // and colours would pass.
    store(grafikKey(QStringLiteral("Datenkopf\\Font")), QStringLiteral("Size"), QStringLiteral("12"));
    store(grafikKey(QStringLiteral("Datenkopf\\Font")), QStringLiteral("Color"), QStringLiteral("255"));
    GrafikEinstellungen s;
    // Never loaded, so it supplies the expected defaults without repeating their numbers here.
    GrafikEinstellungen defaults;
    s.setRegistryObject(reg.get());
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    EXPECT_TRUE(s.LoadFromRegistry());
    EXPECT_EQ(s.RandLinks(), 15);
    EXPECT_EQ(s.RandOben(), 15);
    EXPECT_EQ(s.RandRechts(), 15);
    EXPECT_EQ(s.RandUnten(), 12.5);
    EXPECT_EQ(s.KopfFont().pointSizeF(), defaults.KopfFont().pointSizeF());
    EXPECT_EQ(s.KopfFarbe(), defaults.KopfFarbe());
    EXPECT_EQ(s.FussFont().pointSizeF(), defaults.FussFont().pointSizeF());
    EXPECT_EQ(s.FussFarbe(), defaults.FussFarbe());
    EXPECT_EQ(s.DatenFont().pointSizeF(), 12);
    EXPECT_EQ(s.DatenFarbe(), 255);
}

TEST_F(ComponentSettings, ReportValuesAndTheirNames)
{
    {
        BerichtEinstellungen s;
        s.setRegistryObject(reg.get());
        s.setRegistryKey(QStringLiteral("Einstellungen"));
        EXPECT_FALSE(s.LoadFromRegistry()); // "LogoDatei" is not stored
        s.setBerichtsDatumAnzeigen(true);
        s.setBerichtAutoDatum(false);
        s.setDatumManuell(QStringLiteral("01.02.2026"));
        s.setbDatumManuell(true);
        s.setLogoAnzeigen(true);
        s.setLogoDatei(QStringLiteral("/bilder/logo.png"));
        s.KopfFelder() = {3, 1};
        EXPECT_TRUE(s.SaveToRegistry());
    }
    // The blank at the end of the name belongs to it. Trimming it would address a different value.
    EXPECT_EQ(stored(berichtKey(), QStringLiteral("AutoDatum ")), QStringLiteral("0"));
    EXPECT_EQ(stored(berichtKey(), QStringLiteral("BerichtsDatumAnzeigen")), QStringLiteral("-1"));
    // This switch is stored as a word, not as -1 or 0. It was not set above, so the text is its
    // default, false.
    EXPECT_EQ(stored(berichtKey(), QStringLiteral("BerichtExport")), QStringLiteral("Falsch"));
    // The field list lies in a subkey and a value that are both named Felder.
    EXPECT_EQ(stored(berichtKey(QStringLiteral("Felder")), QStringLiteral("Felder")), QStringLiteral("3,1,"));

    BerichtEinstellungen back;
    back.setRegistryObject(reg.get());
    back.setRegistryKey(QStringLiteral("Einstellungen"));
    // The same call returned false on the first object. Now LogoDatei has been saved, and the load
    // reports success.
    EXPECT_TRUE(back.LoadFromRegistry());
    EXPECT_TRUE(back.BerichtsDatumAnzeigen());
    EXPECT_FALSE(back.BerichtAutoDatum());
    EXPECT_TRUE(back.bDatumManuell()); // "AutoDatum " False sets the fixed date
    EXPECT_EQ(back.DatumManuell(), QStringLiteral("01.02.2026"));
    EXPECT_TRUE(back.LogoAnzeigen());
    EXPECT_EQ(back.LogoDatei(), QStringLiteral("/bilder/logo.png"));
    EXPECT_EQ(back.KopfFelder(), (QList<int16_t>{3, 1}));
}

TEST_F(ComponentSettings, ReportExportWordsAndTheDateRule)
{
    struct Row {
        const char* text;
        bool enabled;
    };
    // Upper and lower case do not matter for the accepted words. The "-1" that
    // settingstext::toBool takes as true counts as false here, so this value must not be read with
    // that helper.
    for (const Row r : {Row{"wahr", true}, Row{"True", true}, Row{"WAHR", true}, Row{"1", false},
                        Row{"-1", false}, Row{"ja", false}}) {
        // A new private registry for each row, gone before the next one starts, so no row can pass
        // on what an earlier one stored.
        coretest::PrivateRegistry fresh;
        store(berichtKey(), QStringLiteral("BerichtExport"), QString::fromLatin1(r.text));
        BerichtEinstellungen s;
        s.setRegistryObject(reg.get());
        s.setRegistryKey(QStringLiteral("Einstellungen"));
        // The result is not checked, because LogoDatei is not stored here and the load may report
        // false. The export value is read all the same.
        s.LoadFromRegistry();
        EXPECT_EQ(s.BerichtExport(), r.enabled) << r.text;
    }
    // "AutoDatum " is read only when "BerichtsDatumAnzeigen" is stored; without the blank it is
    // another value.
    coretest::PrivateRegistry fresh;
    // Both spellings hold "0", so the check after the first load shows that neither takes effect
    // on its own.
    store(berichtKey(), QStringLiteral("AutoDatum"), QStringLiteral("0"));
    store(berichtKey(), QStringLiteral("AutoDatum "), QStringLiteral("0"));
    BerichtEinstellungen s;
    s.setRegistryObject(reg.get());
    s.setRegistryKey(QStringLiteral("Einstellungen"));
    s.LoadFromRegistry();
    EXPECT_FALSE(s.bDatumManuell());
    // Adding this one value is the only change before the second load on the same object, so it
    // alone explains why bDatumManuell turns true.
    store(berichtKey(), QStringLiteral("BerichtsDatumAnzeigen"), QStringLiteral("-1"));
    s.LoadFromRegistry();
    EXPECT_TRUE(s.bDatumManuell());
}

TEST_F(ComponentSettings, AnotherRegisteredClassIsNotReplaced)
{
    // A component that registered its own class keeps it.
    com::ClassTable::instance().registerClass(
        QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}"), QStringLiteral("fqReport2.Einstellungen"),
        QStringLiteral("Other"), [] { return std::make_unique<QObject>(); });
    // SetUp had already entered the program's own class, and the call above put "Other" in its
    // place. Registering the core classes again must leave that entry alone.
    registerCoreClasses();
    EXPECT_EQ(
        com::ClassTable::instance().find(QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}"))->className,
        QStringLiteral("Other"));
    // The table outlives this test. The entry has to go before registering again, since an
    // occupied identifier is kept, and otherwise later tests in the same process would create a
    // plain QObject here.
    com::ClassTable::instance().unregisterClass(QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}"));
    registerCoreClasses();
    EXPECT_EQ(
        com::ClassTable::instance().find(QStringLiteral("{0D1D806A-6054-4A68-99DD-1FFA02026A15}"))->className,
        QStringLiteral("BerichtEinstellungen"));
}
