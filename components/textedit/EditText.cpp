/*
 * Works on plain strings and integers and keeps no state, so each result depends on the arguments
 * alone. The row and column functions mix 1-based positions with 0-based caret offsets, which is
 * where their +1 and -1 steps come from. Page lookup builds the full list of sections and then
 * picks from it.
 */
#include "EditText.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace textedit {

RowTarget rowTarget(const QString& text, int32_t zeile, int32_t spalte, int rowStart)
{
    RowTarget target;
    const int length = int(text.size());
    if (zeile == 1) {
        target.caret = spalte;
        // The 1-based position of the first carriage return ends the first row.
        const int cr = int(text.indexOf(QLatin1Char('\r')));
        const int rowEnd = cr < 0 ? length + 1 : cr + 1;
        if (rowEnd < spalte)
            target.result = 2;
        return target;
    }
    if (rowStart <= 0) {
        target.result = 1;
        target.caret = length;
        return target;
    }
    // The carriage return that ends the row, searched from the line feed before it.
    const int cr = int(text.indexOf(QLatin1Char('\r'), rowStart - 1));
    const int rowEnd = cr < 0 ? length + 1 : cr + 1;
    const int room = rowEnd - rowStart + 1;
    if (room < spalte) {
        target.result = 2;
        // In "ab\r\ncde\r\nf" row 2 starts at 4 and its carriage return is at 7, so room is 5;
        // column 6 becomes 2 and the caret 6, just before the row's last character.
        spalte = room - 3;
    }
    target.caret = rowStart + spalte;
    return target;
}

int shownColumn(const QString& text, int caret, int line)
{
    if (line == 0)
        return caret;
    int c = 1;
    if (caret > 0) {
        c = caret;
        const int cr = int(text.left(caret).lastIndexOf(QLatin1Char('\r')));
        if (cr >= 0)
            c -= cr + 1;
    }
    // In "ab\r\ncde" caret 6 lies 3 characters past the carriage return, the line feed among them;
    // taking that off gives column 2.
    return c - 1;
}

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

int findForward(const QString& text, const QString& what, int from, FindOptions options)
{
    if (what.isEmpty() || from < 0)
        return -1;
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A whole-word search for "cat" in "concat cat" rejects offset 3, which follows a letter, and
    // returns 7.
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        if (!options.wholeWord)
            return int(at);
        const qsizetype end = at + what.size();
        const bool startsWord = at == 0 || !isWordChar(text.at(at - 1));
        const bool endsWord = end >= text.size() || !isWordChar(text.at(end));
        if (startsWord && endsWord)
            return int(at);
    }
    return -1;
}

int findBackward(const QString& text, const QString& what, int limit)
{
    if (what.isEmpty())
        return -1;
    limit = std::min(limit, int(text.size()));
    if (limit < int(what.size()))
        return -1;
    return int(text.left(limit).lastIndexOf(what, -1, Qt::CaseInsensitive));
}

QList<Section> sections(const QString& text)
{
    QList<Section> result;
    int start = 0;
    for (;;) {
        const int ff = int(text.indexOf(QChar(12), start));
        if (ff < 0) {
            result.append({start, int(text.size())});
            return result;
        }
        result.append({start, ff});
        // The form feed itself belongs to no section, and one at the very end leaves an empty last
        // section.
        start = ff + 1;
    }
}

Section sectionOfPage(const QString& text, double page)
{
    const QList<Section> all = sections(text);
    // Page 1.5 selects the second section, zero or less the first.
    for (int i = 0; i < all.size(); ++i)
        if (page <= double(i + 1))
            return all.at(i);
    return all.last();
}

TwipsRect textRect(int left, int right, int top, int bottom, int offsetX, int offsetY, double w, double h)
{
    TwipsRect rc;
    rc.left = left - offsetX;
    rc.top = top - offsetY;
    // With w 11000, right 1000 and offsetX 300 the sheet is 11600 wide; the result 10300 lies
    // 10600 from its left edge.
    rc.right = int(std::nearbyint(w - right + offsetX));
    rc.bottom = int(std::nearbyint(h - bottom + offsetY));
    return rc;
}

bool wantsSmallFont(const QString& fileName, const QStringList& endings)
{
    return endings.contains(fileName.right(3));
}

} // namespace textedit
