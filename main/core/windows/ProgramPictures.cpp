/*
 * Paints the pictures in code at the size asked for, so no image files are needed. Each function
 * first fills its new pixmap, whose contents are undefined until then, and paints in layers, where
 * later shapes cover earlier ones.
 */
#include "core/windows/ProgramPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace pictures {

QPixmap ProgramPicture(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor(40, 52, 64));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    // The shorter side decides, so the pipe stays round and inside: 200 by 100 gives 45.
    const double radius = std::min(size.width(), size.height()) * 0.45;
    // Rings of the pipe's joints, growing darker towards the far end.
    for (int i = 0; i < 6; ++i) {
        // From i = 0 to 5 the radius falls to a quarter, the shade from 150 to 50 and the pen
        // width from 3 to 1.5.
        const double r = radius * (1.0 - i * 0.15);
        const int shade = 150 - i * 20;
        p.setPen(QPen(QColor(shade, shade - 10, shade - 30), 3 - i * 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, r, r);
    }
    QRadialGradient light(centre, radius * 0.3);
    light.setColorAt(0, QColor(255, 250, 220, 220));
    light.setColorAt(1, QColor(255, 250, 220, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(centre, radius * 0.3, radius * 0.3);
    // Water at the bottom of the pipe.
    p.setBrush(QColor(70, 110, 140, 160));
    // Angles are sixteenths of a degree, counter-clockwise from 3 o'clock: 230 to 310 degrees is
    // centred on 270, the lowest point.
    p.drawChord(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 230 * 16, 80 * 16);
    return pixmap;
}

QPixmap ProgramIcon(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(96, 128, 160));
    p.setPen(QPen(QColor(40, 52, 64), 2));
    // The pen of width 2 runs centred 1 pixel inside, so the border just reaches the edge.
    p.drawRoundedRect(QRectF(1, 1, side - 2, side - 2), side / 6.0, side / 6.0);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(side / 2);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("FQ"));
    return pixmap;
}

QPixmap MakerLogo(const QSize& size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bar(0, 0, size.width(), 0);
    bar.setColorAt(0, QColor(96, 128, 160));
    bar.setColorAt(1, QColor(40, 52, 64));
    p.fillRect(QRect(0, size.height() - 4, size.width(), 4), bar);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setItalic(true);
    // The lower limit keeps the font size positive: height 40 gives 32, height 12 gives 8.
    font.setPixelSize(std::max(8, size.height() - 8));
    p.setFont(font);
    p.setPen(QColor(40, 52, 64));
    p.drawText(QRect(0, 0, size.width(), size.height() - 4), Qt::AlignCenter, QStringLiteral("zeph"));
    return pixmap;
}

} // namespace pictures
