// Pictures of every dialog and settings tab, for a look at their layout: written as PNG files into
// the folder FQ_SHOTS_DIR names (run under a real display, for example xvfb-run with the xcb
// platform); skipped without it.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "masterdialogs/frmEinstellungen.h"
#include "masterdialogs/frmLiegenschaft.h"
#include "masterdialogs/frmProjekt.h"
#include "masterdialogs/frmUntersuchung.h"

#include "core/app/GlobalVars.h"

#include "com/ClassTable.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Opens the dialogs on fixed rows of the fixture, switches through their tabs and takes a picture
// after each switch. The pictures are not compared with anything here; they are for the eye.
// Dialogs in their own blocks are destroyed before the next one opens, while the settings dialog
// stays to the end because its nested tabs are visited after the outer ones.
void shoot(QWidget& window, const QString& name)
{
    testenv::shoot(window, name + QStringLiteral(".png"));
}

} // namespace

TEST(Screenshots, EveryDialogAndSettingsTab)
{
    // True for an unset and for an empty variable. The skip leaves the test before a project is
    // opened.
    if (qEnvironmentVariableIsEmpty("FQ_SHOTS_DIR"))
        GTEST_SKIP() << "FQ_SHOTS_DIR is not set";
    projtest::ProjectScope project({QStringLiteral("masterdialogs/project.sql")});
    {
        frmLiegenschaft dialog;
        dialog.ShowById(1, QString(), 0);
        shoot(dialog, QStringLiteral("frmLiegenschaft-Allgemein"));
        dialog.sstab->setCurrentIndex(1);
        shoot(dialog, QStringLiteral("frmLiegenschaft-Bewertung"));
    }
    {
        frmUntersuchung dialog;
        dialog.ShowById(10, QString(), 0);
        shoot(dialog, QStringLiteral("frmUntersuchung-gesperrt"));
        dialog.ShowById(11, QString(), 0);
        shoot(dialog, QStringLiteral("frmUntersuchung-2006"));
    }
    {
        frmProjekt dialog;
        shoot(dialog, QStringLiteral("frmProjekt"));
    }
    // The report tab as it shows with the report component present.
    com::ClassTable::instance().registerClass(QString::fromLatin1(frmEinstellungen::ReportClassId), QString(),
                                              QStringLiteral("CFQReport"),
                                              [] { return std::make_unique<QObject>(); });
    frmEinstellungen dialog(*GlobalVars::instance().mEinstellungen);
    com::ClassTable::instance().unregisterClass(QString::fromLatin1(frmEinstellungen::ReportClassId));
    // These names go into the file names and must follow the order of the tabs: index 2 gives
    // frmEinstellungen-2-Haltungsgrafik.
    const char* tabs[] = {"Allgemein", "Dateneingabe", "Haltungsgrafik", "Berichte", "Fehler", "Pruefungen"};
    for (int i = 0; i < 6; ++i) {
        dialog.SSTab1->setCurrentIndex(i);
        shoot(dialog, QStringLiteral("frmEinstellungen-%1-%2").arg(i).arg(QLatin1String(tabs[i])));
    }
    // The loop ended on tab 5, so the page holding the nested tabs has to be brought back first.
    dialog.SSTab1->setCurrentIndex(2);
    const char* graphicTabs[] = {"Allgemein", "Kopfzeile", "Datenkopf", "Grafik", "Fusszeile"};
    // Starts at 1, so the first name just keeps the list in step with the tab index: 1 is
    // Kopfzeile.
    for (int i = 1; i < 5; ++i) {
        dialog.sstabHaltungsgrafik->setCurrentIndex(i);
        shoot(dialog,
              QStringLiteral("frmEinstellungen-2-Haltungsgrafik-%1").arg(QLatin1String(graphicTabs[i])));
    }
    dialog.SSTab1->setCurrentIndex(3);
    dialog.SSTab2->setCurrentIndex(1);
    shoot(dialog, QStringLiteral("frmEinstellungen-3-Berichte-Kopfzeile"));
}
