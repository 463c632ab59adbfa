/*
 * Draws into a persistent image and copies it to the widget at each repaint, so drawing calls work
 * outside paint events and end with update() to become visible. The image is brought up to the
 * widget's size before text or images are drawn, and clearing refills it with background colour
 * and picture.
 */
#include "PictureBox.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace forms {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), m_backColor(palette().color(QPalette::Window))
{
    // Qt no longer erases the widget before a paint event, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ensureImageSize();
    repaintBackground();
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (!m_picture.isNull() && !m_image.isNull()) {
        QPainter p(&m_image);
        p.drawPixmap(0, 0, m_picture);
    }
    update();
}

void PictureBox::setBackColor(const QColor& color)
{
    m_backColor = color;
    // A new colour also erases the drawing and resets the text position.
    Cls();
}

void PictureBox::Cls()
{
    ensureImageSize();
    repaintBackground();
    m_currentX = 0;
    m_currentY = 0;
    update();
}

void PictureBox::PaintPicture(const QImage& image, const QRectF& target)
{
    ensureImageSize();
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    update();
}

void PictureBox::Print(const QString& text)
{
    ensureImageSize();
    const QFontMetricsF metrics(font());
    if (!m_image.isNull()) {
        QPainter p(&m_image);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // drawText expects the baseline, so adding the ascent makes m_currentY the top of the
        // line.
        p.drawText(QPointF(m_currentX, m_currentY + metrics.ascent()), text);
    }
    m_currentX = 0;
    m_currentY += metrics.height();
    update();
}

qreal PictureBox::TextHeight(const QString& text) const
{
    const QFontMetricsF metrics(font());
    // "a\nb" counts as two lines, an empty text as one.
    const qsizetype lines = std::max<qsizetype>(1, text.count(QLatin1Char('\n')) + 1);
    return metrics.height() * lines;
}

qreal PictureBox::TextWidth(const QString& text) const
{
    return QFontMetricsF(font()).horizontalAdvance(text);
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_backColor);
    p.drawImage(0, 0, m_image);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ensureImageSize();
}

// Grows the kept image with the client area (it never shrinks, so a box made smaller and larger
// again still shows what was drawn); what was drawn stays where it was.
void PictureBox::ensureImageSize()
{
    // Each dimension takes the larger value: a 200x100 image in a 150x120 box becomes 200x120. The
    // 1x1 minimum keeps the image paintable when the box has no size.
    const QSize wanted = size().expandedTo(m_image.size()).expandedTo(QSize(1, 1));
    if (m_image.size() == wanted)
        return;
    QImage grown(wanted, QImage::Format_ARGB32_Premultiplied);
    grown.fill(m_backColor);
    if (!m_image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
    }
    m_image = grown;
}

void PictureBox::repaintBackground()
{
    if (m_image.isNull())
        return;
    m_image.fill(m_backColor);
    if (!m_picture.isNull()) {
        QPainter p(&m_image);
        p.drawPixmap(0, 0, m_picture);
    }
}

} // namespace forms
