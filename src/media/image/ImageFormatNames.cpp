// Names of the pixel-format codes, as texture parameters and render-target options write them.

#include <cstring>

#include "media/image/ImageRecord.h"

namespace {

// Translates the text name of a pixel format into its numeric code by a linear search of a
// constant table. Most entries have small numbers; the others use four-character codes, which are
// packed at compile time.
constexpr int32_t fourCC(const char (&c)[5])
{
    // The first character lands in the lowest byte, so DXT1 becomes 0x31545844. The casts to
    // uint8_t keep a negative char from spreading ones into the higher bytes.
    return int32_t(uint32_t(uint8_t(c[0])) | (uint32_t(uint8_t(c[1])) << 8) |
                   (uint32_t(uint8_t(c[2])) << 16) | (uint32_t(uint8_t(c[3])) << 24));
}

// Several names may share a code, as D24X8 and D24 do with 77, so a code does not lead back to a
// single name.
struct FormatName {
    int32_t code;
    const char* name;
};

// Searched from the top: the first exact match wins.
const FormatName formatNames[] = {
    {-1, "<Invalid>"},
    {0, "NONE"},
    {1, "BW"},
    {2, "GRAY"},
    {13, "GRAYA"},
    {8, "RGB"},
    {10, "RGBA"},
    {14, "BGR"},
    {15, "BGRA"},
    {16, "BGRX"},
    {20, "R8G8B8"},
    {21, "A8R8G8B8"},
    {22, "X8R8G8B8"},
    {23, "R5G6B5"},
    {24, "X1R5G5B5"},
    {25, "A1R5G5B5"},
    {26, "A4R4G4B4"},
    {27, "R3G3B2"},
    {28, "A8"},
    {28, "ALPHA"},
    {29, "A8R3G3B2"},
    {30, "X4R4G4B4"},
    {31, "A2B10G10R10"},
    {32, "A8B8G8R8"},
    {33, "X8B8G8R8"},
    {34, "G16R16"},
    {35, "A2R10G10B10"},
    {36, "A16B16G16R16"},
    {40, "A8P8"},
    {41, "P8"},
    {50, "L8"},
    {51, "A8L8"},
    {52, "A4L4"},
    {60, "V8U8"},
    {60, "DSDT"},
    {60, "BUMP"},
    {61, "L6V5U5"},
    {62, "X8L8V8U8"},
    {63, "Q8W8V8U8"},
    {64, "V16U16"},
    {67, "A2W10V10U10"},
    {fourCC("UYVY"), "UYVY"},
    {fourCC("RGBG"), "R8G8_B8G8"},
    {fourCC("YUY2"), "YUY2"},
    {fourCC("GRGB"), "G8R8_G8B8"},
    {fourCC("DXT1"), "DXT1"},
    {fourCC("DXT2"), "DXT2"},
    {fourCC("DXT3"), "DXT3"},
    {fourCC("DXT4"), "DXT4"},
    {fourCC("DXT5"), "DXT5"},
    {70, "D16_LOCKABLE"},
    {71, "D32"},
    {73, "D15S1"},
    {75, "D24S8"},
    {77, "D24X8"},
    {77, "D24"},
    {79, "D24X4S4"},
    {80, "D16"},
    {81, "L16"},
    {82, "D32F_LOCKABLE"},
    {83, "D24FS8"},
    {100, "VERTEXDATA"},
    {101, "INDEX16"},
    {102, "INDEX32"},
    {fourCC("RGBG"), "R8G8_B8G8"},
    {fourCC("GRGB"), "G8R8_G8B8"},
    {110, "Q16W16V16U16"},
    {fourCC("MET1"), "MULTI2_ARGB8"},
    {111, "R16F"},
    {112, "G16R16F"},
    {113, "A16B16G16R16F"},
    {114, "R32F"},
    {115, "G32R32F"},
    {116, "A32B32G32R32F"},
    {117, "CxV8U8"},
    {0, "UNKNOWN"},
    {0, nullptr},
};

}  // namespace

// The comparison is case-sensitive. A result of -1 covers a null name, an unknown one and the
// entry <Invalid>, while NONE and UNKNOWN both give 0.
int LookupImageFormat(const char* name)
{
    if (!name)
        return -1;
    // The entry with a null name ends the search, so it must stay last: names added after it would
    // never be found.
    for (const FormatName* f = formatNames; f->name; ++f)
        if (std::strcmp(f->name, name) == 0)
            return f->code;
    return -1;
}
