#include "ShortenPath.h"

#include "com/ComError.h"

namespace textedit {

QString ShortenPath(const QString& path, int max)
{
    if (path.size() <= max)
        return path;
    // The 1-based position of the first separator at position 3 or later, 0 when there is none.
    int position = 0;
    for (int i = 2; i < path.size(); ++i) {
        if (path.at(i) == QLatin1Char('\\') || path.at(i) == QLatin1Char('/')) {
            position = i + 1;
            break;
        }
    }
    const int tail = max - position - 3;
    if (tail < 0)
        throw com::vbError(com::vberr::InvalidCall, QStringLiteral("ShortenPath"));
    return path.left(position) + QStringLiteral("...") + path.right(tail);
}

} // namespace textedit
