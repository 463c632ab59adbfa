#pragma once
// The error traps of the system's code, one policy for all:
//  - where the system ignores the failure of a step (a clean-up, putting back a position, a sort or
//    a filter, a search that may fail), the step runs under IgnoreComError: the component error it
//    raises is let go, any other exception (a fault of the program) passes on;
//  - a catch-all stays only at a boundary that must not let an exception out: a user-interface
//    event, where the error is reported, and a destructor, where it cannot be (each says so).

#include "com/ComError.h"

#include <utility>

namespace com {

// Runs step; a ComError it raises is let go. Returns whether the step ran through.
template <class Step> bool IgnoreComError(Step&& step)
{
    try {
        std::forward<Step>(step)();
        return true;
    } catch (const ComError&) {
        return false;
    }
}

} // namespace com
