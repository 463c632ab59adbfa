#pragma once
// The room left on the stack of the calling thread, for the recursions whose depth a statement
// decides (the parser and the translator walk nested parentheses, calls, subqueries and joins by
// recursion): they stop with a translation error while the stack still holds the error's way out,
// whatever stack the thread was given (a worker thread's may be far smaller than the main one's).

#include <cstddef>

namespace jetsql {

class StackRoom {
public:
    // Bytes between the caller's frame and the far end of its thread's stack; SIZE_MAX when the
    // stack's bounds are not known.
    static size_t left();
    // Whether a recursion may take one more level: more than the reserve is left, the room that
    // the deepest frames between two checks and the raising of the error take.
    static bool enough() { return left() > kReserve; }

#if defined(__SANITIZE_ADDRESS__)
    static constexpr size_t kReserve = 256 * 1024; // the sanitizer's frames are several times larger
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    static constexpr size_t kReserve = 256 * 1024;
#else
    static constexpr size_t kReserve = 64 * 1024;
#endif
#else
    static constexpr size_t kReserve = 64 * 1024;
#endif
};

} // namespace jetsql
