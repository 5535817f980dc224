// Checked arithmetic for 16-bit counters: error 6 (overflow) past 32767.
#pragma once

#include <cstdint>
#include <limits>

#include "larkspan/error.h"

namespace larkspan::platform {

// count + 1 as a signed 16-bit value; error 6 when it would pass 32767.
inline std::int16_t Increment16(std::int16_t count) {
    if (count == std::numeric_limits<std::int16_t>::max()) throw PlatformError(kOverflow);
    return static_cast<std::int16_t>(count + 1);
}

// a + b as a signed 32-bit value; error 6 when it leaves the range.
inline std::int32_t Add32(std::int32_t a, std::int32_t b) {
    std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max() ||
        sum < std::numeric_limits<std::int32_t>::min())
        throw PlatformError(kOverflow);
    return static_cast<std::int32_t>(sum);
}

}  // namespace larkspan::platform
