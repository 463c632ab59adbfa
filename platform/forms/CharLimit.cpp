#include "CharLimit.h"

#include "basic/Basic.h"

#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace forms {

namespace {

// Qt's maxLength of a line edit that has none of its own.
constexpr int kQtMaxLength = 32767;

// Keeps the box's text within the limit. A change that goes past it is cut before the cursor (where
// it was put in: a key, a paste, a drop); a change of which nothing fits is refused as a whole, so
// that the line edit undoes it without a signal, as it ignores a key in a box of setMaxLength.
class CharLimitValidator : public QValidator {
public:
    CharLimitValidator(QLineEdit* edit, int limit) : QValidator(edit), m_edit(edit), m_limit(limit), m_shown(edit->text())
    {
        QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { shownChanged(text); });
    }

    int limit() const { return m_limit; }

    State validate(QString& input, int& pos) const override
    {
        if (input.size() <= m_limit)
            return Acceptable;
        const qsizetype excess = basic::CharCount(input) - m_limit;
        if (excess <= 0)
            return Acceptable;
        const qsizetype at = std::clamp<qsizetype>(pos, 0, input.size());
        const QStringView before = QStringView(input).first(at);
        const qsizetype keptBefore = basic::CharCount(before) - excess;
        QString cut;
        qsizetype cursor = 0;
        if (keptBefore >= 0) {
            cursor = basic::LeftChars(before, keptBefore).size();
            cut = input.left(cursor) + input.mid(at);
        } else {
            cut = basic::LeftChars(input, m_limit).toString();
            cursor = std::min(at, cut.size());
        }
        if (cut == m_shown)
            return Invalid;
        input = cut;
        pos = int(cursor);
        return Acceptable;
    }

private:
    // A text the program set past the limit (the validator could not cut it in place) is cut here;
    // the cut text comes back through this handler.
    void shownChanged(const QString& text)
    {
        if (text.size() > m_limit && basic::CharCount(text) > m_limit) {
            m_edit->setText(basic::LeftChars(text, m_limit).toString());
            return;
        }
        m_shown = text;
    }

    QLineEdit* m_edit;
    int m_limit;
    QString m_shown; // what the box shows, before the change being validated
};

CharLimitValidator* limitOf(const QLineEdit* edit)
{
    return edit ? dynamic_cast<CharLimitValidator*>(const_cast<QValidator*>(edit->validator())) : nullptr;
}

} // namespace

void setCharLimit(QLineEdit* edit, int limit)
{
    if (!edit)
        return;
    // (a change of maxLength sets the text again and empties the undo history: only when needed)
    if (edit->maxLength() != kQtMaxLength)
        edit->setMaxLength(kQtMaxLength);
    CharLimitValidator* old = limitOf(edit);
    if (old && old->limit() == limit)
        return;
    if (limit <= 0) {
        if (old)
            edit->setValidator(nullptr);
    } else {
        edit->setValidator(new CharLimitValidator(edit, limit));
        // A text longer than the limit is cut now, as setMaxLength cuts it.
        if (basic::CharCount(edit->text()) > limit)
            edit->setText(basic::LeftChars(edit->text(), limit).toString());
    }
    delete old;
}

int charLimit(const QLineEdit* edit)
{
    const CharLimitValidator* limit = limitOf(edit);
    return limit ? limit->limit() : 0;
}

} // namespace forms
