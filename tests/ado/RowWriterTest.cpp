// The row writer driven directly over the rows of a store: rows located by the keys of their tables
// (a counter, a text, several columns, a unique key standing in for the primary key, no key at
// all), inserts with the values the database gives, deletes and re-reads.
#include "AdoTestSupport.h"

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RowWriter.h"

#include <QDateTime>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace ado;
using adotest::errorOf;
using namespace ado::detail;

namespace {

// Gives the position of a column under the name the loaded statement returns it by, so an aliased
// column is found by its alias. A miss records a failure without ending the test and gives -1,
// which callers don't check before indexing with it: the name has to be one the store really has.
int columnNamed(const RowStore& store, const QString& name)
{
    for (size_t c = 0; c < store.columns.size(); ++c)
        if (store.columns[c].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(c);
    ADD_FAILURE() << "no column " << name.toStdString();
    return -1;
}

// The first row whose column holds the value (compared as texts), -1 when none.
int rowWhere(const RowStore& store, const QString& column, const QString& value)
{
    // Comparing as texts lets one helper serve numbers and strings alike: "1001" finds the integer
    // ID 1001. Rows that aren't live are passed over, and with several matches the lowest row
    // index wins.
    const int c = columnNamed(store, column);
    for (int r = 0; r < store.rowCount(); ++r)
        if (store.isLive(r) && adotest::text(store.value(r, c)) == value)
            return r;
    return -1;
}

// One opened fixture with the rows of one statement, a writer over them and the edit buffer the
// writer reads. The writer gets plain pointers into the connection, the store and the forms, which
// this struct keeps alive. Members are destroyed in reverse order, so the writer declared after
// them goes first.
struct Loaded {
    ConnectionPtr conn;
    std::shared_ptr<RowStore> store;
    std::shared_ptr<StoredForms> forms;
    RowWriter writer;
    EditBuffer edit;

    Loaded(const QString& name, const QString& source)
    {
        conn = adotest::openFixture(name);
        load(source);
    }
    // Can be called again on the same connection to pick up rows added since. Any source
    // containing a blank is taken as a complete statement, so a table name with a blank in it
    // can't be given here.
    void load(const QString& source)
    {
        // a table name stands for all its columns
        const QString statement =
            source.contains(QLatin1Char(' ')) ? source : QStringLiteral("SELECT * FROM [%1]").arg(source);
        const LoadedRows loaded = loadRows(ado::detail::implOf(*conn), statement, {});
        store = loaded.store;
        forms = loaded.forms;
        // Replacing store and forms may free the old ones, so the writer has to be attached again
        // before it is used. The edit buffer is then sized to the new columns, since set() indexes
        // it by column position.
        writer.attach(&ado::detail::implOf(*conn), store.get(), forms.get());
        edit.reset(store->columns.size());
    }
    // Filling the buffer isn't enough: the column must also be marked, because the marks are what
    // tell a changed column from one left alone.
    void set(const QString& column, const QVariant& v)
    {
        const int c = columnNamed(*store, column);
        edit.buffer[size_t(c)].set(v);
        edit.markChanged(c);
    }
    // Asks the database and not the store, so the tests see what was really written.
    int count(const QString& table, const QString& where) const
    {
        return adotest::countRows(conn, table, where);
    }
};

// One table and the change made to it. The find and change columns use the names of the loaded
// rows, while the two conditions go to the table itself and use its own column names: the second
// case looks for Name in the store but for Variable in the table.
struct KeyCase {
    const char* what;
    QString source;
    QString table;
    QString findColumn, findValue; // the row written
    QString column;                // the column changed
    QVariant value;
    QString written; // true of the written row afterwards
    QString deleted; // true of no row after the row was deleted
};

// Each find value must stand in exactly one row of its table, because after the delete the last
// condition may match nothing while the total may drop by only one.
QList<KeyCase> keyCases()
{
    return {
        {"counter", QStringLiteral("Zustand"), QStringLiteral("Zustand"), QStringLiteral("ID"),
         QStringLiteral("1001"), QStringLiteral("InspRichtung"), QStringLiteral("O"),
         QStringLiteral("ID = 1001 AND InspRichtung = 'O'"), QStringLiteral("ID = 1001")},
        {"text key under another name", QStringLiteral("SELECT Variable AS Name, Wert FROM Variablen"),
         QStringLiteral("Variablen"), QStringLiteral("Name"), QStringLiteral("ProjektOrt"),
         QStringLiteral("Wert"), QStringLiteral("Bonn"),
         QStringLiteral("Variable = 'ProjektOrt' AND Wert = 'Bonn'"),
         QStringLiteral("Variable = 'ProjektOrt'")},
        {"two key columns", QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlHaltung"),
         QStringLiteral("AuswahlID"), QStringLiteral("2"), QStringLiteral("HaltungID"), 104,
         QStringLiteral("AuswahlID = 2 AND HaltungID = 104"), QStringLiteral("AuswahlID = 2")},
        {"unique key for a missing primary key", QStringLiteral("SELECT Datei, Datum FROM Import"),
         QStringLiteral("Import"), QStringLiteral("Datei"), QStringLiteral("b.txt"), QStringLiteral("Datum"),
         QDateTime(QDate(2026, 6, 6), QTime(7, 8, 9)),
         QStringLiteral("Datei = 'b.txt' AND Datum = '2026-06-06 07:08:09'"),
         QStringLiteral("Datei = 'b.txt'")},
        {"no key", QStringLiteral("Notiz"), QStringLiteral("Notiz"), QStringLiteral("Text"),
         QStringLiteral("Zaun"), QStringLiteral("Zahl"), 5, QStringLiteral("Text = 'Zaun' AND Zahl = 5"),
         QStringLiteral("Text = 'Zaun'")},
    };
}

} // namespace

TEST(RowWriter, UpdatesAndDeletesTheRowItsKeyLocates)
{
    // Counted up only by the second fixture of a case, so both share a number: writerkey0 and
    // writerdel0, then writerkey1 and writerdel1.
    int n = 0;
    for (const KeyCase& k : keyCases()) {
        SCOPED_TRACE(k.what);
        Loaded u(QStringLiteral("writerkey%1").arg(n), k.source);
        const int row = rowWhere(*u.store, k.findColumn, k.findValue);
        // Ends the test here, as -1 would otherwise be passed to the writer as a row.
        ASSERT_GE(row, 0);
        u.set(k.column, k.value);
        u.writer.update(row, u.edit);
        EXPECT_EQ(u.count(k.table, k.written), 1);

        // The delete starts from a fresh fixture, so it doesn't depend on what the update before
        // it did to the row.
        Loaded d(QStringLiteral("writerdel%1").arg(n++), k.source);
        // The total shows what the condition alone can't: that no other row went along with the
        // one meant.
        const int before = d.count(k.table, QString());
        d.writer.remove(rowWhere(*d.store, k.findColumn, k.findValue));
        EXPECT_EQ(d.count(k.table, k.deleted), 0);
        EXPECT_EQ(d.count(k.table, QString()), before - 1) << "one row deleted";
    }
}

TEST(RowWriter, RefusesARowItCannotLocateOrThatIsNotUnique)
{
    Loaded w(QStringLiteral("writerstale"), QStringLiteral("Zustand"));
    const int row = rowWhere(*w.store, QStringLiteral("ID"), QStringLiteral("1002"));
    // Deleted behind the store's back: the store still holds row 1002 with its old values, so the
    // writer has something to look for and finds nothing.
    w.conn->execute(QStringLiteral("DELETE FROM Zustand WHERE ID = 1002"));
    w.set(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    EXPECT_EQ(errorOf([&] { w.writer.update(row, w.edit); }), err::RowNotLocated);
    EXPECT_EQ(errorOf([&] { w.writer.remove(row); }), err::RowNotLocated);

    // a table without key: the two equal rows are both found, and the change is taken back
    Loaded twins(QStringLiteral("writertwins"), QStringLiteral("Notiz"));
    // Either of the two equal rows would do; the first one is taken.
    const int zwei = rowWhere(*twins.store, QStringLiteral("Text"), QStringLiteral("zwei"));
    twins.set(QStringLiteral("Text"), QStringLiteral("drei"));
    EXPECT_EQ(errorOf([&] { twins.writer.update(zwei, twins.edit); }), err::Fail);
    EXPECT_EQ(errorOf([&] { twins.writer.remove(zwei); }), err::Fail);
    // Had the update stayed, this would be fewer than 2, and likewise had the delete. One count
    // after both calls therefore checks that each was taken back in full.
    EXPECT_EQ(twins.count(QStringLiteral("Notiz"), QStringLiteral("Text = 'zwei'")), 2);
}

TEST(RowWriter, InsertTakesTheCounterDefaultsAndTriggerValuesFromTheDatabase)
{
    Loaded w(QStringLiteral("writerinsert"), QStringLiteral("Inspektion"));
    for (int k = 0; k < 2; ++k) { // the second row reuses the statement prepared for the first
        // The insert hands the database's values back through this buffer. Without the reset, the
        // ID 5007 of the first round would still be marked as changed in the second and no longer
        // be left to the counter.
        w.edit.reset(w.store->columns.size());
        w.set(QStringLiteral("ZustandID"), 1000);
        w.set(QStringLiteral("KuerzelID"), 7 + k);
        w.writer.insert(w.edit);
        // A column the insert didn't mark comes back as an empty variant, so a value that was
        // never returned can't pass for one that was: the ID would read as 0 and not as 5007.
        auto valueOf = [&w](const char* column) {
            const int c = columnNamed(*w.store, QString::fromLatin1(column));
            return w.edit.changed[size_t(c)] ? w.edit.buffer[size_t(c)].toVariant() : QVariant();
        };
        EXPECT_EQ(valueOf("ID").toInt(), 5007 + k) << "the counter";
        EXPECT_EQ(valueOf("DatensatzOK"), QVariant(false)) << "the default";
        EXPECT_EQ(valueOf("AutoID").toInt(), 7 + k) << "set by the trigger";
    }
    EXPECT_EQ(
        w.count(QStringLiteral("Inspektion"), QStringLiteral("KuerzelID IN (7, 8) AND ZustandID = 1000")), 2);
}

TEST(RowWriter, RefreshRereadsTheRowAndMarksOneNoLongerThere)
{
    Loaded w(QStringLiteral("writerrefresh"), QStringLiteral("UHaltung"));
    const int row = rowWhere(*w.store, QStringLiteral("ID"), QStringLiteral("101"));
    // Looked up once, as the refreshes below re-read rows into the same store and its columns stay
    // where they are.
    const int name = columnNamed(*w.store, QStringLiteral("Name"));
    w.conn->execute(QStringLiteral("UPDATE UHaltung SET Name = 'neu' WHERE ID = 101"));
    // The second argument says whether a row that is no longer found gets marked as deleted. This
    // row still exists, so it is re-read and stays unmarked even with true.
    w.writer.refresh(row, true);
    EXPECT_EQ(w.store->value(row, name).toString(), QStringLiteral("neu"));
    EXPECT_FALSE(w.store->isDbDeleted(row));
    w.conn->execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = 101"));
    w.writer.refresh(row, false);
    EXPECT_FALSE(w.store->isDbDeleted(row)) << "only marked when asked to";
    w.writer.refresh(row, true);
    EXPECT_TRUE(w.store->isDbDeleted(row));

    // all rows: changed values read, a missing row marked
    w.conn->execute(QStringLiteral("UPDATE UHaltung SET Name = 'alle' WHERE ID = 100"));
    // The statement is the one the store was loaded with, apart from the brackets, so the columns
    // come back in the same order.
    w.writer.refreshAll(QStringLiteral("SELECT * FROM UHaltung"), {});
    EXPECT_EQ(
        w.store->value(rowWhere(*w.store, QStringLiteral("ID"), QStringLiteral("100")), name).toString(),
        QStringLiteral("alle"));
    // Row 101 already had its mark from the single refresh; it must still have it after a result
    // that doesn't contain the row.
    EXPECT_TRUE(w.store->isDbDeleted(row));
}

TEST(RowWriter, LocatesRowsByTheirDatesAsStored)
{
    // dates in other forms than the writer's own, each in a row of its own, and in its own forms
    // (with and without milliseconds)
    const char* forms[] = {"'2024-01-02'",
                           "'2024-01-02T03:04:05'",
                           "45293.5",
                           "'02.01.2024'",
                           "'2024-01-02 03:04:05.000'",
                           "'2024-01-02 03:04:05.2'",
                           "'2024-01-02 03:04:05.250000'",
                           "'2024-01-02 03:04:05'",
                           "'2024-01-02 03:04:05.250'"};
    // The nine forms become the rows with Id 10 to 18. In the insert, %1 stands twice and one arg
    // fills both places, giving 10 and 'f10.txt' for the first.
    const int n = int(std::size(forms));
    // Under both settings the date takes part in locating the row: once because all columns do,
    // once because it is the column being changed. The Id alone therefore can't hide a date that
    // is compared in the wrong form.
    for (int criteria : {adCriteriaAllCols, adCriteriaUpdCols}) {
        Loaded w(QStringLiteral("writerdates%1").arg(criteria), QStringLiteral("Import"));
        // written past the dialect, which would write a date literal in the layer's own form
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(sqlite3_exec(w.conn->handle(),
                                   QStringLiteral("INSERT INTO Import VALUES (%1, 'f%1.txt', %2)")
                                       .arg(10 + k)
                                       .arg(QLatin1String(forms[k]))
                                       .toUtf8()
                                       .constData(),
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        // The rows read by the constructor are from before the inserts, so they are loaded again,
        // which also attaches the writer to the new store.
        w.load(QStringLiteral("SELECT Id, Datei, Datum FROM Import"));
        w.writer.updateCriteria = criteria;
        const int datum = columnNamed(*w.store, QStringLiteral("Datum"));
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(std::string(forms[k]) + (criteria == adCriteriaAllCols ? " all" : " changed"));
            const int row = rowWhere(*w.store, QStringLiteral("Id"), QString::number(10 + k));
            ASSERT_GE(row, 0);
            w.edit.reset(w.store->columns.size());
            // The day follows the form, 2030-01-01 for the first up to 2030-01-09 for the ninth.
            // The condition below writes that day as a 0 and one digit, so it holds for nine forms
            // at most.
            const QVariant written(QDateTime(QDate(2030, 1, 1 + k), QTime(0, 0)));
            w.set(QStringLiteral("Datum"), written);
            EXPECT_EQ(errorOf([&] { w.writer.update(row, w.edit); }), 0);
            EXPECT_EQ(
                w.count(QStringLiteral("Import"),
                        QStringLiteral("Id = %1 AND Datum = '2030-01-0%2 00:00:00'").arg(10 + k).arg(1 + k)),
                1);
            // the value written is what locates the row next
            w.store->setValue(row, datum, written);
            // The second update starts from the date the writer itself stored, no longer from the
            // form inserted at first. It succeeds only if that form is found again too.
            w.edit.reset(w.store->columns.size());
            w.set(QStringLiteral("Datum"), QDateTime(QDate(2031, 1, 1), QTime(0, 0)));
            EXPECT_EQ(errorOf([&] { w.writer.update(row, w.edit); }), 0);
        }
    }
}

TEST(RowWriter, EverySetOfChangedColumnsWritesItsOwnColumnsRowAfterRow)
{
    // every set of seven columns, row after row, each row several times: more sets than the writer
    // keeps statements for, and a row it cannot locate in between
    Loaded w(QStringLiteral("writersets"), QStringLiteral("UHaltung"));
    const QStringList names = {QStringLiteral("AnlagenTyp"), QStringLiteral("Laenge"),
                               QStringLiteral("KanalartID"), QStringLiteral("ProfilartID"),
                               QStringLiteral("MaterialID"), QStringLiteral("Profilhoehe"),
                               QStringLiteral("HKlasseA")};
    const int ids[] = {100, 101, 103, 104};
    w.conn->execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = 102"));
    // The store was loaded before the delete and still has row 102, which gives an update that is
    // bound to fail.
    const int gone = rowWhere(*w.store, QStringLiteral("ID"), QStringLiteral("102"));
    for (int round = 0; round < 2; ++round) {
        // Each bit of the number picks one column, so 1 to 127 covers every set but the empty one,
        // and two rounds make 254 updates. Set 5 has bits 0 and 2: it changes AnlagenTyp and
        // KanalartID in row 101, as 5 % 4 is 1.
        for (int set = 1; set < (1 << names.size()); ++set) {
            const int id = ids[set % 4];
            SCOPED_TRACE(QStringLiteral("set %1 row %2 round %3").arg(set).arg(id).arg(round).toStdString());
            const int row = rowWhere(*w.store, QStringLiteral("ID"), QString::number(id));
            ASSERT_GE(row, 0);
            QStringList expected{QStringLiteral("ID = %1").arg(id)};
            w.edit.reset(w.store->columns.size());
            for (int j = 0; j < names.size(); ++j) {
                if (!(set & (1 << j)))
                    continue;
                // Column and round add at most 7, so no two sets share a value, and within a set
                // each column has its own. Set 5 writes 50 and 52, then 51 and 53 in the second
                // round; a value left from another update or put in the wrong column fails the
                // count.
                const int value = set * 10 + j + round;
                w.set(names[j], value);
                expected << QStringLiteral("%1 = %2").arg(names[j]).arg(value);
            }
            ASSERT_EQ(errorOf([&] { w.writer.update(row, w.edit); }), 0);
            EXPECT_EQ(w.count(QStringLiteral("UHaltung"), expected.join(QStringLiteral(" AND "))), 1);
            // The same row comes round again four sets later. The store has to hold what the
            // database now holds, since the writer locates rows by the store's values.
            for (int c : w.edit.changedCols)
                w.store->setValue(row, c, w.edit.buffer[size_t(c)].toVariant());
            if (set % 9 == 0) {
                // Uses the same changed columns as the update that just succeeded. The updates
                // after it must still work, so a failure may leave nothing behind that disturbs
                // them.
                EXPECT_EQ(errorOf([&] { w.writer.update(gone, w.edit); }), err::RowNotLocated);
            }
        }
    }
}

TEST(RowWriter, AnInsertLeavesNoParameterBoundToTheBytesOfTheRowItWrote)
{
    // The texts and dates of a new row are bound from the bytes the recordset made for it, without a
    // copy. Once the row is written, no statement of the connection may still point at them: they
    // change with the next row.
    const ConnectionPtr conn = adotest::openFixture(QStringLiteral("unbound"));
    const RecordsetPtr rs = adotest::openTable(conn, QStringLiteral("Notiz"));
    // Goes through the recordset and not the writer alone, as it is the recordset that makes the
    // bytes the parameters are bound to.
    rs->addNew();
    rs->setValue(QStringLiteral("Text"), QStringLiteral("Riss im Scheitel"));
    rs->setValue(QStringLiteral("Zahl"), 7);
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'Riss im Scheitel'")),
              1);
    sqlite3* db = ado::detail::implOf(*conn).db();
    // Starting from null, this visits every statement still prepared on the connection, including
    // those kept for reuse.
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st)) {
        // The expanded text shows each parameter as the value bound to it at the moment, and NULL
        // where none is bound, so a binding left over shows up as the text itself. SQLite
        // allocates the string, so it is copied and then released with sqlite3_free.
        char* expanded = sqlite3_expanded_sql(st);
        const QString sql = QString::fromUtf8(expanded);
        sqlite3_free(expanded);
        // Looks at the whole text, so an open statement with these words in its own SQL would fail
        // here as well.
        EXPECT_FALSE(sql.contains(QStringLiteral("Riss im Scheitel"))) << sql.toStdString();
    }
}
