// The text order of UNOCASE (also through SQLite) and the LIKE patterns of the dialect.
#include "JetSqlDb.h"

#include "basic/Basic.h"

#include <gtest/gtest.h>

namespace {

int sign(int x)
{
    return (x > 0) - (x < 0);
}

struct Order {
    const char* a;
    const char* b;
    int expected; // -1, 0, 1
};

const Order kOrders[] = {
    {"Schacht Ä", "schacht ä", 0},
    {"STRASSE", "strasse", 0},
    {"abc", "ABC", 0},
    {"", "", 0},
    {"a", "B", -1},
    {"ä", "b", -1}, // umlauts sort beside their base letter
    {"Ärger", "H1", -1},
    {"a", "ä", -1},   // and after it when the texts are otherwise equal
    {"Äa", "ab", -1}, // the base letters decide first
    {"abc", "abcd", -1},
    {"ß", "t", -1},
    {"Σίσυφος", "ΣΊΣΥΦΟΣ", 0},
    {"ς", "σ", 0}, // final sigma folds to sigma
    {"Ёлка", "ёЛКА", 0},
    {"a😀", "A😀", 0}, // beyond the BMP
    {"a😀", "a😁", -1},
    {"Z", "ž", -1}, // same base letter: the plain letter first
    {"x1", "X2", -1},
};

TEST(Collation, OrdersWithoutRegardToCase)
{
    for (const Order& o : kOrders) {
        const QString a = u(o.a);
        const QString b = u(o.b);
        EXPECT_EQ(sign(jetsql::compareText(a, b)), o.expected) << o.a << " / " << o.b;
        EXPECT_EQ(sign(jetsql::compareText(b, a)), -o.expected) << o.b << " / " << o.a;
        const QByteArray ua = a.toUtf8();
        const QByteArray ub = b.toUtf8();
        EXPECT_EQ(
            sign(jetsql::compareTextUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
            o.expected)
            << "UTF-8: " << o.a << " / " << o.b;
    }
}

TEST(Collation, MalformedUtf8IsOrderedNotCrashed)
{
    const char bad[] = {'a', char(0xC3), 0}; // a lead byte without its continuation
    const char bad2[] = {'a', char(0xFF), 0};
    EXPECT_EQ(jetsql::compareTextUtf8(bad, 2, bad, 2), 0);
    EXPECT_NE(jetsql::compareTextUtf8(bad, 2, bad2, 2), 0);
    EXPECT_LT(jetsql::compareTextUtf8("a", 1, bad, 2), 0);
}

TEST(Collation, InSqlite)
{
    JetSqlDb db;
    EXPECT_EQ(db.sqlRows(u("SELECT 'Schacht Ä' = 'schacht ä' COLLATE UNOCASE, 'a' < 'B' COLLATE UNOCASE")),
              QStringList{u("1|1")});
    db.exec("CREATE TABLE Namen (Name VARCHAR(20) COLLATE UNOCASE UNIQUE)");
    db.exec("INSERT INTO Namen VALUES ('b'), ('Ärger'), ('A'), ('c'), ('ä')");
    EXPECT_EQ(db.sqlRows(u("SELECT group_concat(Name, ',') FROM (SELECT Name FROM Namen ORDER BY Name)")),
              QStringList{u("A,ä,Ärger,b,c")});
    // The unique index compares by the collation too.
    EXPECT_EQ(db.sqlRows(u("INSERT INTO Namen VALUES ('ÄRGER')")).value(0).left(6), u("ERROR:"));
    EXPECT_EQ(db.sqlRows(u("SELECT count(*) FROM Namen WHERE Name = 'ärger'")), QStringList{u("1")});
}

struct LikeCase {
    const char* text;
    const char* pattern;
    bool expected;
};

const LikeCase kLikes[] = {
    {"Schacht Ä", "schacht ä", true},
    {"Schacht Ä", "SCHACHT ?", true},
    {"Schacht Ä", "*ä", true},
    {"Schacht Ä", "*a", false},
    {"SO-A", "so-%", true},
    {"SO-A", "S_-A", true},
    {"SO-A", "S?", false},
    {"H1", "[a-h]#", true},
    {"H1", "[!a-h]#", false},
    {"Ärger", "[a-c]*", true}, // a range takes letters by their base letter
    {"Ärger", "[!a-c]*", false},
    {"x", "[]x", true}, // [] stands for no character
    {"a*b", "a[*]b", true},
    {"axb", "a[*]b", false},
    {"a?b", "a[?]b", true},
    {"5%", "5[%]", true},
    {"5x", "5[%]", false},
    {"a[b", "a[[]b", true},
    {"a-b", "a[-x]b", true},
    {"", "*", true},
    {"", "?", false},
    {"abc", "a*c*", true},
    {"abcabd", "*abd", true},
    {"Lichtenberg", "*berg", true},
    {"ß", "?", true},
    {"😀x", "?x", true},
    {"Straße", "STRASSE", false}, // no expansion of ß
};

TEST(Like, Patterns)
{
    for (const LikeCase& c : kLikes)
        EXPECT_EQ(jetsql::likeMatch(u(c.text), u(c.pattern)), c.expected) << c.text << " LIKE " << c.pattern;
}

TEST(Like, UnclosedBracketIsAnError)
{
    EXPECT_THROW(jetsql::likeMatch(u("abc"), u("a[bc")), jetsql::TranslateError);
    JetSqlDb db;
    EXPECT_TRUE(db.sqlRows(u("SELECT 'abc' LIKE 'a[bc'"))
                    .value(0)
                    .startsWith(u("ERROR: LIKE pattern has an unclosed '['")));
}

TEST(Like, InSqlite)
{
    JetSqlDb db;
    EXPECT_EQ(
        db.sqlRows(u("SELECT 'Schacht Ä' LIKE 'schacht ä', NULL LIKE 'a', 'a' LIKE NULL, 'abc' LIKE 'a*' ")),
        QStringList{u("1|NULL|NULL|1")});
    EXPECT_TRUE(
        db.sqlRows(u("SELECT 'a' LIKE 'a' ESCAPE '!'")).value(0).startsWith(u("ERROR: LIKE ... ESCAPE")));
    // A pattern from a column changes per row.
    EXPECT_EQ(
        db.sqlRows(u(
            "SELECT group_concat(p, ',') FROM (SELECT 'a*' AS p UNION ALL SELECT 'b*' UNION ALL SELECT '*c') "
            "WHERE 'abc' LIKE p")),
        QStringList{u("a*,*c")});
}

TEST(DateText, RoundTrips)
{
    const QDateTime d = basic::wallClock(QDate(2007, 3, 5), QTime(14, 7, 9));
    EXPECT_EQ(jetsql::dateTimeToText(d), u("2007-03-05 14:07:09"));
    EXPECT_EQ(jetsql::dateTimeToText(d.addMSecs(500)), u("2007-03-05 14:07:09.500"));
    EXPECT_EQ(jetsql::textToDateTime(u("2007-03-05 14:07:09")), d);
    EXPECT_EQ(jetsql::textToDateTime(u("2007-03-05 14:07:09.5")), d.addMSecs(500));
    EXPECT_EQ(jetsql::textToDateTime(u("2007-03-05T14:07")), d.addSecs(-9));
    EXPECT_EQ(jetsql::textToDateTime(u("2007-03-05")), basic::wallClock(QDate(2007, 3, 5)));
    EXPECT_FALSE(jetsql::textToDateTime(u("2007-02-30")));
    EXPECT_FALSE(jetsql::textToDateTime(u("05.03.2007")));
    EXPECT_FALSE(jetsql::textToDateTime(u("2007-03-05 25:00:00")));
    EXPECT_FALSE(jetsql::textToDateTime(u("2007-03-05 14:07:09x")));
}

} // namespace
