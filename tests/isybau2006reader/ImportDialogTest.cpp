// The two import dialogs of ISYBAU 2006/2013 files over files the writer wrote: the collectives
// and orders listed, the values handed to the import, a path typed after the pre-read read again,
// the survey box's prompt that is no name, a file without master-data collectives, and a file the
// validator refuses, told with its findings.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "writers/Isybau2006Writer.h"

#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

QString written(const QString& folder, int32_t format)
{
    const QString path = QDir(testenv::makeTempSubdir(folder)).filePath(QStringLiteral("export.xml"));
    Isybau2006Writer writer;
    EXPECT_EQ(
        writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, format),
        0);
    return path;
}

void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// The fixture of every element, with replacements (patterns), as a new file.
QString fixtureVariant(const QString& folder, const QList<QPair<QString, QString>>& replace)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand_alle.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    for (const auto& [from, to] : replace)
        text.replace(QRegularExpression(from), to);
    const QString path = QDir(testenv::makeTempSubdir(folder)).filePath(QStringLiteral("zustand.xml"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// A file with an element the format does not know, and one without any classification.
QString brokenFile(const QString& folder)
{
    return fixtureVariant(
        folder, {{QStringLiteral("<Station>3</Station>"), QStringLiteral("<Statoin>3</Statoin>")},
                 {QStringLiteral("<Fotonummer>F-1</Fotonummer>"), QStringLiteral("<Fotonr>F-1</Fotonr>")}});
}
QString unclassifiedFile(const QString& folder)
{
    return fixtureVariant(folder,
                          {{QStringLiteral("<Klassifizierung>(.|\\n)*?</Klassifizierung>"), QString()}});
}

} // namespace

// A file the validator refuses: the message box says why, finding by finding with line and column;
// the file box is emptied and nothing is listed. A file of inspection data without classification
// is read.
TEST(ZustandImportDialog, ARefusedFileIsToldWithTheValidatorsFindings)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    frmIsybau2006ZustandImport dialog;
    const QString broken = brokenFile(QStringLiteral("refused"));
    dialog.Datei->setText(broken);
    dialog.ReadFile(broken);
    EXPECT_TRUE(dialog.Datei->text().isEmpty());
    EXPECT_EQ(dialog.cmbZustandkollektive->count(), 0);
    ASSERT_EQ(project.boxes().calls().size(), 1);
    const forms::MsgBoxRecorder::Call& box = project.boxes().calls().at(0);
    EXPECT_EQ(box.buttons, forms::vbCritical);
    const QStringList lines = box.prompt.split(QStringLiteral("\r\n"));
    const QRegularExpression statoin(QStringLiteral(
        "^Zeile \\d+, Spalte \\d+: Das Element 'Statoin' ist an dieser Stelle nicht zulässig"));
    const QRegularExpression fotonr(
        QStringLiteral("^Zeile \\d+, Spalte \\d+: Das Element 'Fotonr' ist an dieser Stelle nicht zulässig"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return statoin.match(l).hasMatch();
    })) << box.prompt.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return fotonr.match(l).hasMatch();
    })) << box.prompt.toStdString();

    project.boxes().clear();
    const QString unclassified = unclassifiedFile(QStringLiteral("unclassified"));
    dialog.Datei->setText(unclassified);
    dialog.ReadFile(unclassified);
    EXPECT_TRUE(project.boxes().calls().isEmpty())
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.Datei->text(), unclassified);
    EXPECT_EQ(dialog.cmbZustandkollektive->count(), 1);
}

TEST(ZustandImportDialog, ListsTheFileAndHandsOverTheChoice)
{
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    const QString file2006 = written(QStringLiteral("d1"), 1);
    frmIsybau2006ZustandImport dialog;
    {
        forms::FileDialogScript files;
        files.script(file2006);
        dialog.FileSelect_Click();
    }
    EXPECT_EQ(dialog.Datei->text(), file2006);
    EXPECT_EQ(dialog.txtFormat->text(), QStringLiteral("2006-10"));
    ASSERT_EQ(dialog.cmbZustandkollektive->count(), 1)
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    choose(dialog.cmbZustandkollektive, 0);
    EXPECT_EQ(dialog.Liegenschaft->currentText(), QStringLiteral("Kaserne Nord"));
    ASSERT_GE(dialog.cmbAuftraege->count(), 1);
    choose(dialog.cmbAuftraege, 0);
    EXPECT_EQ(dialog.txtKodierung->text(), QStringLiteral("DIN EN 13508-2"));
    const QString order = dialog.cmbAuftraege->currentText();
    EXPECT_EQ(dialog.Untersuchung->currentText(), order);
    dialog.Typ->setCurrentIndex(1);
    dialog.OKButton_Click();
    EXPECT_TRUE(dialog.mbStartImport);
    EXPECT_EQ(dialog.mstrDatei, file2006);
    EXPECT_EQ(dialog.mstrZustKoll, dialog.cmbZustandkollektive->currentText());
    EXPECT_EQ(dialog.mstrAuftrag, order);
    EXPECT_EQ(dialog.mstrLiegenschaft, QStringLiteral("Kaserne Nord"));
    EXPECT_EQ(dialog.miTyp, 1);
}

TEST(ZustandImportDialog, APathTypedAfterThePreReadIsReadAgain)
{
    // The exchange fixture with the values the format 2013-02 needs (the second file is of 2013-02).
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql"),
                                    QStringLiteral("exchange/project-2013.sql"),
                                    QStringLiteral("exchange/project-days.sql")});
    frmIsybau2006ZustandImport dialog;
    dialog.ReadFile(written(QStringLiteral("d2"), 1));
    dialog.Datei->setText(written(QStringLiteral("d2"), 1));
    ASSERT_EQ(dialog.cmbZustandkollektive->count(), 1);
    choose(dialog.cmbZustandkollektive, 0);
    choose(dialog.cmbAuftraege, 0);
    // Another file typed into the box: OK reads it and imports nothing yet.
    const QString other = written(QStringLiteral("d3"), 2);
    dialog.Datei->setText(other);
    dialog.OKButton_Click();
    EXPECT_FALSE(dialog.mbStartImport);
    EXPECT_EQ(dialog.txtFormat->text(), QStringLiteral("2013-02"));
    EXPECT_EQ(dialog.cmbAuftraege->count(), 0);
}

TEST(ZustandImportDialog, TheNewSurveyPromptIsNoName)
{
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    frmIsybau2006ZustandImport dialog;
    const QString file = written(QStringLiteral("d4"), 1);
    dialog.Datei->setText(file);
    dialog.ReadFile(file);
    choose(dialog.cmbZustandkollektive, 0);
    choose(dialog.cmbAuftraege, 0);
    dialog.Liegenschaft->setEditText(QStringLiteral("Neue Liegenschaft"));
    EXPECT_TRUE(dialog.Untersuchung->currentText().isEmpty());
    EXPECT_EQ(dialog.Untersuchung->lineEdit()->placeholderText(), QStringLiteral("<neue Untersuchung>"));
    for (const QString& text : {QString(), QStringLiteral("<neue Untersuchung>")}) {
        project.boxes().clear();
        dialog.Untersuchung->setEditText(text);
        dialog.OKButton_Click();
        EXPECT_FALSE(dialog.mbStartImport);
        EXPECT_EQ(project.boxes().prompts(),
                  QStringList{QStringLiteral("Es muß eine Untersuchungsbezeichnung angegeben werden.")});
    }
}

TEST(StammImportDialog, AFileWithoutMasterDataCollectivesIsSaidSo)
{
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    frmIsybau2006StammImport dialog;
    const QString file = written(QStringLiteral("d5"), 1);
    dialog.Datei->setText(file);
    dialog.ReadFile(file);
    EXPECT_EQ(dialog.cmbStammkollektive->count(), 0);
    EXPECT_TRUE(
        project.boxes().prompts().contains(QStringLiteral("Die Datei enthält keine (gültigen) Kollektive!")));
    EXPECT_EQ(dialog.Typ->count(), 2);
    dialog.OKButton_Click();
    EXPECT_FALSE(dialog.mbStartImport);
}

// Pictures of both dialogs with a file read, for a look at their layout: only when FQ_SHOTS_DIR
// names a folder.
TEST(ImportDialogs, Pictures)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR is not set";
    projtest::ProjectScope project(
        {QStringLiteral("exchange/project.sql"), QStringLiteral("exchange/project-days.sql")});
    const QString file = written(QStringLiteral("shot"), 1);
    frmIsybau2006ZustandImport zustand;
    zustand.Datei->setText(file);
    zustand.ReadFile(file);
    choose(zustand.cmbZustandkollektive, 0);
    choose(zustand.cmbAuftraege, 0);
    zustand.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(zustand.grab().save(QDir(folder).filePath(QStringLiteral("zustandsdaten-import.png"))));
    frmIsybau2006StammImport stamm;
    stamm.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(stamm.grab().save(QDir(folder).filePath(QStringLiteral("stammdaten-import.png"))));
}

// Pictures under a real X server of the condition-data dialog refusing a file with its findings in
// the message box, and of the dialog with an unclassified file read: only when FQ_SHOTS_DIR names a
// folder.
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_isybau2006reader
//       --gtest_filter=ImportDialogs.PicturesOfARefusedAndAnUnclassifiedFile
TEST(ImportDialogs, PicturesOfARefusedAndAnUnclassifiedFile)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR is not set";
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    const auto settle = [] {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    };
    frmIsybau2006ZustandImport dialog;
    dialog.resize(640, 560);
    dialog.show();
    settle();
    // The message box as the user sees it: the service shows a real one while no handler answers.
    forms::MsgBoxHandler* recorder = forms::setMsgBoxHandler(nullptr);
    bool shot = false;
    QTimer::singleShot(400, [&] {
        settle();
        shot = QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(QStringLiteral("import-2006-abgewiesen.png")));
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    const QString broken = brokenFile(QStringLiteral("shot-refused"));
    dialog.Datei->setText(broken);
    dialog.ReadFile(broken);
    forms::setMsgBoxHandler(recorder);
    EXPECT_TRUE(shot);

    const QString unclassified = unclassifiedFile(QStringLiteral("shot-unclassified"));
    dialog.Datei->setText(unclassified);
    dialog.ReadFile(unclassified);
    ASSERT_EQ(dialog.cmbZustandkollektive->count(), 1);
    choose(dialog.cmbZustandkollektive, 0);
    choose(dialog.cmbAuftraege, 0);
    settle();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(QStringLiteral("import-2006-ohne-klassifizierung.png"))));
}
