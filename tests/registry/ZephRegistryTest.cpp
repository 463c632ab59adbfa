// ZephRegistry: base keys below the company key, the reader's type and size rules, writing,
// enumeration and deletion through the backend, its dispatch identifiers.
#include "TestEnv.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "registry/RegistryBackend.h"
#include "registry/RegistryStore.h"
#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <atomic>

using registry::DirectoryOverride;
using registry::Hive;
using registry::Store;

namespace {

// Each test drives a ZephRegistry object and compares what it reports with what registry::Store
// holds, so the class is not checked only against itself. The fixture redirects both hives to a
// fresh pair of folders, registers the classes and sets the same base key on the user and the
// machine side. Key names passed to the object are therefore relative to kBase, while names passed
// to a Store must spell out the full path. Most read checks preset the output text, because a read
// may replace it, clear it or leave it alone.
const QString kBase = QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3");

class ZephRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counter lives as long as the process, not the fixture, so each test gets a folder of
        // its own (zeph-1, zeph-2 and so on) and finds no keys left by an earlier one.
        static std::atomic<int> counter{0};
        const QString dir = testenv::makeTempSubdir(QStringLiteral("zeph-%1").arg(++counter));
        // The redirection has to stand before the first store access, otherwise a test would work
        // on the regular settings folders.
        m_override = std::make_unique<DirectoryOverride>(dir + QStringLiteral("/user"),
                                                         dir + QStringLiteral("/machine"));
        // Registering again for each test is intended: CreationFailsWithoutTheBackend takes a
        // class out of the shared table, and no test should depend on which one ran before it.
        registerZephRegistryTools();
        m_reg = com::CreateObjectAs<ZephRegistry>(QStringLiteral("ZephRegistryTools.ZephRegistry"));
        // The setters take only the part below the company key; the getter then returns the full
        // path, so "FQ\7.3" reads back as kBase.
        m_reg->setUserBaseKey(QStringLiteral("FQ\\7.3"));
        m_reg->setAppBaseKey(QStringLiteral("FQ\\7.3"));
    }

    // Direct access to a hive, bypassing ZephRegistry and its base key. Use it to prepare data or
    // to check a result independently.
    Store user() { return Store::forHive(Hive::CurrentUser); }
    Store machine() { return Store::forHive(Hive::LocalMachine); }

    // Declared before m_reg so that it is destroyed after it: members go in reverse order, and the
    // object must not outlive the redirected folders.
    std::unique_ptr<DirectoryOverride> m_override;
    std::shared_ptr<ZephRegistry> m_reg;
};

} // namespace

TEST_F(ZephRegistryTest, BaseKeysLieBelowTheCompanyKey)
{
    // Both sides got the same relative key in SetUp, so the two full paths are equal although they
    // belong to different hives.
    EXPECT_EQ(m_reg->UserBaseKey(), kBase);
    EXPECT_EQ(m_reg->AppBaseKey(), kBase);
    EXPECT_EQ(m_reg->ZephUserBase(), QStringLiteral("SOFTWARE\\zeph GmbH"));
    EXPECT_EQ(m_reg->ZephAppBase(), QStringLiteral("SOFTWARE\\zeph GmbH"));

    // Stored with the full path through the backend and read below with the relative key, which
    // shows that the object puts its base key in front.
    user().setString(kBase + QStringLiteral("\\Einstellungen"), QStringLiteral("Compact"),
                     QStringLiteral("-1"));
    machine().setString(kBase + QStringLiteral("\\Datenbank"), QStringLiteral("Template"),
                        QStringLiteral("/t.fq7"));

    // The preset text makes sure that the first read really assigns its result.
    QString data = QStringLiteral("vorher");
    EXPECT_TRUE(m_reg->UserGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), data));
    EXPECT_EQ(data, QStringLiteral("-1"));
    EXPECT_TRUE(m_reg->AppGetKeyValue(QStringLiteral("Datenbank"), QStringLiteral("Template"), data));
    EXPECT_EQ(data, QStringLiteral("/t.fq7"));
    // Each side reads its own root only.
    EXPECT_FALSE(m_reg->AppGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), data));
    // A failed read clears the output, so "/t.fq7" from the read before must not survive.
    EXPECT_EQ(data, QString());
    EXPECT_FALSE(m_reg->UserGetKeyValue(QStringLiteral("Datenbank"), QStringLiteral("Template"), data));

    // Another client with its own product word.
    m_reg->setUserBaseKey(QStringLiteral("ZephEdit"));
    // Setting a base key replaces the previous one instead of extending it: the result is not
    // kBase followed by "ZephEdit".
    EXPECT_EQ(m_reg->UserBaseKey(), QStringLiteral("SOFTWARE\\zeph GmbH\\ZephEdit"));
}

TEST_F(ZephRegistryTest, ReaderFollowsTheTypeAndSizeRules)
{
    // One row per stored value, with the return value and the text expected afterwards. Return
    // value and text are separate checks, because a read can succeed without touching the text.
    struct Case {
        const char* what;
        std::optional<registry::Value> stored; // nothing: the value is not stored
        bool result;
        QString expected;
    };
    const QString name = QStringLiteral("Wert");
    // The text limit lies between 1023 characters, which are read, and 1024, which fail and clear
    // the output. Numbers come back as "&h" and eight upper-case hex digits: 261 is 256 + 5, hence
    // &h00000105. Three bytes of binary data count as a success but leave the caller's text as it
    // was, whereas 1025 bytes fail and clear it.
    const Case cases[] = {
        {"text of 1023 characters", registry::Value::string(name, QString(1023, QLatin1Char('x'))), true,
         QString(1023, QLatin1Char('x'))},
        {"text of 1024 characters", registry::Value::string(name, QString(1024, QLatin1Char('x'))), false,
         QString()},
        {"text keeps its last character",
         registry::Value::string(name, QStringLiteral("C:\\Projekte\\a.fq7")), true,
         QStringLiteral("C:\\Projekte\\a.fq7")},
        {"empty text", registry::Value::string(name, QString()), true, QString()},
        {"DWORD 4096", registry::Value::number(name, 4096), true, QStringLiteral("&h00001000")},
        {"DWORD 0", registry::Value::number(name, 0), true, QStringLiteral("&h00000000")},
        {"DWORD 261", registry::Value::number(name, 261), true, QStringLiteral("&h00000105")},
        {"DWORD upper-case digits", registry::Value::number(name, 0xABCDEF01u), true,
         QStringLiteral("&hABCDEF01")},
        {"binary leaves the text unchanged", registry::Value::bytes(name, QByteArray("\x01\x02\x03", 3)),
         true, QStringLiteral("unverändert")},
        {"binary larger than the buffer", registry::Value::bytes(name, QByteArray(1025, 'b')), false,
         QString()},
        {"missing value", std::nullopt, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Dropping the key removes the value of the previous row. In the first round there is no
        // such key yet, so deleting a missing key through the store has to pass without an
        // exception.
        user().deleteKey(kBase + QStringLiteral("\\Lesen"));
        // The key exists even when the row stores nothing, so the last row tests a missing value
        // and not a missing key.
        user().createKey(kBase + QStringLiteral("\\Lesen"));
        if (c.stored)
            user().setValue(kBase + QStringLiteral("\\Lesen"), *c.stored);
        // This start value separates the three outcomes: replaced by the stored text, cleared on
        // failure, or left unchanged for binary data.
        QString data = QStringLiteral("unverändert");
        EXPECT_EQ(m_reg->UserGetKeyValue(QStringLiteral("Lesen"), name, data), c.result);
        EXPECT_EQ(data, c.expected);
    }
    // Here the key itself is absent; the outcome is the same as for a missing value.
    QString data = QStringLiteral("alt");
    EXPECT_FALSE(m_reg->UserGetKeyValue(QStringLiteral("Fehlt"), name, data)) << "missing key";
    EXPECT_EQ(data, QString());
}

TEST_F(ZephRegistryTest, UpdateCreatesKeysAndStoresText)
{
    // Neither "Dialoge" nor "frmHaltung" exists yet, so a single update has to create both levels.
    EXPECT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Dialoge\\frmHaltung"), QStringLiteral("Left"),
                                     QStringLiteral("1440")));
    const auto v = user().value(kBase + QStringLiteral("\\Dialoge\\frmHaltung"), QStringLiteral("Left"));
    ASSERT_TRUE(v.has_value());
    // The text looks like a number but must be stored as a string; otherwise it would read back in
    // the &h form.
    EXPECT_EQ(v->type, registry::ValueType::String);
    EXPECT_EQ(v->text, QStringLiteral("1440"));

    QString data;
    // Outer blanks, a slash, an equals sign, an umlaut and a line break, used as value name and as
    // text alike. All of them must survive the way through the store file.
    const QString awkward = QStringLiteral(" Pfad/mit=Zeichen ä\n ");
    EXPECT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), awkward, awkward));
    // Written as "Einstellungen" and read in capitals: key names are matched without regard to
    // case.
    EXPECT_TRUE(m_reg->UserGetKeyValue(QStringLiteral("EINSTELLUNGEN"), awkward, data));
    EXPECT_EQ(data, awkward);

    EXPECT_TRUE(m_reg->AppUpdateKey(QStringLiteral("Datenbank"), QStringLiteral("Template"),
                                    QStringLiteral("/x.fq7")));
    // The machine-side update must land in the machine hive and leave no trace in the user hive.
    EXPECT_TRUE(machine().keyExists(kBase + QStringLiteral("\\Datenbank")));
    EXPECT_FALSE(user().keyExists(kBase + QStringLiteral("\\Datenbank")));
}

TEST_F(ZephRegistryTest, GetNextKeyValueEnumeratesUntilFalse)
{
    const QString key = QStringLiteral("Recent File List");
    // Creates File1 to File4. Order of writing and order of names coincide here, so the comparison
    // below does not tell which of the two the enumeration follows.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(
            m_reg->UserUpdateKey(key, QStringLiteral("File%1").arg(i), QStringLiteral("/p/%1.fq7").arg(i)));

    QStringList seen;
    QString name;
    QString data;
    // The object remembers the position between calls: each True delivers one value, and the False
    // after the fourth ends the loop.
    while (m_reg->UserGetNextKeyValue(key, name, data))
        seen.append(name + QLatin1Char('=') + data);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("File1=/p/1.fq7"), QStringLiteral("File2=/p/2.fq7"),
                                 QStringLiteral("File3=/p/3.fq7"), QStringLiteral("File4=/p/4.fq7")}));
    // The closing False also clears both outputs, so the last pair is not mistaken for another
    // result.
    EXPECT_EQ(name, QString());
    EXPECT_EQ(data, QString());

    // After False the list can be read again.
    ASSERT_TRUE(m_reg->UserGetNextKeyValue(key, name, data));
    EXPECT_EQ(name, QStringLiteral("File1"));
    // Another key starts its own enumeration.
    EXPECT_FALSE(m_reg->UserGetNextKeyValue(QStringLiteral("Fehlt"), name, data));

    // The same key name on the machine side holds one value of its own; the user's File entries
    // must not show up in its enumeration.
    EXPECT_TRUE(m_reg->AppUpdateKey(key, QStringLiteral("Nur"), QStringLiteral("eins")));
    EXPECT_TRUE(m_reg->AppGetNextKeyValue(key, name, data));
    EXPECT_EQ(name + data, QStringLiteral("Nureins"));
    EXPECT_FALSE(m_reg->AppGetNextKeyValue(key, name, data));
}

TEST_F(ZephRegistryTest, DeleteKeyRemovesTheKeyWithItsSubKeys)
{
    // Only the two subkeys receive values; "Dialoge" exists merely as their parent and still has
    // to be deletable as a whole.
    ASSERT_TRUE(
        m_reg->UserUpdateKey(QStringLiteral("Dialoge\\frmA"), QStringLiteral("Top"), QStringLiteral("0")));
    ASSERT_TRUE(
        m_reg->UserUpdateKey(QStringLiteral("Dialoge\\frmB"), QStringLiteral("Top"), QStringLiteral("0")));
    ASSERT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"),
                                     QStringLiteral("0")));

    // Lower case on purpose: deletion finds the key regardless of case, as reading does.
    EXPECT_TRUE(m_reg->UserDeleteKey(QStringLiteral("dialoge")));
    EXPECT_FALSE(user().keyExists(kBase + QStringLiteral("\\Dialoge")));
    EXPECT_TRUE(user().keyExists(kBase + QStringLiteral("\\Einstellungen")));
    // The second attempt finds nothing left to delete and reports that with False instead of an
    // error.
    EXPECT_FALSE(m_reg->UserDeleteKey(QStringLiteral("Dialoge")));

    ASSERT_TRUE(
        m_reg->AppUpdateKey(QStringLiteral("Datenbank"), QStringLiteral("Template"), QStringLiteral("/x")));
    EXPECT_TRUE(m_reg->AppDeleteKey(QStringLiteral("Datenbank")));
    EXPECT_FALSE(machine().keyExists(kBase + QStringLiteral("\\Datenbank")));
}

TEST_F(ZephRegistryTest, WithoutBaseKeyNothingIsTouched)
{
    // Created apart from m_reg, because SetUp has already given that one its base keys.
    auto fresh = com::CreateObjectAs<ZephRegistry>(QString::fromLatin1(ZephRegistry::ClassId));
    EXPECT_EQ(fresh->UserBaseKey(), QString());
    EXPECT_EQ(fresh->AppBaseKey(), QString());
    // This key lies directly at the root of the hive. An object that simply joined an empty base
    // with the relative name would find it, and the delete below would remove it.
    user().setString(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), QStringLiteral("-1"));
    QString name = QStringLiteral("x");
    QString data = QStringLiteral("y");
    // The value exists at the root, yet the read must fail and clear the output.
    EXPECT_FALSE(fresh->UserGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), data));
    EXPECT_EQ(data, QString());
    EXPECT_FALSE(fresh->UserUpdateKey(QStringLiteral("Neu"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(fresh->UserDeleteKey(QStringLiteral("Einstellungen")));
    EXPECT_FALSE(fresh->UserGetNextKeyValue(QStringLiteral("Einstellungen"), name, data));
    EXPECT_FALSE(fresh->AppUpdateKey(QStringLiteral("Neu"), QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(user().keyExists(QStringLiteral("Neu")));
    // Still present, so the refused delete did not reach the root of the hive.
    EXPECT_TRUE(user().keyExists(QStringLiteral("Einstellungen")));
    EXPECT_FALSE(machine().keyExists(QStringLiteral("Neu")));
}

TEST_F(ZephRegistryTest, DamagedFileIsRaisedToTheCaller)
{
    ASSERT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"),
                                     QStringLiteral("0")));
    // The first update made sure that the store file exists; its content is now replaced by text
    // the store cannot read.
    const QString path = registry::storeFilePath(Hive::CurrentUser);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("kaputt");
    f.close();
    QString data;
    try {
        m_reg->UserGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), data);
        // FAIL leaves the test function at once, so the checks after the handler run only if the
        // error was raised.
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        // The store's failure arrives as a COM error: general failure number, the ProgID as
        // source, and the path of the damaged file in the description.
        EXPECT_EQ(e.number(), com::hresult::Fail);
        EXPECT_EQ(e.source(), QStringLiteral("ZephRegistryTools.ZephRegistry"));
        EXPECT_TRUE(e.description().contains(path)) << e.description().toStdString();
    }
    // After the error the damaged file no longer stands at its path, so it has to be created anew
    // for the second half.
    EXPECT_FALSE(QFileInfo::exists(path));
    // The same damage, this time met by a write instead of a read.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{");
    f.close();
    EXPECT_THROW(
        m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), QStringLiteral("1")),
        com::ComError);
    // Only the first call after the damage raises; the same update then succeeds without any
    // repair by the caller.
    EXPECT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"),
                                     QStringLiteral("1")));
}

TEST_F(ZephRegistryTest, WriteThatCannotBeStoredReturnsFalse)
{
    ASSERT_TRUE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"),
                                     QStringLiteral("0")));
    // The first update has left a lock file beside the store file. It must go first, since a
    // directory cannot be created under a name already taken.
    const QString lock = registry::storeFilePath(Hive::CurrentUser) + QStringLiteral(".lock");
    ASSERT_TRUE(QFile::remove(lock));
    ASSERT_TRUE(QDir().mkdir(lock)); // the lock cannot be taken
    // Unlike a damaged file, a lock that cannot be taken is reported by the return value and
    // raises nothing.
    EXPECT_FALSE(m_reg->UserUpdateKey(QStringLiteral("Einstellungen"), QStringLiteral("Compact"),
                                      QStringLiteral("1")));
    EXPECT_FALSE(m_reg->UserDeleteKey(QStringLiteral("Einstellungen")));
    QString data;
    // Reading still works without the lock, and the old text "0" shows that neither the refused
    // update nor the refused delete changed anything.
    EXPECT_TRUE(m_reg->UserGetKeyValue(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), data));
    EXPECT_EQ(data, QStringLiteral("0"));
}

TEST_F(ZephRegistryTest, RegisteredWithItsIdentityAndDispatchIdentifiers)
{
    const auto entry =
        com::ClassTable::instance().find(QStringLiteral("{36c9d4e9-1a0e-11d5-896e-0080ad746e1a}"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->progId, QStringLiteral("ZephRegistryTools.ZephRegistry"));
    EXPECT_TRUE(
        com::ClassTable::instance().contains(QStringLiteral("{1BCD446C-7095-11D0-9C4E-00AA00BDD685}")));

    com::Dispatch d(m_reg.get());
    // Clients may call by number alone, so these pairs are a fixed contract: renumbering a member
    // would break them. Properties lie at 0x6803xxxx, methods at 0x6003xxxx.
    const struct {
        com::DispId id;
        const char* member;
    } table[] = {
        {int32_t(0x68030003u), "AppBaseKey"},          {int32_t(0x68030002u), "UserBaseKey"},
        {int32_t(0x68030001u), "ZephAppBase"},         {int32_t(0x68030000u), "ZephUserBase"},
        {int32_t(0x60030006u), "UserDeleteKey"},       {int32_t(0x60030007u), "UserGetKeyValue"},
        {int32_t(0x60030008u), "UserGetNextKeyValue"}, {int32_t(0x60030009u), "UserUpdateKey"},
        {int32_t(0x6003000Au), "AppDeleteKey"},        {int32_t(0x6003000Bu), "AppGetKeyValue"},
        {int32_t(0x6003000Cu), "AppGetNextKeyValue"},  {int32_t(0x6003000Du), "AppUpdateKey"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(d.nameOfId(row.id), QString::fromLatin1(row.member));
        // The name is looked up in lower case, as late-bound names are not case-sensitive.
        EXPECT_EQ(d.idOfName(QString::fromLatin1(row.member).toLower()), row.id);
    }

    // Late-bound, as a client holding only the dispatch interface calls it.
    d.put(int32_t(0x68030002u), QStringLiteral("Andere\\1.0"));
    EXPECT_EQ(d.get(int32_t(0x68030002u)), QVariant(QStringLiteral("SOFTWARE\\zeph GmbH\\Andere\\1.0")));
    // The argument lists are named variables because call() writes output arguments back into
    // them; the third entry of "read" starts empty and holds the text afterwards.
    QVariantList update{QStringLiteral("K"), QStringLiteral("N"), QStringLiteral("Wert")};
    EXPECT_EQ(d.call(int32_t(0x60030009u), update), QVariant(true));
    QVariantList read{QStringLiteral("K"), QStringLiteral("N"), QString()};
    EXPECT_EQ(d.call(int32_t(0x60030007u), read), QVariant(true));
    EXPECT_EQ(read[2], QVariant(QStringLiteral("Wert")));
    // Key and member name are both given in lower case; value name and text come back in entries 1
    // and 2.
    QVariantList next{QStringLiteral("k"), QString(), QString()};
    EXPECT_EQ(d.call(QStringLiteral("usergetnextkeyvalue"), next), QVariant(true));
    EXPECT_EQ(next[1], QVariant(QStringLiteral("N")));
    EXPECT_EQ(next[2], QVariant(QStringLiteral("Wert")));
}

TEST_F(ZephRegistryTest, CreationFailsWithoutTheBackend)
{
    // Only the backend class is removed. ZephRegistry itself stays registered, so the failure
    // below shows that it needs the backend at the moment of its creation.
    ASSERT_TRUE(
        com::ClassTable::instance().unregisterClass(QString::fromLatin1(registry::RegistryBackend::ClassId)));
    try {
        com::CreateObject(QStringLiteral("ZephRegistryTools.ZephRegistry"));
        // ADD_FAILURE instead of FAIL: the test goes on, so the classes are registered again below
        // in any case.
        ADD_FAILURE() << "created without a backend";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::CannotCreateObject);
        EXPECT_EQ(e.description(), QStringLiteral("ActiveX-Komponente kann kein Objekt erstellen"));
    }
    // Restores the shared class table, and the creation that follows proves that the failure was
    // not permanent.
    registerZephRegistryTools();
    EXPECT_NO_THROW(com::CreateObject(QStringLiteral("ZephRegistryTools.ZephRegistry")));
}
