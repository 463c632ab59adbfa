#pragma once
// A thin binding of the manhole dialog's controls to the fields of a recordset: text boxes (with a
// VB format picture for what they show), check boxes and lookups (combo boxes listing the rows of a
// catalogue command, showing a list column and writing a key column). The controls show the
// current row after load(); only what the user changes is written back (a text box when it is left
// or on commit(), a lookup or check box at the user's choice), so browsing never writes. Every
// control carries its column in the property "DataField", by which the error marks find it.

#include "ado/Recordset.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class QCheckBox;
class QComboBox;
class QWidget;

namespace objectdialogs {

class LocalBinding : public QObject {
    Q_OBJECT
public:
    using Source = std::function<ado::RecordsetPtr()>;
    explicit LocalBinding(Source source, QObject* parent = nullptr);

    // A QLineEdit or QPlainTextEdit bound to field; format: the picture of what it shows.
    void text(QWidget* box, const QString& field, const QString& format = QString());
    void check(QCheckBox* box, const QString& field);
    // A lookup over the rows of a catalogue command: shows listColumn, writes keyColumn.
    void lookup(QComboBox* combo, const QString& field, const QString& command, const QString& listColumn,
                const QString& keyColumn);
    // Points a lookup at another command (its rows are read afresh).
    void setLookupCommand(QComboBox* combo, const QString& command);
    QString lookupCommand(QComboBox* combo) const;
    // Reads the rows of every lookup afresh.
    void reloadLists();

    // The controls show the current row (empty without one); nothing is written.
    void load();
    // Writes the text boxes the user changed into the current row.
    void commit();
    // Forgets the user's changes of the text boxes (after the row's edit was cancelled).
    void discard() { m_dirty.clear(); }

    // The key of a lookup's chosen entry as text ("" for none), and choosing by key (no write).
    static QString boundText(const QComboBox* combo);
    void setBoundText(QComboBox* combo, const QVariant& key);

    // Asked before a user's choice in a lookup is written (the survey lookup vets it there): false
    // keeps the choice out of the row (the handler shows what the lookup is to show).
    std::function<bool(QComboBox*)> lookupChosen;

private:
    struct Item {
        QString field;
        QString format;
        QString command, listColumn, keyColumn;
    };
    void write(QWidget* control, const QVariant& value);
    void commitBox(QWidget* box);
    void fillList(QComboBox* combo);
    QVariant valueOf(QWidget* box, const ado::RecordsetPtr& rs, const QString& field) const;
    bool onRow(const ado::RecordsetPtr& rs) const;

    Source m_source;
    QHash<QWidget*, Item> m_items;
    QList<QWidget*> m_order;
    QSet<QWidget*> m_dirty;
    bool m_loading = false;
};

} // namespace objectdialogs
