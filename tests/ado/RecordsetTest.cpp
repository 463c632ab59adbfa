// Recordsets: fields and types, moving, bookmarks, sort, requery, shared holders, clones and
// disconnected recordsets.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace ado;
using adotest::column;
using adotest::text;

using adotest::errorOf;
using adotest::openTable;

// Positions count from 0 to 15, so position 16 is the first one past the end. value() raises
// ItemNotFound for it just as for an unknown name, while indexOf() reports a miss as -1 without
// raising.
TEST(Recordset, FieldsInDeclaredOrderByNameWithoutCaseAndByPosition)
{
    auto conn = adotest::openFixture(QStringLiteral("fields"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    ASSERT_EQ(rs->fields().count(), 16);
    EXPECT_EQ(rs->field(0).name(), QStringLiteral("ID"));
    EXPECT_EQ(rs->field(2).name(), QStringLiteral("Name"));
    EXPECT_EQ(rs->field(15).name(), QStringLiteral("Bemerkung"));
    EXPECT_EQ(rs->value(QStringLiteral("name")).toString(), QStringLiteral("H1"));
    EXPECT_EQ(rs->value(QStringLiteral("NAME")).toString(), rs->value(2).toString());
    EXPECT_EQ(rs->fields().item(QStringLiteral("untersuchungid")).index(), 1);
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("NoSuchField")); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { rs->value(16); }), err::ItemNotFound);
    // names built anew at each call (their text often at the address of the one before) and names
    // spelt in another case find their own columns every time
    const char* const names[] = {"Name", "name", "Laenge", "LAENGE", "Strasse", "ID", "id", "Nam"};
    // Each entry is the position expected for the name at the same index above. "Nam" is only the
    // beginning of "Name" and must give -1, so a comparison that stops at the shorter text would
    // show up here.
    const int columns[] = {2, 2, 7, 7, 6, 0, 0, -1};
    // The list is run over and over so that every lookup follows one of another name; an answer
    // remembered for one text and wrongly reused for the next would break the match.
    for (int round = 0; round < 50; ++round)
        for (size_t k = 0; k < std::size(names); ++k) {
            const QString name = QString::fromLatin1(names[k]);
            EXPECT_EQ(rs->fields().indexOf(name), columns[k]) << names[k];
        }
}

TEST(Recordset, ValuesAreTypedByTheDeclaredColumnType)
{
    auto conn = adotest::openFixture(QStringLiteral("types"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung WHERE ID = 100"));
    // What one column must report: the declared type and size from the field, the QVariant type
    // its value arrives in, and the value as text() renders it.
    struct Case {
        const char* field;
        DataTypeEnum type;
        int size;
        int metaType;
        const char* value;
    };
    // The field type and the QVariant type are separate questions. The integer columns of 4, 2 and
    // 1 bytes all arrive as int, so the width can be read from type() and definedSize() but not
    // from the value. As text, a Boolean becomes "True" and a date "2007-03-05 14:07:09".
    const Case cases[] = {
        {"ID", adInteger, 4, QMetaType::Int, "100"},
        {"Name", adVarWChar, 50, QMetaType::QString, "H1"},
        {"AnlagenTyp", adSmallInt, 2, QMetaType::Int, "1"},
        {"Laenge", adDouble, 8, QMetaType::Double, "45.5"},
        {"HKlasseA", adUnsignedTinyInt, 1, QMetaType::Int, "2"},
        {"BewertDatum", adDate, 8, QMetaType::QDateTime, "2007-03-05 14:07:09"},
        {"DatensatzOK", adBoolean, 2, QMetaType::Bool, "True"},
        {"Bemerkung", adLongVarWChar, 536870910, QMetaType::QString, "erste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const Field f = rs->field(QString::fromLatin1(c.field));
        EXPECT_EQ(f.type(), c.type);
        EXPECT_EQ(f.definedSize(), c.size);
        EXPECT_EQ(f.value().typeId(), c.metaType);
        EXPECT_EQ(text(f.value()), QString::fromUtf8(c.value));
    }
    // A whole number read from a REAL or DOUBLE column stays a double; REAL is single precision.
    auto z = openTable(conn, QStringLiteral("SELECT UnterLaenge FROM Zustand WHERE ID = 1001"));
    // The field reports adSingle, yet its value arrives as a double and not as a float, so code
    // that switches on typeId() needs no case of its own for single precision.
    EXPECT_EQ(z->field(0).type(), adSingle);
    EXPECT_EQ(z->value(0).typeId(), QMetaType::Double);
    EXPECT_EQ(z->value(0).toDouble(), 40.0);
    auto l = openTable(conn, QStringLiteral("SELECT Laenge FROM UHaltung WHERE ID = 102"));
    EXPECT_EQ(l->value(0).typeId(), QMetaType::Double);
    // Expressions take the type of their values; view columns the type of the underlying column.
    auto v = openTable(
        conn, QStringLiteral("SELECT ID, Anzahl, 'x' AS T, 1.5 AS D FROM AnzahlHaltungenProUntersuchung"));
    EXPECT_EQ(v->field(0).type(), adInteger);
    EXPECT_EQ(v->field(1).type(), adInteger);
    EXPECT_EQ(v->field(2).type(), adVarWChar);
    EXPECT_EQ(v->field(3).type(), adDouble);
}

// Null is an invalid QVariant and empty text is a valid one holding an empty string. The test
// reads Nulls first, then writes one empty text and two Nulls to row 102 and looks at both the
// database and the recordset.
TEST(Recordset, NullValuesAndEmptyTextsAreKeptApart)
{
    auto conn = adotest::openFixture(QStringLiteral("nulls"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung WHERE ID = 102"));
    EXPECT_FALSE(rs->value(QStringLiteral("SchachtUnten")).isValid());
    EXPECT_TRUE(rs->field(QStringLiteral("BewertDatum")).isNull());
    // A null QString still makes a valid QVariant of type QString, so this writes empty text. Only
    // the QVariant without any value in the next two lines writes NULL.
    rs->setValue(QStringLiteral("Strasse"), QString());
    rs->setValue(QStringLiteral("SchachtUnten"), QVariant());
    rs->setValue(QStringLiteral("SchachtOben"), QVariant());
    // The three changes are collected in one pending edit and reach the database together here;
    // the counts below query the table, so they would not find them earlier.
    rs->update();
    // In SQL a comparison with NULL is not true, so a count of 1 for Strasse = '' proves that
    // empty text was stored and not NULL.
    EXPECT_EQ(
        adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID = 102 AND Strasse = ''")), 1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"),
                                 QStringLiteral("ID = 102 AND SchachtOben IS NULL")),
              1);
    EXPECT_EQ(rs->value(QStringLiteral("Strasse")).toString(), QString(""));
    // The text comparison alone would not be enough, because toString() of an invalid QVariant
    // also compares equal to an empty string. isValid() is what tells the two apart.
    EXPECT_TRUE(rs->value(QStringLiteral("Strasse")).isValid());
}

// The rows 100 to 104 stand at positions 1 to 5, with BOF before the first and EOF after the last.
// One step onto either end is allowed; a further step in the same direction, or reading a value
// there, raises NoCurrentRecord.
TEST(Recordset, MovesBofEofAndAbsolutePosition)
{
    auto conn = adotest::openFixture(QStringLiteral("moves"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_FALSE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), 1);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 104);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->absolutePosition(), adPosEOF);
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), err::NoCurrentRecord);
    EXPECT_EQ(errorOf([&] { rs->value(0); }), err::NoCurrentRecord);
    rs->moveFirst();
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->absolutePosition(), adPosBOF);
    EXPECT_EQ(errorOf([&] { rs->movePrevious(); }), err::NoCurrentRecord);
    // BOF counts as the place before position 1, so three steps lead to position 3, row 102. Two
    // steps back then give position 1, row 100.
    rs->move(3);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 102);
    rs->move(-2);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 100);
    // Ten steps from position 1 go past the five rows. The move stops at EOF and raises nothing,
    // unlike a move that starts at EOF.
    rs->move(10);
    EXPECT_TRUE(rs->eof());
    // An absolute position can be set from EOF as well, since it does not depend on the current
    // row.
    rs->setAbsolutePosition(4);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103);
    // The offset is counted from the first row and not from the current one: 100 plus one step is
    // 101, whereas one step from the current row 103 would give 104.
    rs->move(1, QVariant(int(adBookmarkFirst)));
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 101);

    auto empty = openTable(conn, QStringLiteral("SELECT * FROM UHaltung WHERE ID = 0"));
    EXPECT_TRUE(empty->bof());
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
    // With no rows BOF and EOF hold at once, so neither adPosBOF nor adPosEOF would describe the
    // position and adPosUnknown is reported.
    EXPECT_EQ(empty->absolutePosition(), adPosUnknown);
    // moveFirst() on an empty recordset is accepted and leaves it at EOF; callers need not ask for
    // rows before calling it.
    empty->moveFirst();
    EXPECT_TRUE(empty->eof());
}

// Covers two promises: sorting changes only the order in which rows are visited, with ties left in
// the order they were read, and a bookmark names a row whatever sort is set, as long as the filter
// lets that row through.
TEST(Recordset, SortTextsAndBookmarksStableAcrossSortAndFilter)
{
    auto conn = adotest::openFixture(QStringLiteral("sort"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    struct Case {
        const char* sort;
        QList<int> ids;
    };
    // DESC turns the keys round but not the ties: in the BewertDatum case 102 still comes before
    // 104, both being Null. In the DatensatzOK case 100 leads because True is stored as -1, below
    // 0, although ID DESC alone would put it last.
    const Case cases[] = {
        {"[Name] DESC", {102, 104, 103, 101, 100}},
        {"Name", {100, 101, 103, 104, 102}},
        {"UntersuchungID DESC, Laenge ASC", {104, 103, 102, 101, 100}},
        {"HKlasseA", {101, 104, 100, 103, 102}},             // Null first
        {"DatensatzOK, ID DESC", {100, 104, 103, 102, 101}}, // True (-1) before False
        {"BewertDatum DESC", {103, 101, 100, 102, 104}},     // Null last, in natural order
        {"", {100, 101, 102, 103, 104}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        // All cases use one recordset, so each sort text replaces the one before it. The empty
        // text at the end must bring back 100 to 104, which shows that the earlier sorts did not
        // disturb the order read.
        rs->setSort(QString::fromUtf8(c.sort));
        EXPECT_EQ(rs->sort(), QString::fromUtf8(c.sort));
        EXPECT_EQ(column(*rs), c.ids);
    }
    EXPECT_EQ(errorOf([&] { rs->setSort(QStringLiteral("Nope DESC")); }), err::ItemNotFound);

    // The last case cleared the sort and the refused sort text left no order behind, so two steps
    // from the first row lead to 102 in the order read.
    rs->moveFirst();
    rs->move(2);
    const QVariant mark = rs->bookmark(); // 102
    // Under Name DESC row 102 moves from third to first place. The current row goes with it, and
    // the bookmark taken before the sort still finds it after moveLast() has gone elsewhere.
    rs->setSort(QStringLiteral("Name DESC"));
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 102) << "sorting keeps the current row";
    rs->moveLast();
    rs->setBookmark(mark);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 102);
    // Row 102 belongs to UntersuchungID 10, so its bookmark works under this filter. Under the
    // next filter the row exists but is not offered, and the bookmark is refused.
    rs->setFilter(QStringLiteral("UntersuchungID = 10"));
    rs->setBookmark(mark);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 102);
    rs->setFilter(QStringLiteral("UntersuchungID = 20"));
    EXPECT_EQ(errorOf([&] { rs->setBookmark(mark); }), err::BadBookmark) << "a row outside the filter";
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103) << "a refused bookmark does not move";
}

// A sort by number columns (whole numbers, doubles, Booleans, dates, Null among them, many equal
// keys) gives the order of ORDER BY, equal keys in the order of the rows before the sort, for a
// few rows and for many.
TEST(Recordset, SortByNumbersGivesTheOrderOfOrderByWithEqualKeysInTheirOrder)
{
    auto conn = adotest::openFixture(QStringLiteral("sortnumbers"));
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE S (ID INTEGER PRIMARY KEY, I INTEGER, D DOUBLE, B BOOLEAN, "
                           "W DATETIME, G BIGINT)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The table was created through the raw SQLite handle, past the Connection, so the Connection
    // has to be told that the schema is no longer the one it knew.
    conn->schemaChanged();
    // A fixed seed gives the same 300 rows in every run, so a failure can be repeated.
    uint32_t seed = 7;
    // A linear congruential step that relies on unsigned 32-bit wrap-around. The upper 16 bits are
    // used because the low bits of such a generator repeat after few steps. From seed 7 the next
    // state is 3429651764, its upper half 52332, and next(7) returns 52332 % 7 = 0.
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int id = 1; id <= 300; ++id) {
        // Replaces about one value in six by NULL. The argument has been drawn before this runs,
        // so a value that is thrown away has still advanced the generator.
        const auto value = [&](const QString& v) { return next(6) == 0 ? QStringLiteral("NULL") : v; };
        const QString row =
            QStringLiteral("INSERT INTO S VALUES (%1, %2, %3, %4, %5, %6)")
                .arg(id)
                .arg(value(QString::number(int(next(7)) - 3)))
                .arg(value(QString::number(double(next(5)) / 4 - 0.5)))
                .arg(value(next(2) ? QStringLiteral("-1") : QStringLiteral("0")))
                .arg(value(QStringLiteral("'2024-01-0%1 0%2:00:00'").arg(1 + next(3)).arg(next(3))))
                .arg(value(QString::number(qlonglong(next(3)) * 3000000000LL - 3000000000LL)));
        ASSERT_EQ(sqlite3_exec(conn->handle(), row.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const char* const sorts[] = {"I",        "D DESC",         "B, I DESC", "W DESC, D",
                                 "G, B DESC", "I, D, B, W, G", "G DESC, W"};
    for (const char* rows : {"ID <= 20", "ID <= 300"}) {
        for (const char* sort : sorts) {
            SCOPED_TRACE(std::string(rows) + ": " + sort);
            // Reading in ID order fixes what "the order before the sort" means: rows with equal
            // keys have to come out by rising ID.
            auto rs = openTable(conn, QStringLiteral("SELECT * FROM S WHERE %1 ORDER BY ID").arg(QLatin1String(rows)));
            rs->setSort(QString::fromLatin1(sort));
            // The same tie rule written in SQL, with ID added as the last key. SQLite puts NULL
            // below every other value, so it comes first ascending and last descending, and
            // setSort() has to agree with that too.
            auto ordered = openTable(conn, QStringLiteral("SELECT * FROM S WHERE %1 ORDER BY %2, ID")
                                               .arg(QLatin1String(rows), QLatin1String(sort)));
            EXPECT_EQ(column(*rs), column(*ordered));
        }
    }
}

// Sort and filter act together: find(), recordCount() and absolutePosition() all work on the rows
// the filter leaves, in sorted order. Here those are 104, 103, 101, 100 at positions 1 to 4.
TEST(Recordset, FilterSortFindAndPositionUnderFilter)
{
    auto conn = adotest::openFixture(QStringLiteral("filtersort"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    rs->setSort(QStringLiteral("Name DESC"));
    rs->setFilter(QStringLiteral("AnlagenTyp = 1"));
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(column(*rs), (QList<int>{104, 103, 101, 100}));
    rs->moveFirst();
    rs->find(QStringLiteral("UntersuchungID = 10"));
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 101)
        << "the first match in the sorted, filtered order";
    EXPECT_EQ(rs->absolutePosition(), 3);
    // The search begins at the current row, so without skipping one row it would find 101 again.
    // Skipping it starts at position 4, which is row 100.
    rs->find(QStringLiteral("UntersuchungID = 10"), 1);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 100);
    EXPECT_EQ(rs->absolutePosition(), 4);
    // A search that finds nothing leaves the recordset past the end it was heading for, which is
    // BOF when searching backward. The current row is lost, so callers have to check before
    // reading.
    rs->find(QStringLiteral("ID = 102"), 0, adSearchBackward);
    EXPECT_TRUE(rs->bof()) << "102 is filtered out";
    rs->setFilter(QVariant(int(adFilterNone)));
    EXPECT_EQ(rs->filter().toInt(), 0);
    EXPECT_EQ(rs->recordCount(), 5);
    EXPECT_EQ(rs->sort(), QStringLiteral("Name DESC")) << "the sort survives the filter";
    rs->setFilter(QStringLiteral(""));
    EXPECT_EQ(rs->filter(), QVariant(0)) << "an empty criterion clears the filter and reads as 0";
}

// A filter may also be a list of bookmarks. The marks are put in as 103 then 100, but the rows
// come out as 100, 103: the list selects rows and does not order them.
TEST(Recordset, FilterByBookmarkList)
{
    auto conn = adotest::openFixture(QStringLiteral("marks"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    QVariantList marks;
    rs->move(3);
    marks << rs->bookmark();
    rs->moveFirst();
    marks << rs->bookmark();
    rs->setFilter(marks);
    EXPECT_EQ(column(*rs), (QList<int>{100, 103}));
    EXPECT_EQ(rs->filter().toList().size(), 2);
    rs->setFilter(QVariant(0));
    EXPECT_EQ(rs->recordCount(), 5);
}

// A bookmark taken before requery() is matched by the row's key and not by its old place. In the
// query's order 103 stood third; the new row 'A0' sorts before 'H1' and pushes it to fourth, and
// the sort by Laenge orders the rows differently again.
TEST(Recordset, BookmarkBeforeRequeryReturnsToTheSameKey)
{
    auto conn = adotest::openFixture(QStringLiteral("requery"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung ORDER BY Name"));
    rs->find(QStringLiteral("ID = 103"));
    const QVariant mark = rs->bookmark();
    // a row added before it in the order and the sort text set: positions change, the key stays
    conn->execute(QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (99, 10, 'A0')"));
    rs->setSort(QStringLiteral("Laenge"));
    rs->requery();
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 99)
        << "requery goes to the first row (Laenge Null first)";
    rs->setBookmark(mark);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103);
    EXPECT_EQ(rs->sort(), QStringLiteral("Laenge"));
}

// In each case a bookmark is taken, the table is changed behind the recordset, and the same mark
// is then used on the requeried recordset and on a clone made before the requery.
TEST(Recordset, RequeryCarriesBookmarksByEveryKindOfKeyAndLeavesClonesTheirRows)
{
    auto conn = adotest::openFixture(QStringLiteral("requerykeys"));
    struct Case {
        const char* what;
        QString source;
        QString findCriteria; // the row whose bookmark is kept
        QString change;       // run before the Requery
        QString field;
        QString value; // the row the bookmark names afterwards
    };
    // The cases share one database, so a change made by one is still there for those after it.
    // Without a key only the position can carry the bookmark; that case therefore changes a value
    // and adds or removes no row, and Zahl goes from 1 to 11 in the same place.
    const QList<Case> cases = {
        {"counter", QStringLiteral("SELECT * FROM UHaltung ORDER BY Name DESC"), QStringLiteral("ID = 101"),
         QStringLiteral("DELETE FROM UHaltung WHERE ID = 100"), QStringLiteral("ID"), QStringLiteral("101")},
        {"text key", QStringLiteral("Variablen"), QStringLiteral("Variable = 'ProjektOrt'"),
         QStringLiteral("INSERT INTO Variablen VALUES ('AAA', 'x')"), QStringLiteral("Wert"),
         QStringLiteral("Köln")},
        {"two key columns", QStringLiteral("SELECT * FROM AuswahlHaltung ORDER BY HaltungID DESC"),
         QStringLiteral("HaltungID = 101"), QStringLiteral("DELETE FROM AuswahlHaltung WHERE AuswahlID = 2"),
         QStringLiteral("HaltungID"), QStringLiteral("101")},
        {"no key: by position", QStringLiteral("Notiz"), QStringLiteral("Text = 'eins'"),
         QStringLiteral("UPDATE Notiz SET Zahl = Zahl + 10"), QStringLiteral("Zahl"), QStringLiteral("11")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rs = openTable(conn, c.source);
        rs->find(c.findCriteria);
        ASSERT_FALSE(rs->eof());
        const QVariant mark = rs->bookmark();
        // The clone has to be made before the requery. Until then both show the same rows;
        // afterwards the original has rows read anew and the clone keeps the old ones, with its
        // count unchanged whatever was inserted or deleted.
        auto copy = rs->clone();
        const int rows = copy->recordCount();
        conn->execute(c.change);
        rs->requery();
        rs->setBookmark(mark);
        EXPECT_EQ(text(rs->value(c.field)), c.value);
        EXPECT_EQ(copy->recordCount(), rows) << "the clone keeps the rows read before";
        copy->setBookmark(mark);
        EXPECT_FALSE(copy->eof());
    }
    // a statement the database refuses leaves the rows as they were
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM Kuerzel"));
    // Standing on the last row makes a partial requery visible: had it cleared the rows or gone to
    // the first one before failing, the count or the value below would differ.
    rs->moveLast();
    sqlite3_exec(conn->handle(), "DROP TABLE Kuerzel", nullptr, nullptr, nullptr);
    // Only the fact of an error is required and not its code, since errorOf() gives 0 when nothing
    // was raised.
    EXPECT_NE(errorOf([&] { rs->requery(); }), 0);
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("Kuerzel")).toString(), QStringLiteral("BCE"));
}

TEST(Recordset, TwoHoldersOfOneSharedRecordsetSeeOneRowFilterAndEdit)
{
    auto conn = adotest::openFixture(QStringLiteral("shared"));
    RecordsetPtr dialog = openTable(conn, QStringLiteral("UHaltung"));
    // Copying the pointer makes no second cursor, unlike clone(). The position, filter and pending
    // edit belong to the one object, so a holder that moves or filters does so for the other, and
    // either may save what the other began.
    RecordsetPtr explorer = dialog; // the catalogue hands the same object to every holder
    explorer->setFilter(QStringLiteral("UntersuchungID = 10"));
    explorer->moveLast();
    EXPECT_EQ(dialog->filter().toString(), QStringLiteral("UntersuchungID = 10"));
    EXPECT_EQ(dialog->value(QStringLiteral("ID")).toInt(), 102);
    dialog->setValue(QStringLiteral("Strasse"), QStringLiteral("Neue Straße"));
    EXPECT_EQ(explorer->editMode(), adEditInProgress);
    EXPECT_EQ(explorer->value(QStringLiteral("Strasse")).toString(), QStringLiteral("Neue Straße"));
    explorer->update();
    EXPECT_EQ(dialog->editMode(), adEditNone);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("Strasse = 'Neue Straße'")),
              1);
}

// All three recordsets are opened before the delete. The database removes the dependent rows by
// itself and open recordsets are not told, so they go on showing what they have read until they
// look again.
TEST(Recordset, CascadingDeleteLeavesChildRowsUntilRequery)
{
    auto conn = adotest::openFixture(QStringLiteral("cascade"));
    auto sections = openTable(conn, QStringLiteral("UHaltung"));
    auto runs = openTable(conn, QStringLiteral("Zustand"));
    auto obs = openTable(
        conn, QStringLiteral("SELECT Inspektion.* FROM Inspektion ORDER BY ZustandID, Stationierung"));
    sections->find(QStringLiteral("ID = 100"));
    sections->deleteRecord();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 1000")), 0);
    // a child recordset held open still offers the rows it read ...
    runs->setFilter(QStringLiteral("UHaltungID = 100"));
    // The filter is applied to the rows in memory, so both child rows are still counted although
    // the query above found none in the table.
    EXPECT_EQ(runs->recordCount(), 2);
    // ... and its Move 0 finds the row gone in the database
    runs->move(0);
    EXPECT_EQ(runs->status(), adRecDBDeleted);
    // once requeried it no longer offers them
    runs->requery();
    // The filter outlives the requery and is applied to the rows read anew, so it now matches
    // nothing.
    EXPECT_EQ(runs->recordCount(), 0);
    EXPECT_EQ(runs->filter().toString(), QStringLiteral("UHaltungID = 100"));
    obs->requery();
    EXPECT_EQ(column(*obs), (QList<int>{5006}));
    // an update of a row deleted meanwhile is refused, not reported as done
    auto stale = openTable(conn, QStringLiteral("Zustand"));
    conn->execute(QStringLiteral("DELETE FROM Zustand WHERE ID = 1002"));
    // find() and setValue() work on the row in memory and succeed although it is gone from the
    // table. The loss comes to light only in update(), so its error must not be ignored.
    stale->find(QStringLiteral("ID = 1002"));
    stale->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    EXPECT_EQ(errorOf([&] { stale->update(); }), err::RowNotLocated);
}

// After deleteRecord() the recordset stays on the deleted row until it is moved. In that state
// value() raises DeletedRow, while underlyingValue() still gives the key and recordCount() has
// already dropped by one.
TEST(Recordset, BookmarkOfADeletedRowIsRefusedAndDeleteLeavesTheNextRow)
{
    auto conn = adotest::openFixture(QStringLiteral("deletemark"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    rs->move(2);
    const QVariant mark = rs->bookmark();
    const int before = rs->recordCount();
    rs->deleteRecord();
    EXPECT_EQ(rs->editMode(), adEditDelete);
    EXPECT_EQ(rs->status(), adRecDeleted);
    EXPECT_EQ(rs->recordCount(), before - 1);
    EXPECT_EQ(rs->field(QStringLiteral("ID")).underlyingValue().toInt(), 102)
        << "the deleted row's key stays readable";
    EXPECT_EQ(errorOf([&] { rs->value(QStringLiteral("ID")); }), err::DeletedRow);
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103)
        << "MoveNext goes to the row after the deleted one";
    EXPECT_EQ(errorOf([&] { rs->setBookmark(mark); }), err::BadBookmark);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103);
    // deleting the last row: MoveNext reaches EOF, MovePrevious steps back
    rs->moveLast();
    rs->deleteRecord();
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Row 104 was the last and has just been deleted, so one step back from EOF passes over it and
    // lands on 103.
    rs->movePrevious();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 103);
}

// A clone has its own position and filter but works on the same rows, so bookmarks can be passed
// between the two, and a change or deletion made through one shows in the other.
TEST(Recordset, CloneSharesRowsAndBookmarks)
{
    auto conn = adotest::openFixture(QStringLiteral("clone"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    // The original is given a filter and moved to its last row so that the clone's five rows and
    // its start on row 100 prove that neither is inherited.
    rs->setFilter(QStringLiteral("AnlagenTyp = 1"));
    rs->moveLast();
    auto copy = rs->clone();
    EXPECT_EQ(copy->recordCount(), 5) << "a clone starts without filter";
    EXPECT_EQ(copy->value(QStringLiteral("ID")).toInt(), 100);
    EXPECT_EQ(copy->bookmark().toInt(), 1);
    copy->setBookmark(rs->bookmark());
    EXPECT_EQ(copy->value(QStringLiteral("ID")).toInt(), 104);
    copy->setValue(QStringLiteral("Name"), QStringLiteral("H5"));
    copy->update();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H5"));
    copy->moveFirst();
    copy->deleteRecord();
    // The original still has its filter, which let four rows through. Row 100 was one of them, so
    // three remain and 101 is the first.
    EXPECT_EQ(rs->recordCount(), 3) << "a row deleted through the clone leaves the original";
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 101);
}

// A recordset can be built without a connection: the fields are appended first, then open() is
// called without a source, and the rows live in memory only. Sort, filter and editing work as on a
// table, but requery() has nothing to read from and raises InvalidConnection.
TEST(Recordset, DisconnectedRecordsetIsEditableSortableAndFilterable)
{
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("Name"), adVarWChar, 20);
    rs->fields().append(QStringLiteral("Anzahl"), adInteger);
    rs->fields().append(QStringLiteral("Datum"), adDate);
    rs->open();
    const QStringList names{QStringLiteral("Name"), QStringLiteral("Anzahl"), QStringLiteral("Datum")};
    rs->addNew(names, {QStringLiteral("b"), 2, QDateTime(QDate(2024, 1, 2), QTime(3, 4))});
    rs->addNew(names, {QStringLiteral("a"), 5, QVariant()});
    // Values are converted to the type of their field when set: the text "7" becomes a number and
    // "31.12.2023" a date at midnight, read with the day first.
    rs->addNew(names, {QStringLiteral("C"), QStringLiteral("7"), QStringLiteral("31.12.2023")});
    EXPECT_EQ(rs->recordCount(), 3);
    rs->setSort(QStringLiteral("Name"));
    // Texts are sorted without regard to case. By character code the capital "C" would come before
    // "a" and "b".
    EXPECT_EQ(adotest::allRows(*rs),
              (QStringList{QStringLiteral("a|5|NULL"), QStringLiteral("b|2|2024-01-02 03:04:00"),
                           QStringLiteral("C|7|2023-12-31 00:00:00")}));
    rs->setFilter(QStringLiteral("Anzahl > 3"));
    EXPECT_EQ(rs->recordCount(), 2);
    rs->moveFirst();
    // The current row is "a" with 5, the first in name order. With 0 it no longer meets the
    // filter, yet it stays current after update() and can still be read.
    rs->setValue(QStringLiteral("Anzahl"), 0);
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("Anzahl")).toInt(), 0);
    // "viele" cannot be converted to a number, so the change is refused when the value is set and
    // not only at update().
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Anzahl"), QStringLiteral("viele")); }),
              err::ErrorsOccurred);
    EXPECT_EQ(errorOf([&] { rs->requery(); }), err::InvalidConnection);
}

TEST(Recordset, DetachedRecordsetKeepsEditsInMemory)
{
    auto conn = adotest::openFixture(QStringLiteral("detached"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("SELECT Name, Count(*) AS Anzahl FROM UHaltung GROUP BY Name"), conn);
    // Without its connection update() has no database to write to, so it stores the values in the
    // recordset alone. That makes even a grouped result editable, and the last check confirms that
    // the table was left as it was.
    rs->setActiveConnection(nullptr);
    rs->setValue(QStringLiteral("Anzahl"), 0);
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("Anzahl")).toInt(), 0);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("geändert"));
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("Name = 'geändert'")), 0);
}

TEST(Recordset, ReadOnlyRecordsetRefusesEdits)
{
    auto conn = adotest::openFixture(QStringLiteral("readonly"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"), adLockReadOnly);
    // supports() lets a caller find out in advance that adding is not possible; the three edits
    // below show what happens to one that does not ask.
    EXPECT_FALSE(rs->supports(adAddNew));
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Name"), QStringLiteral("x")); }),
              err::FeatureNotAvailable);
    EXPECT_EQ(errorOf([&] { rs->addNew(); }), err::FeatureNotAvailable);
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), err::FeatureNotAvailable);
    // This recordset is not opened read-only, yet a calculated column has no column in the table
    // to be written to. Setting it raises ErrorsOccurred and not FeatureNotAvailable.
    auto computed = openTable(conn, QStringLiteral("SELECT ID, Laenge * 2 AS Laut FROM UHaltung"));
    EXPECT_EQ(errorOf([&] { computed->setValue(QStringLiteral("Laut"), 3); }), err::ErrorsOccurred);
}

TEST(Recordset, ManyAddedRowsReadNullWhereNeverWrittenAndEqualityFiltersFindThem)
{
    // More rows than one block of the layer's column arrays; a text column first written late, a
    // number column never written, a date on some rows; the equality index built before the rows
    // were added is kept up to date by adds, changes and deletions.
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("Nr"), adInteger);
    rs->fields().append(QStringLiteral("Gruppe"), adInteger);
    rs->fields().append(QStringLiteral("Text"), adVarWChar, 20);
    rs->fields().append(QStringLiteral("Wert"), adDouble);
    rs->fields().append(QStringLiteral("Datum"), adDate);
    rs->open();
    // Filtering while there are no rows makes the index exist before the loop, so the 9000
    // additions have to keep it up to date instead of it being built from finished rows.
    rs->setFilter(QStringLiteral("Gruppe = 3"));
    EXPECT_EQ(rs->recordCount(), 0);
    rs->setFilter(0);
    constexpr int kRows = 9000;
    const QDateTime day(QDate(2024, 5, 6), QTime(7, 8, 9));
    for (int i = 0; i < kRows; ++i) {
        // Each row is added empty and filled field by field. What is not set must read as Null and
        // not as zero, as empty text or as a value of a neighbouring row.
        rs->addNew();
        rs->setValue(QStringLiteral("Nr"), i);
        rs->setValue(QStringLiteral("Gruppe"), i % 7);
        if (i >= 5000)
            rs->setValue(QStringLiteral("Text"), QStringLiteral("t%1").arg(i));
        if (i % 1000 == 0)
            rs->setValue(QStringLiteral("Datum"), day.addDays(i / 1000));
        rs->update();
    }
    EXPECT_EQ(rs->recordCount(), kRows);
    struct Probe {
        int nr;
        const char* row;
    };
    // The rows are chosen where something changes: 4095 and 4096 lie on either side of a power of
    // two, 4999 and 5000 around the first Text value, 8999 is the last. For row 5000, Gruppe is
    // 5000 % 7 = 2 and the date is five days after 6 May.
    const Probe probes[] = {
        {0, "0|0|NULL|NULL|2024-05-06 07:08:09"},
        {4095, "4095|0|NULL|NULL|NULL"},
        {4096, "4096|1|NULL|NULL|NULL"},
        {4999, "4999|1|NULL|NULL|NULL"},
        {5000, "5000|2|t5000|NULL|2024-05-11 07:08:09"},
        {8999, "8999|4|t8999|NULL|NULL"},
    };
    for (const Probe& p : probes) {
        rs->moveFirst();
        rs->find(QStringLiteral("Nr = %1").arg(p.nr));
        ASSERT_FALSE(rs->eof()) << p.nr;
        EXPECT_EQ(adotest::rowText(*rs), QString::fromLatin1(p.row));
    }
    rs->setFilter(QStringLiteral("Gruppe = 3"));
    // Counts the i below kRows with i % 7 == 3, rounding up: (9000 - 3 + 6) / 7 = 9003 / 7 = 1286
    // in whole numbers, for 3, 10 and so on up to 8998.
    EXPECT_EQ(rs->recordCount(), (kRows - 3 + 6) / 7);
    // In a filter "= Null" matches the rows holding Null, unlike in SQL. These are rows 0 to 4999,
    // where Text was not set.
    rs->setFilter(QStringLiteral("Text = Null"));
    EXPECT_EQ(rs->recordCount(), 5000);
    // a late first value in a column never written; a change and a deletion under the index
    rs->setFilter(0);
    rs->find(QStringLiteral("Nr = 11"));
    rs->setValue(QStringLiteral("Wert"), 1.5);
    // Row 11 had group 11 % 7 = 4 and now joins group 3. Row 3, deleted below, leaves that group,
    // so the count stays at 1286 and the group begins with 10, 11, 17.
    rs->setValue(QStringLiteral("Gruppe"), 3);
    rs->update();
    EXPECT_EQ(adotest::rowText(*rs), QStringLiteral("11|3|NULL|1.5|NULL"));
    // Writing the first Wert into row 11 must not give a value to its neighbour; row 12 still
    // reads Null there.
    rs->moveNext();
    EXPECT_EQ(adotest::rowText(*rs), QStringLiteral("12|5|NULL|NULL|NULL"));
    // The search goes backward because the current row is 12 and row 3 lies before it.
    rs->find(QStringLiteral("Nr = 3"), 0, adSearchBackward);
    rs->deleteRecord();
    rs->setFilter(QStringLiteral("Gruppe = 3"));
    EXPECT_EQ(rs->recordCount(), (kRows - 3 + 6) / 7) << "one row more, one row less";
    EXPECT_EQ(column(*rs, QStringLiteral("Nr")).mid(0, 3), (QList<int>{10, 11, 17}));
}

TEST(Recordset, FieldNamesAreFoundWhateverTheirSpellingAndWhereTheirTextLives)
{
    // Names given as literals, as texts built anew, and as one text whose characters are changed in
    // place (the same address naming different fields): each is the field it spells.
    auto conn = adotest::openFixture(QStringLiteral("names"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"));
    rs->find(QStringLiteral("ID = 5002"));
    ASSERT_FALSE(rs->eof());
    const int n = rs->fields().count();
    QString inPlace;
    // Room for 64 characters is set aside so that later appends do not move the text. The address
    // taken next then stays the same while the name stored there changes.
    inPlace.reserve(64);
    const QChar* const at = inPlace.constData();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < n; ++i) {
            const QString name = rs->fields().item(i).name();
            const QString expected = text(rs->value(i));
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(text(rs->value(name)), expected);
            EXPECT_EQ(text(rs->value(name.toUpper())), expected);
            EXPECT_EQ(text(rs->value(QString::fromLatin1(name.toLower().toLatin1()))), expected);
            // resize(0) keeps the reserved buffer, whereas clear() would give it up and the next
            // append could land elsewhere. The assertion below stops the test if the address
            // changes, since the lookups would then no longer test what they are meant to.
            inPlace.resize(0);
            inPlace.append(round == 1 ? name.toLower() : name);
            ASSERT_EQ(inPlace.constData(), at);
            EXPECT_EQ(text(rs->value(inPlace)), expected);
            EXPECT_EQ(rs->fields().indexOf(inPlace), i);
        }
    }
    inPlace.resize(0);
    // The same address now spells a name that no field has. It begins with "ID", so neither a
    // match on the beginning nor an answer remembered for the address may be taken for a hit.
    inPlace.append(QStringLiteral("IDX"));
    EXPECT_EQ(errorOf([&] { rs->value(inPlace); }), err::ItemNotFound);
    EXPECT_EQ(text(rs->value(QStringLiteral("stationierung"))), QStringLiteral("12.5"));
}
