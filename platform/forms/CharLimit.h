#pragma once
// The length limit of a line edit counted in characters, as the text columns and the exchange
// formats count them (basic::CharCount: a character outside the Basic Multilingual Plane is one,
// though a QString holds it in two halves). QLineEdit::setMaxLength counts the halves: a name of the
// column's length that ends on such a character would not fit into its box.
//
// What the user sees is what setMaxLength gives: a key typed into a full box changes nothing (no
// edit signal, the undo history kept); of a text pasted or dropped only what fits is taken, cut
// where it was put in and never between the two halves of a character; a text set by the program
// is cut to the limit.

class QLineEdit;

namespace forms {

// Limits the box to limit characters (0 or less: no limit). The box's own maxLength is set back to
// Qt's default; a limit takes the place of a validator the box had, no limit removes only a limit.
void setCharLimit(QLineEdit* edit, int limit);
// The limit setCharLimit gave the box, 0 for none.
int charLimit(const QLineEdit* edit);

} // namespace forms
