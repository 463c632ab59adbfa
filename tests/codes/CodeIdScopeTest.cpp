// The memory of code ids during a walk: one lookup per catalogue and text inside a scope, every
// lookup outside one, and a nested scope that does not end the outer one's memory.
// The facts of a code by its id are remembered the same way.
// Another text at the address of one asked for before is no id of the other.
#include "codes/CodeIdScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

using codes::CachedCodeId;
using codes::CodeIdScope;

namespace {

struct CountingLookup {
    int calls = 0;
    int32_t id = 0;
    std::function<int32_t()> fn()
    {
        return [this] {
            ++calls;
            return id;
        };
    }
};

} // namespace

TEST(CodeIdScope, LooksUpOncePerCatalogueAndTextInsideAScope)
{
    CountingLookup lookup{0, 31264};
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
    EXPECT_EQ(lookup.calls, 2) << "without a scope every lookup searches";
    {
        const CodeIdScope scope;
        lookup.calls = 0;
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
        lookup.id = 1; // the catalogue would answer otherwise now: the memory answers
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
        EXPECT_EQ(lookup.calls, 1);
        // Another catalogue or another text is a lookup of its own.
        EXPECT_EQ(CachedCodeId(2, QStringLiteral("BDC-Z"), lookup.fn()), 1);
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-A"), lookup.fn()), 1);
        EXPECT_EQ(lookup.calls, 3);
        {
            const CodeIdScope nested;
        }
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264)
            << "the outer scope still holds";
        EXPECT_EQ(lookup.calls, 3);
    }
    lookup.calls = 0;
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 1) << "the memory ends with its scope";
    EXPECT_EQ(lookup.calls, 1);
}

TEST(CodeIdScope, AFailingLookupIsNotRemembered)
{
    const CodeIdScope scope;
    int calls = 0;
    const auto failing = [&]() -> int32_t {
        ++calls;
        throw std::runtime_error("closed");
    };
    EXPECT_THROW(CachedCodeId(1, QStringLiteral("PL"), failing), std::runtime_error);
    EXPECT_EQ(CachedCodeId(1, QStringLiteral("PL"), [] { return 13; }), 13);
    EXPECT_EQ(calls, 1);
}

TEST(CodeIdScope, AnotherTextAtTheAddressOfOneAskedForIsLookedUpAsItself)
{
    const CodeIdScope scope;
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), [] { return 31264; }), 31264);
    // A text of its own, held only here, at an address that stays while it is changed in place.
    QString text(QStringLiteral("BDC-Z").constData(), 5);
    const QChar* const address = text.constData();
    EXPECT_EQ(CachedCodeId(3, text, [] { return 1; }), 31264);
    text[4] = QLatin1Char('A');
    ASSERT_EQ(text.constData(), address) << "the text was changed in place";
    EXPECT_EQ(CachedCodeId(3, text, [] { return 31261; }), 31261);
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), [] { return 1; }), 31264);
}

TEST(CodeIdScope, FactsOfACodeAreLookedUpOncePerCatalogueFactAndId)
{
    int calls = 0;
    QVariant answer = QStringLiteral("BAB");
    const auto lookup = [&] {
        ++calls;
        return answer;
    };
    using codes::CachedCodeFact;
    {
        const CodeIdScope scope;
        EXPECT_EQ(CachedCodeFact(1, 1, 15010, lookup).toString(), QStringLiteral("BAB"));
        answer = QStringLiteral("other");
        EXPECT_EQ(CachedCodeFact(1, 1, QVariant(qlonglong(15010)), lookup).toString(), QStringLiteral("BAB"))
            << "a stored id of another integer type is the same id";
        EXPECT_EQ(calls, 1);
        // Another catalogue, fact or id is a lookup of its own; so is an id that is no whole number.
        const struct {
            int catalogue;
            int fact;
            QVariant id;
        } own[] = {{2, 1, 15010}, {1, 2, 15010}, {1, 1, 15011}, {1, 1, -15010}, {1, 1, QVariant()},
                   {1, 1, QStringLiteral("15010")}, {1, 1, 15010.0}};
        for (const auto& c : own) {
            const int before = calls;
            EXPECT_EQ(CachedCodeFact(c.catalogue, c.fact, c.id, lookup).toString(), QStringLiteral("other"));
            EXPECT_EQ(calls, before + 1) << c.catalogue << " " << c.fact << " " << c.id.toString().toStdString();
        }
        const int before = calls;
        CachedCodeFact(1, 1, QVariant(), lookup);
        EXPECT_EQ(calls, before + 1) << "a Null id is never remembered";
    }
    calls = 0;
    EXPECT_EQ(CachedCodeFact(1, 1, 15010, lookup).toString(), QStringLiteral("other")) << "the memory ends";
    EXPECT_EQ(calls, 1);
}
