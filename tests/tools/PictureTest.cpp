// The picture control: an empty name clears it, pictures are fitted and centred with their
// aspect ratio kept, load failures go to the caller, drawing failures show their text.
#include "picture/Picture.h"

#include "com/ComError.h"
#include "forms/PictureBox.h"

#include "TestEnv.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using picture::Picture;

namespace {

// Checks the picture control by drawing it into an image and looking at single pixels, and the
// fitting arithmetic by a table. A one-colour PNG is written to a temporary folder, loaded through
// SetPicture into a control sized beforehand, and grabbed for comparison with the box's background
// colour. Failures take two ways: a file that cannot be loaded raises a ComError and leaves the
// old picture, while a failure in drawing stays inside the control, which prints its text.
QString writePicture(const QString& name, int width, int height, const QColor& color)
{
    const QString path = testenv::makeTempSubdir(QStringLiteral("pictures")) + QLatin1Char('/') + name;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

QImage shown(Picture& control)
{
    // grab() renders the widget without its being shown, so these tests need no visible window.
    return control.grab().toImage();
}

bool is(const QImage& image, int x, int y, const QColor& color)
{
    // An exact match works because PNG is lossless and the test pictures have a single colour.
    return QColor(image.pixel(x, y)) == color;
}

} // namespace

TEST(Picture, WidePictureInASquareBoxFillsTheWidthCentredVertically)
{
    Picture control;
    control.resize(100, 100);
    const QColor back = control.picLogo()->backColor();
    control.SetPicture(writePicture(QStringLiteral("breit.png"), 200, 100, Qt::red));
    const QImage image = shown(control);
    ASSERT_EQ(image.size(), QSize(100, 100));
    // 200 x 100 is halved to 100 x 50, leaving (100 - 50) / 2 = 25 rows free above and below. Rows
    // 25 to 74 are red; 24 and 75 are the nearest background rows.
    for (const int x : {0, 50, 99}) {
        EXPECT_TRUE(is(image, x, 0, back)) << x;
        EXPECT_TRUE(is(image, x, 24, back)) << x;
        EXPECT_TRUE(is(image, x, 25, Qt::red)) << x;
        EXPECT_TRUE(is(image, x, 50, Qt::red)) << x;
        EXPECT_TRUE(is(image, x, 74, Qt::red)) << x;
        EXPECT_TRUE(is(image, x, 75, back)) << x;
        EXPECT_TRUE(is(image, x, 99, back)) << x;
    }
}

TEST(Picture, TallPictureFillsTheHeightCentredHorizontally)
{
    Picture control;
    control.resize(100, 100);
    const QColor back = control.picLogo()->backColor();
    control.SetPicture(writePicture(QStringLiteral("hoch.png"), 40, 80, Qt::blue));
    const QImage image = shown(control);
    // Small pictures are enlarged: 40 x 80 grows by 1.25 to 50 x 100, which fills columns 25 to
    // 74.
    for (const int y : {0, 50, 99}) {
        EXPECT_TRUE(is(image, 24, y, back)) << y;
        EXPECT_TRUE(is(image, 25, y, Qt::blue)) << y;
        EXPECT_TRUE(is(image, 74, y, Qt::blue)) << y;
        EXPECT_TRUE(is(image, 75, y, back)) << y;
    }
}

TEST(Picture, EmptyNameClearsTheBox)
{
    Picture control;
    control.resize(60, 40);
    const QColor back = control.picLogo()->backColor();
    control.SetPicture(writePicture(QStringLiteral("gruen.png"), 10, 10, Qt::green));
    // Makes sure that there is something to clear: the picture grows to 40 x 40 in columns 10 to
    // 49, around this point.
    ASSERT_TRUE(is(shown(control), 30, 20, Qt::green));
    control.SetPicture(QString());
    const QImage image = shown(control);
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 60; x += 3)
            ASSERT_TRUE(is(image, x, y, back)) << x << "," << y;
}

TEST(Picture, LoadFailuresGoToTheCallerAndLeaveTheBox)
{
    Picture control;
    control.resize(50, 50);
    // This picture must still be there after both failed loads, which the last line checks.
    control.SetPicture(writePicture(QStringLiteral("rot.png"), 10, 10, Qt::red));
    try {
        control.SetPicture(QStringLiteral("/no/such/picture.png"));
        // Reached only if SetPicture did not throw; it then ends the test as failed.
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_EQ(e.description(), "Datei nicht gefunden");
    }
    // This file exists but holds no image, so its error must differ from that of the missing file.
    const QString notAPicture =
        testenv::makeTempSubdir(QStringLiteral("pictures")) + QStringLiteral("/kaputt.png");
    QFile f(notAPicture);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Bild");
    // Closing writes the buffered bytes to disk before SetPicture reads the file.
    f.close();
    try {
        control.SetPicture(notAPicture);
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 481);
        EXPECT_EQ(e.description(), "Ungültiges Bild");
    }
    EXPECT_TRUE(is(shown(control), 25, 25, Qt::red));
}

TEST(Picture, DrawingFailureShowsItsTextInTheBox)
{
    Picture control;
    control.resize(200, 0); // an empty box cannot take the picture
    EXPECT_NO_THROW(control.SetPicture(writePicture(QStringLiteral("klein.png"), 10, 10, Qt::red)));
    const qreal line = control.picLogo()->TextHeight(QStringLiteral("X"));
    EXPECT_DOUBLE_EQ(control.picLogo()->currentY(), 3 * line); // printed on the third line
    // Gives the box a height again, so that the kept drawing has an area to look at.
    control.resize(200, 100);
    // the text was written into the kept drawing: some pixel of the third line is not background
    const QImage image = control.picLogo()->image();
    const QColor back = control.picLogo()->backColor();
    bool written = false;
    // The position after printing was three line heights, so the third line lies between 2 * line
    // and 3 * line. The scan stops at the first pixel that differs, and valid() skips points
    // outside the image.
    for (int y = int(2 * line); y < int(3 * line) && !written; ++y)
        for (int x = 0; x < 200 && !written; ++x)
            written = image.valid(x, y) && QColor(image.pixel(x, y)) != back;
    EXPECT_TRUE(written);
}

TEST(Picture, FitRectTable)
{
    struct Case {
        QSizeF picture, box;
        QRectF expected;
    };
    // In the fourth case the height limits: 400 x 300 shrinks by 3 to 133.3 x 100, with (200 -
    // 133.3) / 2 = 33.3 free on the left. In the last, 10 x 10 grows to 100 x 100 and starts at
    // (300 - 100) / 2 = 100.
    const Case cases[] = {
        {{200, 100}, {100, 100}, {0, 25, 100, 50}},
        {{100, 200}, {100, 100}, {25, 0, 50, 100}},
        {{100, 100}, {100, 100}, {0, 0, 100, 100}},
        {{400, 300}, {200, 100}, {(200 - 100 * 4.0 / 3) / 2, 0, 100 * 4.0 / 3, 100}},
        {{10, 10}, {300, 100}, {100, 0, 100, 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(picture::FitRect(c.picture, c.box), c.expected);
    // A box without height has no fitting rectangle, so the function throws instead of returning
    // an empty one.
    EXPECT_THROW(picture::FitRect({10, 10}, {10, 0}), com::ComError);
}
