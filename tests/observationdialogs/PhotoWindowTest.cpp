// The photo window and the thumbnail of the observation dialogs: where a picture is drawn in a
// box, the window's caption and size, and the thumbnail and window following the rows.
#include "DialogFixture.h"

#include "observationdialogs/frmInspektion.h"
#include "observationdialogs/frmViewBild.h"

#include "explorer/DialogManager.h"

#include "basic/Basic.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace objdlgtest;

namespace {

// The image format follows from the file suffix. The helper returns void because ASSERT_TRUE needs
// that; a failure leaves only this function and the calling test goes on.
void writePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(path));
}

} // namespace

TEST(PhotoFit, APictureFillsTheWidthOrTheHeightOfItsBoxAndIsCentred)
{
    struct Case {
        QSize picture, box;
        QRect expected;
    };
    // The smaller of the two scales wins and the rest is split evenly. A picture of 400x200 in a
    // box of 160x100 is scaled by 0.4 to 160x80, leaving 20 pixels of height, so it starts at y =
    // 10.
    for (const Case& c :
         {Case{{400, 100}, {200, 200}, {0, 75, 200, 50}}, Case{{100, 400}, {200, 200}, {75, 0, 50, 200}},
          Case{{300, 300}, {200, 200}, {0, 0, 200, 200}}, Case{{400, 200}, {160, 100}, {0, 10, 160, 80}},
          Case{{100, 100}, {160, 100}, {30, 0, 100, 100}}})
        EXPECT_EQ(fitPictureRect(c.picture, c.box), c.expected)
            << c.picture.width() << "x" << c.picture.height();
}

TEST(PhotoWindow, SetBildShowsThePictureAtItsSizeAndAnEmptyNameHidesTheWindow)
{
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("gross.png")), 300, 200);
    writePicture(dir.filePath(QStringLiteral("klein.png")), 120, 80);
    frmViewBild window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Form1"));
    EXPECT_EQ(window.picmBild->toolTip(), QStringLiteral("Hier klicken, um Fenster zu schließen"));
    // The large picture comes first, so the second one proves that the window also shrinks.
    for (const auto& [file, size] :
         {std::pair{"gross.png", QSize(300, 200)}, std::pair{"klein.png", QSize(120, 80)}}) {
        window.SetBild(dir.path(), QString::fromLatin1(file));
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(file) + QStringLiteral(" in  ") + dir.path());
        EXPECT_EQ(window.size(), size) << file;
        EXPECT_EQ(window.picmBild->size(), size) << file;
    }
    // An empty file name hides the window, even though the directory is valid.
    window.SetBild(dir.path(), QString());
    EXPECT_FALSE(window.isVisible());
}

// Adds nothing to DialogTest and only gives the photo test its own suite name. The test opens its
// project itself because the SQL contains the temporary directory.
class ObservationPhoto : public DialogTest {};

TEST_F(ObservationPhoto, TheThumbnailAndThePhotoWindowFollowTheRows)
{
    QTemporaryDir dir;
    writePicture(dir.filePath(QStringLiteral("breit.png")), 400, 100);
    // The row holds only the file name, the directory comes from the survey's Bildverzeichnis. Row
    // 900 has an existing picture, 901 has none, and 902 names a file that was never written.
    openProject(QString::fromLatin1(kSurveys) + QStringLiteral(R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (100, 10, 'H100');
INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (500, 100, 'U');
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, BildDatei) VALUES (900, 500, 141, 1, 'breit.png'),
    (901, 500, 140, 2, NULL), (902, 500, 140, 3, 'fehlt.png');
UPDATE Untersuchung SET Bildverzeichnis = ')sql") +
                    dir.path() + QStringLiteral("' WHERE ID = 10;"),
                1);
    DialogManager::instance().Show(DialogKind::Inspektion, 900, true);
    auto* dlg = dynamic_cast<frmInspektion*>(DialogManager::instance().Form(DialogKind::Inspektion));
    ASSERT_NE(dlg, nullptr);
    // The contents rectangle leaves out the frame of the box, so this is the area in which the
    // thumbnail is fitted.
    const QSize box = dlg->picmBild->contentsRect().size();
    EXPECT_EQ(dlg->pictureRect(), fitPictureRect(QSize(400, 100), box));
    EXPECT_TRUE(dlg->cmdBild->isEnabled());
    dlg->cmdBild->click();
    ASSERT_NE(dlg->photoWindow(), nullptr);
    EXPECT_TRUE(dlg->photoWindow()->isVisible());
    // The window shows the picture at its full size of 400x100, while the thumbnail is scaled to
    // its box.
    EXPECT_EQ(dlg->photoWindow()->size(), QSize(400, 100));

    DialogManager::instance().Show(DialogKind::Inspektion, 901, true);
    EXPECT_FALSE(dlg->cmdBild->isEnabled());
    EXPECT_TRUE(dlg->pictureRect().isEmpty());
    // On a row without a photo the window is only hidden. The object must survive so that it can
    // show the next picture.
    ASSERT_NE(dlg->photoWindow(), nullptr);
    EXPECT_FALSE(dlg->photoWindow()->isVisible());

    DialogManager::instance().Show(DialogKind::Inspektion, 902, true);
    EXPECT_FALSE(dlg->picmBild->text().trimmed().isEmpty()); // the loader's error
    // Where the file cannot be loaded, the box shows a text instead of a picture and the picture's
    // rectangle is empty.
    EXPECT_TRUE(dlg->pictureRect().isEmpty());

    DialogManager::instance().Show(DialogKind::Inspektion, 900, true);
    // The window comes back by itself with the row that has a photo, without another click on the
    // zoom button.
    EXPECT_TRUE(dlg->photoWindow()->isVisible());
}
