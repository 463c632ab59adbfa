#pragma once
// A date field as a user types in it: a text box that takes the date typed or pasted whole
// ("02.03.2026", "2.3.26", "2026-03-02") and shows it in its display format, with a button (and
// F4 or Alt+Down) that opens a calendar to choose the date from. Empty stands for no date.
//
// The text is free while the user types, so that no key is lost to a section of the date; it is
// read whole when the user leaves the field or presses Enter. A text that is no date (an
// impossible day such as "31.02.2026" included) is refused aloud: a box over the window says so
// and the focus stays in the field. A field bound to a recordset is checked by its binding before
// it writes (Binding.h); an unbound field checks itself as the user leaves it.

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTime>

#include <optional>

#include <QCalendarWidget>

namespace forms {

class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);
    ~DateBox() override;

    // The date shown; invalid when the field is empty or holds no date.
    QDate date() const;
    // Shows the date (an invalid one: the field empty).
    void setDate(const QDate& date);
    // The date shown with the time of day of the value shown last, so that a stored date and time
    // keeps its time when the user changes the day; invalid when the field holds no date.
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& value);

    // The format of the date shown (Qt's letters); "dd.MM.yyyy" unless set.
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& format);

    // Whether the text is empty or a date.
    bool holdsDateOrNothing() const;
    // The check of the text as the user leaves the field: empty or a date passes (a date is shown
    // again in the display format); any other text gives the box of refusalText() over the window
    // and false (the box once for a text, until the user changes it or comes back into the field).
    bool checkInput();
    static QString refusalText();
    // Whether the field checks its text itself when the user leaves it (on unless a binding checks
    // it before writing).
    void setChecksOnLeave(bool on) { m_checksOnLeave = on; }

    // Opens the calendar below the field, on the date shown (today when none).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the date: at each key that changes the text, and by a choice in the calendar.
    void dateEdited();
    // The user chose a date in the calendar: a change that is complete at once.
    void dateChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<QDate> parsed() const;
    void choose(const QDate& date);

    QString m_format = QStringLiteral("dd.MM.yyyy");
    QTime m_time;
    bool m_checksOnLeave = true;
    bool m_checking = false;
    QString m_refused; // the text refused last, told once until the user changes it
    QPointer<QWidget> m_popup;
    QPointer<QCalendarWidget> m_calendar;
};

} // namespace forms
