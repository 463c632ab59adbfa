// Pictures of the dialogs on the sample project, written only when FQ_SHOTS_DIR names a folder
// (run under a real display server, for instance xvfb-run with QT_QPA_PLATFORM=xcb).
#include "DialogFixture.h"
#include "TestEnv.h"

#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/frmUntersuchungstag.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "explorer/DialogManager.h"

#include "forms/Progress.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTest>

using namespace objdlgtest;

namespace {
void shoot(QWidget* w, const QString& name)
{
    testenv::shoot(*w, name);
}
} // namespace

class Screenshots : public DialogTest {};

TEST_F(Screenshots, SurveyDayAndSectionDialogsOnTheSampleProject)
{
    // The test skips before openSample, so an ordinary run starts no program for it. TearDown
    // still follows and has to cope with an m_program that was never set.
    if (qEnvironmentVariableIsEmpty("FQ_SHOTS_DIR"))
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    openSample(1);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, -1, true);
    auto* day =
        dynamic_cast<frmUntersuchungstag*>(DialogManager::instance().Form(DialogKind::Untersuchungstag));
    ASSERT_NE(day, nullptr);
    shoot(day, QStringLiteral("untersuchungstag.png"));
    // The day dialog is closed before the section dialog is shown, and its pointer is not used
    // after this.
    day->close();
    struct Shot {
        int section;
        const char* name;
    };
    for (const Shot& s : {Shot{1, "haltung-isybau96"}, Shot{5, "haltung-isybau2006"}}) {
        DialogManager::instance().Show(DialogKind::UHaltung, s.section, true, QString(),
                                       QStringLiteral("UHaltung"));
        auto* dlg = dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
        ASSERT_NE(dlg, nullptr);
        // The names follow the tab order of SSTab, with index 1 for the run "oben" and 2 for
        // "unten". Tab 1 of section 1 is saved as haltung-isybau96-oben.png; another tab order in
        // the dialog would put pictures under wrong names.
        const char* tabs[] = {"stammdaten", "oben", "unten", "bewertung"};
        for (int tab = 0; tab < 4; ++tab) {
            dlg->SSTab->setCurrentIndex(tab);
            shoot(dlg, QString::fromLatin1(s.name) + QLatin1Char('-') + QString::fromLatin1(tabs[tab]) +
                           QStringLiteral(".png"));
        }
    }
}
