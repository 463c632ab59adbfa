#pragma once
// The binding of a record dialog's controls to the current row of its shared recordset, over the
// binding layer of the forms platform (forms::BindingSet): every control below a window that
// carries the property "DataField" shows that column of the current row, and what the user changed
// in it is written back into the row; showing a row writes nothing.
//
// The dialogs mark their controls by properties: "DataField" (the column), "DataFormat" (a VB
// picture for display, "dd.mm.yyyy"), and for data combo boxes "RowSource" (the command whose rows
// make the list, "ArtKodiersystem"), "ListField" (shown) and "BoundColumn" (stored), and where
// rows of the list share their bound value "KeyField" and "KeyColumn" (the row's key, stored
// with the pick in that column of the record: forms::DataComboBinding::setKey). Multi-line
// boxes (QPlainTextEdit) are bound the same way: written when they lose the focus or before a
// move, never by showing a row.
//
// A control may have a validator (Validate on leaving it): when it cancels, nothing is written and
// the focus stays in the control.

#include "ado/Recordset.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace forms {
class BindingSet;
}

namespace masterdialogs {

class FieldBinding : public QObject {
    Q_OBJECT

public:
    using Validator = std::function<void(QWidget* control, bool& Cancel)>;

    explicit FieldBinding(QWidget* root);
    ~FieldBinding() override;

    // Collects the bound controls below the root (once) and points them at the recordset.
    void bind(const ado::RecordsetPtr& rs);
    // Stops and resumes following the recordset (while the record classes requery it).
    void detach();
    void attach(const ado::RecordsetPtr& rs);
    // Shows the current row (empty controls where there is none).
    void refresh();
    // Writes the user's pending edits into the row; False when a validator or the recordset refused.
    // Without withValidated, the controls that have a validator keep their edits (they are checked
    // when the user leaves them or the row is stored): so the dialog's losing the activation shows
    // no box.
    bool commit(bool withValidated = true);
    // Whether the user changed a control that was not written yet.
    bool pending() const;
    void setValidator(QWidget* control, Validator validator);
    // Points a bound data combo box at another list (its rows read again, the field shown).
    void setRowSource(QWidget* combo, const ado::RecordsetPtr& rows);

    const QList<QWidget*>& controls() const { return m_controls; }
    // The value a control shows, as it would be written (Null for an empty text or no entry).
    QVariant valueOf(QWidget* control) const;

private:
    QPointer<QWidget> m_root;
    std::unique_ptr<forms::BindingSet> m_set;
    QList<QWidget*> m_controls;
    QHash<QWidget*, Validator> m_validators;
    bool m_bound = false;
};

} // namespace masterdialogs
