#include "DateBox.h"

#include "MsgBox.h"

#include "basic/Basic.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace forms {

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("calendar"));
    open->setToolTip(QStringLiteral("Kalender"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);
    connect(this, &QLineEdit::textEdited, this, &DateBox::dateEdited);
    connect(this, &QLineEdit::textEdited, this, [this] { m_refused.clear(); });
}

DateBox::~DateBox()
{
    delete m_popup.data();
}

std::optional<QDate> DateBox::parsed() const
{
    const QString t = text().trimmed();
    // A date, not a time of day alone (which the regional forms read as a date of 1899).
    if (t.isEmpty() || t.contains(QLatin1Char(':')))
        return std::nullopt;
    const std::optional<QDateTime> d = basic::ParseDate(t);
    if (!d || !d->date().isValid())
        return std::nullopt;
    return d->date();
}

QDate DateBox::date() const
{
    return parsed().value_or(QDate());
}

void DateBox::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(m_format) : QString());
}

QDateTime DateBox::dateTime() const
{
    const QDate d = date();
    return d.isValid() ? basic::wallClock(d, m_time.isValid() ? m_time : QTime(0, 0)) : QDateTime();
}

void DateBox::setDateTime(const QDateTime& value)
{
    m_time = value.isValid() ? value.time() : QTime();
    setDate(value.isValid() ? value.date() : QDate());
}

void DateBox::setDisplayFormat(const QString& format)
{
    const QDate shown = date();
    m_format = format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format;
    if (shown.isValid())
        setDate(shown);
}

bool DateBox::holdsDateOrNothing() const
{
    return text().trimmed().isEmpty() || parsed().has_value();
}

QString DateBox::refusalText()
{
    return QStringLiteral("Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!");
}

bool DateBox::checkInput()
{
    if (const std::optional<QDate> d = parsed()) {
        const QString shown = d->toString(m_format);
        if (shown != text())
            setText(shown);
        return true;
    }
    if (text().trimmed().isEmpty()) {
        if (!text().isEmpty())
            clear();
        return true;
    }
    // The box takes the activation while it is shown: the focus leaving meanwhile asks nothing again;
    // nor does the window getting the activation back (a record dialog reads its row again then,
    // which writes what the user changed), until the user changes the text or comes back into
    // the field.
    if (m_checking || text() == m_refused)
        return false;
    m_refused = text();
    m_checking = true;
    MsgBox(refusalText(), vbOKOnly, QString(), window());
    m_checking = false;
    return false;
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier);
    if ((event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) || altDown) {
        showCalendar();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter confirms the date typed: a text that is no date keeps the dialog from taking it.
        if (!holdsDateOrNothing()) {
            checkInput();
            event->accept();
            return;
        }
        checkInput();
    }
    QLineEdit::keyPressEvent(event);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The user coming back into the field hears of a text that is no date again.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        m_refused.clear();
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (!m_checksOnLeave || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return;
    if (!checkInput()) {
        QPointer<DateBox> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->setFocus(Qt::OtherFocusReason);
        });
    }
}

void DateBox::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateBox::choose);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateBox::choose);
    }
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    // Below the field, or above it where the screen ends below.
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        if (at.y() + m_popup->height() > area.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(at);
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DateBox::choose(const QDate& date)
{
    if (m_popup)
        m_popup->hide();
    setFocus(Qt::PopupFocusReason);
    if (!date.isValid() || date == this->date())
        return;
    setDate(date);
    emit dateEdited();
    emit dateChosen();
}

QSize DateBox::sizeHint() const
{
    QSize hint = QLineEdit::sizeHint();
    // The date whole, with the button beside it.
    const int needed = fontMetrics().horizontalAdvance(QDate(2000, 12, 28).toString(m_format) + QLatin1Char('0')) +
                       2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 2 * 4 +
                       style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 12;
    hint.setWidth(needed);
    return hint;
}

QSize DateBox::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace forms
