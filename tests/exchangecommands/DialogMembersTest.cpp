// The dialog members of Import and Export through Dispatch: a cancelled dialog returns 0 with no
// message and no error list (the import members but the network master file's rebuild the tree);
// a run that returns 0 says "... fehlerfrei durchgeführt"; any other import result, -1 included,
// opens the error list; a failed export opens the error list and never says it went well.
#include "CommandsTestSupport.h"

#include "commands/Export.h"
#include "commands/frmIsybau96Export.h"
#include "commands/frmIsybau96Import.h"
#include "commands/frmIsybauZfImport.h"
#include "commands/Import.h"
#include "controls/FqControls.h"

#include "dialogs/frmIsybau2006Export.h"
#include "errors/ErrorFormManager.h"

#include "com/Dispatch.h"
#include "forms/FileDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace cmdtest;

namespace {

struct CancelCase {
    const char* member;
    bool import;
    int treeRebuilds;
};

// How a case shows in the test list: as the member called and whether it imports or exports.
void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << (c.import ? "Import." : "Export.") << c.member;
}

class CancelledDialog : public CommandsProject, public ::testing::WithParamInterface<CancelCase> {};

} // namespace

TEST_P(CancelledDialog, ReturnsZeroAndReportsNothing)
{
    const CancelCase& c = GetParam();
    // Whatever dialog it is: closed without OK.
    whenModal([](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) {
            dialog->reject();
            return true;
        }
        return false;
    });
    Import import;
    Export exporter;
    QObject* target = c.import ? static_cast<QObject*>(&import) : &exporter;
    EXPECT_EQ(com::Dispatch(target).call(QString::fromLatin1(c.member)).toInt(), 0);
    EXPECT_TRUE(boxes().calls().isEmpty()) << boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(errorListShown());
    EXPECT_EQ(m_services.tree->initRoot, c.treeRebuilds);
}

INSTANTIATE_TEST_SUITE_P(
    Members, CancelledDialog,
    ::testing::Values(CancelCase{"IsybauZfDialog", true, 1}, CancelCase{"Isybau96Dialog", true, 1},
                      CancelCase{"IsyBau01HDialog", true, 1}, CancelCase{"IsyBau96SDialog", true, 1},
                      CancelCase{"IsyBau01SDialog", true, 1}, CancelCase{"IsyBauKDialog", true, 0},
                      CancelCase{"Isybau2006ZustDialog", true, 1}, CancelCase{"Isybau2006StDialog", true, 1},
                      CancelCase{"Isybau96Dialog", false, 0}, CancelCase{"Isybau01Dialog", false, 0},
                      CancelCase{"IsyBau96SDialog", false, 0}, CancelCase{"IsyBau01SDialog", false, 0},
                      CancelCase{"Isybau2006Dialog", false, 0}),
    [](const auto& info) {
        return std::string(info.param.import ? "Import_" : "Export_") + info.param.member;
    });

TEST_F(CommandsProject, AnImportWithoutProblemsSaysSoAndRebuildsTheTree)
{
    OnDialog<frmIsybau96Import> fill([](frmIsybau96Import& d) {
        d.Datei->setText(fixture(QString::fromLatin1(kH96)));
        d.Liegenschaft->setEditText(QStringLiteral("Kaserne"));
        d.Untersuchung->setEditText(QStringLiteral("U2003"));
        d.OKButton->click();
    });
    Import import;
    EXPECT_EQ(com::Dispatch(&import).call(QStringLiteral("Isybau96Dialog")).toInt(), 0);
    EXPECT_TRUE(fill.seen());
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls().at(0).prompt, QStringLiteral("Import fehlerfrei durchgeführt"));
    EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Info"));
    EXPECT_FALSE(errorListShown());
    EXPECT_EQ(m_services.tree->initRoot, 1);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung")).toInt(), 3);
}

// The ZF file is gone by the time of the import: the read fails as a whole, its reason is logged,
// and the error list opens on what was logged since the start (no success message).
TEST_F(CommandsProject, AnImportThatFailsAsAWholeOpensTheErrorList)
{
    registerFqControls(); // the rows of the error list
    importSections();
    const QString path = testenv::makeTempSubdir(QStringLiteral("zf-gone")) + QStringLiteral("/zf.xml");
    ASSERT_TRUE(QFile::copy(fixture(QString::fromLatin1(kZf)), path));
    forms::FileDialogScript files;
    files.script(path);
    OnDialog<frmIsybauZfImport> fill([path](frmIsybauZfImport& d) {
        d.FileSelect->click();
        d.cmbUntersDatei->setCurrentIndex(0);
        QFile::remove(path);
        d.OKButton->click();
    });
    Import import;
    EXPECT_EQ(com::Dispatch(&import).call(QStringLiteral("IsybauZfDialog")).toInt(), -1);
    EXPECT_TRUE(fill.seen());
    EXPECT_TRUE(boxes().calls().isEmpty()) << boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errorListShown());
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung "
                                              "LIKE 'Validierung fehlgeschlagen%'"))
                  .toInt(),
              1);
    EXPECT_EQ(m_services.tree->initRoot, 1);
    ErrorFormManager::instance().DeleteForm();
}

namespace {

// The section export dialog with its first survey ticked and the file given.
void exportTo(frmIsybau96Export& d, const QString& path)
{
    d.Datei->setText(path);
    ASSERT_GT(d.Untersuchung->count(), 0);
    d.Untersuchung->item(0)->setCheckState(Qt::Checked);
    d.OKButton->click();
}

} // namespace

TEST_F(CommandsProject, AnExportSaysItWentWellOnlyAfterItDid)
{
    importSections();
    const QString folder = testenv::makeTempSubdir(QStringLiteral("export-member"));
    // 0: the success message.
    {
        OnDialog<frmIsybau96Export> fill(
            [&](frmIsybau96Export& d) { exportTo(d, folder + QStringLiteral("/ok.h")); });
        Export exporter;
        EXPECT_EQ(com::Dispatch(&exporter).call(QStringLiteral("Isybau96Dialog")).toInt(), 0);
        ASSERT_EQ(boxes().calls().size(), 1);
        EXPECT_EQ(boxes().calls().at(0).prompt, QStringLiteral("Export fehlerfrei durchgeführt"));
        EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Info"));
        EXPECT_FALSE(errorListShown());
    }
    boxes().clear();
    // The target is a folder, so the file cannot be written: the error list, no success message.
    {
        QDir(folder).mkdir(QStringLiteral("ordner"));
        OnDialog<frmIsybau96Export> fill(
            [&](frmIsybau96Export& d) { exportTo(d, folder + QStringLiteral("/ordner")); });
        Export exporter;
        EXPECT_GT(com::Dispatch(&exporter).call(QStringLiteral("Isybau96Dialog")).toInt(), 0);
        EXPECT_FALSE(boxes().prompts().contains(QStringLiteral("Export fehlerfrei durchgeführt")));
        EXPECT_TRUE(errorListShown());
        ErrorFormManager::instance().DeleteForm();
    }
    EXPECT_EQ(m_services.tree->initRoot, 0);
}

// A folder was made on request, then OK was refused and the window closed: no export starts, and
// none with an empty file name.
TEST_F(CommandsProject, AnExportDialogClosedAfterMakingTheFolderExportsNothing)
{
    importSections();
    const QString folder = testenv::makeTempSubdir(QStringLiteral("export-closed")) + QStringLiteral("/neu");
    boxes().script({forms::vbYes});
    OnDialog<frmIsybau96Export> fill([&](frmIsybau96Export& d) {
        d.Datei->setText(folder + QStringLiteral("/x.h"));
        d.OKButton->click(); // folder made; no survey ticked: refused, the dialog stays open
        EXPECT_TRUE(d.isVisible());
        d.close();
    });
    Export exporter;
    EXPECT_EQ(com::Dispatch(&exporter).call(QStringLiteral("Isybau96Dialog")).toInt(), 0);
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(
        boxes().prompts(),
        (QStringList{QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?"),
                     QStringLiteral("Wählen Sie bitte mindestens einen Eintrag aus der Liste!")}));
    EXPECT_FALSE(errorListShown());
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(), 0);
}
