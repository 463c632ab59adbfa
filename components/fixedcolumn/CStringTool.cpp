/*
 * Walks the text once, counting characters up to the line feed in front of the wanted line.
 */
#include "CStringTool.h"

namespace fixedcolumn {

CStringTool::CStringTool(QObject* parent) : QObject(parent) {}

int CStringTool::GetFirstCharFromLine(const QString& text, int line)
{
    if (line <= 1)
        return 0;
    int lineNumber = 1;
    int offset = 0; // in characters, a pair of surrogates being one
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++offset;
        if (c == QLatin1Char('\n') && ++lineNumber == line)
            return offset;
    }
    return -1;
}

} // namespace fixedcolumn
