/*
 * Connects the marked controls of a window to the current row of a recordset. The first bind walks
 * the child widgets and makes one binding for each suitable control; later calls skip this step,
 * so a control created afterwards is not picked up. Attaching then points the whole set at the
 * recordset, and showing, writing back and validating go through that same set. Detach and attach
 * can be repeated around a requery without collecting again.
 */
#include "masterdialogs/FieldBinding.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"

#include "forms/Binding.h"
#include "forms/DateBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace masterdialogs {

FieldBinding::FieldBinding(QWidget* root)
    : QObject(root), m_root(root), m_set(std::make_unique<forms::BindingSet>())
{
}

FieldBinding::~FieldBinding() = default;

void FieldBinding::bind(const ado::RecordsetPtr& rs)
{
    if (!m_bound && m_root) {
        m_bound = true;
        for (QWidget* w : m_root->findChildren<QWidget*>()) {
            const QString field = modUtil::DataFieldOf(w);
            if (field.isEmpty())
                continue;
            const QString format = w->property("DataFormat").toString();
            // The first matching type wins, so the special date box is tried before the general
            // editors.
            if (auto* date = qobject_cast<forms::DateBox*>(w)) {
                m_set->add(date, field, format);
            } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
                m_set->add(line, field, format);
            } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
                m_set->add(memo, field);
            } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
                ado::RecordsetPtr rows;
                try {
                    // The list comes from the catalogue under the prefix "rs": RowSource
                    // "ArtKodiersystem" asks for "rsArtKodiersystem".
                    rows = catalogue().rs(QStringLiteral("rs") + combo->property("RowSource").toString());
                } catch (...) {
                    rows = nullptr; // a list that cannot be read stays empty
                }
                forms::DataComboBinding* b =
                    m_set->addDataCombo(combo, field, rows, combo->property("ListField").toString(),
                                        combo->property("BoundColumn").toString());
                const QString keyField = combo->property("KeyField").toString();
                if (!keyField.isEmpty())
                    b->setKey(keyField, combo->property("KeyColumn").toString());
            } else if (auto* picker = qobject_cast<QDateTimeEdit*>(w)) {
                m_set->add(picker, field, format);
            } else {
                // A marked widget of another type is neither bound nor listed in m_controls.
                continue;
            }
            m_controls.append(w);
        }
        // A validator set before the first bind could only be stored, as its binding did not exist
        // yet; it is handed over now.
        for (auto it = m_validators.cbegin(); it != m_validators.cend(); ++it)
            setValidator(it.key(), it.value());
    }
    attach(rs);
}

void FieldBinding::detach()
{
    m_set->detach();
}

void FieldBinding::attach(const ado::RecordsetPtr& rs)
{
    m_set->setDataSource(rs);
    m_set->attach();
    // A requery may have changed the rows behind the lists too, so the combo boxes are filled
    // again on each attach.
    for (forms::Binding* b : m_set->bindings())
        if (auto* combo = dynamic_cast<forms::DataComboBinding*>(b))
            combo->refill();
}

void FieldBinding::refresh()
{
    m_set->refresh();
}

bool FieldBinding::commit(bool withValidated)
{
    return m_set->writeBack(withValidated);
}

bool FieldBinding::pending() const
{
    return m_set->hasUserChanges();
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

// A control without a binding gives an invalid QVariant.
QVariant FieldBinding::valueOf(QWidget* control) const
{
    if (forms::Binding* b = m_set->find(control))
        return b->value();
    return QVariant();
}

} // namespace masterdialogs
