// The exchange dialogs offscreen: the ISYBAU 2006 code pickers (preset, completion, unknown codes,
// the manhole versions) and the XML export dialog (lists, format, file-name checks, the folder).
#include "ExchangeTestSupport.h"

#include "dialogs/frmIsybau2006Export.h"
#include "dialogs/KuerzelSelector2006.h"

#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace extest;

TEST(KuerzelPicker, APresetCodeReturnsItsId)
{
    ExchangeProject project;
    frmKuerzelSelectorH2006 picker;
    // Edit doesn't return until the dialog is closed, so the checks and the click are queued
    // beforehand and run in the dialog's event loop. Without the click on cmdOK the test would
    // hang.
    QTimer::singleShot(0, &picker, [&] {
        EXPECT_EQ(picker.cmbKuerzel->currentText(), QStringLiteral("BAB-B-A"));
        EXPECT_EQ(picker.txtId->text(), QStringLiteral("31009"));
        EXPECT_TRUE(picker.chkNumZusatz1->isChecked());
        EXPECT_EQ(picker.txtDimNumZusatz1->text(), QStringLiteral("mm"));
        EXPECT_EQ(picker.txtLangtext->text(), QStringLiteral("Rissbildung: Riss, längs"));
        picker.cmdOK->click();
    });
    // The code goes in as text and comes back as the number that txtId showed while the dialog was
    // open.
    EXPECT_EQ(picker.Edit(QStringLiteral("BAB-B-A"), 6000, 3000), 31009);
    EXPECT_EQ(picker.Kuerzel(), QStringLiteral("BAB-B-A"));
}

TEST(KuerzelPicker, AnUnknownCodeShowsTheMessageAndKeepsTheDialog)
{
    ExchangeProject project;
    frmKuerzelSelectorH2006 picker;
    // Load and show are used instead of Edit, so the test goes on at once and needs no timer. The
    // empty text means no preset code.
    picker.Load(QString());
    picker.show();
    picker.cmbKuerzel->setEditText(QStringLiteral("XYZ"));
    // The lookup follows the edited text, so the hint appears before OK is clicked.
    EXPECT_EQ(picker.txtLangtext->text(), QStringLiteral("Kürzel existiert nicht!"));
    EXPECT_TRUE(picker.txtId->text().isEmpty());
    picker.cmdOK->click();
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt, QStringLiteral("Das Kuerzel existiert nicht!"));
    // A refused OK leaves the window open for a correction. Id is 0 here and after cancelling, so
    // 0 stands for no code chosen.
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.Id(), 0);
    picker.cmdCancel->click();
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.Id(), 0);
}

TEST(KuerzelPicker, CompletionTakesTheFirstMatchingEntry)
{
    ExchangeProject project;
    frmKuerzelSelectorH2006 picker;
    picker.Load(QString());
    // The expected entry is taken from the list itself, so the test doesn't depend on which codes
    // begin with BA. Case is ignored because the text typed below is in lower case.
    QStringList matching;
    for (int i = 0; i < picker.cmbKuerzel->count(); ++i)
        if (picker.cmbKuerzel->itemText(i).startsWith(QStringLiteral("BA"), Qt::CaseInsensitive))
            matching.append(picker.cmbKuerzel->itemText(i));
    // With a single match, or with equal ones, taking the first could not be told from taking
    // another.
    ASSERT_GT(matching.size(), 1);
    ASSERT_NE(matching.first(), matching.last());

    picker.cmbKuerzel->setEditText(QStringLiteral("ba"));
    // setEditText sends no key event, so the key is handed to AutoSel directly.
    picker.AutoSel(picker.cmbKuerzel, Qt::Key_A);
    EXPECT_EQ(picker.cmbKuerzel->currentText(), matching.first());
    // The selection starts behind the two typed letters, so the next key replaces the completed
    // part. For an entry such as BAB-B-A the selected text would be B-B-A.
    EXPECT_EQ(picker.cmbKuerzel->lineEdit()->selectionStart(), 2);
    EXPECT_EQ(picker.cmbKuerzel->lineEdit()->selectedText(), matching.first().mid(2));
    EXPECT_FALSE(picker.txtId->text().isEmpty());

    // The text is set again because the completion above replaced it. Completing after Backspace
    // would put back what the user has just deleted.
    picker.cmbKuerzel->setEditText(QStringLiteral("ba"));
    picker.AutoSel(picker.cmbKuerzel, Qt::Key_Backspace); // never completes
    EXPECT_EQ(picker.cmbKuerzel->currentText(), QStringLiteral("ba"));
}

TEST(KuerzelPicker, ManholeCodesByVersion)
{
    struct Case {
        int version;
        const char* code;
        // The id belongs to the code and the version together: SA gives 2 in version 1 but 243 in
        // version 2.
        int id;
    } const cases[] = {{1, "SA", 2}, {2, "SA", 243}, {3, "DAK-Z", 430}};
    for (const Case& c : cases) {
        ExchangeProject project;
        frmKuerzelSelectorS2006 picker;
        // Queued before Edit for the same reason as in the preset test: the click ends the modal
        // dialog.
        QTimer::singleShot(0, &picker, [&] { picker.cmdOK->click(); });
        EXPECT_EQ(picker.Edit(QLatin1String(c.code), 6000, 3000, c.version), c.id) << c.version;
    }
}

TEST(ExportDialog, ListsFormatAndTheChoices)
{
    ExchangeProject project;
    frmIsybau2006Export dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export von ISYBAU Zustandsdaten"));
    ASSERT_EQ(dialog.Liegenschaft->count(), 2);
    EXPECT_EQ(dialog.Liegenschaft->currentText(), QStringLiteral("Kaserne Nord"));
    EXPECT_EQ(dialog.Untersuchung->count(), 2);
    EXPECT_EQ(dialog.Untersuchung->currentText(), QStringLiteral("U2006"));
    EXPECT_EQ(dialog.cmdFormat->currentText(), QStringLiteral("2006-10"));

    dialog.Liegenschaft->setEditText(QStringLiteral("Depot")); // a prefix changes nothing
    EXPECT_EQ(dialog.Untersuchung->count(), 2);
    dialog.Liegenschaft->setEditText(QStringLiteral("Depot Süd"));
    // The full name of a property narrows the list of inspections from two to one. "Depot" alone
    // matches no entry completely, so both stayed.
    EXPECT_EQ(dialog.Untersuchung->count(), 1);

    dialog.cmdFormat->setCurrentIndex(1);
    // Has to be set before OK, because an empty file name is refused with a message.
    dialog.Datei->setText(tempFile(QStringLiteral("out.xml")));
    dialog.OKButton->click();
    EXPECT_TRUE(dialog.mbStartExport);
    // The second entry of the format list, index 1, comes out as format 2.
    EXPECT_EQ(dialog.mIsyFormat, 2);
    EXPECT_EQ(dialog.mstrLiegenschaft, QStringLiteral("Depot Süd"));
    EXPECT_EQ(dialog.colUntersuchung, QStringList{QStringLiteral("U2006")});
    // No message also means that the folder of the file was accepted without the question about
    // creating it.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
}

TEST(ExportDialog, FileNameChecks)
{
    ExchangeProject project;
    {
        // Each dialog lives in its own block, but the message boxes belong to the project and are
        // shared, so the later blocks clear them first.
        frmIsybau2006Export dialog;
        dialog.show();
        dialog.OKButton->click();
        // A path ending in a slash names a folder and no file, which brings a different message
        // from the empty field before it.
        dialog.Datei->setText(tempFile(QStringLiteral("x")) + QLatin1Char('/'));
        dialog.OKButton->click();
        EXPECT_EQ(project.boxes().prompts(),
                  (QStringList{QStringLiteral("Sie müssen einen Dateinamen eingeben!"),
                               QStringLiteral("Sie müssen wenigstens eine Datei angeben!")}));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.mbStartExport);
    }
    const QString missing = tempFile(QStringLiteral("neu")); // one level below a folder that exists
    {
        project.boxes().clear();
        // The answer has to be scripted before the click that opens the box.
        project.boxes().script(forms::vbNo);
        frmIsybau2006Export dialog;
        dialog.show();
        dialog.Datei->setText(missing + QStringLiteral("/a.xml"));
        dialog.OKButton->click();
        ASSERT_EQ(project.boxes().calls().size(), 1);
        EXPECT_EQ(project.boxes().calls().at(0).prompt,
                  QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?"));
        // Answering No closes the dialog without an export, unlike the name checks above, which
        // keep it open.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_FALSE(dialog.mbStartExport);
        EXPECT_FALSE(QDir(missing).exists());
    }
    {
        project.boxes().clear();
        // This block has to come after the one with No: it creates the folder, and the question
        // appears only while the folder is missing.
        project.boxes().script(forms::vbYes);
        frmIsybau2006Export dialog;
        dialog.Datei->setText(missing + QStringLiteral("/a.xml"));
        dialog.OKButton->click();
        EXPECT_TRUE(QDir(missing).exists());
        EXPECT_TRUE(dialog.mbStartExport);
        EXPECT_EQ(dialog.mstrDatei, missing + QStringLiteral("/a.xml"));
    }
    {
        // Has to exist before the click on FileSelect, so that the script answers instead of a
        // real file dialog. Cancelling must leave the text already entered as it was.
        forms::FileDialogScript files;
        files.script(QString()); // cancelled
        frmIsybau2006Export dialog;
        dialog.Datei->setText(QStringLiteral("bleibt.xml"));
        dialog.FileSelect->click();
        EXPECT_EQ(dialog.Datei->text(), QStringLiteral("bleibt.xml"));
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests().at(0).options.title, QStringLiteral("ISYBAU Datei exportieren"));
    }
}

// Pictures of the dialogs for a look at them under a real X server (not run by ctest):
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_exchange --gtest_also_run_disabled_tests --gtest_filter=*Screenshots*
TEST(ExchangeDialogs, DISABLED_Screenshots)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    // The skip leaves the test here, before a project or window is made.
    if (dir.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    ExchangeProject project;
    auto shoot = [&](QWidget& w, const QString& name) {
        w.show();
        w.raise();
        // Twenty rounds of 20 ms give the window about 400 ms to appear. Events are handled
        // between the short sleeps, as one long sleep would keep the window from painting.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(20);
        }
        // Takes the whole screen, window frames included, while grab below renders just the
        // widget. The prefix "grab-" keeps the second picture from overwriting the first.
        QProcess::execute(QStringLiteral("import"),
                          {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + name});
        w.grab().save(dir + QStringLiteral("/grab-") + name);
    };
    frmIsybau2006Export exportDialog;
    exportDialog.move(40, 40);
    shoot(exportDialog, QStringLiteral("export-dialog.png"));
    // Hidden so that it doesn't show up in the next picture of the whole screen.
    exportDialog.hide();

    frmKuerzelSelectorH2006 sections;
    sections.Load(QStringLiteral("BAB-B-A"));
    sections.Place(6000, 3000);
    shoot(sections, QStringLiteral("picker-sections.png"));
    // The same window again, now with the hint for a code that doesn't exist.
    sections.cmbKuerzel->setEditText(QStringLiteral("XYZ"));
    shoot(sections, QStringLiteral("picker-unknown.png"));
    sections.hide();

    frmKuerzelSelectorS2006 manholes;
    // Edit takes the version as an argument. Load is called directly here, so the version is set
    // before the code is looked up.
    manholes.setVersion(2);
    manholes.Load(QStringLiteral("SA"));
    manholes.Place(6000, 3000);
    shoot(manholes, QStringLiteral("picker-manholes-2001.png"));
}
