// Nearest-neighbour, bilinear and box resampling; power-of-two sizing.

#include "media/image/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Exponent of the nearest power of two on the logarithmic scale, rounded up below the
// threshold. roundUpBelow false skips the round-up.
int powerOfTwoExponent(int side, bool roundUpBelow, int threshold, double* exact)
{
    // Sides below 1 count as 1, which keeps the logarithm defined and gives exponent 0.
    const double e = std::log(double(std::max(side, 1))) / std::log(2.0);
    // Adding a half before truncating picks the nearest exponent: 90 has logarithm 6.49 and gives
    // 6 (64), 91 has 6.51 and gives 7 (128). With threshold 128, a side of 70 first gives 64 and
    // is then raised to 128, while 150 stays at 128 because that is no longer below the threshold.
    int k = int(e + 0.5);
    // Compared in single precision so that an exact power of two never rounds up.
    if (roundUpBelow && (1 << k) < threshold && float(k) < float(e))
        ++k;
    if (exact)
        *exact = e;
    return k;
}

int powerOfTwoSide(int side, int maxSide, int threshold)
{
    // The maximum is applied before rounding, and the round-up is dropped when the threshold lies
    // above it: with maximum 100 and threshold 128, a side of 70 becomes 64, not 128.
    const int c = std::min(side, maxSide);
    const int k = powerOfTwoExponent(c, threshold <= maxSide, threshold, nullptr);
    // An exponent above 30 would shift past the range of int.
    return 1 << std::min(k, 30);
}

bool isFilterable(ImageFormat f)
{
    // Filtering averages whole components, so only formats where that makes sense are listed.
    // Palette indices (4) and packed layouts such as 5-6-5 (23) are absent and get
    // nearest-neighbour in image_scale_2power.
    switch (f) {
    case 2:
    case 8:
    case 9:
    case 10:
    case 13:
    case 14:
    case 15:
    case 16:
    case 20:
    case 21:
    case 22:
    case 28:
    case 32:
    case 33:
    case 50:
    case 51:
    case 60:
    case 62:
    case 63:
    case 117:
        return true;
    default:
        return false;
    }
}

// Allocates a record of the same format at w x h, fills it and installs it.
int rescaleInto(image_* r, int w, int h, bool filtered)
{
    // The scaled copy is built in a separate record, so a failed allocation or copy leaves the
    // original picture untouched.
    image_ next;
    image_zero(&next);
    next.isGray = r->isGray;
    int status = image_alloc(&next, r->format, w, h);
    if (status != kImageOk)
        return status;
    status = filtered ? image_scale_copy_filtered(r, &next) : image_scale_copy(r, &next);
    if (status != kImageOk) {
        image_free(&next);
        return status;
    }
    // The new block now belongs to r, so next must not be freed. The colour maps of r stay as they
    // were.
    return image_replace_pixels(r, next.pixels, r->format, w, h);
}

template <class T> void filterComponents(const image_* s, image_* t, int components)
{
    const int w = s->width, h = s->height, W = t->width, H = t->height;
    // Row lengths count elements of T, not bytes, and assume rows without padding, which matches
    // the pitch of whole-byte formats.
    const int64_t sRow = int64_t(w) * components, tRow = int64_t(W) * components;
    const T* src = reinterpret_cast<const T*>(s->pixels);
    T* dst = reinterpret_cast<T*>(t->pixels);
    const float rx = float(w) / float(W), ry = float(h) / float(H);
    // Bilinear needs growth on both sides; a picture that keeps or shrinks either one takes the
    // box path below.
    if (rx < 1.0f && ry < 1.0f) {
        for (int j = 0; j < H; ++j) {
            const float fy = j * ry;
            const int y0 = int(fy);
            const float ty = fy - y0;
            const int y1 = std::min(y0 + 1, h - 1);
            for (int i = 0; i < W; ++i) {
                const float fx = i * rx;
                const int x0 = int(fx);
                const float tx = fx - x0;
                // The neighbour is clamped at the last column. Going from 2 to 4 columns, i = 1
                // lies at 0.5 and mixes columns 0 and 1 equally, while i = 3 lies at 1.5 and uses
                // column 1 twice. The result is truncated, so halfway between 0 and 255 gives 127.
                const int x1 = std::min(x0 + 1, w - 1);
                for (int c = 0; c < components; ++c) {
                    const float p00 = src[y0 * sRow + x0 * components + c];
                    const float p01 = src[y0 * sRow + x1 * components + c];
                    const float p10 = src[y1 * sRow + x0 * components + c];
                    const float p11 = src[y1 * sRow + x1 * components + c];
                    dst[j * tRow + i * components + c] = T((p00 * (1 - tx) + p01 * tx) * (1 - ty) +
                                                           (p10 * (1 - tx) + p11 * tx) * ty);
                }
            }
        }
        return;
    }
    std::vector<float> sums(static_cast<size_t>(components));
    for (int j = 0; j < H; ++j) {
        const int ya = int(j * ry);
        // Last source row of the box, inclusive. Subtracting 0.001 keeps an exact boundary out:
        // from 4 rows to 2, the first box ends at int(1.999) = 1 instead of 2. The lower bound ya
        // guarantees at least one row, so the divisor below is never 0. From 5 rows to 2 the boxes
        // are 0 to 2 and 2 to 4, sharing row 2.
        const int yb = std::min(std::max(int((j + 1) * ry - 0.001f), ya), h - 1);
        for (int i = 0; i < W; ++i) {
            const int xa = int(i * rx);
            const int xb = std::min(std::max(int((i + 1) * rx - 0.001f), xa), w - 1);
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int y = ya; y <= yb; ++y)
                for (int x = xa; x <= xb; ++x)
                    for (int c = 0; c < components; ++c)
                        sums[c] += src[y * sRow + x * components + c];
            // Each sum is divided by the number of pixels in its box, for instance 6 for 2 rows of
            // 3.
            const float scale = 1.0f / float((yb - ya + 1) * (xb - xa + 1));
            for (int c = 0; c < components; ++c)
                dst[j * tRow + i * components + c] = T(sums[c] * scale);
        }
    }
}

// Both records must hold pixels of at least 1 x 1: an empty side has no row or column to read
// from or write to.
int checkScalable(const image_* s, const image_* t)
{
    if (s->width < 1 || s->height < 1 || t->width < 1 || t->height < 1)
        return kImageFailed;
    if (!s->pixels || !t->pixels)
        return kImageNoPixels;
    return kImageOk;
}

}  // namespace

int image_scale_copy(image_* s, image_* t)
{
    // The source's pixel size is used for both records, so the target must have the same format.
    // Pixels are copied whole and never blended, which keeps palette indices and packed formats
    // valid. Sub-byte formats are refused.
    const int bpp = s->bytesPerPixel;
    if (bpp < 1)
        return kImageNoByteSize;
    if (const int status = checkScalable(s, t); status != kImageOk)
        return status;
    const int w = s->width, h = s->height, W = t->width, H = t->height;
    int previous = -1;
    for (int y = 0; y < H; ++y) {
        unsigned char* d = t->pixels + int64_t(y) * t->pitch;
        // The product is taken in 64 bits. From 2 rows to 4, target rows 0 and 1 read source row
        // 0, and rows 2 and 3 read row 1; y < H keeps the result below h.
        const int sy = int(int64_t(y) * h / H);
        if (sy == previous) {
            // Source rows never decrease, so a repeated one was written just above and can be
            // copied whole. Starting previous at -1 keeps row 0 from reading above the block.
            std::memcpy(d, d - t->pitch, size_t(W) * bpp);
            continue;
        }
        previous = sy;
        const unsigned char* row = s->pixels + int64_t(sy) * s->pitch;
        for (int x = 0; x < W; ++x) {
            const int sx = int(int64_t(x) * w / W);
            std::memcpy(d + int64_t(x) * bpp, row + int64_t(sx) * bpp, size_t(bpp));
        }
    }
    return kImageOk;
}

int image_scale_copy_filtered(image_* s, image_* t)
{
    const int bpp = s->bytesPerPixel;
    if (bpp < 1)
        return kImageNoByteSize;
    if (const int status = checkScalable(s, t); status != kImageOk)
        return status;
    if (s->isGray && bpp == 2)
        filterComponents<uint16_t>(s, t, 1);
    else
        filterComponents<unsigned char>(s, t, bpp);
    return kImageOk;
}

int image_scale(image_* r, int width, int height, bool filtered)
{
    // Tested first, so a matching size answers 1 even for a record without pixels.
    if (r->width == width && r->height == height)
        return 1;
    if (!r->pixels)
        return kImageNoPixels;
    if (r->width < 1 || r->height < 1 || width < 1 || height < 1)
        return kImageFailed;
    // Palette pictures are never filtered: averaging indices 2 and 10 would name entry 6, an
    // unrelated colour.
    const int status = rescaleInto(r, width, height, filtered && r->format != kFmtMapped);
    return status == kImageOk ? 1 : status;
}

int image_scale_2power(image_* r, int minWidth, int minHeight, int maxWidth, int maxHeight,
                       bool powerOfTwo, bool square, bool filtered, int threshold)
{
    if (!r->pixels)
        return kImageNoPixels;
    if (r->width < 1 || r->height < 1)
        return kImageFailed;
    // A maximum below 1 stands for no maximum.
    if (maxWidth < 1)
        maxWidth = kImageMaxSide;
    if (maxHeight < 1)
        maxHeight = kImageMaxSide;
    int W, H;
    if (powerOfTwo) {
        W = powerOfTwoSide(r->width, maxWidth, threshold);
        H = powerOfTwoSide(r->height, maxHeight, threshold);
    } else {
        W = std::min(r->width, maxWidth);
        H = std::min(r->height, maxHeight);
    }
    // Minima come after the maxima and win over them. Squaring comes last and takes the larger
    // side: 300 x 70 with powers of two and threshold 128 becomes 256 x 128, then 256 x 256.
    W = std::max(W, minWidth);
    H = std::max(H, minHeight);
    if (square && W != H)
        W = H = std::max(W, H);
    if (W != r->width || H != r->height) {
        const int status = rescaleInto(r, W, H, filtered && isFilterable(r->format));
        if (status != kImageOk)
            return status;
    }
    // Set after the rescale, because installing the new pixels recomputes layout from nothing.
    if (powerOfTwo)
        r->layout |= kLayoutPowerOfTwo;
    if (square)
        r->layout |= kLayoutSquare;
    return kImageOk;
}

int get_image_2power(int& width, int& height, int minWidth, int minHeight, int maxWidth,
                     int maxHeight, bool square, int threshold)
{
    // Maxima are taken literally here, unlike in image_scale_2power: 0 gives side 1 rather than no
    // limit. The round-up is also not tied to the maximum, so 70 with maximum 100 and threshold
    // 128 gives 128.
    int kw = powerOfTwoExponent(std::min(width, maxWidth), true, threshold, nullptr);
    int kh = powerOfTwoExponent(std::min(height, maxHeight), true, threshold, nullptr);
    if (square)
        kw = kh = std::max(kw, kh);
    const int W = std::max(1 << std::min(kw, 30), minWidth);
    const int H = std::max(1 << std::min(kh, 30), minHeight);
    if (W == width && H == height)
        return 0;
    // The caller's values change only when the answer is 1.
    width = W;
    height = H;
    return 1;
}
