#pragma once

#include <QString>

namespace textedit {

// A path of more than `max` characters shortened to `max`: its beginning up to the first
// separator at the third character or later, "..." and its end. Throws ComError 5 when the
// beginning leaves no room for the end.
QString ShortenPath(const QString& path, int max);

} // namespace textedit
