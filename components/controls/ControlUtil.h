#pragma once
// The shared routines of the control library: help by context number on the library's help file,
// the membership test of the excluded-fields arrays, inserting text at a text box's caret, keeping a
// window on the screen, and the path shortener.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class QLineEdit;
class QWidget;

namespace help {
class HelpWindow;
}

namespace controls {

// The help file of the whole control library (one value; the last one set wins). Empty until a
// navigation bar's HelpFile sets it.
QString helpFilePath();
void setHelpFilePath(const QString& path);

// Shows the topic lContext of the library's help file over the caller's window and returns the help
// window (nullptr when nothing was opened). Context 0 shows "HelpContextID fehlt." (title "Fehler",
// exclamation icon, OK) and opens nothing. A help file that cannot be loaded is reported by the help
// service itself.
help::HelpWindow* ShowHelpContext(QWidget* caller, int32_t lContext);

// Whether vArray is an array (a QVariantList or QStringList) one of whose elements equals iValue
// as a number. Anything that is not an array gives false.
bool IsInArray(const QVariant& vArray, int16_t iValue);
// The number of elements of an array value (its upper bound + 1), 0 when it is no array.
int ArrayLength(const QVariant& vArray);
bool IsArray(const QVariant& v);

// Inserts strText into a text box: a selection is replaced; without a selection the text is put in
// at the caret, except that a caret before the first character appends the text at the end. Setting
// the whole text puts the caret back before the first character, so that a series of insertions
// without the user touching the box appends one after the other.
void InsertText(QLineEdit* txt, const QString& strText);

// Keeps a window within the screen: a left or top edge before the screen's moves onto it, then a
// right or bottom edge beyond the screen's moves the window back onto it.
void KeepOnScreen(QWidget* frm);

// The path unchanged when it has at most max characters; otherwise its head up to and including
// the first separator ('\' or '/') at position 3 or later (none: no head), "..." and its tail, max
// characters in all. A network path ("\\server\...") therefore keeps "\\server\" as its head.
QString ShortenPath(const QString& path, int max);

// The platform's beep. Tests may install a handler that is called instead (nullptr: the real beep);
// returns the handler installed before.
void Beep();
using BeepHandler = std::function<void()>;
BeepHandler setBeepHandler(BeepHandler handler);

} // namespace controls
