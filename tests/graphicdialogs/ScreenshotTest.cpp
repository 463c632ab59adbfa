// Pictures of the print dialog, the film dialog with both panels filled, the offset dialog and the
// section graphic's zoom drop-down, for a look at their layout: written as PNG files into the
// folder FQ_SHOTS_DIR names (run under a real display, for example xvfb-run with the xcb platform);
// skipped without it.
#include "ProjectScope.h"

#include "graphicdialogs/frmFilmOffset.h"
#include "graphicdialogs/frmHaltungsgrafikDrucken.h"
#include "graphicdialogs/frmVideo.h"

#include "core/app/GrafikManager.h"
#include "core/data/ProjectCatalogue.h"
#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"

#include "media/MediaPlayer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Opens one window after another on the fixture project, fills it with sample values and saves its
// picture under the name given here plus ".png". The dialogs go through shoot, while the zoom menu
// needs a picture put together from two windows. The player factory is replaced before the film
// dialog is built and put back at the end, and the section filter set for the first picture is
// removed before the section graphic uses the same recordset.
QString shotPath(const QString& name)
{
    return QDir(qEnvironmentVariable("FQ_SHOTS_DIR")).filePath(name + QStringLiteral(".png"));
}

// Waits with the event loop running, so that layout and painting are done before the grab. Saving
// fails, and with it the test, when the folder does not exist, because QPixmap::save creates none.
void shoot(QWidget& window, const QString& name)
{
    window.show();
    window.raise();
    window.activateWindow();
    QTest::qWait(150);
    EXPECT_TRUE(window.grab().save(shotPath(name))) << name.toStdString();
}

} // namespace

TEST(Screenshots, GraphicAndFilmDialogs)
{
    if (qEnvironmentVariableIsEmpty("FQ_SHOTS_DIR"))
        GTEST_SKIP() << "FQ_SHOTS_DIR is not set";
    const media::PlayerFactory factory =
        media::setPlayerFactory([](QWidget*) -> std::unique_ptr<media::MediaPlayer> {
            return std::make_unique<media::FakeMediaPlayer>();
        });
    projtest::ProjectScope project({QStringLiteral("graphicdialogs/project.sql")});
    {
        catalogue().rs(QStringLiteral("rsUHaltung"))->setFilter(QStringLiteral("UntersuchungID = 11"));
        graphicdialogs::frmHaltungsgrafikDrucken dialog;
        shoot(dialog, QStringLiteral("frmHaltungsgrafikDrucken"));
        // The number 0 is ADO's "no filter" value, not a condition on the rows.
        catalogue().rs(QStringLiteral("rsUHaltung"))->setFilter(QVariant(0));
    }
    {
        frmVideo dialog;
        dialog.ShowFilmById(500, 0, QString(), false);
        dialog.cmbInspObjekte->setCurrentIndex(0);
        dialog.cmdAddSelObject->click();
        dialog.cmbInspObjekte->setCurrentIndex(3);
        dialog.cmdAddSelObject->click();
        // Index -1 leaves the combo box without a current entry, so the picture shows it
        // unselected after the two additions.
        dialog.cmbInspObjekte->setCurrentIndex(-1);
        shoot(dialog, QStringLiteral("frmVideo"));
    }
    {
        graphicdialogs::frmFilmOffset dialog;
        dialog.setTmcFrameNr(100);
        dialog.setMpgFrameNr(150);
        shoot(dialog, QStringLiteral("frmFilmOffset"));
    }
    {
        GrafikManager manager;
        manager.Init(nullptr, catalogue().rs(QStringLiteral("rsUHaltung")),
                     catalogue().rs(QStringLiteral("rsInspektion")), nullptr, QStringLiteral("Einstellungen"),
                     QString(), 2334, 2334);
        manager.Show(0, false);
        hltg::frmHltgGrafik* window = manager.Grafik().window();
        ASSERT_NE(window, nullptr);
        window->resize(1100, 800);
        QTest::qWait(200);
        auto* zoom = window->findChild<QAction*>(QStringLiteral("zoomProzent"));
        ASSERT_NE(zoom, nullptr);
        auto* toolbar = window->findChild<QToolBar*>();
        QWidget* button = toolbar ? toolbar->widgetForAction(zoom) : nullptr;
        ASSERT_NE(button, nullptr);
        // popup returns at once, unlike exec, so the test can go on and take the picture while the
        // menu is open. The point is the button's top right corner, which places the menu beside
        // it.
        zoom->menu()->popup(button->mapToGlobal(QPoint(button->width(), 0)));
        QTest::qWait(300);
        const QPixmap picture = window->grab();
        QPixmap shot(picture.size());
        // A new QPixmap has undefined content until it is filled.
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, picture);
        // The drop-down is a window of its own: drawn where it lies over the graphic window.
        painter.drawPixmap(zoom->menu()->pos() - window->mapToGlobal(QPoint(0, 0)), zoom->menu()->grab());
        // Painting has to end before the pixmap is saved.
        painter.end();
        EXPECT_TRUE(shot.save(shotPath(QStringLiteral("frmHltgGrafik-Zoom"))));
        // The menu is closed before the window it belongs to is deleted.
        zoom->menu()->hide();
        manager.DeleteForm();
    }
    media::setPlayerFactory(factory);
}
