#pragma once
// The canvas on screen: shows the page at a zoom factor (1.0 is the page's physical size on the
// screen) or fitted to the window, scrolls, and reports clicks on clickable objects.

#include "canvas/Canvas.h"

#include <QPointer>
#include <QScrollArea>

namespace canvas {

class CanvasView : public QScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { ZoomExplicit = 0, ZoomFit = 2 };

    explicit CanvasView(QWidget* parent = nullptr);

    void setCanvas(Canvas* canvas);
    Canvas* canvas() const { return m_canvas; }
    // The page's dots per inch (the canvas' logical units per inch).
    void setPageDpi(int dpiX, int dpiY);

    int zoomMode() const { return m_mode; }
    void setZoomMode(int mode);
    // The view size in twips (1440 to the inch), as the page is shown in explicit mode.
    double viewWidth() const;
    double viewHeight() const;
    void setViewSize(double widthTwips, double heightTwips);
    // The factor the page is shown at now (in fit mode the fitted factor).
    double effectiveFactor() const;
    // The page point under a point of the viewport.
    QPoint pagePoint(const QPoint& viewportPoint) const;

signals:
    // A click on an object with a tag (flags 7): its index; the caller reads the tag.
    void objectClicked(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageWidget;
    void relayout();
    QSize pageWidgetSize() const;

    QPointer<Canvas> m_canvas;
    QWidget* m_page = nullptr;
    int m_mode = ZoomFit;
    double m_viewW = 0, m_viewH = 0; // twips
    int m_dpiX = 600, m_dpiY = 600;
};

} // namespace canvas
