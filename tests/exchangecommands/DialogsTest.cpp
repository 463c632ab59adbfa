// The dialogs offscreen: the property read from the header of a file, the refusal to mix the
// versions in one survey, the checks of an export's file name and folder, the survey list of a
// typed property name, the ZF file's surveys, and the network master file's property. Screenshots
// of every dialog go to the test's folder (FQ_SHOTS_DIR, when set, receives copies).
#include "CommandsTestSupport.h"

#include "commands/frmIsybau96Export.h"
#include "commands/frmIsybau96Import.h"
#include "commands/frmIsybauKImport.h"
#include "commands/frmIsybauZfImport.h"

#include "forms/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace cmdtest;

namespace {

// Renders the window offscreen and saves it as a PNG named after the dialog. When FQ_SHOTS_DIR is
// set, the picture goes there instead of the temporary folder. The default argument is evaluated
// either way, so the temporary folder is made even when it goes unused.
void shoot(QWidget& w, const QString& name)
{
    w.show();
    // grab() needs a window that has been laid out and painted; qWait runs the event loop for 50
    // ms so that the pending show and paint events are handled first.
    QTest::qWait(50);
    const QString dir =
        qEnvironmentVariable("FQ_SHOTS_DIR", testenv::makeTempSubdir(QStringLiteral("shots")));
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Takes the texts in row order and ignores check marks, so comparing the result with a QStringList
// tests order and completeness at once.
QStringList surveys(const QListWidget* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return names;
}

} // namespace

TEST_F(CommandsProject, TheHeaderOfTheFileFillsThePropertyBox)
{
    const struct {
        const char* name;
        bool manhole;
        const char* file;
    } cases[] = {
        {"section file", false, "exchangecommands/h96_kaserne1.txt"},
        {"manhole file", true, "exchangecommands/s96_kaserne1.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manhole dialog derives from the section dialog, so one base pointer serves both
        // cases and the same steps run on either.
        std::unique_ptr<frmIsybau96Import> d =
            c.manhole ? std::make_unique<frmIsybau96SImport>() : std::make_unique<frmIsybau96Import>();
        d->Datei->setText(fixture(QString::fromLatin1(c.file)));
        // setText moves no focus, so the handler is called directly; it is the step that reads the
        // file's header and fills Liegenschaft.
        d->Datei_LostFocus();
        EXPECT_EQ(d->Liegenschaft->currentText(), QStringLiteral("KASERNE1"));
        shoot(*d, c.manhole ? QStringLiteral("frmIsybau96SImport") : QStringLiteral("frmIsybau96Import"));
    }
    // The recorder is not cleared between the cases, so this one check after the loop covers both
    // dialogs.
    EXPECT_TRUE(boxes().calls().isEmpty()) << boxes().prompts().join(QLatin1Char('|')).toStdString();
}

TEST_F(CommandsProject, AMissingFileIsReportedWhenTheFileBoxIsLeft)
{
    frmIsybau96Import d;
    d.Datei->setText(testenv::tempDir() + QStringLiteral("/fehlt.h"));
    d.Datei_LostFocus();
    EXPECT_EQ(boxes().prompts(),
              QStringList{QStringLiteral(
                  "Die angegebene Datei existiert nicht!\r\nBitte überprüfen Sie ihre Eingabe!")});
    // Besides the message, the handler empties the box, so the wrong path does not stay behind as
    // input.
    EXPECT_TRUE(d.Datei->text().isEmpty());
}

// The refusal depends on the version a survey already holds, not on the kind of data. U2003 holds
// only ISYBAU 96 sections, yet 2001 manholes are refused there just as 2001 sections are. The same
// 2001 sections are accepted for U2010, which holds nothing yet.
TEST_F(CommandsProject, DataOfTheTwoVersionsAreNotMixedInOneSurvey)
{
    importSections(); // ISYBAU 96 into Kaserne / U2003
    const struct {
        const char* name;
        bool manhole;
        const char* version;
        const char* survey;
        bool refused;
    } cases[] = {
        {"2001 sections into the 96 survey", false, "01", "U2003", true},
        {"2001 manholes into the 96 survey", true, "01", "U2003", true},
        {"96 sections into the 96 survey", false, "96", "U2003", false},
        {"2001 sections into a new survey", false, "01", "U2010", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompts are compared as a whole list, so a message left from the case before would
        // fail the next one.
        boxes().clear();
        std::unique_ptr<frmIsybau96Import> d =
            c.manhole ? std::make_unique<frmIsybau96SImport>() : std::make_unique<frmIsybau96Import>();
        d->setImportVersion(QString::fromLatin1(c.version));
        d->Liegenschaft->setEditText(QStringLiteral("Kaserne"));
        d->Untersuchung->setEditText(QString::fromLatin1(c.survey));
        // Datei is left empty in all four cases, so the outcome rests on version, property and
        // survey alone.
        d->OKButton->click();
        EXPECT_EQ(d->mbStartImport, !c.refused);
        EXPECT_EQ(boxes().prompts(),
                  c.refused
                      ? QStringList{QStringLiteral("Sie können Daten der Version 0196 und Daten der Version "
                                                   "0601 nicht gemeinsam in einer Untersuchung ablegen!")}
                      : QStringList{});
    }
}

TEST_F(CommandsProject, TheImportVersionSetsCaptionAndHelpAndRefusesOtherTexts)
{
    frmIsybau96Import d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import einer ISYBAU '96 H Datei"));
    d.setImportVersion(QStringLiteral("01"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Import einer ISYBAU '01 H Datei"));
    EXPECT_EQ(d.HelpContextID(), 2115);
    d.setImportVersion(QStringLiteral("2001"));
    // "2001" is not a known version text, and the refused call leaves the dialog as it was: 2 is
    // the number that "01" set above.
    EXPECT_EQ(d.Version(), 2);
    // A list of exactly one prompt also shows that the valid call with "01" raised no message.
    EXPECT_EQ(boxes().prompts(), QStringList{QStringLiteral("Unbekannter Importtyp!")});
    frmIsybau96SImport s;
    EXPECT_EQ(s.ImportVersion(), QStringLiteral("96"));
    EXPECT_EQ(s.HelpContextID(), 2116);
}

TEST_F(CommandsProject, TheFileNameOfAnExportIsChecked)
{
    importSections();
    const QString base = testenv::makeTempSubdir(QStringLiteral("export-names"));
    const struct {
        const char* name;
        QString path;
        QStringList prompts;
        // 0 means that no question is expected and no answer is scripted; otherwise it is the
        // button the recorder presses for the user.
        int answer;
        bool started;
        // Looked at only in the cases with an answer. These use two different folders, neu1 and
        // neu2, so that making one cannot affect the other.
        bool folderMade;
    } cases[] = {
        {"no name", QString(), {QStringLiteral("Sie müssen einen Dateinamen eingeben!")}, 0, false, false},
        {"a folder only",
         base + QStringLiteral("/"),
         {QStringLiteral("Sie müssen wenigstens eine Datei angeben!")},
         0,
         false,
         false},
        {"a missing folder, not made",
         base + QStringLiteral("/neu1/x.h"),
         {QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?")},
         forms::vbNo,
         false,
         false},
        {"a missing folder, made",
         base + QStringLiteral("/neu2/x.h"),
         {QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?")},
         forms::vbYes,
         true,
         true},
        {"a file in an existing folder", base + QStringLiteral("/x.h"), {}, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes().clear();
        if (c.answer)
            boxes().script(c.answer);
        // A fresh dialog for each case, so mbStartExport can only come from this case's click.
        frmIsybau96Export d;
        d.show();
        d.Datei->setText(c.path);
        ASSERT_EQ(surveys(d.Untersuchung), QStringList{QStringLiteral("U2003")});
        // Without a checked survey OK would be refused for that reason, and the file name checks
        // could not be told apart from it.
        d.Untersuchung->item(0)->setCheckState(Qt::Checked);
        d.OKButton->click();
        EXPECT_EQ(boxes().prompts(), c.prompts);
        EXPECT_EQ(d.mbStartExport, c.started);
        if (c.started) {
            EXPECT_EQ(d.mstrDatei, c.path);
            EXPECT_EQ(d.colUntersuchung, QStringList{QStringLiteral("U2003")});
            EXPECT_EQ(d.mstrLiegenschaft, QStringLiteral("Kaserne"));
        }
        if (c.answer) {
            // dir() is the folder that holds the file: for neu1/x.h, answered with No, neu1 must
            // still be missing; for neu2/x.h, answered with Yes, neu2 must exist.
            EXPECT_EQ(QFileInfo(c.path).dir().exists(), c.folderMade);
        }
    }
}

TEST_F(CommandsProject, APropertyTypedThatMatchesNoneEmptiesTheSurveyList)
{
    importSections();
    for (const bool manhole : {false, true}) {
        SCOPED_TRACE(manhole ? "manhole dialog" : "section dialog");
        boxes().clear();
        std::unique_ptr<frmIsybau96Export> d =
            manhole ? std::make_unique<frmIsybau96SExport>() : std::make_unique<frmIsybau96Export>();
        d->show();
        ASSERT_EQ(surveys(d->Untersuchung), QStringList{QStringLiteral("U2003")});
        // Checked before the property changes, so the test shows that an earlier choice goes with
        // the list and cannot start an export under a property that does not match.
        d->Untersuchung->item(0)->setCheckState(Qt::Checked);
        d->Liegenschaft->setEditText(QStringLiteral("Kaserne Süd"));
        EXPECT_EQ(surveys(d->Untersuchung), QStringList{});
        // A usable file name leaves the missing survey as the one thing OK can complain about.
        d->Datei->setText(testenv::makeTempSubdir(QStringLiteral("typed")) + QStringLiteral("/x.h"));
        d->OKButton->click();
        EXPECT_FALSE(d->mbStartExport);
        EXPECT_EQ(boxes().prompts(),
                  QStringList{QStringLiteral("Wählen Sie bitte mindestens einen Eintrag aus der Liste!")});
        // Typing the name of the property again lists its surveys again.
        d->Liegenschaft->setEditText(QStringLiteral("Kaserne"));
        EXPECT_EQ(surveys(d->Untersuchung), QStringList{QStringLiteral("U2003")});
        shoot(*d, manhole ? QStringLiteral("frmIsybau96SExport") : QStringLiteral("frmIsybau96Export"));
    }
}

TEST_F(CommandsProject, TheExportVersionDecidesCaptionAndSurveys)
{
    importSections();
    frmIsybau96Export d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export als ISYBAU '96 H Datei"));
    // The export dialog takes the version as a number; 2 is ISYBAU 01, as the import dialog's
    // Version() reports after "01".
    d.setImportVersion(2);
    d.show();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Export einer ISYBAU '01 H Datei"));
    EXPECT_EQ(d.HelpContextID(), 2121);
    EXPECT_EQ(surveys(d.Untersuchung), QStringList{}); // U2003 is of ISYBAU 96
}

TEST_F(CommandsProject, TheZfFileListsItsSurveysWithoutChoosingOne)
{
    importSections();
    // Answers the file dialog that FileSelect opens; it must be scripted before the click.
    forms::FileDialogScript files;
    files.script(fixture(QString::fromLatin1(kZf)));
    frmIsybauZfImport d;
    // Property and survey are already filled from the project before a file is chosen; they name
    // the target, while cmbUntersDatei names the survey inside the file.
    EXPECT_EQ(d.LiegenName(), QStringLiteral("Kaserne"));
    EXPECT_EQ(d.UnterName(), QStringLiteral("U2003"));
    d.FileSelect->click();
    ASSERT_EQ(d.cmbUntersDatei->count(), 1);
    EXPECT_EQ(d.cmbUntersDatei->itemText(0), QStringLiteral("ZF-Sys"));
    // Even a single entry is not preselected, so the first OK is refused until the user picks it.
    EXPECT_EQ(d.UntersNameInDatei(), QString());
    d.OKButton->click();
    EXPECT_FALSE(d.mbStartImport);
    EXPECT_EQ(boxes().prompts(),
              QStringList{QStringLiteral(
                  "Bitte geben Sie den aus der Datei zu importierenden Untersuchungsnamen an!")});
    d.cmbUntersDatei->setCurrentIndex(0);
    d.OKButton->click();
    EXPECT_TRUE(d.mbStartImport);
    shoot(d, QStringLiteral("frmIsybauZfImport"));
}

TEST_F(CommandsProject, TheNetworkMasterFileNamesItsPropertyAndItsSurveys)
{
    importSections();
    frmIsybauKImport d;
    d.Datei->setText(fixture(QStringLiteral("exchange/k96_basic.txt")));
    d.Datei_LostFocus();
    EXPECT_EQ(d.Liegenschaft->currentText(), QStringLiteral("Kaserne"));
    EXPECT_EQ(d.Untersuchung->currentText(), QStringLiteral("U2003"));
    // A QVariant that stays invalid until Check1 is clicked, so "never touched" can be told apart
    // from a chosen value; the click turns it into 1.
    EXPECT_FALSE(d.mbVerglSchaechte.isValid());
    d.Check1->click();
    EXPECT_EQ(d.mbVerglSchaechte.toInt(), 1);
    d.OKButton->click();
    EXPECT_TRUE(d.mbStartImport);
    // The target survey was never typed: it came from the file through Datei_LostFocus, and OK
    // passes it on to the member the caller reads.
    EXPECT_EQ(d.mstrUntersuchung, QStringLiteral("U2003"));
    EXPECT_TRUE(d.mbLeereFelder);
    EXPECT_TRUE(boxes().calls().isEmpty()) << boxes().prompts().join(QLatin1Char('|')).toStdString();
    shoot(d, QStringLiteral("frmIsybauKImport"));
}
