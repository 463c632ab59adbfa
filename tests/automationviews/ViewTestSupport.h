#pragma once
// What the tests of the automation views share.
#include "com/ComError.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace viewtest {

// The number of the error a call raises (nothing when it raises none).
inline std::optional<int32_t> errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const com::ComError& e) {
        return e.number();
    }
    return std::nullopt;
}

} // namespace viewtest
