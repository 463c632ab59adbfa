// The settings store: names that other formats would mangle, case rules, enumeration, delete,
// concurrent writers in two processes, a writer killed in the middle, damaged files.
#include "TestEnv.h"

#include "registry/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <atomic>

using registry::DamagedFileError;
using registry::DirectoryOverride;
using registry::Hive;
using registry::Store;
using registry::StoreError;
using registry::Value;
using registry::ValueType;

namespace {

// Each test gets folders of its own for both roots.
class StoreTest : public ::testing::Test {
protected:
    // The base folder must exist before the override is built from its paths. The user and machine
    // folders are only named here, so a test that places a store file by hand calls mkpath first.
    void SetUp() override
    {
        // The static counter lives as long as the process, so a test that runs again gets a new
        // folder. The first test to run ends in "-1", as the increment comes before the use.
        static std::atomic<int> counter{0};
        const QString name =
            QStringLiteral("store-%1-%2")
                .arg(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .arg(++counter);
        m_base = testenv::makeTempSubdir(name);
        m_userDir = m_base + QStringLiteral("/user");
        m_machineDir = m_base + QStringLiteral("/machine");
        m_override = std::make_unique<DirectoryOverride>(m_userDir, m_machineDir);
    }
    void TearDown() override
    {
        // The overrides go in the reverse order of their creation, as the one made by reopened()
        // was set on top of the one from SetUp().
        m_reopened.reset();
        m_override.reset();
    }

    // Each call asks forHive() for a new Store, so the root is looked up under the override in
    // force at that moment and no test holds on to an older object.
    Store user() { return Store::forHive(Hive::CurrentUser); }
    Store machine() { return Store::forHive(Hive::LocalMachine); }

    // The store file of a root, read by a store that has never seen it (so from the file alone).
    Store reopened(Hive hive, const QString& copyName)
    {
        // After this call user() and machine() also work under the copy folder until TearDown(),
        // so tests call it once, after their last write. Both roots can share the folder because
        // their file names differ.
        const QString dir = m_base + QLatin1Char('/') + copyName;
        QDir().mkpath(dir);
        const QString file = QFileInfo(registry::storeFilePath(hive)).fileName();
        // The source path has to be taken before the new override exists, because afterwards
        // storeFilePath() would name the copy itself. QFile::copy does not overwrite, so a second
        // call with the same copyName would fail here. It is EXPECT because the ASSERT macros
        // return without a value and do not compile in a function that returns one.
        EXPECT_TRUE(QFile::copy(registry::storeFilePath(hive), dir + QLatin1Char('/') + file));
        m_reopened = std::make_unique<DirectoryOverride>(dir, dir);
        return Store::forHive(hive);
    }

    // Starts the helper program on the machine root of this test. The child inherits the
    // environment, with only FQ_REGISTRY_DIR replaced, which is why the tests with a second
    // process look at machine() and not at user(). The arguments are a command word followed by
    // its operands.
    QProcess* startWriter(const QStringList& args)
    {
        auto* p = new QProcess();
        // The fixture owns the process and callers only borrow the pointer. If an ASSERT leaves a
        // test early, the QProcess destructor still kills a running child and waits for its end.
        m_processes.emplace_back(p);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FQ_REGISTRY_DIR"), m_machineDir);
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(REGISTRY_WRITER), args);
        // Failing to start within ten seconds is recorded here, but the pointer is returned all
        // the same. The caller's own wait then fails and ends the test.
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    QString m_base;
    QString m_userDir;
    QString m_machineDir;
    std::unique_ptr<DirectoryOverride> m_override;
    std::unique_ptr<DirectoryOverride> m_reopened;
    // Declared last and so destroyed first. This happens after TearDown(), when the overrides are
    // already gone.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// Hidden files are included so that a leftover temporary file with a leading dot would be noticed.
// Sorting by name lets callers compare the whole list with a fixed one.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST_F(StoreTest, AwkwardNamesSurviveTheFile)
{
    struct Case {
        const char* what;
        QString name; // used as key name (when not empty), value name and part of the data
    };
    // Only the backslash separates keys, so "Dialoge/frmHaltung" has to stay one key name. The
    // order of the cases matters as well, because the sub key check at the end expects it.
    const Case cases[] = {
        {"blank at the start", QStringLiteral(" Anfang")},
        {"blank at the end", QStringLiteral("Ende ")},
        {"blanks at both ends", QStringLiteral("  beide  ")},
        {"slash", QStringLiteral("Dialoge/frmHaltung")},
        {"umlaut", QStringLiteral("Größe ä")},
        {"equals sign", QStringLiteral("a=b")},
        {"line break", QStringLiteral("Zeile1\nZeile2")},
        {"brackets and semicolon", QStringLiteral("[Abschnitt];#")},
        {"quote and backslash-free JSON specials", QStringLiteral("\"zitiert\"\t{}")},
        {"empty value name", QString()},
    };
    for (const Case& c : cases) {
        // An empty name cannot serve as a key, since empty path parts are dropped and the values
        // would land in "Namen" itself. That case uses the key "leer" and keeps the empty string
        // as value name only.
        const QString key =
            c.name.isEmpty() ? QStringLiteral("Namen\\leer") : QStringLiteral("Namen\\") + c.name;
        // The data ends in a blank and a line break in every case, so trimming or line end
        // conversion would show even where the name is harmless.
        user().setString(key, c.name, QStringLiteral("Text ") + c.name + QStringLiteral(" \r\n"));
        user().setDWord(key, c.name + QStringLiteral("#zahl"), 4096);
        // The length 4 is needed because the data begins with a zero byte; without it QByteArray
        // would stop there and be empty.
        user().setBinary(key, c.name + QStringLiteral("#bytes"), QByteArray("\x00\xff\n=", 4));
    }
    Store fromFile = reopened(Hive::CurrentUser, QStringLiteral("copy"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString key =
            c.name.isEmpty() ? QStringLiteral("Namen\\leer") : QStringLiteral("Namen\\") + c.name;
        // The same key expression as in the writing loop is used, so both have to be changed
        // together.
        const auto text = fromFile.value(key, c.name);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->name, c.name);
        EXPECT_EQ(text->type, ValueType::String);
        EXPECT_EQ(text->text, QStringLiteral("Text ") + c.name + QStringLiteral(" \r\n"));
        const auto number = fromFile.value(key, c.name + QStringLiteral("#zahl"));
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->type, ValueType::DWord);
        EXPECT_EQ(number->dword, 4096u);
        const auto bytes = fromFile.value(key, c.name + QStringLiteral("#bytes"));
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(bytes->type, ValueType::Binary);
        EXPECT_EQ(bytes->binary, QByteArray("\x00\xff\n=", 4));
        // The path has to come back character for character, blanks and line breaks included,
        // which shows that no name was altered or split on its way through the file.
        EXPECT_EQ(fromFile.storedKeyPath(key), key);
    }
    QStringList expectedKeys;
    for (const Case& c : cases)
        expectedKeys.append(c.name.isEmpty() ? QStringLiteral("leer") : c.name);
    // Ten cases must give exactly ten sub keys in the order of writing. A name split at a slash or
    // merged with another would change the list.
    EXPECT_EQ(fromFile.subKeyNames(QStringLiteral("Namen")), expectedKeys);
}

TEST_F(StoreTest, LookupIgnoresCaseAndKeepsTheStoredSpelling)
{
    user().setString(QStringLiteral("Software\\Zeph\\Äpfel ΣΊΣΥΦΟΣ"), QStringLiteral("Größe"),
                     QStringLiteral("1"));

    // The key path matches in spite of its other spelling, as the next lookup proves with the same
    // path. The miss here therefore comes from the value name alone.
    const auto v = user().value(QStringLiteral("SOFTWARE\\zeph\\äPFEL σίσυφος"), QStringLiteral("GRÖSSE"));
    EXPECT_FALSE(v.has_value()) << "ß and SS are different names, as in the registry";
    const auto w = user().value(QStringLiteral("SOFTWARE\\zeph\\äPFEL σίσυφος"), QStringLiteral("gRÖße"));
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->name, QStringLiteral("Größe"));
    // This path ends in the ordinary small sigma, the ones above in the final form. Both have to
    // match the stored capital sigma, so simple lower casing of the two sides would not be enough.
    EXPECT_EQ(user().storedKeyPath(QStringLiteral("software\\ZEPH\\äpfel σίσυφοσ")),
              QStringLiteral("Software\\Zeph\\Äpfel ΣΊΣΥΦΟΣ"));

    // Writing in another spelling replaces the value and keeps the first spelling of keys and value.
    user().setString(QStringLiteral("SOFTWARE\\ZEPH\\ÄPFEL σίσυφος"), QStringLiteral("GRÖßE"),
                     QStringLiteral("2"));
    const auto values = user().values(QStringLiteral("software\\zeph\\äpfel ΣΊΣΥΦΟΣ"));
    ASSERT_TRUE(values.has_value());
    // A size of one shows that the second write found the first value and did not add a neighbour
    // that differs only in case.
    ASSERT_EQ(values->size(), 1);
    EXPECT_EQ(values->at(0), Value::string(QStringLiteral("Größe"), QStringLiteral("2")));
    EXPECT_EQ(user().subKeyNames(QStringLiteral("software\\zeph")),
              QStringList{QStringLiteral("Äpfel ΣΊΣΥΦΟΣ")});

    // Empty parts of a path are ignored.
    EXPECT_TRUE(user().keyExists(QStringLiteral("\\Software\\\\Zeph\\")));
    // With no parts left the path names the root, which counts as existing.
    EXPECT_TRUE(user().keyExists(QString()));
}

TEST_F(StoreTest, EnumeratesKeysAndValuesInStoredOrder)
{
    const QString key = QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3");
    user().setString(key + QStringLiteral("\\Recent File List"), QStringLiteral("File2"),
                     QStringLiteral("b"));
    user().setString(key + QStringLiteral("\\Recent File List"), QStringLiteral("File1"),
                     QStringLiteral("a"));
    user().setDWord(key + QStringLiteral("\\Recent File List"), QStringLiteral("Anzahl"), 2);
    // One call creates both levels: "Einstellungen" appears on the way to "Berichte". The listing
    // below shows only the direct child.
    user().createKey(key + QStringLiteral("\\Einstellungen\\Berichte"));
    user().createKey(key + QStringLiteral("\\Dialoge"));
    // Both the key and the value are spelled differently here. The write must change the data of
    // "File2" to "c" while the value keeps its name and its first place in the list.
    user().setString(key + QStringLiteral("\\recent file list"), QStringLiteral("FILE2"),
                     QStringLiteral("c"));

    EXPECT_EQ(user().subKeyNames(key),
              (QStringList{QStringLiteral("Recent File List"), QStringLiteral("Einstellungen"),
                           QStringLiteral("Dialoge")}));
    // An existing key without sub keys gives an empty list, a missing key gives nullopt. Callers
    // can tell the two apart, so the results must not be merged.
    EXPECT_EQ(user().subKeyNames(key + QStringLiteral("\\Dialoge")), QStringList());
    EXPECT_EQ(user().subKeyNames(key + QStringLiteral("\\Fehlt")), std::nullopt);
    EXPECT_EQ(user().values(key + QStringLiteral("\\Fehlt")), std::nullopt);
    const auto values = user().values(key + QStringLiteral("\\Recent File List"));
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(*values, (QList<Value>{Value::string(QStringLiteral("File2"), QStringLiteral("c")),
                                     Value::string(QStringLiteral("File1"), QStringLiteral("a")),
                                     Value::number(QStringLiteral("Anzahl"), 2)}));
    // The roots are separate files.
    EXPECT_FALSE(machine().keyExists(key));
    EXPECT_TRUE(QFileInfo::exists(m_userDir + QStringLiteral("/HKEY_CURRENT_USER.json")));
    // Asking the machine root for a key just before must not have created its file; a read leaves
    // an absent store absent.
    EXPECT_FALSE(QFileInfo::exists(m_machineDir + QStringLiteral("/HKEY_LOCAL_MACHINE.json")));
}

TEST_F(StoreTest, AKeyWithManyValuesAndSubKeysReadsBackRight)
{
    // Written as a file in one go (as another program's writes would leave it), then read, looked up
    // in any spelling, changed and deleted in the middle, and read again from the file alone.
    const int count = 5000;
    QJsonArray values;
    QJsonArray keys;
    // Even numbers become REG_DWORD and odd ones REG_SZ: i = 10 gives "Wert Ä10" with the number
    // 10, i = 11 gives "Wert Ä11" with "Text 11". expected() below repeats this rule and has to
    // follow any change here.
    for (int i = 0; i < count; ++i) {
        values.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("Wert Ä%1").arg(i)},
            {QStringLiteral("type"), i % 2 ? QStringLiteral("REG_SZ") : QStringLiteral("REG_DWORD")},
            {QStringLiteral("data"),
             i % 2 ? QJsonValue(QStringLiteral("Text %1").arg(i)) : QJsonValue(double(i))}});
        keys.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Schlüssel %1").arg(i)},
                                {QStringLiteral("values"), QJsonArray()},
                                {QStringLiteral("keys"), QJsonArray()}});
    }
    const QJsonObject big{{QStringLiteral("name"), QStringLiteral("Viele")},
                          {QStringLiteral("values"), values},
                          {QStringLiteral("keys"), keys}};
    // This spells out the file layout by hand: a header with format, version and hive, then a
    // nameless root whose nodes each hold a name, values and keys. A change of the layout in the
    // store has to be made here too.
    const QJsonObject top{{QStringLiteral("format"), QStringLiteral("fq-registry")},
                          {QStringLiteral("version"), 1},
                          {QStringLiteral("hive"), QStringLiteral("HKEY_CURRENT_USER")},
                          {QStringLiteral("root"), QJsonObject{{QStringLiteral("name"), QString()},
                                                               {QStringLiteral("values"), QJsonArray()},
                                                               {QStringLiteral("keys"), QJsonArray{big}}}}};
    QDir().mkpath(m_userDir);
    {
        // The inner block closes the file, and so flushes it, before the store reads it for the
        // first time.
        QFile f(registry::storeFilePath(Hive::CurrentUser));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(top).toJson());
    }
    auto expected = [](int i) {
        return i % 2 ? Value::string(QStringLiteral("Wert Ä%1").arg(i), QStringLiteral("Text %1").arg(i))
                     : Value::number(QStringLiteral("Wert Ä%1").arg(i), uint32_t(i));
    };
    // Compares the whole key with the numbers that should be left. It checks the lists in stored
    // order first and then looks up each name singly, including the deleted ones. An ASSERT in
    // here leaves only the lambda, so the test itself goes on.
    auto checkAll = [&](Store store, const QSet<int>& gone) {
        const auto all = store.values(QStringLiteral("viele"));
        ASSERT_TRUE(all.has_value());
        QList<Value> wanted;
        QStringList keyNames;
        for (int i = 0; i < count; ++i) {
            if (gone.contains(i))
                continue;
            wanted.append(expected(i));
            keyNames.append(QStringLiteral("Schlüssel %1").arg(i));
        }
        EXPECT_EQ(*all, wanted);
        EXPECT_EQ(store.subKeyNames(QStringLiteral("VIELE")), keyNames);
        for (int i = 0; i < count; ++i) {
            // The lookups use other spellings than the file, so each of them depends on the case
            // rule and not on an exact match.
            const auto v = store.value(QStringLiteral("VIELE"), QStringLiteral("wert ä%1").arg(i));
            const bool present = store.keyExists(QStringLiteral("Viele\\SCHLÜSSEL %1").arg(i));
            if (gone.contains(i)) {
                EXPECT_FALSE(v.has_value()) << i;
                EXPECT_FALSE(present) << i;
            } else {
                ASSERT_TRUE(v.has_value()) << i;
                EXPECT_EQ(*v, expected(i)) << i;
                EXPECT_TRUE(present) << i;
            }
        }
    };
    checkAll(user(), {});
    // One entry from the middle and then the very first are removed. Every later entry moves
    // forward in the list, so the check after this shows that each remaining name still finds its
    // own data and not that of a neighbour.
    ASSERT_TRUE(user().deleteValue(QStringLiteral("Viele"), QStringLiteral("WERT ä10")));
    ASSERT_TRUE(user().deleteKey(QStringLiteral("Viele\\schlüssel 10")));
    ASSERT_TRUE(user().deleteValue(QStringLiteral("Viele"), QStringLiteral("Wert Ä0")));
    ASSERT_TRUE(user().deleteKey(QStringLiteral("Viele\\Schlüssel 0")));
    checkAll(user(), {0, 10});
    // a value written in another spelling replaces the stored one and keeps its name
    user().setDWord(QStringLiteral("viele"), QStringLiteral("WERT Ä4998"), 7);
    EXPECT_EQ(*user().value(QStringLiteral("Viele"), QStringLiteral("wert ä4998")),
              Value::number(QStringLiteral("Wert Ä4998"), 7));
    // The number goes back to 4998 because checkAll() expects each even value to equal its index.
    user().setDWord(QStringLiteral("viele"), QStringLiteral("WERT Ä4998"), 4998);
    checkAll(reopened(Hive::CurrentUser, QStringLiteral("copy")), {0, 10});
}

TEST_F(StoreTest, DeletesKeysWithSubKeysAndValues)
{
    user().setString(QStringLiteral("A\\B\\C"), QStringLiteral("x"), QStringLiteral("1"));
    user().setString(QStringLiteral("A\\B"), QStringLiteral("y"), QStringLiteral("2"));
    user().setString(QStringLiteral("A\\D"), QStringLiteral("z"), QStringLiteral("3"));
    user().setString(QStringLiteral("A"), QStringLiteral("w"), QStringLiteral("4"));

    // "B" still has the sub key "C" and a value of its own. Both go with it in a single call,
    // while the sibling "D" stays.
    EXPECT_TRUE(user().deleteKey(QStringLiteral("a\\b")));
    EXPECT_FALSE(user().keyExists(QStringLiteral("A\\B")));
    EXPECT_FALSE(user().keyExists(QStringLiteral("A\\B\\C")));
    EXPECT_TRUE(user().keyExists(QStringLiteral("A\\D")));
    // Deleting what is not there is no error but returns false, whether the key was removed before
    // or never existed.
    EXPECT_FALSE(user().deleteKey(QStringLiteral("A\\B")));
    EXPECT_FALSE(user().deleteKey(QStringLiteral("X\\Y")));
    EXPECT_FALSE(user().deleteKey(QString())) << "the root stays";

    EXPECT_TRUE(user().deleteValue(QStringLiteral("A"), QStringLiteral("W")));
    EXPECT_FALSE(user().deleteValue(QStringLiteral("A"), QStringLiteral("w")));
    EXPECT_FALSE(user().deleteValue(QStringLiteral("Fehlt"), QStringLiteral("w")));
    // Removing the last value leaves the key in place, so the result is an empty list and not
    // nullopt.
    EXPECT_EQ(user().values(QStringLiteral("A")), QList<Value>());

    // The checks so far asked the store in use; these repeat the outcome from a copy of the file,
    // to show that the deletions were written.
    Store fromFile = reopened(Hive::CurrentUser, QStringLiteral("copy"));
    EXPECT_EQ(fromFile.subKeyNames(QStringLiteral("A")), QStringList{QStringLiteral("D")});
    EXPECT_EQ(fromFile.value(QStringLiteral("A\\D"), QStringLiteral("z"))->text, QStringLiteral("3"));
}

TEST_F(StoreTest, ReadsSeeWhatAnotherProcessWrote)
{
    machine().setString(QStringLiteral("Datenbank"), QStringLiteral("Template"), QStringLiteral("/alt.fq7"));
    // Reading before the other process writes matters: this process has now seen the old content,
    // and the later read must not answer from it.
    EXPECT_EQ(machine().value(QStringLiteral("Datenbank"), QStringLiteral("Template"))->text,
              QStringLiteral("/alt.fq7"));
    // The writer uses another spelling for key and value, so the test also covers that the name
    // stored first survives a write from a different process.
    QProcess* p = startWriter({QStringLiteral("set"), QStringLiteral("DATENBANK"), QStringLiteral("template"),
                               QStringLiteral("/neu.fq7")});
    ASSERT_TRUE(p->waitForFinished(30000));
    ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    const auto v = machine().value(QStringLiteral("Datenbank"), QStringLiteral("Template"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->text, QStringLiteral("/neu.fq7"));
    EXPECT_EQ(v->name, QStringLiteral("Template"));
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const QString key = QStringLiteral("Gleichzeitig");
    // Each writer stores 500 values named by its letter and a running number, from A0 to A499 and
    // B0 to B499, with the number as text. Both start on a key that does not exist yet, so its
    // creation is contested as well.
    QProcess* a = startWriter({QStringLiteral("write"), key, QStringLiteral("A"), QStringLiteral("500")});
    QProcess* b = startWriter({QStringLiteral("write"), key, QStringLiteral("B"), QStringLiteral("500")});
    ASSERT_TRUE(a->waitForFinished(240000));
    ASSERT_TRUE(b->waitForFinished(240000));
    ASSERT_EQ(a->exitCode(), 0) << a->readAllStandardError().toStdString();
    ASSERT_EQ(b->exitCode(), 0) << b->readAllStandardError().toStdString();

    const auto values = machine().values(key);
    ASSERT_TRUE(values.has_value());
    // Two times 500 values must be there. If one process wrote back content it had read before the
    // other's change, values would be missing.
    ASSERT_EQ(values->size(), 1000);
    // The order in which the two processes interleave is not fixed, so the names are collected in
    // a set and not compared as a list.
    QSet<QString> names;
    for (const Value& v : *values)
        names.insert(v.name);
    for (int i = 0; i < 500; ++i) {
        EXPECT_TRUE(names.contains(QStringLiteral("A%1").arg(i))) << i;
        EXPECT_TRUE(names.contains(QStringLiteral("B%1").arg(i))) << i;
    }
    EXPECT_EQ(machine().value(key, QStringLiteral("B499"))->text, QStringLiteral("499"));
    // The exact list shows that no temporary file is left over. The lock file itself stays between
    // writes.
    EXPECT_EQ(filesIn(m_machineDir), (QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.json"),
                                                  QStringLiteral("HKEY_LOCAL_MACHINE.json.lock")}));
}

TEST_F(StoreTest, WriterKilledBeforeTheRenameLeavesThePreviousFile)
{
    machine().setString(QStringLiteral("Datenbank"), QStringLiteral("Template"),
                        QStringLiteral("/vorher.fq7"));
    QFile file(m_machineDir + QStringLiteral("/HKEY_LOCAL_MACHINE.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are kept for comparison, as equal values alone would not show that the file was
    // left untouched.
    const QByteArray before = file.readAll();
    file.close();

    QProcess* p = startWriter({QStringLiteral("crash"), QStringLiteral("Datenbank"),
                               QStringLiteral("Template"), QStringLiteral("/nachher.fq7")});
    // The writer reports "partial" once it has reached the point of the kill. Waiting for that
    // line, and not for a fixed time, makes the moment certain.
    ASSERT_TRUE(p->waitForReadyRead(30000));
    ASSERT_EQ(p->readLine().trimmed(), QByteArray("partial"));
    // The folder has to be listed before the kill, while the writer still stands in the middle of
    // its write.
    const QStringList during = filesIn(m_machineDir);
    p->kill(); // SIGKILL while it holds the lock with half a temporary file written
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::CrashExit);

    // The three files are the store, its lock and the unfinished temporary file. With fewer the
    // kill would have come at the wrong moment and the test would prove nothing.
    EXPECT_EQ(during.size(), 3) << during.join(QLatin1Char(' ')).toStdString();
    // The file is opened again by its path, so a replacement renamed over it would be seen here.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    const auto v = machine().value(QStringLiteral("Datenbank"), QStringLiteral("Template"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->text, QStringLiteral("/vorher.fq7"));

    // The lock died with the writer; the next writer goes on and clears what it left.
    machine().setString(QStringLiteral("Datenbank"), QStringLiteral("Zweiter"), QStringLiteral("ja"));
    EXPECT_EQ(machine().value(QStringLiteral("Datenbank"), QStringLiteral("Template"))->text,
              QStringLiteral("/vorher.fq7"));
    EXPECT_EQ(filesIn(m_machineDir), (QStringList{QStringLiteral("HKEY_LOCAL_MACHINE.json"),
                                                  QStringLiteral("HKEY_LOCAL_MACHINE.json.lock")}));
}

TEST_F(StoreTest, DamagedFileIsReportedAndKeptAside)
{
    // A real write supplies the valid bytes from which the cut off case is made.
    user().setString(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), QStringLiteral("-1"));
    const QString path = registry::storeFilePath(Hive::CurrentUser);
    QFile good(path);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray valid = good.readAll();
    good.close();

    struct Case {
        const char* what;
        QByteArray content;
        bool viaWrite; // found by a write instead of a read
    };
    // The number -1 fails because a REG_DWORD is unsigned. Among the three values only "Größe" and
    // "gRÖßE" clash, since "GRÖSSE" counts as a different name. The empty file is a case of its
    // own: a file with no bytes is damaged, while a file that does not exist is an empty root.
    const Case cases[] = {
        {"no JSON at all", QByteArray("[Einstellungen]\nCompact=-1\n"), false},
        {"cut off in the middle", valid.left(valid.size() / 2), false},
        {"empty file", QByteArray(), true},
        {"JSON of another structure",
         QByteArray("{\"format\":\"fq-registry\",\"version\":1,\"root\":{\"name\":\"\","
                    "\"values\":[{\"name\":\"x\",\"type\":\"REG_DWORD\",\"data\":-1}],"
                    "\"keys\":[]}}"),
         true},
        {"two keys of one name",
         QByteArray("{\"format\":\"fq-registry\",\"version\":1,\"root\":{\"name\":\"\","
                    "\"values\":[],\"keys\":[{\"name\":\"A\",\"values\":[],\"keys\":[]},"
                    "{\"name\":\"a\",\"values\":[],\"keys\":[]}]}}"),
         false},
        {"two values of one name",
         QByteArray("{\"format\":\"fq-registry\",\"version\":1,\"root\":{\"name\":\"\","
                    "\"values\":[{\"name\":\"Größe\",\"type\":\"REG_SZ\",\"data\":\"1\"},"
                    "{\"name\":\"GRÖSSE\",\"type\":\"REG_SZ\",\"data\":\"2\"},"
                    "{\"name\":\"gRÖßE\",\"type\":\"REG_SZ\",\"data\":\"3\"}],\"keys\":[]}}"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files set aside by the previous case are removed first, so each case starts without an
        // older ".damaged-" file.
        for (const QString& f : filesIn(m_userDir))
            if (f.contains(QLatin1String(".damaged-")))
                QFile::remove(m_userDir + QLatin1Char('/') + f);
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write(c.content);
        damaged.close();

        try {
            if (c.viaWrite)
                user().setString(QStringLiteral("Einstellungen"), QStringLiteral("Neu"), QStringLiteral("1"));
            else
                user().value(QStringLiteral("Einstellungen"), QStringLiteral("Compact"));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (const DamagedFileError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_TRUE(e.movedTo().startsWith(path + QStringLiteral(".damaged-")))
                << e.movedTo().toStdString();
            EXPECT_TRUE(e.message().contains(path));
            EXPECT_TRUE(e.message().contains(e.movedTo()));
            // The content set aside must equal the damaged bytes exactly, as it is all the user
            // has left to recover settings from.
            QFile kept(e.movedTo());
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), c.content);
        }
        // The file was moved and not copied. In the cases found by a write this also shows that
        // the failed call did not put a new file in its place.
        EXPECT_FALSE(QFileInfo::exists(path));
        // The root starts empty afterwards, and writing works again.
        EXPECT_FALSE(user().keyExists(QStringLiteral("Einstellungen")));
        user().setString(QStringLiteral("Einstellungen"), QStringLiteral("Compact"), QStringLiteral("0"));
        EXPECT_EQ(user().value(QStringLiteral("Einstellungen"), QStringLiteral("Compact"))->text,
                  QStringLiteral("0"));
    }
}

TEST_F(StoreTest, FileOfANewerFormatIsRefusedAndLeftInPlace)
{
    const QString path = registry::storeFilePath(Hive::CurrentUser);
    QDir().mkpath(m_userDir);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The root is empty and lacks its lists, yet the file must count as newer and not as damaged.
    // The version therefore has to be judged before the structure.
    f.write("{\"format\":\"fq-registry\",\"version\":2,\"root\":{}}");
    f.close();
    // Reading and writing are both refused; a write that went ahead would replace the content of
    // the newer program.
    EXPECT_THROW(user().keyExists(QStringLiteral("A")), StoreError);
    EXPECT_THROW(user().setString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")), StoreError);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(filesIn(m_userDir).filter(QStringLiteral(".damaged-")), QStringList());
}

TEST_F(StoreTest, FoldersComeFromTheEnvironment)
{
    // The override from SetUp() has to go first, as otherwise it and not the environment would
    // decide the folders.
    m_override.reset();
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldDir = qgetenv("FQ_REGISTRY_DIR");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_base + QStringLiteral("/xdg")));
    qputenv("FQ_REGISTRY_DIR", QFile::encodeName(m_base + QStringLiteral("/etc")));
    // The user root adds an "fq" folder below XDG_CONFIG_HOME, while FQ_REGISTRY_DIR is used as it
    // stands.
    EXPECT_EQ(registry::storeFilePath(Hive::CurrentUser),
              m_base + QStringLiteral("/xdg/fq/HKEY_CURRENT_USER.json"));
    EXPECT_EQ(registry::storeFilePath(Hive::LocalMachine),
              m_base + QStringLiteral("/etc/HKEY_LOCAL_MACHINE.json"));
    // Without the variable the machine root falls back to a fixed system folder. Only the path is
    // compared, so nothing is written there.
    qunsetenv("FQ_REGISTRY_DIR");
    EXPECT_EQ(registry::machineDirectory(), QStringLiteral("/etc/fq"));
    qputenv("XDG_CONFIG_HOME", oldXdg);
    qputenv("FQ_REGISTRY_DIR", oldDir);
    // The same handle may arrive as a signed number: 0x80000001 held in 32 bits is -2147483647 and
    // still has to mean the user root. A handle of another root gives nullopt.
    EXPECT_EQ(registry::hiveFromHandle(int32_t(0x80000001u)), Hive::CurrentUser);
    EXPECT_EQ(registry::hiveFromHandle(0x80000002u), Hive::LocalMachine);
    EXPECT_EQ(registry::hiveFromHandle(0x80000003u), std::nullopt);
}

TEST_F(StoreTest, StoreThatCannotBeLockedIsReportedAndLeftAlone)
{
    // A folder in place of the lock file: the lock cannot be taken, as in a folder without write access.
    user().setString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"));
    const QString path = registry::storeFilePath(Hive::CurrentUser);
    // The write above left the lock file behind. It has to be removed first, because a folder
    // cannot be created under a name that is taken.
    ASSERT_TRUE(QFile::remove(path + QStringLiteral(".lock")));
    ASSERT_TRUE(QDir().mkdir(path + QStringLiteral(".lock")));

    try {
        user().setString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d"));
        ADD_FAILURE() << "no error";
    } catch (const StoreError& e) {
        // The error names the store file as its path, while the message names the lock file that
        // could not be taken.
        EXPECT_EQ(e.path(), path);
        EXPECT_TRUE(e.message().contains(path + QStringLiteral(".lock"))) << e.message().toStdString();
    }
    // Reading an intact store works without the lock, and the value is still the one from before
    // the refused write.
    EXPECT_EQ(user().value(QStringLiteral("A"), QStringLiteral("b"))->text, QStringLiteral("c"));

    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("kaputt");
    damaged.close();
    try {
        // Now the read finds damage, and moving the file aside needs the lock. The damage must be
        // reported while the file stays where it is, since another process might be working on it.
        user().keyExists(QStringLiteral("A"));
        ADD_FAILURE() << "no error";
    } catch (const DamagedFileError&) {
        // This handler stands before the one for StoreError so that a DamagedFileError counts as a
        // failure and is not taken for the expected error.
        ADD_FAILURE() << "moved aside without the lock";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("beschädigt"))) << e.message().toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(path));
}
