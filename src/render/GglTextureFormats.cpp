// The mapping from surface-format codes (Direct3D 9 numbers and the image library's own codes)
// to the pixel format, internal format and component type of OpenGL uploads.

#include "render/GglRenderState.h"

namespace {

// Zero equals none of the GL constants used in the tables, so one marker serves both the
// compressedFormat and the type column.
constexpr GLenum kPreset = 0;  // the caller's preset type (or internal format) stays

// The alpha flag is kept apart from pixelFormat because the two can differ: code 22 is read as
// four-component GL_BGRA data but reports no alpha, as its fourth byte is only padding.
struct SurfaceFormat {
    int code;
    GLenum pixelFormat;
    GLint internalFormat;
    GLint compressedFormat;  // kPreset: the same as internalFormat
    // With kPreset the caller's variable is not written, so it must hold a valid component type
    // before the call.
    GLenum type;
    bool alpha;
};

// The table is searched from the top and the first matching code wins, so a code belongs in one
// row only; the order of rows has no other meaning. The _REV types put the first component in the
// lowest bits: GL_BGR with GL_UNSIGNED_SHORT_5_6_5_REV, code 23, reads blue from bits 0-4, green
// from 5-10 and red from 11-15.
const SurfaceFormat kSurfaceFormats[] = {
    {2, GL_LUMINANCE, GL_LUMINANCE, GL_COMPRESSED_LUMINANCE_ARB, kPreset, false},
    {4, GL_COLOR_INDEX, GL_COLOR_INDEX8_EXT, kPreset, kPreset, false},
    {41, GL_COLOR_INDEX, GL_COLOR_INDEX8_EXT, kPreset, kPreset, false},
    {8, GL_RGB, GL_RGB, GL_COMPRESSED_RGB_ARB, kPreset, false},
    {10, GL_RGBA, GL_RGBA, GL_COMPRESSED_RGBA_ARB, kPreset, true},
    {13, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_COMPRESSED_LUMINANCE_ALPHA_ARB, kPreset, true},
    {14, GL_BGR, GL_RGB, GL_COMPRESSED_RGB_ARB, kPreset, false},
    {15, GL_BGRA, GL_RGBA8, GL_COMPRESSED_RGBA_ARB, GL_UNSIGNED_INT_8_8_8_8_REV, true},
    {21, GL_BGRA, GL_RGBA8, GL_COMPRESSED_RGBA_ARB, GL_UNSIGNED_INT_8_8_8_8_REV, true},
    {16, GL_BGRA, GL_RGB8, GL_COMPRESSED_RGBA_ARB, GL_UNSIGNED_INT_8_8_8_8_REV, false},
    {22, GL_BGRA, GL_RGB8, GL_COMPRESSED_RGBA_ARB, GL_UNSIGNED_INT_8_8_8_8_REV, false},
    {20, GL_BGR, GL_RGB8, kPreset, GL_UNSIGNED_BYTE, false},
    {23, GL_BGR, GL_RGB5, kPreset, GL_UNSIGNED_SHORT_5_6_5_REV, false},
    {25, GL_BGRA, GL_RGB5_A1, kPreset, GL_UNSIGNED_SHORT_1_5_5_5_REV, true},
    {26, GL_BGRA, GL_RGBA4, kPreset, GL_UNSIGNED_SHORT_4_4_4_4_REV, true},
    {27, GL_BGR, GL_R3_G3_B2, kPreset, GL_UNSIGNED_BYTE_2_3_3_REV, false},
    {28, GL_ALPHA, GL_ALPHA8, GL_COMPRESSED_ALPHA_ARB, GL_UNSIGNED_BYTE, true},
    {31, GL_RGBA, GL_RGB10_A2, kPreset, GL_UNSIGNED_INT_10_10_10_2, true},
    {32, GL_RGBA, GL_RGBA8, kPreset, GL_UNSIGNED_BYTE, true},
    {33, GL_RGBA, GL_RGB8, kPreset, GL_UNSIGNED_INT_8_8_8_8, false},
    {35, GL_BGRA, GL_RGB10_A2, kPreset, GL_UNSIGNED_INT_10_10_10_2, true},
    {36, GL_RGBA, GL_RGBA16, kPreset, GL_UNSIGNED_SHORT, true},
    {50, GL_LUMINANCE, GL_LUMINANCE8, kPreset, GL_UNSIGNED_BYTE, false},
    {51, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, kPreset, GL_UNSIGNED_BYTE, true},
    {60, GL_DSDT_NV, GL_DSDT8_NV, kPreset, GL_BYTE, false},
    {62, GL_DSDT_MAG_NV, GL_DSDT8_MAG8_INTENSITY8_NV, kPreset, kPreset, false},
    {63, GL_DSDT_MAG_NV, GL_DSDT8_MAG8_INTENSITY8_NV, kPreset, kPreset, false},
    {64, GL_DSDT_NV, GL_DSDT_NV, kPreset, GL_SHORT, false},
    {71, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32, kPreset, GL_UNSIGNED_INT, false},
    {75, GL_DEPTH_STENCIL_NV, GL_DEPTH_STENCIL_NV, kPreset, GL_UNSIGNED_INT_24_8_NV, false},
    {79, GL_DEPTH_STENCIL_NV, GL_DEPTH_STENCIL_NV, kPreset, GL_UNSIGNED_INT_24_8_NV, false},
    {77, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT24, kPreset, GL_UNSIGNED_INT, false},
    {80, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT16, kPreset, GL_UNSIGNED_SHORT, false},
    {81, GL_LUMINANCE, GL_LUMINANCE16, kPreset, GL_UNSIGNED_SHORT, false},
    {111, GL_LUMINANCE, GL_LUMINANCE16F_ARB, kPreset, GL_HALF_FLOAT_ARB, false},
    {113, GL_RGBA, GL_RGBA16F_ARB, kPreset, GL_HALF_FLOAT_ARB, true},
    {114, GL_LUMINANCE, GL_LUMINANCE32F_ARB, kPreset, GL_FLOAT, false},
    {116, GL_RGBA, GL_RGBA32F_ARB, kPreset, GL_FLOAT, true},
    {200, GL_DSDT_NV, GL_DSDT8_NV, kPreset, GL_FLOAT, false},
};

// Block-compressed FourCC formats: the one constant is pixel format, internal format and type.
const struct {
    // DXT2 shares its constant with DXT3, and DXT4 with DXT5, because the block layouts are the
    // same; the premultiplied alpha of DXT2 and DXT4 is not passed on to the caller.
    int code;
    GLenum format;
} kCompressedFormats[] = {
    {int(MakeFourCC('D', 'X', 'T', '1')), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    {int(MakeFourCC('D', 'X', 'T', '2')), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {int(MakeFourCC('D', 'X', 'T', '3')), GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {int(MakeFourCC('D', 'X', 'T', '4')), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    {int(MakeFourCC('D', 'X', 'T', '5')), GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
    {int(MakeFourCC('A', 'T', 'I', '1')), GL_COMPRESSED_LUMINANCE_LATC1_EXT},
    {int(MakeFourCC('A', 'T', 'I', '2')), GL_COMPRESSED_LUMINANCE_ALPHA_LATC2_EXT},
};

}  // namespace

// Looks the code up in kSurfaceFormats, then in kCompressedFormats. Code 21 gives GL_BGRA,
// GL_RGBA8 and GL_UNSIGNED_INT_8_8_8_8_REV; with compress set, only the internal format changes,
// to GL_COMPRESSED_RGBA_ARB.
bool GglRenderState::MapSurfaceFormat(const GglRenderState& state, int format, bool compress,
                                      GLenum& pixelFormat, GLint& internalFormat, GLenum& type,
                                      bool& hasAlpha)
{
    // Cleared first so that an unknown code leaves a defined value; only a matching row of
    // kSurfaceFormats can set it.
    hasAlpha = false;
    for (const auto& f : kSurfaceFormats) {
        if (f.code != format)
            continue;
        pixelFormat = f.pixelFormat;
        internalFormat = f.internalFormat;
        // RGB data may be stored in 16 bits, unless the driver compresses it.
        if ((format == 8 || format == 14) && state.texture16Bit)
            internalFormat = GL_RGB5;
        // This comes after the 16-bit choice so that compression wins: code 8 with both options on
        // goes from GL_RGB to GL_RGB5 and ends as GL_COMPRESSED_RGB_ARB.
        if (compress && f.compressedFormat != kPreset)
            internalFormat = f.compressedFormat;
        if (f.type != kPreset)
            type = f.type;
        hasAlpha = f.alpha;
        return true;
    }
    // The compress and texture16Bit options have no effect here, since the data already arrives as
    // compressed blocks.
    for (const auto& f : kCompressedFormats) {
        if (f.code != format)
            continue;
        // These values do not suit glTexImage2D, which accepts no compressed constant as pixel
        // format or type; block data goes through the glCompressedTexImage calls, which need only
        // the internal format.
        pixelFormat = f.format;
        internalFormat = GLint(f.format);
        type = f.format;
        return true;
    }
    // For an unknown code pixelFormat, internalFormat and type keep what the caller put there.
    return false;
}
