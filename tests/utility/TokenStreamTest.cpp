// Splitting a line into words, quoted texts and numbers.
#include "utility/VykTokenStream.h"

#include <gtest/gtest.h>

TEST(VykTokenStream, WordsDividedByBlanksAndTabsThenEmpty)
{
    // Leading blanks yield no empty word, and past the last word the answer is an empty text, not
    // null.
    CVykTokenStream tokens("  abc\tdef");
    EXPECT_STREQ(tokens.Token(), "abc");
    EXPECT_STREQ(tokens.Token(), "def");
    EXPECT_STREQ(tokens.Token(), "");
    EXPECT_TRUE(tokens.IsEmpty());
}

TEST(VykTokenStream, UpperTokenChangesTheCopy)
{
    // A literal must not be written to, so the capitals have to go into a copy.
    CVykTokenStream tokens("abc");
    char* word = tokens.UpperToken();
    EXPECT_STREQ(word, "ABC");
    EXPECT_STREQ(word, "ABC");
}

TEST(VykTokenStream, Numbers)
{
    struct Case {
        const char* text;
        int integer;
        double real;
    };
    for (const Case& c : {Case{"12x", 12, 12.0}, Case{"x", 0, 0.0}, Case{"-3.5", -3, -3.5}}) {
        // Reading a token uses it up, so each conversion gets its own stream. "12x" stops at the
        // x, and -3.5 becomes -3, cut towards zero.
        CVykTokenStream a(c.text), b(c.text);
        EXPECT_EQ(a.IntToken(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(b.DoubleToken(), c.real) << c.text;
    }
}

TEST(VykTokenStream, QuotedTextThenWord)
{
    // TextToken passes over everything before the quote, so "word" is lost.
    CVykTokenStream tokens("word \"a b\" rest");
    EXPECT_STREQ(tokens.TextToken(), "a b");
    EXPECT_STREQ(tokens.Token(), "rest");
}

TEST(VykTokenStream, UnclosedQuoteRunsToTheEnd)
{
    CVykTokenStream tokens("x \"open text");
    EXPECT_STREQ(tokens.TextToken(), "open text");
    EXPECT_TRUE(tokens.IsEmpty());
    // Without a quote the whole line is used up.
    CVykTokenStream none("no quote");
    EXPECT_STREQ(none.TextToken(), "");
    EXPECT_TRUE(none.IsEmpty());
}

TEST(VykTokenStream, LineFeedInsideAWordStaysInIt)
{
    CVykTokenStream tokens("ab\ncd ef");
    EXPECT_STREQ(tokens.Token(), "ab\ncd");
    EXPECT_STREQ(tokens.Token(), "ef");
}
