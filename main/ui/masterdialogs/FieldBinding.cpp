#include "masterdialogs/FieldBinding.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace masterdialogs {

FieldBinding::FieldBinding(QWidget* root)
    : QObject(root), m_root(root), m_set(std::make_unique<forms::BindingSet>())
{
}

FieldBinding::~FieldBinding()
{
    for (ado::EventConnection& c : m_connections)
        c.disconnect();
}

void FieldBinding::bind(const ado::RecordsetPtr& rs)
{
    if (!m_bound && m_root) {
        m_bound = true;
        for (QWidget* w : m_root->findChildren<QWidget*>()) {
            const QString field = modUtil::DataFieldOf(w);
            if (field.isEmpty())
                continue;
            const QString format = w->property("DataFormat").toString();
            if (auto* line = qobject_cast<QLineEdit*>(w)) {
                m_set->add(line, field, format);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                bindMemo(memo);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                ado::RecordsetPtr rows;
                try {
                    rows = catalogue().rs(QStringLiteral("rs") + combo->property("RowSource").toString());
                } catch (...) {
                    rows = nullptr; // a list that cannot be read stays empty
                }
                m_set->addDataCombo(combo, field, rows, combo->property("ListField").toString(),
                                    combo->property("BoundColumn").toString());
            } else if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
                m_set->add(picker, field, format);
            } else {
                continue;
            }
            m_controls.append(w);
        }
        for (auto it = m_validators.cbegin(); it != m_validators.cend(); ++it)
            setValidator(it.key(), it.value());
    }
    attach(rs);
}

void FieldBinding::detach()
{
    m_set->detach();
    for (ado::EventConnection& c : m_connections)
        c.disconnect();
    m_connections.clear();
    m_rs = nullptr;
}

void FieldBinding::attach(const ado::RecordsetPtr& rs)
{
    for (ado::EventConnection& c : m_connections)
        c.disconnect();
    m_connections.clear();
    m_rs = rs;
    m_set->setDataSource(rs);
    m_set->attach();
    for (forms::Binding* b : m_set->bindings())
        if (auto* combo = dynamic_cast<forms::DataComboBinding*>(b))
            combo->refill();
    if (rs) {
        // The memos follow the rows as the binding layer's controls do; before a move their edits
        // are written.
        m_connections << rs->onWillMove(this,
                                        [this](ado::EventReasonEnum, ado::EventStatusEnum&, ado::Recordset*) {
                                            const QList<QPlainTextEdit*> pending = m_dirtyMemos;
                                            for (QPlainTextEdit* memo : pending)
                                                writeMemo(memo);
                                        });
        m_connections << rs->onMoveComplete(this,
                                            [this](ado::EventReasonEnum, const ado::Error*,
                                                   ado::EventStatusEnum&, ado::Recordset*) { showMemos(); });
        m_connections << rs->onFieldChangeComplete(this, [this](const ado::FieldList&, const ado::Error*,
                                                                ado::EventStatusEnum&,
                                                                ado::Recordset*) { showMemos(); });
    }
    showMemos();
}

void FieldBinding::refresh()
{
    m_set->refresh();
    m_dirtyMemos.clear();
    showMemos();
}

bool FieldBinding::commit(bool withValidated)
{
    const QList<QPlainTextEdit*> pending = m_dirtyMemos;
    for (QPlainTextEdit* memo : pending) {
        if (!withValidated && m_validators.contains(memo))
            continue;
        if (!writeMemo(memo))
            return false;
    }
    return m_set->writeBack(withValidated);
}

bool FieldBinding::pending() const
{
    return !m_dirtyMemos.isEmpty() || m_set->hasUserChanges();
}

void FieldBinding::setValidator(QWidget* control, Validator validator)
{
    m_validators.insert(control, validator);
    if (forms::Binding* b = m_set->find(control))
        b->setValidator(
            [validator](forms::Binding& binding, bool& cancel) { validator(binding.widget(), cancel); });
}

void FieldBinding::setRowSource(QWidget* combo, const ado::RecordsetPtr& rows)
{
    if (auto* b = dynamic_cast<forms::DataComboBinding*>(m_set->find(combo)))
        b->setRowSource(rows);
}

QVariant FieldBinding::valueOf(QWidget* control) const
{
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        const QString text = memo->toPlainText();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (forms::Binding* b = m_set->find(control))
        return b->value();
    return QVariant();
}

// ---- Multi-line boxes ----------------------------------------------------------------------------

void FieldBinding::bindMemo(QPlainTextEdit* memo)
{
    m_memos.append(memo);
    memo->installEventFilter(this);
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        if (!m_showing && !m_dirtyMemos.contains(memo))
            m_dirtyMemos.append(memo);
    });
}

bool FieldBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        auto* memo = qobject_cast<QPlainTextEdit*>(watched);
        if (memo && m_dirtyMemos.contains(memo))
            writeMemo(memo);
    }
    return QObject::eventFilter(watched, event);
}

bool FieldBinding::writeMemo(QPlainTextEdit* memo)
{
    if (const auto v = m_validators.constFind(memo); v != m_validators.cend()) {
        bool cancel = false;
        (*v)(memo, cancel);
        if (cancel) {
            memo->setFocus();
            return false;
        }
    }
    m_dirtyMemos.removeAll(memo);
    if (!m_rs)
        return true;
    try {
        if (m_rs->bof() || m_rs->eof())
            return true;
        const QString field = modUtil::DataFieldOf(memo);
        const QVariant value = valueOf(memo);
        const QVariant stored = m_rs->value(field);
        if (basic::IsNull(stored) != basic::IsNull(value) ||
            basic::CStr(basic::Nz(stored, QString())) != basic::CStr(basic::Nz(value, QString())))
            m_rs->setValue(field, value);
        return true;
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"));
        m_dirtyMemos.append(memo);
        return false;
    }
}

void FieldBinding::showMemos()
{
    const bool onRow = m_rs && m_rs->isOpen() && !m_rs->bof() && !m_rs->eof();
    m_showing = true;
    for (QPlainTextEdit* memo : m_memos) {
        if (m_dirtyMemos.contains(memo))
            continue;
        QVariant value;
        if (onRow) {
            try {
                value = m_rs->value(modUtil::DataFieldOf(memo));
            } catch (...) {
                value = QVariant();
            }
        }
        memo->setPlainText(basic::IsNull(value) ? QString() : basic::CStr(value));
    }
    m_showing = false;
}

} // namespace masterdialogs
