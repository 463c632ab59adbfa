// The two import dialogs of ISYBAU 2006/2013 files over files the writer wrote: the collectives
// and orders listed, the values handed to the import, a path typed after the pre-read read again,
// the survey box's prompt that is no name, and a file without master-data collectives.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "writers/Isybau2006Writer.h"

#include "forms/FileDialogs.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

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

} // namespace

TEST(ZustandImportDialog, ListsTheFileAndHandsOverTheChoice)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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

// Pictures of both dialogs with a file read, for a look at their layout: only when FQ_SHOT_DIR
// names a folder.
TEST(ImportDialogs, Pictures)
{
    const QString folder = qEnvironmentVariable("FQ_SHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SHOT_DIR is not set";
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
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
