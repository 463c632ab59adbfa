// Pictures of the manhole dialog on the sample project, one per tab, for a look at the layout.
// Disabled in the suite; run under a display with
//   FQ_SHOTS_DIR=<folder> xvfb-run test_manholedialog --gtest_also_run_disabled_tests
//     --gtest_filter='*Screenshots*'
#include "ProjectScope.h"

#include "objectdialogs/frmUSchacht.h"

#include "checks/Rules.h"
#include "controls/FqControls.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabWidget>

#include <gtest/gtest.h>

TEST(ManholeDialogPictures, DISABLED_Screenshots)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    projtest::ProjectScope project(projtest::FromProgramFile{}, QStringLiteral("Beispiel/Beispiel.fq7"));
    registerFqControls();
    checks::installRules();
    frmUSchacht dlg;
    ASSERT_TRUE(dlg.ShowCurrent());
    auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("SSTab"));
    const QStringList names = {QStringLiteral("stammdaten"), QStringLiteral("untersuchung"),
                               QStringLiteral("bewertung")};
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        for (int k = 0; k < 10; ++k)
            QApplication::processEvents();
        EXPECT_TRUE(dlg.grab().save(folder + QStringLiteral("/frmUSchacht-") + names.value(i) +
                                    QStringLiteral(".png")));
    }
}
