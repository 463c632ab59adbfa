// Filter and Find criteria: each criterion text against the rows it must give.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace ado;
using adotest::column;

namespace {

// Runs Filter, Find and Sort on fixture tables and compares the IDs of the rows that remain or are
// found. The filter cases are a table of criteria and expected IDs, run through a parameterised
// test; the find cases are local tables looped over twice, first without and then with an equality
// index on the fields, because an index must not change a result. For text order the expected rows
// are not written down but asked of the database with the same condition or ORDER BY. Bad criteria
// must raise a ComError and leave filter, position and table as they were.
struct FilterCase {
    QString criteria;
    QList<int> ids; // the rows in recordset order
};

// Builds a long OR criterion in which just the last two terms match. orChain(500) gives ID=2000 to
// ID=2497, 498 terms without a row, then ID=103 and [ID] = 101. The result is still {101, 103}, in
// the order of the rows and not of the terms. The last two terms are added even when terms is
// below 2.
QString orChain(int terms)
{
    QStringList parts;
    for (int i = 0; i < terms - 2; ++i)
        parts << QStringLiteral("ID=%1").arg(2000 + i);
    parts << QStringLiteral("ID=103") << QStringLiteral("[ID] = 101");
    return parts.join(QStringLiteral(" OR "));
}

QList<FilterCase> filterCases()
{
    // Some pairs show a rule by their difference. AND binds tighter than OR: without parentheses,
    // row 102 joins through UntersuchungID = 10 alone. In LIKE both * and % stand for any run of
    // letters, while ? is an ordinary character, so '*?*' finds nothing. Slash dates are read day
    // first: 05/03/2007 is 5 March, which is why row 100 is missing from the range that starts
    // after 2007-03-06. Case is ignored, umlauts included, but ß does not equal SS.
    return {
        {QStringLiteral("ID=100"), {100}},
        {QStringLiteral("ID = 100.0"), {100}},
        {QStringLiteral("ID = '100'"), {100}},
        {QStringLiteral("Name='H1'"), {100}},
        {QStringLiteral("Name = 'h1'"), {100}},
        {QStringLiteral("[Name] = 'SCHACHT ä'"), {102}},
        {QStringLiteral("Name = \"H2\""), {101}},
        {QStringLiteral("Name='O''Brien'"), {104}},
        {QStringLiteral("Strasse = 'HAUPTSTRASSE'"), {}},
        {QStringLiteral("Strasse = 'hauptstraße'"), {100, 101}},
        {QStringLiteral("Name <> 'H1'"), {101, 102, 103, 104}},
        {QStringLiteral("Name > 'h2'"), {102, 103, 104}},
        {QStringLiteral("Laenge > 30 AND Laenge < 50"), {100, 101}},
        {QStringLiteral("Laenge >= 30.25"), {100, 101, 103}},
        {QStringLiteral("Laenge <= 12"), {102, 104}},
        {QStringLiteral("(UntersuchungID = 10 OR UntersuchungID = 20) AND AnlagenTyp = 1"), {100, 101, 103}},
        {QStringLiteral("UntersuchungID = 10 OR UntersuchungID = 20 AND AnlagenTyp = 1"),
         {100, 101, 102, 103}},
        {QStringLiteral("AnlagenTyp = 1 AND (Name LIKE 'H*' OR Laenge < 10)"), {100, 101, 103, 104}},
        {QStringLiteral("Name LIKE 'H*'"), {100, 101, 103}},
        {QStringLiteral("Name LIKE 'h%'"), {100, 101, 103}},
        {QStringLiteral("Name LIKE '*ä'"), {102}},
        {QStringLiteral("Name LIKE '*?*'"), {}},
        {QStringLiteral("Strasse LIKE '*weg'"), {103, 104}},
        {QStringLiteral("SchachtUnten = Null"), {102}},
        {QStringLiteral("SchachtUnten IS NULL"), {102}},
        {QStringLiteral("SchachtUnten <> Null"), {100, 101, 103, 104}},
        {QStringLiteral("HKlasseA <> 2"), {102, 103, 104}},
        {QStringLiteral("DatensatzOK = True"), {100}},
        {QStringLiteral("DatensatzOK = False"), {101, 102, 103, 104}},
        {QStringLiteral("DatensatzOK = -1"), {100}},
        {QStringLiteral("BewertDatum = #05/03/2007 14:07:09#"), {100}},
        {QStringLiteral("BewertDatum = #5.3.2007 14:07:09#"), {100}},
        {QStringLiteral("BewertDatum >= #15/03/2007#"), {101, 103}},
        {QStringLiteral("BewertDatum < #01/01/2008# AND BewertDatum > #2007-03-06#"), {101}},
        {QStringLiteral("BewertDatum = '05.03.2007 14:07:09'"), {100}},
        {orChain(500), {101, 103}},
    };
}

class FilterTable : public ::testing::TestWithParam<int> {
protected:
    // The connection is opened once for the suite and shared by the cases, which is possible
    // because they filter, index and sort their own recordsets and write nothing to the table.
    static void SetUpTestSuite() { conn = adotest::openFixture(QStringLiteral("filter")); }
    // The static pointer would otherwise hold the connection until the program ends.
    static void TearDownTestSuite() { conn.reset(); }
    static ConnectionPtr conn;
};
// The static member needs this definition outside the class. It is empty until SetUpTestSuite
// fills it.
ConnectionPtr FilterTable::conn;

TEST_P(FilterTable, CriteriaGiveTheirRows)
{
    const FilterCase c = filterCases().at(GetParam());
    // The trace is cut to 120 characters, since the criterion with 500 terms would swamp the
    // message of a failure.
    SCOPED_TRACE(c.criteria.left(120).toStdString());
    auto rs = Recordset::create();
    rs->open(QStringLiteral("UHaltung"), conn);
    rs->setFilter(c.criteria);
    // The filter must read back exactly as it was given, not in a normalised form.
    EXPECT_EQ(rs->filter().toString(), c.criteria);
    EXPECT_EQ(rs->recordCount(), c.ids.size());
    EXPECT_EQ(column(*rs), c.ids);
    // the rows are the same with every column indexed (equality uses the indexes) ...
    for (int i = 0; i < rs->fields().count(); ++i)
        rs->field(i).setDynamicProperty(QStringLiteral("Optimize"), true);
    // Set again so that the criterion is evaluated anew, now with the indexes in place; the rows
    // from the first call would prove nothing about them.
    rs->setFilter(c.criteria);
    EXPECT_EQ(column(*rs), c.ids);
    // ... and under a sort, in the sorted order
    rs->setSort(QStringLiteral("ID DESC"));
    // The expected IDs are listed in ascending order, so ID DESC must give them reversed: {100,
    // 101, 103} becomes {103, 101, 100}. The filter is not set again, which also shows that it
    // survives a change of sort.
    QList<int> reversed(c.ids.rbegin(), c.ids.rend());
    EXPECT_EQ(column(*rs), reversed);
}

// The end of the range is excluded, so the parameters are the valid positions in filterCases, and
// a case added there is run without a change here. The number in a test's name is that position
// and shifts when a case is inserted before it.
INSTANTIATE_TEST_SUITE_P(Criteria, FilterTable, ::testing::Range(0, int(filterCases().size())));

TEST(Filter, ANameEqualToDigitsGivesTheRowsOfTheSameComparisonWithBlanks)
{
    // "name=digits", as a record sets the filter of a parent's rows, beside the same criterion
    // written with blanks: the same rows on number, text and Yes/No columns, for a name in any case,
    // leading zeros, no row, and words of the grammar and unknown fields refused alike
    auto conn = adotest::openFixture(QStringLiteral("filter"));
    // Each text holds exactly one equals sign, which the replacement below relies on. "id=0101"
    // covers the other case and a leading zero, "Name=1" digits on a text column, and the ID of
    // eighteen nines a number far beyond 32 bits.
    const QStringList plain = {QStringLiteral("ID=100"),
                               QStringLiteral("id=0101"),
                               QStringLiteral("UntersuchungID=10"),
                               QStringLiteral("AnlagenTyp=1"),
                               QStringLiteral("Laenge=12"),
                               QStringLiteral("HKlasseA=2"),
                               QStringLiteral("Name=1"),
                               QStringLiteral("DatensatzOK=1"),
                               QStringLiteral("ID=999999999999999999"),
                               QStringLiteral("ID=7")};
    for (const QString& text : plain) {
        SCOPED_TRACE(text.toStdString());
        auto a = Recordset::create();
        a->open(QStringLiteral("UHaltung"), conn);
        a->setFilter(text);
        auto b = Recordset::create();
        b->open(QStringLiteral("UHaltung"), conn);
        // Turns "ID=100" into "ID = 100". The two recordsets are compared with each other and not
        // with fixed IDs, so this test states that both spellings agree, not which rows they give.
        b->setFilter(QString(text).replace(QLatin1Char('='), QStringLiteral(" = ")));
        EXPECT_EQ(a->filter().toString(), text);
        EXPECT_EQ(column(*a), column(*b));
    }
    // The first name is no field of the table, the other two are words of the criteria grammar. A
    // short route for name=digits has to refuse them like the full parser does.
    for (const char* refused : {"Unbekannt=1", "Null=1", "AND=1"}) {
        SCOPED_TRACE(refused);
        auto rs = Recordset::create();
        rs->open(QStringLiteral("UHaltung"), conn);
        EXPECT_THROW(rs->setFilter(QString::fromLatin1(refused)), com::ComError);
    }
}

TEST(Filter, MalformedCriteriaAreRefusedAndChangeNothing)
{
    auto conn = adotest::openFixture(QStringLiteral("malformed"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("UHaltung"), conn);
    // Sets up a state that a failed call could damage: a filter that hides row 102, and a position
    // on the last visible row, 104. The loop checks both after each refusal, so one case also
    // relies on the previous ones having changed nothing.
    rs->setFilter(QStringLiteral("AnlagenTyp = 1"));
    rs->moveLast();
    struct Case {
        const char* criteria;
        int32_t error;
    };
    // A criterion must be used up completely, so text after a finished comparison is an error. The
    // left side must be a field, which rules out 1=1. Null goes with = and <> but not with <, a
    // day 32 does not exist, and a number column takes no text that is not a number. An unknown
    // field has its own error number, err::ItemNotFound.
    const Case cases[] = {
        {"Name='H1'; DELETE FROM UHaltung", err::InvalidArgument},
        {"Name=''; DELETE FROM x", err::InvalidArgument},
        {"Name='x' OR 1=1", err::InvalidArgument},
        {"Name = 'H1' AND", err::InvalidArgument},
        {"Name == 'H1'", err::InvalidArgument},
        {"(ID = 100", err::InvalidArgument},
        {"Name = 'offen", err::InvalidArgument},
        {"Laenge > 'abc'", err::InvalidArgument},
        {"BewertDatum = #32/01/2007#", err::InvalidArgument},
        {"Laenge < Null", err::InvalidArgument},
        {"Unbekannt = 1", err::ItemNotFound},
        {"ID = 100 ID = 101", err::InvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria);
        try {
            rs->setFilter(QString::fromUtf8(c.criteria));
            ADD_FAILURE() << "accepted";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.number(), c.error);
        }
        EXPECT_EQ(rs->filter().toString(), QStringLiteral("AnlagenTyp = 1")) << "the previous filter stays";
        EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 104) << "the position stays";
        // find has to refuse the same texts. Here it is enough that it throws; the error number is
        // checked for setFilter above.
        EXPECT_THROW(rs->find(QString::fromUtf8(c.criteria)), com::ComError);
    }
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung")), 5) << "the table is unchanged";
}

// Every field of rs gets the equality index that finds and filters then use.
void indexEveryField(Recordset& rs)
{
    for (int i = 0; i < rs.fields().count(); ++i)
        rs.field(i).setDynamicProperty(QStringLiteral("Optimize"), true);
}

TEST(Find, SingleColumnCriteriaWithSkipDirectionAndStart)
{
    auto conn = adotest::openFixture(QStringLiteral("find"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("UHaltung"), conn);
    // Positions count from 1, so 3 is row 102. Its bookmark serves as the start of several cases,
    // whatever row is current by then.
    rs->setAbsolutePosition(3);
    const QVariant third = rs->bookmark(); // 102
    // Describes one call of find and where it must end. The two negative outcomes differ by
    // direction: a forward search without a match ends at EOF, a backward one at BOF.
    struct Case {
        const char* criteria;
        int skip;
        SearchDirectionEnum direction;
        QVariant start; // empty: from the first row
        int expected;   // 0: EOF, -1: BOF
    };
    // skip counts rows from the start row, not matches. Backward from 102, AnlagenTyp = 1 with
    // skip 0 passes 102, which does not match, and finds 101; with skip 2 the search begins at 100
    // and finds it. Forward from the first row, Laenge > 40 finds 100 itself, and with skip 1
    // begins at 101, which is too short, and ends at 103.
    const Case cases[] = {
        {"ID=102", 0, adSearchForward, {}, 102},
        {"ID = 101", 0, adSearchForward, {}, 101},
        {"Name='h2'", 0, adSearchForward, {}, 101},
        {"Name LIKE 'H*'", 0, adSearchForward, {}, 100}, // the current row counts
        {"Name LIKE 'H*'", 1, adSearchForward, {}, 101},
        {"Name LIKE 'H*'", 0, adSearchForward, third, 103},
        {"AnlagenTyp = 1", 0, adSearchBackward, third, 101},
        {"AnlagenTyp = 1", 2, adSearchBackward, third, 100},
        {"AnlagenTyp = 1", 0, adSearchBackward, QVariant(int(adBookmarkLast)), 104},
        {"ID = 100", 0, adSearchBackward, QVariant(int(adBookmarkLast)), 100},
        {"ID = 100", 0, adSearchForward, third, 0},
        {"ID = 104", 0, adSearchBackward, third, -1},
        {"Name='Z'", 0, adSearchForward, {}, 0},
        {"SchachtUnten = Null", 0, adSearchForward, {}, 102},
        {"Laenge > 40", 0, adSearchForward, QVariant(int(adBookmarkFirst)), 100},
        {"Laenge > 40", 1, adSearchForward, QVariant(int(adBookmarkFirst)), 103},
    };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) // with the indexes, the same rows
            indexEveryField(*rs);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.criteria) + " pass " + std::to_string(pass));
            // Brings back a current row after a case that ended at EOF or BOF, and makes the first
            // row the start for cases that give none.
            rs->moveFirst();
            rs->find(QString::fromUtf8(c.criteria), c.skip, c.direction, c.start);
            if (c.expected == 0)
                EXPECT_TRUE(rs->eof());
            else if (c.expected == -1)
                EXPECT_TRUE(rs->bof());
            else
                EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), c.expected);
        }
    }
    // a find goes on from the current row
    rs->moveFirst();
    // The current row takes part in the search: this call stays on 100, and the next one needs a
    // skip of 1 to get to 101 instead of finding 100 again.
    rs->find(QStringLiteral("UntersuchungID = 10"));
    rs->find(QStringLiteral("UntersuchungID = 10"), 1);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 101);
    // a criterion on two fields, and a find without current row, are refused
    try {
        // The same kind of text is a valid filter; find takes a criterion on one field only.
        rs->find(QStringLiteral("ID = 100 AND Name = 'H1'"));
        ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), err::InvalidArgument);
    }
    // Moving on from the last row leads to EOF. No start is passed to the find below, so it has
    // nothing to begin from and must fail instead of searching from the first row.
    rs->moveLast();
    rs->moveNext();
    try {
        rs->find(QStringLiteral("ID = 100"));
        ADD_FAILURE() << "accepted at EOF";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), err::NoCurrentRecord);
    }
}

// A lookup of a field's value without a criteria text finds the row that the criterion
// "field = value" finds: texts as they are (quotes, case, sharp s), Null, a whole number on a
// number column, and values of other kinds read as a quoted text would be.
TEST(Find, AFieldsValueFindsTheRowOfItsCriterion)
{
    auto conn = adotest::openFixture(QStringLiteral("filter"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("UHaltung"), conn);
    // Holds the same lookup twice, as field and value for findEqual and as text for find. An empty
    // QVariant stands for Null.
    struct Case {
        const char* field;
        QVariant value;
        const char* criteria;
        int expected; // 0: EOF
    };
    // The pairs show where the two forms differ: the value O'Brien is passed as it is, while the
    // criterion doubles the quote. The value's type need not match the column: the text "102"
    // finds a numeric ID, and 2.0 finds a 2.
    const Case cases[] = {
        {"Name", QStringLiteral("h2"), "Name = 'h2'", 101},
        {"name", QStringLiteral("O'Brien"), "Name = 'O''Brien'", 104},
        {"Name", QStringLiteral("SCHACHT ä"), "Name = 'SCHACHT ä'", 102},
        {"Strasse", QStringLiteral("hauptstraße"), "Strasse = 'hauptstraße'", 100},
        {"Strasse", QStringLiteral("HAUPTSTRASSE"), "Strasse = 'HAUPTSTRASSE'", 0},
        {"Name", QStringLiteral("Z"), "Name = 'Z'", 0},
        {"SchachtUnten", QVariant(), "SchachtUnten = Null", 102},
        {"ID", 103, "ID = 103", 103},
        {"ID", qlonglong(104), "ID = 104", 104},
        {"ID", QStringLiteral("102"), "ID = '102'", 102},
        {"Laenge", 12, "Laenge = 12", 102},
        {"HKlasseA", 2.0, "HKlasseA = 2", 100},
        {"DatensatzOK", true, "DatensatzOK = True", 100},
        {"BewertDatum", QStringLiteral("05.03.2007 14:07:09"), "BewertDatum = '05.03.2007 14:07:09'", 100},
    };
    // Returns 0 at EOF, the same mark the cases use, so one comparison covers both found and not
    // found.
    const auto found = [&] { return rs->eof() ? 0 : rs->value(QStringLiteral("ID")).toInt(); };
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) // with the indexes, the same rows
            indexEveryField(*rs);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.criteria) + " pass " + std::to_string(pass));
            rs->moveFirst();
            rs->find(QString::fromUtf8(c.criteria));
            const int byText = found();
            // The find by text has moved the position, possibly to EOF, so the lookup by value
            // needs the same start again.
            rs->moveFirst();
            rs->findEqual(QString::fromUtf8(c.field), c.value);
            EXPECT_EQ(found(), byText);
            EXPECT_EQ(found(), c.expected);
        }
    }
    // from the current row on, as find
    rs->moveFirst();
    rs->findEqual(QStringLiteral("AnlagenTyp"), 1);
    // The first findEqual stays on 100, which matches. After this step 101 is current and matches
    // too, so the second call must stay there rather than return to 100 or pass over it.
    rs->moveNext();
    rs->findEqual(QStringLiteral("AnlagenTyp"), 1);
    EXPECT_EQ(found(), 101);
    try {
        rs->findEqual(QStringLiteral("Fehlt"), 1);
        ADD_FAILURE() << "accepted";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), err::ItemNotFound);
    }
}

// Changes rows behind an equality filter and sets the filter again after each change. An index
// built for an earlier filter must then know the new value of an edited row, the added row, and
// the loss of a deleted one.
TEST(Filter, IndexFollowsEditsAndNewRows)
{
    auto conn = adotest::openFixture(QStringLiteral("indexedit"));
    auto rs = Recordset::create();
    rs->open(QStringLiteral("SELECT Inspektion.* FROM Inspektion ORDER BY ZustandID, Stationierung"), conn);
    rs->setFilter(QStringLiteral("ZustandID = 1000"));
    EXPECT_EQ(column(*rs), (QList<int>{5001, 5002, 5003}));
    rs->moveFirst();
    // Moves row 5001 from the filtered group 1000 to group 1001. It has to vanish from the one
    // when that filter is set again and turn up in the other later.
    rs->setValue(QStringLiteral("ZustandID"), 1001);
    rs->update();
    EXPECT_EQ(rs->recordCount(), 3) << "an edited row stays until the filter is set again";
    rs->setFilter(QStringLiteral("ZustandID = 1000"));
    EXPECT_EQ(column(*rs), (QList<int>{5002, 5003}));
    // The row is added while the filter on 1000 is active and gets its values afterwards, so what
    // is indexed for it has to follow these assignments too. The last filter of the test looks it
    // up by its ID.
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 5010);
    rs->setValue(QStringLiteral("ZustandID"), 1000);
    rs->update();
    EXPECT_EQ(column(*rs), (QList<int>{5002, 5003, 5010})) << "a new row stays visible";
    rs->setFilter(QStringLiteral("ZustandID = 1001"));
    EXPECT_EQ(column(*rs), (QList<int>{5001, 5004, 5005}));
    // Starts at the first bookmark so that the result does not depend on the row the filter left
    // current. It makes 5005 the row that deleteRecord removes.
    rs->find(QStringLiteral("ID = 5005"), 0, adSearchForward, QVariant(int(adBookmarkFirst)));
    rs->deleteRecord();
    rs->setFilter(QStringLiteral("ZustandID = 1001"));
    EXPECT_EQ(column(*rs), (QList<int>{5001, 5004}));
    rs->setFilter(QStringLiteral("ID = 5010"));
    EXPECT_EQ(column(*rs), (QList<int>{5010}));
}

} // namespace

TEST(Filter, SortAndComparisonsOfTextsAgreeWithTheDatabase)
{
    auto conn = adotest::openFixture(QStringLiteral("agree"));
    // Leaves just the rows inserted below, so that Zahl numbers them from 1 and identifies each
    // text in the comparisons.
    conn->execute(QStringLiteral("DELETE FROM Notiz"));
    // The words are chosen for close calls: case, umlauts beside their plain letters, ß beside ss,
    // and one text that begins another. None contains an apostrophe, because they are put between
    // quotes unchanged further down.
    const QStringList words{QStringLiteral("Straße"), QStringLiteral("Strasse"), QStringLiteral("strasse"),
                            QStringLiteral("Stra"), QStringLiteral("Ärger"), QStringLiteral("arg"),
                            QStringLiteral("Zaun"), QStringLiteral("zaun"), QStringLiteral("Öl"),
                            QStringLiteral("Oz"), QStringLiteral("sr"), QStringLiteral("ß"),
                            // eight and nine bytes: just beyond what a cell of the rows holds itself
                            QStringLiteral("Straßen"), QStringLiteral("strassen"),
                            QStringLiteral("Strassen1")};
    int n = 0;
    for (const QString& w : words)
        conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES (@t, @n)"), {w, ++n});
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Notiz"), conn);
    // Zahl as second key settles the order of texts that compare as equal, such as Strasse and
    // strasse. Without it the database would be free to return them in either order and the
    // comparison could fail by chance.
    rs->setSort(QStringLiteral("Text, Zahl"));
    auto sql = conn->execute(QStringLiteral("SELECT * FROM Notiz ORDER BY Text, Zahl"));
    EXPECT_EQ(column(*rs, QStringLiteral("Zahl")), column(*sql, QStringLiteral("Zahl")));
    for (const QString& w : words) {
        SCOPED_TRACE(w.toStdString());
        for (const char* op : {"<", "=", ">="}) {
            // One text serves both sides, as the filter of the recordset and as the WHERE
            // condition of the query: for the first word and <, it is Text < 'Straße'.
            const QString crit = QStringLiteral("Text %1 '%2'").arg(QLatin1String(op), w);
            rs->setSort(QStringLiteral("Zahl"));
            rs->setFilter(crit);
            auto where = conn->execute(QStringLiteral("SELECT * FROM Notiz WHERE ") + crit +
                                       QStringLiteral(" ORDER BY Zahl"));
            EXPECT_EQ(column(*rs, QStringLiteral("Zahl")), column(*where, QStringLiteral("Zahl"))) << op;
        }
    }
    // Every text again, and once more with a long tail, and Null: texts many rows share, in
    // either direction, beside a second key.
    for (const QString& w : words) {
        // After this loop and the Null row the table has 46 rows: 15 words, 15 repeats, 15 with
        // the long tail, and one Null.
        conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES (@t, @n)"), {w, ++n});
        conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES (@t, @n)"),
                      {w + QStringLiteral(" mit einem langen Ende"), ++n});
    }
    conn->execute(QStringLiteral("INSERT INTO Notiz (Text, Zahl) VALUES (NULL, @n)"), {++n});
    // The new rows were inserted through the connection, so the open recordset does not hold them
    // until it reads the table again.
    rs->requery();
    // Clears the filter left by the last round of the loop above; otherwise the sort would be
    // compared on part of the rows.
    rs->setFilter(0);
    for (const char* order : {"Text DESC, Zahl", "Text, Zahl DESC", "Text DESC, Zahl DESC"}) {
        SCOPED_TRACE(order);
        rs->setSort(QString::fromLatin1(order));
        auto sql =
            conn->execute(QStringLiteral("SELECT * FROM Notiz ORDER BY ") + QString::fromLatin1(order));
        EXPECT_EQ(column(*rs, QStringLiteral("Zahl")), column(*sql, QStringLiteral("Zahl")));
    }
}

// Thousands of distinct texts, most of them alike over long beginnings (a source path, a name, a
// text past 256 letters), with umlauts, case and letters beyond Latin-1 at varying places, texts
// many rows share, the empty text and Null: sorted in either direction as the database sorts them.
TEST(Filter, ManyTextsAlikeOverLongBeginningsSortAsTheDatabaseSortsThem)
{
    auto conn = adotest::openFixture(QStringLiteral("alike"));
    // The table is created through the SQLite handle, with the collation named on the column, so
    // that ORDER BY uses it without being told.
    ASSERT_EQ(sqlite3_exec(conn->handle(), "CREATE TABLE Lang (Text TEXT COLLATE UNOCASE, Zahl INTEGER)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The statement above went past the connection object, which is told here that the tables have
    // changed before a recordset opens the new one.
    conn->schemaChanged();
    const QStringList beginnings{QStringLiteral("C:\\Projekte\\Kanalnetz\\Import\\Haltungen_"),
                                 QStringLiteral("Kaserne "),
                                 QStringLiteral("KASERNE "),
                                 QStringLiteral("Kläranlage Süd "),
                                 QStringLiteral("Klaranlage Sud "),
                                 QStringLiteral("Σχέδιο "),
                                 QStringLiteral("Straße "),
                                 QStringLiteral("Strasse "),
                                 QString(300, QLatin1Char('x')),
                                 QString()};
    const QStringList middles{QStringLiteral("Nord"),  QStringLiteral("nörd"),  QStringLiteral("NORD"),
                              QStringLiteral("Ölweg"), QStringLiteral("olweg"), QStringLiteral("Ёлка"),
                              QStringLiteral("12"),    QStringLiteral("1")};
    int n = 0;
    // One transaction for thousands of inserts; without it SQLite would commit each of them
    // separately, which is far slower.
    conn->beginTrans();
    for (const QString& b : beginnings)
        for (const QString& m : middles)
            for (int i = 0; i < 40; ++i) {
                // The ending differs for all 40 values of i: i / 3 is shared by three neighbours,
                // and those differ in i % 7. For i = 9 it is /U2/H3. Texts that are equal apart
                // from case still arise between middles such as Nord and NORD.
                const QString text = b + m + QStringLiteral("/U%1/H%2").arg(i % 7).arg(i / 3);
                conn->execute(QStringLiteral("INSERT INTO Lang (Text, Zahl) VALUES (@t, @n)"), {text, ++n});
                if (i % 9 == 0) // a text that more rows hold
                    conn->execute(QStringLiteral("INSERT INTO Lang (Text, Zahl) VALUES (@t, @n)"),
                                  {text, ++n});
            }
    // The empty text and Null are separate rows, since the sort must keep them apart and place
    // each where the database does.
    conn->execute(QStringLiteral("INSERT INTO Lang (Text, Zahl) VALUES ('', @n)"), {++n});
    conn->execute(QStringLiteral("INSERT INTO Lang (Text, Zahl) VALUES (NULL, @n)"), {++n});
    conn->commitTrans();
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Lang"), conn);
    // Ten beginnings, eight middles and 40 endings give 3200 rows, the repeats 400 more, and the
    // last two make 3602. The check stops the test if the table was not filled, as two empty lists
    // would compare as equal.
    ASSERT_GT(rs->recordCount(), 3000);
    // the sort, and the same order in SQL: equal texts stay in the order of their rows (by Zahl)
    const std::pair<const char*, const char*> orders[] = {{"Text", "Text, Zahl"},
                                                          {"Text DESC", "Text DESC, Zahl"},
                                                          {"Text, Zahl", "Text, Zahl"},
                                                          {"Text DESC, Zahl", "Text DESC, Zahl"},
                                                          {"Text, Zahl DESC", "Text, Zahl DESC"}};
    for (const auto& [sort, sql] : orders) {
        SCOPED_TRACE(sort);
        // When Text is the only key, equal texts must keep the order in which the rows were
        // inserted, also under DESC. That is why the SQL beside it names Zahl ascending in both
        // directions.
        rs->setSort(QString::fromLatin1(sort));
        auto ordered =
            conn->execute(QStringLiteral("SELECT * FROM Lang ORDER BY ") + QString::fromLatin1(sql));
        EXPECT_EQ(column(*rs, QStringLiteral("Zahl")), column(*ordered, QStringLiteral("Zahl")));
    }
}

// Find keeps the criteria it parsed with the rows: the same text on rows of another column layout,
// after a requery and after more texts than it keeps, still finds by the right column.
TEST(Find, ParsedCriteriaFollowTheirRows)
{
    auto conn = adotest::openFixture(QStringLiteral("find"));
    auto all = Recordset::create();
    all->open(QStringLiteral("UHaltung"), conn);
    auto reordered = Recordset::create();
    // ID stands in the third column here. The same criterion is first run on the whole table and
    // then on this layout, so a parsed form that remembered a column position from the other
    // recordset would compare the wrong values.
    reordered->open(QStringLiteral("SELECT Name, Laenge, ID FROM UHaltung"), conn);
    // Goes back to the first row before each search, because a search without a match leaves the
    // recordset at EOF, where the next one would be refused. Returns 0 when nothing is found.
    const auto idFound = [](const RecordsetPtr& rs, const QString& criteria) {
        rs->moveFirst();
        rs->find(criteria);
        return rs->eof() ? 0 : rs->value(QStringLiteral("ID")).toInt();
    };
    EXPECT_EQ(idFound(all, QStringLiteral("ID = 102")), 102);
    EXPECT_EQ(idFound(reordered, QStringLiteral("ID = 102")), 102);
    EXPECT_EQ(idFound(reordered, QStringLiteral("Name = 'h2'")), 101);
    all->requery();
    EXPECT_EQ(idFound(all, QStringLiteral("ID = 102")), 102);
    // 600 different texts, ID = 5000 to ID = 5599, none of which has a row. They push earlier
    // criteria out of what is kept, so the two checks below meet texts that may have to be parsed
    // again, one with a match and one without.
    for (int i = 0; i < 600; ++i)
        EXPECT_EQ(idFound(all, QStringLiteral("ID = %1").arg(5000 + i)), 0);
    EXPECT_EQ(idFound(all, QStringLiteral("ID = 102")), 102);
    EXPECT_EQ(idFound(all, QStringLiteral("ID = 5000")), 0);
}
