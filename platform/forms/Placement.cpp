#include "Placement.h"

#include "Twips.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>

namespace forms {

namespace {

// The outer frame of a window. On X11 the frame the widget keeps can stay as it read it before the
// window manager had framed the window (a pixel wide) while its native window knows its margins:
// those are taken where they are known.
QRect frameOf(const QWidget* window)
{
    if (window->isWindow() && window->isVisible()) {
        if (const QWindow* handle = window->windowHandle()) {
            const QMargins m = handle->frameMargins();
            if (!m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0)
                return window->geometry().marginsAdded(m);
        }
    }
    return window->frameGeometry();
}

// Moves the outer frame of a window to a point. A framed window is moved by its native window,
// which knows its margins (see frameOf): the widget's own move reads its position from the frame it
// keeps, which can be a pixel wide on X11, and would move the client area instead.
void moveFrame(QWidget* window, QPoint to)
{
    if (window->isWindow() && window->isVisible()) {
        if (QWindow* handle = window->windowHandle()) {
            const QMargins m = handle->frameMargins();
            if (!m.isNull() && m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 &&
                frameOf(window) != window->frameGeometry()) {
                handle->setFramePosition(to);
                return;
            }
        }
    }
    window->move(to);
}

QSize extraOf(const QWidget* window)
{
    const QRect frame = frameOf(window);
    const QRect client = window->geometry();
    return {frame.width() - client.width(), frame.height() - client.height()};
}

// A window in the normal state with the decoration of the window manager: its frame is what a
// normal window of the program gets.
bool decoratedNormal(const QWidget* w)
{
    return w->isWindow() && w->isVisible() && !w->isMinimized() && !w->isMaximized() && !w->isFullScreen() &&
           !(w->windowFlags() & Qt::FramelessWindowHint);
}

// Whether the window manager has not framed the window yet: it is not shown, or shown and not
// exposed yet.
bool notFramedYet(const QWidget* window)
{
    return !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed();
}

// The frame's extra width and height over the client area. A window that is not shown has no
// frame yet (Qt knows it once the window manager has decorated the window): it is given the
// frame of a shown window of the program, its owner's first, as the window manager decorates
// them alike. So a stored outer size applied before the first show is the outer size once shown,
// and does not grow by the frame at every open. Where no such window is shown (the main window
// maximized), the size is set again once the window is shown (correctWhenExposed).
QSize frameExtra(const QWidget* window)
{
    const QSize own = extraOf(window);
    if (!notFramedYet(window) || !own.isNull() || !window->isWindow())
        return own;
    QList<const QWidget*> candidates;
    if (const QWidget* parent = window->parentWidget())
        candidates << parent->window();
    for (const QWidget* w : QApplication::topLevelWidgets())
        candidates << w;
    for (const QWidget* w : candidates) {
        if (w == window || !decoratedNormal(w))
            continue;
        const QSize extra = extraOf(w);
        if (!extra.isNull())
            return extra;
    }
    return own;
}

// The outer frame a placement gave a window before it was shown, kept until its frame is known.
constexpr const char* kOuterLeft = "forms_placedOuterLeft";
constexpr const char* kOuterTop = "forms_placedOuterTop";
constexpr const char* kOuterWidth = "forms_placedOuterWidth";
constexpr const char* kOuterHeight = "forms_placedOuterHeight";

// Once the window is first exposed, the window manager has decorated it and its frame is known:
// the outer frame a placement gave it before (position and size) is set again with that frame,
// and the window is kept within its screen's free area with it.
class ExposeCorrection : public QObject {
public:
    static constexpr const char* kName = "forms_exposeCorrection";
    explicit ExposeCorrection(QWidget* window) : QObject(window), m_window(window) { setObjectName(kName); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == m_window && !m_watching)
            watchHandle();
        if (event->type() == QEvent::Expose && watched == m_handle && m_handle->isExposed())
            correct();
        return false;
    }

    void watchHandle()
    {
        if (!m_window || m_watching)
            return;
        if (QWindow* handle = m_window->windowHandle()) {
            m_handle = handle;
            m_handle->installEventFilter(this);
            m_watching = true;
        }
    }

private:
    void correct()
    {
        QWidget* window = m_window;
        if (m_handle)
            m_handle->removeEventFilter(this);
        // On X11 the first exposure may come before the window manager has framed the window:
        // its frame then reads as no larger than its client area (or as a pixel at the origin),
        // and a window kept below the main menu by it would end with its title bar over the
        // menu. The correction waits for the frame a little while; where none comes (a window
        // manager without decorations), the window is placed as it is.
        if (window && window->isVisible() && m_framePolls < kFramePolls &&
            QGuiApplication::platformName() == QLatin1String("xcb") &&
            extraOf(window).height() <= 0) {
            ++m_framePolls;
            QTimer::singleShot(kFramePollMs, this, [this] { correct(); });
            return;
        }
        if (window) {
            window->removeEventFilter(this);
            const QVariant left = window->property(kOuterLeft);
            const QVariant top = window->property(kOuterTop);
            const QVariant width = window->property(kOuterWidth);
            const QVariant height = window->property(kOuterHeight);
            for (const char* name : {kOuterLeft, kOuterTop, kOuterWidth, kOuterHeight})
                window->setProperty(name, QVariant());
            if (decoratedNormal(window)) {
                const QSize extra = extraOf(window);
                QSize client = window->size();
                if (width.isValid())
                    client.setWidth(std::max(width.toInt() - extra.width(), 0));
                if (height.isValid())
                    client.setHeight(std::max(height.toInt() - extra.height(), 0));
                if (client != window->size())
                    window->resize(client.expandedTo(window->minimumSize()));
                const QPoint at = frameOf(window).topLeft();
                const QPoint placed(left.isValid() ? left.toInt() : at.x(),
                                    top.isValid() ? top.toInt() : at.y());
                if (placed != at)
                    moveFrame(window, placed);
                keepOnScreen(window);
            }
        }
        deleteLater();
    }

    static constexpr int kFramePolls = 40;
    static constexpr int kFramePollMs = 25;

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    bool m_watching = false;
    int m_framePolls = 0;
};

// A window not exposed yet is placed again once it is (its frame unknown until then).
void correctWhenExposed(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    if (window->windowHandle() && window->windowHandle()->isExposed())
        return;
    if (window->findChild<QObject*>(QLatin1String(ExposeCorrection::kName), Qt::FindDirectChildrenOnly))
        return;
    auto* correction = new ExposeCorrection(window);
    window->installEventFilter(correction);
    if (window->isVisible())
        correction->watchHandle();
}

// Moves the outer frame; a window not framed yet is moved there again once its frame is known.
void moveFrameTo(QWidget* window, int x, int y)
{
    moveFrame(window, QPoint(x, y));
    if (window->isWindow() && notFramedYet(window)) {
        window->setProperty(kOuterLeft, x);
        window->setProperty(kOuterTop, y);
        correctWhenExposed(window);
    }
}

} // namespace

WindowPlacement placementOf(const QWidget* window)
{
    WindowPlacement p;
    p.windowState = windowStateOf(window);
    const QRect frame = pixelsToTwips(frameOf(window));
    p.left = frame.x();
    p.top = frame.y();
    p.width = frame.width();
    p.height = frame.height();
    return p;
}

void restorePlacement(QWidget* window, const WindowPlacement& placement)
{
    setWindowStateOf(window, placement.windowState);
    if (placement.windowState == vbNormal) {
        setLeftTwips(window, placement.left);
        setTopTwips(window, placement.top);
        if (placement.width > 0)
            setWidthTwips(window, placement.width);
        if (placement.height > 0)
            setHeightTwips(window, placement.height);
    }
    ensureOnVisibleScreen(window);
}

int windowStateOf(const QWidget* window)
{
    const Qt::WindowStates s = window->windowState();
    if (s & Qt::WindowMinimized)
        return vbMinimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return vbMaximized;
    return vbNormal;
}

void setWindowStateOf(QWidget* window, int state)
{
    Qt::WindowStates s = window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == vbMinimized)
        s |= Qt::WindowMinimized;
    else if (state == vbMaximized)
        s |= Qt::WindowMaximized;
    window->setWindowState(s);
}

int leftTwips(const QWidget* window)
{
    return pixelsToTwips(frameOf(window).x());
}

int topTwips(const QWidget* window)
{
    return pixelsToTwips(frameOf(window).y());
}

int widthTwips(const QWidget* window)
{
    return pixelsToTwips(frameOf(window).width());
}

int heightTwips(const QWidget* window)
{
    return pixelsToTwips(frameOf(window).height());
}

void setLeftTwips(QWidget* window, int twips)
{
    moveFrameTo(window, twipsToPixels(twips), frameOf(window).y());
}

void setTopTwips(QWidget* window, int twips)
{
    moveFrameTo(window, frameOf(window).x(), twipsToPixels(twips));
}

void setWidthTwips(QWidget* window, int twips)
{
    const int client = twipsToPixels(twips) - frameExtra(window).width();
    window->resize(std::max(client, 0), window->height());
    if (window->isWindow() && !window->isVisible()) {
        window->setProperty(kOuterWidth, twipsToPixels(twips));
        correctWhenExposed(window);
    }
}

void setHeightTwips(QWidget* window, int twips)
{
    const int client = twipsToPixels(twips) - frameExtra(window).height();
    window->resize(window->width(), std::max(client, 0));
    if (window->isWindow() && !window->isVisible()) {
        window->setProperty(kOuterHeight, twipsToPixels(twips));
        correctWhenExposed(window);
    }
}

QScreen* screenOf(const QWidget* window)
{
    const QRect frame = frameOf(window);
    if (QScreen* s = QGuiApplication::screenAt(frame.center()))
        return s;
    QScreen* nearest = nullptr;
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->geometry();
        const qint64 dx = std::max(
            {qint64(g.left()) - frame.center().x(), qint64(0), qint64(frame.center().x()) - g.right()});
        const qint64 dy = std::max(
            {qint64(g.top()) - frame.center().y(), qint64(0), qint64(frame.center().y()) - g.bottom()});
        const qint64 d = dx * dx + dy * dy;
        if (d < best) {
            best = d;
            nearest = s;
        }
    }
    return nearest ? nearest : QGuiApplication::primaryScreen();
}

QRect screenTwips(const QWidget* window)
{
    QScreen* s = screenOf(window);
    return s ? pixelsToTwips(s->geometry()) : QRect();
}

QRect freeArea(const QWidget* window)
{
    QScreen* s = screenOf(window);
    if (!s)
        return QRect();
    QRect area = s->availableGeometry();
    const QRect frame = frameOf(window);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(top);
        if (!main || main == window || !main->isVisible() || main->isMinimized())
            continue;
        const QWidget* bar = main->menuWidget();
        if (!bar || !bar->isVisible() || bar->actions().isEmpty())
            continue;
        const QRect menu(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        const bool overColumns = menu.left() <= frame.right() && frame.left() <= menu.right();
        if (overColumns && menu.bottom() >= area.top() && menu.bottom() < area.center().y())
            area.setTop(menu.bottom() + 1);
    }
    return area;
}

void keepOnScreen(QWidget* window)
{
    if (!screenOf(window))
        return;
    // Not exposed yet, the window's frame is an estimate: it is kept on the screen again with its
    // real frame.
    correctWhenExposed(window);
    const QRect area = freeArea(window);
    QRect frame = frameOf(window);
    if (frame.width() > area.width() || frame.height() > area.height()) {
        // Larger than the area: as large as the area, as far as the window's minimum size allows.
        const QSize extra = frameExtra(window);
        const QSize client(std::min(window->width(), std::max(0, area.width() - extra.width())),
                           std::min(window->height(), std::max(0, area.height() - extra.height())));
        window->resize(client.expandedTo(window->minimumSize()));
        frame = frameOf(window);
    }
    int left = frame.x();
    int top = frame.y();
    if (left + frame.width() > area.x() + area.width())
        left = area.x() + area.width() - frame.width();
    if (top + frame.height() > area.y() + area.height())
        top = area.y() + area.height() - frame.height();
    // The left and top edges last: a window that cannot be made small enough keeps its title bar
    // on the screen.
    if (left < area.x())
        left = area.x();
    if (top < area.y())
        top = area.y();
    if (left != frame.x() || top != frame.y())
        moveFrameTo(window, left, top);
}

namespace {

// The step of the cascade: the height of a title bar, as a decorated window of the program has it,
// else as the style draws one.
int cascadeStep(const QWidget* window)
{
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w == window || !decoratedNormal(w))
            continue;
        const int titleBar = w->geometry().y() - frameOf(w).y();
        if (titleBar >= 12)
            return titleBar;
    }
    return std::max(20, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 6);
}

// Whether a shown window of the program (other than the one placed) has its frame's top left corner
// near a point.
bool placeTaken(const QWidget* w, const QWidget* placed, QPoint at, int step)
{
    if (w == placed || !w->isVisible() || !w->isWindow() || w->isMinimized())
        return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog && type != Qt::Tool)
        return false;
    // the frame's corner, or where it goes once the window is framed
    const QVariant left = w->property(kOuterLeft);
    const QVariant top = w->property(kOuterTop);
    const QPoint there = left.isValid() && top.isValid() ? QPoint(left.toInt(), top.toInt()) : frameOf(w).topLeft();
    return std::abs(there.x() - at.x()) < step / 2 + 1 && std::abs(there.y() - at.y()) < step / 2 + 1;
}

// Keeps each window that is shown within its free area; a window shown for the first time that
// nobody placed is placed first, a box over the window that shows it, any other window in the
// cascade of the free area.
class WindowsOnScreen : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool) &&
            windowStateOf(w) == vbNormal) {
            // (a dialog that Qt centred on its parent counts as not placed: Qt leaves it so)
            if (!w->testAttribute(Qt::WA_Moved))
                placeNewWindow(w);
            keepOnScreen(w);
        }
        return false;
    }
};

} // namespace

QWidget* windowShowing(const QWidget* box)
{
    QWidget* active = QApplication::activeWindow();
    if (active && active != box && active->isVisible() && !active->isMinimized())
        return active;
    QWidget* parent = box->parentWidget() ? box->parentWidget()->window() : nullptr;
    return parent != box ? parent : nullptr;
}

void placeNewWindow(QWidget* window)
{
    if (!window || !window->isWindow() || windowStateOf(window) != vbNormal)
        return;
    if (window->isModal()) {
        centerOnParent(window, windowShowing(window));
        return;
    }
    const QRect area = freeArea(window);
    if (area.isEmpty())
        return;
    const QSize extra = frameExtra(window);
    const QSize frame = window->size() + extra;
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint()).boundedTo(window->maximumSize()) + extra;
    const int step = cascadeStep(window);
    // The corners of the cascade, from the top left corner of the free area a step down and to the
    // right each, as far as the window fits from there: a window too wide (or too high) to go
    // further goes on down (or to the right) alone, and one that could be made smaller is made
    // smaller by the steps at the most. The first corner where no other window has its corner is
    // taken; where every one is taken, the one that the fewest windows have.
    const auto countTaken = [&](QPoint at) {
        int n = 0;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != window && placeTaken(w, window, at, step))
                ++n;
        return n;
    };
    QPoint chosen = area.topLeft();
    int fewest = -1;
    QPoint previous(INT_MIN, INT_MIN);
    for (int k = 0; k < 1000; ++k) {
        const int needW = std::max(least.width(), std::min(frame.width(), area.width()) - k * step);
        const int needH = std::max(least.height(), std::min(frame.height(), area.height()) - k * step);
        const QPoint at(std::max(area.left(), std::min(area.left() + k * step, area.right() + 1 - needW)),
                        std::max(area.top(), std::min(area.top() + k * step, area.bottom() + 1 - needH)));
        if (at == previous)
            break;
        previous = at;
        const int taken = countTaken(at);
        if (fewest < 0 || taken < fewest) {
            fewest = taken;
            chosen = at;
        }
        if (taken == 0)
            break;
    }
    const QSize room(area.right() + 1 - chosen.x(), area.bottom() + 1 - chosen.y());
    if (frame.width() > room.width() || frame.height() > room.height()) {
        // Smaller, so that it ends where the area ends; a window not framed yet is given that
        // outer size again once its frame is known (it would else be moved up or left to fit).
        const QSize outer(std::min(frame.width(), std::max(room.width(), least.width())),
                          std::min(frame.height(), std::max(room.height(), least.height())));
        window->resize((outer - extra).expandedTo(window->minimumSize()));
        if (notFramedYet(window)) {
            if (outer.width() < frame.width())
                window->setProperty(kOuterWidth, outer.width());
            if (outer.height() < frame.height())
                window->setProperty(kOuterHeight, outer.height());
        }
    }
    moveFrameTo(window, chosen.x(), chosen.y());
}

void keepWindowsOnScreen()
{
    static QPointer<WindowsOnScreen> installed;
    if (installed || !QCoreApplication::instance())
        return;
    installed = new WindowsOnScreen(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

void ensureOnVisibleScreen(QWidget* window)
{
    const QRect frame = frameOf(window);
    bool visible = false;
    for (QScreen* s : QGuiApplication::screens())
        visible = visible || s->geometry().intersects(frame);
    if (!visible) {
        if (QScreen* primary = QGuiApplication::primaryScreen())
            moveFrameTo(window, primary->geometry().x(), primary->geometry().y());
    }
    keepOnScreen(window);
}

void centerOnParent(QWidget* window, QWidget* parent)
{
    QWidget* owner =
        parent ? parent->window() : (window->parentWidget() ? window->parentWidget()->window() : nullptr);
    if (owner == window)
        owner = nullptr;
    QRect area;
    if (owner && owner->isVisible()) {
        area = frameOf(owner);
    } else if (QScreen* s = screenOf(owner ? owner : window)) {
        area = s->availableGeometry();
    } else {
        return;
    }
    // (a window shown and not framed yet is centred with the frame the program's windows have)
    const QSize frame = window->isVisible() && notFramedYet(window) ? window->size() + frameExtra(window)
                                                                     : frameOf(window).size();
    moveFrameTo(window, area.x() + (area.width() - frame.width()) / 2,
                area.y() + (area.height() - frame.height()) / 2);
    keepOnScreen(window);
}

} // namespace forms
