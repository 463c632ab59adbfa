/*
 * Shows message boxes described by one integer of combined flags and reports which button ended
 * them. Each call is packed into a MsgBoxRequest and offered to answeredWithoutBox, where an
 * installed handler comes first and the log file second; a VbMessageBox is built when neither
 * answers. MsgBox and TimedMsgBox block until the box is done, whereas ShowTimedMessage returns at
 * once and leaves the box to delete itself. buttonResults is the common base: the buttons shown,
 * the default and the Escape result are all derived from its list. The handler and the program
 * title are shared static state without a lock.
 */
#include "MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "Placement.h"

namespace forms {

namespace {

MsgBoxHandler*& currentHandler()
{
    static MsgBoxHandler* handler = nullptr;
    return handler;
}

// The low four bits choose the button set. Values above vbRetryCancel name no set and fall back to
// a lone OK, so the comparison relies on vbRetryCancel being the highest one.
int buttonSet(int buttons)
{
    const int set = buttons & 0x0F;
    return set <= vbRetryCancel ? set : vbOKOnly;
}

QMessageBox::Icon iconOf(int buttons)
{
    switch (buttons & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The role tells Qt where to place the button; the result of a click comes from m_results instead.
// Qt may also take a lone reject or no button as the escape button, which is why VbMessageBox
// blocks Escape and closing itself.
QMessageBox::ButtonRole roleOf(int result)
{
    switch (result) {
    case vbOK:
    case vbRetry:
        return QMessageBox::AcceptRole;
    case vbCancel:
    case vbAbort:
        return QMessageBox::RejectRole;
    case vbYes:
        return QMessageBox::YesRole;
    case vbNo:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::ActionRole;
    }
}

// The result Escape and the close button give, or 0 when the box has no such button.
int escapeResult(int buttons)
{
    const QList<int> results = buttonResults(buttons);
    // Yes/No and Abort/Retry/Ignore have no Cancel and more than one button, so they end at 0: the
    // user must choose.
    if (results.contains(vbCancel))
        return vbCancel;
    if (results.size() == 1)
        return results.front();
    return 0;
}

QString displayText(QString prompt)
{
    // The pair goes first; replacing single '\r' first would turn each "\r\n" into two line
    // breaks.
    prompt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    prompt.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return prompt;
}

// Keeps a log entry on one line with its tabs as field separators. The backslash is doubled so
// that a typed "\n" stays distinct from a real line break.
QString escapedForLog(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A message box with the system's buttons: German texts, a default button, and Escape and the
// close button only where the button set allows them.
class VbMessageBox : public QMessageBox {
public:
    VbMessageBox(const MsgBoxRequest& request, QWidget* owner) : QMessageBox(owner)
    {
        setWindowTitle(request.caption);
        // Without this Qt would guess the format, and a prompt that looks like markup would be
        // rendered instead of shown as written.
        setTextFormat(Qt::PlainText);
        setText(displayText(request.prompt));
        setIcon(iconOf(request.buttons));
        const QList<int> results = buttonResults(request.buttons);
        const int defaultRes = defaultResult(request.buttons);
        const int escapeRes = escapeResult(request.buttons);
        for (const int result : results) {
            QPushButton* button = addButton(forms::buttonText(result), roleOf(result));
            m_results.insert(button, result);
            if (result == defaultRes)
                setDefaultButton(button);
            if (result == escapeRes)
                setEscapeButton(button);
        }
        m_escapeAllowed = escapeRes != 0;
        m_default = defaultRes;
        m_over = windowShowing(this);
    }

    // Closes the box as if its time had run out: the result is the default button's.
    void timeOut()
    {
        // Set before done(), because closeEvent and vbResult both look at the flag.
        m_timedOut = true;
        done(0);
    }

    int vbResult() const
    {
        if (m_timedOut)
            return m_default;
        // A box that ended without a known button counts as answered with the default.
        const auto it = m_results.constFind(clickedButton());
        return it == m_results.constEnd() ? m_default : it.value();
    }

protected:
    // The box takes its size as it is shown: it is centred on the window that shows it with that
    // size.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        // A spontaneous show comes from the window system, such as a restore after minimizing; the
        // box then stays where the user left it.
        if (!event->spontaneous() && m_over && m_over->isVisible())
            centerOnParent(this, m_over);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && !m_escapeAllowed) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    void closeEvent(QCloseEvent* event) override
    {
        // A timeout may close the box even where the button set forbids the user to.
        if (!m_escapeAllowed && !m_timedOut) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    QHash<QAbstractButton*, int> m_results;
    bool m_escapeAllowed = false;
    bool m_timedOut = false;
    int m_default = vbOK;
    // Cleared by itself if that window is destroyed while the box exists.
    QPointer<QWidget> m_over;
};

QWidget* ownerOr(QWidget* owner)
{
    return owner ? owner : QApplication::activeWindow();
}

// The title is kept as passed beside the caption, so a handler can tell a missing title from one
// that equals the program title.
MsgBoxRequest makeRequest(MsgBoxRequest::Kind kind, const QString& prompt, int buttons, const QString& title,
                          int timeoutMs, QWidget* owner)
{
    MsgBoxRequest request;
    request.owner = ownerOr(owner);
    request.kind = kind;
    request.prompt = prompt;
    request.buttons = buttons;
    request.title = title;
    request.caption = title.isEmpty() ? programTitle() : title;
    request.timeoutMs = timeoutMs;
    return request;
}

// Answers the request without showing anything when a handler is installed or the log file is
// named; returns false when a box has to be shown.
bool answeredWithoutBox(const MsgBoxRequest& request, int& result)
{
    if (MsgBoxHandler* handler = currentHandler()) {
        result = handler->answer(request);
        return true;
    }
    const QString logFile = qEnvironmentVariable("FQ_MSGBOX_LOG");
    if (logFile.isEmpty())
        return false;
    QFile file(logFile);
    // If the file cannot be opened the entry is lost, but the call is still answered with the
    // default and no box appears.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QString line = escapedForLog(request.caption) + QLatin1Char('\t') +
                             escapedForLog(request.prompt) + QLatin1Char('\t') +
                             QString::number(request.buttons) + QLatin1Char('\n');
        file.write(line.toUtf8());
    }
    result = defaultResult(request.buttons);
    return true;
}

int showModal(const MsgBoxRequest& request, QWidget* owner)
{
    int result = vbOK;
    if (answeredWithoutBox(request, result))
        return result;
    VbMessageBox box(request, ownerOr(owner));
    // The box is the timer's context object: if it is destroyed first the call is dropped, so
    // capturing the local by reference holds.
    if (request.timeoutMs > 0)
        QTimer::singleShot(request.timeoutMs, &box, [&box] { box.timeOut(); });
    box.exec();
    return box.vbResult();
}

} // namespace

// The order matters: it is the order in which the buttons are added, and vbDefaultButton2 and
// vbDefaultButton3 count along it.
QList<int> buttonResults(int buttons)
{
    switch (buttonSet(buttons)) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

int defaultResult(int buttons)
{
    const QList<int> results = buttonResults(buttons);
    int index = 0;
    switch (buttons & 0xF00) {
    case vbDefaultButton2:
        index = 1;
        break;
    case vbDefaultButton3:
        index = 2;
        break;
    default:
        break;
    }
    // vbYesNo with vbDefaultButton2 gives index 1, vbNo. vbOKCancel with vbDefaultButton3 gives
    // index 2 in a list of two and falls back to vbOK.
    return index < results.size() ? results.at(index) : results.front();
}

QString buttonText(int result)
{
    switch (result) {
    case vbOK:
        return QStringLiteral("OK");
    case vbCancel:
    case vbAbort:
        return QStringLiteral("Abbrechen");
    case vbRetry:
        return QStringLiteral("Wiederholen");
    case vbIgnore:
        return QStringLiteral("Ignorieren");
    case vbYes:
        return QStringLiteral("Ja");
    case vbNo:
        return QStringLiteral("Nein");
    default:
        return QString();
    }
}

namespace {
// Despite its name this is the storage of the title: it returns a reference that is both read and
// assigned.
QString& setTitle()
{
    static QString title;
    return title;
}
} // namespace

void setProgramTitle(const QString& title)
{
    setTitle() = title;
}

QString programTitle()
{
    // Setting an empty title therefore brings back the application's display name.
    return setTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : setTitle();
}

int MsgBox(const QString& prompt, int buttons, const QString& title, QWidget* owner)
{
    return showModal(makeRequest(MsgBoxRequest::Kind::MsgBox, prompt, buttons, title, 0, owner), owner);
}

// A timeout of 0 or less sets no timer, and the box waits like MsgBox.
int TimedMsgBox(const QString& prompt, int buttons, const QString& title, int timeoutMs, QWidget* owner)
{
    return showModal(makeRequest(MsgBoxRequest::Kind::Timed, prompt, buttons, title, timeoutMs, owner), owner);
}

void ShowTimedMessage(const QString& prompt, const QString& title, int timeoutMs, QWidget* owner)
{
    const MsgBoxRequest request =
        makeRequest(MsgBoxRequest::Kind::TimedNote, prompt, vbOKOnly, title, timeoutMs, owner);
    int ignored = 0;
    if (answeredWithoutBox(request, ignored))
        return;
    // On the heap because the box outlives this call; WA_DeleteOnClose frees it, and finished is
    // tied to close() so that a click or the timeout leads there.
    auto* box = new VbMessageBox(request, ownerOr(owner));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    QPointer<VbMessageBox> guard(box);
    QObject::connect(box, &QDialog::finished, box, &QWidget::close);
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, box, [guard] {
            if (guard)
                guard->timeOut();
        });
    box->show();
    box->raise();
    box->activateWindow();
}

// The caller keeps ownership of the handler and can pass the returned one back to restore it.
MsgBoxHandler* setMsgBoxHandler(MsgBoxHandler* handler)
{
    MsgBoxHandler* previous = currentHandler();
    currentHandler() = handler;
    return previous;
}

MsgBoxHandler* msgBoxHandler()
{
    return currentHandler();
}

} // namespace forms
