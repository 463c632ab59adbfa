#pragma once
// A picture box: a widget with a picture (shown at its top left corner) and a drawing that is kept
// between repaints (the box paints from a persistent image, so what was drawn stays until Cls).
// Coordinates and sizes are in pixels of the box's client area.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace forms {

class PictureBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(QColor BackColor READ backColor WRITE setBackColor)

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // The picture: shown behind the drawing; a null pixmap is no picture.
    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap& picture);
    void clearPicture() { setPicture(QPixmap()); }

    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor& color);

    // Clears the drawing: background colour and picture only; the text position returns to 0, 0.
    void Cls();
    // Draws an image into the drawing, scaled into the target rectangle.
    void PaintPicture(const QImage& image, const QRectF& target);
    // Writes a line of text at the text position and moves the position to the next line.
    void Print(const QString& text);
    qreal currentX() const { return m_currentX; }
    qreal currentY() const { return m_currentY; }
    void setCurrentX(qreal x) { m_currentX = x; }
    void setCurrentY(qreal y) { m_currentY = y; }
    // Height and width of a text in the box's font.
    qreal TextHeight(const QString& text) const;
    qreal TextWidth(const QString& text) const;
    // The client area's size (the scale width and height).
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

    // The kept drawing (background, picture and what was drawn); at least as large as the client
    // area, its top left corner at the client area's.
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ensureImageSize();
    void repaintBackground();

    QPixmap m_picture;
    QColor m_backColor;
    QImage m_image;
    qreal m_currentX = 0;
    qreal m_currentY = 0;
};

} // namespace forms
