/*
 * Watches the key presses of the whole application and turns a plain F1 into a call for the
 * matching help page. The context number and the help file are read from properties, each searched
 * for on its own from the focused control up to its window. A help file found there is shown
 * directly; otherwise the installed handler gets the number. A single filter object, held by
 * installed(), serves all windows.
 */
#include "HelpKey.h"

#include "Help.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace help {

namespace {

// The next on the chain of a control to its window (nullptr past the window).
const QWidget* up(const QWidget* w)
{
    // The stop is needed because a dialog usually has a parent too, and the search would go on
    // into the window behind it.
    return w->isWindow() ? nullptr : w->parentWidget();
}

class HelpKey : public QObject {
public:
    // Owned by the application object, which must therefore exist before installHelpKey() is
    // called.
    explicit HelpKey(ContextHandler handler)
        : QObject(QCoreApplication::instance()), m_handler(std::move(handler))
    {
    }
    void setHandler(ContextHandler handler) { m_handler = std::move(handler); }
    const ContextHandler& handler() const { return m_handler; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter also sees objects that are not widgets, for which the cast below would be
        // invalid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // The key goes to the focused control first and then, when it is left, to its containers:
        // it is taken at its first delivery.
        return showHelpOf(static_cast<QWidget*>(watched)->window());
    }

private:
    ContextHandler m_handler;
};

QPointer<HelpKey>& installed()
{
    static QPointer<HelpKey> key;
    return key;
}

} // namespace

void installHelpKey(ContextHandler programHelp)
{
    if (HelpKey* key = installed()) {
        key->setHandler(std::move(programHelp));
        return;
    }
    auto* key = new HelpKey(std::move(programHelp));
    QCoreApplication::instance()->installEventFilter(key);
    installed() = key;
}

void removeHelpKey()
{
    // Deleting the object also ends its filtering and empties the QPointer, so a later
    // installHelpKey() builds a new one.
    delete installed().data();
}

int32_t contextOf(const QWidget* control)
{
    for (const QWidget* w = control; w; w = up(w))
        if (const int32_t context = w->property("HelpContextID").toInt(); context > 0)
            return context;
    return 0;
}

QString helpFileOf(const QWidget* control)
{
    for (const QWidget* w = control; w; w = up(w))
        if (const QString file = w->property("HelpFile").toString(); !file.isEmpty())
            return file;
    return QString();
}

bool showHelpOf(QWidget* window)
{
    if (!window)
        return false;
    QWidget* focus = window->focusWidget();
    // Without a focused control in this window the search starts at the window itself.
    const QWidget* control = focus && focus->window() == window ? focus : window;
    const int32_t context = contextOf(control);
    if (context <= 0)
        return false;
    const QString file = helpFileOf(control);
    // F1 counts as taken even if the file cannot be loaded, since showContext() then reports that
    // itself.
    if (!file.isEmpty())
        showContext(file, context, window);
    else if (HelpKey* key = installed(); key && key->handler())
        key->handler()(window, context);
    else
        return false;
    return true;
}

} // namespace help
