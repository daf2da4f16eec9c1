/*
 * Defines OpenGL textures from surface pixels, image records or image files, and answers how their
 * coordinates must be scaled. Each definition gets a GL name, binds it on the current unit,
 * settles format and mip-maps, uploads through glSetTexture or the DDS loader, and sets its
 * filters last. The render state's per-unit tables of bound texture and target are kept in step
 * with OpenGL, on release too. Flags travel by value or reference through the steps, which add or
 * remove bits that steer the upload. Most failures end in Fail, which deletes the name and marks
 * the object.
 */
#include "render/GglTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "media/image/DDSImage.h"
#include "media/image/GImage.h"
#include "media/image/ImageReaders.h"
#include "render/GPixelStoreScope.h"

namespace {

constexpr int kFormatDdsFile = 38;  // file format code of DDS files
constexpr GLenum kRectangleTarget = GL_TEXTURE_RECTANGLE_ARB;

// Tells only how texels within one level are filtered: GL_NEAREST_MIPMAP_LINEAR blends between
// levels but counts as nearest.
bool IsLinear(GLenum filter)
{
    return filter == GL_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST ||
        filter == GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

// ---- Flags and shared steps ----

bool GglRenderState::GglTexture::WantsMipmaps(const GglRenderState& rs, int flags) const
{
    const glTextureParameters& p = rs.textureParameters;
    // GL_NEAREST and GL_LINEAR have lower values than the four mip-mapping filters, so a greater
    // value means that the filter needs mip-maps.
    return !(flags & loadNoMipmap) && !p.noMipmap && (p.minFilter > GL_LINEAR || p.forceMipmap);
}

// Does not ask whether mip-maps are wanted; callers test that first. When this is false,
// glSetTexture builds the levels.
bool GglRenderState::GglTexture::DriverMakesMipmaps(const GglRenderState& rs, int flags) const
{
    return !(flags & loadNoAutoMipmap) && rs.hasGenerateMipmap && rs.autoMipMap;
}

bool GglRenderState::GglTexture::Compresses(const GglRenderState& rs, int flags) const
{
    return rs.compressedTextures && !(flags & loadAnimated) && rs.hasTextureCompression;
}

void GglRenderState::GglTexture::NewName(GglRenderState& rs, int& flags)
{
    target = GL_TEXTURE_2D;
    rs.glGenTextures(1, &name);
    renderState = &rs;
    // A new name has no storage yet. The flag goes back through the reference and makes
    // glSetTexture allocate before it writes a sub-texture.
    flags |= loadAllocate;
}

// Must run before any upload or glTexParameteri call, because those act on the bound texture. The
// flags come by reference since a new name adds loadAllocate, and a rectangle adds loadKeepSize.
void GglRenderState::GglTexture::CommonSetup(GglRenderState& rs, int& flags, bool mayBeRectangle)
{
    path = "";
    url = "";
    sourceFormat = 0;
    set(failed, false);
    // Recorded before the bits added below, so loadFlags holds what the caller asked for.
    loadFlags = flags;
    // A name made for a cube map or a volume cannot take a plane picture.
    if (name && target != GL_TEXTURE_2D && target != kRectangleTarget)
        Release(rs);
    // The target is chosen only together with a new name, since the first bind fixes a name's
    // target for its lifetime. A reused name keeps its target and its storage.
    if (!name) {
        kind = kindPlain;
        target = GL_TEXTURE_2D;
        if (mayBeRectangle && (flags & loadSubTexture) &&
            (rs.hasTextureRectangleARB || rs.hasTextureRectangleNV)) {
            target = kRectangleTarget;
            kind = kindRectangle;
            // Rectangle textures need no power-of-two sides, so glSetTexture is told to keep the
            // size.
            flags |= loadKeepSize;
        }
        // NewName resets target to GL_TEXTURE_2D, so the choice is saved and put back.
        const GLenum chosen = target;
        NewName(rs, flags);
        target = chosen;
    }
    const unsigned unit = rs.CurrentUnit();
    // With two targets enabled on one unit, fixed-function OpenGL picks by its own precedence (a
    // cube map wins over a 2D texture), so the old target is switched off first.
    if (rs.texturing[unit] && rs.textureTarget[unit] != target)
        rs.Enable(rs.textureTarget[unit], false);
    rs.glBindTexture(target, name);
    set(boundSinceSweep, true);
    rs.Enable(target, true);
    rs.texturing[unit] = true;
    rs.ApplyTextureParameters(GL_TEXTURE_2D);
    rs.boundTexture[unit] = this;
    rs.textureTarget[unit] = target;
}

// Runs after the upload, once the mipmapped flag is final.
void GglRenderState::GglTexture::SetOwnFilters(GglRenderState& rs)
{
    const glTextureParameters& p = rs.textureParameters;
    GLenum minFilter = p.minFilter, magFilter = p.magFilter;
    // A mip-mapping filter on a texture with only one level leaves it incomplete, and it would not
    // be sampled. So GL_LINEAR_MIPMAP_NEAREST becomes GL_LINEAR, and GL_NEAREST_MIPMAP_LINEAR
    // becomes GL_NEAREST.
    if (!has(mipmapped)) {
        minFilter = IsLinear(p.minFilter) ? GL_LINEAR : GL_NEAREST;
        magFilter = IsLinear(p.magFilter) ? GL_LINEAR : GL_NEAREST;
    }
    rs.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    rs.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(magFilter));
}

bool GglRenderState::GglTexture::Fail(GglRenderState& rs)
{
    // Release comes first and clears the name, so Ok() is false too. Path, url and size fields
    // keep what was already written.
    Release(rs);
    set(failed, true);
    return false;
}

// ---- Release and texture coordinates ----

void GglRenderState::GglTexture::Release(GglRenderState& rs)
{
    if (name) {
        rs.glDeleteTextures(1, &name);
        set(countedForRelease, false);
    }
    name = 0;
    // OpenGL may hand out a deleted name again, and the render state must not take this object as
    // still bound, so it is removed from every unit.
    for (GTexture*& bound : rs.boundTexture)
        if (bound == this)
            bound = nullptr;
}

// For callers without a render state at hand: it uses the one that made the name. A second call
// finds name 0 and does nothing. Always answers 0.
int GglRenderState::GglTexture::Release()
{
    if (name && renderState) {
        renderState->glDeleteTextures(1, &name);
        for (GTexture*& bound : renderState->boundTexture)
            if (bound == this)
                bound = nullptr;
        set(countedForRelease, true);
        name = 0;
    }
    return 0;
}

void GglRenderState::GglTexture::GetSubtextureScale(float& sx, float& sy) const
{
    // Rectangle textures are addressed in texels rather than 0 to 1, so the scale is the size
    // itself.
    if (target == kRectangleTarget) {
        sx = width;
        sy = height;
        return;
    }
    GTexture::GetSubtextureScale(sx, sy);
}

// Answers whether scaling is needed; on false the scale is still set, to 1 on each axis.
bool GglRenderState::GglTexture::GetUVWScale(Point3<float>& scale) const
{
    if (target == kRectangleTarget) {
        scale = Point3<float>(width, height, 1);
        return true;
    }
    if (has(subTexture)) {
        float sx = 1, sy = 1;
        GTexture::GetSubtextureScale(sx, sy);
        scale = Point3<float>(sx, sy, 1);
        return true;
    }
    scale = Point3<float>(1, 1, 1);
    return false;
}

// Writes only the scale and offset entries, so the caller must pass a matrix whose other entries
// are already set, normally an identity. Always answers true.
bool GglRenderState::GglTexture::GetTextureMatrix(Matrix& m) const
{
    float flipOffset = 1;
    if (target == kRectangleTarget) {
        m.m[0][0] = width;
        m.m[1][1] = height;
        m.kind = MK_SCALE;
        flipOffset = height;
    } else if (has(subTexture)) {
        GTexture::GetSubtextureScale(m.m[0][0], m.m[1][1]);
        m.kind = MK_SCALE;
    }
    if (has(flipped)) {
        // Flipping maps v to offset - scale * v. For a rectangle 200 texels high, v = 0 gives 200
        // and v = 1 gives 0.
        m.m[3][1] = flipOffset;
        m.m[1][1] = -m.m[1][1];
        m.kind = MK_TRANSLATION | MK_SCALE;
    } else {
        m.m[3][1] = 0;
    }
    return true;
}

float GglRenderState::GglTexture::OnePixelShift() const
{
    // One texel is one whole unit in rectangle coordinates.
    if (target == kRectangleTarget)
        return 1.0f;
    return GTexture::OnePixelShift();
}

// ---- Definitions ----

bool GglRenderState::GglTexture::Set(GglRenderState& rs, int format, int w, int h, int bpp,
                                     unsigned char* pixels, const char*, int flags)
{
    // May add loadAllocate and loadKeepSize to flags, which glSetTexture reads below.
    CommonSetup(rs, flags, true);
    GLenum pixelFormat = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
    GLint internalFormat = bpp;
    bool alpha = false;
    const bool compress = Compresses(rs, flags);
    // Fills in the pixel format, internal format, type and alpha for this surface format; a format
    // it refuses fails the definition.
    if (!MapSurfaceFormat(rs, format, compress, pixelFormat, internalFormat, type, alpha))
        return Fail(rs);
    set(hasAlpha, alpha);
    set(gray, pixelFormat == GL_LUMINANCE || pixelFormat == GL_LUMINANCE_ALPHA);
    bytesPerPixel = uint8_t(std::clamp(bpp, 0, 255));
    // imageWidth keeps the size given by the caller, while width is replaced after the upload by
    // the size of the texture. Both are 16-bit, hence the clamp: 40000 is stored as 32767.
    imageWidth = width = int16_t(std::clamp(w, -1, 32767));
    imageHeight = height = int16_t(std::clamp(h, -1, 32767));
    uploadFormat = int16_t(format);
    bool mipmaps = WantsMipmaps(rs, flags);
    set(mipmapped, false);
    if (mipmaps && DriverMakesMipmaps(rs, flags)) {
        // Must be set before the upload, because the driver builds the levels when level 0 is
        // written.
        rs.glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
        set(mipmapped, true);
        // Keeps glSetTexture from building the levels a second time.
        mipmaps = false;
    }
    short outW = width, outH = height;
    if (!rs.glSetTexture(internalFormat, pixelFormat, type, w, h, bpp, pixels, flags, mipmaps,
                         rs.textureParameters.maxWidth, rs.textureParameters.maxHeight, outW, outH))
        return Fail(rs);
    if (mipmaps)
        set(mipmapped, true);
    // The size may differ from the one passed in, as glSetTexture can round it to powers of two.
    width = outW;
    height = outH;
    set(subTexture, (flags & loadSubTexture) != 0);
    set(alphaTestOnly, alpha && (flags & loadNoAlphaBlend));
    SetOwnFilters(rs);
    return true;
}

bool GglRenderState::GglTexture::Set(GglRenderState& rs, image_* image, int flags, bool)
{
    CommonSetup(rs, flags, false);
    if (!image || !image->pixels)
        return Fail(rs);
    if (flags & loadFlip) {
        // Flips in place, so the caller's image is changed. The flag is then cleared because the
        // rows are already turned.
        image_vflip(image, image);
        flags &= ~loadFlip;
    }
    set(gray, image->isGray != 0);
    const int accepted = rs.textureParameters.flags;
    bool keyed = false;
    // A paletted image with a colour key goes to RGBA when the render state takes RGBA but not
    // palettes, so that the key can live on as alpha. `keyed` later marks the texture for alpha
    // testing only.
    if (image->format == kFmtMapped && image->hasColorKey && !(accepted & (1 << kFmtMapped)) &&
        (accepted & (1 << kFmtRGBA))) {
        image_convert_to_rgba(image);
        keyed = true;
    }
    if (image->format == kFmtMapped && !(accepted & (1 << kFmtMapped)))
        image_convert_to_rgb(image);
    if (image->format == kFmtV8U8 || image->format == kFmtV16U16)
        ConvertImage(image, kFmtFloatBump);
    bool compress = Compresses(rs, flags);
    bool mipmaps = WantsMipmaps(rs, flags);
    // A sub-texture must keep its texels as they are, so one that fits goes up without compression
    // or mip-maps. One that is too large loses the flag and takes the ordinary scaling: with a
    // limit of 1024, 800x600 stays a sub-texture and 2048x600 does not.
    if (flags & loadSubTexture) {
        if (image->width <= rs.textureParameters.maxWidth &&
            image->height <= rs.textureParameters.maxHeight)
            compress = mipmaps = false;
        else
            flags &= ~loadSubTexture;
    }
    GLenum pixelFormat = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
    GLint internalFormat = image->bytesPerPixel;
    bool alpha = false;
    if (!MapSurfaceFormat(rs, image->format, compress, pixelFormat, internalFormat, type, alpha))
        return Fail(rs);
    set(hasAlpha, alpha);
    set(mipmapped, false);
    if (mipmaps && DriverMakesMipmaps(rs, flags)) {
        rs.glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
        set(mipmapped, true);
        mipmaps = false;
    }
    bytesPerPixel = uint8_t(std::clamp(image->bytesPerPixel, 0, 255));
    imageWidth = int16_t(std::clamp(image->width, -1, 32767));
    imageHeight = int16_t(std::clamp(image->height, -1, 32767));
    uploadFormat = int16_t(image->format);
    short outW = imageWidth, outH = imageHeight;
    if (image->bytesPerPixel > 0 &&
        !rs.glSetTexture(internalFormat, pixelFormat, type, image->width, image->height,
                         image->bytesPerPixel, image->pixels, flags, mipmaps,
                         rs.textureParameters.maxWidth, rs.textureParameters.maxHeight, outW, outH))
        return Fail(rs);
    if (mipmaps)
        set(mipmapped, true);
    width = outW;
    height = outH;
    set(subTexture, (flags & loadSubTexture) != 0);
    set(alphaTestOnly, keyed || (alpha && (flags & loadNoAlphaBlend)));
    SetOwnFilters(rs);
    return true;
}

// Expects the texture to be bound already, and answers plain false so that the caller can record
// the source before calling Fail. The alpha, alphaTest and isGray results go back by reference;
// the caller turns them into flags.
bool GglRenderState::GglTexture::LoadTextureSurf(int fileFormat, GglRenderState& rs, GImage* image,
                                                 int flags, int& alpha, int& alphaTest, int& isGray)
{
    bool mipmaps = WantsMipmaps(rs, flags);
    set(mipmapped, false);
    bool compress = Compresses(rs, flags);
    image_& record = image->image;
    {
        // The record can be converted or scaled in place by CheckImage, so this step holds the
        // picture's lock.
        std::lock_guard<std::recursive_mutex> lock(image->mutex);
        const bool fits = record.width <= rs.textureParameters.maxWidth &&
            record.height <= rs.textureParameters.maxHeight;
        if ((flags & loadSubTexture) && fits) {
            // A sub-texture that fits skips CheckImage and is uploaded with the size and format it
            // has.
            compress = mipmaps = false;
        } else {
            CheckImage(&rs.textureParameters, rs.textureParameters.flags, mipmaps, &record);
            flags &= ~loadSubTexture;
        }
    }
    if (!record.pixels)
        return false;
    isGray = record.isGray;
    alphaTest = record.hasColorKey;
    GLenum pixelFormat = GL_LUMINANCE, type = GL_UNSIGNED_BYTE;
    GLint internalFormat = record.bytesPerPixel;
    bool formatAlpha = false;
    if (!MapSurfaceFormat(rs, record.format, compress, pixelFormat, internalFormat, type,
                          formatAlpha))
        return false;
    alpha = formatAlpha;
    // Float bump data replaces the mapped formats: it goes up as signed ds/dt offset pairs in
    // floats, not as colours.
    if (record.format == kFmtFloatBump) {
        pixelFormat = GL_DSDT_NV;
        internalFormat = GL_DSDT_NV;
        type = GL_FLOAT;
    }
    if (mipmaps && DriverMakesMipmaps(rs, flags)) {
        rs.glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
        set(mipmapped, true);
        mipmaps = false;
    }
    short outW = width, outH = height;
    if (!rs.glSetTexture(internalFormat, pixelFormat, type, record.width, record.height,
                         record.bytesPerPixel, record.pixels, flags, mipmaps,
                         rs.textureParameters.maxWidth, rs.textureParameters.maxHeight, outW, outH))
        return false;
    if (mipmaps)
        set(mipmapped, true);
    width = outW;
    height = outH;
    bytesPerPixel = uint8_t(std::clamp(record.bytesPerPixel, 0, 255));
    uploadFormat = int16_t(fileFormat);
    set(subTexture, (flags & loadSubTexture) != 0);
    // With blending ruled out, a format with alpha is drawn by alpha test instead.
    if (formatAlpha && (flags & loadNoAlphaBlend))
        alphaTest = 1;
    return true;
}

bool GglRenderState::GglTexture::Set(GglRenderState& rs, const char* file, int fileFormat,
                                     const char* fileUrl, GImage* image, int flags)
{
    set(failed, false);
    loadFlags = flags;
    // Always starts on a fresh name, because the file may turn out to be a volume or cube map, and
    // an old name could not change its target.
    if (name)
        Release(rs);
    NewName(rs, flags);
    const unsigned unit = rs.CurrentUnit();
    int alpha = 0, alphaTest = 0, isGray = 0;
    bool ok = true;

    if (fileFormat == kFormatDdsFile) {
        nv_dds::CDDSImage dds;
        if (!file || !dds.load(file, true))
            return Fail(rs);
        width = imageWidth = int16_t(std::min(dds.get_width(), 32767));
        height = imageHeight = int16_t(std::min(dds.get_height(), 32767));
        bytesPerPixel = uint8_t(std::clamp(int(dds.components), 0, 255));
        isGray = dds.components < 3;
        alpha = dds.hasAlpha;
        // The driver makes mip-maps only when the file brings none of its own.
        const bool generate = dds.get_num_mipmaps() == 0 && !(flags & loadNoMipmap) &&
            !(flags & loadNoAutoMipmap) && rs.autoMipMap && rs.hasGenerateMipmap;
        set(mipmapped, dds.get_num_mipmaps() > 0 || generate);
        set(subTexture, false);
        set(flipped, false);
        if (dds.volume) {
            if (!rs.hasTexture3D)
                return Fail(rs);
            target = GL_TEXTURE_3D;
            kind = kindVolume;
        } else if (dds.cubemap) {
            if (!rs.hasCubeMap)
                return Fail(rs);
            target = GL_TEXTURE_CUBE_MAP;
            kind = kindCubeMap;
        } else {
            kind = kindPlain;
        }
        // The target must be settled before this bind, which ties the name to it.
        rs.glBindTexture(target, name);
        set(boundSinceSweep, true);
        if (generate)
            rs.glTexParameteri(target, GL_GENERATE_MIPMAP_SGIS, 1);
        if (dds.volume) {
            ok = dds.upload_texture3D(rs);
        } else if (dds.cubemap) {
            ok = dds.upload_textureCubemap(rs);
            rs.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            rs.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            rs.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        } else {
            ok = dds.upload_texture2D(rs, 0, GL_TEXTURE_2D);
        }
    } else {
        rs.glBindTexture(target, name);
        set(boundSinceSweep, true);
    }

    if (rs.texturing[unit] && rs.textureTarget[unit] != target)
        rs.Enable(rs.textureTarget[unit], false);
    // Follows the bind, as the parameters go to the texture bound on the target.
    rs.ApplyTextureParameters(target);
    rs.boundTexture[unit] = this;
    rs.textureTarget[unit] = target;

    if (ok && fileFormat != kFormatDdsFile) {
        if (image) {
            // The source size comes from the picture, apart from width and height, which follow
            // the uploaded record.
            imageWidth = int16_t(std::clamp(image->sourceWidth, -1, 32767));
            imageHeight = int16_t(std::clamp(image->sourceHeight, -1, 32767));
            ok = LoadTextureSurf(fileFormat, rs, image, flags, alpha, alphaTest, isGray);
        } else {
            // No decoded picture: the file is read here, on the rendering thread.
            auto read = std::make_unique<GImage>();
            int sourceW = -1, sourceH = -1;
            int status = kImageCannotOpen;
            {
                std::lock_guard<std::recursive_mutex> lock(read->mutex);
                // Reads under the picture's lock; a negative status counts as failure. The GImage
                // is freed at the end of this block, after LoadTextureSurf has uploaded its
                // pixels.
                if (file)
                    status = ReadImage(GFileFormat(fileFormat), file, &rs.textureParameters,
                                       &read->image, sourceW, sourceH);
                read->sourceWidth = sourceW;
                read->sourceHeight = sourceH;
            }
            ok = status >= 0;
            if (ok) {
                imageWidth = int16_t(std::clamp(sourceW, -1, 32767));
                imageHeight = int16_t(std::clamp(sourceH, -1, 32767));
                ok = LoadTextureSurf(fileFormat, rs, read.get(), flags, alpha, alphaTest, isGray);
            }
        }
    }
    // Written before ok is tested, so a texture whose upload failed still names its source.
    path = file ? file : "";
    url = fileUrl ? fileUrl : "";
    sourceFormat = fileFormat;
    set(hasAlpha, alpha != 0);
    set(alphaTestOnly, alphaTest != 0);
    set(gray, isGray != 0);
    set(countedForRelease, true);
    if (!ok)
        return Fail(rs);
    SetOwnFilters(rs);
    return true;
}

// ---- Upload ----

int GglRenderState::glSetTexture(GLint internalFormat, GLenum pixelFormat, GLenum type, int w,
                                 int h, int bpp, const unsigned char* pixels, int flags,
                                 int buildMipmaps, int maxWidth, int maxHeight, short& outWidth,
                                 short& outHeight)
{
    // An empty size answers 0 and leaves outWidth and outHeight as they were.
    if (w < 1 || h < 1)
        return 0;
    const bool sub = (flags & GTexture::loadSubTexture) != 0;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    // The lower bound of 1 keeps log2 defined should the query leave the limit at 0.
    int limitW = std::max(limit, 1), limitH = std::max(limit, 1);
    // The pixels come packed; the caller's alignments come back at every return.
    GPixelStoreScope packed(*this);
    packed.SetUnpackAlignment(1);
    packed.SetPackAlignment(1);
    // The configured maximum does not bind sub-textures; only the driver's limit does.
    if (!sub) {
        if (maxWidth > 0)
            limitW = std::min(limitW, maxWidth);
        if (maxHeight > 0)
            limitH = std::min(limitH, maxHeight);
    }
    const double eW = std::log2(double(std::min(limitW, w)));
    const double eH = std::log2(double(std::min(limitH, h)));
    // Rounds each side to the nearest power of two on a log scale: 300 gives 8.23, so exponent 8
    // and 256; 400 gives 8.64, so 9 and 512.
    int xW = int(eW + 0.5), xH = int(eH + 0.5);
    const int threshold = (flags & GTexture::loadThreshold512) ? 512
        : (flags & GTexture::loadThreshold256)                 ? 256
                                                               : 128;
    // The small tolerance stops rounding noise in log2 from doubling an exact power of two. An
    // exponent that was already rounded up stays.
    auto roundUp = [](double e, int rounded) {
        return e - rounded > 0.000009 ? rounded + 1 : rounded;
    };
    // Sides that would end below the threshold are rounded up, to save detail. With the default
    // 128, a side of 80 becomes 128 instead of 64; a side of 300 shrinks to 256, unless
    // loadThreshold512 lifts it to 512. Sub-textures always round up so that the image fits
    // inside.
    if (sub || ((1 << xW) < threshold && limitW >= threshold))
        xW = roundUp(eW, xW);
    if (sub || ((1 << xH) < threshold && limitH >= threshold))
        xH = roundUp(eH, xH);
    if (xW != xH && textureParameters.square)
        xW = xH = std::max(xW, xH);
    int targetW = w, targetH = h;
    // When powers of two are not required, or the size must be kept, the exponents are ignored and
    // the given size is used.
    if (textureParameters.powerOfTwo && !(flags & GTexture::loadKeepSize)) {
        targetW = 1 << std::clamp(xW, 0, 15);
        targetH = 1 << std::clamp(xH, 0, 15);
    }
    // The largest side, 1 << 15 = 32768, does not fit a short and is reported as 32767.
    outWidth = short(std::min(targetW, 32767));
    outHeight = short(std::min(targetH, 32767));

    if (sub) {
        // Storage is made only for a new name; a reused one keeps its storage and has its texels
        // overwritten. A 300x200 image rounded to 512x256 fills the corner at the origin, and the
        // rest stays unwritten.
        if (flags & GTexture::loadAllocate)
            glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, targetW, targetH, 0, pixelFormat, type,
                         nullptr);
        if (pixels)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, pixelFormat, type, pixels);
        return 1;
    }
    // gluBuild2DMipmaps scales the picture itself, so it takes the original size.
    if (buildMipmaps && pixels) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, bpp, w, h, pixelFormat, type, pixels);
        return 1;
    }
    // Frees the scaled copy on every return; it stays null when no scaling is needed.
    std::unique_ptr<unsigned char, decltype(&std::free)> copy(nullptr, &std::free);
    // Null pixels need no scaling: the call at the end then only allocates storage.
    if (pixels && (targetW != w || targetH != h)) {
        if (bpp > 4 || bpp < 1)
            return 0;
        // The product is taken in size_t, since 32768 * 32768 * 4 would overflow an int.
        copy.reset(static_cast<unsigned char*>(
            std::malloc(size_t(targetW) * size_t(targetH) * size_t(bpp))));
        if (!copy)
            return 0;
        gluScaleImage(pixelFormat, w, h, type, pixels, targetW, targetH, type, copy.get());
    }
    // OpenGL copies the pixels during this call, so the scaled copy may be freed right after it.
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, targetW, targetH, 0, pixelFormat, type,
                 copy ? copy.get() : pixels);
    return 1;
}
