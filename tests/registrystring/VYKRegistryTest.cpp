// The registry string class VYKRegistry over the settings store: reading and writing text values
// by dispatch identifier, the roots, and what reads as an empty text.
#include "registrystring/VYKRegistry.h"
#include "registrystring/VYKTools.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "registry/RegistryStore.h"
#include "TestEnv.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Values are written and read through an object created from the class table, mostly late-bound by
// dispatch identifier, and compared with what registry::Store holds. Folders gives a test its own
// user and machine directories and has to be set up before the first access; Client registers the
// classes, creates the object and wraps the two calls. Dispatch calls show only the text, so
// checks of the returned status go to the C++ object directly.
const QString kClsid = QStringLiteral("{F00E3727-FAC9-11D1-AAA1-0020AFAAB506}");
const QString kIid = QStringLiteral("{F00E3726-FAC9-11D1-AAA1-0020AFAAB506}");
// Plain ints, the type in which Client passes the root on in its argument lists.
constexpr int HKCU = VYKRegistry::VYK_HKEY_CURRENT_USER;
constexpr int HKLM = VYKRegistry::VYK_HKEY_LOCAL_MACHINE;

// Settings folders of their own for one test.
struct Folders {
    // Members are initialised in the order of declaration, so base must stay ahead of folders,
    // which builds both of its paths from it.
    QString base = testenv::makeTempSubdir(QStringLiteral("vyk/%1").arg(next()));
    registry::DirectoryOverride folders{base + QStringLiteral("/user"), base + QStringLiteral("/machine")};
    static int next()
    {
        // Counts for the whole process: the first test gets vyk/1, the next vyk/2, so no test sees
        // the keys of another.
        static int n = 0;
        return ++n;
    }
};

class Client {
public:
    // Registers on each construction, so a test does not depend on the state in which another one
    // left the class table.
    Client()
    {
        registerVYKTools();
        m_object = com::CreateObject(kClsid, kIid);
    }
    // Reads by identifier 1 and returns the result as text. A missing value and an empty one look
    // alike here; use object() to tell them apart.
    QString get(int hkey, const QString& key, const QString& name)
    {
        return com::Dispatch(m_object).call(1, {hkey, key, name}).toString();
    }
    // Writes by identifier 2 and drops the result, so a failed write goes unnoticed unless it
    // raises. Tests that need the status call setRegString on object().
    void set(int hkey, const QString& key, const QString& name, const QString& value)
    {
        com::Dispatch(m_object).call(2, {hkey, key, name, value});
    }
    // The reference is valid only as long as this Client, which holds the object.
    VYKRegistry& object() { return *qobject_cast<VYKRegistry*>(m_object.get()); }

private:
    com::ObjectPtr m_object;
};

} // namespace

TEST(VYKRegistry, CreatedByClassIdAndProgId)
{
    registerVYKTools();
    EXPECT_TRUE(
        qobject_cast<VYKRegistry*>(com::CreateObject(QStringLiteral("VYKTools.VYKRegistry.1")).get()));
    EXPECT_TRUE(qobject_cast<VYKRegistry*>(com::CreateObject(kClsid, kIid).get()));
    // Without an interface identifier, creation has to work as well.
    const com::ObjectPtr object = com::CreateObject(kClsid);
    com::Dispatch d(object);
    // The numbers 1 and 2 are what Client calls with, so they must belong to reading and writing
    // in this order.
    EXPECT_EQ(d.idOfName(QStringLiteral("GetRegString")), 1);
    EXPECT_EQ(d.idOfName(QStringLiteral("SetRegString")), 2);
    // The object created above is still held here; only the entry in the table goes away.
    unregisterVYKTools();
    EXPECT_FALSE(com::ClassTable::instance().contains(kClsid));
    // Puts the class back into the table, which is shared by the whole process.
    registerVYKTools();
}

TEST(VYKRegistry, WritesThreeNewLevelsAndReadsBack)
{
    Folders f;
    Client c;
    // Below SOFTWARE three levels are new, and one write has to create them all; the next check
    // looks at the middle one.
    c.set(HKCU, QStringLiteral("SOFTWARE\\Neu\\Zwei\\Drei"), QStringLiteral("Pfad"),
          QStringLiteral("C:\\Daten äöü"));
    EXPECT_TRUE(registry::Store::forHive(registry::Hive::CurrentUser)
                    .keyExists(QStringLiteral("SOFTWARE\\Neu\\Zwei")));
    // Key and value name are both found regardless of case, while the text comes back exactly as
    // written.
    EXPECT_EQ(c.get(HKCU, QStringLiteral("software\\neu\\zwei\\drei"), QStringLiteral("PFAD")),
              QStringLiteral("C:\\Daten äöü"));
    EXPECT_EQ(c.object().setRegString(HKLM, QStringLiteral("SOFTWARE\\Maschine"), QStringLiteral("Wert"),
                                      QStringLiteral("1")),
              VYKRegistry::StatusOk);
    EXPECT_EQ(c.get(HKLM, QStringLiteral("SOFTWARE\\Maschine"), QStringLiteral("Wert")), QStringLiteral("1"));
    // The value was written to the machine root, so the same path below the user root must stay
    // empty.
    EXPECT_EQ(c.get(HKCU, QStringLiteral("SOFTWARE\\Maschine"), QStringLiteral("Wert")), QString());
}

TEST(VYKRegistry, EmptyValueNameIsTheDefaultValue)
{
    Folders f;
    Client c;
    c.set(HKCU, QStringLiteral("SOFTWARE\\Standard"), QString(), QStringLiteral("Vorgabe"));
    // Looks into the store itself, to show that the text lies under the empty name and not under
    // some substitute.
    const auto value = registry::Store::forHive(registry::Hive::CurrentUser)
                           .value(QStringLiteral("SOFTWARE\\Standard"), QString());
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text, QStringLiteral("Vorgabe"));
    EXPECT_EQ(c.get(HKCU, QStringLiteral("SOFTWARE\\Standard"), QString()), QStringLiteral("Vorgabe"));
}

TEST(VYKRegistry, WhatReadsAsAnEmptyText)
{
    Folders f;
    auto store = registry::Store::forHive(registry::Hive::CurrentUser);
    // Written through the store, because the class under test writes text only and could not
    // produce a number.
    store.setDWord(QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Anzahl"), 5);
    store.setString(QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Leer"), QString());
    Client c;
    struct {
        int hkey;
        QString key;
        QString name;
    } cases[] = {
        {HKCU, QStringLiteral("SOFTWARE\\Fehlt"), QStringLiteral("Wert")},    // no such key
        {HKCU, QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Fehlt")},  // no such value
        {HKCU, QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Anzahl")}, // a number
        {HKCU, QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Leer")},   // an empty text
        {VYKRegistry::VYK_HKEY_CLASSES_ROOT, QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Leer")},
        {VYKRegistry::VYK_HKEY_USERS, QString(), QString()},
        {VYKRegistry::VYK_HKEY_PERFORMANCE_DATA, QString(), QString()},
        {12345, QStringLiteral("SOFTWARE\\Zahlen"), QStringLiteral("Anzahl")},
    };
    // Each row is read twice: late-bound, where the result is always an empty text, and directly,
    // where the status and the effect on the output show.
    for (const auto& k : cases) {
        EXPECT_EQ(c.get(k.hkey, k.key, k.name), QString())
            << k.key.toStdString() << "/" << k.name.toStdString();
        // Status is OK in all rows, even for an unknown root such as 12345, so only this preset
        // text reveals whether something was read.
        QString untouched = QStringLiteral("bleibt");
        EXPECT_EQ(c.object().getRegString(k.hkey, k.key, k.name, untouched), VYKRegistry::StatusOk);
        // Only the stored empty text below HKCU overwrites the output. The row for the classes
        // root uses the name "Leer" too, hence the additional check of the root.
        EXPECT_EQ(untouched,
                  k.name == QLatin1String("Leer") && k.hkey == HKCU ? QString() : QStringLiteral("bleibt"));
    }
}

TEST(VYKRegistry, RootHandlesAsTheyStand)
{
    Folders f;
    Client c;
    // The raw handle 0x80000001 does not fit a signed 32-bit int and becomes negative
    // (-2147483647). It must still be recognised as the user root, as the read through HKCU shows.
    c.set(int(0x80000001u), QStringLiteral("SOFTWARE\\Griff"), QStringLiteral("Wert"), QStringLiteral("a"));
    EXPECT_EQ(c.get(HKCU, QStringLiteral("SOFTWARE\\Griff"), QStringLiteral("Wert")), QStringLiteral("a"));
    // 0x80000002 is the machine root, where nothing was written.
    EXPECT_EQ(c.get(int(0x80000002u), QStringLiteral("SOFTWARE\\Griff"), QStringLiteral("Wert")), QString());
}

TEST(VYKRegistry, AKeyThatCannotBeWrittenGivesSFalseAndRaisesNothing)
{
    Folders f;
    // The machine-wide folder lies below a file, so its store cannot be written.
    const QString file = QDir(f.base).filePath(QStringLiteral("datei"));
    // Opening the temporary QFile creates an empty file, which is closed again at the end of the
    // statement.
    QFile(file).open(QIODevice::WriteOnly);
    // Replaces the machine folder that Folders has set. No directory can be created below a
    // regular file, so each write there must fail.
    registry::setMachineDirectory(file + QStringLiteral("/machine"));
    Client c;
    EXPECT_EQ(c.object().setRegString(HKLM, QStringLiteral("SOFTWARE\\Gesperrt"), QStringLiteral("Wert"),
                                      QStringLiteral("x")),
              VYKRegistry::StatusFalse);
    // The late-bound way must stay silent too: a failed write is not turned into an exception.
    EXPECT_NO_THROW(
        c.set(HKLM, QStringLiteral("SOFTWARE\\Gesperrt"), QStringLiteral("Wert"), QStringLiteral("x")));
    // Reading from the unusable folder gives an empty text and does not raise either.
    EXPECT_EQ(c.get(HKLM, QStringLiteral("SOFTWARE\\Gesperrt"), QStringLiteral("Wert")), QString());
    // These roots refuse writing whatever the state of the folders; 99 stands for a number that is
    // no root at all.
    for (int hkey : {int(VYKRegistry::VYK_HKEY_CLASSES_ROOT), int(VYKRegistry::VYK_HKEY_USERS), 99})
        EXPECT_EQ(c.object().setRegString(hkey, QStringLiteral("SOFTWARE\\X"), QStringLiteral("Wert"),
                                          QStringLiteral("x")),
                  VYKRegistry::StatusFalse);
}

TEST(VYKRegistry, LongValuesAreReadWhole)
{
    Folders f;
    Client c;
    // Long enough to show a text cut off on the way, since the whole string is compared.
    const QString text(1000, QLatin1Char('x'));
    c.set(HKCU, QStringLiteral("SOFTWARE\\Lang"), QStringLiteral("Wert"), text);
    EXPECT_EQ(c.get(HKCU, QStringLiteral("SOFTWARE\\Lang"), QStringLiteral("Wert")), text);
}
