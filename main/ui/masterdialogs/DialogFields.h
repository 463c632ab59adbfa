#pragma once
// Small builders of the bound fields the record dialogs share: a text box, a multi-line box, a
// data combo box over a list of the command catalogue, a date picker, each carrying its column in
// the property "DataField", and a locked result box.

#include <QString>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace forms {
class DateBox;
}

namespace masterdialogs {

QLineEdit* textField(QWidget* parent, const QString& field, const QString& name);
QPlainTextEdit* memoField(QWidget* parent, const QString& field, const QString& name);
// The list: rows of the command rowSource, showing listField and storing boundColumn; as wide as
// its longest entry (forms::showWholeTexts).
QComboBox* comboField(QWidget* parent, const QString& field, const QString& name, const QString& rowSource,
                      const QString& listField, const QString& boundColumn);
forms::DateBox* dateField(QWidget* parent, const QString& field, const QString& name);
// Locked, right-aligned, on the button face.
QLineEdit* resultField(QWidget* parent, const QString& field, bool bold);
// A text box that shows dates with the picture "dd.mm.yyyy".
QLineEdit* dateTextField(QWidget* parent, const QString& field, const QString& name);

// The buttons "&OK" (the default), "&Abbrechen" and "&Hilfe" right-aligned in a row.
QHBoxLayout* okCancelHelpRow(QWidget* parent, QPushButton*& ok, QPushButton*& cancel, QPushButton*& help);

} // namespace masterdialogs
