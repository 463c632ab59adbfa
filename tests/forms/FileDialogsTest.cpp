// The file dialog service: scripted answers and the conversion of the system's filters.
#include "forms/FileDialogs.h"

#include <gtest/gtest.h>

using namespace forms;

TEST(FileDialogScript, AnswersInOrderEmptyIsCancelAndNoneLeftIsCancel)
{
    // ShowOpen, ShowFolder and ShowSave are never handed this object, so it has to exist before
    // the first of them is called and stay alive until the last.
    FileDialogScript dialogs;
    dialogs.script(QStringLiteral("/daten/netz.k"));
    // A null path takes a place in the queue like any other answer. ShowFolder uses it up and
    // returns a false result, so the .h path is left for ShowSave.
    dialogs.script(QString());
    dialogs.script(QStringLiteral("/daten/export.h"), 2);

    FileDialogOptions open;
    open.title = QStringLiteral("Import einer Isysbau '96 K Datei");
    open.filter = QStringLiteral("Isybau Netzdateien (*.k)|*.k|Alle Dateien (*.*)|*.*|");
    open.initialDir = QStringLiteral("/daten");
    const FileDialogResult first = ShowOpen(open);
    EXPECT_TRUE(first);
    EXPECT_EQ(first.path, "/daten/netz.k");
    EXPECT_EQ(first.filterIndex, 1);

    EXPECT_FALSE(ShowFolder(FileDialogOptions{}));

    FileDialogOptions save;
    save.defaultExt = QStringLiteral(".h");
    save.overwritePrompt = true;
    const FileDialogResult third = ShowSave(save);
    EXPECT_EQ(third.path, "/daten/export.h");
    EXPECT_EQ(third.filterIndex, 2);

    // This fourth call finds the queue empty, yet it is recorded as well: four requests against
    // three scripted answers.
    EXPECT_FALSE(ShowSave(save)); // nothing scripted any more
    EXPECT_EQ(dialogs.pendingAnswers(), 0);

    ASSERT_EQ(dialogs.requests().size(), 4);
    EXPECT_EQ(dialogs.requests().at(0).kind, FileDialogKind::Open);
    EXPECT_EQ(dialogs.requests().at(0).options.title, "Import einer Isysbau '96 K Datei");
    EXPECT_EQ(dialogs.requests().at(0).options.initialDir, "/daten");
    EXPECT_EQ(dialogs.requests().at(1).kind, FileDialogKind::Folder);
    EXPECT_EQ(dialogs.requests().at(2).kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.requests().at(2).options.defaultExt, ".h");
}

TEST(FileDialogFilter, SystemFiltersBecomeQtNameFilters)
{
    struct Case {
        const char* filter;
        QStringList expected;
    };
    // The pattern is appended unless the description already ends in it: "Text (*.txt)" with *.csv
    // gains "(*.csv)", while "(*.jpg;*.bmp)" stays as written. *.* becomes *, a closing bar adds
    // no entry, and text without a bar gives an empty list.
    const Case cases[] = {
        {"Isybau Typ H (*.h)|*.h|Alle Dateien (*.*)|*.*|", {"Isybau Typ H (*.h)", "Alle Dateien (*.*) (*)"}},
        {"Bilder|*.jpg;*.bmp", {"Bilder (*.jpg *.bmp)"}},
        {"Bilder (*.jpg;*.bmp)|*.jpg;*.bmp|", {"Bilder (*.jpg;*.bmp)"}},
        {"Text (*.txt)|*.csv", {"Text (*.txt) (*.csv)"}},
        {"XML-Dateien (*.xml)|*.xml", {"XML-Dateien (*.xml)"}},
        {"", {}},
        {"ohne Muster", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toQtNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}
