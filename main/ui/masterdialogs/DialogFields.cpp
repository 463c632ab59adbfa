/*
 * Makes the input controls of record dialogs and writes onto each one, as dynamic properties,
 * which column it belongs to and how that column is to be shown or listed. Nothing here touches a
 * recordset: FieldBinding later walks the children of the window and reads these properties, so
 * the fields must exist before its first bind. The parent passed in owns the new widgets.
 */
#include "masterdialogs/DialogFields.h"

#include "forms/Lists.h"

#include <QComboBox>
#include "forms/DateBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace masterdialogs {

namespace {

// Hands back the same pointer in its own type, so a builder can go on with setters of that class.
template <class W> W* named(W* w, const QString& field, const QString& name)
{
    w->setObjectName(name);
    w->setProperty("DataField", field);
    return w;
}

} // namespace

QLineEdit* textField(QWidget* parent, const QString& field, const QString& name)
{
    return named(new QLineEdit(parent), field, name);
}

QPlainTextEdit* memoField(QWidget* parent, const QString& field, const QString& name)
{
    auto* memo = named(new QPlainTextEdit(parent), field, name);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of typing a tab character into the text.
    memo->setTabChangesFocus(true);
    memo->setMaximumHeight(70);
    return memo;
}

QComboBox* comboField(QWidget* parent, const QString& field, const QString& name, const QString& rowSource,
                      const QString& listField, const QString& boundColumn)
{
    auto* combo = named(new QComboBox(parent), field, name);
    combo->setProperty("RowSource", rowSource);
    combo->setProperty("ListField", listField);
    combo->setProperty("BoundColumn", boundColumn);
    // as wide as its longest entry, also when the entries come after the dialog was first shown
    forms::showWholeTexts(combo);
    return combo;
}

forms::DateBox* dateField(QWidget* parent, const QString& field, const QString& name)
{
    auto* date = named(new forms::DateBox(parent), field, name);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return date;
}

QLineEdit* resultField(QWidget* parent, const QString& field, bool bold)
{
    // The object name follows from the column: "ID" gives "txtID".
    auto* box = named(new QLineEdit(parent), field, QStringLiteral("txt") + field);
    box->setReadOnly(true);
    box->setProperty("Locked", true);
    box->setAlignment(Qt::AlignRight);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    if (bold) {
        QFont f = box->font();
        f.setBold(true);
        box->setFont(f);
    }
    return box;
}

QLineEdit* dateTextField(QWidget* parent, const QString& field, const QString& name)
{
    auto* box = textField(parent, field, name);
    // A VB picture, in which "mm" is the month; in the Qt format of dateField that would mean
    // minutes, hence "MM" there.
    box->setProperty("DataFormat", QStringLiteral("dd.mm.yyyy"));
    return box;
}

// The row is made without a parent, so the caller must add it to a layout, which then owns it.
QHBoxLayout* okCancelHelpRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("&OK"), parent);
    cancel = new QPushButton(QStringLiteral("&Abbrechen"), parent);
    help = new QPushButton(QStringLiteral("&Hilfe"), parent);
    ok->setDefault(true);
    for (QPushButton* b : {ok, cancel, help})
        row->addWidget(b);
    return row;
}

} // namespace masterdialogs
