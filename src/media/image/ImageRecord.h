#pragma once
// image_: the one record in which every decoded picture travels, with its pixel-format codes,
// allocation, colour maps and the conversions between layouts.
//
// The record is plain data; its functions are free functions that answer status codes (below)
// and take no lock: a record shared between threads is guarded by its owner (GImage).
// Rows are stored bottom row first, the order OpenGL expects.

#include <cstdint>

// Status codes of every image function: 0 or positive is success.
enum ImageStatus : int32_t {
    kImageOk = 0,
    kImageFailed = -1,       // general failure, corrupt GIF/Targa data, index out of range
    kImageNoMemory = -2,     // allocation failed or a size above the cap
    kImageNoByteSize = -3,   // format without a byte size, or no pitch
    kImageBadData = -5,      // unrecognised header, decoder error
    kImageCannotOpen = -6,   // the file cannot be opened
    kImageReadError = -7,    // read error or premature end of file
    kImageUnsupported = -8,  // unsupported format or conversion
    kImageNoColorMap = -9,   // a needed colour map is missing
    kImageNoPixels = -10,    // the record holds no pixels
};

// Pixel-format codes: Direct3D 9 D3DFORMAT values plus the system's own codes below 20 and 200.
typedef int32_t ImageFormat;
enum : ImageFormat {
    kFmtNone = 0,
    kFmtBW = 1,      // one bit per pixel
    kFmtGray = 2,    // one gray byte
    kFmtNibble = 3,  // four bits per pixel
    kFmtMapped = 4,  // palette index into colorMap
    kFmtTwoBytes = 5,
    kFmtX1R5G5B5Own = 6,
    kFmtR5G6B5Own = 7,
    kFmtRGB = 8,
    kFmtFourBytes = 9,
    kFmtRGBA = 10,
    kFmtSixBytes = 11,
    kFmtEightBytes = 12,
    kFmtGrayA = 13,
    kFmtBGR = 14,
    kFmtBGRA = 15,
    kFmtBGRX = 16,
    kFmtGray16 = 17,
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA8 = 28,
    kFmtA8B8G8R8 = 32,
    kFmtX8B8G8R8 = 33,
    kFmtA8P8 = 40,
    kFmtP8 = 41,
    kFmtL8 = 50,
    kFmtA8L8 = 51,
    kFmtA4L4 = 52,
    kFmtV8U8 = 60,
    kFmtL6V5U5 = 61,
    kFmtX8L8V8U8 = 62,
    kFmtQ8W8V8U8 = 63,
    kFmtV16U16 = 64,
    kFmtA2W10V10U10 = 67,
    kFmtL16 = 81,
    kFmtQ16W16V16U16 = 110,
    // Further Direct3D formats, known only by their sizes.
    kFmtA1R5G5B5 = 25,
    kFmtA4R4G4B4 = 26,
    kFmtR3G3B2 = 27,
    kFmtA16B16G16R16 = 36,
    kFmtD16Lockable = 70,
    kFmtD32 = 71,
    kFmtD15S1 = 73,
    kFmtD24S8 = 75,
    kFmtD24X8 = 77,
    kFmtD24X4S4 = 79,
    kFmtD16 = 80,
    kFmtD32FLockable = 82,
    kFmtD24FS8 = 83,
    kFmtIndex16 = 101,
    kFmtIndex32 = 102,
    kFmtR16F = 111,
    kFmtG16R16F = 112,
    kFmtA16B16G16R16F = 113,
    kFmtR32F = 114,
    kFmtG32R32F = 115,
    kFmtA32B32G32R32F = 116,
    kFmtCxV8U8 = 117,
    kFmtFloatBump = 200,  // two floats du, dv per pixel
};

// layout bits
enum : uint8_t {
    kLayoutPowerOfTwo = 1,
    kLayoutSquare = 2,
    kLayoutAligned4 = 4,
    kLayoutAligned16 = 8,
};

struct image_ {
    unsigned char* pixels;  // byteSize bytes (malloc), or null
    int32_t width;
    int32_t height;
    int32_t borrowed;  // pixels belong to someone else
    ImageFormat format;
    uint8_t layout;
    int32_t colorCount;       // entries of both colour maps
    unsigned char* colorMap;  // colorCount entries r, g, b, a
    float* floatColorMap;     // colorCount entries r, g, b, a
    int32_t hasColorKey;
    unsigned char colorKey[3];
    int32_t colorKeyIndex;    // -1: none
    int32_t backgroundIndex;  // -1: none
    int32_t isGray;
    int32_t bytesPerPixel;  // 0 for formats 1 and 3
    int32_t pitch;
    int32_t byteSize;
    int32_t readFlags;  // bit n: format n accepted by the consumer
};

// No pixel block or colour map larger than this is allocated: sizes come from file headers.
constexpr int64_t kImageMaxBytes = int64_t(1) << 28;
// Neither side may exceed this.
constexpr int32_t kImageMaxSide = 32768;

extern int image_debug;  // non-zero: one line on stdout per allocation, format change and release

// What every reader does with a header that announces no pixel: one line on the standard error
// stream naming the file and the size; answers -1.
int image_refuse_empty(const char* path, int width, int height);

// Bytes per pixel of a format; 0 for the sub-byte layouts, -1 for a code without a size.
int image_bytes_per_pixel(ImageFormat format);
// Components of an SFImage holding the format's pixels: 1 to 4 for the 8-bit grey, grey-alpha,
// RGB and RGBA layouts, 0 for any other.
int image_sfimage_components(ImageFormat format);

void image_zero(image_* record);
int image_alloc(image_* record, ImageFormat format, int width, int height);
int image_set_fmt(image_* record, ImageFormat format, int width, int height);
int image_set_fmt_by_ref(image_* record, ImageFormat format, int width, int height,
                         unsigned char* pixels);
void image_free(image_* record);
void image_free_all(image_* record);
// Installs new pixels of the given format and size, releasing the old ones unless borrowed.
int image_replace_pixels(image_* record, unsigned char* pixels, ImageFormat format, int width,
                         int height);

int image_is_gray(image_* record);
int image_alloc_cmap(image_* record, int count);
int image_set_cmap(image_* record, int index, int r, int g, int b);
int image_alloc_fcmap(image_* record, int count);
int image_set_fcmap(image_* record, int index, float r, float g, float b, float a);
int image_ftoi_cmap(image_* record);

int image_convert_to_rgb(image_* record);
int image_convert_to_rgba(image_* record);
int image_convert_to_D3DFMT(image_* record);
int image_rgba_to_bgra(image_* source, image_* target);
int image_vflip(image_* source, image_* target);

// Converts in place to a requested format (0: nothing).
int ConvertImage(image_* record, ImageFormat target);

// Format code by its exact (case-sensitive) name; -1 when unknown.
int LookupImageFormat(const char* name);

// The stdio buffer of the image readers that read files piece by piece.
constexpr int kImageFileBufferSize = 16 * 1024;
