// Error-diffusion dithering to the fixed 8-8-4 palette.

#include "media/image/ImageDither.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Turns RGB or RGBA pixels into one-byte palette indices, passing each pixel's rounding error on
// to its right and lower neighbours. The conversion at the end brings other layouts to RGB or
// RGBA, builds the tables, dithers into a new index buffer and then writes the matching palette.
// InitColor must run before InitFS2FastDither, which reads the levels it stores. The bit layout of
// an index is fixed in two places, paletteIndex and the palette loop, and they must agree.
enum Channel { kRed, kGreen, kBlue, kAlpha };
// Each count equals 256 >> its shift, as in 8 = 256 >> 5, so both arrays must change together. The
// three colour counts multiply to the palette size.
constexpr int kLevels[4] = {8, 8, 4, 2};
constexpr int kShift[4] = {5, 5, 6, 7};  // value >> shift is the level index
constexpr int kPaletteSize = 256;
constexpr int kHalfAlpha = 128;

// One channel's error buffers: the row above's downward errors and this row's, swapped per row.
struct ErrorRows {
    std::vector<int> above, current;
    explicit ErrorRows(int width) : above(size_t(width) + 5, 0), current(size_t(width) + 5, 0) { }
    // The swapped-in buffer still holds old errors, but diffuse overwrites current[x] at every
    // pixel before the next swap makes it readable.
    void nextRow() { above.swap(current); }
};

inline int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Adds the carried and downward errors to v, clamps, and leaves the new errors behind.
inline int diffuse(const DitherTables& t, int channel, int v, int& carried, ErrorRows& rows, int x)
{
    // Without the clamp the sum could leave 0 to 255, the range of the table indices below.
    const int value = clampByte(v + carried + rows.above[x]);
    rows.current[x] = t.down[channel][value];
    carried = t.right[channel][value];
    return value;
}

// Packs the top bits as RRRGGGBB: 200, 100, 50 gives 192 + 12 + 0 = 204, which is red level 6,
// green level 3 and blue level 0.
inline unsigned char paletteIndex(int r, int g, int b)
{
    return (unsigned char)((r & 0xE0) | ((g & 0xE0) >> 3) | (b >> 6));
}

}  // namespace

void DitherTables::InitColor()
{
    for (int c = 0; c < 4; ++c) {
        const int n = kLevels[c];
        // The added term rounds to the nearest level. With eight levels, i = 1 gives (3 + 255) / 7
        // = 36 and i = 7 gives 255; four levels give 0, 85, 170 and 255.
        for (int i = 0; i < n; ++i)
            level[c][i] = (unsigned char)(((n / 2) - 1 + 255 * i) / (n - 1));
    }
}

void DitherTables::InitFS2FastDither()
{
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v) {
            const int e = v - level[c][v >> kShift[c]];
            down[c][v] = int16_t(e / 2);
            // Taking the remainder instead of halving again keeps the whole error: 100 falls on
            // level 109, so e = -9 splits into -4 down and -5 right.
            right[c][v] = int16_t(e - e / 2);
        }
}

void FS2FastDitherImage(const DitherTables& t, const unsigned char* rgb, unsigned char* out,
                        int height, int width)
{
    ErrorRows rows[3] = {ErrorRows(width), ErrorRows(width), ErrorRows(width)};
    // Not reset between rows, so the error left at the end of a row goes into the first pixel of
    // the next.
    int carried[3] = {0, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, rgb += 3) {
            const int r = diffuse(t, kRed, rgb[0], carried[0], rows[0], x);
            const int g = diffuse(t, kGreen, rgb[1], carried[1], rows[1], x);
            const int b = diffuse(t, kBlue, rgb[2], carried[2], rows[2], x);
            *out++ = paletteIndex(r, g, b);
        }
        for (ErrorRows& e : rows)
            e.nextRow();
    }
}

void FS2FastDitherImageRGBA_8(const DitherTables& t, const unsigned char* rgba, unsigned char* out,
                              int height, int width, int transparentIndex)
{
    ErrorRows rows[4] = {ErrorRows(width), ErrorRows(width), ErrorRows(width), ErrorRows(width)};
    int carried[4] = {0, 0, 0, 0};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, rgba += 4) {
            const int r = diffuse(t, kRed, rgba[0], carried[0], rows[0], x);
            const int g = diffuse(t, kGreen, rgba[1], carried[1], rows[1], x);
            const int b = diffuse(t, kBlue, rgba[2], carried[2], rows[2], x);
            // Alpha is diffused too, so partial transparency becomes a pattern: in a first row of
            // alpha 100, the first pixel is transparent and carries 50, and the second reaches 150
            // and is opaque.
            const int a = diffuse(t, kAlpha, rgba[3], carried[3], rows[3], x);
            *out++ = a < kHalfAlpha ? (unsigned char)transparentIndex : paletteIndex(r, g, b);
        }
        for (ErrorRows& e : rows)
            e.nextRow();
    }
}

int image_convert_image_mapped8(image_* r)
{
    if (r->format == kFmtMapped)
        return kImageOk;
    // Gray with alpha goes through RGBA, since the RGB conversion would drop the alpha needed for
    // the transparent index.
    if (r->format == kFmtGrayA) {
        const int status = image_convert_to_rgba(r);
        if (status != kImageOk)
            return status;
    }
    if (r->format != kFmtRGB && r->format != kFmtRGBA) {
        const int status = image_convert_to_rgb(r);
        if (status != kImageOk)
            return status;
        if (r->format != kFmtRGB)
            return kImageUnsupported;
    }
    const int w = r->width, h = r->height;
    // The extra byte keeps the request above zero, as calloc may return null for an empty picture
    // and that would look like a lack of memory.
    unsigned char* indices = static_cast<unsigned char*>(std::calloc(size_t(w) * h + 1, 1));
    if (!indices)
        return kImageNoMemory;
    DitherTables tables;
    tables.InitColor();
    tables.InitFS2FastDither();
    // The readers' pictures are packed (pitch = width * bytes per pixel).
    if (r->format == kFmtRGBA) {
        FS2FastDitherImageRGBA_8(tables, r->pixels, indices, h, w, 0);
        r->hasColorKey = 1;
        r->colorKeyIndex = 0;
        r->colorKey[0] = r->colorKey[1] = r->colorKey[2] = 0;
    } else {
        FS2FastDitherImage(tables, r->pixels, indices, h, w);
    }
    const int status = image_alloc_cmap(r, kPaletteSize);
    if (status != kImageOk) {
        // The index buffer belongs to this function until image_replace_pixels receives it, so it
        // must be freed here.
        std::free(indices);
        return status;
    }
    for (int i = 0; i < kPaletteSize; ++i) {
        unsigned char* e = r->colorMap + 4 * i;
        // Undoes the packing of paletteIndex: entry 204 gets levels 6, 3 and 0, which are the
        // values 219, 109 and 0.
        e[0] = tables.level[kRed][i >> 5];
        e[1] = tables.level[kGreen][(i >> 2) & 7];
        e[2] = tables.level[kBlue][i & 3];
        e[3] = 0;
    }
    return image_replace_pixels(r, indices, kFmtMapped, w, h);
}
