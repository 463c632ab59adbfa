// The length limit of a line edit in characters: a character outside the Basic Multilingual Plane
// counts once, and a box at its limit behaves as one of QLineEdit::setMaxLength: a key changes
// nothing, a paste is cut where it goes in, a text set by the program is cut, never between the two
// halves of a character.
#include "forms/CharLimit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// U+1F600, two UTF-16 units.
const QString kFace = QString::fromUtf8("\xF0\x9F\x98\x80");

// Types text as a keyboard does, key by key: a letter of ASCII by its key, any other character by a
// key event that carries it (QTest::keyClicks knows keys of ASCII only).
void typeInto(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        if (character.at(0).unicode() < 0x80)
            QTest::keyClicks(widget, character);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
        i += units;
    }
}

struct LimitedBox {
    QLineEdit edit;
    int edited = 0;
    explicit LimitedBox(int limit)
    {
        forms::setCharLimit(&edit, limit);
        QObject::connect(&edit, &QLineEdit::textEdited, [this] { ++edited; });
        edit.show();
        edit.setFocus();
    }
};

} // namespace

TEST(CharLimit, ANameOfTheLimitEndingOnACharacterOfTwoHalvesIsTypedWhole)
{
    LimitedBox box(8);
    typeInto(&box.edit, QStringLiteral("ABCDEFG") + kFace);
    EXPECT_EQ(box.edit.text(), QStringLiteral("ABCDEFG") + kFace);
    EXPECT_EQ(forms::charLimit(&box.edit), 8);
    EXPECT_EQ(box.edit.maxLength(), 32767);
}

TEST(CharLimit, AKeyIntoAFullBoxChangesNothing)
{
    for (const QString& full : {QStringLiteral("ABCDEFGH"), QStringLiteral("ABCDEFG") + kFace}) {
        SCOPED_TRACE(full.toStdString());
        LimitedBox box(8);
        typeInto(&box.edit, full);
        const int edited = box.edited;
        for (const QString& key : {QStringLiteral("X"), kFace}) {
            typeInto(&box.edit, key);
            box.edit.setCursorPosition(1);
            typeInto(&box.edit, key);
        }
        EXPECT_EQ(box.edit.text(), full);
        EXPECT_EQ(box.edited, edited);
        EXPECT_EQ(box.edit.cursorPosition(), 1);
        // what was typed before can still be undone
        EXPECT_TRUE(box.edit.isUndoAvailable());
        // a key over a selection replaces it
        box.edit.selectAll();
        typeInto(&box.edit, kFace);
        EXPECT_EQ(box.edit.text(), kFace);
    }
}

TEST(CharLimit, APasteIsCutWhereItGoesInAndNeverBetweenTheHalvesOfACharacter)
{
    struct Case {
        QString shown;
        int cursor;
        QString pasted;
        QString after;
        int cursorAfter;
    };
    const Case cases[] = {
        {QStringLiteral("ABCDEF"), 6, QStringLiteral("XY") + kFace + QStringLiteral("Z"), QStringLiteral("ABCDEFXY"),
         8},
        {QStringLiteral("ABCDEFG"), 7, kFace + kFace, QStringLiteral("ABCDEFG") + kFace, 9},
        {QStringLiteral("ABCDEF"), 6, QStringLiteral("X") + kFace + kFace, QStringLiteral("ABCDEFX") + kFace, 9},
        {QStringLiteral("ABCDEF"), 2, kFace + QStringLiteral("XY"), QStringLiteral("AB") + kFace + QStringLiteral("XCDEF"),
         5},
        {QStringLiteral("ABCDEFGH"), 3, QStringLiteral("XY"), QStringLiteral("ABCDEFGH"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.shown + QLatin1Char('+') + c.pasted).toStdString());
        LimitedBox box(8);
        typeInto(&box.edit, c.shown);
        box.edit.setCursorPosition(c.cursor);
        QApplication::clipboard()->setText(c.pasted);
        box.edit.paste();
        EXPECT_EQ(box.edit.text(), c.after);
        EXPECT_EQ(box.edit.cursorPosition(), c.cursorAfter);
    }
}

TEST(CharLimit, ATextSetByTheProgramIsCutToTheLimit)
{
    LimitedBox box(8);
    box.edit.setText(QStringLiteral("ABCDEFG") + kFace + QStringLiteral("Z"));
    EXPECT_EQ(box.edit.text(), QStringLiteral("ABCDEFG") + kFace);
    box.edit.setText(QStringLiteral("ABCDEFG") + kFace + kFace);
    EXPECT_EQ(box.edit.text(), QStringLiteral("ABCDEFG") + kFace);
    // A limit given to a box that holds more cuts it too; no limit leaves the text as it is.
    QLineEdit other;
    other.setText(QStringLiteral("ABCDE") + kFace);
    forms::setCharLimit(&other, 5);
    EXPECT_EQ(other.text(), QStringLiteral("ABCDE"));
    forms::setCharLimit(&other, 0);
    EXPECT_EQ(forms::charLimit(&other), 0);
    other.setText(QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(other.text(), QStringLiteral("ABCDEFGHIJ"));
}

TEST(CharLimit, TakesThePlaceOfAMaxLength)
{
    QLineEdit edit;
    edit.setMaxLength(8);
    forms::setCharLimit(&edit, 8);
    edit.setFocus();
    typeInto(&edit, QStringLiteral("ABCDEFG") + kFace);
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFG") + kFace);
    // the same limit again keeps the box as it is, another one takes its place
    forms::setCharLimit(&edit, 8);
    EXPECT_EQ(edit.text(), QStringLiteral("ABCDEFG") + kFace);
    forms::setCharLimit(&edit, 4);
    EXPECT_EQ(forms::charLimit(&edit), 4);
    EXPECT_EQ(edit.text(), QStringLiteral("ABCD"));
}
