/*
 * Cuts the middle out of texts and paths that exceed a limit and puts "..." there.
 */
#include "errors/ShortenText.h"

#include "basic/Basic.h"
#include "com/ComError.h"

namespace errorlog {

namespace {

[[noreturn]] void invalidCall(const char* routine)
{
    throw com::vbError(com::vberr::InvalidCall, QString::fromLatin1(routine));
}

bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

} // namespace

QString ShortenText(const QString& text, int32_t max)
{
    if (text.size() <= max)
        return text;
    // For max 10, n is 5 - 2 = 3, giving 9 characters; for max 7, 3.5 rounds to 4 and n is 2,
    // giving 7.
    const int n = int(basic::Round(double(max) / 2.0)) - 2;
    if (n < 0)
        invalidCall("ShortenText");
    return text.left(n) + QStringLiteral("...") + text.right(n);
}

QString ShortenPath(const QString& path, int32_t max)
{
    if (path.size() <= max)
        return path;
    qsizetype head = 0;
    // Starting at index 2 passes over a leading "\\". For "C:\Data\a.txt" and max 10, head is 3
    // and tail 4: "C:\....txt".
    for (qsizetype i = 2; i < path.size(); ++i) {
        if (isSeparator(path.at(i))) {
            head = i + 1;
            break;
        }
    }
    const qsizetype tail = qsizetype(max) - head - 3;
    if (tail < 0)
        invalidCall("ShortenPath");
    return path.left(head) + QStringLiteral("...") + path.right(tail);
}

} // namespace errorlog
