// The picture box keeps its drawing between repaints and clears it with Cls.
#include "forms/PictureBox.h"

#include <QImage>

#include <gtest/gtest.h>

using forms::PictureBox;

TEST(PictureBox, DrawingIsKeptUntilCls)
{
    PictureBox box;
    box.resize(40, 20);
    box.setBackColor(Qt::white);
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The 10x10 image is stretched to the 20x20 target, so (5, 5) lies in the red. (30, 5) lies in
    // the old 40x20 area but beside the image, and (70, 30) exists only since the box grew.
    box.PaintPicture(red, QRectF(0, 0, 20, 20));
    box.resize(80, 40); // growing keeps what was drawn
    QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(30, 5)), QColor(Qt::white));
    EXPECT_EQ(QColor(shown.pixel(70, 30)), QColor(Qt::white));

    // Printing starts below zero height, at 7, so the line feed must raise the position further,
    // while Cls must bring it back to 0 and not to the 7 set here.
    box.setCurrentY(7);
    box.Print(QStringLiteral("X"));
    EXPECT_GT(box.currentY(), 7);
    box.Cls();
    EXPECT_EQ(box.currentY(), 0);
    shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::white));
}

TEST(PictureBox, PictureLiesBehindTheDrawing)
{
    PictureBox box;
    box.resize(30, 30);
    box.setBackColor(Qt::white);
    QPixmap blue(10, 10);
    blue.fill(Qt::blue);
    box.setPicture(blue);
    box.Cls(); // the picture stays, only the drawing goes
    const QImage shown = box.grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(Qt::blue));
    EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::white));
    box.clearPicture();
    box.Cls();
    EXPECT_EQ(QColor(box.grab().toImage().pixel(2, 2)), QColor(Qt::white));
}
