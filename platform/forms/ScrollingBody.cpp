#include "ScrollingBody.h"

#include <QEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace forms {

namespace {

class Body : public QScrollArea {
public:
    Body(QWidget* parent, LeastHeight least) : QScrollArea(parent), m_least(least) {}

    // The body's sizes change as its lists are filled (its layout is asked to lay it out again):
    // the window's layout asks for the new sizes, as it would without the scroll area between.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }

    QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QScrollArea::sizeHint();
    }
    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        // As wide as the body can be; as low as the body can be where the screen has room for it
        // (it does not scroll then), else as low as three quarters of the screen's free height.
        // A tab page: as low as a few lines.
        const QSize least = widget()->minimumSizeHint();
        const int room = m_least == LeastHeight::FewLines ? 6 * fontMetrics().height()
                         : screen()                       ? screen()->availableGeometry().height() * 3 / 4
                                                          : least.height();
        return {least.width() + verticalScrollBar()->sizeHint().width(), std::min(least.height(), room)};
    }

private:
    LeastHeight m_least;
};

} // namespace

QWidget* scrollingBody(QWidget* body, QWidget* parent, LeastHeight least)
{
    auto* area = new Body(parent, least);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(body);
    body->installEventFilter(area);
    // The body shows the window's background, as it did without the scroll area.
    area->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    return area;
}

} // namespace forms
