// Long and deep statements: a program that builds "WHERE ID=1 OR ID=2 ..." over a large selection
// writes chains of thousands of terms, which must translate and run; nesting beyond the limit
// (parentheses, unary operators, subqueries, joins) is refused with a translation error, never
// with a crash.
#include "JetSqlDb.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// n terms made by term(i) (i from 1), joined by op.
QString chain(int n, const QString& op, const std::function<QString(int)>& term)
{
    QStringList terms;
    terms.reserve(n);
    for (int i = 1; i <= n; ++i)
        terms << term(i);
    return terms.join(op);
}

QString repeated(const char* s, int n)
{
    return QString::fromUtf8(s).repeated(n);
}

struct NestingCase {
    const char* title;
    std::function<QString()> jet;
    QStringList expected;        // the rows; empty when an error is expected
    const char* error = nullptr; // part of the translation error
};

const NestingCase kCases[] = {
    {"OrChainOfTenThousandTerms",
     [] {
         return u("SELECT ID FROM UHaltung WHERE ") +
                chain(10000, u(" OR "), [](int i) { return QStringLiteral("ID=%1").arg(i); }) +
                u(" ORDER BY ID");
     },
     {u("100"), u("101"), u("102"), u("103")}},
    {"AndChainOfTenThousandTerms",
     [] {
         return u("SELECT ID FROM UHaltung WHERE ") +
                chain(10000, u(" AND "),
                      [](int i) { return QStringLiteral("ID<>%1").arg(i == 101 ? 0 : i); }) +
                u(" ORDER BY ID");
     },
     {u("101")}},
    {"MixedAndOrChainOfTenThousandTerms",
     [] {
         return u("SELECT Name FROM UHaltung WHERE ") +
                chain(5000, u(" OR "), [](int i) { return QStringLiteral("ID=%1 AND Laenge > 0").arg(i); }) +
                u(" ORDER BY ID");
     },
     {u("H1"), u("L1"), u("Ärger")}},
    {"PlusChainOfTenThousandNumbers",
     [] { return u("SELECT ") + chain(10000, u(" + "), [](int) { return u("1"); }); },
     {u("10000")}},
    {"PlusChainOverAColumn",
     [] {
         return u("SELECT ID + ") + chain(9999, u(" + "), [](int) { return u("1"); }) +
                u(" FROM UHaltung WHERE ID = 100");
     },
     {u("10099")}},
    {"PlusChainOfTenThousandTexts",
     [] { return u("SELECT Len(") + chain(10000, u(" + "), [](int) { return u("'ab'"); }) + u(")"); },
     {u("20000")}},
    {"PlusChainWithNullIsNull",
     [] {
         return u("SELECT ") + chain(10000, u(" + "), [](int i) { return i == 5000 ? u("Null") : u("1"); });
     },
     {u("NULL")}},
    {"AmpersandChainOfTenThousandTerms",
     [] {
         return u("SELECT Len(") +
                chain(10000, u(" & "), [](int i) { return i % 2 ? u("'a'") : u("Null"); }) + u(")");
     },
     {u("5000")}},
    {"BitwiseAndChainOfTenThousandNumbers",
     [] { return u("SELECT ") + chain(10000, u(" And "), [](int i) { return i == 7 ? u("6") : u("-1"); }); },
     {u("6")}},
    {"OrChainOfTenThousandTermsInAFilter",
     [] {
         return u("SELECT Count(*) FROM UHaltung WHERE ") +
                chain(10000, u(" OR "), [](int i) { return QStringLiteral("Name = 'x%1'").arg(i); });
     },
     {u("0")}},
    {"NineHundredNestedParenthesesStillTranslate",
     [] { return u("SELECT ") + repeated("(", 900) + u("1 + 1") + repeated(")", 900); },
     {u("2")}},
    {"TenThousandNestedParentheses",
     [] { return u("SELECT ") + repeated("(", 10000) + u("1") + repeated(")", 10000); },
     {},
     "nested too deeply"},
    {"FiveThousandNestedParenthesesInWhere",
     [] {
         return u("SELECT ID FROM UHaltung WHERE ") + repeated("(", 5000) + u("ID = 1") + repeated(")", 5000);
     },
     {},
     "nested too deeply"},
    {"TenThousandNestedSums",
     [] { return u("SELECT ") + repeated("(1 + ", 10000) + u("1") + repeated(")", 10000); },
     {},
     "nested too deeply"},
    {"TenThousandNots",
     [] { return u("SELECT ID FROM UHaltung WHERE ") + repeated("NOT ", 10000) + u("ID = 1"); },
     {},
     "nested too deeply"},
    {"TenThousandMinusSigns",
     [] { return u("SELECT ") + repeated("- ", 10000) + u("1"); },
     {},
     "nested too deeply"},
    {"TenThousandNestedFunctionCalls",
     [] { return u("SELECT ") + repeated("Abs(", 10000) + u("1") + repeated(")", 10000); },
     {},
     "nested too deeply"},
    {"TenThousandNestedSubqueries",
     [] { return repeated("SELECT (", 10000) + u("1") + repeated(")", 10000); },
     {},
     "nested too deeply"},
    {"TenThousandNestedDerivedTables",
     [] { return repeated("SELECT * FROM (", 10000) + u("SELECT 1") + repeated(") AS q", 10000); },
     {},
     "nested too deeply"},
    {"TenThousandParenthesesAroundATable",
     [] { return u("SELECT * FROM ") + repeated("(", 10000) + u("UHaltung") + repeated(")", 10000); },
     {},
     "nested too deeply"},
};

void PrintTo(const NestingCase& c, std::ostream* os)
{
    *os << c.title;
}

class Nesting : public ::testing::TestWithParam<NestingCase> {
protected:
    JetSqlDb db;
};

TEST_P(Nesting, TranslatesAndRunsOrIsRefused)
{
    const NestingCase& c = GetParam();
    const QString jet = c.jet();
    jetsql::Translation t;
    try {
        t = db.translate(jet);
    } catch (const jetsql::TranslateError& e) {
        ASSERT_NE(c.error, nullptr) << "translation failed: " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_GE(e.position(), 0);
        return;
    }
    ASSERT_EQ(c.error, nullptr) << "no translation error";
    EXPECT_EQ(db.sqlRows(t.sql).join('\n').toStdString(), c.expected.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Jet, Nesting, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                             return std::string(info.param.title);
                         });

TEST(NestingCondition, ChainOfTenThousandTermsAsACriteriaText)
{
    JetSqlDb db;
    const QString criteria = chain(10000, u(" OR "), [](int i) { return QStringLiteral("ID = %1").arg(i); });
    const jetsql::Translation t = jetsql::translateCondition(criteria, db.names(), u("UHaltung"));
    EXPECT_EQ(db.sqlRows(u("SELECT Count(*) FROM UHaltung WHERE ") + t.sql), QStringList{u("4")});
    EXPECT_THROW(jetsql::translateCondition(repeated("(", 10000) + u("ID = 1") + repeated(")", 10000),
                                            db.names(), u("UHaltung")),
                 jetsql::TranslateError);
}

} // namespace
