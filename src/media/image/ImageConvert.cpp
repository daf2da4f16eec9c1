// image_ layout conversions, the vertical flip and the conversion to a requested format.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "media/image/ImageBumpMap.h"
#include "media/image/ImageRecord.h"

namespace {

// The common frame: a zeroed picture of the target format and size is filled row by row by
// convertRow(source row, target row), then replaces the record's pixels. On failure the record
// is left as it was.
template <class RowFn> int convertRows(image_* r, ImageFormat target, RowFn convertRow)
{
    image_ next;
    image_zero(&next);
    const int status = image_alloc(&next, target, r->width, r->height);
    if (status != kImageOk)
        return status;
    for (int y = 0; y < r->height; ++y) {
        // The row offsets are computed in 64 bits, since y times the pitch could exceed an int in
        // a very large picture.
        const int rowStatus =
            convertRow(r->pixels + int64_t(y) * r->pitch, next.pixels + int64_t(y) * next.pitch);
        if (rowStatus != kImageOk) {
            image_free(&next);
            return rowStatus;
        }
    }
    // Only the pixel pointer is handed on, and next is dropped without image_free, which would
    // release the buffer the record has just been given.
    return image_replace_pixels(r, next.pixels, target, r->width, r->height);
}

// Makes a 256-entry gray ramp the record's byte map.
int addGrayRamp(image_* r)
{
    // The ramp maps index i to the gray i, i, i, so a gray picture can take the palette path with
    // its values unchanged.
    const int status = image_alloc_cmap(r, 256);
    if (status != kImageOk)
        return status;
    for (int i = 0; i < 256; ++i)
        image_set_cmap(r, i, i, i, i);
    return kImageOk;
}

// Expands palette indices to r, g, b and an alpha: 0 at keyIndex and 255 elsewhere, or each
// entry's own alpha without a key (keyIndex < 0).
int expandMapped(image_* r, ImageFormat target, int keyIndex, bool bgrOrder = false)
{
    // The map is read through this pointer during the conversion. That works because convertRows
    // touches the record's own data only after the last row is done.
    const unsigned char* map = r->colorMap;
    const int count = r->colorCount;
    const int w = r->width;
    return convertRows(r, target, [&](const unsigned char* s, unsigned char* d) {
        for (int x = 0; x < w; ++x, d += 4) {
            const int i = s[x];
            // Indices beyond the map read as black rather than past the end.
            static const unsigned char black[4] = {0, 0, 0, 255};
            const unsigned char* e = i < count ? map + 4 * i : black;
            d[0] = bgrOrder ? e[2] : e[0];
            d[1] = e[1];
            d[2] = bgrOrder ? e[0] : e[2];
            // The key is compared with the index, not the colour, so an index beyond the map still
            // becomes transparent if it equals keyIndex.
            d[3] = keyIndex >= 0 ? (i == keyIndex ? 0 : 255) : e[3];
        }
        return int(kImageOk);
    });
}

// Works in place and steps four bytes per pixel, so it must be called only on a 32-bit layout.
// Bytes 1 and 3 stay as they are, and a second call undoes the first.
void swapRedBlue(image_* r)
{
    for (int y = 0; y < r->height; ++y) {
        unsigned char* p = r->pixels + int64_t(y) * r->pitch;
        for (int x = 0; x < r->width; ++x, p += 4)
            std::swap(p[0], p[2]);
    }
}

bool isOneOf(ImageFormat f, std::initializer_list<ImageFormat> list)
{
    for (ImageFormat g : list)
        if (f == g)
            return true;
    return false;
}

}  // namespace

// Alpha is dropped rather than blended, and a colour key has no effect on the result. Layouts
// without a case below, such as P8 or A8, give kImageUnsupported.
int image_convert_to_rgb(image_* r)
{
    if (r->format == kFmtRGB)
        return kImageOk;
    const int w = r->width;
    if (r->format == kFmtGray || r->format == kFmtL8) {
        // A gray picture that already has a map keeps it, and its colours then come from that map
        // instead of the ramp.
        if (!r->colorMap) {
            const int status = addGrayRamp(r);
            if (status != kImageOk)
                return status;
        }
        // The pixel bytes already are indices, so a new label is enough to reach the mapped case.
        // If that conversion fails, the record stays mapped.
        r->format = kFmtMapped;
    }
    switch (r->format) {
    case kFmtMapped: {
        if (!r->colorMap)
            return kImageNoColorMap;
        const unsigned char* map = r->colorMap;
        const int count = r->colorCount;
        return convertRows(r, kFmtRGB, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, d += 3) {
                // Map entries are four bytes apart, so index 5 reads bytes 20 to 22. An index
                // beyond the map is skipped and leaves the zeros of the fresh target, which is
                // black.
                if (s[x] < count)
                    std::memcpy(d, map + 4 * s[x], 3);
            }
            return int(kImageOk);
        });
    }
    case kFmtRGBA:
        return convertRows(r, kFmtRGB, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 4, d += 3)
                std::memcpy(d, s, 3);
            return int(kImageOk);
        });
    case kFmtGrayA:
        return convertRows(r, kFmtRGB, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 2, d += 3)
                d[0] = d[1] = d[2] = s[0];
            return int(kImageOk);
        });
    case kFmtBGR:
    case kFmtBGRA:
    case kFmtBGRX: {
        // The three layouts share one loop: with a step of 4 the fourth byte, alpha or filler, is
        // passed over.
        const int step = r->format == kFmtBGR ? 3 : 4;
        return convertRows(r, kFmtRGB, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += step, d += 3) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
            return int(kImageOk);
        });
    }
    default:
        return kImageUnsupported;
    }
}

// Sources without alpha become opaque (255), while palette pictures take their alpha from the
// colour key or the map entries. Unlike the RGB conversion, a gray picture without a map is
// expanded directly and gets no ramp.
int image_convert_to_rgba(image_* r)
{
    const int w = r->width;
    switch (r->format) {
    case kFmtRGBA:
        return kImageOk;
    case kFmtGray:
    case kFmtL8:
        // A negative colorKeyIndex is passed on unchanged and means no key, so the alpha then
        // comes from the map entries.
        if (r->colorMap)
            return expandMapped(r, kFmtRGBA, r->colorKeyIndex);
        return convertRows(r, kFmtRGBA, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, d += 4) {
                d[0] = d[1] = d[2] = s[x];
                d[3] = 255;
            }
            return int(kImageOk);
        });
    case kFmtMapped:
    case kFmtP8:
        if (!r->colorMap)
            return kImageNoColorMap;
        return expandMapped(r, kFmtRGBA, r->colorKeyIndex);
    case kFmtRGB:
        return convertRows(r, kFmtRGBA, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 3, d += 4) {
                std::memcpy(d, s, 3);
                d[3] = 255;
            }
            return int(kImageOk);
        });
    case kFmtGrayA:
    case kFmtA8L8:
        return convertRows(r, kFmtRGBA, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 2, d += 4) {
                d[0] = d[1] = d[2] = s[0];
                d[3] = s[1];
            }
            return int(kImageOk);
        });
    case kFmtBGRA:
        return convertRows(r, kFmtRGBA, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 4, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = s[3];
            }
            return int(kImageOk);
        });
    case kFmtA8:
        return convertRows(r, kFmtRGBA, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, d += 4) {
                // The source holds nothing but alpha, so the colour is set to white.
                d[0] = d[1] = d[2] = 255;
                d[3] = s[x];
            }
            return int(kImageOk);
        });
    default:
        return kImageUnsupported;
    }
}

// Most cases just change the label, because the bytes already lie as the Direct3D format wants
// them. Those names list channels from the highest bits down, so the bytes R, G, B, A in memory
// are A8B8G8R8 on a little-endian machine.
int image_convert_to_D3DFMT(image_* r)
{
    // Relies on the numbering of the format codes: everything from kFmtR8G8B8 up counts as a
    // Direct3D format and is left alone.
    if (r->format >= kFmtR8G8B8)
        return kImageOk;
    const int w = r->width;
    switch (r->format) {
    case kFmtX1R5G5B5Own:
        r->format = kFmtX1R5G5B5;
        return kImageOk;
    case kFmtR5G6B5Own:
        r->format = kFmtR5G6B5;
        return kImageOk;
    case kFmtRGBA:
        r->format = kFmtA8B8G8R8;
        return kImageOk;
    case kFmtGrayA:
        r->format = kFmtA8L8;
        return kImageOk;
    case kFmtBGR:
        r->format = kFmtR8G8B8;
        return kImageOk;
    case kFmtBGRA:
        r->format = kFmtA8R8G8B8;
        return kImageOk;
    case kFmtBGRX:
        r->format = kFmtX8R8G8B8;
        return kImageOk;
    case kFmtRGB:
        // Red-first 24-bit pixels can't be relabelled like the others, so they are widened to four
        // bytes in the order blue, green, red, 255.
        return convertRows(r, kFmtX8R8G8B8, [&](const unsigned char* s, unsigned char* d) {
            for (int x = 0; x < w; ++x, s += 3, d += 4) {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 255;
            }
            return int(kImageOk);
        });
    case kFmtGray:
        if (!r->colorMap) {
            r->format = kFmtL8;
            return kImageOk;
        }
        // Relabelling as L8 would lose the colours of the map, so the picture is expanded through
        // it.
        return expandMapped(r, kFmtA8B8G8R8, r->colorKeyIndex);
    case kFmtMapped:
        if (!r->hasColorKey) {
            r->format = kFmtP8;
            return kImageOk;
        }
        if (!r->colorMap)
            return kImageNoColorMap;
        // The mask keeps the key within 0 to 255, so expandMapped takes its keyed branch here: -1
        // would become 255 and make index 255 transparent.
        return expandMapped(r, kFmtA8B8G8R8, r->colorKeyIndex & 0xFF);
    default:
        return kImageUnsupported;
    }
}

// The target must already have pixels for at least the source's width and height at four bytes
// each. Its format field is not set here.
int image_rgba_to_bgra(image_* source, image_* target)
{
    for (int y = 0; y < source->height; ++y) {
        const unsigned char* s = source->pixels + int64_t(y) * source->pitch;
        unsigned char* d = target->pixels + int64_t(y) * target->pitch;
        for (int x = 0; x < source->width; ++x, s += 4, d += 4) {
            // Red is saved first because source and target may be the same record, where writing
            // d[0] overwrites s[0].
            const unsigned char red = s[0];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = red;
            d[3] = s[3];
        }
    }
    return kImageOk;
}

// With a separate target the rows are copied in reverse order; with a null target, or the source
// itself, they are swapped in place.
int image_vflip(image_* source, image_* target)
{
    if (source->pitch == 0)
        return kImageNoByteSize;
    const int h = source->height;
    const size_t pitch = size_t(source->pitch);
    if (target && target != source) {
        // Row i comes from source row h - 1 - i, so with four rows target row 0 gets row 3. The
        // smaller height and the smaller pitch bound the copy, so neither buffer is overrun.
        for (int i = 0; i < h && i < target->height; ++i)
            std::memcpy(target->pixels + int64_t(i) * target->pitch,
                        source->pixels + int64_t(h - 1 - i) * pitch,
                        pitch < size_t(target->pitch) ? pitch : size_t(target->pitch));
        return kImageOk;
    }
    // Stopping at half the height keeps rows from being swapped back. With five rows, 0 and 4 and
    // then 1 and 3 change places, and the middle row stays.
    for (int i = 0; i < h / 2; ++i) {
        unsigned char* a = source->pixels + int64_t(i) * pitch;
        unsigned char* b = source->pixels + int64_t(h - 1 - i) * pitch;
        if (source->layout & kLayoutAligned4) {
            uint32_t* wa = reinterpret_cast<uint32_t*>(a);
            uint32_t* wb = reinterpret_cast<uint32_t*>(b);
            // Swaps whole 32-bit words, so the aligned layout needs a pitch divisible by four:
            // leftover bytes would not be swapped.
            for (size_t k = 0; k < pitch / 4; ++k)
                std::swap(wa[k], wb[k]);
        } else {
            std::swap_ranges(a, a + pitch, b);
        }
    }
    return kImageOk;
}

// Where source and target share a pixel size, some pairs are merely relabelled; other pairs are
// converted or refused. A target of kFmtNone leaves the picture as it is.
int ConvertImage(image_* r, ImageFormat target)
{
    const ImageFormat f = r->format;
    switch (target) {
    case kFmtNone:
        return kImageOk;
    case kFmtGray:
    case kFmtMapped:
    case kFmtA8:
    case kFmtP8:
    case kFmtL8:
        // These formats all use one byte per pixel, so the bytes are reinterpreted without any
        // change of values, and a colour map is neither built nor removed.
        if (!isOneOf(f, {kFmtGray, kFmtMapped, kFmtA8, kFmtP8, kFmtL8}))
            return kImageUnsupported;
        r->format = target;
        return kImageOk;
    case kFmtRGB:
        return image_convert_to_rgb(r);
    case kFmtRGBA:
        return image_convert_to_rgba(r);
    case kFmtBGRA:
        if (isOneOf(f, {kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtX8L8V8U8})) {
            r->format = kFmtBGRA;
            return kImageOk;
        }
        if (f != kFmtRGBA) {
            const int status = image_convert_to_rgba(r);
            if (status != kImageOk)
                return status;
        }
        // The record holds RGBA at this point, either from the start or after the conversion
        // above, so swapping in place avoids another buffer.
        swapRedBlue(r);
        r->format = kFmtBGRA;
        return kImageOk;
    case kFmtA8L8:
        if (!isOneOf(f, {kFmtGrayA, kFmtA8L8}))
            return kImageUnsupported;
        r->format = kFmtA8L8;
        return kImageOk;
    case kFmtV8U8:
        // Two-byte pixels are taken as finished slope pairs and relabelled. Other sources are
        // treated as heights, from which the slopes are computed.
        if (f == kFmtGrayA || f == kFmtA8P8 || f == kFmtV8U8) {
            r->format = kFmtV8U8;
            return kImageOk;
        }
        return ConvertToBumpMap(*r, target);
    case kFmtL6V5U5:
    case kFmtV16U16:
    case kFmtFloatBump:
        if (f == target)
            return kImageOk;
        return ConvertToBumpMap(*r, target);
    case kFmtX8L8V8U8:
    case kFmtQ8W8V8U8:
        // Four-byte pixels are taken as already holding slopes, so ordinary BGRA data is
        // relabelled and not used as a height map.
        if (isOneOf(f,
                    {kFmtBGRA, kFmtBGRX, kFmtA8R8G8B8, kFmtX8R8G8B8, kFmtX8L8V8U8, kFmtQ8W8V8U8})) {
            r->format = target;
            return kImageOk;
        }
        return ConvertToBumpMap(*r, target);
    default:
        return kImageUnsupported;
    }
}
