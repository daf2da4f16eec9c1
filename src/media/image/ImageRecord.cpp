// image_ record: sizes, allocation, release and colour maps.

#include "media/image/ImageRecord.h"

#include "base/math/RangeCast.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Manages the memory and derived size fields of a picture record through functions that mostly
// answer status codes. image_zero gives a record its starting state. image_alloc and image_set_fmt
// both pass through describe, which checks format and sides before writing pitch and byte size,
// and then through layoutBits, which reads the pixel address and so runs once a block is
// installed. The borrowed flag decides at release whether that block is freed. The byte and float
// colour maps are separate blocks sharing colorCount, so allocating either changes the count used
// for both.
int image_debug = 0;

int image_bytes_per_pixel(ImageFormat format)
{
    // Sub-byte layouts answer 0 rather than an error, so describe can work out their pitch itself.
    // Codes left to the default, such as kFmtNone, kFmtP8 and kFmtA8P8, answer -1 and are refused
    // there.
    switch (format) {
    case kFmtBW:
    case kFmtNibble:
        return 0;
    case kFmtGray:
    case kFmtMapped:
    case kFmtR3G3B2:
    case kFmtA8:
    case kFmtL8:
    case kFmtA4L4:
        return 1;
    case kFmtTwoBytes:
    case kFmtX1R5G5B5Own:
    case kFmtR5G6B5Own:
    case kFmtGrayA:
    case kFmtGray16:
    case kFmtR5G6B5:
    case kFmtX1R5G5B5:
    case kFmtA1R5G5B5:
    case kFmtA4R4G4B4:
    case kFmtA8L8:
    case kFmtV8U8:
    case kFmtL6V5U5:
    case kFmtD16Lockable:
    case kFmtD15S1:
    case kFmtD16:
    case kFmtL16:
    case kFmtIndex16:
    case kFmtR16F:
    case kFmtCxV8U8:
        return 2;
    case kFmtRGB:
    case kFmtBGR:
    case kFmtR8G8B8:
        return 3;
    case kFmtFourBytes:
    case kFmtRGBA:
    case kFmtBGRA:
    case kFmtBGRX:
    case kFmtA8R8G8B8:
    case kFmtX8R8G8B8:
    case kFmtA8B8G8R8:
    case kFmtX8B8G8R8:
    case kFmtX8L8V8U8:
    case kFmtQ8W8V8U8:
    case kFmtV16U16:
    case kFmtA2W10V10U10:
    case kFmtD32:
    case kFmtD24S8:
    case kFmtD24X8:
    case kFmtD24X4S4:
    case kFmtD32FLockable:
    case kFmtD24FS8:
    case kFmtIndex32:
    case kFmtG16R16F:
    case kFmtR32F:
        return 4;
    case kFmtSixBytes:
        return 6;
    case kFmtEightBytes:
    case kFmtA16B16G16R16:
    case kFmtQ16W16V16U16:
    case kFmtA16B16G16R16F:
    case kFmtG32R32F:
    case kFmtFloatBump:
        return 8;
    case kFmtA32B32G32R32F:
        return 16;
    default:
        return -1;
    }
}

namespace {

bool isPowerOfTwo(int v)
{
    // v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. The sign test
    // keeps 0 from passing.
    return v > 0 && (v & (v - 1)) == 0;
}

// Pitch and byte size of a picture, checked against the caps in 64 bits.
// Answers 0, kImageNoByteSize or kImageNoMemory.
int describe(image_* r, ImageFormat format, int width, int height, bool allocating)
{
    const int bpp = image_bytes_per_pixel(format);
    // kFmtGray16 and kFmtD15S1 have a size but are accepted only when allocating, so image_set_fmt
    // refuses them.
    if (bpp < 0 || (!allocating && (format == kFmtGray16 || format == kFmtD15S1))) {
        r->bytesPerPixel = 0;
        return kImageNoByteSize;
    }
    if (width < 0 || height < 0 || width > kImageMaxSide || height > kImageMaxSide)
        return kImageNoMemory;
    // Sub-byte rows round up to whole bytes: 10 pixels of kFmtBW take (10 + 7) / 8 = 2 bytes, 5
    // pixels of kFmtNibble take 3. 64 bits are needed because sides of 32768 at 16 bytes per pixel
    // come to 2^34 bytes.
    int64_t pitch;
    if (format == kFmtBW)
        pitch = (int64_t(width) + 7) / 8;
    else if (format == kFmtNibble)
        pitch = (int64_t(width) + 1) / 2;
    else
        pitch = int64_t(width) * bpp;
    const int64_t bytes = pitch * height;
    if (bytes > kImageMaxBytes)
        return kImageNoMemory;
    // Written only after the checks, so a refused size leaves the old description in place. The
    // casts below cannot overflow, as the cap of 2^28 fits in 32 bits.
    r->width = width;
    r->height = height;
    r->format = format;
    r->bytesPerPixel = bpp;
    r->pitch = int32_t(pitch);
    r->byteSize = int32_t(bytes);
    return kImageOk;
}

uint8_t layoutBits(const image_* r)
{
    if (r->format == kFmtBW || r->format == kFmtNibble)
        return 0;
    uint8_t bits = 0;
    if (isPowerOfTwo(r->width) && isPowerOfTwo(r->height))
        bits |= kLayoutPowerOfTwo;
    if (r->width == r->height)
        bits |= kLayoutSquare;
    // Alignment needs both the start address and the pitch to be multiples, since only then does
    // every row start aligned. A 3-byte format 5 pixels wide has pitch 15 and gets neither bit.
    const uintptr_t address = reinterpret_cast<uintptr_t>(r->pixels);
    if (r->pitch % 4 == 0 && address % 4 == 0)
        bits |= kLayoutAligned4;
    if (r->pitch % 16 == 0 && address % 16 == 0)
        bits |= kLayoutAligned16;
    return bits;
}

constexpr int kMinMapEntries = 256;

int mapEntries(int count)
{
    return count > kMinMapEntries ? count : kMinMapEntries;
}

void debugLine(const char* what, const image_* r)
{
    if (image_debug)
        std::printf("%s: %dx%d Fmt = %d  bytes = %ld \n", what, r->width, r->height, r->format,
                    long(r->byteSize));
}

}  // namespace

int image_refuse_empty(const char* path, int width, int height)
{
    std::fprintf(stderr, "%s: empty picture (%dx%d)\n", path && *path ? path : "image", width,
                 height);
    return kImageFailed;
}

int image_sfimage_components(ImageFormat format)
{
    // Only the system's own codes with red first count here; kFmtBGR or kFmtL8 answer 0 although
    // their pixels are whole bytes.
    switch (format) {
    case kFmtGray:
        return 1;
    case kFmtGrayA:
        return 2;
    case kFmtRGB:
        return 3;
    case kFmtRGBA:
        return 4;
    default:
        return 0;
    }
}

void image_zero(image_* record)
{
    // Releases nothing, so a record that still owns blocks must be freed first. Null pointers and
    // a clear borrowed flag make the record valid for the release functions; the two indices need
    // -1 because 0 is a usable palette index.
    std::memset(record, 0, sizeof(*record));
    record->backgroundIndex = -1;
    record->colorKeyIndex = -1;
}

int image_alloc(image_* record, ImageFormat format, int width, int height)
{
    // The record must not own pixels at this point: the pointer is overwritten below without being
    // freed.
    const int status = describe(record, format, width, height, true);
    if (status != kImageOk)
        return status;
    // Zeroed: a reader that stops early never leaves undefined bytes behind.
    record->pixels = static_cast<unsigned char*>(std::calloc(size_t(record->byteSize) + 1, 1));
    // The extra byte in the request means a picture of zero bytes still gets a block, so null here
    // can only mean that memory ran out.
    if (!record->pixels)
        return kImageNoMemory;
    record->borrowed = 0;
    switch (format) {
    case kFmtGray:
    case kFmtGrayA:
    case kFmtGray16:
    case kFmtA8:
    case kFmtL8:
    case kFmtA8L8:
    case kFmtA4L4:
        record->isGray = 1;
        break;
    default:
        break;
    }
    // Bits are added to those already present, unlike in image_set_fmt, which starts from 0.
    record->layout |= layoutBits(record);
    debugLine("Image alloc", record);
    return kImageOk;
}

int image_set_fmt(image_* record, ImageFormat format, int width, int height)
{
    // Cleared before the checks, so a refused change leaves no layout bits. The function only
    // relabels the existing block: it converts no pixels and cannot tell whether the block is
    // large enough, which the caller must ensure.
    record->layout = 0;
    if (!record->pixels)
        return kImageNoMemory;
    const int status = describe(record, format, width, height, false);
    if (status != kImageOk)
        return status;
    if (format == kFmtBW || format == kFmtGray || format == kFmtGrayA)
        record->isGray = 1;
    record->layout = layoutBits(record);
    debugLine("Image set fmt", record);
    return kImageOk;
}

int image_set_fmt_by_ref(image_* record, ImageFormat format, int width, int height,
                         unsigned char* pixels)
{
    // Pixels the record already owns must be released beforehand, since the pointer is simply
    // replaced. The flag stays set even when the format is refused, so the caller's block is still
    // not freed by image_free.
    record->borrowed = 1;
    record->pixels = pixels;
    return image_set_fmt(record, format, width, height);
}

void image_free(image_* record)
{
    if (!record->borrowed)
        std::free(record->pixels);
    // Resetting both fields makes a second call harmless and lets the next block installed count
    // as owned. Width, height and format keep their old values.
    record->pixels = nullptr;
    record->borrowed = 0;
}

void image_free_all(image_* record)
{
    if (!record)
        return;
    if (record->pixels)
        debugLine("Image free all ", record);
    // The maps are freed whether or not the pixels are borrowed.
    std::free(record->floatColorMap);
    std::free(record->colorMap);
    record->floatColorMap = nullptr;
    record->colorMap = nullptr;
    image_free(record);
}

int image_replace_pixels(image_* record, unsigned char* pixels, ImageFormat format, int width,
                         int height)
{
    // Ownership of the new block passes to the record, because image_free clears borrowed; it must
    // therefore come from malloc or calloc and must not be the block being released. If
    // image_set_fmt then refuses the format or size, the record still holds the new block.
    image_free(record);
    record->pixels = pixels;
    return image_set_fmt(record, format, width, height);
}

int image_is_gray(image_* record)
{
    if (record->isGray)
        return 1;
    switch (record->format) {
    case kFmtGray:
    case kFmtGrayA:
    case kFmtL8:
    case kFmtA8L8:
    case kFmtL16:
        return 1;
    case kFmtMapped:
        if (!record->colorMap)
            return 0;
        // A palette is gray when red, green and blue agree in each entry; alpha is not compared.
        // One entry such as 10, 10, 11 is enough to answer 0. A positive answer is kept in isGray,
        // so later calls skip the scan.
        for (int i = 0; i < record->colorCount; ++i) {
            const unsigned char* e = record->colorMap + 4 * i;
            if (e[0] != e[1] || e[1] != e[2])
                return 0;
        }
        record->isGray = 1;
        return 1;
    default:
        return 0;
    }
}

int image_alloc_cmap(image_* record, int count)
{
    if (count < 0 || count > 65536)
        return kImageNoMemory;
    // The old map goes before the new one is requested, so after a failed allocation the record
    // has no byte map.
    std::free(record->colorMap);
    record->colorCount = count;
    // Never fewer than 256 entries: a byte index from a file may name any of them.
    record->colorMap = static_cast<unsigned char*>(std::calloc(size_t(mapEntries(count)) * 4, 1));
    return record->colorMap ? kImageOk : kImageNoMemory;
}

int image_set_cmap(image_* record, int index, int r, int g, int b)
{
    // The bound is colorCount, not the padded allocation: with 16 entries, index 16 is refused
    // although memory for 256 exists.
    if (!record->colorMap || index < 0 || index >= record->colorCount)
        return kImageFailed;
    unsigned char* e = record->colorMap + 4 * index;
    // Components keep only their low eight bits, so 256 is stored as 0. Entries are made opaque.
    e[0] = (unsigned char)r;
    e[1] = (unsigned char)g;
    e[2] = (unsigned char)b;
    e[3] = 255;
    return kImageOk;
}

int image_alloc_fcmap(image_* record, int count)
{
    // Same limits and padding as image_alloc_cmap, with four floats per entry: 16 entries still
    // reserve 256 * 4 floats.
    if (count < 0 || count > 65536)
        return kImageNoMemory;
    std::free(record->floatColorMap);
    record->colorCount = count;
    record->floatColorMap =
        static_cast<float*>(std::calloc(size_t(mapEntries(count)) * 4, sizeof(float)));
    return record->floatColorMap ? kImageOk : kImageNoMemory;
}

int image_set_fcmap(image_* record, int index, float r, float g, float b, float a)
{
    if (!record->floatColorMap || index < 0 || index >= record->colorCount)
        return kImageFailed;
    float* e = record->floatColorMap + 4 * index;
    e[0] = r;
    e[1] = g;
    e[2] = b;
    e[3] = a;
    return kImageOk;
}

int image_ftoi_cmap(image_* record)
{
    if (!record->floatColorMap)
        return kImageNoColorMap;
    // An existing byte map is overwritten in place; a new one gets the same padding to 256
    // entries, with those past colorCount left at zero.
    if (!record->colorMap) {
        record->colorMap =
            static_cast<unsigned char*>(std::calloc(size_t(mapEntries(record->colorCount)) * 4, 1));
        if (!record->colorMap)
            return kImageNoMemory;
    }
    for (int i = 0; i < record->colorCount * 4; ++i) {
        // Truncation without clamping, as the maps have always been converted: values past a
        // byte wrap, and those past any integer (a world's 3e38) are folded the same way.
        record->colorMap[i] = WrapToByte(double(record->floatColorMap[i] * 255.0f));
    }
    return kImageOk;
}
