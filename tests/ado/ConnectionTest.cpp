// Connections and commands: opening, statements with and without rows, parameters, transactions,
// the Errors collection, compaction, closing, another process on the file (lock waits, locked,
// moved and write-protected files), the exclusive lock, the bounds of the caches.
#include "AdoTestSupport.h"

#include "ado/Command.h"
#include "ado/ConnectionTestHooks.h"
#include "ado/Recordset.h"
#include "DbLocker.h"
#include "LimitedDisk.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>
#include <utility>

using namespace ado;

using adotest::errorOf;

TEST(Connection, OpensExistingFilesOnly)
{
    auto conn = Connection::create();
    const QString missing = QDir(testenv::tempDir()).filePath(QStringLiteral("fehlt.fq7"));
    EXPECT_NE(errorOf([&] { conn->open(missing); }), 0);
    EXPECT_FALSE(conn->isOpen());
    EXPECT_FALSE(QFile::exists(missing));
    const QString notADatabase = QDir(testenv::tempDir()).filePath(QStringLiteral("text.fq7"));
    QFile f(notADatabase);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    EXPECT_EQ(errorOf([&] { conn->open(notADatabase); }), err::Fail);
    EXPECT_FALSE(conn->isOpen());
    const QString path = adotest::makeDatabase(QStringLiteral("open"));
    conn->open(path);
    EXPECT_EQ(conn->state(), adStateOpen);
    EXPECT_EQ(conn->connectionString(), QStringLiteral("Data Source=") + path);
    EXPECT_EQ(errorOf([&] { Recordset::create()->open(QStringLiteral("UHaltung"), nullptr); }),
              err::InvalidConnection);
}

// A database file may come from anyone: its schema cannot be written as a table, and what the
// schema holds may call only functions that change nothing.
TEST(Connection, OpensEveryFileWithTheDefensiveSettings)
{
    auto conn = adotest::openFixture(QStringLiteral("defensive"));
    sqlite3* db = conn->handle();
    const auto run = [db](const char* sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        const QString text = QString::fromUtf8(message ? message : "");
        sqlite3_free(message);
        return std::make_pair(rc, text);
    };
    EXPECT_EQ(run("PRAGMA writable_schema = ON").first, SQLITE_OK); // without effect
    const auto edit = run("UPDATE sqlite_schema SET sql = 'CREATE TABLE x (y)' WHERE name = 'UHaltung'");
    EXPECT_NE(edit.first, SQLITE_OK);
    EXPECT_TRUE(edit.second.contains(QStringLiteral("may not be modified"))) << edit.second.toStdString();

    // A function that is not marked as changing nothing, called by a view: refused as unsafe.
    const auto mark = [](sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 1); };
    ASSERT_EQ(
        sqlite3_create_function_v2(db, "zeichen", 0, SQLITE_UTF8, nullptr, mark, nullptr, nullptr, nullptr),
        SQLITE_OK);
    EXPECT_EQ(run("SELECT zeichen()").first, SQLITE_OK);
    ASSERT_EQ(run("CREATE VIEW Gezeichnet AS SELECT zeichen() AS z").first, SQLITE_OK);
    const auto unsafe = run("SELECT * FROM Gezeichnet");
    EXPECT_NE(unsafe.first, SQLITE_OK);
    EXPECT_TRUE(unsafe.second.contains(QStringLiteral("unsafe use of zeichen()")))
        << unsafe.second.toStdString();
    // The dialect's functions change nothing: a view may use them.
    ASSERT_EQ(run("CREATE VIEW Geschrieben AS SELECT jet_amp(1.5, 2) AS t").first, SQLITE_OK);
    EXPECT_EQ(run("SELECT * FROM Geschrieben").first, SQLITE_OK);
}

// The settings every connection writes with: a rollback journal beside the file and a full sync
// at each commit (a failed or interrupted write leaves the file as it was), the foreign keys
// enforced, a page cache of 64 MiB, and freed pages not overwritten with zeros (a delete of many
// rows would write each of them once more at its commit), whatever the engine's build sets.
TEST(Connection, OpensEveryFileWithTheSettingsOfItsWrites)
{
    auto conn = adotest::openFixture(QStringLiteral("settings"));
    const auto pragma = [&conn](const char* name) {
        sqlite3_stmt* st = nullptr;
        QString value;
        if (sqlite3_prepare_v2(conn->handle(), (QByteArray("PRAGMA ") + name).constData(), -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return value.toStdString();
    };
    EXPECT_EQ(pragma("journal_mode"), "delete");
    EXPECT_EQ(pragma("synchronous"), "2");
    EXPECT_EQ(pragma("foreign_keys"), "1");
    EXPECT_EQ(pragma("cache_size"), "-65536");
    EXPECT_EQ(pragma("secure_delete"), "0");
}

// A small page cache while a long pass reads its rows: the cache holds at most the pages of its
// size meanwhile (the rows read are the same), and may grow to its own size again afterwards, also
// when the pass ends by an error; on a closed connection it does nothing.
TEST(Connection, ASmallPageCacheHoldsWhileItLivesOnly)
{
    auto conn = adotest::openFixture(QStringLiteral("smallcache"));
    const auto cacheSize = [&conn] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(conn->handle(), "PRAGMA cache_size", -1, &st, nullptr);
        sqlite3_step(st);
        const int64_t size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return size;
    };
    ASSERT_EQ(cacheSize(), -65536);
    const QVariant before = conn->execute(QStringLiteral("SELECT COUNT(*) FROM UHaltung"))->value(0);
    {
        const SmallPageCache small(conn, 1024);
        EXPECT_EQ(cacheSize(), -1024);
        EXPECT_EQ(conn->execute(QStringLiteral("SELECT COUNT(*) FROM UHaltung"))->value(0), before);
    }
    EXPECT_EQ(cacheSize(), -65536);
    EXPECT_ANY_THROW({
        const SmallPageCache small(conn, 2048);
        EXPECT_EQ(cacheSize(), -2048);
        throw std::runtime_error("Abbruch");
    });
    EXPECT_EQ(cacheSize(), -65536);
    conn->close();
    const SmallPageCache closed(conn, 1024);
    const SmallPageCache none(nullptr, 1024);
}

// A small page cache that keeps its memory keeps the pages it holds up to its size; one that hands
// it back lets every page go at once.
TEST(Connection, ASmallPageCacheThatKeepsItsMemoryKeepsItsPages)
{
    auto conn = adotest::openFixture(QStringLiteral("smallcachekept"));
    const auto cacheUsed = [&conn] {
        int used = 0, highest = 0;
        sqlite3_db_status(conn->handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        return used;
    };
    for (const bool giveBack : {false, true}) {
        SCOPED_TRACE(giveBack);
        conn->execute(QStringLiteral("SELECT * FROM UHaltung"))->close();
        const int before = cacheUsed();
        ASSERT_GT(before, 0);
        {
            const SmallPageCache small(conn, 1024, giveBack);
            if (giveBack)
                EXPECT_LT(cacheUsed(), before);
            else
                EXPECT_EQ(cacheUsed(), before); // (far below 1 MiB)
        }
    }
}

TEST(Connection, ExecuteWithAndWithoutRows)
{
    auto conn = adotest::openFixture(QStringLiteral("execute"));
    long affected = -1;
    auto none = conn->execute(QStringLiteral("UPDATE UHaltung SET Strasse = 'X' WHERE UntersuchungID = 10"),
                              &affected);
    EXPECT_EQ(affected, 3);
    EXPECT_EQ(none->state(), adStateClosed);
    auto rows =
        conn->execute(QStringLiteral("SELECT ID, Name FROM UHaltung WHERE Strasse = 'x' ORDER BY ID"));
    ASSERT_EQ(rows->state(), adStateOpen);
    EXPECT_EQ(rows->lockType(), adLockReadOnly);
    EXPECT_EQ(adotest::allRows(*rows), (QStringList{QStringLiteral("100|H1"), QStringLiteral("101|H2"),
                                                    QStringLiteral("102|Schacht Ä")}));
    // one statement per command: a second one is refused, nothing runs
    EXPECT_EQ(errorOf([&] { conn->execute(QStringLiteral("SELECT 1; DELETE FROM UHaltung")); }),
              err::SyntaxError);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung")), 5);
    EXPECT_EQ(errorOf([&] { conn->execute(QStringLiteral("SELECT * FROM Fehlt")); }), err::NoSuchTable);
    EXPECT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(errorOf([&] { conn->execute(QStringLiteral("SELEC 1")); }), err::SyntaxError);
    // a statement after a schema change sees the new column
    auto before = conn->execute(QStringLiteral("SELECT * FROM Untersuchung"));
    conn->execute(QStringLiteral("ALTER TABLE Untersuchung ADD COLUMN Regelwerk SMALLINT"));
    auto after = conn->execute(QStringLiteral("SELECT * FROM Untersuchung"));
    EXPECT_EQ(after->fields().count(), before->fields().count() + 1);
    EXPECT_EQ(after->field(QStringLiteral("Regelwerk")).type(), adSmallInt);
}

TEST(Connection, FirstValueOfAQueryWithoutARecordset)
{
    auto conn = adotest::openFixture(QStringLiteral("firstvalue"));
    const QString name = QStringLiteral("SELECT Name + '/' + CStr(ID) FROM UHaltung WHERE ID = ?");
    EXPECT_EQ(conn->firstValue(name, {101}), std::optional<QVariant>(QStringLiteral("H2/101")));
    EXPECT_EQ(conn->firstValue(name, {102}), std::optional<QVariant>(QStringLiteral("Schacht Ä/102")));
    EXPECT_FALSE(conn->firstValue(name, {999}).has_value()); // no row
    const std::optional<QVariant> null =
        conn->firstValue(QStringLiteral("SELECT Null + 'x' FROM UHaltung WHERE ID = ?"), {101});
    ASSERT_TRUE(null.has_value());
    EXPECT_FALSE(null->isValid());
    const std::optional<QVariant> count =
        conn->firstValue(QStringLiteral("SELECT Count(*) FROM UHaltung WHERE UntersuchungID = ?"), {10});
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(count->typeId(), QMetaType::LongLong);
    EXPECT_EQ(count->toInt(), 3);
    // failures as execute raises them, in the connection's errors
    EXPECT_EQ(errorOf([&] { conn->firstValue(QStringLiteral("SELECT Name FROM Fehlt WHERE ID = ?"), {1}); }),
              err::NoSuchTable);
    EXPECT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(errorOf([&] { conn->firstValue(name, {}); }), err::ParameterMissing);
    // the statement serves the next lookup: it was reset after the first row
    EXPECT_EQ(conn->firstValue(name, {100}), std::optional<QVariant>(QStringLiteral("H1/100")));
}

TEST(Connection, ParametersByNameAndPosition)
{
    auto conn = adotest::openFixture(QStringLiteral("params"));
    auto rs = conn->execute(
        QStringLiteral("SELECT Name FROM UHaltung WHERE UntersuchungID = @ParUnt AND AnlagenTyp = @ParTyp"),
        {10, QStringLiteral("1")});
    EXPECT_EQ(adotest::allRows(*rs), (QStringList{QStringLiteral("H1"), QStringLiteral("H2")}));
    EXPECT_EQ(errorOf([&] { conn->execute(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = @ParID")); }),
              err::ParameterMissing);

    // a command with a named parameter and its default, opened as a recordset
    auto cmd = Command::create(
        QStringLiteral("ZustandByHaltung"),
        QStringLiteral("SELECT ID, InspRichtung FROM Zustand WHERE (UHaltungID = @ParHaltungID)"));
    cmd->setActiveConnection(conn);
    cmd->refreshParameters();
    ASSERT_EQ(cmd->parameterCount(), 1);
    EXPECT_EQ(cmd->parameter(0).name, QStringLiteral("ParHaltungID"));
    cmd->parameter(0).defaultValue = QStringLiteral("0");
    auto byDefault = Recordset::create();
    byDefault->open(cmd);
    EXPECT_EQ(byDefault->recordCount(), 0) << "opened with the default, the command holds no rows";
    cmd->setParameterValue(0, QStringLiteral("100")); // a text key compared with a long column
    auto runs = Recordset::create();
    runs->open(cmd);
    EXPECT_EQ(adotest::column(*runs), (QList<int>{1000, 1001}));
    cmd->setParameterValue(QStringLiteral("@parhaltungid"), 101);
    runs->requery();
    EXPECT_EQ(adotest::column(*runs), (QList<int>{1002}));
    EXPECT_EQ(runs->activeCommand(), cmd);

    // a command whose source is a whole table opens the table; it takes no parameters
    auto table = Command::create(QStringLiteral("Zustand"), QStringLiteral("Zustand"), adCmdTable);
    table->setActiveConnection(conn);
    auto all = Recordset::create();
    all->open(table);
    EXPECT_EQ(table->parameterCount(), 0);
    EXPECT_EQ(all->source(), QStringLiteral("Zustand"));
    EXPECT_EQ(all->recordCount(), adotest::countRows(conn, QStringLiteral("Zustand")));

    // executed with one argument, the deleting commands of the catalogue
    auto del = Command::create(QStringLiteral("DeleteZustand"),
                               QStringLiteral("DELETE FROM Zustand WHERE (UHaltungID = @ParentId)"));
    del->setActiveConnection(conn);
    long n = 0;
    del->execute({100}, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand")), 2);
    auto noValue =
        Command::create(QString(), QStringLiteral("DELETE FROM Zustand WHERE UHaltungID = @ParentId"));
    noValue->setActiveConnection(conn);
    EXPECT_EQ(errorOf([&] { noValue->execute(); }), err::ParameterMissing);
}

TEST(Connection, TransactionsCommitRollBackAndRefuseNesting)
{
    auto conn = adotest::openFixture(QStringLiteral("trans"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Notiz"), conn);
    EXPECT_EQ(errorOf([&] { conn->commitTrans(); }), err::NoTransaction);
    EXPECT_EQ(conn->beginTrans(), 1);
    EXPECT_EQ(errorOf([&] { conn->beginTrans(); }), err::IllegalOperation);
    for (int i = 0; i < 100; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("Zahl"), 100 + i);
        rs->update();
    }
    conn->rollbackTrans();
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 4);
    conn->beginTrans();
    rs->addNew();
    rs->setValue(QStringLiteral("Text"), QStringLiteral("vier"));
    rs->update();
    conn->commitTrans();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'vier'")), 1);
    EXPECT_EQ(errorOf([&] { conn->rollbackTrans(); }), err::NoTransaction);
}

// A savepoint undoes a part of a transaction alone: what came before it and what is released stays
// in the transaction, which commits whole; savepoints need a transaction and a plain name.
TEST(Connection, ASavepointUndoesAPartOfATransaction)
{
    auto conn = adotest::openFixture(QStringLiteral("savepoint"));
    const auto insert = [&](const char* text) {
        conn->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES (?)"), {QString::fromLatin1(text)});
    };
    EXPECT_EQ(errorOf([&] { conn->savepoint(QStringLiteral("teil")); }), err::NoTransaction);
    conn->beginTrans();
    insert("vorher");
    conn->savepoint(QStringLiteral("teil"));
    insert("verworfen");
    conn->rollbackToSavepoint(QStringLiteral("teil"));
    EXPECT_TRUE(conn->inTransaction());
    conn->savepoint(QStringLiteral("teil"));
    insert("behalten");
    conn->releaseSavepoint(QStringLiteral("teil"));
    EXPECT_NE(errorOf([&] { conn->releaseSavepoint(QStringLiteral("teil")); }), 0)
        << "a released savepoint is gone";
    for (const char* name : {"", "teil; DROP TABLE Notiz", "teil'", "-"})
        EXPECT_EQ(errorOf([&] { conn->savepoint(QString::fromLatin1(name)); }), err::InvalidArgument) << name;
    conn->commitTrans();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'vorher'")), 1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'behalten'")), 1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'verworfen'")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 6);
}

// A statement that makes the engine roll the transaction back (here a trigger; also a full disk or
// an I/O error) ends it: the connection says so, a new one can begin, and the later statements are
// not taken for part of the ended one.
TEST(Connection, ATransactionTheEngineEndedIsNoLongerOpen)
{
    auto conn = adotest::openFixture(QStringLiteral("trans_ended"));
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TRIGGER Notiz_Nein BEFORE INSERT ON Notiz WHEN NEW.Zahl = 13 "
                           "BEGIN SELECT RAISE(ROLLBACK, 'nicht 13'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    conn->beginTrans();
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('zwölf', 12)"));
    EXPECT_NE(
        errorOf([&] { conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('x', 13)")); }),
        0);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(errorOf([&] { conn->rollbackTrans(); }), err::NoTransaction);
    EXPECT_EQ(errorOf([&] { conn->commitTrans(); }), err::NoTransaction);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Zahl = 12")), 0);
    // a new transaction begins and holds what it is given
    EXPECT_EQ(conn->beginTrans(), 1);
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('vierzehn', 14)"));
    EXPECT_TRUE(conn->inTransaction());
    conn->rollbackTrans();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Zahl = 14")), 0);
}

TEST(Connection, CompactsIntoANewCheckedFile)
{
    auto conn = adotest::openFixture(QStringLiteral("compact"));
    conn->execute(QStringLiteral("DELETE FROM Inspektion"));
    const QString target =
        QDir(testenv::makeTempSubdir(QStringLiteral("ado"))).filePath(QStringLiteral("kompakt.fq7"));
    QFile::remove(target);
    conn->compactInto(target);
    auto copy = Connection::create();
    copy->open(target);
    EXPECT_EQ(adotest::countRows(copy, QStringLiteral("UHaltung")), 5);
    EXPECT_EQ(adotest::countRows(copy, QStringLiteral("Inspektion")), 0);
    EXPECT_EQ(errorOf([&] { conn->compactInto(target); }), err::InvalidArgument)
        << "an existing file is not replaced";
    conn->beginTrans();
    EXPECT_EQ(errorOf([&] { conn->compactInto(target + QStringLiteral("2")); }), err::IllegalOperation);
    conn->rollbackTrans();
}

// The mark of what the connection's queries see stays while nothing changes, and moves with a change
// written through the connection (also one rolled back), a commit of another connection and a
// change of the schema.
TEST(Connection, TheContentMarkMovesWithEveryChangeAQueryCouldSee)
{
    const QString path = adotest::makeDatabase(QStringLiteral("mark"));
    auto conn = Connection::create();
    conn->open(path);
    const Connection::ContentMark first = conn->contentMark();
    conn->execute(QStringLiteral("SELECT COUNT(*) FROM UHaltung"))->close();
    EXPECT_EQ(conn->contentMark(), first);

    conn->execute(QStringLiteral("UPDATE UHaltung SET Strasse = 'X' WHERE ID = 100"));
    const Connection::ContentMark written = conn->contentMark();
    EXPECT_NE(written, first);
    conn->beginTrans();
    conn->execute(QStringLiteral("UPDATE UHaltung SET Strasse = 'Y' WHERE ID = 100"));
    conn->rollbackTrans();
    const Connection::ContentMark rolledBack = conn->contentMark();
    EXPECT_NE(rolledBack, written);

    auto other = Connection::create();
    other->open(path);
    other->execute(QStringLiteral("UPDATE UHaltung SET Strasse = 'Z' WHERE ID = 100"));
    other->close();
    const Connection::ContentMark committed = conn->contentMark();
    EXPECT_NE(committed, rolledBack);

    conn->execute(QStringLiteral("ALTER TABLE UHaltung ADD Notiz TEXT"));
    EXPECT_NE(conn->contentMark(), committed);
    conn->close();
    EXPECT_NE(errorOf([&] { conn->contentMark(); }), 0);
}

TEST(Connection, ClosingClosesItsRecordsetsButNotDisconnectedOnes)
{
    auto conn = adotest::openFixture(QStringLiteral("close"));
    auto shared = Recordset::create();
    shared->open(QStringLiteral("UHaltung"), conn);
    auto detached = Recordset::create();
    detached->open(QStringLiteral("Zustand"), conn);
    detached->setActiveConnection(nullptr);
    conn->close();
    EXPECT_EQ(shared->state(), adStateClosed);
    EXPECT_EQ(errorOf([&] { shared->moveNext(); }), err::ObjectClosed);
    EXPECT_EQ(detached->state(), adStateOpen);
    EXPECT_EQ(detached->recordCount(), 4);
    EXPECT_EQ(errorOf([&] { conn->execute(QStringLiteral("SELECT 1")); }), err::InvalidConnection);
}

// ---- Closing inside a transaction ------------------------------------------------------------------

TEST(Connection, ClosingInsideATransactionIsRefusedUntilItIsEnded)
{
    struct Case {
        bool commit;
        int rowsAfter;
    };
    for (const Case c : {Case{false, 4}, Case{true, 5}}) {
        const QString path = adotest::makeDatabase(QStringLiteral("close-trans"));
        auto conn = Connection::create();
        conn->open(path);
        conn->beginTrans();
        conn->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES ('neu')"));
        EXPECT_EQ(errorOf([&] { conn->close(); }), err::IllegalOperation);
        EXPECT_TRUE(conn->isOpen());
        EXPECT_TRUE(conn->inTransaction());
        if (c.commit)
            conn->commitTrans();
        else
            conn->rollbackTrans();
        conn->close();
        EXPECT_FALSE(conn->isOpen());
        auto check = Connection::create();
        check->open(path);
        EXPECT_EQ(adotest::countRows(check, QStringLiteral("Notiz")), c.rowsAfter) << c.commit;
    }
}

// ---- Another process on the file -------------------------------------------------------------------

TEST(Connection, AnUpdateWaitsWhileAnotherProcessHoldsTheWriteLock)
{
    const QString path = adotest::makeDatabase(QStringLiteral("busy-wait"));
    auto conn = Connection::create();
    conn->open(path);
    EXPECT_EQ(conn->busyTimeout(), Connection::kDefaultBusyTimeout);
    auto rs = Recordset::create();
    rs->open(QStringLiteral("SELECT * FROM UHaltung ORDER BY ID"), conn, adOpenStatic, adLockOptimistic);
    testenv::DbLocker other(path, testenv::DbLocker::Write,
                            QStringLiteral("UPDATE UHaltung SET Name = 'fremd' WHERE ID = 101"), 200);
    ASSERT_TRUE(other.locked()) << other.error().toStdString();
    rs->setValue(QStringLiteral("Strasse"), QStringLiteral("gewartet"));
    EXPECT_NO_THROW(rs->update());
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"),
                                 QStringLiteral("ID = 100 AND Strasse = 'gewartet'")),
              1);
    EXPECT_EQ(
        adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID = 101 AND Name = 'fremd'")),
        1);
}

TEST(Connection, AnUpdateThatStillFindsTheFileLockedKeepsThePendingEdit)
{
    for (const bool adding : {false, true}) {
        const QString path = adotest::makeDatabase(QStringLiteral("busy-keep"));
        auto conn = Connection::create();
        conn->open(path);
        conn->setBusyTimeout(50);
        EXPECT_EQ(conn->busyTimeout(), 50);
        auto rs = Recordset::create();
        rs->open(QStringLiteral("SELECT * FROM Untersuchung ORDER BY ID"), conn, adOpenStatic,
                 adLockOptimistic);
        testenv::DbLocker other(path, testenv::DbLocker::Write, QStringLiteral("DELETE FROM Notiz"));
        ASSERT_TRUE(other.locked()) << other.error().toStdString();
        if (adding) {
            rs->addNew();
            rs->setValue(QStringLiteral("ID"), 40);
            rs->setValue(QStringLiteral("LiegenID"), 2);
        }
        rs->setValue(QStringLiteral("Name"), QStringLiteral("gesperrt"));
        try {
            rs->update();
            ADD_FAILURE() << "the update did not wait for the lock";
        } catch (const com::ComError& e) {
            EXPECT_TRUE(e.description().contains(QStringLiteral("gesperrt")))
                << e.description().toStdString();
            EXPECT_FALSE(e.description().contains(QStringLiteral("database is locked")));
        }
        EXPECT_EQ(rs->editMode(), adding ? adEditAdd : adEditInProgress) << adding;
        EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("gesperrt")) << adding;
        ASSERT_TRUE(other.commit());
        EXPECT_NO_THROW(rs->update()) << adding;
        EXPECT_EQ(
            adotest::countRows(conn, QStringLiteral("Untersuchung"), QStringLiteral("Name = 'gesperrt'")), 1)
            << adding;
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Untersuchung")), adding ? 4 : 3) << adding;
    }
}

TEST(Connection, ATransactionTakesTheWriteLockAtItsStart)
{
    // A transaction that read first and then wrote could not wait for another writer.
    const QString path = adotest::makeDatabase(QStringLiteral("busy-trans"));
    auto conn = Connection::create();
    conn->open(path);
    testenv::DbLocker other(path, testenv::DbLocker::Write, QStringLiteral("DELETE FROM Notiz"), 200);
    ASSERT_TRUE(other.locked()) << other.error().toStdString();
    conn->beginTrans();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 0) << "the other process has committed";
    EXPECT_NO_THROW(conn->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES ('danach')")));
    conn->commitTrans();
    EXPECT_TRUE(other.finish());
}

TEST(Connection, AFileAnotherProcessHoldsIsReportedAsLocked)
{
    const QString path = adotest::makeDatabase(QStringLiteral("locked-open"));
    testenv::DbLocker other(path, testenv::DbLocker::Exclusive);
    ASSERT_TRUE(other.locked()) << other.error().toStdString();
    auto conn = Connection::create();
    conn->setBusyTimeout(50);
    try {
        conn->open(path);
        ADD_FAILURE() << "a locked file was opened";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), err::Fail);
        EXPECT_EQ(e.description(), QStringLiteral("Die Datei '") + path +
                                       QStringLiteral("' ist gesperrt: ein anderer Prozess verwendet sie "
                                                      "gerade. Bitte versuchen Sie es später noch einmal."));
    }
    EXPECT_FALSE(conn->isOpen());
    ASSERT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(conn->errors()[0].nativeError & 0xff, SQLITE_BUSY);
    ASSERT_TRUE(other.rollback());
    conn->open(path);
    EXPECT_TRUE(conn->isOpen());
}

TEST(Connection, AWriteToAFileMovedOrDeletedUnderTheConnectionSaysSo)
{
    for (const bool deleted : {true, false}) {
        const QString path = adotest::makeDatabase(QStringLiteral("moved"));
        auto conn = Connection::create();
        conn->open(path);
        if (deleted)
            ASSERT_TRUE(QFile::remove(path));
        else
            ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".anderswo")));
        try {
            conn->execute(QStringLiteral("UPDATE Notiz SET Zahl = 1"));
            ADD_FAILURE() << "a write into a moved file succeeded";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("Die Datei '") + path +
                                           QStringLiteral("' wurde verschoben oder gelöscht, während sie "
                                                          "geöffnet war. Die Änderung kann nicht gespeichert "
                                                          "werden."))
                << deleted;
        }
        QFile::remove(path + QStringLiteral(".anderswo"));
    }
}

TEST(Connection, AWriteThatFindsNoRoomOnTheDiskSaysSo)
{
    const QString path = adotest::makeDatabase(QStringLiteral("voll"));
    auto conn = Connection::create();
    conn->open(path);
    // The file may not grow beyond the pages it has now, as on a disk without room left.
    sqlite3_stmt* pages = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(conn->handle(), "PRAGMA page_count", -1, &pages, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(pages), SQLITE_ROW);
    const QByteArray limit = "PRAGMA max_page_count = " + QByteArray::number(sqlite3_column_int(pages, 0));
    sqlite3_finalize(pages);
    ASSERT_EQ(sqlite3_exec(conn->handle(), limit.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        for (int i = 0; i < 10000; ++i)
            conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('%1', %2)")
                              .arg(QString(40, QLatin1Char('x')))
                              .arg(i));
        ADD_FAILURE() << "the file grew beyond its limit";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Die Datei '") + path +
                                       QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist kein "
                                                      "Platz mehr frei. Die Änderung wurde nicht "
                                                      "gespeichert."));
    }
    ASSERT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(conn->errors()[0].nativeError & 0xff, SQLITE_FULL);
}

namespace {

QString diskFullText(const QString& path)
{
    return QStringLiteral("Die Datei '") + path +
           QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr frei. Die "
                          "Änderung wurde nicht gespeichert.");
}

// The sections of the fixture and 2,000 more of a long remark each: their table spans many pages.
void addManySections(const ado::ConnectionPtr& conn)
{
    char* message = nullptr;
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 2999) INSERT INTO UHaltung (ID, UntersuchungID, Name, Bemerkung) "
                           "SELECT i, 10, 'H' || i, hex(zeroblob(100)) FROM n",
                           nullptr, nullptr, &message),
              SQLITE_OK)
        << message;
}

} // namespace

// A write that a full disk refuses in the middle of a transaction ends the transaction whole, also
// where the engine would undo only the refused statement (an update of the sections' survey, which
// may fail on the reference of each): what the transaction wrote before is not stored, the
// connection says that the transaction has ended and why, and its commit raises the disk's reason
// (not that no transaction is open).
TEST(Connection, AWriteTheDiskRefusesEndsTheWholeTransaction)
{
    testenv::LimitedDisk disk;
    const QString path = adotest::makeDatabase(QStringLiteral("voll-mitten"));
    auto conn = Connection::create();
    conn->open(path);
    addManySections(conn);
    conn->beginTrans();
    const uint64_t number = conn->transactionNumber();
    EXPECT_NE(number, 0u);
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('vorher', 1)"));
    disk.setRoom(3 * 4096); // the journal of a few pages more
    try {
        conn->execute(QStringLiteral("UPDATE UHaltung SET UntersuchungID = 20, Laenge = 1"));
        ADD_FAILURE() << "the disk took every page";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), diskFullText(path));
    }
    disk.setRoom(-1);
    EXPECT_GT(disk.refused(), 0);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(conn->transactionNumber(), 0u);
    ASSERT_TRUE(conn->transactionEndedBy().has_value());
    EXPECT_EQ(conn->transactionEndedBy()->description, diskFullText(path));
    EXPECT_EQ(conn->transactionEndedBy(number)->description, diskFullText(path));
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'vorher'")), 0);
    try {
        conn->commitTrans();
        ADD_FAILURE() << "the commit of the ended transaction was not refused";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), diskFullText(path));
    }
    // said once: the next commit finds no transaction; a new one begins and is no ended one
    EXPECT_EQ(errorOf([&] { conn->commitTrans(); }), err::NoTransaction);
    conn->beginTrans();
    EXPECT_FALSE(conn->transactionEndedBy().has_value());
    EXPECT_TRUE(conn->transactionEndedBy(number).has_value());
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES ('danach', 2)"));
    conn->commitTrans();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'danach'")), 1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("Laenge = 1")), 0);
}

// An edit begun in a transaction that a full disk has ended is never saved on its own: the save
// that the disk refused drops its edit (no move saves it again once the disk has room), the edit of
// another recordset begun in the transaction goes at the move that would save it, and one that is
// updated is refused with the disk's reason.
TEST(Connection, AnEditOfATransactionTheDiskEndedIsNeverSavedOnItsOwn)
{
    testenv::LimitedDisk disk;
    const QString path = adotest::makeDatabase(QStringLiteral("voll-edit"));
    auto conn = Connection::create();
    conn->open(path);
    const RecordsetPtr sections = adotest::openTable(conn, QStringLiteral("UHaltung"));
    const RecordsetPtr surveys = adotest::openTable(conn, QStringLiteral("Untersuchung"));
    const RecordsetPtr properties = adotest::openTable(conn, QStringLiteral("Liegenschaft"));
    conn->beginTrans();
    surveys->moveFirst();
    surveys->setValue(QStringLiteral("Name"), QStringLiteral("begonnen"));
    properties->moveFirst();
    properties->setValue(QStringLiteral("Liegenschaft"), QStringLiteral("begonnen"));
    disk.setRoom(0);
    sections->moveFirst();
    sections->setValue(QStringLiteral("Name"), QStringLiteral("neu"));
    try {
        sections->update();
        ADD_FAILURE() << "the full disk took the row";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), diskFullText(path));
    }
    disk.setRoom(-1);
    EXPECT_FALSE(conn->inTransaction());
    EXPECT_EQ(sections->editMode(), adEditNone);
    sections->moveNext();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("Name = 'neu'")), 0);
    properties->moveNext();
    EXPECT_EQ(properties->editMode(), adEditNone);
    EXPECT_EQ(
        adotest::countRows(conn, QStringLiteral("Liegenschaft"), QStringLiteral("Liegenschaft = 'begonnen'")),
        0);
    try {
        surveys->update();
        ADD_FAILURE() << "the edit of the ended transaction was saved";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), diskFullText(path));
    }
    EXPECT_EQ(surveys->editMode(), adEditNone);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Untersuchung"), QStringLiteral("Name = 'begonnen'")),
              0);
    // an edit begun afterwards, outside any transaction, is saved as always
    surveys->moveFirst();
    surveys->setValue(QStringLiteral("Name"), QStringLiteral("danach"));
    surveys->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Untersuchung"), QStringLiteral("Name = 'danach'")), 1);
}

// A compaction that the disk refuses leaves neither its copy nor a journal of it beside the file,
// also when the copy outgrows the page cache (the engine then writes pages of the copy out before
// its end, under a journal): the disk full at the start of the copy, halfway and near its end.
TEST(Connection, ACompactionTheDiskRefusesLeavesNeitherItsCopyNorAJournal)
{
    testenv::LimitedDisk disk;
    const ado::testhooks::SmallPageCacheAtOpen smallCache(64);
    const QString path = adotest::makeDatabase(QStringLiteral("voll-kompakt"));
    auto conn = Connection::create();
    conn->open(path);
    addManySections(conn);
    const QDir dir(testenv::makeTempSubdir(QStringLiteral("kompakt-ziel")));
    disk.mark();
    conn->compactInto(dir.filePath(QStringLiteral("gemessen.fq7")));
    const qint64 needed = disk.peakGrowth();
    ASSERT_GT(needed, 64 * 1024) << "the copy fits into the page cache";
    QFile::remove(dir.filePath(QStringLiteral("gemessen.fq7")));
    int round = 0;
    for (const double share : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(share);
        // (a name of its own each time: the disk counts a file by its name)
        const QString target = dir.filePath(QStringLiteral("kompakt-%1.fq7").arg(++round));
        disk.mark();
        disk.setRoom(qint64(needed * share));
        try {
            conn->compactInto(target);
            ADD_FAILURE() << "the disk took the copy";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.description(), diskFullText(path));
        }
        disk.setRoom(-1);
        EXPECT_GT(disk.refused(), 0);
        EXPECT_EQ(dir.entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID >= 1000")), 2000);
}

TEST(Connection, AWriteProtectedFileIsReadOnlyAndRefusesWrites)
{
    if (testenv::rerunUnprivileged())
        return;
    const QString path = adotest::makeDatabase(QStringLiteral("geschuetzt"));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    for (const Connection::OpenMode mode : {Connection::ReadWrite, Connection::ReadOnly}) {
        auto conn = Connection::create();
        conn->open(path, mode);
        EXPECT_TRUE(conn->isReadOnly()) << mode;
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 4);
        try {
            conn->execute(QStringLiteral("DELETE FROM Notiz"));
            ADD_FAILURE() << "a write-protected file was written";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("Die Datei '") + path +
                                           QStringLiteral("' ist schreibgeschützt: Änderungen können nicht "
                                                          "gespeichert werden."));
        }
        EXPECT_NO_THROW(conn->beginTrans()) << "a transaction only reads there";
        conn->rollbackTrans();
    }
    auto writable = Connection::create();
    writable->open(adotest::makeDatabase(QStringLiteral("beschreibbar")));
    EXPECT_FALSE(writable->isReadOnly());
}

// A file that may be written in a folder that may not (a program opens it for reading only there,
// as it can make neither its lock file nor the engine's journal): a write is refused with the
// folder named as what is write-protected, not the file.
TEST(Connection, AWriteRefusedInAWriteProtectedFolderNamesTheFolder)
{
    if (testenv::rerunUnprivileged())
        return;
    const QString path = adotest::makeDatabase(QStringLiteral("ordner"));
    const QString dir = QFileInfo(path).absolutePath();
    ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{dir};
    auto conn = Connection::create();
    conn->open(path, Connection::ReadOnly);
    try {
        conn->execute(QStringLiteral("DELETE FROM Notiz"));
        ADD_FAILURE() << "a file in a write-protected folder was written";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Der Ordner '") + dir +
                                       QStringLiteral("' ist schreibgeschützt: Änderungen an der Datei '") +
                                       path + QStringLiteral("' können nicht gespeichert werden."));
    }
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 4);
}

// ---- The exclusive lock ----------------------------------------------------------------------------

TEST(Connection, TheExclusiveLockKeepsEveryOtherConnectionOutUntilTheClose)
{
    const QString path = adotest::makeDatabase(QStringLiteral("exclusive"));
    auto conn = Connection::create();
    conn->open(path);
    ASSERT_TRUE(conn->holdExclusiveLock(100));
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES ('allein')"));
    auto other = Connection::create();
    other->setBusyTimeout(20);
    EXPECT_EQ(errorOf([&] { other->open(path); }), err::Fail);
    conn->close();
    other->open(path);
    EXPECT_EQ(adotest::countRows(other, QStringLiteral("Notiz")), 5);
}

TEST(Connection, TheExclusiveLockIsNotHadWhileAnotherConnectionWrites)
{
    const QString path = adotest::makeDatabase(QStringLiteral("exclusive-busy"));
    auto writer = Connection::create();
    writer->open(path);
    writer->beginTrans();
    writer->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES ('zuerst')"));
    auto conn = Connection::create();
    conn->open(path);
    EXPECT_FALSE(conn->holdExclusiveLock(50));
    writer->commitTrans();
    // the connection is as it was: it reads and writes, and lets others do so
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 5);
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text) VALUES ('danach')"));
    EXPECT_EQ(adotest::countRows(writer, QStringLiteral("Notiz")), 6);
    writer->close();
    EXPECT_TRUE(conn->holdExclusiveLock(50));
}

TEST(Connection, TheExclusiveLockRollsBackWhatACrashedWriterLeft)
{
    const QString path = adotest::makeDatabase(QStringLiteral("exclusive-crash"));
    {
        testenv::DbLocker crashed(path, testenv::DbLocker::Write, QStringLiteral("DELETE FROM Notiz"));
        ASSERT_TRUE(crashed.locked()) << crashed.error().toStdString();
        crashed.crash();
    }
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    auto conn = Connection::create();
    conn->open(path);
    ASSERT_TRUE(conn->holdExclusiveLock(50));
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz")), 4);
}

// ---- The caches of statements and translations -----------------------------------------------------

TEST(Connection, TheCachesKeepNoMoreThanTheirBounds)
{
    auto conn = adotest::openFixture(QStringLiteral("cache"));
    const testhooks::CacheLimits limits = testhooks::cacheLimits(*conn);
    EXPECT_GT(limits.statements, 100);
    EXPECT_LT(limits.statements, 10000);
    for (int i = 0; i < 10000; ++i)
        conn->execute(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = %1").arg(i));
    const testhooks::CacheFill fill = testhooks::cacheFill(*conn);
    EXPECT_LE(fill.statements, limits.statements);
    EXPECT_LE(fill.statementBytes, limits.statementBytes);
    EXPECT_LE(fill.translations, limits.translations);
    EXPECT_LE(fill.translationBytes, limits.translationBytes);
    EXPECT_GT(fill.statements, 0);
}

TEST(Connection, AFullCacheDropsItsLeastRecentlyUsedEntriesNotAll)
{
    struct Case {
        testhooks::CacheLimits limits;
        const char* what;
    };
    const qsizetype many = 1 << 30;
    for (const Case& c :
         {Case{{20, many, 30, many}, "by count"}, Case{{many, 40000, many, 6000}, "by bytes"}}) {
        auto conn = adotest::openFixture(QStringLiteral("cache-lru"));
        testhooks::setCacheLimits(*conn, c.limits);
        const QString kept = QStringLiteral("SELECT Name FROM UHaltung WHERE ID = 100");
        for (int i = 0; i < 2000; ++i) {
            conn->execute(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = %1").arg(1000 + i));
            conn->execute(kept); // used all along: never the least recently used
        }
        const testhooks::CacheFill full = testhooks::cacheFill(*conn);
        EXPECT_LE(full.statements, c.limits.statements) << c.what;
        EXPECT_LE(full.statementBytes, c.limits.statementBytes) << c.what;
        EXPECT_LE(full.translations, c.limits.translations) << c.what;
        EXPECT_LE(full.translationBytes, c.limits.translationBytes) << c.what;
        EXPECT_GE(full.statements, 5) << c.what << ": not emptied";
        EXPECT_GE(full.translations, 5) << c.what << ": not emptied";
        // the statement used all along is found in both caches: running it adds nothing
        conn->execute(kept);
        const testhooks::CacheFill after = testhooks::cacheFill(*conn);
        EXPECT_EQ(after.statements, full.statements) << c.what;
        EXPECT_EQ(after.translations, full.translations) << c.what;
        EXPECT_EQ(after.statementBytes, full.statementBytes) << c.what;
    }
}

TEST(Connection, AStatementOnLeaseIsNeverFinalizedUnderItsHolder)
{
    auto conn = adotest::openFixture(QStringLiteral("cache-lease"));
    testhooks::setCacheLimits(*conn, {5, 1 << 30, 5, 1 << 30});
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Notiz"), conn, adOpenStatic, adLockOptimistic, adCmdTable);
    rs->addNew();
    rs->setValue(QStringLiteral("Text"), QStringLiteral("eins"));
    rs->update();
    auto command = Command::create(QStringLiteral("Zaehlen"), QStringLiteral("SELECT Count(*) FROM Notiz"));
    command->setActiveConnection(conn);
    for (int i = 0; i < 1000; ++i)
        conn->execute(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = %1").arg(i));
    rs->addNew();
    rs->setValue(QStringLiteral("Text"), QStringLiteral("zwei"));
    EXPECT_NO_THROW(rs->update());
    EXPECT_EQ(command->execute()->value(0).toInt(), 6);
}
