/*
 * Keeps Qt controls and the fields of a recordset's current row in step. A BindingSet owns the
 * bindings; it shows field values in the controls, and typed input only marks a binding as changed
 * until the control loses the focus, the recordset is about to move or writeBack is called. commit
 * then lets the control and its validator refuse before write stores the value. Combos, check
 * boxes and dates picked in a DateBox commit at once. Showing a field clears the changed mark, so
 * a refresh discards input not yet written.
 */
#include "forms/Binding.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/DateBox.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace forms {

namespace {

// Whether two field values are the same for the purpose of writing (a number read as int and
// the same number given as double, a text and the same text).
bool sameValue(const QVariant& a, const QVariant& b)
{
    // Null equals only Null. This is settled first because the numeric comparison below would read
    // a missing value as 0.
    const bool nullA = basic::IsNull(a);
    const bool nullB = basic::IsNull(b);
    if (nullA || nullB)
        return nullA == nullB;
    auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
        }
    };
    if (isNumber(a) && isNumber(b))
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        // a text given for a typed column: compare with the column's value written as text
        const QString ta = a.typeId() == QMetaType::QString ? a.toString() : QString();
        const QString tb = b.typeId() == QMetaType::QString ? b.toString() : QString();
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return ta == tb;
        const QVariant& typed = a.typeId() == QMetaType::QString ? b : a;
        const QString text = a.typeId() == QMetaType::QString ? ta : tb;
        // The text is read as the type of the other side, so "1,5" equals a stored 1.5. Text that
        // cannot be read counts as different, which leaves it to the column to accept or refuse
        // it.
        try {
            if (isNumber(typed))
                return basic::IsNumeric(text) && basic::CDbl(text) == typed.toDouble();
            if (typed.typeId() == QMetaType::QDateTime)
                return basic::IsDate(text) && basic::CDate(text) == typed.toDateTime();
            if (typed.typeId() == QMetaType::Bool)
                return basic::CBool(text) == typed.toBool();
        } catch (const com::ComError&) {
            return false;
        }
        return text == typed.toString();
    }
    return a == b;
}

// The text a control shows for a value: the picture when there is one, else the value as VB
// writes it (numbers with the regional decimal, dates day first).
QString displayText(const QVariant& value, const QString& picture)
{
    if (basic::IsNull(value))
        return QString();
    // A value that the picture or CStr cannot handle is still shown, in Qt's own text form.
    try {
        if (!picture.isEmpty())
            return basic::Format(value, picture);
        if (value.typeId() == QMetaType::QString)
            return value.toString();
        return basic::CStr(value);
    } catch (const com::ComError&) {
        return value.toString();
    }
}

// The item role of a data combo's key (the bound value is the item's data).
constexpr int kKeyRole = Qt::UserRole + 1;

// Gives the first entry with the value, or -1, which leaves the combo without a selection. Null
// gives -1 even if an entry holds Null.
int indexOfValue(const QComboBox* combo, const QVariant& value)
{
    if (basic::IsNull(value))
        return -1;
    for (int i = 0; i < combo->count(); ++i)
        if (sameValue(combo->itemData(i), value))
            return i;
    return -1;
}

// textEdited comes from the user's typing and not from setText, so showing a field does not mark
// it as changed. An emptied box is written as Null, not as an empty text.
class LineEditBinding : public Binding {
public:
    LineEditBinding(BindingSet* set, QLineEdit* edit, const QString& field, const QString& format)
        : Binding(set, edit, field, format)
    {
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { userChanged(); });
    }
    QVariant value() const override
    {
        const QString text = edit()->text();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    bool displayOnly() const override { return edit()->isReadOnly(); }

protected:
    void display(const QVariant& value) override { edit()->setText(displayText(value, format())); }

private:
    QLineEdit* edit() const { return static_cast<QLineEdit*>(widget()); }
};

// A box of several lines: written when it is left, as a line edit is (Tab leaves it).
class PlainTextBinding : public Binding {
public:
    PlainTextBinding(BindingSet* set, QPlainTextEdit* edit, const QString& field)
        : Binding(set, edit, field, QString())
    {
        edit->setTabChangesFocus(true);
        // Unlike a line edit's textEdited, textChanged also fires when the program sets the text;
        // that is why show blocks signals.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] { userChanged(); });
    }
    QVariant value() const override
    {
        const QString text = edit()->toPlainText();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    bool displayOnly() const override { return edit()->isReadOnly(); }

protected:
    void display(const QVariant& value) override { edit()->setPlainText(displayText(value, format())); }

private:
    QPlainTextEdit* edit() const { return static_cast<QPlainTextEdit*>(widget()); }
};

// The bound value is the item's data, not its visible text. activated comes only from a choice by
// the user, which is complete and so written at once.
class ComboBinding : public Binding {
public:
    ComboBinding(BindingSet* set, QComboBox* combo, const QString& field)
        : Binding(set, combo, field, QString())
    {
        QObject::connect(combo, &QComboBox::activated, combo, [this] { userCommitted(); });
    }
    QVariant value() const override
    {
        const int i = combo()->currentIndex();
        return i < 0 ? QVariant() : combo()->itemData(i);
    }

protected:
    void display(const QVariant& value) override { combo()->setCurrentIndex(indexOfValue(combo(), value)); }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Null and values that CBool cannot read show as unchecked, while value() gives true or false,
// never Null. Showing such a field writes nothing, because setChecked does not raise clicked.
class CheckBinding : public Binding {
public:
    CheckBinding(BindingSet* set, QCheckBox* box, const QString& field) : Binding(set, box, field, QString())
    {
        QObject::connect(box, &QCheckBox::clicked, box, [this] { userCommitted(); });
    }
    QVariant value() const override { return box()->isChecked(); }

protected:
    void display(const QVariant& value) override
    {
        bool on = false;
        try {
            on = !basic::IsNull(value) && basic::CBool(value);
        } catch (const com::ComError&) {
            on = false;
        }
        box()->setChecked(on);
    }

private:
    QCheckBox* box() const { return static_cast<QCheckBox*>(widget()); }
};

// The date and time a field holds; invalid for Null and for a value that is no date.
QDateTime dateOf(const QVariant& value)
{
    try {
        if (!basic::IsNull(value))
            return basic::CDate(value);
    } catch (const com::ComError&) {
        // shown as no date
    }
    return QDateTime();
}

// A date picker shows Null as blank: its minimum stands for Null.
class DateBinding : public Binding {
public:
    DateBinding(BindingSet* set, QDateTimeEdit* picker, const QString& field, const QString& format)
        : Binding(set, picker, field, format)
    {
        if (!format.isEmpty())
            picker->setDisplayFormat(format);
        // Qt shows this text while the picker stands at its minimum. It has to be a blank, since
        // an empty text would switch the feature off.
        picker->setSpecialValueText(QStringLiteral(" "));
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, picker, [this] { userChanged(); });
    }
    QVariant value() const override
    {
        // The reverse of display: the minimum reads as Null, so a picker left blank stores no
        // date.
        const QDateTime shown = picker()->dateTime();
        if (shown == picker()->minimumDateTime())
            return QVariant();
        return basic::wallClock(shown);
    }
    bool displayOnly() const override { return picker()->isReadOnly(); }

protected:
    void display(const QVariant& value) override
    {
        const QDateTime d = dateOf(value);
        // Rebuilding the value from date and time gives a local time with the same clock reading,
        // so a value in another time zone is not shifted when shown.
        picker()->setDateTime(d.isValid() ? QDateTime(d.date(), d.time()) : picker()->minimumDateTime());
    }

private:
    QDateTimeEdit* picker() const { return static_cast<QDateTimeEdit*>(widget()); }
};

// A date field: what the user typed is read whole when it is written; Null is the empty field. A
// text that is no date is refused by the field (its box) before anything is written, and a date
// keeps the time of day of the value shown.
class DateBoxBinding : public Binding {
public:
    DateBoxBinding(BindingSet* set, DateBox* box, const QString& field, const QString& format)
        : Binding(set, box, field, format)
    {
        if (!format.isEmpty())
            box->setDisplayFormat(format);
        box->setChecksOnLeave(false); // checked here, before it is written
        QObject::connect(box, &DateBox::dateEdited, box, [this] { userChanged(); });
        QObject::connect(box, &DateBox::dateChosen, box, [this] { userCommitted(); });
    }
    QVariant value() const override
    {
        // Text that is no date comes back as typed; commit calls acceptInput first, which is where
        // the box can refuse it.
        const QDateTime d = box()->dateTime();
        if (d.isValid())
            return d;
        const QString text = box()->text().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    bool displayOnly() const override { return box()->isReadOnly(); }
    bool acceptInput() override { return box()->checkInput(); }

protected:
    void display(const QVariant& value) override { box()->setDateTime(dateOf(value)); }

private:
    DateBox* box() const { return static_cast<DateBox*>(widget()); }
};

// Shows a field and never writes it: displayOnly keeps it out of hasUserChanges, writeBack and
// commit.
class LabelBinding : public Binding {
public:
    LabelBinding(BindingSet* set, QLabel* label, const QString& field, const QString& format)
        : Binding(set, label, field, format)
    {
    }
    QVariant value() const override
    {
        const QString text = static_cast<QLabel*>(widget())->text();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    bool displayOnly() const override { return true; }

protected:
    void display(const QVariant& value) override
    {
        static_cast<QLabel*>(widget())->setText(displayText(value, format()));
    }
};

} // namespace

// ---- Binding -------------------------------------------------------------------------------------

Binding::Binding(BindingSet* set, QWidget* widget, const QString& field, const QString& format)
    : m_set(set), m_widget(widget), m_field(field), m_format(format)
{
    widget->setProperty("DataField", field);
}

Binding::~Binding() = default;

void Binding::show(const QVariant& value)
{
    if (!m_widget)
        return;
    {
        // Otherwise controls that signal each change, such as the date picker, would report the
        // value shown as the user's input.
        const QSignalBlocker block(m_widget.data());
        display(value);
    }
    // The control now agrees with the field, whatever the user had put in before.
    m_changed = false;
}

void Binding::userChanged()
{
    m_changed = true;
}

// For input that is complete in itself. If commit refuses it, the mark stays, so the next loss of
// focus or writeBack tries again.
void Binding::userCommitted()
{
    m_changed = true;
    m_set->commit(*this);
}

// ---- Data combo ------------------------------------------------------------------------------------

DataComboBinding::DataComboBinding(BindingSet* set, QComboBox* combo, const QString& field)
    : Binding(set, combo, field, QString())
{
    QObject::connect(combo, &QComboBox::activated, combo, [this] { userCommitted(); });
}

QComboBox* DataComboBinding::combo() const
{
    return static_cast<QComboBox*>(widget());
}

void DataComboBinding::setRowSource(const ado::RecordsetPtr& rows, const QString& listField,
                                    const QString& boundColumn)
{
    m_listField = listField;
    m_boundColumn = boundColumn;
    setRowSource(rows);
}

void DataComboBinding::setRowSource(const ado::RecordsetPtr& rows)
{
    m_rows = rows;
    refill();
}

// keyField belongs to the record being edited, keyColumn to the row source. The list is filled
// again because the keys are stored with its entries.
void DataComboBinding::setKey(const QString& keyField, const QString& keyColumn)
{
    m_keyField = keyField;
    m_keyColumn = keyColumn;
    refill();
}

// Builds the list anew: visible text from the list column, item data from the bound column and, if
// there is one, the key under kKeyRole. Without a list or bound column the list stays empty;
// without a key column only the keys are left out.
void DataComboBinding::refill()
{
    QComboBox* box = combo();
    if (!box)
        return;
    const QSignalBlocker block(box);
    box->clear();
    if (m_rows && m_rows->isOpen()) {
        try {
            // A clone walks the rows, so the row source keeps its position and raises no events.
            ado::RecordsetPtr walk = m_rows->clone(ado::adLockReadOnly);
            const int list = walk->fields().indexOf(m_listField);
            const int bound = walk->fields().indexOf(m_boundColumn);
            const int key = m_keyColumn.isEmpty() ? -1 : walk->fields().indexOf(m_keyColumn);
            if (list >= 0 && bound >= 0) {
                for (; !walk->eof(); walk->moveNext()) {
                    box->addItem(displayText(walk->value(list), QString()), walk->value(bound));
                    if (key >= 0)
                        box->setItemData(box->count() - 1, walk->value(key), kKeyRole);
                }
            }
        } catch (const com::ComError&) {
            // a row source that cannot be read leaves the list empty
        }
    }
    // m_shown outlives the old list, so the value shown is looked up again among the new entries.
    box->setCurrentIndex(indexShown());
}

// The entry of the value shown: the one of the record's key among those of the value, else the
// first of the value.
int DataComboBinding::indexShown() const
{
    // Several entries may share a value. If two hold "Nord" with keys 7 and 12 and the record's
    // key is 12, the second is selected; the search by value alone would take the first. Key and
    // value must both match, or that plain search decides.
    const QComboBox* box = combo();
    if (!m_keyField.isEmpty()) {
        const QVariant key = set()->fieldValue(m_keyField);
        if (!basic::IsNull(key)) {
            for (int i = 0; i < box->count(); ++i)
                if (sameValue(box->itemData(i, kKeyRole), key) && sameValue(box->itemData(i), m_shown))
                    return i;
        }
    }
    return indexOfValue(box, m_shown);
}

// The key of the selected entry, which write stores beside the value; Null without a selection or
// a key field.
QVariant DataComboBinding::keyValue() const
{
    const int i = combo()->currentIndex();
    return i < 0 || m_keyField.isEmpty() ? QVariant() : combo()->itemData(i, kKeyRole);
}

QString DataComboBinding::boundText() const
{
    const QVariant v = value();
    return displayText(v, QString());
}

QVariant DataComboBinding::value() const
{
    const int i = combo()->currentIndex();
    return i < 0 ? QVariant() : combo()->itemData(i);
}

void DataComboBinding::display(const QVariant& value)
{
    // Stored first because indexShown compares the entries with it, and kept even if no entry
    // matches, so a later refill can still select it.
    m_shown = value;
    combo()->setCurrentIndex(indexShown());
}

// ---- Binding set -----------------------------------------------------------------------------------

BindingSet::BindingSet(QObject* parent) : QObject(parent) {}

// The handlers registered with the recordset capture this set, and the recordset may live longer.
BindingSet::~BindingSet()
{
    unsubscribe();
}

// Takes ownership, watches the control for loss of focus and shows its field at once. The pointer
// returned is valid until clear, remove or the end of the set.
template <class B> B* BindingSet::keep(std::unique_ptr<B> binding)
{
    B* b = binding.get();
    if (QWidget* w = b->widget())
        w->installEventFilter(this);
    m_bindings.push_back(std::move(binding));
    showField(*b);
    return b;
}

Binding* BindingSet::add(QLineEdit* edit, const QString& field, const QString& format)
{
    return keep(std::make_unique<LineEditBinding>(this, edit, field, format));
}

Binding* BindingSet::add(QPlainTextEdit* edit, const QString& field)
{
    return keep(std::make_unique<PlainTextBinding>(this, edit, field));
}

Binding* BindingSet::add(QComboBox* combo, const QString& field)
{
    return keep(std::make_unique<ComboBinding>(this, combo, field));
}

Binding* BindingSet::add(QCheckBox* box, const QString& field)
{
    return keep(std::make_unique<CheckBinding>(this, box, field));
}

Binding* BindingSet::add(QDateTimeEdit* picker, const QString& field, const QString& format)
{
    return keep(std::make_unique<DateBinding>(this, picker, field, format));
}

Binding* BindingSet::add(DateBox* box, const QString& field, const QString& format)
{
    return keep(std::make_unique<DateBoxBinding>(this, box, field, format));
}

Binding* BindingSet::add(QLabel* label, const QString& field, const QString& format)
{
    return keep(std::make_unique<LabelBinding>(this, label, field, format));
}

DataComboBinding* BindingSet::addDataCombo(QComboBox* combo, const QString& field,
                                           const ado::RecordsetPtr& rows, const QString& listField,
                                           const QString& boundColumn)
{
    // Columns and rows are set and the list is filled before keep shows the field, so the entry to
    // select is already there.
    std::unique_ptr<DataComboBinding> b(new DataComboBinding(this, combo, field));
    b->m_listField = listField;
    b->m_boundColumn = boundColumn;
    b->m_rows = rows;
    b->refill();
    return keep(std::move(b));
}

void BindingSet::clear()
{
    for (const auto& b : m_bindings)
        if (QWidget* w = b->widget())
            w->removeEventFilter(this);
    m_bindings.clear();
}

// Drops the bindings of this widget; a null argument drops those that have no widget any more.
void BindingSet::remove(QWidget* widget)
{
    std::erase_if(m_bindings, [&](const std::unique_ptr<Binding>& b) {
        if (b->widget() != widget)
            return false;
        if (widget)
            widget->removeEventFilter(this);
        return true;
    });
}

QList<Binding*> BindingSet::bindings() const
{
    QList<Binding*> out;
    for (const auto& b : m_bindings)
        out.append(b.get());
    return out;
}

Binding* BindingSet::find(QWidget* widget) const
{
    for (const auto& b : m_bindings)
        if (b->widget() == widget)
            return b.get();
    return nullptr;
}

QList<Binding*> BindingSet::findByField(const QString& field) const
{
    QList<Binding*> out;
    for (const auto& b : m_bindings)
        if (basic::TextEquals(b->field(), field))
            out.append(b.get());
    return out;
}

// Lets go of the old recordset's events before switching. A detached set subscribes to nothing
// here but still shows the new source's current row.
void BindingSet::setDataSource(const ado::RecordsetPtr& rs)
{
    unsubscribe();
    m_rs = rs;
    if (m_attached)
        subscribe();
    refresh();
}

// The recordset itself is kept for a later attach; until then the controls do not follow its
// moves.
void BindingSet::detach()
{
    unsubscribe();
    m_attached = false;
}

// A second call does nothing, as its refresh would wipe input that is not yet written.
void BindingSet::attach()
{
    if (m_attached)
        return;
    m_attached = true;
    subscribe();
    refresh();
}

void BindingSet::subscribe()
{
    unsubscribe();
    if (!m_rs)
        return;
    m_connections.append(
        m_rs->onMoveComplete(this, [this](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&,
                                          ado::Recordset*) { refresh(); }));
    m_connections.append(
        m_rs->onFieldChangeComplete(this, [this](const ado::FieldList& fields, const ado::Error*,
                                                 ado::EventStatusEnum&, ado::Recordset*) {
            // This also runs for changes made by write, since only refresh looks at m_writing, and
            // so brings other controls of the same field up to date.
            for (const ado::Field& f : fields)
                showChanged(f.name());
        }));
    m_connections.append(
        m_rs->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error*,
                                                  ado::EventStatusEnum&, ado::Recordset*) {
            // a discarded edit shows the row as stored again
            if (reason == ado::adRsnUndoUpdate || reason == ado::adRsnUndoAddNew ||
                reason == ado::adRsnUndoDelete)
                refresh();
        }));
    m_connections.append(
        m_rs->onWillMove(this, [this](ado::EventReasonEnum, ado::EventStatusEnum& status, ado::Recordset*) {
            // what the user typed goes into the row before the row is saved and left
            if (hasUserChanges() && !writeBack())
                status = ado::adStatusCancel;
        }));
}

void BindingSet::unsubscribe()
{
    for (ado::EventConnection& c : m_connections)
        c.disconnect();
    m_connections.clear();
}

// isOpen is asked before bof and eof, and an error from the recordset counts as having no row.
bool BindingSet::canRead() const
{
    try {
        return m_rs && m_rs->isOpen() && !m_rs->bof() && !m_rs->eof();
    } catch (const com::ComError&) {
        return false;
    }
}

// Without a row, or when the field cannot be read, this gives an invalid QVariant, and the control
// shows nothing.
QVariant BindingSet::fieldValue(const QString& field) const
{
    if (!canRead())
        return QVariant();
    try {
        return m_rs->value(field);
    } catch (const com::ComError&) {
        return QVariant();
    }
}

void BindingSet::showField(Binding& binding)
{
    binding.show(fieldValue(binding.field()));
}

// The controls of a changed field show it; a data combo whose key changed shows the entry of the
// new key.
void BindingSet::showChanged(const QString& field)
{
    for (Binding* b : findByField(field))
        showField(*b);
    for (const auto& b : m_bindings)
        if (auto* combo = dynamic_cast<DataComboBinding*>(b.get()))
            if (!combo->keyField().isEmpty() && basic::TextEquals(combo->keyField(), field))
                showField(*combo);
}

void BindingSet::refresh()
{
    // While write stores a value, a full refresh would replace input still waiting in other
    // controls.
    if (m_writing)
        return;
    for (const auto& b : m_bindings)
        showField(*b);
}

bool BindingSet::hasUserChanges() const
{
    for (const auto& b : m_bindings)
        if (b->changedByUser() && !b->displayOnly())
            return true;
    return false;
}

bool BindingSet::writeBack(bool withValidated)
{
    bool ok = true;
    // commit stands before "&& ok", so one refusal does not keep the remaining bindings from being
    // written, though the result is still false. With withValidated false, bindings that have a
    // validator are passed over.
    for (const auto& b : m_bindings)
        if (b->changedByUser() && !b->displayOnly() && (withValidated || !b->m_validator))
            ok = commit(*b) && ok;
    return ok;
}

// False means the input was not taken: it stays in the control, still marked as changed, and the
// focus and move handlers use this to hold the user back. True also covers having nothing to
// write.
bool BindingSet::commit(Binding& binding)
{
    if (!binding.changedByUser() || binding.displayOnly())
        return true;
    // A control that refuses what the user put into it has said so (its box guards itself while
    // it is shown).
    if (!binding.acceptInput())
        return false;
    if (binding.m_validator) {
        // While a validator's box is shown, what the box does to the activation and the focus
        // (the dialog deactivated, activated again) writes nothing and asks nothing a second time.
        if (m_validating)
            return false;
        bool cancel = false;
        m_validating = true;
        // Clears the flag however the block is left, by a cancel or by an exception from the
        // validator; otherwise each later validation would be refused.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_validating};
        binding.m_validator(binding, cancel);
        if (cancel)
            return false;
    }
    return write(binding);
}

// Stores the control's value and, for a data combo with a key field, the entry's key. A ComError
// is reported in a message box and gives false; written is emitted only when something was stored.
bool BindingSet::write(Binding& binding)
{
    if (!canRead()) {
        // no row to write to: the control shows the (empty) field again
        showField(binding);
        return true;
    }
    // Value and key are both read before the first setValue, because a field-change event shows
    // the control again and may alter its selection.
    const QVariant value = binding.value();
    auto* keyed = dynamic_cast<DataComboBinding*>(&binding);
    if (keyed && keyed->keyField().isEmpty())
        keyed = nullptr;
    try {
        const ado::Field f = m_rs->field(binding.field());
        // The key of a data combo's entry picked goes with its value, also where the value stays.
        const QVariant key = keyed ? keyed->keyValue() : QVariant();
        const bool sameKey = !keyed || sameValue(m_rs->value(keyed->keyField()), key);
        // Input that ends in the stored value writes nothing and emits nothing, but showing the
        // field clears the changed mark.
        if (sameValue(f.value(), value) && sameKey) {
            showField(binding);
            return true;
        }
        // Only the key differs: the user picked another entry with the same value, such as "Nord"
        // with key 12 in place of key 7, so only the key field is written.
        if (sameValue(f.value(), value)) {
            m_writing = true;
            m_rs->field(keyed->keyField()).setValue(key);
            m_writing = false;
            showField(binding);
            emit written(&binding);
            return true;
        }
        // (characters, as the column counts them: one outside the Basic Multilingual Plane is one)
        if (value.typeId() == QMetaType::QString &&
            (f.type() == ado::adVarWChar || f.type() == ado::adLongVarWChar) && f.definedSize() > 0 &&
            basic::CharCount(value.toString()) > f.definedSize()) {
            MsgBox(QStringLiteral("Das Feld darf höchstens %1 Zeichen enthalten!").arg(f.definedSize()),
                   vbCritical, QStringLiteral("Fehler"),
                   binding.widget() ? binding.widget()->window() : nullptr);
            return false;
        }
        // The flag covers both assignments, so that an event cannot refresh the whole set while
        // the value is new and the key still old.
        m_writing = true;
        f.setValue(value);
        if (!sameKey)
            m_rs->field(keyed->keyField()).setValue(key);
        m_writing = false;
    } catch (const com::ComError& e) {
        // Reset on failure as well, or refresh would have no effect from then on.
        m_writing = false;
        MsgBox(e.description(), vbCritical, QStringLiteral("Fehler"),
               binding.widget() ? binding.widget()->window() : nullptr);
        return false;
    }
    showField(binding);
    emit written(&binding);
    return true;
}

// Writes a control's input when the focus leaves it for another control. The event itself still
// goes on to the control.
bool BindingSet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Validate runs when the focus goes to another control, not when another window or a
        // menu takes it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (Binding* b = find(qobject_cast<QWidget*>(watched))) {
                if (b->changedByUser() && !commit(*b)) {
                    // The focus is still moving during FocusOut, so it is put back later from the
                    // event loop. By then the control may be gone, which the QPointer shows.
                    QPointer<QWidget> w = b->widget();
                    QTimer::singleShot(0, w, [w] {
                        if (w)
                            w->setFocus(Qt::OtherFocusReason);
                    });
                }
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace forms
