// The text order of UNOCASE (also through SQLite) and the LIKE patterns of the dialect.
#include "JetSqlDb.h"

#include "basic/Basic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// Keys of eight base letters, each read on from where the one before ended, order two texts as the
// comparison does at the first key they differ in. A letter beyond Latin-1 or a malformed byte cuts
// a key short, after every letter a byte holds; the texts then agree up to it.
TEST(Collation, KeysOfBaseLettersOrderAsTheComparisonWhereTheyDiffer)
{
    std::vector<QByteArray> texts;
    for (const Order& o : kOrders) {
        texts.push_back(u(o.a).toUtf8());
        texts.push_back(u(o.b).toUtf8());
    }
    for (const char* t : {"Kaserne 3/U12/H4567", "kaserne 3/u12/h45678", "Kaserne 3/U1", "Kläranlage Süd 12",
                          "KLARANLAGE SUD 1", "Straße 12345678", "Strasse 12345678", "Öl", "Ölweg Σ",
                          "Ölweg ÿ", "ÿÿÿÿÿÿÿÿÿ", "Ölweg", "Ölweg Z", "abcdefghΣ", "abcdefgh"})
        texts.push_back(u(t).toUtf8());
    texts.push_back(QByteArray("a\0b", 3));
    texts.push_back(QByteArray("a\0", 2));
    texts.push_back(QByteArray("ab\xC3", 3)); // a lead byte without its continuation
    struct Keys {
        std::vector<uint64_t> keys;
        bool cut = false;
    };
    const auto keysOf = [](const QByteArray& t) {
        Keys k;
        int pos = 0;
        do {
            uint64_t key = 0;
            k.cut = !jetsql::baseLetterKeyUtf8(t.constData(), int(t.size()), pos, key);
            k.keys.push_back(key);
        } while (!k.cut && pos < t.size());
        return k;
    };
    int differ = 0;
    for (const QByteArray& a : texts) {
        for (const QByteArray& b : texts) {
            const Keys ka = keysOf(a), kb = keysOf(b);
            for (size_t i = 0; i < std::max(ka.keys.size(), kb.keys.size()); ++i) {
                // past its last key a whole text has ended
                const uint64_t x = i < ka.keys.size() ? ka.keys[i] : 0,
                               y = i < kb.keys.size() ? kb.keys[i] : 0;
                if (x != y) {
                    ++differ;
                    EXPECT_EQ(sign(jetsql::compareTextUtf8(a.constData(), int(a.size()), b.constData(),
                                                           int(b.size()))),
                              x < y ? -1 : 1)
                        << a.toHex().constData() << " / " << b.toHex().constData() << " at key " << i;
                    break;
                }
                if (i + 1 == ka.keys.size() && ka.cut)
                    break; // both cut short here: only the comparison in full orders them
            }
        }
    }
    EXPECT_GT(differ, 1000);

    int pos = 0;
    uint64_t key = 0;
    const QByteArray umlauts = u("ÄÖÜäöüßé9").toUtf8();
    EXPECT_TRUE(jetsql::baseLetterKeyUtf8(umlauts.constData(), int(umlauts.size()), pos, key));
    EXPECT_EQ(pos, 16) << "eight letters of two bytes each";
    EXPECT_EQ(key, 0x616F75616F757365u) << "aouaouse";
    EXPECT_TRUE(jetsql::baseLetterKeyUtf8(umlauts.constData(), int(umlauts.size()), pos, key));
    EXPECT_EQ(pos, umlauts.size());
    EXPECT_EQ(key, 0x3900000000000000u) << "9, then the end";
    const QByteArray greek = u("abΣc").toUtf8();
    pos = 0;
    EXPECT_FALSE(jetsql::baseLetterKeyUtf8(greek.constData(), int(greek.size()), pos, key));
    EXPECT_EQ(key, 0x6162FF0000000000u) << "cut short at the sigma";
    EXPECT_EQ(pos, 0);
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
