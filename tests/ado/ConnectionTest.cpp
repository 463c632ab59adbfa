// Connections and commands: opening, statements with and without rows, parameters, transactions,
// the Errors collection, compaction.
#include "AdoTestSupport.h"

#include "ado/Command.h"
#include "ado/Recordset.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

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
