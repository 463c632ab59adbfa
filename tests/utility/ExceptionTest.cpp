// The library's exception and its message boxes.
#include "forms/MsgBoxRecorder.h"
#include "utility/VykException.h"
#include "utility/VykMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Without a message GetErrorMessage returns false and leaves the buffer alone, which the old
// content "keep" proves.
TEST(VykException, DefaultHasNumberZeroAndNoMessage)
{
    CVykException e;
    char buffer[8] = "keep";
    EXPECT_EQ(e.GetErrorNumber(), 0);
    EXPECT_EQ(e.GetErrorString(), "");
    EXPECT_FALSE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

TEST(VykException, NullTextGivesNoMessage)
{
    CVykException e(2, nullptr);
    char buffer[8] = "keep";
    EXPECT_EQ(e.GetErrorNumber(), 2);
    EXPECT_EQ(e.GetErrorString(), "");
    EXPECT_FALSE(e.GetErrorMessage(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "keep");
}

TEST(VykException, MessageIsCutToTheBufferAndTerminated)
{
    CVykException e(5, "Fehler bei CreateMutex.");
    struct Case {
        unsigned size;
        const char* expected;
    };
    // The size includes the terminator: 6 leaves room for the five characters "Fehle", and 1 for
    // the terminator alone.
    for (const Case& c : {Case{1, ""}, Case{6, "Fehle"}, Case{64, "Fehler bei CreateMutex."}}) {
        char buffer[80];
        // The fill makes a write past the given size visible. The array is larger than the largest
        // size, so buffer[c.size] exists in each case.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_TRUE(e.GetErrorMessage(buffer, c.size)) << c.size;
        EXPECT_STREQ(buffer, c.expected) << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "nothing written behind the buffer of " << c.size;
    }
    // A null buffer takes no text, yet the result is still true because the exception has a
    // message.
    EXPECT_TRUE(e.GetErrorMessage(nullptr, 10));
}

TEST(VykException, IsThrownByPointerAndDeletedByItsCatcher)
{
    try {
        VykThrow(4);
        // Reached only if VykThrow returns instead of throwing.
        FAIL();
    } catch (CVykException* e) {
        EXPECT_EQ(e->GetErrorNumber(), 4);
        // The exception arrives as a pointer, so leaving the handler does not free it; the catcher
        // has to call Delete.
        e->Delete();
    }
}

TEST(VykMessage, NullFormatShowsNothingAndATextShowsOneOkBox)
{
    // The recorder must exist before the first message, because the checks read the boxes from it.
    forms::MsgBoxRecorder boxes;
    VykMeldung(nullptr);
    EXPECT_TRUE(boxes.calls().isEmpty());
    VykMeldung("Datei %s, Zeile %d", "a.txt", 7);
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, "Datei a.txt, Zeile 7");
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbOKOnly);
}

TEST(VykMessage, ALongTextIsCutToTheMessageBuffer)
{
    forms::MsgBoxRecorder boxes;
    const std::string longText(10000, 'a');
    VykMessageBox("%s", longText.c_str());
    ASSERT_EQ(boxes.calls().size(), 1);
    // 4095 characters and the terminator fill a buffer of 4096; the remaining 5905 are dropped
    // without an error.
    EXPECT_EQ(boxes.calls().at(0).prompt.size(), 4095);
}
