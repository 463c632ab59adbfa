/*
 * Paints the control library's pictures with QPainter on every call, so nothing is loaded or
 * cached. navigationImage checks the number and passes it to draw, where one switch case paints
 * the image over a shared setup of pen and brush; smileyPicture does its own painting on a larger
 * surface. Both start from canvas, so whatever is not painted stays transparent. Coordinates are
 * fixed for 16 and 32 pixels and do not scale with another size.
 */
#include "Images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace controls {

namespace {

// A new QPixmap has undefined content, so the fill is needed before anything is painted on it.
QPixmap canvas(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// x is the left edge in both directions, not the tip: the shape spans x to x + 6 and y 3 to 13.
// Outline and fill come from the painter's current pen and brush.
void triangle(QPainter& p, bool pointsLeft, qreal x)
{
    QPolygonF t;
    if (pointsLeft)
        t << QPointF(x, 8) << QPointF(x + 6, 3) << QPointF(x + 6, 13);
    else
        t << QPointF(x + 6, 8) << QPointF(x, 3) << QPointF(x, 13);
    p.drawPolygon(t);
}

QPixmap draw(int number)
{
    QPixmap pm = canvas(16);
    // Declared after pm so that it is destroyed first; a painter must not outlive the pixmap it
    // paints on.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    p.setPen(QPen(ink, 1));
    // Cases 1 to 4 rely on this pen and brush; the other cases replace what they need.
    p.setBrush(ink);
    switch (number) {
    case 1: // first
        // The bar covers x 3 to 4.5 and the triangle's tip follows at 5. Case 4 mirrors this: the
        // triangle ends at 11 and the bar covers 11.5 to 13.
        p.drawRect(QRectF(3, 3, 1.5, 10));
        triangle(p, true, 5);
        break;
    case 2: // previous
        triangle(p, true, 5);
        break;
    case 3: // next
        triangle(p, false, 5);
        break;
    case 4: // last
        triangle(p, false, 5);
        p.drawRect(QRectF(11.5, 3, 1.5, 10));
        break;
    case 5: // new: a sheet with a star
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        // A pen 1 wide centred on 3.5 covers exactly 3 to 4, so the half coordinates keep straight
        // edges sharp under antialiasing.
        p.drawRect(QRectF(3.5, 2.5, 8, 11));
        p.setPen(QPen(QColor(200, 160, 0), 2));
        p.drawLine(QPointF(12, 1), QPointF(12, 7));
        p.drawLine(QPointF(9, 4), QPointF(15, 4));
        break;
    case 6: // delete: a red cross
        p.setPen(QPen(QColor(200, 0, 0), 2.5));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case 7: // search: a magnifier
        p.setBrush(QColor(200, 230, 255));
        p.setPen(QPen(Qt::black, 1.5));
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.setPen(QPen(Qt::black, 2.5));
        // The lens has its centre at 6.5 and radius 4, so its outline crosses the diagonal near
        // 9.3; the handle starts just there.
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case 8: { // filter: a funnel
        QPolygonF f;
        f << QPointF(2, 3) << QPointF(14, 3) << QPointF(9.5, 8.5) << QPointF(9.5, 14) << QPointF(6.5, 12)
          << QPointF(6.5, 8.5);
        p.setBrush(QColor(90, 90, 90));
        p.setPen(QPen(Qt::black, 1));
        p.drawPolygon(f);
        break;
    }
    case 9: // sort: two arrows
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(5, 2), QPointF(5, 13));
        p.drawLine(QPointF(2.5, 10.5), QPointF(5, 13.5));
        p.drawLine(QPointF(7.5, 10.5), QPointF(5, 13.5));
        p.drawLine(QPointF(11, 14), QPointF(11, 3));
        p.drawLine(QPointF(8.5, 5.5), QPointF(11, 2.5));
        p.drawLine(QPointF(13.5, 5.5), QPointF(11, 2.5));
        break;
    case 10: { // cancel: an arrow turning back
        // drawPath also fills an open path, so the navy brush must be off or the curve would
        // become a solid patch.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(160, 0, 0), 2));
        QPainterPath path;
        path.moveTo(4, 6);
        path.cubicTo(8, 1, 15, 5, 12, 11);
        path.lineTo(7, 13);
        p.drawPath(path);
        // The head is filled again and painted last, which hides the start of the curve at (4, 6)
        // beneath it.
        p.setBrush(QColor(160, 0, 0));
        QPolygonF head;
        head << QPointF(1.5, 3.5) << QPointF(6.5, 3.5) << QPointF(3, 8.5);
        p.drawPolygon(head);
        break;
    }
    case 11: // check: a green tick
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 140, 0), 2.5));
        p.drawLine(QPointF(3, 8), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 3.5));
        break;
    case 12: // table: a grid
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.drawLine(QPointF(1.5, 6), QPointF(14.5, 6));
        p.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
        p.drawLine(QPointF(6, 2.5), QPointF(6, 13.5));
        p.drawLine(QPointF(10.5, 2.5), QPointF(10.5, 13.5));
        break;
    case 13: // close: a door with an arrow
        p.setBrush(QColor(150, 100, 50));
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(QPointF(8, 8), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 5.5), QPointF(14.5, 8));
        p.drawLine(QPointF(12, 10.5), QPointF(14.5, 8));
        break;
    case 14: { // help: a question mark
        p.setBrush(QColor(255, 255, 200));
        p.setPen(QPen(ink, 1));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        QFont f = p.font();
        f.setBold(true);
        // A size in pixels keeps the glyph inside the 13 pixel circle whatever the screen
        // resolution; a point size would vary with it.
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    default:
        break;
    }
    return pm;
}

} // namespace

QIcon navigationImage(int number)
{
    // The limits must match the cases in draw. Without this check an unknown number would give a
    // blank but non-null icon.
    if (number < 1 || number > 14)
        return QIcon();
    return QIcon(draw(number));
}

QPixmap smileyPicture(bool value)
{
    QPixmap pm = canvas(32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(value ? QColor(255, 230, 0) : QColor(220, 0, 0));
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(9.5, 9, 4, 5));
    p.drawEllipse(QRectF(18.5, 9, 4, 5));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    if (value) {
        mouth.moveTo(8, 19);
        // The curve reaches only halfway to its control point: the smile's lowest point is y 23.5,
        // and the frown below peaks at y 21.
        mouth.quadTo(16, 28, 24, 19);
        p.setPen(QPen(QColor(200, 0, 0), 2.5));
        p.drawPath(mouth);
        // The thinner black line over the red one leaves a red rim of 0.75 on each side as lips.
        p.setPen(QPen(Qt::black, 1));
        p.drawPath(mouth);
    } else {
        mouth.moveTo(9, 25);
        mouth.quadTo(16, 17, 23, 25);
        p.setPen(QPen(Qt::black, 2));
        p.drawPath(mouth);
    }
    return pm;
}

} // namespace controls
