/*
 * Ties input controls to fields of the current row of a recordset, in both directions. load fills
 * the controls from the row; user input comes back through write, at once for check boxes and
 * lists, and by way of the dirty set and commitBox for text. Controls are registered first with
 * text, check or lookup, and load goes through them in that order. What is shown by code must not
 * count as user input, which decides the choice of signals and the use of m_loading.
 */
#include "objectdialogs/LocalBinding.h"

#include "core/data/ProjectCatalogue.h"

#include "basic/Basic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace objectdialogs {

// The source is a function that is asked again for each load and write, so a recordset exchanged
// by the owner is picked up without registering the controls anew.
LocalBinding::LocalBinding(Source source, QObject* parent) : QObject(parent), m_source(std::move(source)) {}

bool LocalBinding::onRow(const ado::RecordsetPtr& rs) const
{
    return rs && rs->isOpen() && !rs->bof() && !rs->eof();
}

// A line edit is marked dirty by textEdited, which fires for typing but not for setText, and is
// written when editing finishes. A plain text box has only textChanged, which also fires when load
// fills it, hence the m_loading test. It has no signal for finished editing, so its text waits for
// commit.
void LocalBinding::text(QWidget* box, const QString& field, const QString& format)
{
    box->setProperty("DataField", field);
    m_items.insert(box, {field, format, {}, {}, {}});
    m_order << box;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        connect(line, &QLineEdit::textEdited, this, [this, box] { m_dirty.insert(box); });
        connect(line, &QLineEdit::editingFinished, this, [this, box] { commitBox(box); });
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) {
        connect(plain, &QPlainTextEdit::textChanged, this, [this, box] {
            if (!m_loading)
                m_dirty.insert(box);
        });
    }
}

void LocalBinding::check(QCheckBox* box, const QString& field)
{
    box->setProperty("DataField", field);
    m_items.insert(box, {field, {}, {}, {}, {}});
    m_order << box;
    // clicked comes from the user only; setChecked in load does not emit it, so loading never
    // writes back.
    connect(box, &QCheckBox::clicked, this, [this, box](bool on) { write(box, on); });
}

void LocalBinding::lookup(QComboBox* combo, const QString& field, const QString& command,
                          const QString& listColumn, const QString& keyColumn)
{
    combo->setProperty("DataField", field);
    combo->setProperty("RowMember", command);
    combo->setEditable(false);
    m_items.insert(combo, {field, {}, command, listColumn, keyColumn});
    m_order << combo;
    // Must follow the insert above, because fillList looks up the command and the columns in
    // m_items.
    fillList(combo);
    connect(combo, &QComboBox::activated, this, [this, combo](int index) {
        // lookupChosen, if set, can refuse a pick by returning false; the field is then not
        // written.
        if (!lookupChosen || lookupChosen(combo))
            write(combo, combo->itemData(index));
    });
}

void LocalBinding::setLookupCommand(QComboBox* combo, const QString& command)
{
    auto it = m_items.find(combo);
    if (it == m_items.end() || it->command == command)
        return;
    it->command = command;
    combo->setProperty("RowMember", command);
    // The key has to be saved before fillList clears the list. If the new list lacks it, the combo
    // shows no entry, but the field in the row is not changed.
    const QVariant key = combo->currentData();
    fillList(combo);
    setBoundText(combo, key);
}

QString LocalBinding::lookupCommand(QComboBox* combo) const
{
    return m_items.value(combo).command;
}

void LocalBinding::reloadLists()
{
    for (QWidget* control : m_order)
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            const QVariant key = combo->currentData();
            fillList(combo);
            setBoundText(combo, key);
        }
}

void LocalBinding::fillList(QComboBox* combo)
{
    const Item item = m_items.value(combo);
    const QSignalBlocker block(combo);
    combo->clear();
    try {
        const ado::RecordsetPtr rows = catalogue().command(item.command)->execute();
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant text = rows->value(item.listColumn);
            combo->addItem(basic::IsNull(text) ? QString() : basic::CStr(text), rows->value(item.keyColumn));
        }
        rows->close();
    } catch (...) {
        // a list that cannot be read stays empty; the field keeps its value
    }
    // A combo box selects its first item by itself once one is added. Without this reset a field
    // with no value would seem to hold the first entry.
    combo->setCurrentIndex(-1);
}

QString LocalBinding::boundText(const QComboBox* combo)
{
    const QVariant key = combo->currentData();
    return combo->currentIndex() < 0 || basic::IsNull(key) ? QString() : basic::CStr(key);
}

// Keys are compared as text, so a number 3 in the row finds an item whose key is the string "3".
// The first match wins; a Null or unknown key selects nothing.
void LocalBinding::setBoundText(QComboBox* combo, const QVariant& key)
{
    const QSignalBlocker block(combo);
    int found = -1;
    if (!basic::IsNull(key))
        for (int i = 0; i < combo->count() && found < 0; ++i)
            if (basic::CStr(combo->itemData(i)) == basic::CStr(key))
                found = i;
    combo->setCurrentIndex(found);
}

void LocalBinding::load()
{
    const ado::RecordsetPtr rs = m_source();
    const bool row = onRow(rs);
    m_loading = true;
    // Typing not yet committed is dropped here, so call commit first if it is to be kept.
    m_dirty.clear();
    for (QWidget* control : m_order) {
        const Item& item = m_items[control];
        QVariant value;
        try {
            if (row)
                value = rs->value(item.field);
        } catch (...) {
            value = QVariant();
        }
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            setBoundText(combo, value);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            const QSignalBlocker block(box);
            box->setChecked(!basic::IsNull(value) && basic::CBool(value));
        } else {
            const QString shown = basic::IsNull(value)    ? QString()
                                  : item.format.isEmpty() ? basic::CStr(value)
                                                          : basic::Format(value, item.format);
            if (auto* line = qobject_cast<QLineEdit*>(control))
                line->setText(shown);
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
                plain->setPlainText(shown);
        }
    }
    m_loading = false;
}

// Converts the text to the type of the field: "12" becomes a number for an integer field and stays
// text for a text field. Blank input, spaces included, gives an empty value for any type. A
// conversion error is left to commitBox to catch.
QVariant LocalBinding::valueOf(QWidget* box, const ado::RecordsetPtr& rs, const QString& field) const
{
    QString text;
    if (auto* line = qobject_cast<QLineEdit*>(box))
        text = line->text();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box))
        text = plain->toPlainText();
    if (text.trimmed().isEmpty())
        return {};
    switch (rs->field(field).type()) {
    case ado::adDouble:
    case ado::adSingle:
        return basic::CDbl(text);
    case ado::adInteger:
    case ado::adSmallInt:
        return basic::CLng(text);
    case ado::adDate:
        return basic::CDate(text);
    default:
        return text;
    }
}

void LocalBinding::commitBox(QWidget* box)
{
    if (!m_dirty.contains(box))
        return;
    const ado::RecordsetPtr rs = m_source();
    if (!onRow(rs))
        return;
    try {
        write(box, valueOf(box, rs, m_items.value(box).field));
        // Reached only if the write did not throw. A box whose text was refused, or which had no
        // row to go to, stays dirty and is tried again at the next commit.
        m_dirty.remove(box);
    } catch (...) {
        // a text that the field cannot take stays in the box (the box's own check reports it)
    }
}

void LocalBinding::commit()
{
    // Works on a copy because commitBox removes boxes from m_dirty, which would upset a loop over
    // the set itself.
    const QList<QWidget*> dirty(m_dirty.begin(), m_dirty.end());
    for (QWidget* box : dirty)
        commitBox(box);
}

void LocalBinding::write(QWidget* control, const QVariant& value)
{
    const ado::RecordsetPtr rs = m_source();
    if (!onRow(rs))
        return;
    const QString field = m_items.value(control).field;
    const QVariant old = rs->value(field);
    // Null is tested apart from the comparison below: two Nulls count as equal, while Null against
    // a value is a change and gets written. An unchanged value is not set, so the row is not
    // edited without need.
    if (basic::IsNull(old) && basic::IsNull(value))
        return;
    if (!basic::IsNull(old) && !basic::IsNull(value) && old == value)
        return;
    rs->setValue(field, value);
}

} // namespace objectdialogs
