#pragma once
// The binding of window controls to the fields of a recordset: one BindingSet per recordset, one
// Binding per control. A binding set shows the current row of its recordset in its controls
// whenever the recordset moves, re-reads a row or changes a bound field, and writes back only what
// the user changed: showing a row never writes to it, so browsing leaves the rows as they are.
//
// Write-back: a line edit, date picker or data combo that the user changed is written into its
// field when it loses the focus, after its validator (the Validate event) let it go; a validator
// that sets Cancel keeps the focus in the control and nothing is written. Combo boxes and check
// boxes write when the user picks an entry or clicks. Before the recordset moves, every control
// the user changed and that was not written yet is written (a failure cancels the move, so typed
// text is never lost silently). writeBack() writes them on demand (before a check or a close).
// A value the recordset refuses (a text longer than the column, a number that is no number) is
// reported in a message box titled "Fehler", and the control keeps the user's text.
//
// Formats: the VB pictures of basic::Format ("#.00", "dd.mm.yyyy", "Short Time" ...) for display.
// Values typed are handed to the recordset as text (German regional form); an empty text is Null.
//
// Controls: QLineEdit (text), QPlainTextEdit (text of several lines), QComboBox (fixed items
// whose item data is the bound value),
// QComboBox as data combo (its list read from a row-source recordset: a list field shown, a bound
// column written), QCheckBox, DateBox (date field; Null is the empty field, a text that is no date
// is refused aloud before anything is written), QDateTimeEdit (date picker; Null shows blank) and
// QLabel (display only). Each bound control gets the property "DataField" (the field's name), as the dialogs'
// routines find controls by it.

#include "ado/Recordset.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace forms {

class BindingSet;
class DateBox;

class Binding {
public:
    // The Validate handler of a control: called before a value the user changed is written; Cancel
    // (False on entry) keeps the focus in the control and writes nothing.
    using Validator = std::function<void(Binding& binding, bool& Cancel)>;

    virtual ~Binding();
    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    QWidget* widget() const { return m_widget; }
    QString field() const { return m_field; }
    QString format() const { return m_format; }
    void setFormat(const QString& picture) { m_format = picture; }
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    // Whether the user changed the control since it last showed its field.
    bool changedByUser() const { return m_changed; }
    // The control's value as it would be written (Null for an empty text or no entry).
    virtual QVariant value() const = 0;
    // Shows a value without marking the control changed.
    void show(const QVariant& value);
    // Whether the control only shows its field (a label, a read-only box).
    virtual bool displayOnly() const { return false; }
    // Whether what the user put into the control can be written at all; a control that refuses
    // its input says so (a box) and answers false. Asked before the validator.
    virtual bool acceptInput() { return true; }

protected:
    Binding(BindingSet* set, QWidget* widget, const QString& field, const QString& format);
    virtual void display(const QVariant& value) = 0;
    // Called by the adapters when the user changes the control.
    void userChanged();
    // Called by the adapters whose change is complete at once (a pick, a click).
    void userCommitted();
    BindingSet* set() const { return m_set; }

private:
    friend class BindingSet;
    BindingSet* m_set;
    QPointer<QWidget> m_widget;
    QString m_field;
    QString m_format;
    Validator m_validator;
    bool m_changed = false;
};

// A data combo: the list is read from a row-source recordset; listField is shown, boundColumn
// written to the bound field. The row source can be changed at run time (setRowSource) and the
// list read again (refill).
//
// Where several rows of the list give the same bound value, a key tells them apart: keyColumn of
// the row source is written to keyField of the record with the pick, and the entry shown is the
// one whose key the record holds, as long as that entry gives the record's bound value; otherwise
// the first entry of the bound value.
class DataComboBinding : public Binding {
public:
    void setRowSource(const ado::RecordsetPtr& rows, const QString& listField, const QString& boundColumn);
    void setRowSource(const ado::RecordsetPtr& rows);
    void setKey(const QString& keyField, const QString& keyColumn);
    ado::RecordsetPtr rowSource() const { return m_rows; }
    QString listField() const { return m_listField; }
    QString boundColumn() const { return m_boundColumn; }
    QString keyField() const { return m_keyField; }
    // The key of the entry shown (Null for none or without a key).
    QVariant keyValue() const;
    // Reads the list from the row source again (its position is not touched) and shows the field.
    void refill();
    // The bound-column value of the entry shown, as text ("" for none): VB's BoundText.
    QString boundText() const;
    QVariant value() const override;

protected:
    void display(const QVariant& value) override;

private:
    friend class BindingSet;
    DataComboBinding(BindingSet* set, QComboBox* combo, const QString& field);
    QComboBox* combo() const;
    int indexShown() const;
    ado::RecordsetPtr m_rows;
    QString m_listField;
    QString m_boundColumn;
    QString m_keyField;
    QString m_keyColumn;
    QVariant m_shown;
};

class BindingSet : public QObject {
    Q_OBJECT
public:
    explicit BindingSet(QObject* parent = nullptr);
    ~BindingSet() override;

    // ---- Bindings ------------------------------------------------------------------------------
    Binding* add(QLineEdit* edit, const QString& field, const QString& format = QString());
    Binding* add(QPlainTextEdit* edit, const QString& field);
    Binding* add(QComboBox* combo, const QString& field); // items carry the bound values as data
    Binding* add(QCheckBox* box, const QString& field);
    Binding* add(QDateTimeEdit* picker, const QString& field, const QString& format = QString());
    Binding* add(DateBox* box, const QString& field, const QString& format = QString());
    Binding* add(QLabel* label, const QString& field, const QString& format = QString());
    DataComboBinding* addDataCombo(QComboBox* combo, const QString& field, const ado::RecordsetPtr& rows,
                                   const QString& listField, const QString& boundColumn);
    // Removes every binding (the controls stay as they are).
    void clear();
    // Removes the binding of one control.
    void remove(QWidget* widget);
    int count() const { return int(m_bindings.size()); }
    QList<Binding*> bindings() const;
    Binding* find(QWidget* widget) const;
    QList<Binding*> findByField(const QString& field) const; // without regard to case

    // ---- Data source -----------------------------------------------------------------------------
    // Points the set at another recordset (nullptr: none) and shows its current row.
    void setDataSource(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr dataSource() const { return m_rs; }
    // Detach: the recordset's events no longer reach the set (bulk work); attach follows them again
    // and shows the current row.
    void detach();
    void attach();
    bool isAttached() const { return m_attached; }

    // Shows the current row in every control (Null when the recordset is closed, empty or at an end).
    void refresh();
    // Writes the controls the user changed; True when all were stored (or none was changed). A
    // refused value is reported and its control stays changed. Without withValidated the controls
    // that have a validator are left for their Validate (when the user leaves them).
    bool writeBack(bool withValidated = true);
    // Whether a control was changed by the user and not yet written.
    bool hasUserChanges() const;

signals:
    // A control's value was written into its field.
    void written(forms::Binding* binding);

private:
    friend class Binding;
    friend class DataComboBinding;
    template <class B> B* keep(std::unique_ptr<B> binding);
    void subscribe();
    void unsubscribe();
    bool canRead() const;
    QVariant fieldValue(const QString& field) const;
    void showField(Binding& binding);
    void showChanged(const QString& field);
    bool write(Binding& binding);
    // Validates and writes one changed control; False when its validator or the recordset refused.
    bool commit(Binding& binding);
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::vector<std::unique_ptr<Binding>> m_bindings;
    ado::RecordsetPtr m_rs;
    bool m_attached = true;
    bool m_writing = false;
    bool m_validating = false; // a validator runs (its box may move the activation and the focus)
    QList<ado::EventConnection> m_connections;
};

} // namespace forms
