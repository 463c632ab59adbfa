#pragma once
// The text arithmetic of the editor, apart from any widget: caret targets of a row and column,
// the row and column shown for a caret offset, finding text, the pages of a text (sections
// between form feeds) and the text rectangle of a printed page.
//
// Offsets are 0-based character offsets into the text as it is stored in the file: a carriage
// return and a line feed count as one character each. Rows are 1-based; a column is the number
// of characters of the row before the caret.

#include <QList>
#include <QString>

#include <cstdint>

namespace textedit {

// Where a row and column put the caret.
struct RowTarget {
    int16_t result = 0; // 0 reached; 1 the row lies past the end of the text; 2 the column past the row
    int caret = 0;      // the caret offset (not yet limited to the text)
};

// The caret target of row `zeile`, column `spalte`. `rowStart` is the 0-based offset of the
// row's first character as the line-offset tool reports it (-1 when the text has too few line
// feeds; not used for row 1).
RowTarget rowTarget(const QString& text, int32_t zeile, int32_t spalte, int rowStart);

// The column the status bar shows for caret offset `caret` on 0-based line `line`.
int shownColumn(const QString& text, int caret, int line);

struct FindOptions {
    bool wholeWord = false;
    bool matchCase = false;
};

// The 0-based offset of the first occurrence of `what` at or after `from`, -1 when there is none.
int findForward(const QString& text, const QString& what, int from, FindOptions options);
// The 0-based offset of the last occurrence of `what` (without regard to case) that ends within
// the first `limit` characters of the text (limit taken as at most the text's length), -1 when
// there is none.
int findBackward(const QString& text, const QString& what, int limit);

// A page: the half-open range [start, end) of a section between form feeds.
struct Section {
    int start = 0;
    int end = 0;
};
// The sections of a text, in order: one more than it has form feeds.
QList<Section> sections(const QString& text);

// The section a page value selects (the first section whose number is not below the value); the
// last section when the value lies past the last one.
Section sectionOfPage(const QString& text, double page);

// A rectangle in twips.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// The text rectangle of a page, relative to the printable area (width w, height h twips) whose
// top left corner lies offsetX, offsetY twips from the sheet's edges; the printable area is taken
// to be inset as much on the right and bottom as on the left and top.
TwipsRect textRect(int left, int right, int top, int bottom, int offsetX, int offsetY, double w, double h);

// Whether the last three characters of a file name ask for the small fixed-pitch font.
bool wantsSmallFont(const QString& fileName, const QStringList& endings);

} // namespace textedit
