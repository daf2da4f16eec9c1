#include "render/GglTextureParameters.h"

#include <algorithm>
#include <cmath>

glTextureParameters::glTextureParameters()
{
    flags = kUploadableFormats;
    std::fill(std::begin(repeatS), std::end(repeatS), true);
    std::fill(std::begin(repeatT), std::end(repeatT), true);
}

int TruncatedPowerOfTwo(int size)
{
    // Sizes of zero or less have no logarithm: they count as 1.
    if (size < 1)
        return 1;
    const int exponent = std::min(30, int(std::log(double(size)) / std::log(2.0)));
    int power = 1 << exponent;
    // log/log may land a hair below an exact power.
    if (power * 2 <= size && exponent < 30)
        power *= 2;
    return power;
}

void glTextureParameters::SetMaxSize(int w, int h)
{
    deviceMaxWidth = maxWidth = TruncatedPowerOfTwo(w);
    deviceMaxHeight = maxHeight = TruncatedPowerOfTwo(h);
}

void glTextureParameters::SetCurrentMaxSize(int w, int h)
{
    maxWidth = std::min(TruncatedPowerOfTwo(w), deviceMaxWidth);
    maxHeight = std::min(TruncatedPowerOfTwo(h), deviceMaxHeight);
}
