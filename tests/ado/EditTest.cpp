// Editing: AddNew, Update, CancelUpdate, the implicit save, conversions of written values, joined
// recordsets, key violations and the "Update Criteria".
#include "AdoTestSupport.h"

#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"
#include "jetsql/JetSql.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>

#include <sqlite3.h>

using namespace ado;

using adotest::errorOf;
using adotest::openTable;

TEST(Edit, AddNewFollowedByAMoveSavesTheRow)
{
    auto conn = adotest::openFixture(QStringLiteral("addmove"));
    auto rs = openTable(conn, QStringLiteral("Zustand"));
    rs->addNew();
    EXPECT_EQ(rs->editMode(), adEditAdd);
    EXPECT_EQ(rs->status(), adRecNew);
    EXPECT_EQ(rs->recordCount(), 5) << "the row being added counts";
    EXPECT_EQ(rs->absolutePosition(), 5);
    rs->setValue(QStringLiteral("ID"), 1004);
    rs->setValue(QStringLiteral("UHaltungID"), 102);
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("O"));
    rs->moveFirst();
    EXPECT_EQ(rs->editMode(), adEditNone) << "the move saved the row";
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("ID = 1004")), 1);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1000);
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1004);
    EXPECT_EQ(rs->status(), adRecOK);

    // an edit of an existing row is saved by the next move too
    rs->moveFirst();
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    EXPECT_EQ(rs->editMode(), adEditInProgress);
    EXPECT_EQ(rs->status(), adRecOK);
    rs->moveNext();
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"),
                                 QStringLiteral("ID = 1000 AND InspRichtung = 'U'")),
              1);

    // AddNew while adding saves the first new row
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 1005);
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 1006);
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("ID IN (1005, 1006)")), 2);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1006) << "the saved new row is current";
}

// A row added under a filter that does not take it stays in view until the view is built anew: a
// sort then takes it out, and moving off it saves its pending edit, as a move would.
TEST(Edit, ASortThatTakesTheEditedRowOutOfTheViewSavesTheEdit)
{
    auto conn = adotest::openFixture(QStringLiteral("sortedit"));
    auto rs = openTable(conn, QStringLiteral("Zustand"));
    rs->setFilter(QStringLiteral("InspRichtung = 'O'"));
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 1004);
    rs->setValue(QStringLiteral("UHaltungID"), 102);
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    rs->update();
    rs->setValue(QStringLiteral("UnterLaenge"), 12.5);
    ASSERT_EQ(rs->editMode(), adEditInProgress);
    rs->setSort(QStringLiteral("ID DESC"));
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"),
                                 QStringLiteral("ID = 1004 AND UnterLaenge = 12.5")),
              1);
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->moveFirst(); }), 0);
    EXPECT_EQ(adotest::column(*rs), (QList<int>{1002, 1000}));

    // a row the filter takes keeps its pending edit through the sort
    rs->moveFirst();
    rs->setValue(QStringLiteral("UnterLaenge"), 7.0);
    rs->setSort(QStringLiteral("ID"));
    EXPECT_EQ(rs->editMode(), adEditInProgress);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1002);
    rs->cancelUpdate();
}

TEST(Edit, CancelUpdateDropsTheNewRowAndReturnsToThePreviousRow)
{
    auto conn = adotest::openFixture(QStringLiteral("cancel"));
    auto rs = openTable(conn, QStringLiteral("Zustand"));
    rs->move(2);
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 2000);
    rs->cancelUpdate();
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1002);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("ID = 2000")), 0);
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
    rs->cancelUpdate();
    EXPECT_EQ(rs->value(QStringLiteral("InspRichtung")).toString(), QStringLiteral("O"));
    auto empty = openTable(conn, QStringLiteral("SELECT * FROM Zustand WHERE ID = 0"));
    empty->addNew();
    empty->cancelUpdate();
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
}

TEST(Edit, WrittenValuesAreConvertedAsTheDatabaseWouldOrRefused)
{
    auto conn = adotest::openFixture(QStringLiteral("convert"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung WHERE ID = 101"));
    struct Case {
        const char* field;
        QVariant in;
        const char* stored; // "" when refused
    };
    const Case cases[] = {
        {"Laenge", QStringLiteral("12,5"), "12.5"},
        {"Laenge", QStringLiteral(" 7 "), "7"},
        {"Laenge", 3, "3"},
        {"Laenge", true, "-1"},
        {"Laenge", QStringLiteral("abc"), ""},
        {"Laenge", QStringLiteral(""), ""},
        {"Profilhoehe", 2.5, "2"},
        {"Profilhoehe", 3.5, "4"},
        {"Profilhoehe", QStringLiteral("300"), "300"},
        {"Profilhoehe", 3.0e10, ""},
        {"AnlagenTyp", 40000, ""},
        {"HKlasseA", 255, "255"},
        {"HKlasseA", -1, ""},
        {"DatensatzOK", QStringLiteral("Wahr"), "True"},
        {"DatensatzOK", 0, "False"},
        {"DatensatzOK", QStringLiteral("vielleicht"), ""},
        {"BewertDatum", QStringLiteral("05.03.2007 14:07"), "2007-03-05 14:07:00"},
        {"BewertDatum", QStringLiteral("2007-03-05"), "2007-03-05 00:00:00"},
        {"BewertDatum", QDate(2020, 2, 29), "2020-02-29 00:00:00"},
        {"BewertDatum", QStringLiteral("31.02.2020"), ""},
        {"Name", 12.5, "12,5"},
        {"Name", QStringLiteral("x").repeated(50), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"Name", QStringLiteral("x").repeated(51), ""},
        // a character outside the Basic Multilingual Plane is one character of the column's 50
        {"Name", QStringLiteral("x").repeated(49) + QString::fromUcs4(U"\U0001F600"),
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\xF0\x9F\x98\x80"},
        {"Name", QStringLiteral("x").repeated(50) + QString::fromUcs4(U"\U0001F600"), ""},
        {"Bemerkung", QStringLiteral("y").repeated(1000), "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.in.toString().left(20).toStdString());
        const QString field = QString::fromLatin1(c.field);
        const int e = errorOf([&] { rs->setValue(field, c.in); });
        if (QByteArray(c.stored).isEmpty()) {
            EXPECT_EQ(e, err::ErrorsOccurred);
            continue;
        }
        ASSERT_EQ(e, 0);
        rs->update();
        if (QByteArray(c.stored) != "*") {
            EXPECT_EQ(adotest::text(rs->value(field)), QString::fromUtf8(c.stored));
        }
    }
    rs->requery();
    EXPECT_EQ(rs->value(QStringLiteral("Bemerkung")).toString().size(), 1000);
    EXPECT_EQ(adotest::countRows(
                  conn, QStringLiteral("UHaltung"),
                  QStringLiteral("ID = 101 AND DatensatzOK = 0 AND BewertDatum = '2020-02-29 00:00:00'")),
              1)
        << "Booleans are stored -1/0, dates as text";
}

TEST(Edit, CountersAndDefaultsComeFromTheDatabase)
{
    auto conn = adotest::openFixture(QStringLiteral("counter"));
    auto log = openTable(conn, QStringLiteral("SELECT FehlerLog.* FROM FehlerLog"));
    log->addNew();
    log->setValue(QStringLiteral("Nummer"), 7);
    log->update();
    EXPECT_EQ(log->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(log->field(QStringLiteral("Datum")).type(), adDate);
    log->moveFirst();
    EXPECT_EQ(log->value(QStringLiteral("Datum")).toDateTime().time().msec(), 678) << "milliseconds are kept";

    auto obs = openTable(conn, QStringLiteral("Inspektion"));
    obs->addNew();
    obs->setValue(QStringLiteral("ID"), 6000);
    obs->setValue(QStringLiteral("ZustandID"), 1000);
    obs->update();
    EXPECT_EQ(obs->value(QStringLiteral("AutoID")).toInt(), 7) << "the insertion counter";
    EXPECT_EQ(adotest::text(obs->value(QStringLiteral("DatensatzOK"))), QStringLiteral("False"))
        << "the default";
    // and the row can be edited again right away (located by its key)
    obs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("neu"));
    obs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 6000 AND Bemerkung = 'neu'")),
              1);
}

TEST(Edit, CounterAsRowKeyBesideTheProgramsUniqueKey)
{
    // The observations' form: the database numbers the rows (the rowid), the program's key is a
    // unique column of its own.
    auto conn = adotest::openFixture(QStringLiteral("counterkey"));
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE Beobachtung (ID INTEGER NOT NULL UNIQUE, ZustandID INTEGER, "
                           "Bemerkung VARCHAR(20) COLLATE UNOCASE, AutoID INTEGER PRIMARY KEY);"
                           "INSERT INTO Beobachtung (ID, ZustandID) VALUES (40, 1), (10, 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();

    auto all = openTable(conn, QStringLiteral("SELECT * FROM Beobachtung ORDER BY ID"));
    all->setDynamicProperty(QStringLiteral("Update Criteria"), adCriteriaKey);
    all->addNew();
    all->setValue(QStringLiteral("ID"), 20);
    all->setValue(QStringLiteral("ZustandID"), 1);
    all->update();
    EXPECT_EQ(all->value(QStringLiteral("AutoID")).toInt(), 3) << "read back after the insert";
    all->setValue(QStringLiteral("Bemerkung"), QStringLiteral("neu"));
    all->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Beobachtung"),
                                 QStringLiteral("ID = 20 AND Bemerkung = 'neu'")),
              1);
    // a row read from the table is located by its key
    all->moveFirst();
    ASSERT_EQ(all->value(QStringLiteral("ID")).toInt(), 10);
    all->setValue(QStringLiteral("Bemerkung"), QStringLiteral("zehn"));
    all->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Beobachtung"), QStringLiteral("Bemerkung = 'zehn'")),
              1);

    // A recordset without the counter locates its rows by the program's key.
    auto some = openTable(
        conn, QStringLiteral("SELECT ID, Bemerkung FROM Beobachtung WHERE ZustandID = 1 ORDER BY ID"));
    some->setDynamicProperty(QStringLiteral("Update Criteria"), adCriteriaKey);
    some->find(QStringLiteral("ID = 40"));
    ASSERT_FALSE(some->eof());
    some->setValue(QStringLiteral("Bemerkung"), QStringLiteral("vierzig"));
    some->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Beobachtung"),
                                 QStringLiteral("ID = 40 AND Bemerkung = 'vierzig'")),
              1);
    some->addNew();
    some->setValue(QStringLiteral("ID"), 50);
    some->update();
    EXPECT_EQ(
        adotest::countRows(conn, QStringLiteral("Beobachtung"), QStringLiteral("ID = 50 AND AutoID = 4")), 1);
    some->deleteRecord();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Beobachtung"), QStringLiteral("ID = 50")), 0);

    // the key of the program stays unique
    all->addNew();
    all->setValue(QStringLiteral("ID"), 10);
    EXPECT_NE(errorOf([&] { all->update(); }), 0);
    all->cancelUpdate();
    // and a re-read keeps the rows' bookmarks
    all->find(QStringLiteral("ID = 40"));
    const QVariant mark = all->bookmark();
    all->requery();
    all->setBookmark(mark);
    EXPECT_EQ(all->value(QStringLiteral("ID")).toInt(), 40);
    EXPECT_EQ(all->value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("vierzig"));
}

TEST(Edit, UniqueIndexViolationHasItsOwnNativeError)
{
    auto conn = adotest::openFixture(QStringLiteral("unique"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 5001);
    rs->setValue(QStringLiteral("ZustandID"), 1000);
    try {
        rs->update();
        FAIL() << "the duplicate was accepted";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), int32_t(0x80004005));
    }
    ASSERT_EQ(conn->errors().count(), 1);
    EXPECT_EQ(conn->errors()[0].nativeError, int32_t(0xF9BBF9BB));
    EXPECT_EQ(conn->errors()[0].sqlState, QStringLiteral("3022"));
    EXPECT_EQ(rs->editMode(), adEditAdd) << "the failed row stays pending";
    rs->cancelUpdate();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion")), 6);
    // the next successful operation clears the collection
    rs->moveFirst();
    rs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("ok"));
    rs->update();
    EXPECT_EQ(conn->errors().count(), 0);
}

TEST(Edit, UpdateCriteriaLocateTheRow)
{
    auto conn = adotest::openFixture(QStringLiteral("criteria"));
    auto a = openTable(conn, QStringLiteral("UHaltung"));
    auto b = openTable(conn, QStringLiteral("UHaltung"));
    // b changes Strasse of the first row behind a's back
    b->setValue(QStringLiteral("Strasse"), QStringLiteral("Seitenweg"));
    b->update();
    // default criteria: key and changed columns with their original values
    a->setValue(QStringLiteral("Strasse"), QStringLiteral("Ringstraße"));
    EXPECT_EQ(errorOf([&] { a->update(); }), err::RowNotLocated);
    a->cancelUpdate();
    // changing another column is fine: only the changed columns are compared
    a->setValue(QStringLiteral("Laenge"), 46.0);
    a->update();
    // with "Update Criteria" 0 the key alone locates the row
    a->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
    EXPECT_EQ(a->dynamicProperty(QStringLiteral("update criteria")).toInt(), 0);
    a->setValue(QStringLiteral("Strasse"), QStringLiteral("Ringstraße"));
    a->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"),
                                 QStringLiteral("ID = 100 AND Strasse = 'Ringstraße' AND Laenge = 46")),
              1);
}

TEST(Edit, TablesKeyedByTextOrSeveralColumnsAndWithoutKey)
{
    auto conn = adotest::openFixture(QStringLiteral("keys"));
    auto vars = openTable(conn, QStringLiteral("Select Variable AS Name, Wert FROM Variablen"));
    vars->find(QStringLiteral("Name='projektort'"));
    ASSERT_FALSE(vars->eof());
    vars->setValue(QStringLiteral("Wert"), QStringLiteral("Bonn"));
    vars->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Variablen"), QStringLiteral("Wert = 'Bonn'")), 1);

    auto sel = openTable(conn, QStringLiteral("AuswahlHaltung"));
    sel->find(QStringLiteral("HaltungID = 101"));
    sel->deleteRecord();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("AuswahlHaltung")), 2);

    // a unique index over NOT NULL columns stands in for a primary key that the recordset lacks
    auto byName = openTable(conn, QStringLiteral("SELECT Datei, Datum FROM Import"));
    byName->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
    conn->execute(QStringLiteral("UPDATE Import SET Datum = '2025-05-05 00:00:00' WHERE Id = 1"));
    byName->setValue(QStringLiteral("Datum"), QDateTime(QDate(2026, 6, 6), QTime(0, 0)));
    byName->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Import"),
                                 QStringLiteral("Datei = 'a.txt' AND Datum = '2026-06-06 00:00:00'")),
              1);

    // without a key every column locates the row; a row that is not unique is refused
    auto notes = openTable(conn, QStringLiteral("Notiz"));
    notes->setValue(QStringLiteral("Zahl"), 10);
    notes->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Zahl = 10")), 1);
    notes->moveLast();
    notes->setValue(QStringLiteral("Text"), QStringLiteral("drei"));
    EXPECT_EQ(errorOf([&] { notes->update(); }), err::Fail);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Notiz"), QStringLiteral("Text = 'zwei'")), 2)
        << "the refused update changed nothing";
}

TEST(Edit, JoinedRecordsetUpdatesItsBaseTables)
{
    auto conn = adotest::openFixture(QStringLiteral("join"));
    const QString sql = QStringLiteral(
        "SELECT Inspektion.ID, Inspektion.ZustandID, Kuerzel.Kuerzel AS Code, Inspektion.Stationierung AS "
        "Station, "
        "Kuerzel.Langtext FROM Inspektion INNER JOIN Kuerzel ON Inspektion.KuerzelID = Kuerzel.ID "
        "WHERE Inspektion.ZustandID = 1000 ORDER BY Inspektion.Stationierung");
    auto rs = openTable(conn, sql);
    EXPECT_EQ(rs->field(QStringLiteral("Station")).baseTableName(), QStringLiteral("Inspektion"));
    EXPECT_EQ(rs->field(QStringLiteral("Station")).baseColumnName(), QStringLiteral("Stationierung"));
    rs->move(1);
    rs->setValue(QStringLiteral("Station"), 13.0);
    rs->setValue(QStringLiteral("Langtext"), QStringLiteral("Längsriss"));
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 5002 AND Stationierung = 13")),
              1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Kuerzel"),
                                 QStringLiteral("ID = 2 AND Langtext = 'Längsriss'")),
              1);

    // with "Unique Table" the updates go to that table alone
    auto grid = openTable(conn, sql);
    grid->setDynamicProperty(QStringLiteral("Unique Table"), QStringLiteral("Inspektion"));
    EXPECT_EQ(errorOf([&] { grid->setValue(QStringLiteral("Code"), QStringLiteral("XYZ")); }),
              err::ErrorsOccurred);
    grid->addNew();
    grid->setValue(QStringLiteral("ID"), 5100);
    grid->setValue(QStringLiteral("ZustandID"), 1000);
    grid->setValue(QStringLiteral("Station"), 30.0);
    grid->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 5100 AND ZustandID = 1000")),
              1);
    grid->deleteRecord();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("ID = 5100")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Kuerzel")), 3);

    // without it a delete of a joined row is refused rather than guessed
    rs->moveFirst();
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), err::Fail);
}

TEST(Edit, Move0RereadsTheRowAndResyncFindsChanges)
{
    auto conn = adotest::openFixture(QStringLiteral("resync"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    conn->execute(QStringLiteral("UPDATE UHaltung SET Name = 'H1 neu' WHERE ID = 100"));
    conn->execute(QStringLiteral("UPDATE UHaltung SET Name = 'H2 neu' WHERE ID = 101"));
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
    rs->move(0);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1 neu"));
    rs->moveNext();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H2"));
    conn->execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = 104"));
    rs->resync();
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H2 neu"));
    rs->moveLast();
    EXPECT_EQ(rs->status(), adRecDBDeleted);
    EXPECT_EQ(rs->recordCount(), 5) << "resync keeps the rows; requery drops them";
}

TEST(Edit, LongMemoTextsKeepEveryCharacter)
{
    auto conn = adotest::openFixture(QStringLiteral("memo"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    QString big;
    for (int i = 0; i < 40000; ++i)
        big += QStringLiteral("Zeile %1 ä\n").arg(i);
    rs->setValue(QStringLiteral("Bemerkung"), big); // longer than a block of the text store
    rs->update();
    rs->moveNext();
    rs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("kurz"));
    rs->update();
    EXPECT_EQ(rs->value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("kurz"));
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("Bemerkung")).toString(), big);
    rs->requery();
    EXPECT_EQ(rs->value(QStringLiteral("Bemerkung")).toString(), big);
    EXPECT_EQ(rs->field(QStringLiteral("Bemerkung")).actualSize(), big.size());
}

namespace {
// A value with its type, as the recordset hands it out.
QString typed(const QVariant& v)
{
    const QString t = adotest::text(v);
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return t;
    case QMetaType::Int:
        return t + QStringLiteral(":int");
    case QMetaType::Double:
        return t + QStringLiteral(":double");
    case QMetaType::Bool:
        return t + QStringLiteral(":bool");
    case QMetaType::QString:
        return QLatin1Char('\'') + t + QLatin1Char('\'');
    default:
        return t + QLatin1Char(':') + QString::fromLatin1(v.typeName());
    }
}

QString typedRow(Recordset& rs)
{
    QStringList parts;
    for (int i = 0; i < rs.fields().count(); ++i)
        parts << typed(rs.value(i));
    return parts.join(QLatin1Char('|'));
}
} // namespace

TEST(Edit, NewRowsHoldTheirTypedValuesWhateverColumnsEachRowSets)
{
    // Rows added one after another with changing sets of columns (also sets of the same size, and a
    // set used before): the recordset holds each row with the values typed by the columns, the
    // database gives the counter and the defaults, and the rows read back the same.
    auto conn = adotest::openFixture(QStringLiteral("typedrows"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"));
    struct Case {
        std::vector<std::pair<const char*, QVariant>> set;
        const char*
            row; // ID|ZustandID|KuerzelID|Stationierung|NumZusatz1|Streckenschaden|Schadensklasse|Bemerkung|DatensatzOK|AutoID
    };
    const Case cases[] = {
        {{{"ID", 7001}, {"ZustandID", 1000}, {"Stationierung", 2.5}},
         "7001:int|1000:int|NULL|2.5:double|NULL|NULL|NULL|NULL|False:bool|7:int"},
        {{{"ID", 7002}, {"ZustandID", 1001}, {"KuerzelID", 3}},
         "7002:int|1001:int|3:int|NULL|NULL|NULL|NULL|NULL|False:bool|8:int"},
        {{{"ID", 7003},
          {"Bemerkung", QStringLiteral("erst")},
          {"DatensatzOK", true},
          {"Bemerkung", QStringLiteral("neu")}},
         "7003:int|NULL|NULL|NULL|NULL|NULL|NULL|'neu'|True:bool|9:int"},
        {{{"ID", 7004}, {"ZustandID", 1000}, {"Stationierung", 7}},
         "7004:int|1000:int|NULL|7:double|NULL|NULL|NULL|NULL|False:bool|10:int"},
        {{{"ID", 7005},
          {"Schadensklasse", QStringLiteral("2")},
          {"NumZusatz1", QVariant()},
          {"Streckenschaden", QStringLiteral("B")}},
         "7005:int|NULL|NULL|NULL|NULL|'B'|2:int|NULL|False:bool|11:int"},
        {{{"ZustandID", 1002}, {"Stationierung", 1.25}},
         "7006:int|1002:int|NULL|1.25:double|NULL|NULL|NULL|NULL|False:bool|12:int"},
        {{{"ID", 7010}, {"DatensatzOK", 0}, {"Bemerkung", QString()}, {"AutoID", 99}},
         "7010:int|NULL|NULL|NULL|NULL|NULL|NULL|''|False:bool|99:int"},
        {{{"ID", 7011}, {"ZustandID", 1000}, {"Stationierung", 0.5}},
         "7011:int|1000:int|NULL|0.5:double|NULL|NULL|NULL|NULL|False:bool|100:int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        rs->addNew();
        for (const auto& [field, value] : c.set)
            rs->setValue(QString::fromLatin1(field), value);
        // the pending row gives back what was set, converted for the column
        EXPECT_EQ(typed(rs->value(QStringLiteral("ID"))), c.set.front().first == std::string("ID")
                                                              ? typed(c.set.front().second)
                                                              : QStringLiteral("NULL"));
        rs->update();
        EXPECT_EQ(typedRow(*rs), QString::fromLatin1(c.row));
    }
    rs->requery();
    for (const Case& c : cases) {
        const QString row = QString::fromLatin1(c.row);
        rs->moveFirst();
        rs->find(QStringLiteral("ID = ") + row.section(QLatin1Char(':'), 0, 0));
        ASSERT_FALSE(rs->eof()) << c.row;
        EXPECT_EQ(typedRow(*rs), row) << "read back from the database";
    }
    EXPECT_EQ(rs->recordCount(), 6 + int(std::size(cases)));
}

// Fields named by literals, as the loops of an import name them, take most values straight into
// the pending row: each value is held, converted or refused as under a name made at run time, on
// a new row and on a row edited, also after a Null, a typed Null, a text or a date in the same
// field of the edit, and the rows written are the same.
TEST(Edit, FieldsNamedByLiteralsTakeTheirValuesAsNamesMadeAtRunTime)
{
    auto conn = adotest::openFixture(QStringLiteral("convert"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung ORDER BY ID"));
    const QDateTime wall(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC); // a wall-clock value
    const QDateTime local(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::LocalTime);
    struct Step {
        QString field; // a literal
        QVariant value;
    };
    const std::vector<Step> steps = {
        {QStringLiteral("Laenge"), 3},
        {QStringLiteral("Laenge"), 2.5},
        {QStringLiteral("Laenge"), QVariant()},
        {QStringLiteral("Laenge"), QVariant(QMetaType(QMetaType::Double))},
        {QStringLiteral("Laenge"), true},
        {QStringLiteral("Laenge"), 4.25},
        {QStringLiteral("AnlagenTyp"), 12},
        {QStringLiteral("AnlagenTyp"), -32768},
        {QStringLiteral("AnlagenTyp"), 32767},
        {QStringLiteral("AnlagenTyp"), 40000},
        {QStringLiteral("AnlagenTyp"), -32769},
        {QStringLiteral("AnlagenTyp"), 2.5},
        {QStringLiteral("HKlasseA"), 255},
        {QStringLiteral("HKlasseA"), 256},
        {QStringLiteral("HKlasseA"), -1},
        {QStringLiteral("HKlasseA"), 0},
        {QStringLiteral("Profilhoehe"), 7},
        {QStringLiteral("Profilhoehe"), 2.5},
        {QStringLiteral("Profilhoehe"), QStringLiteral("300")},
        {QStringLiteral("Profilhoehe"), 8},
        {QStringLiteral("KanalartID"), QVariant(QMetaType(QMetaType::Int))},
        {QStringLiteral("KanalartID"), 5},
        {QStringLiteral("DatensatzOK"), true},
        {QStringLiteral("DatensatzOK"), 0},
        {QStringLiteral("DatensatzOK"), QVariant()},
        {QStringLiteral("DatensatzOK"), false},
        {QStringLiteral("BewertDatum"), wall},
        {QStringLiteral("BewertDatum"), wall},
        {QStringLiteral("BewertDatum"), local},
        {QStringLiteral("BewertDatum"), QDateTime()},
        {QStringLiteral("BewertDatum"), wall.addSecs(1)},
        {QStringLiteral("BewertDatum"), wall},
        {QStringLiteral("Name"), QStringLiteral("abc")},
        {QStringLiteral("Name"), 12},
        {QStringLiteral("Name"), QVariant()},
        {QStringLiteral("Name"), QStringLiteral("x").repeated(51)},
    };
    // the steps on the current row (new or edited): per step its error and the value held after it
    // (as one text, so that a difference shows readably)
    const auto run = [&](bool literal) {
        QStringList seen;
        for (int round = 0; round < 2; ++round) // (a literal is known once it was looked up)
            for (const Step& s : steps) {
                const QString name = literal ? s.field : QString::fromLatin1(s.field.toLatin1());
                const int e = errorOf([&] { rs->setValue(name, s.value); });
                seen << QString::number(e) + QLatin1Char(' ') + typed(rs->value(name));
            }
        return seen.join(QLatin1Char('\n')).toStdString();
    };
    const auto rowText = [&](int id) {
        rs->moveFirst();
        rs->find(QStringLiteral("ID = %1").arg(id));
        return rs->eof() ? QStringLiteral("missing") : typedRow(*rs).section(QLatin1Char('|'), 1);
    };
    std::string added[2], edited[2];
    for (int literal = 0; literal < 2; ++literal) {
        const int id = 9001 + literal;
        rs->addNew();
        rs->setValue(QStringLiteral("ID"), id);
        added[literal] = run(literal != 0);
        rs->update();
    }
    EXPECT_EQ(added[1], added[0]);
    EXPECT_EQ(rowText(9002), rowText(9001));
    EXPECT_NE(rowText(9001), QStringLiteral("missing"));
    for (int literal = 0; literal < 2; ++literal) {
        rs->moveFirst();
        rs->find(QStringLiteral("ID = %1").arg(9001 + literal));
        ASSERT_FALSE(rs->eof());
        rs->setValue(QStringLiteral("Laenge"), QVariant()); // the edit begins with another value
        edited[literal] = run(literal != 0);
        rs->update();
    }
    EXPECT_EQ(edited[1], edited[0]);
    EXPECT_EQ(added[0], edited[0]);
    const QString before[2] = {rowText(9001), rowText(9002)};
    EXPECT_EQ(before[1], before[0]);
    rs->requery();
    EXPECT_EQ(rowText(9001), before[0]) << "read back from the database";
    EXPECT_EQ(rowText(9002), before[0]);
}

// Rows added one after another through one statement, each with the values of the row before
// again, some of them, or none (numbers, Booleans, texts short and long, dates, Null between them),
// one of them refused by the database, one added at once in between: the table holds every row
// with the values it was given.
TEST(Edit, RowsThatBringValuesOfTheRowBeforeAgainAreWrittenAsGiven)
{
    auto conn = adotest::openFixture(QStringLiteral("repeatedrows"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM UHaltung ORDER BY ID"));
    const QDateTime early(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QDateTime late(QDate(2024, 5, 6), QTime(7, 8, 10));
    const QString longText(90, QLatin1Char('x'));
    const QStringList names{
        QStringLiteral("ID"),          QStringLiteral("UntersuchungID"), QStringLiteral("Name"),
        QStringLiteral("AnlagenTyp"),  QStringLiteral("Laenge"),         QStringLiteral("Profilhoehe"),
        QStringLiteral("BewertDatum"), QStringLiteral("DatensatzOK"),    QStringLiteral("Bemerkung")};
    struct Row {
        QVariantList values;
        const char* where; // the row as the table holds it
    };
    const QVariant null;
    const Row rows[] = {
        {{8001, 10, QStringLiteral("A"), 1, 1.5, 300, early, true, QStringLiteral("a")},
         "Name = 'A' AND AnlagenTyp = 1 AND Laenge = 1.5 AND Profilhoehe = 300 AND "
         "BewertDatum = '2024-05-06 07:08:09' AND DatensatzOK = -1 AND Bemerkung = 'a'"},
        {{8002, 10, QStringLiteral("A"), 1, 1.5, null, early, true, QStringLiteral("a")},
         "Name = 'A' AND AnlagenTyp = 1 AND Laenge = 1.5 AND Profilhoehe IS NULL AND "
         "BewertDatum = '2024-05-06 07:08:09' AND DatensatzOK = -1 AND Bemerkung = 'a'"},
        {{8003, 10, QStringLiteral("B"), null, 0.0, 300, late, false, null},
         "Name = 'B' AND AnlagenTyp IS NULL AND Laenge = 0 AND Profilhoehe = 300 AND "
         "BewertDatum = '2024-05-06 07:08:10' AND DatensatzOK = 0 AND Bemerkung IS NULL"},
        {{8004, 10, QStringLiteral("B"), 1, 0.0, 300, null, false, longText},
         "Name = 'B' AND AnlagenTyp = 1 AND Laenge = 0 AND Profilhoehe = 300 AND BewertDatum IS NULL AND "
         "DatensatzOK = 0 AND length(Bemerkung) = 90"},
        {{8005, 10, QStringLiteral("B"), 1, 0.0, 300, early, true, longText},
         "Name = 'B' AND AnlagenTyp = 1 AND Laenge = 0 AND Profilhoehe = 300 AND "
         "BewertDatum = '2024-05-06 07:08:09' AND DatensatzOK = -1 AND length(Bemerkung) = 90"},
        {{8006, 10, QStringLiteral("B"), 1, 0.0, 300, early, true, QStringLiteral("a")},
         "Name = 'B' AND AnlagenTyp = 1 AND Laenge = 0 AND Profilhoehe = 300 AND "
         "BewertDatum = '2024-05-06 07:08:09' AND DatensatzOK = -1 AND Bemerkung = 'a'"},
    };
    const auto add = [&](const QVariantList& values) {
        rs->addNew();
        for (int k = 0; k < names.size(); ++k)
            rs->setValue(names[k], values[k]);
        rs->update();
    };
    for (const Row& row : rows)
        add(row.values);
    // refused (its key is taken): the next row brings its values again
    rs->addNew();
    for (int k = 0; k < names.size(); ++k)
        rs->setValue(names[k], k == 0 ? QVariant(8006) : rows[2].values[k]);
    EXPECT_NE(errorOf([&] { rs->update(); }), 0);
    rs->cancelUpdate();
    QVariantList again = rows[2].values;
    again[0] = 8007;
    add(again);
    // a row added at once with other values, then one with the values of the row before it again
    std::vector<int> columns;
    for (const QString& name : names)
        columns.push_back(rs->fields().indexOf(name));
    rs->addRows(columns, {{8008, 20, QStringLiteral("C"), 2, 9.5, 400, late, false, QStringLiteral("c")}});
    QVariantList before = again;
    before[0] = 8009;
    add(before);
    for (const Row& row : rows)
        EXPECT_EQ(adotest::countRows(
                      conn, QStringLiteral("UHaltung"),
                      QStringLiteral("ID = %1 AND UntersuchungID = 10 AND ").arg(row.values[0].toInt()) +
                          QLatin1String(row.where)),
                  1)
            << row.where;
    for (const int id : {8007, 8009})
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"),
                                     QStringLiteral("ID = %1 AND UntersuchungID = 10 AND ").arg(id) +
                                         QLatin1String(rows[2].where)),
                  1)
            << id;
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"),
                                 QStringLiteral("ID = 8008 AND UntersuchungID = 20 AND Name = 'C' AND "
                                                "AnlagenTyp = 2 AND Laenge = 9.5 AND Profilhoehe = 400 AND "
                                                "BewertDatum = '2024-05-06 07:08:10' AND DatensatzOK = 0 AND "
                                                "Bemerkung = 'c'")),
              1);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID >= 8001")), 9);
}

// Rows added through two recordsets of one table, each row setting its columns in an order of its
// own: whole numbers, real numbers, Booleans (given as such and as a number), dates (given as
// dates, as a day, as a text), texts short and long, BLOBs, Null after a value and a value after
// Null, values of the row before again or of the same length with other bytes; rows refused by the
// database (a key taken, a check failed) and rows added at once between them. The table holds every
// row with the values it was given, and none of a refused row.
TEST(Edit, RowsAddedOneAfterAnotherHoldTheirOwnValuesWhateverTheRowBeforeBound)
{
    const QString path = adotest::makeDatabase(QStringLiteral("boundrows"));
    {
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        jetsql::registerFunctions(db);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE Wdh (ID INTEGER PRIMARY KEY, N INTEGER CHECK (N IS NOT 13), "
                               "R DOUBLE, B BOOLEAN, D DATETIME, S TEXT COLLATE UNOCASE, L BLOB);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    auto conn = Connection::create();
    conn->open(path);
    const std::vector<RecordsetPtr> rs{openTable(conn, QStringLiteral("Wdh")),
                                       openTable(conn, QStringLiteral("Wdh"))};
    const QVariant null;
    const QDateTime early(QDate(2024, 5, 6), QTime(7, 8, 9));
    const QDateTime late(QDate(2024, 5, 6), QTime(7, 8, 10));
    const QByteArray b12("\x01\x02", 2), b13("\x01\x03", 2), b14("\x01\x04", 2);
    const QString longText(90, QLatin1Char('x'));
    const char* const names[] = {"N", "R", "B", "D", "S", "L"};
    enum How { Forward, Backward, AtOnce };
    struct Row {
        const char* what;
        size_t rs;    // the recordset it is added through
        How how;      // the columns set first to last, last to first, or the row added at once
        int id;       // also set
        QVariantList values;   // N, R, B, D, S, L
        const char* stored;    // the row as the table holds it; nullptr: refused
        unsigned columns = 0x3f; // the columns set (a bit for each value, N first)
    };
    const Row rows[] = {
        {"the first row", 0, Forward, 1, {5, 1.5, true, early, QStringLiteral("abc"), b12},
         "N IS 5 AND R IS 1.5 AND B IS -1 AND D IS '2024-05-06 07:08:09' AND S IS 'abc' AND hex(L) IS '0102'"},
        {"every value again", 0, Forward, 2, {5, 1.5, true, early, QStringLiteral("abc"), b12},
         "N IS 5 AND R IS 1.5 AND B IS -1 AND D IS '2024-05-06 07:08:09' AND S IS 'abc' AND hex(L) IS '0102'"},
        {"Null after a number, values of the same length", 0, Forward, 3,
         {null, 1.5, true, late, QStringLiteral("abd"), b13},
         "N IS NULL AND R IS 1.5 AND B IS -1 AND D IS '2024-05-06 07:08:10' AND S IS 'abd' AND hex(L) IS '0103'"},
        {"Null after a date, a text, a BLOB", 0, Forward, 4, {5, 0.0, false, null, null, null},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS NULL AND S IS NULL AND L IS NULL"},
        {"the same columns in the other order", 0, Backward, 5, {5, 0.0, false, late, QStringLiteral("abd"), b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND S IS 'abd' AND hex(L) IS '0103'"},
        {"other columns", 0, Forward, 6, {7, 2.5, true, early, QStringLiteral("abd"), b12},
         "N IS 7 AND R IS NULL AND B IS NULL AND D IS NULL AND S IS 'abd' AND L IS NULL", 0x11},
        {"the columns of the row before the other ones", 0, Forward, 7,
         {5, 0.0, false, late, QStringLiteral("abd"), b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND S IS 'abd' AND hex(L) IS '0103'"},
        {"a key taken", 0, Forward, 7, {9, 3.5, true, early, QStringLiteral("xyz"), b14}, nullptr},
        {"the values of the row refused", 0, Forward, 8, {9, 3.5, true, early, QStringLiteral("xyz"), b14},
         "N IS 9 AND R IS 3.5 AND B IS -1 AND D IS '2024-05-06 07:08:09' AND S IS 'xyz' AND hex(L) IS '0104'"},
        {"a check failed", 0, Forward, 9, {13, 0.0, false, late, QStringLiteral("abd"), b13}, nullptr},
        {"the values of the row refused but one", 0, Backward, 10,
         {5, 0.0, false, late, QStringLiteral("abd"), b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND S IS 'abd' AND hex(L) IS '0103'"},
        {"through the other recordset", 1, Forward, 11, {5, 1.5, true, early, QStringLiteral("abc"), b12},
         "N IS 5 AND R IS 1.5 AND B IS -1 AND D IS '2024-05-06 07:08:09' AND S IS 'abc' AND hex(L) IS '0102'"},
        {"the values its own row before but a text", 0, Forward, 12,
         {5, 0.0, false, late, QStringLiteral("abe"), b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND S IS 'abe' AND hex(L) IS '0103'"},
        {"the other recordset's row before but a date", 1, Forward, 13,
         {5, 1.5, true, late, QStringLiteral("abc"), b12},
         "N IS 5 AND R IS 1.5 AND B IS -1 AND D IS '2024-05-06 07:08:10' AND S IS 'abc' AND hex(L) IS '0102'"},
        {"a row added at once", 0, AtOnce, 14, {1, 1.0, false, early, QStringLiteral("q"), b14},
         "N IS 1 AND R IS 1 AND B IS 0 AND D IS '2024-05-06 07:08:09' AND S IS 'q' AND hex(L) IS '0104'"},
        {"the values of the row before the one added at once", 0, Forward, 15,
         {5, 0.0, false, late, QStringLiteral("abe"), b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND S IS 'abe' AND hex(L) IS '0103'"},
        {"a Boolean as a number, a date as a text", 0, Forward, 16,
         {5, 0.0, 1, QStringLiteral("2024-05-06 07:08:10"), QStringLiteral("abe"), b13},
         "N IS 5 AND R IS 0 AND B IS -1 AND D IS '2024-05-06 07:08:10' AND S IS 'abe' AND hex(L) IS '0103'"},
        {"a date as a day", 0, Forward, 17, {5, 0.0, true, QDate(2024, 5, 6), QStringLiteral("abe"), b13},
         "N IS 5 AND R IS 0 AND B IS -1 AND D IS '2024-05-06 00:00:00' AND S IS 'abe' AND hex(L) IS '0103'"},
        {"a date after a day", 0, Forward, 18, {5, 0.0, true, late, QStringLiteral("abe"), b13},
         "N IS 5 AND R IS 0 AND B IS -1 AND D IS '2024-05-06 07:08:10' AND S IS 'abe' AND hex(L) IS '0103'"},
        {"Null after a real number and a Boolean, a long text", 0, Forward, 19,
         {5, null, null, late, longText, b13},
         "N IS 5 AND R IS NULL AND B IS NULL AND D IS '2024-05-06 07:08:10' AND length(S) IS 90 AND "
         "hex(L) IS '0103'"},
        {"values after Null", 0, Backward, 20, {5, 0.0, false, late, longText, b13},
         "N IS 5 AND R IS 0 AND B IS 0 AND D IS '2024-05-06 07:08:10' AND length(S) IS 90 AND "
         "hex(L) IS '0103'"},
    };
    int added = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Recordset& r = *rs[row.rs];
        std::vector<int> order;
        for (int k = 0; k < 6; ++k)
            if (row.columns & (1u << k))
                order.push_back(k);
        if (row.how == Backward)
            std::reverse(order.begin(), order.end());
        if (row.how == AtOnce) {
            std::vector<int> columns{r.fields().indexOf(QStringLiteral("ID"))};
            QVariantList values{row.id};
            for (int k : order) {
                columns.push_back(r.fields().indexOf(QLatin1String(names[k])));
                values.push_back(row.values[k]);
            }
            r.addRows(columns, {values});
        } else {
            r.addNew();
            r.setValue(QStringLiteral("ID"), row.id);
            for (int k : order)
                r.setValue(QLatin1String(names[k]), row.values[k]);
            if (!row.stored) {
                EXPECT_NE(errorOf([&] { r.update(); }), 0);
                r.cancelUpdate();
                continue;
            }
            EXPECT_EQ(errorOf([&] { r.update(); }), 0);
        }
        ++added;
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Wdh"),
                                     QStringLiteral("ID = %1 AND ").arg(row.id) + QLatin1String(row.stored)),
                  1);
    }
    // (each row checked again once all are written)
    for (const Row& row : rows) {
        if (!row.stored)
            continue;
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Wdh"),
                                     QStringLiteral("ID = %1 AND ").arg(row.id) + QLatin1String(row.stored)),
                  1)
            << row.what;
    }
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Wdh")), added);
}

// A row whose INSERT the database cannot prepare (a column renamed since the recordset was opened)
// is refused, and so is the next row that sets the same columns in the same order: it does not take
// the statement of the row before the refused one.
TEST(Edit, ARowWhoseInsertCannotBePreparedLeavesTheNextRowNoStatementOfOtherColumns)
{
    auto conn = adotest::openFixture(QStringLiteral("renamedcolumn"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    const auto add = [&](int id, const char* column, const QVariant& value) {
        rs->addNew();
        rs->setValue(QStringLiteral("ID"), id);
        rs->setValue(QStringLiteral("UntersuchungID"), 10);
        rs->setValue(QLatin1String(column), value);
        const int e = errorOf([&] { rs->update(); });
        if (e != 0)
            rs->cancelUpdate();
        return e;
    };
    EXPECT_EQ(add(8101, "Laenge", 12.5), 0);
    ASSERT_EQ(sqlite3_exec(conn->handle(), "ALTER TABLE UHaltung RENAME COLUMN Strasse TO Gasse", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    EXPECT_NE(add(8102, "Strasse", QStringLiteral("Hauptstr.")), 0);
    EXPECT_NE(add(8103, "Strasse", QStringLiteral("Hauptstr.")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID IN (8102, 8103)")), 0);
    // the statement of the columns written before still serves them
    EXPECT_EQ(add(8104, "Laenge", 7.0), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("ID = 8104 AND Laenge = 7")),
              1);
}

TEST(Edit, ARefusedValueOrAFailedInsertLeavesThePendingRowAsItWas)
{
    auto conn = adotest::openFixture(QStringLiteral("refusedrow"));
    auto rs = openTable(conn, QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"));
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 5001); // taken
    rs->setValue(QStringLiteral("Schadensklasse"), 4);
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("Schadensklasse"), QStringLiteral("viel")); }),
              err::ErrorsOccurred);
    EXPECT_EQ(typed(rs->value(QStringLiteral("Schadensklasse"))), QStringLiteral("4:int"));
    EXPECT_NE(errorOf([&] { rs->update(); }), 0);
    EXPECT_EQ(rs->editMode(), adEditAdd) << "the row is still pending";
    EXPECT_EQ(typed(rs->value(QStringLiteral("AutoID"))), QStringLiteral("NULL"));
    rs->setValue(QStringLiteral("ID"), 7100);
    rs->update();
    EXPECT_EQ(typedRow(*rs), QStringLiteral("7100:int|NULL|NULL|NULL|NULL|NULL|4:int|NULL|False:bool|7:int"));
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion")), 7);
}

namespace {

// The "Update Criteria" by which a row is located.
struct UpdateCriteria {
    const char* name;
    int value;
};
const UpdateCriteria kUpdateCriteria[] = {
    {"key", adCriteriaKey}, {"all columns", adCriteriaAllCols}, {"changed columns", adCriteriaUpdCols}};

// Update's error number (0 when saved); a refused edit is cancelled.
int saved(Recordset& rs)
{
    const int e = errorOf([&] { rs.update(); });
    if (e)
        rs.cancelUpdate();
    return e;
}

} // namespace

TEST(Edit, RowsAreLocatedByTheDatesAsStoredWhateverTheirForm)
{
    // the forms a date may have in a project written by other programs; the first is the one the
    // layer writes itself
    const char* forms[] = {"'2024-01-02 03:04:05'",
                           "'2024-01-02'",
                           "'2024-01-02 03:04'",
                           "'2024-01-02T03:04:05'",
                           "'2024-01-02 03:04:05.5'",
                           "45293.5",
                           "45293",
                           "'02.01.2024'"};
    int n = 0;
    for (const char* form : forms) {
        for (const UpdateCriteria& c : kUpdateCriteria) {
            SCOPED_TRACE(std::string(form) + " located by " + c.name);
            auto conn = adotest::openFixture(QStringLiteral("dateforms%1").arg(n++));
            conn->execute(QStringLiteral("UPDATE Liegenschaft SET AenderungDatum = %1 WHERE ID = 1")
                              .arg(QLatin1String(form)));
            auto rs = openTable(conn, QStringLiteral("Liegenschaft"));
            rs->setDynamicProperty(QStringLiteral("Update Criteria"), c.value);
            ASSERT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1);
            // another column changed (all columns: the date locates the row) ...
            rs->setValue(QStringLiteral("Liegenschaft"), QStringLiteral("Kaserne West"));
            EXPECT_EQ(saved(*rs), 0);
            EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Liegenschaft"),
                                         QStringLiteral("Liegenschaft = 'Kaserne West'")),
                      1);
            // ... then the date itself (changed columns: its stored value locates the row)
            conn->execute(QStringLiteral("UPDATE Liegenschaft SET AenderungDatum = %1 WHERE ID = 1")
                              .arg(QLatin1String(form)));
            rs->move(0); // reads the date as stored again
            rs->setValue(QStringLiteral("AenderungDatum"), QDateTime(QDate(2025, 7, 8), QTime(9, 10, 11)));
            EXPECT_EQ(saved(*rs), 0);
            EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Liegenschaft"),
                                         QStringLiteral("AenderungDatum = '2025-07-08 09:10:11'")),
                      1);
            // a row saved by the layer is located by the form the layer wrote
            rs->setValue(QStringLiteral("AenderungDatum"), QDateTime(QDate(2025, 7, 9), QTime(0, 0)));
            EXPECT_EQ(saved(*rs), 0);
        }
        // a table without key: every column locates the row, the date among them
        SCOPED_TRACE(std::string(form) + " without key");
        auto conn = adotest::openFixture(QStringLiteral("dateforms%1").arg(n++));
        conn->execute(QStringLiteral("UPDATE FehlerLog SET Datum = %1").arg(QLatin1String(form)));
        auto rs = openTable(conn, QStringLiteral("SELECT Nummer, Quelle, Datum FROM FehlerLog"));
        rs->setValue(QStringLiteral("Quelle"), QStringLiteral("Export"));
        EXPECT_EQ(saved(*rs), 0);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("FehlerLog"), QStringLiteral("Quelle = 'Export'")),
                  1);
        conn->execute(QStringLiteral("UPDATE FehlerLog SET Datum = %1").arg(QLatin1String(form)));
        rs->requery();
        EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), 0);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("FehlerLog")), 0);
    }
}

TEST(Edit, ADateADefaultGivesANewRowLocatesItLater)
{
    const QString path = adotest::makeDatabase(QStringLiteral("datedefault"));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(
        db,
        "CREATE TABLE Termin (ID INTEGER PRIMARY KEY, Text VARCHAR(20), Tag DATETIME DEFAULT '2024-01-02')",
        nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto conn = Connection::create();
    conn->open(path);
    auto rs = openTable(conn, QStringLiteral("Termin"));
    rs->setDynamicProperty(QStringLiteral("Update Criteria"), adCriteriaAllCols);
    rs->addNew({QStringLiteral("Text")}, {QStringLiteral("a")});
    EXPECT_EQ(adotest::text(rs->value(QStringLiteral("Tag"))), QStringLiteral("2024-01-02 00:00:00"));
    rs->setValue(QStringLiteral("Text"), QStringLiteral("b"));
    EXPECT_EQ(saved(*rs), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Termin"), QStringLiteral("Text = 'b'")), 1);
}

// Values of text and BLOB columns that are no valid UTF-8 text (a BLOB in a text column, a text of
// invalid bytes, a number in a column without affinity, a BLOB in a BLOB column): each row is
// located by what the database holds, so that another column of it, or the value itself, can be
// changed under every update criterion, also after the row was read again, and a table without key
// can delete it.
TEST(Edit, RowsAreLocatedByTheBytesOfTheirTextsAsStored)
{
    struct Stored {
        const char* name;
        const char* column; // the column that holds the value
        const char* value;  // as SQL writes it
    };
    const Stored values[] = {
        {"a BLOB in a text column", "T", "x'00ff41'"},
        {"a text of invalid UTF-8", "T", "CAST(x'c328ff' AS TEXT)"},
        {"a text of valid UTF-8", "T", "'Straße'"},
        {"a BLOB in a BLOB column", "B", "x'0102'"},
        {"a number in a BLOB column", "B", "12"},
    };
    int n = 0;
    for (const Stored& v : values) {
        for (const UpdateCriteria& c : kUpdateCriteria) {
            for (bool reread : {false, true}) {
                SCOPED_TRACE(std::string(v.name) + " located by " + c.name + (reread ? ", read again" : ""));
                const QString path = adotest::makeDatabase(QStringLiteral("bytes%1").arg(n++));
                sqlite3* db = nullptr;
                sqlite3_open(path.toUtf8().constData(), &db);
                jetsql::registerFunctions(db);
                const QByteArray sql =
                    QByteArray("CREATE TABLE Roh (ID INTEGER PRIMARY KEY, T VARCHAR(50) COLLATE "
                               "UNOCASE, B BLOB, N INTEGER); INSERT INTO Roh (ID, N, ") +
                    v.column + ") VALUES (1, 1, " + v.value + ");";
                ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
                sqlite3_close(db);
                auto conn = Connection::create();
                conn->open(path);
                const QString stored = QStringLiteral("ID = 1 AND %1 IS %2")
                                           .arg(QLatin1String(v.column), QString::fromUtf8(v.value));
                auto rs = openTable(conn, QStringLiteral("Roh"));
                rs->setDynamicProperty(QStringLiteral("Update Criteria"), c.value);
                if (reread)
                    rs->move(0);
                // another column changed: the value stays as it is stored ...
                rs->setValue(QStringLiteral("N"), 2);
                EXPECT_EQ(saved(*rs), 0);
                EXPECT_EQ(
                    adotest::countRows(conn, QStringLiteral("Roh"), stored + QStringLiteral(" AND N = 2")),
                    1);
                // ... then the value itself
                if (reread)
                    rs->move(0);
                rs->setValue(QString::fromLatin1(v.column), QStringLiteral("neu"));
                EXPECT_EQ(saved(*rs), 0);
                EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Roh"),
                                             QStringLiteral("%1 = 'neu'").arg(QLatin1String(v.column))),
                          1);
            }
        }
        // a table without key: every column locates the row
        SCOPED_TRACE(std::string(v.name) + " without key");
        if (std::string(v.column) != "T")
            continue;
        const QString path = adotest::makeDatabase(QStringLiteral("bytes%1").arg(n++));
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        jetsql::registerFunctions(db);
        const QByteArray sql =
            QByteArray("DELETE FROM Notiz; INSERT INTO Notiz VALUES (") + v.value + ", 7);";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        auto raw = Connection::create();
        raw->open(path);
        auto rs = openTable(raw, QStringLiteral("Notiz"));
        rs->setValue(QStringLiteral("Zahl"), 8);
        EXPECT_EQ(saved(*rs), 0);
        EXPECT_EQ(
            adotest::countRows(raw, QStringLiteral("Notiz"),
                               QStringLiteral("Text IS %1 AND Zahl = 8").arg(QString::fromUtf8(v.value))),
            1);
        EXPECT_EQ(errorOf([&] { rs->deleteRecord(); }), 0);
        EXPECT_EQ(adotest::countRows(raw, QStringLiteral("Notiz")), 0);
    }
}

// Many rows added at once hold what one AddNew and Update per row would have given them: the same
// table rows, the database's counters and defaults, the same rows in the recordset, the last one
// current; one move is reported, not one per row.
TEST(Edit, AddRowsGivesWhatAddNewAndUpdatePerRowGive)
{
    auto one = adotest::openFixture(QStringLiteral("addrows-one"));
    auto many = adotest::openFixture(QStringLiteral("addrows-many"));
    // 450 rows: two chunks of one statement each and 50 rows one by one
    std::vector<QVariantList> rows;
    for (int i = 0; i < 450; ++i)
        rows.push_back(
            {6000 + i, 1000, i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("Zeile %1").arg(i))});
    const QStringList names{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("Bemerkung")};

    auto rsOne = openTable(one, QStringLiteral("Inspektion"));
    for (const QVariantList& row : rows)
        rsOne->addNew(names, row);
    auto rsMany = openTable(many, QStringLiteral("Inspektion"));
    int moves = 0;
    QObject context;
    rsMany->onMoveComplete(&context,
                           [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++moves; });
    std::vector<int> columns;
    for (const QString& name : names)
        columns.push_back(rsMany->fields().indexOf(name));
    rsMany->addRows(columns, rows);

    EXPECT_EQ(moves, 1);
    EXPECT_EQ(rsMany->value(QStringLiteral("ID")).toInt(), 6449) << "the last row added is current";
    EXPECT_EQ(adotest::rowText(*rsMany), adotest::rowText(*rsOne));
    EXPECT_EQ(adotest::allRows(*rsMany), adotest::allRows(*rsOne))
        << "counters, defaults and values in the rows";
    auto tableOne = openTable(one, QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID"));
    auto tableMany = openTable(many, QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID"));
    EXPECT_EQ(adotest::allRows(*tableMany), adotest::allRows(*tableOne)) << "the table rows";
    // the rows can be edited again right away (located by their key)
    rsMany->moveFirst();
    rsMany->find(QStringLiteral("ID = 6201"));
    ASSERT_FALSE(rsMany->eof());
    rsMany->setValue(QStringLiteral("Bemerkung"), QStringLiteral("neu"));
    rsMany->update();
    EXPECT_EQ(adotest::countRows(many, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 6201 AND Bemerkung = 'neu'")),
              1);
}

// The texts of rows added at once reach the table and the recordset as they were given, whatever
// their length and letters (a lone half of a surrogate pair as QString::toUtf8 writes it), also texts
// converted for their column; the statements stay usable for
// rows added one by one afterwards and for a second batch.
TEST(Edit, AddRowsKeepTextsInTheTableAndInTheRows)
{
    const QString texts[] = {QString(),
                             QStringLiteral(""),
                             QStringLiteral("a"),
                             QStringLiteral("sieben!"),
                             QStringLiteral("Straße über Öl, 5 € — Ende"),
                             QString(240, QChar(0x00E4)),
                             QStringLiteral("Zeile"),
                             QStringLiteral("halb ") + QChar(0xD834) + QStringLiteral(" Paar"),
                             QStringLiteral("Ende ") + QChar(0xD834)};
    auto one = adotest::openFixture(QStringLiteral("addrows-texts-one"));
    auto many = adotest::openFixture(QStringLiteral("addrows-texts-many"));
    const QStringList names{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("Bemerkung")};
    // 205 rows: one statement of many rows and five rows one by one; then a number for the text
    const auto batch = [&](int first) {
        std::vector<QVariantList> rows;
        for (int i = 0; i < 205; ++i)
            rows.push_back({first + i, 1000, QVariant(texts[size_t(i) % std::size(texts)])});
        rows.back()[2] = 12.5;
        return rows;
    };
    auto rsOne = openTable(one, QStringLiteral("Inspektion"));
    auto rsMany = openTable(many, QStringLiteral("Inspektion"));
    std::vector<int> columns;
    for (const QString& name : names)
        columns.push_back(rsMany->fields().indexOf(name));
    const QVariantList single{6300, 1000, QStringLiteral("einzeln")};
    for (const QVariantList& row : batch(6000))
        rsOne->addNew(names, row);
    rsOne->addNew(names, single);
    for (const QVariantList& row : batch(7000))
        rsOne->addNew(names, row);

    rsMany->addRows(columns, batch(6000));
    rsMany->addNew(names, single);
    rsMany->addRows(columns, batch(7000));

    EXPECT_EQ(adotest::allRows(*rsMany), adotest::allRows(*rsOne)) << "the rows of the recordset";
    auto tableOne = openTable(one, QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID"));
    auto tableMany = openTable(many, QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID"));
    EXPECT_EQ(adotest::allRows(*tableMany), adotest::allRows(*tableOne)) << "the table rows";
    EXPECT_EQ(adotest::countRows(many, QStringLiteral("Inspektion"),
                                 QStringLiteral("Bemerkung = 'Straße über Öl, 5 € — Ende'")),
              2 * 23);
    rsMany->moveFirst();
    rsMany->find(QStringLiteral("ID = 6005"));
    ASSERT_FALSE(rsMany->eof());
    EXPECT_EQ(rsMany->value(QStringLiteral("Bemerkung")).toString(), QString(240, QChar(0x00E4)));
    rsMany->find(QStringLiteral("ID = 6300"));
    ASSERT_FALSE(rsMany->eof());
    EXPECT_EQ(rsMany->value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("einzeln"));
}

// A statement the database refuses in the middle leaves the recordset holding exactly the rows the
// table got.
TEST(Edit, AddRowsThatFailHalfWayKeepTheRowsWritten)
{
    auto conn = adotest::openFixture(QStringLiteral("addrows-fail"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    const int before = rs->recordCount();
    std::vector<QVariantList> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({i == 250 ? 5001 : 7000 + i, 1000}); // 5001 is taken: the second slice fails
    std::vector<int> columns{rs->fields().indexOf(QStringLiteral("ID")),
                             rs->fields().indexOf(QStringLiteral("ZustandID"))};
    EXPECT_NE(errorOf([&] { rs->addRows(columns, rows); }), 0);
    const int written = adotest::countRows(conn, QStringLiteral("Inspektion")) - before;
    EXPECT_GE(written, 200);
    EXPECT_LT(written, 300);
    EXPECT_EQ(rs->recordCount(), before + written);
    EXPECT_EQ(rs->editMode(), adEditNone);
    rs->requery();
    EXPECT_EQ(rs->recordCount(), before + written);
}

namespace {
int countCommit(void* commits)
{
    ++*static_cast<int*>(commits);
    return 0;
}
} // namespace

// Delete of a group: every row under the filter (criteria or bookmarks) goes in one transaction,
// with one pair of record events; a row the database no longer holds takes the whole group back.
TEST(Edit, DeleteOfAGroupDeletesTheFilteredRowsInOneTransaction)
{
    auto conn = adotest::openFixture(QStringLiteral("delete-group"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    int commits = 0;
    sqlite3_commit_hook(conn->handle(), countCommit, &commits);
    QStringList events;
    rs->onWillChangeRecord(nullptr, [&](EventReasonEnum r, int, EventStatusEnum&, Recordset*) {
        events << QStringLiteral("will %1").arg(r);
    });
    rs->onRecordChangeComplete(nullptr, [&](EventReasonEnum r, int, const Error*, EventStatusEnum&, Recordset*) {
        events << QStringLiteral("complete %1").arg(r);
    });

    EXPECT_EQ(errorOf([&] { rs->deleteRecord(adAffectGroup); }), err::IllegalOperation)
        << "without a filter there is no group";
    EXPECT_EQ(commits, 0);

    rs->setFilter(QStringLiteral("ZustandID = 1000"));
    rs->deleteRecord(adAffectGroup);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(events, (QStringList{QStringLiteral("will %1").arg(adRsnDelete),
                                   QStringLiteral("complete %1").arg(adRsnDelete)}));
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 1000")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion")), 3);
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("ZustandID = 1000"));
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    rs->setFilter(0);
    EXPECT_EQ(adotest::column(*rs), (QList<int>{5004, 5005, 5006}));

    // by bookmarks, one of whose rows another connection deleted: nothing of the group goes
    rs->moveFirst();
    QVariantList marks{rs->bookmark()};
    rs->moveLast();
    marks << rs->bookmark();
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5006"));
    commits = 0;
    rs->setFilter(marks);
    EXPECT_EQ(errorOf([&] { rs->deleteRecord(adAffectGroup); }), err::RowNotLocated);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("ID = 5004")), 1);
    EXPECT_EQ(rs->recordCount(), 2);
    sqlite3_commit_hook(conn->handle(), nullptr, nullptr);
}

namespace {

// Runs SQL in the engine's own dialect on the connection (tables and triggers of a test).
void engine(const ado::ConnectionPtr& conn, const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(conn->handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    ASSERT_EQ(rc, SQLITE_OK) << (message ? message : "");
}

// Rows of a table of findings: IDs 1 to 1,600 (texts that sort against the IDs), those whose ID is
// not a multiple of 8 in group 1 (1,400 rows, more than two statements' worth of keys), the others
// in group 2.
ado::ConnectionPtr findingsTable(const QString& name)
{
    auto conn = adotest::openFixture(name);
    engine(conn, QStringLiteral(
        "CREATE TABLE Befund (ID INTEGER PRIMARY KEY, Gruppe INTEGER, Text TEXT); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
        "INSERT INTO Befund (ID, Gruppe, Text) SELECT i, CASE WHEN i % 8 = 0 THEN 2 ELSE 1 END, "
        "printf('T%04d', 1600 - i) FROM n"));
    return conn;
}

int countDeletes(unsigned, void* deletes, void* statement, void*)
{
    if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).startsWith("DELETE"))
        ++*static_cast<int*>(deletes);
    return 0;
}

QString viewFault(Recordset& rs)
{
    rs.recordCount(); // takes in what clones changed
    return ado::detail::implOf(rs).view.check(rs.editMode() == adEditAdd);
}

} // namespace

// The rows of a group are located by their keys, many to a statement, not one statement per row;
// the sorted recordset and a clone of it stand on valid rows afterwards, and the rows outside the
// group stay as they were.
TEST(Edit, DeleteOfAGroupLocatesItsRowsByTheirKeysManyToAStatement)
{
    auto conn = findingsTable(QStringLiteral("delete-group-keys"));
    auto rs = openTable(conn, QStringLiteral("Befund"));
    rs->setSort(QStringLiteral("Text"));
    const RecordsetPtr clone = rs->clone();
    clone->setFilter(QStringLiteral("ID = 16"));
    const QVariant kept = clone->bookmark();
    clone->setFilter(0);
    clone->setBookmark(kept);
    rs->setFilter(QStringLiteral("Gruppe = 1"));
    ASSERT_EQ(rs->recordCount(), 1400);
    QVariantList marks;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        marks << rs->bookmark();
    rs->setFilter(marks);

    int deletes = 0;
    sqlite3_trace_v2(conn->handle(), SQLITE_TRACE_STMT, countDeletes, &deletes);
    rs->deleteRecord(adAffectGroup);
    sqlite3_trace_v2(conn->handle(), 0, nullptr, nullptr);
    EXPECT_EQ(deletes, 3) << "1,400 keys, 500 to a statement";
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Befund"), QStringLiteral("Gruppe = 1")), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Befund"),
                                 QStringLiteral("Gruppe = 2 AND ID % 8 = 0 AND Text = printf('T%04d', 1600 - ID)")),
              200);
    EXPECT_EQ(viewFault(*rs), QString());
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(rs->sort(), QStringLiteral("Text"));
    rs->setFilter(0);
    EXPECT_EQ(rs->recordCount(), 200);
    const QList<int> ids = adotest::column(*rs);
    EXPECT_EQ(ids.size(), 200);
    EXPECT_EQ(ids.value(0), 1600);
    EXPECT_EQ(ids.value(199), 8);
    EXPECT_EQ(viewFault(*clone), QString());
    EXPECT_EQ(clone->recordCount(), 200);
    EXPECT_EQ(clone->value(QStringLiteral("ID")).toInt(), 16) << "the clone keeps its row";
}

// A run of whole-number keys without a gap goes by one DELETE of its range, shorter runs and
// single keys by the bound lists; the range takes exactly the rows of the group (a fraction or a
// text between its ends stays), and a range that no longer finds every row of its run, or that the
// database refuses part way, leaves every row of the group in the table and in the recordset.
TEST(Edit, DeleteOfAGroupTakesARunOfKeysWithoutAGapByItsRange)
{
    struct Case {
        const char* name;
        const char* create; // the table Lauf, its rows numbered by n(i) from 1 to 3,000
        const char* after;  // run past the recordset once it is open
        int deletes;        // statements that delete, when the delete succeeds
        int kept;           // rows outside the group
        bool fails;
    };
    // group 1: 1 to 2,000 and 2,101 to 2,164 (two ranges), 2,201 to 2,263 (one key short of a range)
    // and every tenth key from 2,301 on (70 single keys), bound as one list of 133 keys: three
    // statements for 2,197 keys
    const char* rowidTable =
        "CREATE TABLE Lauf (ID INTEGER PRIMARY KEY, Gruppe INTEGER); "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
        "INSERT INTO Lauf SELECT i, CASE WHEN i <= 2000 OR i BETWEEN 2101 AND 2164 OR i BETWEEN 2201 AND 2263 "
        "OR (i > 2300 AND i % 10 = 1) THEN 1 ELSE 2 END FROM n";
    const Case cases[] = {
        {"rowid key", rowidTable, "", 3, 803, false},
        {"a key of another column with a fraction and a text between the ends of the range",
         "CREATE TABLE Lauf (ID INT PRIMARY KEY, Gruppe INTEGER); "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO Lauf SELECT i, CASE WHEN i <= 1200 THEN 1 ELSE 2 END FROM n; "
         "INSERT INTO Lauf VALUES (150.5, 2); INSERT INTO Lauf VALUES ('150x', 2)",
         "", 1, 1802, false},
        {"a row of a range gone from the table", rowidTable, "DELETE FROM Lauf WHERE ID = 600", 0, 0, true},
        {"a row of a range refused by the database", rowidTable,
         "CREATE TRIGGER Lauf_gesperrt BEFORE DELETE ON Lauf WHEN OLD.ID = 2150 "
         "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END",
         0, 0, true},
    };
    int fixture = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto conn = adotest::openFixture(QStringLiteral("delete-group-range-%1").arg(++fixture));
        engine(conn, QLatin1String(c.create));
        auto rs = openTable(conn, QStringLiteral("Lauf"));
        rs->setFilter(QStringLiteral("Gruppe = 1"));
        const int group = rs->recordCount();
        const int others = adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 2"));
        if (*c.after)
            engine(conn, QLatin1String(c.after));
        const int inTable = adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 1"));
        int deletes = 0;
        sqlite3_trace_v2(conn->handle(), SQLITE_TRACE_STMT, countDeletes, &deletes);
        const int error = errorOf([&] { rs->deleteRecord(adAffectGroup); });
        sqlite3_trace_v2(conn->handle(), 0, nullptr, nullptr);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 2")), others);
        EXPECT_EQ(viewFault(*rs), QString());
        if (c.fails) {
            EXPECT_NE(error, 0);
            EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 1")),
                      inTable);
            EXPECT_EQ(rs->recordCount(), group);
            continue;
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(deletes, c.deletes);
        EXPECT_EQ(others, c.kept);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 1")), 0);
        rs->setFilter(0);
        EXPECT_EQ(rs->recordCount(), c.kept);
    }
}

// Keys that one bound list cannot match (two columns, a text key holding Null) still locate each
// row of the group, and only the rows of the group.
TEST(Edit, DeleteOfAGroupDeletesByEveryKindOfKey)
{
    struct Case {
        const char* table;
        const char* create;
        const char* rows;
        int groupRows;
        int otherRows;
    };
    const Case cases[] = {
        {"Zahl", "CREATE TABLE Zahl (ID INTEGER PRIMARY KEY, Gruppe INTEGER)",
         "INSERT INTO Zahl SELECT i, i % 2 FROM n", 600, 600},
        {"Paar", "CREATE TABLE Paar (A INTEGER, B INTEGER, Gruppe INTEGER, PRIMARY KEY (A, B))",
         "INSERT INTO Paar SELECT i / 10, i % 10, i % 2 FROM n", 600, 600},
        {"Wort", "CREATE TABLE Wort (K TEXT PRIMARY KEY, Gruppe INTEGER)",
         "INSERT INTO Wort SELECT CASE WHEN i = 1 THEN NULL ELSE 'k' || i END, i % 2 FROM n", 600, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto conn = adotest::openFixture(QStringLiteral("delete-group-") + QLatin1String(c.table));
        engine(conn, QLatin1String(c.create) +
                         QStringLiteral("; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) ") +
                         QLatin1String(c.rows));
        auto rs = openTable(conn, QLatin1String(c.table));
        rs->setFilter(QStringLiteral("Gruppe = 1"));
        ASSERT_EQ(rs->recordCount(), c.groupRows);
        rs->deleteRecord(adAffectGroup);
        EXPECT_EQ(adotest::countRows(conn, QLatin1String(c.table), QStringLiteral("Gruppe = 1")), 0);
        EXPECT_EQ(adotest::countRows(conn, QLatin1String(c.table)), c.otherRows);
        rs->setFilter(0);
        EXPECT_EQ(rs->recordCount(), c.otherRows);
        EXPECT_EQ(viewFault(*rs), QString());
    }
}

namespace {

// The text of one value that the engine gives for a query, "" for none.
QByteArray engineText(const ado::ConnectionPtr& conn, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn->handle(), sql, -1, &st, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(conn->handle());
        return {};
    }
    QByteArray v;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        v = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

// Counts the traced statements that empty a table (a DELETE without a condition).
int countEmptying(unsigned, void* emptied, void* statement, void*)
{
    const QByteArray sql(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    if (sql.startsWith("DELETE") && !sql.contains("WHERE"))
        ++*static_cast<int*>(emptied);
    return 0;
}

} // namespace

// A group that holds most of a large table keyed by its rowid goes by emptying the table and
// writing back the rows it keeps: those come back as they were, every value of its type, with
// their keys and the table's indexes, and the next new row takes the key after the highest one
// ever given. Where an emptied table would reach beyond its rows (a trigger on its deletes or
// inserts, a foreign key to it), where the key is no rowid, where the table keeps too many rows or
// where another read of the connection is open (it goes on undisturbed), the group goes by its
// ranges; a row of the group gone from the table leaves every row in it.
TEST(Edit, DeleteOfMostOfALargeTableWritesBackExactlyTheRowsItKeeps)
{
    struct Case {
        const char* name;
        const char* key; // the declaration of the key column
        int rows;        // rows of the table; the group is 1 to firstRun and the last 2,000
        int firstRun;
        const char* extra; // run before the recordset opens
        const char* after; // run once it is open
        bool empties;      // the table is emptied and its kept rows written back
        bool fails;
        bool reading = false; // a read of another table is open meanwhile, and goes on after
    };
    const Case cases[] = {
        {"a rowid key", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 30000, 25000, "", "", true, false},
        {"a key that is no rowid", "ID INT PRIMARY KEY", 30000, 25000, "", "", false, false},
        {"more rows kept than half of those that go", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 40000, 22000,
         "", "", false, false},
        {"a trigger on the deletes", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 30000, 25000,
         "CREATE TABLE Weg (ID INTEGER); "
         "CREATE TRIGGER Lauf_weg AFTER DELETE ON Lauf BEGIN INSERT INTO Weg VALUES (OLD.ID); END",
         "", false, false},
        {"a trigger that refuses new rows", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 30000, 25000,
         "CREATE TEMP TRIGGER Lauf_neu BEFORE INSERT ON Lauf BEGIN SELECT RAISE(IGNORE); END", "", false,
         false},
        {"a foreign key that deletes its rows with the table's", "ID INTEGER PRIMARY KEY AUTOINCREMENT",
         30000, 25000,
         "CREATE TABLE Anhang (Nr INTEGER PRIMARY KEY, LaufID INTEGER REFERENCES Lauf (ID) ON DELETE "
         "CASCADE); "
         "INSERT INTO Anhang (LaufID) VALUES (1), (25001), (27999), (29999)",
         "", false, false},
        {"a row of the group gone from the table", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 30000, 25000, "",
         "DELETE FROM Lauf WHERE ID = 29500", false, true},
        {"a read of another table open", "ID INTEGER PRIMARY KEY AUTOINCREMENT", 30000, 25000,
         "CREATE TABLE Leser (N INTEGER); INSERT INTO Leser VALUES (1), (2), (3)", "", false, false, true},
    };
    // the rows kept hold every kind of value: a text of digits in a column of numbers, a fraction
    // that is a whole number, Null, texts with umlauts, bytes
    const char* snapshot = "SELECT count(*) || '#' || group_concat(ID || typeof(Zahl) || quote(Zahl) || "
                           "quote(Wert) || quote(Text) "
                           "|| quote(Daten), ';') FROM (SELECT * FROM Lauf WHERE Gruppe = 2 ORDER BY ID)";
    int fixture = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto conn = adotest::openFixture(QStringLiteral("delete-most-%1").arg(++fixture));
        engine(
            conn,
            QStringLiteral(
                "CREATE TABLE Lauf (%1, Gruppe INTEGER, Zahl NUMERIC, Wert REAL, Text TEXT COLLATE NOCASE, "
                "Daten BLOB); CREATE INDEX Lauf_Text ON Lauf (Text); CREATE INDEX Lauf_Gruppe ON Lauf "
                "(Gruppe); "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                "INSERT INTO Lauf SELECT i, CASE WHEN i <= %3 OR i > %2 - 2000 THEN 1 "
                "ELSE 2 END, CASE i % 4 WHEN 0 THEN '007' WHEN 1 THEN 2.0 WHEN 2 THEN NULL ELSE i END, "
                "i / 4.0, 'Größe ' || i, CAST(printf('%08d', i) AS BLOB) FROM n")
                .arg(QLatin1String(c.key))
                .arg(c.rows)
                .arg(c.firstRun));
        if (*c.extra)
            engine(conn, QLatin1String(c.extra));
        const QByteArray before = engineText(conn, snapshot);
        const int kept = c.rows - c.firstRun - 2000;
        ASSERT_TRUE(before.startsWith(QByteArray::number(kept) + '#'));
        auto rs = openTable(conn, QStringLiteral("Lauf"));
        rs->setFilter(QStringLiteral("Gruppe = 1"));
        ASSERT_EQ(rs->recordCount(), c.firstRun + 2000);
        if (*c.after)
            engine(conn, QLatin1String(c.after));
        const int inTable = adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 1"));

        sqlite3_stmt* reader = nullptr;
        if (c.reading) {
            ASSERT_EQ(sqlite3_prepare_v2(conn->handle(), "SELECT N FROM Leser", -1, &reader, nullptr),
                      SQLITE_OK);
            ASSERT_EQ(sqlite3_step(reader), SQLITE_ROW);
        }
        int emptied = 0;
        sqlite3_trace_v2(conn->handle(), SQLITE_TRACE_STMT, countEmptying, &emptied);
        const int error = errorOf([&] { rs->deleteRecord(adAffectGroup); });
        sqlite3_trace_v2(conn->handle(), 0, nullptr, nullptr);
        if (reader) {
            QList<int> rest;
            int rc;
            while ((rc = sqlite3_step(reader)) == SQLITE_ROW)
                rest << sqlite3_column_int(reader, 0);
            EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errstr(rc);
            EXPECT_EQ(rest, (QList<int>{2, 3}));
            sqlite3_finalize(reader);
        }
        EXPECT_EQ(emptied, c.empties ? 1 : 0);
        EXPECT_EQ(engineText(conn, snapshot), before);
        EXPECT_EQ(engineText(conn, "PRAGMA integrity_check"), QByteArray("ok"));
        EXPECT_EQ(engineText(conn, "SELECT count(*) FROM sqlite_temp_schema WHERE type = 'table'"),
                  QByteArray("0"));
        EXPECT_FALSE(conn->inTransaction());
        EXPECT_EQ(viewFault(*rs), QString());
        if (c.fails) {
            EXPECT_EQ(error, err::RowNotLocated);
            EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Lauf"), QStringLiteral("Gruppe = 1")),
                      inTable);
            EXPECT_EQ(rs->recordCount(), c.firstRun + 2000);
            continue;
        }
        EXPECT_EQ(error, 0);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Lauf")), kept);
        if (QByteArray(c.extra).contains("Weg")) {
            EXPECT_EQ(engineText(conn, "SELECT count(*) || '/' || max(ID) FROM Weg"),
                      QByteArray::number(c.firstRun + 2000) + '/' + QByteArray::number(c.rows))
                << "the trigger saw the rows of the group go, and only those";
        }
        if (QByteArray(c.extra).contains("Anhang")) {
            EXPECT_EQ(engineText(conn, "SELECT group_concat(LaufID) FROM Anhang"), QByteArray("25001,27999"));
        }
        rs->setFilter(0);
        EXPECT_EQ(rs->recordCount(), kept);
        if (QByteArray(c.key).contains("AUTOINCREMENT") && !QByteArray(c.extra).contains("RAISE")) {
            rs->addNew();
            rs->setValue(QStringLiteral("Gruppe"), 3);
            rs->update();
            EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), c.rows + 1);
        }
    }
}

// A delete of a group that a handler cancels, or that the database refuses part way (a trigger on
// a row of the last statement's keys), leaves every row of the group in the table and in the
// recordset.
TEST(Edit, ACancelledOrFailedDeleteOfAGroupLeavesEveryRow)
{
    auto conn = findingsTable(QStringLiteral("delete-group-fails"));
    engine(conn, QStringLiteral("CREATE TRIGGER Befund_gesperrt BEFORE DELETE ON Befund WHEN OLD.ID = 1599 "
                                 "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"));
    auto rs = openTable(conn, QStringLiteral("Befund"));
    rs->setSort(QStringLiteral("Text"));
    rs->setFilter(QStringLiteral("Gruppe = 1"));
    bool cancel = true;
    QList<bool> failed;
    rs->onWillChangeRecord(nullptr, [&](EventReasonEnum, int, EventStatusEnum& st, Recordset*) {
        if (cancel)
            st = adStatusCancel;
    });
    rs->onRecordChangeComplete(nullptr, [&](EventReasonEnum, int, const Error* e, EventStatusEnum&, Recordset*) {
        failed << (e != nullptr);
    });
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "refused by the database");
        cancel = cancelled;
        EXPECT_NE(errorOf([&] { rs->deleteRecord(adAffectGroup); }), 0);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Befund"), QStringLiteral("Gruppe = 1")), 1400);
        EXPECT_EQ(rs->recordCount(), 1400);
        EXPECT_EQ(viewFault(*rs), QString());
        EXPECT_FALSE(conn->inTransaction());
    }
    EXPECT_EQ(failed, QList<bool>{true}) << "only the refused delete reached the database";
    rs->moveFirst();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1599);
}
