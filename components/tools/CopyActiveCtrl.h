#pragma once
// Copies the content of a window's active control to the clipboard: the copy command of the main
// window (through ClpBoard) and of the control library's table window.
//
// What is copied, by the kind of the control that has the focus in the window:
//  - a text box (QLineEdit, QTextEdit, QPlainTextEdit): its selected text, not its whole text;
//  - a combo box: its text;
//  - a picture box (forms::PictureBox, or a QLabel showing a pixmap): its picture as an image;
//  - a list box (QListView, QListWidget): the text of its current entry;
//  - a data grid (QTableView): the text of its selected rows (SelectedRowsText), also when empty;
//  - a tree view (QTreeView, QTreeWidget): the text of its selected node; nothing without one;
//  - any other control: nothing.
// The clipboard is cleared first. While it works the window shows the wait cursor; afterwards the
// window's default cursor. Any failure ends the routine quietly (the clipboard keeps what it held
// at that moment).

#include <QString>
#include <QVariant>

class QTableView;
class QWidget;

namespace tools {

void CopyActiveCtrl(QWidget* frm);

// The text of a data grid's selected rows, in the order of the selection: a header line with the
// captions of the visible columns (two blanks for an empty caption), then one line per row with
// each visible column's value converted to text (one blank when the cell shows no text); every
// field is followed by TAB, every line ends with CR LF. Nothing is quoted. No selected row: "".
// Each selected row in turn becomes the grid's current row, so the last one stays current.
// The value of a cell is the model's EditRole data (the stored value), its shown text DisplayRole.
QString SelectedRowsText(QTableView* grid);

// A cell value as text, as the system's implicit conversion writes it (basic::CStr: numbers with
// the regional decimal comma, Booleans "Wahr"/"Falsch", dates "dd.mm.yyyy" with " hh:mm:ss" when
// the time is not midnight); "" for Null.
QString ValueText(const QVariant& value);

} // namespace tools
