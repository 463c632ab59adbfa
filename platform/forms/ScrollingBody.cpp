#include "ScrollingBody.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace forms {

namespace {

class Body : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // The body's sizes change as its lists are filled (the body asks its parent, the viewport, to
    // lay it out again): the window's layout asks for the new sizes.
    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::viewportEvent(event);
    }

public:
    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        // As wide as the body asks to be (its lists show their whole texts) within the screen, not
        // narrower than it can be; as low as a few lines.
        const QSize wanted = sizeHint();
        const QSize least = widget()->minimumSizeHint();
        const int screenWidth = screen() ? screen()->availableGeometry().width() * 9 / 10 : wanted.width();
        const int width = std::max(least.width(), std::min(wanted.width(), screenWidth));
        const int lines = 6 * fontMetrics().height();
        return {width + verticalScrollBar()->sizeHint().width(), std::min(least.height(), lines)};
    }
};

} // namespace

QWidget* scrollingBody(QWidget* body, QWidget* parent)
{
    auto* area = new Body(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body);
    // The body shows the window's background, as it did without the scroll area.
    area->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    return area;
}

} // namespace forms
