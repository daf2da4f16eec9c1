/*
 * Works on pixel blocks held as malloc memory, either in place or by putting a new block in place
 * of the old one. ByteCount guards the size of a scaled image: its -1 stops setScaled before it
 * allocates. setAlpha and the multiply functions walk the pixels by the count from PixelCount, and
 * two helpers cut their float results to bytes. When a block is replaced, pixels and the fields
 * describing its layout change together once the new block is filled.
 */
#include "scenegraph/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// trunc(value * 255) clamped to a byte; NaN gives 0.
unsigned char ToByte(float value)
{
    const double v = std::trunc(double(value) * 255.0);
    // Comparisons with NaN are false, so the negated test catches NaN along with zero and
    // negatives before the cast. An input of 0.5 gives 127.5 and is cut to 127.
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : (unsigned char)v;
}

// The same clamping as ToByte for a value already on the 0 to 255 scale.
unsigned char ClampProduct(double v)
{
    v = std::trunc(v);
    if (!(v > 0))
        return 0;
    return v >= 255 ? 255 : (unsigned char)v;
}

// A size that ByteCount rejects counts as 0 pixels, so the loops over it do nothing.
int64_t PixelCount(const Image& image)
{
    const int64_t n = Image::ByteCount(image.width, image.height, 1);
    return n < 0 ? 0 : n;
}

}  // namespace

int64_t Image::ByteCount(int64_t width, int64_t height, int64_t components)
{
    if (width < 0 || height < 0 || components < 0)
        return -1;
    if (width == 0 || height == 0 || components == 0)
        return 0;
    // Each factor is below 2^31, so every partial product fits in 64 bits before the test.
    int64_t n = width * height;
    // Testing before the third factor keeps n at 2^28 or less, so the next product cannot
    // overflow.
    if (n > maxBytes)
        return -1;
    n *= components;
    return n > maxBytes ? -1 : n;
}

uint32_t Image::Pack(const unsigned char* pixel, int n)
{
    uint32_t packed = 0;
    for (int k = 0; k < n; ++k) {
        const int shift = 8 * (n - 1 - k);
        // With n = 3 the shifts are 16, 8 and 0. With n = 5 the first would be 32, which is
        // undefined for a 32-bit value, so that component is left out.
        if (shift < 32)
            packed |= uint32_t(pixel[k]) << shift;
    }
    return packed;
}

void Image::Unpack(uint32_t packed, unsigned char* pixel, int n)
{
    for (int k = 0; k < n; ++k) {
        const int shift = 8 * (n - 1 - k);
        pixel[k] = shift < 32 ? (unsigned char)(packed >> shift) : 0;
    }
}

void Image::FreePixels()
{
    std::free(pixels);
    pixels = nullptr;
}

// Rejected arguments leave the image as it was. A failed allocation comes after the old block is
// given up: pixels is then null while width, height and components keep their values.
bool Image::setScaled(int newWidth, int newHeight, int sourceWidth, int sourceHeight, int comps,
                      const unsigned char* source, int sourcePitch)
{
    const bool mirror = newWidth < 0, flip = newHeight < 0;
    const int64_t w = std::llabs(int64_t(newWidth)), h = std::llabs(int64_t(newHeight));
    if (w == 0 || h == 0 || comps <= 0 || !source || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    const int64_t bytes = ByteCount(w, h, comps);
    if (bytes < 0)
        return false;
    const int64_t pitch = sourcePitch != 0 ? sourcePitch : int64_t(sourceWidth) * comps;

    // Scaling the own block in place keeps it until the new one is filled.
    const int64_t ownBytes = std::max<int64_t>(ByteCount(width, height, components), 0);
    // source may point anywhere inside the own block. Freeing that block now would leave source
    // dangling, so it is held in kept until the copy is done.
    const bool fromOwn = pixels && source >= pixels && source < pixels + ownBytes;
    unsigned char* kept = nullptr;
    if (fromOwn)
        kept = pixels;
    else
        std::free(pixels);
    pixels = nullptr;

    unsigned char* block = static_cast<unsigned char*>(std::malloc(size_t(bytes) + 1));
    if (!block) {
        std::free(kept);
        return false;
    }
    const int64_t rowBytes = w * comps;
    int64_t previousRow = -1;
    for (int64_t i = 0; i < h; ++i) {
        // Integer division picks the source row: 2 rows scaled to 4 are read as 0, 0, 1, 1, and
        // flipped as 1, 1, 0, 0. Columns work the same way.
        int64_t row = int64_t(sourceHeight) * i / h;
        if (flip)
            row = sourceHeight - 1 - row;
        unsigned char* out = block + i * rowBytes;
        // When enlarging, neighbouring output rows often share a source row, so the finished row
        // above is copied instead of being sampled again.
        if (row == previousRow) {
            std::memcpy(out, out - rowBytes, size_t(rowBytes));
            continue;
        }
        const unsigned char* in = source + row * pitch;
        for (int64_t j = 0; j < w; ++j) {
            int64_t column = int64_t(sourceWidth) * j / w;
            if (mirror)
                column = sourceWidth - 1 - column;
            std::memcpy(out + j * comps, in + column * comps, size_t(comps));
        }
        previousRow = row;
    }
    width = int32_t(w);
    height = int32_t(h);
    components = comps;
    pixels = block;
    std::free(kept);
    return pixels != nullptr;
}

bool Image::setAlpha(float alpha)
{
    if (!pixels)
        return false;
    const unsigned char a = ToByte(alpha);
    const int64_t n = PixelCount(*this);
    switch (components) {
    case 2:
    case 4:
        for (int64_t i = 0; i < n; ++i)
            pixels[i * components + components - 1] = a;
        return true;
    case 1:
    case 3: {
        const int out = components + 1;
        unsigned char* block = static_cast<unsigned char*>(std::malloc(size_t(n * out)));
        // The image is still untouched here, so a failed allocation leaves it usable without
        // alpha.
        if (!block)
            return false;
        for (int64_t i = 0; i < n; ++i) {
            std::memcpy(block + i * out, pixels + i * components, size_t(components));
            block[i * out + components] = a;
        }
        std::free(pixels);
        pixels = block;
        components = out;
        return true;
    }
    default:
        return false;
    }
}

bool Image::setAlpha(const float* keyColour, float alpha)
{
    if (!pixels || !keyColour)
        return false;
    const unsigned char a = ToByte(alpha);
    const unsigned char key[3] = {ToByte(keyColour[0]), ToByte(keyColour[1]), ToByte(keyColour[2])};
    const int64_t n = PixelCount(*this);
    // Grey images compare with the key's first component, colour images with all three.
    const int keyed = components <= 2 ? 1 : 3;
    switch (components) {
    case 2:
    case 4:
        for (int64_t i = 0; i < n; ++i) {
            unsigned char* p = pixels + i * components;
            // The match is exact on bytes, with the key truncated by ToByte: a key of 0.5 matches
            // 127 and not 128.
            if (std::memcmp(p, key, size_t(keyed)) == 0)
                p[components - 1] = a;
        }
        return true;
    case 1:
    case 3: {
        const int out = components + 1;
        unsigned char* block = static_cast<unsigned char*>(std::malloc(size_t(n * out)));
        if (!block)
            return false;
        for (int64_t i = 0; i < n; ++i) {
            const unsigned char* p = pixels + i * components;
            std::memcpy(block + i * out, p, size_t(components));
            block[i * out + components] = std::memcmp(p, key, size_t(keyed)) == 0 ? a : 255;
        }
        std::free(pixels);
        pixels = block;
        components = out;
        return true;
    }
    default:
        return false;
    }
}

namespace {

bool MultiplyImages(Image& image, const Image& other, const float* factors)
{
    if (!image.pixels || !other.pixels || image.width != other.width ||
        image.height != other.height || image.components <= 0)
        return false;
    const int c = image.components;
    const bool grey = other.components == 1;
    if (!grey && other.components != c)
        return false;
    const int64_t n = PixelCount(image);
    for (int64_t i = 0; i < n; ++i) {
        unsigned char* p = image.pixels + i * c;
        const unsigned char* o = other.pixels + i * other.components;
        // Only the masked form skips black mask pixels; without factors they multiply the pixel to
        // 0.
        if (grey && factors && o[0] == 0)
            continue;
        for (int k = 0; k < c; ++k) {
            // A component of 200 times 128 gives about 100.4 and is stored as 100; a factor of 0.5
            // makes it 50.
            double v = double(grey ? o[0] : o[k]) * (1.0 / 255.0) * p[k];
            if (factors)
                v *= factors[k];
            p[k] = ClampProduct(v);
        }
    }
    return true;
}

}  // namespace

bool Image::Multiply(Image& other)
{
    return MultiplyImages(*this, other, nullptr);
}

bool Image::MultiplyMask(Image& other, const float* factors)
{
    return MultiplyImages(*this, other, factors);
}
