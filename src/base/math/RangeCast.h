#pragma once
// Conversions of floating-point values that come from worlds or scripts (any value, infinities and
// NaN included) to integers. A plain cast is undefined outside the integer's range; these are
// defined for every input.

#include <cmath>
#include <limits>
#include <type_traits>

// The value truncated toward zero and held within Int's range; NaN gives fallback.
template <class Int> Int ClampToInt(double value, Int fallback = 0)
{
    static_assert(std::is_integral<Int>::value, "an integer type");
    if (std::isnan(value))
        return fallback;
    // The bounds as doubles: the lowest is exact, the highest may round up, so test with >=.
    constexpr double lowest = double(std::numeric_limits<Int>::lowest());
    constexpr double highest = double(std::numeric_limits<Int>::max());
    if (value <= lowest)
        return std::numeric_limits<Int>::lowest();
    if (value >= highest)
        return std::numeric_limits<Int>::max();
    return Int(value);
}

// The low eight bits of the value truncated toward zero, as a conversion through an integer wide
// enough for it gives (out-of-range values wrap); 0 for NaN and infinities.
inline unsigned char WrapToByte(double value)
{
    if (!std::isfinite(value))
        return 0;
    double low = std::fmod(std::trunc(value), 256.0);
    if (low < 0)
        low += 256;
    return static_cast<unsigned char>(low);
}
