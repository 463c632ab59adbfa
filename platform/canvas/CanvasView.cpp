/*
 * Shows a canvas page in a scroll area through an inner widget that stands for the whole page and
 * scales the drawing to its own size. Zooming therefore changes just that widget's size:
 * pageWidgetSize() computes it, and relayout() applies it after a setter, a window resize or the
 * canvas' changed signal. Clicks take the opposite way, from widget pixels back to page units,
 * through the canvas' hit test and out as objectClicked.
 */
#include "canvas/CanvasView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace canvas {

class PageWidget : public QWidget {
public:
    explicit PageWidget(CanvasView* view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        if (Canvas* c = m_view->canvas())
            c->render(p, QRectF(rect()));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        Canvas* c = m_view->canvas();
        if (!c || e->button() != Qt::LeftButton || width() <= 0 || height() <= 0)
            return;
        // Scales widget pixels to page units: with a page 4961 wide in a widget 620 wide, x = 100
        // becomes 800.
        const QPoint pt(int(e->position().x() * c->pageSize().width() / width()),
                        int(e->position().y() * c->pageSize().height() / height()));
        // About four screen pixels in page units, so clicking is equally easy at each zoom; in the
        // example above 32 units, and never less than 2.
        const int tol = std::max(2, int(4.0 * c->pageSize().width() / width()));
        const int hit = c->hitTest(pt, tol);
        if (hit >= 0)
            emit m_view->objectClicked(hit);
    }

private:
    CanvasView* m_view;
};

CanvasView::CanvasView(QWidget* parent) : QScrollArea(parent)
{
    m_page = new PageWidget(this);
    setWidget(m_page);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void CanvasView::setCanvas(Canvas* canvas)
{
    // Without this the canvas shown before would go on resizing and repainting this view.
    if (m_canvas)
        disconnect(m_canvas, nullptr, this, nullptr);
    m_canvas = canvas;
    if (m_canvas)
        connect(m_canvas, &Canvas::changed, this, [this] {
            relayout();
            m_page->update();
        });
    relayout();
}

void CanvasView::setPageDpi(int dpiX, int dpiY)
{
    m_dpiX = std::max(1, dpiX);
    m_dpiY = std::max(1, dpiY);
    relayout();
}

void CanvasView::setZoomMode(int mode)
{
    m_mode = mode == ZoomExplicit ? ZoomExplicit : ZoomFit;
    relayout();
}

double CanvasView::viewWidth() const
{
    // Fitted, the size comes from the page widget as laid out, at 15 twips to the pixel (96 pixels
    // to the inch); m_viewW stays untouched for explicit mode.
    if (m_mode == ZoomFit)
        return m_page->width() * 15.0;
    return m_viewW;
}

double CanvasView::viewHeight() const
{
    if (m_mode == ZoomFit)
        return m_page->height() * 15.0;
    return m_viewH;
}

void CanvasView::setViewSize(double w, double h)
{
    m_viewW = w;
    m_viewH = h;
    relayout();
}

double CanvasView::effectiveFactor() const
{
    if (!m_canvas || m_canvas->pageSize().width() <= 0)
        return 1.0;
    // Shown width over physical width, both in twips: 4961 units at 600 dpi are 11906.4 twips, so
    // a widget of 397 pixels (5955 twips) gives about 0.5.
    return viewWidth() / (m_canvas->pageSize().width() * 1440.0 / m_dpiX);
}

QPoint CanvasView::pagePoint(const QPoint& vp) const
{
    if (!m_canvas || m_page->width() <= 0 || m_page->height() <= 0)
        return QPoint();
    // Mapping into the page widget takes in both the scroll position and the centring.
    const QPoint local = m_page->mapFrom(viewport(), vp);
    return QPoint(local.x() * m_canvas->pageSize().width() / m_page->width(),
                  local.y() * m_canvas->pageSize().height() / m_page->height());
}

QSize CanvasView::pageWidgetSize() const
{
    if (!m_canvas)
        return QSize(1, 1);
    const QSize page = m_canvas->pageSize();
    if (m_mode == ZoomFit) {
        const QSize avail = viewport()->size() - QSize(8, 8);
        // The smaller ratio wins so that the whole page fits: 800 x 600 available pixels and a
        // 4961 x 7016 page give 0.0855 from the height, hence a widget 424 wide.
        const double s =
            std::min(double(avail.width()) / page.width(), double(avail.height()) / page.height());
        return QSize(std::max(1, int(page.width() * s)), std::max(1, int(page.height() * s)));
    }
    return QSize(std::max(1, int(std::lround(m_viewW / 15.0))),
                 std::max(1, int(std::lround(m_viewH / 15.0))));
}

void CanvasView::relayout()
{
    if (m_canvas && !m_canvas->autoRefresh())
        return;
    // Fitting measures the viewport, which scroll bars would shrink, so they stay off in that
    // mode.
    setHorizontalScrollBarPolicy(m_mode == ZoomFit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(m_mode == ZoomFit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_page->resize(pageWidgetSize());
    m_page->update();
}

void CanvasView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

} // namespace canvas
