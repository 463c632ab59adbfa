// Long and deep statements: a program that builds "WHERE ID=1 OR ID=2 ..." over a large selection
// writes chains of thousands of terms, which must translate and run; nesting beyond the limit
// (parentheses, unary operators, subqueries, joins) is refused with a translation error, never
// with a crash.
#include "JetSqlDb.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// n terms made by term(i) (i from 1), joined by op.
QString chain(int n, const QString& op, const std::function<QString(int)>& term)
{
    // The terms are joined without parentheses, so the parser meets one long flat chain and not a
    // nested expression.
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

// Either expected or error applies: a set error means the translation must throw, a null one means
// it must succeed.
struct NestingCase {
    // Also the test's name, so it needs to be unique and made of letters, digits or underscores.
    // The small-stack test further looks for 'Chain' in it.
    const char* title;
    // A function and not a text, so the huge statements are built only when their case runs.
    std::function<QString()> jet;
    QStringList expected;        // the rows; empty when an error is expected
    const char* error = nullptr; // part of the translation error
};

const NestingCase kNestingCases[] = {
    {"OrChainOfTenThousandTerms",
     [] {
         return u("SELECT ID FROM UHaltung WHERE ") +
                chain(10000, u(" OR "), [](int i) { return QStringLiteral("ID=%1").arg(i); }) +
                u(" ORDER BY ID");
     },
     {u("100"), u("101"), u("102"), u("103")}},
    {"AndChainOfTenThousandTerms",
     [] {
         // The term for 101 becomes ID<>0, which holds for that row, so 101 is the one ID that no
         // term excludes.
         return u("SELECT ID FROM UHaltung WHERE ") +
                chain(10000, u(" AND "),
                      [](int i) { return QStringLiteral("ID<>%1").arg(i == 101 ? 0 : i); }) +
                u(" ORDER BY ID");
     },
     {u("101")}},
    {"MixedAndOrChainOfTenThousandTerms",
     [] {
         // AND binds tighter than OR, so each pair stands for itself. Four IDs match, but the row
         // whose Laenge is Null fails the comparison, which leaves three names.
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
         // The column is the first operand: 100 + 9999 ones is 10099.
         return u("SELECT ID + ") + chain(9999, u(" + "), [](int) { return u("1"); }) +
                u(" FROM UHaltung WHERE ID = 100");
     },
     {u("10099")}},
    {"PlusChainOfTenThousandTexts",
     [] { return u("SELECT Len(") + chain(10000, u(" + "), [](int) { return u("'ab'"); }) + u(")"); },
     {u("20000")}},
    {"PlusChainWithNullIsNull",
     [] {
         // A single Null in the middle must turn the whole sum into Null.
         return u("SELECT ") + chain(10000, u(" + "), [](int i) { return i == 5000 ? u("Null") : u("1"); });
     },
     {u("NULL")}},
    {"AmpersandChainOfTenThousandTerms",
     [] {
         // Odd terms are 'a', even ones Null, which '&' takes as an empty text: 5000 letters
         // remain.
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

// GoogleTest finds this overload by the argument's type and prints the title for a failing case;
// otherwise it would dump the bytes of the struct.
void PrintTo(const NestingCase& c, std::ostream* os)
{
    *os << c.title;
}

// The database is a member, so each case gets a freshly built one.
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
        // Ends the case if it expected rows. Otherwise only a part of the message is compared, and
        // the error must also carry a position.
        ASSERT_NE(c.error, nullptr) << "translation failed: " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        EXPECT_GE(e.position(), 0);
        return;
    }
    // Reached when the translation succeeded, which is wrong for a case that names an error.
    ASSERT_EQ(c.error, nullptr) << "no translation error";
    EXPECT_EQ(db.sqlRows(t.sql).join('\n').toStdString(), c.expected.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Jet, Nesting, ::testing::ValuesIn(kNestingCases),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                             return std::string(info.param.title);
                         });

// Runs f on a thread whose stack is far smaller than the main thread's (512 KiB, as a worker
// thread may have).
void onASmallStack(const std::function<void()>& f)
{
    // The caller blocks until f is done, so f may capture local variables by reference. No
    // exception may leave f: on the new thread nothing would catch it and the program would end.
    // The callers therefore catch TranslateError inside.
    std::unique_ptr<QThread> thread(QThread::create(f));
    // Takes effect only if set before the thread starts.
    thread->setStackSize(512 * 1024);
    thread->start();
    // Also needed before the pointer deletes the thread, since a QThread must not be destroyed
    // while it runs.
    thread->wait();
}

// Nesting below the limit that a small stack does not hold (the parser, or the translation, which
// walks the tree with larger frames, would overflow it): refused as nested too deeply, or, where
// the stack holds it, translated and run.
const NestingCase kDeepForASmallStack[] = {
    {"ThreeHundredNestedFunctionCalls",
     [] { return u("SELECT ") + repeated("Abs(", 300) + u("1") + repeated(")", 300); },
     {}},
    {"ThreeHundredNestedSubqueries",
     [] { return repeated("SELECT (", 300) + u("1") + repeated(")", 300); },
     {}},
    {"ThreeHundredNestedDerivedTables",
     [] { return repeated("SELECT * FROM (", 300) + u("SELECT 1") + repeated(") AS q", 300); },
     {}},
    {"SixHundredNestedSums",
     [] { return u("SELECT ") + repeated("(1 + ", 600) + u("1") + repeated(")", 600); },
     {}},
    {"SixHundredNots",
     [] { return u("SELECT ID FROM UHaltung WHERE ") + repeated("NOT ", 600) + u("ID = 1"); },
     {}},
    {"NineHundredParenthesesAroundAJoin",
     [] {
         return u("SELECT * FROM ") + repeated("(", 900) +
                u("UHaltung INNER JOIN Zustand ON Zustand.UHaltungID = UHaltung.ID") + repeated(")", 900);
     },
     {}},
};

// On a small stack: the statements nested beyond the limit are refused as on the main thread, the
// deep ones below it are refused or translated and run, the long chains translate; none overflows
// the stack.
TEST(NestingOnASmallStack, IsRefusedOrTranslatedNeverOverflowingIt)
{
    JetSqlDb db;
    // Turns the result of one statement into a text that can leave the thread: the error's
    // message, or 'translated' with, if run is set, the first 80 characters of the rows. With run
    // set, SQLite too prepares and steps the statement on the small stack.
    const auto outcomeOf = [&db](const QString& jet, bool run) {
        QString outcome;
        onASmallStack([&] {
            try {
                const jetsql::Translation t = db.translate(jet);
                outcome = run ? u("translated: ") + db.sqlRows(t.sql).join('\n').left(80) : u("translated");
            } catch (const jetsql::TranslateError& e) {
                outcome = QString::fromUtf8(e.what());
            }
        });
        return outcome;
    };
    for (const NestingCase& c : kNestingCases) {
        // Of the cases without an error, this passes over the 900 parentheses, the only one whose
        // title lacks 'Chain'.
        if (c.error == nullptr && !QByteArray(c.title).contains("Chain"))
            continue; // the nesting just below the limit: kDeepForASmallStack
        SCOPED_TRACE(c.title);
        // Translation only; the rows of the chains are checked on the main thread.
        const QString outcome = outcomeOf(c.jet(), false);
        EXPECT_TRUE(outcome.contains(c.error ? QString::fromUtf8(c.error) : u("translated")))
            << outcome.toStdString();
    }
    for (const NestingCase& c : kDeepForASmallStack) {
        SCOPED_TRACE(c.title);
        const QString outcome = outcomeOf(c.jet(), true);
        // Both outcomes are accepted, because how deep the stack reaches depends on the size of
        // the frames in the build at hand.
        EXPECT_TRUE(outcome.contains(u("nested too deeply")) || outcome.startsWith(u("translated: ")))
            << outcome.toStdString();
    }
    // Stays empty if nothing is thrown, and the check below then fails.
    QString condition;
    onASmallStack([&] {
        try {
            // Conditions enter the translator by a function of their own, so the limit is tested
            // here as well.
            jetsql::translateCondition(repeated("(", 10000) + u("ID = 1") + repeated(")", 10000), db.names(),
                                       u("UHaltung"));
        } catch (const jetsql::TranslateError& e) {
            condition = QString::fromUtf8(e.what());
        }
    });
    EXPECT_TRUE(condition.contains(u("nested too deeply"))) << condition.toStdString();
}

TEST(NestingCondition, ChainOfTenThousandTermsAsACriteriaText)
{
    JetSqlDb db;
    const QString criteria = chain(10000, u(" OR "), [](int i) { return QStringLiteral("ID = %1").arg(i); });
    const jetsql::Translation t = jetsql::translateCondition(criteria, db.names(), u("UHaltung"));
    // The translated condition is only the part after WHERE. The IDs 100 to 103 all lie within 1
    // to 10000, hence 4.
    EXPECT_EQ(db.sqlRows(u("SELECT Count(*) FROM UHaltung WHERE ") + t.sql), QStringList{u("4")});
    // The same refusal on the main thread, where the stack is larger and the nesting limit alone
    // has to stop it.
    EXPECT_THROW(jetsql::translateCondition(repeated("(", 10000) + u("ID = 1") + repeated(")", 10000),
                                            db.names(), u("UHaltung")),
                 jetsql::TranslateError);
}

} // namespace
