// The rows still to be read of a recordset (those of its open, or those others wrote that it takes in
// when first needed) are read before a statement that changes a table they come from, so that they
// are the rows as they were before it; a statement that changes only other tables (the counters of
// the ids saved at a close) leaves them to be read when they are first needed.
#include "AdoTestSupport.h"

#include "ado/Connection.h"
#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ado;

namespace {

const QString kPendingObservations =
    QStringLiteral("SELECT * FROM Inspektion ORDER BY ZustandID, Stationierung");

// A connection on a new copy of the fixture that also holds a table of id counters, and a note whose
// insert deletes an observation (a trigger on one table that writes another).
ConnectionPtr openWithCounters(const QString& name)
{
    const QString path = adotest::makeDatabase(name);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const int rc =
        sqlite3_exec(db,
                     "CREATE TABLE TabellenID (Id INTEGER PRIMARY KEY, Name VARCHAR(50), NextId INTEGER);"
                     "INSERT INTO TabellenID VALUES (1, 'UHaltung', 105), (2, 'Inspektion', 5007);"
                     "CREATE TRIGGER Notiz_Inspektion AFTER INSERT ON Notiz WHEN NEW.Zahl > 5000 "
                     "BEGIN DELETE FROM Inspektion WHERE ID = NEW.Zahl; END;",
                     nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    EXPECT_EQ(rc, SQLITE_OK);
    auto conn = Connection::create();
    conn->open(path);
    return conn;
}

// The counters saved through a recordset of their table, row by row, as the close of a project saves them.
void saveCounters(const ConnectionPtr& conn)
{
    const RecordsetPtr counters =
        adotest::openTable(conn, QStringLiteral("SELECT * from TabellenID ORDER BY ID"));
    for (counters->moveFirst(); !counters->eof(); counters->moveNext()) {
        counters->setValue(QStringLiteral("NextId"), counters->value(QStringLiteral("NextId")).toInt() + 1);
        counters->update();
    }
}

enum class Pending { RowsOfTheOpen, RowsWrittenByOthers };

// A recordset whose rows are still to be read, of a kind; the rows it is to hold go to expected.
RecordsetPtr openPending(const ConnectionPtr& conn, Pending kind, const QString& source,
                         QStringList& expected)
{
    if (kind == Pending::RowsOfTheOpen) {
        expected = adotest::allRows(*adotest::openTable(conn, source));
        auto rs = Recordset::create();
        rs->setLoadOnFirstUse(true);
        rs->open(source, conn, adOpenStatic, adLockOptimistic);
        return rs;
    }
    const RecordsetPtr rs = adotest::openTable(conn, source);
    const StatementPtr insert =
        ado::prepare(conn, QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                                          "VALUES (?, ?, ?, ?)"));
    insert->execute({5101, 1003, 2, 7.5});
    expected = adotest::allRows(*adotest::openTable(conn, source));
    rs->appendWrittenWhenNeeded(QStringLiteral("SELECT * FROM Inspektion WHERE ID > ? ORDER BY ZustandID, "
                                               "Stationierung"),
                                {5006});
    return rs;
}

} // namespace

TEST(PendingRows, AChangeReadsThemFirstOnlyWhereItWritesATableTheyComeFrom)
{
    struct Case {
        const char* what;
        Pending kind;
        QString source;
        std::function<void(const ConnectionPtr&)> change;
        bool readFirst;
    };
    const QString observations = kPendingObservations;
    const QString view = QStringLiteral("AnzahlHaltungenProUntersuchung"); // of the sections
    const QString runsOfSections = QStringLiteral(
        "SELECT * FROM Zustand WHERE UHaltungID IN (SELECT ID FROM UHaltung WHERE AnlagenTyp = 1)");
    const auto addVariable = [](const ConnectionPtr& conn) {
        adotest::openTable(conn, QStringLiteral("Variablen"))
            ->addNew({QStringLiteral("Variable"), QStringLiteral("Wert")},
                     {QStringLiteral("ProjektPlz"), QStringLiteral("50667")});
    };
    const auto run = [](const char* sql) {
        return [sql](const ConnectionPtr& conn) { conn->execute(QString::fromUtf8(sql)); };
    };
    const Case cases[] = {
        // statements that change only tables the rows do not come from
        {"the counters saved", Pending::RowsOfTheOpen, observations, saveCounters, false},
        {"the counters saved, rows written by others", Pending::RowsWrittenByOthers, observations,
         saveCounters, false},
        {"an update of the counters", Pending::RowsOfTheOpen, observations,
         run("UPDATE TabellenID SET NextId = NextId + 1"), false},
        {"a prepared insert into another table", Pending::RowsWrittenByOthers, observations,
         [](const ConnectionPtr& conn) {
             ado::prepare(conn, QStringLiteral("INSERT INTO Import (Id, Datei) VALUES (?, ?)"))
                 ->execute({3, QStringLiteral("c.xml")});
         },
         false},
        {"a row added to another table", Pending::RowsOfTheOpen, observations, addVariable, false},
        {"a delete from another table", Pending::RowsOfTheOpen, view, run("DELETE FROM Notiz"), false},
        // statements that change a table they come from, directly or by what the schema makes of them
        {"an update of the table", Pending::RowsOfTheOpen, observations,
         run("UPDATE Inspektion SET Bemerkung = 'geändert'"), true},
        {"an update of the table, rows written by others", Pending::RowsWrittenByOthers, observations,
         run("UPDATE Inspektion SET Bemerkung = 'geändert'"), true},
        {"a delete that the foreign keys carry on", Pending::RowsOfTheOpen, observations,
         run("DELETE FROM Zustand WHERE ID = 1000"), true},
        {"a delete that the foreign keys carry on, rows written by others", Pending::RowsWrittenByOthers,
         observations, run("DELETE FROM Untersuchung WHERE ID = 20"), true},
        {"an insert whose trigger deletes from the table", Pending::RowsOfTheOpen, observations,
         run("INSERT INTO Notiz (Text, Zahl) VALUES ('weg', 5002)"), true},
        {"an update of the table a view reads", Pending::RowsOfTheOpen, view,
         run("UPDATE UHaltung SET AnlagenTyp = 2 WHERE ID = 100"), true},
        {"an update of the table a subquery reads", Pending::RowsOfTheOpen, runsOfSections,
         run("UPDATE UHaltung SET AnlagenTyp = 2 WHERE ID = 100"), true},
        {"a change of the schema", Pending::RowsOfTheOpen, observations,
         run("ALTER TABLE Notiz ADD COLUMN Neu INTEGER"), true},
        // (the statements of another connection are not matched against the tables the rows come from)
        {"the counters saved on another connection of the file", Pending::RowsOfTheOpen, observations,
         [](const ConnectionPtr& conn) {
             auto other = Connection::create();
             other->open(conn->dataSource());
             saveCounters(other);
         },
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ConnectionPtr conn = openWithCounters(QStringLiteral("pending_%1").arg(++n));
        QStringList expected;
        const RecordsetPtr rs = openPending(conn, c.kind, c.source, expected);
        ASSERT_TRUE(rs->rowsPending());
        c.change(conn);
        EXPECT_EQ(rs->rowsPending(), !c.readFirst);
        // whenever they are read, they are the rows as they were before the change; a later change
        // of every table they come from reads them first
        conn->execute(QStringLiteral("DELETE FROM Liegenschaft"));
        EXPECT_FALSE(rs->rowsPending());
        EXPECT_EQ(adotest::allRows(*rs), expected);
    }
}

// Rows of their first use whose reading has begun (in slices, as between the events) go on being
// read across a change of another table; a change of their table makes them begin again.
TEST(PendingRows, RowsOfTheFirstUseBegunGoOnAcrossAChangeOfAnotherTable)
{
    const ConnectionPtr conn = openWithCounters(QStringLiteral("pending_begun"));
    auto rs = Recordset::create();
    rs->setLoadOnFirstUse(true);
    rs->setLoadCurrentRows(true);
    rs->open(kPendingObservations, conn, adOpenStatic, adLockOptimistic);
    ASSERT_FALSE(rs->loadRows(2));
    const detail::RowStore* begun = detail::implOf(*rs).store.get();
    saveCounters(conn);
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_EQ(detail::implOf(*rs).store.get(), begun); // the rows read so far stay
    EXPECT_FALSE(rs->loadRows(2));
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5006"));
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_NE(detail::implOf(*rs).store.get(), begun);
    EXPECT_EQ(adotest::column(*rs), (QList<int>{5001, 5002, 5003, 5004, 5005}));
}
