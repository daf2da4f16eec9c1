// Bump maps from height maps, and the direct repacking of pictures that already hold slopes.

#include "media/image/ImageBumpMap.h"

#include <cstring>

namespace {

// Builds slope textures in several bump formats. CreateBumpMap differentiates a height map, taking
// each pixel's height from its neighbours' and adding a luminance, and writeSlope packs the result
// for the target format. ConvertToBumpMap applies this to picture records, but repacks row by row
// where the source already holds slopes. Its one-record form builds the result in a second record
// and then swaps the pixels in.
constexpr int kHighLuminance = 255;
constexpr int kLowLuminance = 63;
constexpr int kLuminanceThreshold = 120;

template <class T> void store(unsigned char* p, T value)
{
    // Copying bytes lets p be unaligned for T, which a direct store through a cast pointer would
    // not.
    std::memcpy(p, &value, sizeof(T));
}

void writeSlope(unsigned char* d, int format, int du, int dv, int l)
{
    switch (format) {
    case kFmtV8U8:
        d[0] = (unsigned char)du;
        d[1] = (unsigned char)dv;
        break;
    case kFmtL6V5U5:
        // Five bits each for du and dv and six for l: du = -8, dv = 16, l = 255 give 31, 2 and 63,
        // packed as 31 + 64 + 64512 = 64607.
        store<uint16_t>(d, uint16_t(((du >> 3) & 31) | (((dv >> 3) & 31) << 5) | ((l >> 2) << 10)));
        break;
    case kFmtX8L8V8U8:
    case kFmtQ8W8V8U8:
        d[0] = (unsigned char)du;
        d[1] = (unsigned char)dv;
        d[2] = (unsigned char)l;
        d[3] = 255;
        break;
    case kFmtV16U16:
        store<int16_t>(d, int16_t(du));
        store<int16_t>(d + 2, int16_t(dv));
        break;
    case kFmtA2W10V10U10:
        store<uint32_t>(d,
                        uint32_t((du * 4) & 1023) | (uint32_t((dv * 4) & 1023) << 10) |
                            (uint32_t(l * 4) << 20));
        break;
    case kFmtQ16W16V16U16:
        store<int16_t>(d, int16_t(du));
        store<int16_t>(d + 2, int16_t(dv));
        store<int16_t>(d + 4, int16_t(l));
        store<uint16_t>(d + 6, uint16_t(0xFFFF));
        break;
    case kFmtFloatBump:
        store<float>(d, float(du) / 255.0f);
        store<float>(d + 4, float(dv) / 255.0f);
        break;
    default:
        break;
    }
}

bool isBumpTarget(int format)
{
    switch (format) {
    case kFmtV8U8:
    case kFmtL6V5U5:
    case kFmtX8L8V8U8:
    case kFmtQ8W8V8U8:
    case kFmtV16U16:
    case kFmtA2W10V10U10:
    case kFmtQ16W16V16U16:
    case kFmtFloatBump:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Only the first byte of each source pixel counts as its height; sourceStep is the distance
// between pixels. An unsupported format returns false before anything is written.
bool CreateBumpMap(const unsigned char* heights, unsigned long sourcePitch, unsigned long width,
                   unsigned long height, unsigned long sourceStep, int format,
                   unsigned char* target, unsigned long targetPitch)
{
    if (!isBumpTarget(format))
        return false;
    const int step = image_bytes_per_pixel(format);
    for (unsigned long y = 0; y < height; ++y) {
        const unsigned char* row = heights + y * sourcePitch;
        // At the top and bottom edges the row stands in for its missing neighbour, so a picture
        // one row high gets dv = 0.
        const unsigned char* prev = y > 0 ? row - sourcePitch : row;
        const unsigned char* next = y + 1 < height ? row + sourcePitch : row;
        unsigned char* d = target + y * targetPitch;
        for (unsigned long x = 0; x < width; ++x, d += step) {
            const unsigned long at = x * sourceStep;
            const int c = row[at];
            const int a = x > 0 ? row[at - sourceStep] : c;
            const int b = x + 1 < width ? row[at + sourceStep] : c;
            // Normally the difference across the pixel: a = 50, c = 100, b = 80 give -30. In a
            // dip, where both neighbours are higher, it is taken against the left one alone: a =
            // 50, c = 10, b = 60 give 40.
            const int du = (c < a && c < b) ? a - c : a - b;
            const int dv = prev[at] - next[at];
            const int l = c <= kLuminanceThreshold ? kHighLuminance : kLowLuminance;
            writeSlope(d, format, du, dv, l);
        }
    }
    return true;
}

int ConvertToBumpMap(image_& source, image_& target, int format)
{
    // Narrower than isBumpTarget, and every format let through is one it accepts, so the result of
    // CreateBumpMap below needs no check.
    if (format != kFmtV8U8 && format != kFmtL6V5U5 && format != kFmtX8L8V8U8 &&
        format != kFmtV16U16 && format != kFmtFloatBump)
        return kImageUnsupported;
    if (!source.pixels)
        return kImageNoPixels;
    if (source.bytesPerPixel < 1)
        return kImageNoByteSize;
    const int status = image_alloc(&target, format, source.width, source.height);
    if (status != kImageOk)
        return status;
    const int w = source.width;
    for (int y = 0; y < source.height; ++y) {
        const unsigned char* s = source.pixels + int64_t(y) * source.pitch;
        unsigned char* d = target.pixels + int64_t(y) * target.pitch;
        if (source.format == kFmtRGB && format == kFmtL6V5U5) {
            // The picture already holds u, v and l.
            for (int x = 0; x < w; ++x, s += 3, d += 2)
                store<uint16_t>(d,
                                uint16_t((s[0] >> 3) | ((s[1] >> 3) << 5) | ((s[2] >> 2) << 10)));
        } else if (source.format == kFmtV8U8 && format == kFmtFloatBump) {
            for (int x = 0; x < 2 * w; ++x, d += 4)
                store<float>(d, float(s[x]) * (1.0f / 255.0f));
        } else if (source.format == kFmtV16U16 && format == kFmtFloatBump) {
            for (int x = 0; x < 2 * w; ++x, s += 2, d += 4) {
                uint16_t v;
                std::memcpy(&v, s, 2);
                store<float>(d, float(v) * (1.0f / 32767.0f));
            }
        } else {
            CreateBumpMap(source.pixels, source.pitch, source.width, source.height,
                          source.bytesPerPixel, format, target.pixels, target.pitch);
            // CreateBumpMap has just converted the whole picture, since it needs the rows above
            // and below, so the row loop ends after one turn.
            break;
        }
    }
    return kImageOk;
}

int ConvertToBumpMap(image_& record, int format)
{
    // A separate target is needed because slopes are computed from neighbouring heights, which
    // writing in place would overwrite. If the conversion fails, the record keeps its old pixels.
    image_ next;
    image_zero(&next);
    const int status = ConvertToBumpMap(record, next, format);
    if (status != kImageOk)
        return status;
    return image_replace_pixels(&record, next.pixels, format, record.width, record.height);
}
