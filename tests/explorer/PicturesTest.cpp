// Pictures of the explorer tree on the sample project and of the selection window, for a look at
// them under a real X server (not run by ctest):
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_explorer --gtest_also_run_disabled_tests --gtest_filter=*Pictures*
#include "ExplorerTestSupport.h"

#include "core/data/DE.h"
#include "explorer/frmAuswahl.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

void shoot(QWidget& w, const QString& dir, const QString& name)
{
    w.show();
    w.raise();
    settle();
    QProcess::execute(QStringLiteral("import"),
                      {QStringLiteral("-window"), QStringLiteral("root"), dir + QLatin1Char('/') + name});
}

} // namespace

TEST(ExplorerPictures, DISABLED_TreeOfTheSampleProject)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    projtest::ProjectScope scope(projtest::FromProgramFile(), QStringLiteral("Beispiel/Beispiel.fq7"));
    QWidget host;
    host.setWindowTitle(QStringLiteral("Explorer"));
    auto* layout = new QHBoxLayout(&host);
    auto* tree = new QTreeWidget(&host);
    layout->addWidget(tree);
    host.resize(420, 640);
    host.move(20, 20);
    extest::RecordingHost recorder;
    TreeManager manager(tree, &recorder);
    manager.InitRoot();
    // open the first property, its first survey and that survey's groups with their first run
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root->childCount() > 0) {
        QTreeWidgetItem* property = root->child(0);
        manager.ExpandNode(property, false, false);
        if (property->childCount() > 0) {
            QTreeWidgetItem* survey = property->child(0);
            manager.ExpandChildNodes(survey);
            QTreeWidgetItem* sections = survey->child(0);
            if (sections && sections->childCount() > 0)
                manager.ExpandNode(sections->child(0), false, false);
            if (sections && sections->childCount() > 0)
                tree->setCurrentItem(sections->child(0));
        }
    }
    shoot(host, dir, QStringLiteral("tree.png"));

    // the context menu of a section run
    QTreeWidgetItem* run = tree->currentItem();
    if (run) {
        const QRect r = tree->visualItemRect(run);
        manager.setPopupMenus(true);
        manager.NodeMenu(0, float(r.center().x()), float(r.center().y()));
        settle();
        QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                     dir + QStringLiteral("/tree-menu.png")});
        manager.mnuPopTree()->hide();
    }

    // the selection window on the project's first selection, with the sections of its first survey
    projtest::execute(
        QStringLiteral("INSERT INTO Auswahl (ID, Name, Bemerkung) VALUES (990, 'Kanalnetz Nord', "
                       "'Haltungen der ersten Untersuchung') "));
    projtest::execute(
        QStringLiteral("INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) SELECT 990, ID FROM UHaltung "
                       "WHERE UntersuchungID = (SELECT MIN(ID) FROM Untersuchung)"));
    DE::instance().recordset(QStringLiteral("rsAuswahl"))->requery();
    frmAuswahl window;
    window.move(460, 20);
    window.SetAuswahl(990);
    window.SetHaltungList();
    shoot(window, dir, QStringLiteral("selection-window.png"));
    window.close();
    DialogManager::release();
}
