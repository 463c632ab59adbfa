// The control utility routines: help by context number, the membership test of the excluded
// fields, inserting at the caret, keeping a window on the screen and the path shortener.
#include "ControlsTestSupport.h"

#include "controls/ControlUtil.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Twips.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>

#include <gtest/gtest.h>

using namespace controls;

TEST(Util, ShowHelpContextWithoutContextComplains)
{
    forms::MsgBoxRecorder boxes;
    // The help file is set, so the missing context is the only thing left to complain about.
    setHelpFilePath(QStringLiteral("/irgendwo/fq.chm"));
    EXPECT_EQ(ShowHelpContext(nullptr, 0), nullptr);
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("HelpContextID fehlt."));
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbExclamation | forms::vbOKOnly);
    setHelpFilePath(QString());
}

TEST(Util, IsInArray)
{
    EXPECT_FALSE(IsInArray(QVariant(), 0));
    // A plain value is not an array, even when it equals the number looked for.
    EXPECT_FALSE(IsInArray(QVariant(1), 1));
    EXPECT_TRUE(IsInArray(QVariantList{0, 1}, 1));
    EXPECT_FALSE(IsInArray(QVariantList{0, 1}, 2));
    // Elements are compared by their number whatever their type: 2.0 matches 2 here and the string
    // "4" matches 4 below.
    EXPECT_TRUE(IsInArray(QVariantList{short(3), 2.0}, 2));
    EXPECT_TRUE(IsInArray(QStringList{QStringLiteral("4")}, 4));
    EXPECT_EQ(ArrayLength(QVariantList{0, 1, 99}), 3);
    EXPECT_EQ(ArrayLength(QVariant(5)), 0);
}

TEST(Util, InsertText)
{
    struct Case {
        int caret;
        int selStart;
        int selLength;
        const char* text;
        int caretAfter;
    };
    // The text goes in at the caret, with one exception: a caret at 0 appends. Without a selection
    // (selStart -1) the caret ends at 0 again, which is why insertions one after the other line up
    // in order. A selection is replaced, and the caret then stands behind the new text.
    const QList<Case> cases{
        {1, -1, 0, "aXbc", 0},
        {0, -1, 0, "abcX", 0},
        {3, -1, 0, "abcX", 0},
        {0, 1, 1, "aXc", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QLineEdit box(QStringLiteral("abc"));
        box.setCursorPosition(c.caret);
        if (c.selStart >= 0)
            box.setSelection(c.selStart, c.selLength);
        InsertText(&box, QStringLiteral("X"));
        EXPECT_EQ(box.text(), QString::fromLatin1(c.text));
        EXPECT_FALSE(box.hasSelectedText());
        EXPECT_EQ(box.cursorPosition(), c.caretAfter);
    }
    // Insertions one after the other append.
    QLineEdit box;
    InsertText(&box, QStringLiteral("[A] = 1"));
    InsertText(&box, QStringLiteral(" AND "));
    InsertText(&box, QStringLiteral("[B] = 2"));
    EXPECT_EQ(box.text(), QStringLiteral("[A] = 1 AND [B] = 2"));
}

TEST(Util, KeepOnScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget window;
    // Without a frame, frameGeometry() equals the size and position set here, so the edges can be
    // compared exactly.
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(forms::twipsToPixels(500), 50);
    window.move(screen.x() - forms::twipsToPixels(100), screen.y() + 10);
    KeepOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().x(), screen.x());
    // 500 twips wide and starting 200 before the right edge, the window overhangs by 300, and it
    // is 30 pixels too high as well; one call corrects both.
    window.move(screen.right() + 1 - forms::twipsToPixels(200), screen.y() - 30);
    KeepOnScreen(&window);
    EXPECT_EQ(window.frameGeometry().right(), screen.right());
    EXPECT_EQ(window.frameGeometry().y(), screen.y());
}

TEST(Util, ShortenPath)
{
    const QString path = QStringLiteral("C:\\Projekte\\Kanalnetz\\Import\\Haltungen.txt"); // 42 characters
    EXPECT_EQ(ShortenPath(path, 60), path);
    // The kept root and the dots count towards the limit: 6 + 24 = 30.
    EXPECT_EQ(ShortenPath(path, 30), QStringLiteral("C:\\...") + path.right(24));
    EXPECT_EQ(ShortenPath(path, 30).size(), 30);
    const QString network = QStringLiteral("\\\\server\\freigabe\\projekte\\kanal\\import\\datei.txt");
    // For a network path the server name is kept: 12 + 18 = 30.
    EXPECT_EQ(ShortenPath(network, 30), QStringLiteral("\\\\server\\...") + network.right(18));
    const QString bare = QString(70, QLatin1Char('x'));
    // Without a separator there is no root to keep: 3 + 57 = 60.
    EXPECT_EQ(ShortenPath(bare, 60), QStringLiteral("...") + QString(57, QLatin1Char('x')));
    const QString unixPath = QStringLiteral("/home/ingenieur/projekte/kanalnetz/import/haltungen_2024.txt");
    // A Unix path keeps its first folder: 9 + 31 = 40.
    EXPECT_EQ(ShortenPath(unixPath, 40), QStringLiteral("/home/...") + unixPath.right(31));
}
