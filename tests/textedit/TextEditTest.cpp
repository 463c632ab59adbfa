// The text editor component: caret targets of rows and columns and the status bar, opening a file
// at a position, the save questions of open and close, save under a new name, find, go-to by page,
// printing to PDF (pages, labels, range, long pages, a closed dialog), the small font of some file
// endings and the page margins in the registry.
#include "textedit/CDrucken.h"
#include "textedit/CEinstellungen.h"
#include "textedit/EditClass.h"
#include "textedit/EditDialogs.h"
#include "textedit/EditText.h"
#include "textedit/frmEdit.h"

#include "com/ComError.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBoxRecorder.h"
#include "TestEnv.h"
#include "zephregistry/ZephRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace textedit;

namespace {

// Offsets count a line end as two characters: the rows start at 0, 4 and 10, and the text ends at
// 18, where an empty fourth row begins. The expected carets below follow from these numbers.
const QString kRows = QStringLiteral("ab\r\ncdef\r\nghijkl\r\n");

// The files share the folder "edit", so a name used again overwrites the earlier file. The local
// QFile closes on return, which puts the content on file before the caller opens it.
QString writeFile(const QString& name, const QByteArray& content)
{
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("edit"))).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected content fails
    // instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs `script` on the next modal dialog of type D while the caller opens it; a dialog the script
// leaves open is closed by its window frame.
template <class D> class OnModal {
public:
    // Has to be constructed before the call that opens the dialog: that call blocks in the
    // dialog's own event loop, and the timer fires inside that loop. The connection ends with
    // m_timer, so the captured this stays valid as long as it is used.
    explicit OnModal(std::function<void(D*)> script)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, script] {
            // With no modal window, or one of another type, the cast gives null and the timer
            // simply tries again after 10 ms.
            auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // Stopped before the script runs, because the script may enter an event loop itself
            // and the timer would then start it a second time on the same dialog. One object
            // therefore serves one dialog.
            m_timer.stop();
            ++m_shown;
            script(dialog);
            if (dialog->isVisible())
                dialog->close();
        });
        m_timer.start();
    }
    // Callers compare this with 1: if the dialog did not appear, the checks inside the script did
    // not run either, and the test would pass without them.
    int shown() const { return m_shown; }

private:
    QTimer m_timer;
    int m_shown = 0;
};

// A printer that writes a PDF file, read back as text with pdftotext.
class PdfPrinter : public PrinterService {
public:
    // Installs itself as the printer service and keeps the one before, which the destructor puts
    // back. The object must therefore outlive the printing it is meant to catch.
    PdfPrinter()
        : m_path(QDir(testenv::makeTempSubdir(QStringLiteral("print"))).filePath(QStringLiteral("out.pdf"))),
          m_previous(setPrinterService(this))
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setOutputFileName(m_path);
        // The folder "print" is shared by the tests of a process, and printed() asks just for the
        // file's existence, so the output of an earlier test has to go first.
        QFile::remove(m_path);
    }
    ~PdfPrinter() override
    {
        setPrinterService(m_previous);
        // QFile::copy does not overwrite, so when several tests run, the first PDF stays at the
        // path that FQ_KEEP_PDF names.
        if (qEnvironmentVariableIsSet("FQ_KEEP_PDF"))
            QFile::copy(m_path, qEnvironmentVariable("FQ_KEEP_PDF"));
    }
    QPrinter& printer() override { return m_printer; }
    QString deviceName() override { return QStringLiteral("PDF"); }
    void setup(QWidget*) override { ++setups; }

    bool printed() const { return QFile::exists(m_path); }
    // The text of each printed page.
    QStringList pages() const
    {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), m_path, QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
        // pdftotext ends a page with a form feed (character 12), so the split leaves an empty part
        // after the last page. One such part is removed; a blank page among the others stays in
        // the list as an empty string.
        QStringList result = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QChar(12));
        if (!result.isEmpty() && result.last().trimmed().isEmpty())
            result.removeLast();
        // Runs of blanks and line ends become one blank, so the tests can expect "A Seite 1"
        // wherever the label stands on the sheet.
        for (QString& page : result)
            page = page.simplified();
        return result;
    }

    int setups = 0;

private:
    QString m_path;
    PrinterService* m_previous;
    QPrinter m_printer{QPrinter::HighResolution};
};

// An editor window holding a text.
std::unique_ptr<frmEdit> windowWith(Build build, const QString& text)
{
    registerTextEdit();
    auto window = std::make_unique<frmEdit>(build);
    window->ensureLoaded();
    window->setText(text);
    // Starts the window without pending edits, so that closing it brings no save question. A test
    // that wants the question sets the flag to false itself.
    window->mbSaved = true;
    window->show();
    return window;
}

// Cuts the selection out of text() by caret and length, so it also checks that both count
// characters the way text() does, with two for a CR LF.
QString selected(const frmEdit& window)
{
    return window.text().mid(window.caretOffset(), window.selectionLength());
}

} // namespace

// ---- Rows and columns ---------------------------------------------------------------------------

struct RowCase {
    // The row counts from 1; the cases with rows 0 and 9 ask for rows that do not exist.
    int zeile;
    // The number of characters before the caret in its row, so 0 is the start of the row and row
    // 3, column 4 is offset 10 + 4 = 14, the letter k.
    int spalte;
    // What FindRow returns in the cases: 0 when the position was found, 1 when there is no such
    // row, 2 when the row exists but the column lies outside it.
    int result;
    int caret;
    QString selection;
    // FindRow takes the column by reference and may correct it: column 9 of row 3, which has six
    // characters, comes back as 5, the column before its last character.
    int spalteAfter;
};

// How a case shows in the test list: by its row and column, the same in every run (not by the
// struct's bytes).
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << "row " << c.zeile << ", column " << c.spalte;
}

class FindRowTable : public ::testing::TestWithParam<RowCase> {};

TEST_P(FindRowTable, PutsTheCaretAndSelectsTheNextCharacter)
{
    const RowCase& c = GetParam();
    auto window = windowWith(Build::Fq, kRows);
    // Copies, because FindRow takes both by reference and writes the column back, while the
    // parameter of the case is const.
    int32_t zeile = c.zeile;
    int32_t spalte = c.spalte;
    EXPECT_EQ(window->FindRow(zeile, spalte), c.result);
    EXPECT_EQ(window->caretOffset(), c.caret);
    EXPECT_EQ(selected(*window), c.selection);
    EXPECT_EQ(spalte, c.spalteAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FindRowTable,
    ::testing::Values(RowCase{1, 1, 0, 1, QStringLiteral("b"), 1},
                      RowCase{3, 4, 0, 14, QStringLiteral("k"), 4},
                      // Past the row: the caret before the row's last character.
                      RowCase{3, 9, 2, 15, QStringLiteral("l"), 5},
                      // Past the text: the caret at its end.
                      RowCase{9, 1, 1, 18, QString(), 1}, RowCase{0, 1, 1, 18, QString(), 1},
                      // The empty row after the last line end; one character before its start lies
                      // between the carriage return and the line feed, which the caret shows before both.
                      RowCase{4, 2, 0, 18, QString(), 2}, RowCase{4, 3, 2, 16, QStringLiteral("\r\n"), -1},
                      RowCase{2, 0, 0, 4, QStringLiteral("c"), 0}),
    [](const auto& info) {
        // GoogleTest accepts letters, digits and underscores in these names and wants them unique,
        // so a pair of row and column may stand in the table once.
        return "Row" + testenv::caseName(std::to_string(info.param.zeile)) + "Column" +
               testenv::caseName(std::to_string(info.param.spalte));
    });

struct StatusCase {
    int zeile;
    int spalte;
    // The two texts are spaced differently: "Zeile:1" has no blank after the colon, "Spalte: 1"
    // has one.
    QString row;
    QString column;
};

void PrintTo(const StatusCase& c, std::ostream* os)
{
    *os << "row " << c.zeile << ", column " << c.spalte;
}

class StatusBarTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusBarTable, ShowsTheRowAndColumnOfTheCaret)
{
    const StatusCase& c = GetParam();
    auto window = windowWith(Build::Zeph, kRows);
    // A variable rather than a temporary, and the same text as windowWith() set, so the offsets
    // behind the expected rows stay valid after the file is loaded.
    QString file = writeFile(QStringLiteral("rows.txt"), kRows.toLatin1());
    window->OpenFileName(file);
    int32_t zeile = c.zeile;
    int32_t spalte = c.spalte;
    window->FindRow(zeile, spalte);
    // The test calls it directly, so the panels show the caret FindRow has just set without
    // waiting for an event.
    window->ShowRow();
    EXPECT_EQ(window->panel(1)->text(), c.row);
    EXPECT_EQ(window->panel(2)->text(), c.column);
}

// Rows are shown from 1 and columns from 0: a caret at the start of the second row reads "Zeile:2"
// and "Spalte: 0".
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusBarTable,
    ::testing::Values(StatusCase{1, 1, QStringLiteral("Zeile:1"), QStringLiteral("Spalte: 1")},
                      StatusCase{3, 4, QStringLiteral("Zeile:3"), QStringLiteral("Spalte: 4")},
                      StatusCase{1, 0, QStringLiteral("Zeile:1"), QStringLiteral("Spalte: 0")},
                      StatusCase{2, 0, QStringLiteral("Zeile:2"), QStringLiteral("Spalte: 0")}),
    [](const auto& info) {
        return "Row" + std::to_string(info.param.zeile) + "Column" + std::to_string(info.param.spalte);
    });

TEST(TextEdit, TheTextKeepsItsLineEndsAndOffsetsCountThem)
{
    auto window = windowWith(Build::Fq, kRows);
    EXPECT_EQ(window->text(), kRows);
    // Row 3 starts at 4 + 6 = 10. If a line end counted as one character, offset 10 would fall on
    // the letter i and the selection would differ.
    window->selectRange(10, 6);
    EXPECT_EQ(selected(*window), QStringLiteral("ghijkl"));
    // A text with bare line feeds must come back as it was, not changed to CR LF.
    auto lf = windowWith(Build::Fq, QStringLiteral("ab\ncd\n"));
    EXPECT_EQ(lf->text(), QStringLiteral("ab\ncd\n"));
}

// ---- The component class -------------------------------------------------------------------------

TEST(TextEdit, ASecondOpenTextOfTheSameFileKeepsTheEdits)
{
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    forms::FileDialogScript dialogs;
    const QString path = writeFile(QStringLiteral("daten.h"), kRows.toLatin1());
    CfqEdit editor;
    QString file = path;
    int zeile = 1, spalte = 0;
    EXPECT_TRUE(editor.OpenText(file, zeile, spalte));
    ASSERT_TRUE(editor.Visible());
    // Edits through a cursor of its own, which starts at offset 0 of the document, so the X lands
    // in front of the text without moving the editor's caret first.
    QTextCursor cursor(editor.window()->textBox()->document());
    cursor.insertText(QStringLiteral("X"));
    zeile = 3;
    spalte = 4;
    EXPECT_TRUE(editor.OpenText(file, zeile, spalte));
    // The X would be missing if the second call had read the file again; the empty list of message
    // boxes shows that no save question came either.
    EXPECT_EQ(editor.Text(), QStringLiteral("X") + kRows);
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    // The caption, not the path.
    EXPECT_NE(editor.Filename().toString(), path);
    EXPECT_TRUE(editor.Filename().toString().startsWith(frmEdit::DefaultProgName));
    EXPECT_EQ(editor.Zorder().toInt(), 1);
}

TEST(TextEdit, OpenTextOfAMissingFileShowsItsMessage)
{
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    CfqEdit editor;
    QString file = QStringLiteral("/nonexistent/datei.h");
    int zeile = 1, spalte = 1;
    editor.OpenText(file, zeile, spalte);
    // Stops the test when the count is wrong, because at(0) on an empty list would end the whole
    // program.
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt,
              QStringLiteral(
                  "Die Datei konnte nicht geöffnet werden!\rVergewissern sie sich , dass die Datei nicht "
                  "schreibgeschützt ist"));
}

TEST(TextEdit, VisibleFalseLeavesTheWindowShownAndParentWindowWantsAForm)
{
    registerTextEdit();
    CZephEdit editor;
    editor.setVisible(true);
    editor.setVisible(false);
    EXPECT_TRUE(editor.Visible());
    QObject notAForm;
    // FAIL leaves the test by returning, not by throwing, so the catch below does not swallow it.
    // The handler then checks that the error is the type mismatch and not some other one.
    try {
        editor.setParentWindow(&notAForm);
        FAIL() << "a non-form owner was taken";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::TypeMismatch);
    }
}

TEST(TextEdit, OpenTextShowsTheWindowOverItsOwnerAndClosingTheOwnerEndsIt)
{
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    CfqEdit editor;
    QWidget owner;
    // A widget gets its window handle when it is shown; the comparison of the transient parent
    // below needs the owner's handle to exist.
    owner.show();
    editor.setParentWindow(&owner);
    QString file = writeFile(QStringLiteral("daten.h"), kRows.toLatin1());
    int zeile = 2, spalte = 1;
    editor.OpenText(file, zeile, spalte);
    ASSERT_TRUE(editor.Visible());
    ASSERT_NE(editor.window()->windowHandle(), nullptr);
    EXPECT_EQ(editor.window()->windowHandle()->transientParent(), owner.windowHandle());
    QSignalSpy exits(&editor, &EditClass::ExitClass);
    owner.close();
    // Closing the owner takes the editor's window along: the editor reports it with one ExitClass
    // and then holds no window. The text was not edited, so no question may come up on the way.
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(editor.window(), nullptr);
    // The window is gone: its members now fail.
    try {
        editor.Text();
        FAIL() << "the released window answered";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 91);
    }
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST(TextEdit, ClosingTheOwnerWhileTheEditorIsHiddenRaisesNoExitClass)
{
    registerTextEdit();
    CfqEdit editor;
    QWidget owner;
    owner.show();
    editor.setParentWindow(&owner);
    QSignalSpy exits(&editor, &EditClass::ExitClass);
    owner.close();
    // The editor was not shown here, so its end is not reported, yet its window is released
    // together with the owner as in the test above.
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(editor.window(), nullptr);
}

// ---- Save questions ------------------------------------------------------------------------------

struct CloseCase {
    const char* name;
    // A button constant of the message box, such as forms::vbNo, handed to the recorder as the
    // first scripted answer.
    int answer; // to the save question
    const char*
        saveAs; // the save dialog's answer: "" cancel, "ok" a good path, "bad" a path that cannot be written
    // Whether the window is gone afterwards; ExitClass is then expected once, otherwise not at
    // all.
    bool closed;
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const CloseCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseTable : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseTable, ClosingWithEditsAsksYesNoCancelAndStaysOpenUnlessDone)
{
    const CloseCase& c = GetParam();
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    forms::FileDialogScript dialogs;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("close"));
    // "bad" points into a folder "fehlt" that is not created, so the file cannot be written there;
    // "ok" names a new file in the existing folder, and an empty path stands for a cancelled
    // dialog.
    const QString target = QString::fromLatin1(c.saveAs) == QLatin1String("ok")
                               ? QDir(dir).filePath(QStringLiteral("neu.h"))
                           : QString::fromLatin1(c.saveAs) == QLatin1String("bad")
                               ? QDir(dir).filePath(QStringLiteral("fehlt/neu.h"))
                               : QString();
    dialogs.script(target);
    CfqEdit editor;
    editor.setVisible(true);
    editor.setText(QStringLiteral("geändert"));
    QSignalSpy exits(&editor, &EditClass::ExitClass);
    // The first answer goes to the save question. The second is ready for a further box, which is
    // why the number of boxes is checked below with "at least one".
    boxes.script({c.answer, forms::vbOK});
    editor.window()->close();
    ASSERT_GE(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, frmEdit::SaveQuestion);
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbYesNoCancel);
    EXPECT_EQ(editor.Visible(), !c.closed);
    EXPECT_EQ(exits.count(), c.closed ? 1 : 0);
    // After a successful close there is no window left to ask for its text; when it stayed open,
    // the edits must still be there.
    if (!c.closed) {
        EXPECT_EQ(editor.Text(), QStringLiteral("geändert"));
    }
}

// The window closes after No or after a save that worked. A cancelled question, a cancelled save
// dialog and a failed write all keep it open, so that the edits are not lost.
INSTANTIATE_TEST_SUITE_P(Close, CloseTable,
                         ::testing::Values(CloseCase{"Cancel", forms::vbCancel, "", false},
                                           CloseCase{"No", forms::vbNo, "", true},
                                           CloseCase{"YesSaved", forms::vbYes, "ok", true},
                                           CloseCase{"YesSaveCancelled", forms::vbYes, "", false},
                                           CloseCase{"YesSaveFailed", forms::vbYes, "bad", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AskCase {
    const char* name;
    int answer;
    // Chooses between a writable path and an empty one as the answer of the save dialog; after No
    // and Cancel the saving plays no part in the expected result.
    bool saveSucceeds;
    // True means that the caller may go on with what would discard the text.
    bool result;
    // After No the flag is true although nothing was written: the user has given up the edits, and
    // they are not to be asked about again.
    bool savedAfter;
};

void PrintTo(const AskCase& c, std::ostream* os)
{
    *os << c.name;
}

class AskSaveTable : public ::testing::TestWithParam<AskCase> {};

TEST_P(AskSaveTable, ReturnsWhetherToGoOn)
{
    const AskCase& c = GetParam();
    forms::MsgBoxRecorder boxes;
    forms::FileDialogScript dialogs;
    dialogs.script(c.saveSucceeds
                       ? QDir(testenv::makeTempSubdir(QStringLiteral("ask"))).filePath(QStringLiteral("a.h"))
                       : QString());
    auto window = windowWith(Build::Fq, QStringLiteral("x"));
    // Reopens the question: windowWith() has marked the text as saved.
    window->mbSaved = false;
    boxes.script({c.answer});
    EXPECT_EQ(window->AskSave(), c.result);
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbYesNoCancel);
    EXPECT_EQ(window->mbSaved, c.savedAfter);
}

INSTANTIATE_TEST_SUITE_P(AskSave, AskSaveTable,
                         ::testing::Values(AskCase{"YesSaved", forms::vbYes, true, true, true},
                                           AskCase{"YesSaveCancelled", forms::vbYes, false, false, false},
                                           AskCase{"No", forms::vbNo, false, true, true},
                                           AskCase{"Cancel", forms::vbCancel, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEdit, SaveAsRemembersTheNewName)
{
    forms::MsgBoxRecorder boxes;
    forms::FileDialogScript dialogs;
    const QString first =
        QDir(testenv::makeTempSubdir(QStringLiteral("saveas"))).filePath(QStringLiteral("neu.h"));
    auto window = windowWith(Build::Zeph, kRows);
    dialogs.script(first);
    ASSERT_TRUE(window->SaveAs());
    EXPECT_EQ(window->textFileName(), first);
    // textCursor() returns a copy, but an insertion through it changes the document. It stands at
    // the start of the text, so the Z is expected in front of the rows.
    window->textBox()->textCursor().insertText(QStringLiteral("Z"));
    // A later save writes to the new name without asking for one.
    ASSERT_TRUE(window->Save());
    // Still the one request of SaveAs(): a second would mean that Save() had asked for a name
    // again.
    EXPECT_EQ(dialogs.requests().size(), 1);
    EXPECT_EQ(readFile(first), QByteArray("Z") + kRows.toLatin1());
    // And the next save under a new name proposes it.
    window->SaveAs();
    ASSERT_EQ(dialogs.requests().size(), 2);
    EXPECT_EQ(dialogs.requests().at(1).options.fileName, first);
}

// ---- Find and go-to ------------------------------------------------------------------------------

struct FindCase {
    const char* name;
    QString text;
    // Where the search starts; a match that begins exactly at the caret counts downwards, as the
    // first case shows.
    int caret;
    bool upwards;
    int found; // -1: "Suchtext nicht gefunden!"
};

void PrintTo(const FindCase& c, std::ostream* os)
{
    *os << c.name;
}

class FindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTable, FindsTheSearchText)
{
    const FindCase& c = GetParam();
    forms::MsgBoxRecorder boxes;
    auto window = windowWith(Build::Fq, c.text);
    window->setCaretOffset(c.caret);
    // Prepared before FindText(), which blocks until the dialog closes. The click on one of the
    // two options sets the direction explicitly, so a choice left from an earlier search has no
    // effect.
    OnModal<dlgFindeText> find([&](dlgFindeText* dialog) {
        dialog->Text1->setText(QStringLiteral("Wort"));
        (c.upwards ? dialog->optAuf : dialog->optAb)->click();
        dialog->OKButton->click();
    });
    window->FindText();
    ASSERT_EQ(find.shown(), 1);
    if (c.found < 0) {
        EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Suchtext nicht gefunden!")});
    } else {
        EXPECT_TRUE(boxes.calls().isEmpty());
        EXPECT_EQ(window->caretOffset(), c.found);
        // The length of "Wort": the match is selected, and the caret offset is the start of that
        // selection.
        EXPECT_EQ(window->selectionLength(), 4);
    }
}

// In "ab\r\nein Wort" the match starts at 4 + 4 = 8, so a search downwards from 9 finds nothing:
// it does not begin again at the top. Likewise "xx Wort" has its match at 3, below the caret at 2,
// and the search upwards misses it.
INSTANTIATE_TEST_SUITE_P(
    Find, FindTable,
    ::testing::Values(FindCase{"AtTheStartDownwards", QStringLiteral("Wort und mehr"), 0, false, 0},
                      FindCase{"AtTheStartUpwardsFromTheEnd", QStringLiteral("Wort und mehr"), 13, true, 0},
                      FindCase{"LaterDownwards", QStringLiteral("ab\r\nein Wort"), 0, false, 8},
                      FindCase{"NoneDownwards", QStringLiteral("ab\r\nein Wort"), 9, false, -1},
                      FindCase{"NoneAbove", QStringLiteral("xx Wort"), 2, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextEdit, RepeatingTheSearchMovesToTheNextMatch)
{
    forms::MsgBoxRecorder boxes;
    auto window = windowWith(Build::Fq, QStringLiteral("Wort Wort"));
    window->setCaretOffset(0);
    // The caret is not reset between the rounds. The second search starts with the first match
    // selected and has to go past it to the one at 5 instead of finding offset 0 again.
    for (int expected : {0, 5}) {
        // The last search text is offered again.
        OnModal<dlgFindeText> find([](dlgFindeText* dialog) {
            // Filled in when empty; a text offered from an earlier search is used as it stands.
            if (dialog->Text1->text().isEmpty())
                dialog->Text1->setText(QStringLiteral("Wort"));
            dialog->OKButton->click();
        });
        window->FindText();
        EXPECT_EQ(window->caretOffset(), expected);
    }
    EXPECT_TRUE(boxes.calls().isEmpty());
}

struct PageCase {
    QString text;
    QString page;
    QString selection;
};

// How a case shows in the test list: its text and page as escaped strings (the text holds form
// feeds).
void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << "text " << ::testing::PrintToString(c.text.toStdString()) << ", page "
        << ::testing::PrintToString(c.page.toStdString());
}

class GoToPageTable : public ::testing::TestWithParam<PageCase> {};

TEST_P(GoToPageTable, SelectsThePage)
{
    const PageCase& c = GetParam();
    forms::MsgBoxRecorder boxes;
    auto window = windowWith(Build::Zeph, c.text);
    OnModal<dlgGeheZu> go([&](dlgGeheZu* dialog) {
        dialog->txtSeite->setText(c.page);
        // No number in the row field, so the page alone decides where to go; the empty list of
        // boxes shows that this is not treated as an input error.
        dialog->txtZeile->setText(QStringLiteral("x"));
        dialog->OKButton->click();
    });
    window->GeheZu();
    EXPECT_TRUE(boxes.calls().isEmpty());
    EXPECT_EQ(selected(*window), c.selection);
}

// A form feed separates pages and is not part of the selection. "1,5", with a decimal comma, leads
// to page 2, and a page past the end selects the last one: "ohne" has no form feed, is a single
// page and is selected whole for page 3.
INSTANTIATE_TEST_SUITE_P(
    Page, GoToPageTable,
    ::testing::Values(PageCase{QStringLiteral("A\fB"), QStringLiteral("2"), QStringLiteral("B")},
                      PageCase{QStringLiteral("A\fB"), QStringLiteral("1"), QStringLiteral("A")},
                      PageCase{QStringLiteral("A\fB\fC"), QStringLiteral("1,5"), QStringLiteral("B")},
                      PageCase{QStringLiteral("ohne"), QStringLiteral("3"), QStringLiteral("ohne")}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TextEdit, GoToARowPastTheTextSaysSo)
{
    forms::MsgBoxRecorder boxes;
    auto window = windowWith(Build::Fq, kRows);
    OnModal<dlgGeheZu> go([](dlgGeheZu* dialog) {
        // The text has three filled rows and an empty one after the last line end, so row 9 does
        // not exist.
        dialog->txtZeile->setText(QStringLiteral("9"));
        dialog->OKButton->click();
    });
    window->GeheZu();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                   "Sie haben mehr Zeilen eingetragen als die Datei zur Verfügung stellt!")});
}

// ---- Small font ----------------------------------------------------------------------------------

struct FontCase {
    const char* name;
    Build build;
    QString fileName;
    double pointSize; // 0: the normal font
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmallFontTable : public ::testing::TestWithParam<FontCase> {};

TEST_P(SmallFontTable, SomeEndingsGetTheSmallFixedPitchFont)
{
    const FontCase& c = GetParam();
    auto window = windowWith(c.build, QString());
    window->OpenFileName(writeFile(c.fileName, "abc\r\ndef\r\n"));
    QTextCursor first(window->textBox()->document());
    // charFormat() describes the character before the cursor, so position 1 gives the format of
    // the first character.
    first.setPosition(1);
    const QTextCharFormat format = first.charFormat();
    if (c.pointSize > 0) {
        EXPECT_DOUBLE_EQ(format.fontPointSize(), c.pointSize);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    } else {
        // Qt gives a size of 0 for a format that sets none, so the text keeps the font of the
        // editor.
        EXPECT_EQ(format.fontPointSize(), 0.0);
    }
    // Giving the text its font must leave the caret at the start and nothing selected.
    EXPECT_EQ(window->caretOffset(), 0);
    EXPECT_EQ(window->selectionLength(), 0);
}

// The ending is compared as the plain end of the name and by case: "avor" gets the small font
// without a dot, "a.QVS" does not. The builds differ in size (6.5 and 6.0 points for .qvs) and in
// .zeb, which is small in Zeph alone.
INSTANTIATE_TEST_SUITE_P(Font, SmallFontTable,
                         ::testing::Values(FontCase{"ZephQvs", Build::Zeph, QStringLiteral("a.qvs"), 6.5},
                                           FontCase{"FqQvs", Build::Fq, QStringLiteral("a.qvs"), 6.0},
                                           FontCase{"UpperCase", Build::Zeph, QStringLiteral("a.QVS"), 0},
                                           FontCase{"ZephZeb", Build::Zeph, QStringLiteral("a.zeb"), 6.5},
                                           FontCase{"FqZeb", Build::Fq, QStringLiteral("a.zeb"), 0},
                                           FontCase{"VorWithoutDot", Build::Fq, QStringLiteral("avor"), 6.0},
                                           FontCase{"Exchange", Build::Fq, QStringLiteral("a.h"), 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Printing ------------------------------------------------------------------------------------

namespace {

// Prints the window's text, answering the print dialog with `script`.
void print(frmEdit& window, const std::function<void(dlgPrint*)>& script)
{
    // Waits for the print dialog before PrintText() opens it and blocks. The count afterwards
    // makes sure that the script, with the checks it may hold, really ran.
    OnModal<dlgPrint> dialog(script);
    window.PrintText();
    EXPECT_EQ(dialog.shown(), 1);
}

} // namespace

TEST(TextEditPrint, AFormFeedMakesTwoLabelledPages)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(Build::Zeph, QStringLiteral("A\fB"));
    // Gives the test a selection to find again after printing; the last two checks compare it.
    window->selectRange(0, 1);
    print(*window, [](dlgPrint* dialog) { dialog->OKButton->click(); });
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    const QStringList pages = pdf.pages();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0), QStringLiteral("A Seite 1"));
    EXPECT_EQ(pages.at(1), QStringLiteral("B Seite 2"));
    // The selection is where it was.
    EXPECT_EQ(window->caretOffset(), 0);
    EXPECT_EQ(window->selectionLength(), 1);
}

TEST(TextEditPrint, ARangePrintsItsPagesWithTheirNumbers)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(Build::Zeph, QStringLiteral("A\fB"));
    // Filling in a range switches the dialog to the page option by itself, which the check before
    // OK confirms. The printed page keeps its number 2 from the text and is not counted from 1
    // again.
    print(*window, [](dlgPrint* dialog) {
        dialog->txtVon->setText(QStringLiteral("2"));
        dialog->txtBis->setText(QStringLiteral("2"));
        EXPECT_TRUE(dialog->optSeiten->isChecked());
        dialog->OKButton->click();
    });
    EXPECT_EQ(pdf.pages(), QStringList{QStringLiteral("B Seite 2")});
}

TEST(TextEditPrint, CopiesRepeatThePages)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(Build::Zeph, QStringLiteral("A\fB"));
    print(*window, [](dlgPrint* dialog) {
        dialog->txtAnzahl->setText(QStringLiteral("2"));
        dialog->OKButton->click();
    });
    // Two copies come as whole sets, 1 2 1 2, not as 1 1 2 2.
    EXPECT_EQ(pdf.pages(), (QStringList{QStringLiteral("A Seite 1"), QStringLiteral("B Seite 2"),
                                        QStringLiteral("A Seite 1"), QStringLiteral("B Seite 2")}));
}

TEST(TextEditPrint, TheOlderBuildSkipsBlankPagesAndLabelsNone)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    // Four pages: an empty one, A, one with a single blank, and B. Two of them have something to
    // print, and in this build they carry no "Seite" label.
    auto window = windowWith(Build::Fq, QStringLiteral("\fA\f \fB"));
    print(*window, [](dlgPrint* dialog) { dialog->OKButton->click(); });
    EXPECT_EQ(pdf.pages(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

namespace textedit {

// How a build shows in the test list: by its name (not by the enum's bytes); GoogleTest looks for
// the printer in the namespace of the type.
void PrintTo(Build build, std::ostream* os)
{
    *os << (isZeph(build) ? "Zeph" : "Fq");
}

} // namespace textedit

class ClosedPrintDialog : public ::testing::TestWithParam<Build> {};

TEST_P(ClosedPrintDialog, PrintsNothing)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(GetParam(), QStringLiteral("A\fB"));
    // Closed by the window frame, without OK or Cancel; this must count as a cancel and start no
    // print job.
    print(*window, [](dlgPrint* dialog) { dialog->close(); });
    EXPECT_FALSE(pdf.printed());
    EXPECT_TRUE(boxes.calls().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Builds, ClosedPrintDialog, ::testing::Values(Build::Zeph, Build::Fq),
                         [](const auto& info) { return info.param == Build::Zeph ? "Zeph" : "Fq"; });

class LongPage : public ::testing::TestWithParam<Build> {};

TEST_P(LongPage, PrintsWholeOverFurtherSheets)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    // The margins belong to a settings object shared by the whole process, and the margin tests
    // change it. They are set back here so that the layout does not depend on what ran before.
    CEinstellungen& margins = CGlobalVar::instance().Einstellung();
    margins.setLinkerRand(CEinstellungen::DefaultLinkerRand);
    margins.setRechterRand(CEinstellungen::DefaultRechterRand);
    margins.setObererRand(CEinstellungen::DefaultObererRand);
    margins.setUntererRand(CEinstellungen::DefaultUntererRand);
    QString text;
    // No form feed in the text, so the 300 rows are one page of it, too long for one sheet.
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("Zeile %1\r\n").arg(i);
    auto window = windowWith(GetParam(), text);
    print(*window, [](dlgPrint* dialog) { dialog->OKButton->click(); });
    const QStringList pages = pdf.pages();
    ASSERT_GT(pages.size(), 1);
    // Every line once, none lost and none twice at a sheet's edge.
    const QString all = pages.join(QLatin1Char(' ')) + QLatin1Char(' ');
    // The blank after the number keeps "Zeile 1" from being counted in "Zeile 10"; the blank added
    // at the end of the joined text does the same service for the last row.
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(all.count(QStringLiteral("Zeile %1 ").arg(i)), 1) << i;
    // The label counts the pages of the text, not the sheets, so the further sheets of the one
    // long page carry "Seite 1" as well. The other build prints no label.
    if (GetParam() == Build::Zeph) {
        for (const QString& page : pages)
            EXPECT_TRUE(page.endsWith(QStringLiteral("Seite 1"))) << page.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, LongPage, ::testing::Values(Build::Zeph, Build::Fq),
                         [](const auto& info) { return info.param == Build::Zeph ? "Zeph" : "Fq"; });

TEST(TextEditPrint, OnlySpacesIsNothingToDo)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(Build::Zeph, QStringLiteral("   "));
    print(*window, [](dlgPrint* dialog) { dialog->OKButton->click(); });
    // A text of blanks is reported before anything is printed, so no file may appear either.
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Nichts zu tun!")});
    EXPECT_FALSE(pdf.printed());
}

TEST(TextEditPrint, AnIncompleteRangeKeepsTheDialogOpen)
{
    forms::MsgBoxRecorder boxes;
    PdfPrinter pdf;
    auto window = windowWith(Build::Zeph, QStringLiteral("A"));
    print(*window, [](dlgPrint* dialog) {
        // Writing into the second field fills the empty first one with 1. The range still counts
        // as incomplete, because "x" is no number: OK shows the message and leaves the dialog
        // open, and Cancel then ends it without printing.
        dialog->txtVon->clear();
        dialog->txtBis->clear();
        dialog->txtBis->setText(QStringLiteral("x"));
        EXPECT_EQ(dialog->txtVon->text(), QStringLiteral("1"));
        dialog->OKButton->click();
        EXPECT_TRUE(dialog->isVisible());
        dialog->CancelButton->click();
    });
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Bei der gewählten Einstellung müssen Sie den zu "
                                                          "druckenden Bereich vollständig angeben!")});
    EXPECT_FALSE(pdf.printed());
}

TEST(TextEditPrint, TheTextRectangleLiesInTheMargins)
{
    // The margins are given as left, right, top and bottom, followed by an offset of 100 in both
    // directions and the width and height of the page. The offset is taken off each margin: 1000 -
    // 100 = 900 on the left, and 500 - 100 = 400 from the right edge.
    const TwipsRect rc = textRect(1000, 500, 1000, 1000, 100, 100, 11000, 16000);
    EXPECT_EQ(rc.left, 900);
    EXPECT_EQ(rc.top, 900);
    EXPECT_EQ(rc.right, 11000 - 400);
    EXPECT_EQ(rc.bottom, 16000 - 900);
}

// ---- Margins -------------------------------------------------------------------------------------

namespace {

// Reads through a registry object of its own, past the settings object in memory, so the tests see
// what was really stored.
QString storedMargin(const QString& name)
{
    ZephRegistry registry;
    registry.setUserBaseKey(QStringLiteral("Quorvella"));
    QString value;
    registry.UserGetKeyValue(QStringLiteral("Editor"), name, value);
    return value;
}

} // namespace

TEST(TextEditMargins, DefaultsAreShownAndChangesAreStoredInTwipsUnderTheEditorKey)
{
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    {
        ZephRegistry registry;
        registry.setUserBaseKey(QStringLiteral("Quorvella"));
        // A stored text that is no number: the field for the right margin must show the default
        // 500 instead.
        registry.UserUpdateKey(QStringLiteral("Editor"), QStringLiteral("RechterRand"),
                               QStringLiteral("abc"));
    }
    // The shared settings object was possibly filled earlier in the process; it has to read the
    // registry again to see the value written above.
    CGlobalVar::instance().RefrEinstellung();
    dlgRaender dialog;
    // The three margins that were not written above show their defaults as long as the process's
    // registry holds no other values for them.
    EXPECT_EQ(dialog.txtLinks->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.txtRechts->text(), QStringLiteral("500"));
    EXPECT_EQ(dialog.txtOben->text(), QStringLiteral("1000"));
    EXPECT_EQ(dialog.txtUnten->text(), QStringLiteral("1000"));
    dialog.txtLinks->setText(QStringLiteral("1440"));
    // A negative margin is accepted as a number and stored with its sign.
    dialog.txtUnten->setText(QStringLiteral("-200"));
    dialog.cmdOK->click();
    EXPECT_TRUE(boxes.calls().isEmpty());
    // Reads the settings back from the registry, so that the last check proves the way through the
    // store and not just the value the dialog left in memory.
    CGlobalVar::instance().RefrEinstellung();
    EXPECT_EQ(storedMargin(QStringLiteral("LinkerRand")), QStringLiteral("1440"));
    EXPECT_EQ(storedMargin(QStringLiteral("RechterRand")), QStringLiteral("500"));
    EXPECT_EQ(storedMargin(QStringLiteral("ObererRand")), QStringLiteral("1000"));
    EXPECT_EQ(storedMargin(QStringLiteral("UntererRand")), QStringLiteral("-200"));
    EXPECT_EQ(CGlobalVar::instance().Einstellung().LinkerRand(), 1440);
}

// A settings file is outside input: a stored margin beyond any page (which the arithmetic of the
// printed page could not hold) keeps the margin's default, a negative one within reach is kept.
TEST(TextEditMargins, AStoredMarginOutOfRangeKeepsItsDefault)
{
    registerTextEdit();
    {
        ZephRegistry registry;
        registry.setUserBaseKey(QStringLiteral("Quorvella"));
        // The first two values are the ends of the 32-bit range: they can be read as int, but
        // adding to them could overflow. 1e10 does not fit into an int at all. -200 lies within
        // reach and must be kept.
        registry.UserUpdateKey(QStringLiteral("Editor"), QStringLiteral("LinkerRand"),
                               QStringLiteral("2147483647"));
        registry.UserUpdateKey(QStringLiteral("Editor"), QStringLiteral("RechterRand"),
                               QStringLiteral("-2147483648"));
        registry.UserUpdateKey(QStringLiteral("Editor"), QStringLiteral("ObererRand"),
                               QStringLiteral("1e10"));
        registry.UserUpdateKey(QStringLiteral("Editor"), QStringLiteral("UntererRand"),
                               QStringLiteral("-200"));
    }
    CGlobalVar::instance().RefrEinstellung();
    const CEinstellungen& margins = CGlobalVar::instance().Einstellung();
    EXPECT_EQ(margins.LinkerRand(), CEinstellungen::DefaultLinkerRand);
    EXPECT_EQ(margins.RechterRand(), CEinstellungen::DefaultRechterRand);
    EXPECT_EQ(margins.ObererRand(), CEinstellungen::DefaultObererRand);
    EXPECT_EQ(margins.UntererRand(), -200);
}

TEST(TextEditMargins, AFieldThatIsNoNumberStoresNothing)
{
    registerTextEdit();
    forms::MsgBoxRecorder boxes;
    // Sets a known value in memory, which the last check expects unchanged.
    CGlobalVar::instance().Einstellung().setLinkerRand(1000);
    dlgRaender dialog;
    dialog.show();
    // A valid change next to the emptied field: the fields have to be checked together before one
    // is taken over, or the left margin would already be 1440 when the message appears.
    dialog.txtLinks->setText(QStringLiteral("1440"));
    dialog.txtOben->clear();
    dialog.cmdOK->click();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Alle Felder müssen numerische Werte enthalten!")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(CGlobalVar::instance().Einstellung().LinkerRand(), 1000);
}

// ---- Pictures ------------------------------------------------------------------------------------

// Takes pictures of the editor window and its dialogs into the folder FQ_SHOTS names (run under a
// real display: xvfb-run with QT_QPA_PLATFORM=xcb and --gtest_also_run_disabled_tests).
TEST(TextEditPictures, DISABLED_WindowsAndDialogs)
{
    // Without FQ_SHOTS the pictures go to the temporary folder, which disappears when the process
    // ends.
    const QString folder = qEnvironmentVariable("FQ_SHOTS", testenv::makeTempSubdir(QStringLiteral("shots")));
    QDir().mkpath(folder);
    auto save = [&](QWidget* widget, const QString& name) {
        widget->show();
        // At least 200 ms in small steps, so that the window system can show the window and Qt can
        // paint it before the grab.
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        EXPECT_TRUE(widget->grab().save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    registerTextEdit();
    QString text;
    for (int i = 1; i <= 30; ++i)
        text += QStringLiteral("H%1 0001 2006 Haltung %2 Straße     DN 300 Länge 42,50\r\n")
                    .arg(i, 3, 10, QLatin1Char('0'))
                    .arg(i);
    // Written as Latin-1, which holds the umlauts and the sharp s of the rows in one byte each.
    const QString file = writeFile(QStringLiteral("Beispiel.h"), text.toLatin1());
    for (auto build : {Build::Zeph, Build::Fq}) {
        std::unique_ptr<EditClass> editor;
        if (build == Build::Zeph)
            editor = std::make_unique<CZephEdit>();
        else
            editor = std::make_unique<CfqEdit>();
        editor->setProgrammName(QStringLiteral("FQ 7.3 - "));
        QString name = file;
        int zeile = 5, spalte = 12;
        editor->OpenText(name, zeile, spalte);
        editor->setFehlermeldung(QStringLiteral("Fehler 1234: Die Haltungslänge fehlt"));
        int z = 5, s = 12;
        editor->SetPosition(z, s);
        const QString prefix = build == Build::Zeph ? QStringLiteral("zeph-") : QStringLiteral("fq-");
        save(editor->window(), prefix + QStringLiteral("editor"));
        // The dialogs are locals with the editor's window as their parent. They are destroyed
        // before the editor, in reverse order of declaration; a parent that went first would
        // delete objects on the stack.
        dlgFindeText find(editor->window());
        save(&find, prefix + QStringLiteral("finden"));
        // Hidden before the next picture is taken, so that one dialog does not stand in front of
        // the other.
        find.hide();
        dlgGeheZu go(build, editor->window());
        save(&go, prefix + QStringLiteral("gehezu"));
        go.hide();
        dlgPrint print(build, editor->window());
        print.lblReportName->setText(file);
        print.lblDrucker->setText(QStringLiteral("PDF"));
        save(&print, prefix + QStringLiteral("drucken"));
        print.hide();
        // No recorder answers message boxes in this test, so a save question at the end of the
        // editor would wait for a user.
        editor->window()->mbSaved = true;
    }
    dlgRaender margins;
    save(&margins, QStringLiteral("zeph-seitenraender"));
}
