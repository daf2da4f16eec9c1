#include "script/values/VsSFNumber.h"

#include <cmath>
#include <cstdint>

// Truncated toward zero, keeping the low 32 bits: values outside the int32 range wrap. The
// wrap is computed with fmod so that numbers beyond any integer type stay defined (NaN and
// infinities give 0).
template <> int32_t VsSFNumber<SnSFInt32>::convert(double x)
{
    if (!std::isfinite(x))
        return 0;
    constexpr double wrap = 4294967296.0;
    double low = std::fmod(std::trunc(x), wrap);
    if (low < 0)
        low += wrap;
    return int32_t(uint32_t(low));
}

template <> float VsSFNumber<SnSFFloat>::convert(double x)
{
    return float(x);
}

template <> double VsSFNumber<SnSFDouble>::convert(double x)
{
    return x;
}

template <> double VsSFNumber<SnSFTime>::convert(double x)
{
    return x;
}
