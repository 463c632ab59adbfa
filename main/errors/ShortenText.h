#pragma once
// Shortening of texts and paths for the error log, its row control and the editor caption. The
// error log library sits below the application core, so it keeps its own copy of the core's two
// routines, with the same results.

#include <QString>

#include <cstdint>

namespace errorlog {

// The text unchanged when it has at most max characters; otherwise, with n = max / 2 rounded half
// to even, its first n - 2 characters, "..." and its last n - 2 characters (255 gives
// 126 + 3 + 126). Throws com::ComError 5 when max is below 3.
QString ShortenText(const QString& text, int32_t max);

// The path unchanged when it has at most max characters; otherwise its head up to and including
// the first separator ("\" or "/") at position 3 or later (none: no head), "..." and its tail,
// max characters in all. Throws com::ComError 5 when max is too small for the head and "...".
QString ShortenPath(const QString& path, int32_t max);

} // namespace errorlog
