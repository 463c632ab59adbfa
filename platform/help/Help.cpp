#include "Help.h"

#include "HelpWindow.h"

#include "forms/MsgBox.h"
#include "forms/Placement.h"

#include <QTextBrowser>

#include <QApplication>
#include <QCoreApplication>
#include <QWindow>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace help {

namespace {

QHash<QString, QPointer<HelpWindow>>& windows()
{
    static QHash<QString, QPointer<HelpWindow>> open;
    return open;
}

QString keyOf(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

struct Obtained {
    Result result;
    bool isNew = false;
};

// After the first page of a new window its history starts there.
Result finish(const Obtained& o)
{
    if (o.isNew && o.result.window)
        o.result.window->browser()->clearHistory();
    return o.result;
}

void keepAboveOwner(HelpWindow* window, QWidget* owner);

// The window a window stays above in turn: its parent's window, else the window its native
// window names as its transient parent; nullptr for a window that stays above none.
QWidget* ownerOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    const QWindow* handle = window->windowHandle();
    const QWindow* transient = handle ? handle->transientParent() : nullptr;
    if (!transient)
        return nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == transient)
            return top;
    return nullptr;
}

// Follows the window the help stays above: when that window goes (it is hidden, closed or
// destroyed, as a report viewer or a code picker is), the help stays above the window that one
// stayed above, so that it does not drop behind the main window.
class OwnerWatch : public QObject {
public:
    static constexpr const char* kName = "help_ownerWatch";
    explicit OwnerWatch(HelpWindow* help) : QObject(help), m_help(help) { setObjectName(kName); }

    void watch(QWidget* owner)
    {
        if (m_owner == owner)
            return;
        if (m_owner)
            m_owner->removeEventFilter(this);
        disconnect(m_destroyed);
        m_owner = owner;
        m_next = owner ? ownerOf(owner) : nullptr;
        if (owner) {
            owner->installEventFilter(this);
            m_destroyed = connect(owner, &QObject::destroyed, this, [this] { ownerGone(); });
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && event->type() == QEvent::Hide)
            QMetaObject::invokeMethod(this, [this] { ownerGone(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void ownerGone()
    {
        if (m_owner && m_owner->isVisible())
            return;
        // (a window destroyed no longer names its owner: the one read when it was watched)
        QWidget* next = m_owner ? ownerOf(m_owner) : m_next.data();
        while (next && !next->isVisible())
            next = ownerOf(next);
        if (m_help)
            keepAboveOwner(m_help, next);
    }

    QPointer<HelpWindow> m_help;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_next;
    QMetaObject::Connection m_destroyed;
};

// The help window stays above the window that asked for it: that window becomes its transient
// parent, which also keeps a modal caller from blocking it. The window manager reads the transient
// parent when a window is shown, so a shown help window that changes its caller is shown again.
void keepAboveCaller(HelpWindow* window, QWidget* caller)
{
    QWidget* owner = caller ? caller->window() : QApplication::activeModalWidget();
    keepAboveOwner(window, owner);
}

void keepAboveOwner(HelpWindow* window, QWidget* owner)
{
    if (owner == window)
        owner = nullptr;
    auto* watch = window->findChild<OwnerWatch*>(QLatin1String(OwnerWatch::kName), Qt::FindDirectChildrenOnly);
    if (!watch)
        watch = new OwnerWatch(window);
    watch->watch(owner);
    QWindow* ownerHandle = nullptr;
    if (owner) {
        owner->winId(); // the caller's native window
        ownerHandle = owner->windowHandle();
    }
    window->winId();
    QWindow* handle = window->windowHandle();
    if (!handle || handle->transientParent() == ownerHandle)
        return;
    const bool shown = window->isVisible();
    if (shown)
        window->hide();
    handle->setTransientParent(ownerHandle);
    if (shown)
        window->show();
}

Obtained obtain(const QString& helpFile, QWidget* caller)
{
    Obtained obtained;
    Result& result = obtained.result;
    if (HelpWindow* open = windowOf(helpFile)) {
        result.window = open;
    } else {
        QString error;
        std::optional<HelpFile> file = HelpFile::load(helpFile, &error);
        if (!file) {
            result.error = error;
            forms::MsgBox(error, forms::vbOKOnly | forms::vbExclamation, QStringLiteral("Fehler"), caller);
            return obtained;
        }
        auto* window = new HelpWindow(std::move(*file));
        window->setAttribute(Qt::WA_DeleteOnClose);
        if (caller) {
            QRect frame = window->frameGeometry();
            frame.moveCenter(caller->window()->frameGeometry().center());
            window->move(frame.topLeft());
        }
        // Centred over a small or nearby caller the window could reach past the screen's edges.
        forms::keepOnScreen(window);
        windows().insert(keyOf(helpFile), window);
        result.window = window;
        obtained.isNew = true;
    }
    keepAboveCaller(result.window, caller);
    result.window->show();
    if (obtained.isNew)
        forms::keepOnScreen(result.window); // again with the window frame, known once shown
    result.window->raise();
    result.window->activateWindow();
    return obtained;
}

} // namespace

Result showContext(const QString& helpFile, int32_t contextId, QWidget* caller)
{
    Obtained o = obtain(helpFile, caller);
    Result& r = o.result;
    if (r.window)
        r.window->showContext(contextId);
    return finish(o);
}

Result showContents(const QString& helpFile, QWidget* caller)
{
    Obtained o = obtain(helpFile, caller);
    Result& r = o.result;
    if (r.window) {
        r.window->showTab(HelpWindow::Tab::Contents);
        r.window->showContents();
    }
    return finish(o);
}

Result showIndex(const QString& helpFile, QWidget* caller)
{
    Obtained o = obtain(helpFile, caller);
    Result& r = o.result;
    if (r.window)
        r.window->showTab(HelpWindow::Tab::Index);
    return finish(o);
}

Result showSearch(const QString& helpFile, QWidget* caller)
{
    Obtained o = obtain(helpFile, caller);
    Result& r = o.result;
    if (r.window)
        r.window->showTab(HelpWindow::Tab::Search);
    return finish(o);
}

HelpWindow* windowOf(const QString& helpFile)
{
    const auto it = windows().constFind(keyOf(helpFile));
    return it == windows().constEnd() ? nullptr : it.value().data();
}

void closeAll()
{
    const auto open = windows();
    windows().clear();
    for (const QPointer<HelpWindow>& w : open)
        delete w.data();
}

QString programHelpFile()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/fq"));
}

} // namespace help
