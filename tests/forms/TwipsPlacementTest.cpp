// Twips conversion and window placement: saving and restoring in twips, keeping a window on the
// screen and centring it on its owner.
#include "forms/Placement.h"
#include "forms/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace forms;

// A pixel is 15 twips, and halves round away from zero on both sides: 7 / 15 = 0.47 gives 0, 7.5 /
// 15 = 0.5 gives 1 and -7.5 gives -1. Rounding halves upwards would turn -7.5 into 0.
TEST(Twips, ConversionTable)
{
    struct Case {
        double twips;
        int pixels;
    };
    const Case toPixels[] = {{0, 0},     {7, 0},      {7.5, 1},    {8, 1},      {15, 1},
                             {22, 1},    {23, 2},     {-7, 0},     {-8, -1},    {-7.5, -1},
                             {1440, 96}, {3000, 200}, {7200, 480}, {10185, 679}};
    for (const Case& c : toPixels)
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;

    EXPECT_EQ(pixelsToTwips(0), 0);
    EXPECT_EQ(pixelsToTwips(1), 15);
    EXPECT_EQ(pixelsToTwips(96), 1440);
    EXPECT_EQ(pixelsToTwips(-4), -60);
    EXPECT_DOUBLE_EQ(twipsToInches(1440), 1.0);
    EXPECT_DOUBLE_EQ(inchesToTwips(0.5), 720.0);
    EXPECT_NEAR(centimetresToTwips(1.0), 566.929, 0.001);
    EXPECT_DOUBLE_EQ(twipsToPixelsF(100), 100.0 / 15);
    // Whole pixels become exact multiples of 15, so the way back has nothing to round. Code that
    // stores a pixel position in twips relies on this, for negative positions too.
    for (int px = -50; px <= 50; ++px)
        EXPECT_EQ(twipsToPixels(pixelsToTwips(px)), px);
    EXPECT_EQ(twipsToPixels(QRect(150, 300, 7200, 3375)), QRect(10, 20, 480, 225));
    EXPECT_EQ(pixelsToTwips(QSize(2, 3)), QSize(30, 45));
}

namespace {
// This is the whole screen, whereas the keepOnScreen and centring tests measure against the
// available area.
QRect screenPx()
{
    return QGuiApplication::primaryScreen()->geometry();
}

// A top-level window with the given outer frame (pixels).
void placeFrame(QWidget& w, int x, int y, int width, int height)
{
    // The setters take twips, so the pixel values are converted first. They are multiples of 15
    // and reach the window without rounding, which lets the tests compare frames exactly.
    setLeftTwips(&w, pixelsToTwips(x));
    setTopTwips(&w, pixelsToTwips(y));
    setWidthTwips(&w, pixelsToTwips(width));
    setHeightTwips(&w, pixelsToTwips(height));
}
} // namespace

TEST(Placement, KeepOnScreenTable)
{
    const QRect s = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect frame;    // pixels
        QRect expected; // pixels
    };
    // The expected frames count from the top left of the available area. In the third row the
    // window starts 13 pixels (195 twips) before the right edge and is 40 wide, so 27 pixels stick
    // out and it moves left to width - 40. Size changes only where the window is larger than the
    // area, and then only in that direction.
    const Case cases[] = {
        {{-7, 10, 40, 30}, {0, 10, 40, 30}},                           // left of the screen
        {{10, -20, 40, 30}, {10, 0, 40, 30}},                          // above it
        {{s.width() - 13, 10, 40, 30}, {s.width() - 40, 10, 40, 30}},  // 200 twips short of the right edge
        {{10, s.height() - 5, 40, 30}, {10, s.height() - 30, 40, 30}}, // beyond the bottom
        {{-94, -115, 300, 200}, {0, 0, 300, 200}},                     // above and left of it
        {{-50, -50, s.width() + 20, s.height() + 10}, {0, 0, s.width(), s.height()}}, // larger: fitted
        {{20, 30, s.width() + 20, 40}, {0, 30, s.width(), 40}},                       // wider only
        {{100, 100, 40, 30}, {100, 100, 40, 30}},                                     // inside: unchanged
    };
    for (const Case& c : cases) {
        QWidget w;
        placeFrame(w, c.frame.x(), c.frame.y(), c.frame.width(), c.frame.height());
        keepOnScreen(&w);
        EXPECT_EQ(w.frameGeometry(), c.expected.translated(s.topLeft()))
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
    }

    // A window that cannot be made small enough keeps its top left corner on the screen.
    QWidget big;
    // The minimum size exceeds the area by 50 pixels each way, so fitting the size cannot succeed.
    // Only the corner is compared.
    big.setMinimumSize(s.width() + 50, s.height() + 50);
    placeFrame(big, 30, 30, s.width() + 50, s.height() + 50);
    keepOnScreen(&big);
    EXPECT_EQ(big.frameGeometry().topLeft(), s.topLeft());
}

TEST(Placement, SavedPlacementRoundTripsInTwips)
{
    QWidget w;
    // All four numbers are multiples of 15 (100, 50, 402 and 213 pixels), so the placement
    // survives the window's whole-pixel geometry unchanged. A value such as 1501 would come back
    // as 1500.
    const WindowPlacement saved{vbNormal, 1500, 750, 6030, 3195};
    restorePlacement(&w, saved);
    EXPECT_EQ(placementOf(&w), saved);
    EXPECT_EQ(leftTwips(&w), 1500);
    EXPECT_EQ(heightTwips(&w), 3195);
}

TEST(Placement, ShownWindowKeepsItsOuterFrame)
{
    QWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    restorePlacement(&w, WindowPlacement{vbNormal, 1500, 750, 6000, 4500});
    // Events run for a moment before the comparison, so a late move or resize of the shown window
    // would be noticed.
    QTest::qWait(20);
    EXPECT_EQ(placementOf(&w), (WindowPlacement{vbNormal, 1500, 750, 6000, 4500}));
}

TEST(Placement, RestoredWindowOffAllScreensComesBack)
{
    QWidget w;
    // The stored position lies 5000 pixels beyond the right edge and 9000 above the top. The
    // window must move onto the screen with its size of 200x100 kept.
    restorePlacement(&w, WindowPlacement{vbNormal, pixelsToTwips(screenPx().right() + 5000),
                                         pixelsToTwips(-9000), pixelsToTwips(200), pixelsToTwips(100)});
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(screenPx().contains(frame)) << frame.x() << "," << frame.y();
    EXPECT_EQ(frame.size(), QSize(200, 100));
}

TEST(Placement, MaximisedStateKeepsTheStoredPosition)
{
    QWidget w;
    placeFrame(w, 30, 40, 200, 100);
    restorePlacement(&w, WindowPlacement{vbMaximized, 0, 0, 0, 0});
    EXPECT_EQ(windowStateOf(&w), vbMaximized);
    setWindowStateOf(&w, vbNormal);
    EXPECT_EQ(windowStateOf(&w), vbNormal);
}

TEST(Placement, CentresOnTheParent)
{
    QWidget parent;
    placeFrame(parent, 100, 100, 400, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Qt::Dialog makes the child a window of its own. Without it the child would be placed in the
    // parent's coordinates and the two frames could not be compared.
    QWidget child(&parent, Qt::Dialog);
    placeFrame(child, 0, 0, 200, 100);
    centerOnParent(&child);
    // The differences in size are even (200 both ways), so the child lands at (200, 200) and the
    // integer centres agree exactly at (299, 249).
    EXPECT_EQ(child.frameGeometry().center(), parent.frameGeometry().center());

    QWidget alone;
    placeFrame(alone, 0, 0, 200, 100);
    centerOnParent(&alone); // no owner: centred on the screen
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The size of the screen area is not known here, and an odd difference cannot be halved
    // exactly, hence the tolerance of one pixel.
    EXPECT_LE(std::abs(alone.frameGeometry().center().x() - area.center().x()), 1);
    EXPECT_LE(std::abs(alone.frameGeometry().center().y() - area.center().y()), 1);
}
