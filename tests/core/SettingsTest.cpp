// The program's settings object: defaults per value, loading of what is stored, saving, the lets'
// checks and the component settings objects it owns.
#include "CoreTestSupport.h"

#include "core/automation/CoreClasses.h"
#include "core/settings/Einstellungen.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "errors/EinstellungenPruefung.h"
#include "forms/MsgBoxRecorder.h"
#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every value of the settings object that is stored, in one comparable record.
struct Values {
    // The initialisers are the defaults the tests expect on a first start, so a test takes
    // Values{} and changes just the fields it stored. The order of the fields counts too: one test
    // below fills the record by position.
    int dialogPruefung = 2;
    bool compact = true;
    bool loeschNachfrage = true;
    int pruefNachImport = 1;
    // 65535 in decimal, which differs from the foreground's 0, so a mix-up of the two colour
    // defaults shows.
    int bgErrColor = 0xFFFF;
    int fgErrColor = 0;
    // Stored under the name NichtErsterStart but without negation: "-1" there means true here and
    // "0" means false.
    bool firstTimeOpen = true;
    bool loescheDFehlerNie = false;
    bool loescheBeiEnde = false;
    bool loeschDialog = false;
    QString projektDir;
    bool operator==(const Values&) const = default;
};

// gtest prints both records with this when a comparison fails. It must stay in the namespace of
// Values to be found, and a field left out here would differ without showing in the message.
std::ostream& operator<<(std::ostream& os, const Values& v)
{
    return os << "{DialogPruefung " << v.dialogPruefung << ", Compact " << v.compact << ", LoeschNachfrage "
              << v.loeschNachfrage << ", PruefNachImport " << v.pruefNachImport << ", BG " << v.bgErrColor
              << ", FG " << v.fgErrColor << ", FirstTimeOpen " << v.firstTimeOpen << ", LoescheDFehlerNie "
              << v.loescheDFehlerNie << ", LoescheBeiEnde " << v.loescheBeiEnde << ", LoeschDialog "
              << v.loeschDialog << ", ProjektDir '" << v.projektDir.toStdString() << "'}";
}

// Reads through the gets, so the tests compare what callers of the settings object see. A field
// not copied here would keep its default from Values and hide a wrong setting.
Values valuesOf(const Einstellungen& s)
{
    Values v;
    v.dialogPruefung = s.DialogPruefung();
    v.compact = s.Compact();
    v.loeschNachfrage = s.LoeschNachfrage();
    v.pruefNachImport = s.PruefNachImport();
    v.bgErrColor = s.DialogBGErrColor();
    v.fgErrColor = s.DialogFGErrColor();
    v.firstTimeOpen = s.FirstTimeOpen();
    v.loescheDFehlerNie = s.LoescheDFehlerNie();
    v.loescheBeiEnde = s.LoescheBeiEnde();
    v.loeschDialog = s.LoeschDialog();
    v.projektDir = s.ProjektDir();
    return v;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both registrations come before anything is created: the next lines make the registry
        // object by its class id, and each Einstellungen makes its component settings from
        // registered classes.
        registerZephRegistryTools();
        registerCoreClasses();
        reg = com::CreateObjectAs<ZephRegistry>(QString::fromLatin1(ZephRegistry::ClassId));
        reg->setUserBaseKey(QStringLiteral("FQ\\7.3"));
        reg->setAppBaseKey(QStringLiteral("FQ\\7.3"));
    }

    // Writes past the settings object, straight into the private registry and always as text. Call
    // it before building an Einstellungen, because the constructor already reads what is stored.
    static void store(const QString& name, const QString& text)
    {
        coretest::PrivateRegistry::user().setString(coretest::userKey(QStringLiteral("Einstellungen")), name,
                                                    text);
    }
    // Reads the registry itself, so it shows what was really written. No value gives nullopt,
    // which keeps a missing value apart from an empty text.
    static std::optional<QString> stored(const QString& name,
                                         const QString& sub = QStringLiteral("Einstellungen"))
    {
        const auto v = coretest::PrivateRegistry::user().value(coretest::userKey(sub), name);
        if (!v)
            return std::nullopt;
        return v->text;
    }

    // Declared first and so destroyed last: the recorder and the registry object go before it, and
    // an Einstellungen local to a test, which writes when it ends, is gone earlier still.
    coretest::PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes; // nothing may be shown
    std::shared_ptr<ZephRegistry> reg;
};

} // namespace

TEST_F(Settings, FirstStartGivesEveryDefault)
{
    Einstellungen s(reg);
    // Checked before Load as well, since the constructor alone must already leave the defaults in
    // place.
    EXPECT_EQ(valuesOf(s), Values{});
    EXPECT_EQ(s.RegistryBaseKey(), QStringLiteral("Einstellungen"));
    EXPECT_FALSE(s.Load()); // nothing stored
    EXPECT_EQ(valuesOf(s), Values{});
    EXPECT_TRUE(boxes.calls().isEmpty());
    ASSERT_NE(s.HaltungsgrafikEinstellungen(), nullptr);
    ASSERT_NE(s.BerichtsEinstellungen(), nullptr);
    ASSERT_NE(s.Prufeinstellungen(), nullptr);
}

// One stored value is taken; every other value keeps its own default.
TEST_F(Settings, OneStoredValueLeavesTheOtherDefaults)
{
    struct Row {
        const char* name;
        const char* text;
        // Applied to a default record, so a row names just the one field that should differ.
        std::function<void(Values&)> expect;
    };
    // Numbers and flags are stored as decimal text, with "-1" for true: "16711680" is 0xFF0000.
    // DialogPruefung "7" ends as 1, the let's fallback, and not as the default 2.
    const Row rows[] = {
        {"DialogPruefung", "0", [](Values& v) { v.dialogPruefung = 0; }},
        {"DialogPruefung", "1", [](Values& v) { v.dialogPruefung = 1; }},
        {"DialogPruefung", "7", [](Values& v) { v.dialogPruefung = 1; }}, // through the let
        {"Fehler-Hintergrundfarbe", "255", [](Values& v) { v.bgErrColor = 255; }},
        {"Fehler-Vordergrundfarbe", "16711680", [](Values& v) { v.fgErrColor = 0xFF0000; }},
        {"Compact", "0", [](Values& v) { v.compact = false; }},
        {"PruefNachImport", "2", [](Values& v) { v.pruefNachImport = 2; }},
        {"PruefNachImport", "0", [](Values& v) { v.pruefNachImport = 0; }},
        {"LoeschNachfrage", "0", [](Values& v) { v.loeschNachfrage = false; }},
        {"LoeschDialog", "-1", [](Values& v) { v.loeschDialog = true; }},
        {"Loesche Fehler bei Programmende", "-1", [](Values& v) { v.loescheBeiEnde = true; }},
        {"NichtErsterStart", "0", [](Values& v) { v.firstTimeOpen = false; }},
        {"Loesche Dateifehler", "-1", [](Values& v) { v.loescheDFehlerNie = true; }},
        {"Loesche Dateifehler", "5", [](Values& v) { v.loescheDFehlerNie = true; }}, // any non-zero number
        {"Projektverzeichnis", "/daten/projekte",
         [](Values& v) { v.projektDir = QStringLiteral("/daten/projekte"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = " + row.text);
        // Gives the row an empty registry. Without it the row would find all the values that the
        // previous row's settings object wrote when it ended. It stands before s so that it
        // outlives that object.
        coretest::PrivateRegistry fresh;
        store(QString::fromLatin1(row.name), QString::fromLatin1(row.text));
        Values expected;
        row.expect(expected);
        Einstellungen s(reg);
        EXPECT_EQ(valuesOf(s), expected);
    }
}

// A stored text that is no value of its kind keeps that value's default, and the values after it
// are still read.
TEST_F(Settings, UnreadableTextKeepsItsDefaultAndTheRestIsRead)
{
    struct Row {
        const char* name;
        const char* text;
    };
    // "99999" does not fit the 16 bits of DialogPruefung, so it counts as unreadable and leaves 2,
    // whereas "7" fits, reaches the let and becomes 1. Empty text is unreadable too, not zero.
    const Row rows[] = {
        {"DialogPruefung", "zwei"},       {"DialogPruefung", "99999"}, {"Fehler-Hintergrundfarbe", "gelb"},
        {"Fehler-Vordergrundfarbe", ""},  {"Compact", "vielleicht"},   {"Compact", ""},
        {"PruefNachImport", "x"},         {"LoeschNachfrage", "?"},    {"NichtErsterStart", "nein"},
        {"Loesche Dateifehler", "1,2,3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = '" + row.text + "'");
        coretest::PrivateRegistry fresh;
        store(QString::fromLatin1(row.name), QString::fromLatin1(row.text));
        store(QStringLiteral("Projektverzeichnis"), QStringLiteral("/p")); // read after all of them
        Einstellungen s(reg);
        Values expected;
        expected.projektDir = QStringLiteral("/p");
        EXPECT_EQ(valuesOf(s), expected);
    }
}

// A settings file is outside input: a number out of its range (a check after an import other than
// always, ask and never; a colour that is no RGB colour) reads as unreadable and keeps its default.
TEST_F(Settings, ANumberOutOfRangeKeepsItsDefault)
{
    struct Row {
        const char* name;
        const char* text;
    };
    // The rows sit at or beyond the limits: 16777216 is 0x1000000, one above the largest RGB
    // colour 0xFFFFFF. 32212254720 needs more than 32 bits; cut down to 32 it would turn into
    // -2147483648, so the range has to be checked before any narrowing.
    const Row rows[] = {
        {"PruefNachImport", "7"},
        {"PruefNachImport", "-1"},
        {"PruefNachImport", "1e10"},
        {"Fehler-Hintergrundfarbe", "-1"},
        {"Fehler-Hintergrundfarbe", "16777216"},
        {"Fehler-Vordergrundfarbe", "-2147483648"},
        {"Fehler-Vordergrundfarbe", "32212254720"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " = '" + row.text + "'");
        coretest::PrivateRegistry fresh;
        store(QString::fromLatin1(row.name), QString::fromLatin1(row.text));
        // A valid value beside the bad one shows that a number out of range does not stop the
        // load.
        store(QStringLiteral("Projektverzeichnis"), QStringLiteral("/p"));
        Einstellungen s(reg);
        Values expected;
        expected.projektDir = QStringLiteral("/p");
        EXPECT_EQ(valuesOf(s), expected);
    }
}

TEST_F(Settings, OnlyTheProjectFolderStoredStillGivesTheDefaults)
{
    store(QStringLiteral("Projektverzeichnis"), QStringLiteral("/home/u/Projekte"));
    Einstellungen s(reg);
    // A single stored value is enough for true; with nothing stored Load answers false.
    EXPECT_TRUE(s.Load());
    // These three defaults are not zero, so a missing value taken for 0 or false would show here.
    EXPECT_EQ(s.DialogPruefung(), 2);
    EXPECT_TRUE(s.Compact());
    EXPECT_TRUE(s.LoeschNachfrage());
}

TEST_F(Settings, EachColourKeepsItsOwnDefault)
{
    store(QStringLiteral("Fehler-Hintergrundfarbe"), QStringLiteral("12345"));
    {
        // The block ends this object, and with it its writing back, before the second registry
        // takes over.
        Einstellungen s(reg);
        EXPECT_EQ(s.DialogBGErrColor(), 12345);
        EXPECT_EQ(s.DialogFGErrColor(), 0);
    }
    coretest::PrivateRegistry fresh;
    store(QStringLiteral("Fehler-Vordergrundfarbe"), QStringLiteral("255"));
    Einstellungen s(reg);
    EXPECT_EQ(s.DialogBGErrColor(), 0xFFFF);
    EXPECT_EQ(s.DialogFGErrColor(), 255);
}

TEST_F(Settings, SaveWritesElevenValuesAndLoadReadsThemBack)
{
    {
        Einstellungen s(reg);
        // Every value set here differs from its default; one that was not saved or not loaded
        // would come back as the default and fail the comparison at the end.
        s.setDialogPruefung(0);
        s.setCompact(false);
        s.setLoeschNachfrage(false);
        s.setPruefNachImport(2);
        s.setDialogBGErrColor(0x00FF00);
        s.setDialogFGErrColor(0x0000FF);
        s.setFirstTimeOpen(false);
        s.setLoescheDFehlerNie(true);
        s.setLoescheBeiEnde(true);
        s.setLoeschDialog(true);
        s.setProjektDir(QStringLiteral("/home/u/Kanal Projekte"));
        // Set so that the count of stored values and the second object can show that neither name
        // is kept.
        s.mstrLastImport = QStringLiteral("import96H");
        s.setMstrLastHExport(QStringLiteral("export96H"));
        EXPECT_TRUE(s.Save());

        const auto values =
            coretest::PrivateRegistry::user().values(coretest::userKey(QStringLiteral("Einstellungen")));
        ASSERT_TRUE(values.has_value());
        // One for each field of Values. The component settings lie in keys of their own and do not
        // count here.
        EXPECT_EQ(values->size(), 11);
        for (const registry::Value& v : *values)
            EXPECT_EQ(v.type, registry::ValueType::String) << v.name.toStdString();
        EXPECT_EQ(stored(QStringLiteral("DialogPruefung")), QStringLiteral("0"));
        // Colours are written in decimal: 0x00FF00 becomes 65280.
        EXPECT_EQ(stored(QStringLiteral("Fehler-Hintergrundfarbe")), QStringLiteral("65280"));
        EXPECT_EQ(stored(QStringLiteral("Fehler-Vordergrundfarbe")), QStringLiteral("255"));
        EXPECT_EQ(stored(QStringLiteral("Compact")), QStringLiteral("0"));
        EXPECT_EQ(stored(QStringLiteral("LoeschNachfrage")), QStringLiteral("0"));
        EXPECT_EQ(stored(QStringLiteral("LoeschDialog")), QStringLiteral("-1"));
        EXPECT_EQ(stored(QStringLiteral("Loesche Fehler bei Programmende")), QStringLiteral("-1"));
        EXPECT_EQ(stored(QStringLiteral("Loesche Dateifehler")), QStringLiteral("-1"));
        EXPECT_EQ(stored(QStringLiteral("Projektverzeichnis")), QStringLiteral("/home/u/Kanal Projekte"));
        EXPECT_EQ(stored(QStringLiteral("NichtErsterStart")), QStringLiteral("0"));
        EXPECT_EQ(stored(QStringLiteral("PruefNachImport")), QStringLiteral("2"));
    }
    // Built after the first object has ended, so its values can come from the registry alone; the
    // constructor loads them without a call of Load.
    Einstellungen again(reg);
    // By position, in the field order of Values.
    Values expected{0,
                    false,
                    false,
                    2,
                    0x00FF00,
                    0x0000FF,
                    false,
                    true,
                    true,
                    true,
                    QStringLiteral("/home/u/Kanal Projekte")};
    EXPECT_EQ(valuesOf(again), expected);
    // The last import and export live only while the program runs.
    EXPECT_TRUE(again.mstrLastImport.isEmpty());
    EXPECT_TRUE(again.mstrLastHExport().isEmpty());
}

TEST_F(Settings, EndingTheObjectWritesEverythingBack)
{
    {
        // Save is never called here: the end of the block alone must write.
        Einstellungen s(reg);
        s.setCompact(false);
    }
    EXPECT_EQ(stored(QStringLiteral("Compact")), QStringLiteral("0"));
    // Never set in this test: untouched values are written as well, here the default true as "-1".
    EXPECT_EQ(stored(QStringLiteral("NichtErsterStart")), QStringLiteral("-1"));
    // The component settings and the check switches are written with it.
    EXPECT_TRUE(coretest::PrivateRegistry::user().keyExists(
        coretest::userKey(QStringLiteral("Einstellungen\\Berichte"))));
    EXPECT_TRUE(coretest::PrivateRegistry::user().keyExists(
        coretest::userKey(QStringLiteral("Einstellungen\\Haltungsgrafik"))));
    EXPECT_TRUE(coretest::PrivateRegistry::user().keyExists(coretest::userKey(QStringLiteral("Pruefungen"))));
}

TEST_F(Settings, LetsCheckTheirValues)
{
    Einstellungen s(reg);
    struct Row {
        int in;
        int out;
    };
    // 0 to 2 are kept; anything else becomes 1, which is not the first-start default 2. 32767 is
    // the largest number the 16-bit parameter can take.
    for (const Row r : {Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, 1}, Row{-1, 1}, Row{32767, 1}}) {
        s.setDialogPruefung(int16_t(r.in));
        EXPECT_EQ(s.DialogPruefung(), r.out) << r.in;
    }
    // A negative colour yields the default of that colour, 0xFFFF for the background and 0 for the
    // foreground.
    s.setDialogBGErrColor(-5);
    EXPECT_EQ(s.DialogBGErrColor(), 0xFFFF);
    s.setDialogBGErrColor(0x123456);
    EXPECT_EQ(s.DialogBGErrColor(), 0x123456);
    s.setDialogFGErrColor(-5);
    EXPECT_EQ(s.DialogFGErrColor(), 0);
    s.setDialogFGErrColor(0x654321);
    EXPECT_EQ(s.DialogFGErrColor(), 0x654321);
}

TEST_F(Settings, BothExportNamesAreOneMember)
{
    Einstellungen s(reg);
    // Set by one name and read by the other, in both directions: the later set replaces the
    // earlier one, whichever name it used.
    s.setMstrLastSExport(QStringLiteral("export96S"));
    EXPECT_EQ(s.mstrLastHExport(), QStringLiteral("export96S"));
    s.setMstrLastHExport(QStringLiteral("export2006"));
    EXPECT_EQ(s.mstrLastSExport(), QStringLiteral("export2006"));
}

TEST_F(Settings, ComponentSettingsGetTheRegistryObjectAndTheirKeys)
{
    Einstellungen s(reg);
    com::Dispatch grafik(s.HaltungsgrafikEinstellungen());
    com::Dispatch bericht(s.BerichtsEinstellungen());
    // Compares addresses: both components must work on the very registry object handed to the
    // constructor, not on one of their own.
    EXPECT_EQ(grafik.get(QStringLiteral("RegistryObject")).value<QObject*>(), reg.get());
    EXPECT_EQ(bericht.get(QStringLiteral("RegistryObject")).value<QObject*>(), reg.get());
    EXPECT_EQ(grafik.get(QStringLiteral("RegistryKey")).toString(),
              QStringLiteral("Einstellungen\\Haltungsgrafik"));
    EXPECT_EQ(bericht.get(QStringLiteral("RegistryKey")).toString(),
              QStringLiteral("Einstellungen\\Berichte"));
}

TEST_F(Settings, LoadReportsWhatTheComponentsFound)
{
    // The only stored value belongs to the report component, so the true from Load below can come
    // from there alone.
    coretest::PrivateRegistry::user().setString(coretest::userKey(QStringLiteral("Einstellungen\\Berichte")),
                                                QStringLiteral("LogoDatei"),
                                                QStringLiteral("/bilder/logo.png"));
    Einstellungen s(reg);
    EXPECT_TRUE(s.Load());
    EXPECT_EQ(com::Dispatch(s.BerichtsEinstellungen()).get(QStringLiteral("LogoDatei")).toString(),
              QStringLiteral("/bilder/logo.png"));
}

// A component whose settings class cannot be made is reported once; the program's own values and
// the other component are loaded and saved all the same.
TEST_F(Settings, MissingComponentIsReportedAndTheRestWorks)
{
    struct Row {
        const char* classId;
        const char* module;
    };
    for (const Row row : {Row{Einstellungen::HaltungsgrafikClassId, "FqHaltungsgrafik"},
                          Row{Einstellungen::BerichtClassId, "FqBericht"}}) {
        SCOPED_TRACE(row.module);
        coretest::PrivateRegistry fresh;
        // Drops the previous row's box, so that the count of one below belongs to this row.
        boxes.clear();
        store(QStringLiteral("Compact"), QStringLiteral("0"));
        // Must come before the constructor, which is where the component is created and its
        // failure reported.
        com::ClassTable::instance().unregisterClass(QString::fromLatin1(row.classId));
        {
            Einstellungen s(reg);
            ASSERT_EQ(boxes.calls().size(), 1);
            EXPECT_EQ(boxes.calls().at(0).prompt,
                      QStringLiteral("Fehler beim Initialisieren des Moduls ") +
                          QString::fromLatin1(row.module) +
                          QStringLiteral("\r\nActiveX-Komponente kann kein Objekt erstellen"));
            EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbOKOnly);
            EXPECT_TRUE(boxes.calls().at(0).title.isEmpty()); // the program's title
            EXPECT_FALSE(s.Compact());
            EXPECT_EQ(s.DialogPruefung(), 2);
            // Exactly one of the two gets answers null: the one whose class was taken out.
            const bool grafikMissing =
                QString::fromLatin1(row.classId) == QLatin1String(Einstellungen::HaltungsgrafikClassId);
            EXPECT_EQ(s.HaltungsgrafikEinstellungen() == nullptr, grafikMissing);
            EXPECT_EQ(s.BerichtsEinstellungen() == nullptr, !grafikMissing);
            s.setLoeschDialog(true);
            s.Save();
        }
        EXPECT_EQ(stored(QStringLiteral("LoeschDialog")), QStringLiteral("-1"));
        // The key of the component that could still be made. The registry was fresh, so its
        // existence proves that this component was saved.
        const QString other = QString::fromLatin1(row.module) == QLatin1String("FqBericht")
                                  ? QStringLiteral("Einstellungen\\Haltungsgrafik")
                                  : QStringLiteral("Einstellungen\\Berichte");
        EXPECT_TRUE(coretest::PrivateRegistry::user().keyExists(coretest::userKey(other)));
        // The class table is shared by the whole process; the next row and later tests need the
        // removed class again.
        registerCoreClasses();
    }
}

TEST_F(Settings, CheckSwitchesAreOwnedAndSaved)
{
    {
        Einstellungen s(reg);
        ASSERT_NE(s.Prufeinstellungen(), nullptr);
        EXPECT_FALSE(s.Prufeinstellungen()->GetPruefStatus(208));
        s.Prufeinstellungen()->SetPruefStaus(200, false);
    }
    // Read after the block because the switches are written when the settings object ends. They
    // use the text "nein" for off, not the "0" of the other flags, with the check's number as the
    // name.
    EXPECT_EQ(stored(QStringLiteral("200"), QStringLiteral("Pruefungen")), QStringLiteral("nein"));
    Einstellungen again(reg);
    EXPECT_FALSE(again.Prufeinstellungen()->GetPruefStatus(200));
}
