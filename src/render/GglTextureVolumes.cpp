// The OpenGL texture object's cube-map and volume definitions: pictures given as RGBA pixels,
// uploaded on their own targets with clamped edges and linear filtering.

#include "media/image/ImageRecord.h"
#include "render/GPixelStoreScope.h"
#include "render/GglTexture.h"

// Shared first half of SetCubeMap and SetVolume: it drops what an earlier source left in the
// object, then binds and enables it on the current unit. The callers set kind, size and upload
// format themselves.
void GglRenderState::GglTexture::BindOn(GglRenderState& rs, GLenum wanted, int flags)
{
    path = "";
    url = "";
    sourceFormat = 0;
    set(failed, false);
    set(subTexture, false);
    set(flipped, false);
    set(mipmapped, false);
    loadFlags = flags;
    // A GL name keeps the target it was first bound to.
    if (name && target != wanted)
        Release(rs);
    // GL never hands out the name 0, so 0 marks an object that has no GL texture yet.
    if (!name) {
        rs.glGenTextures(1, &name);
        renderState = &rs;
    }
    target = wanted;
    const unsigned unit = rs.CurrentUnit();
    // In fixed-function GL an enabled cube map takes precedence over a 3D texture, and that over a
    // 2D one, so a target left enabled could hide the new one.
    if (rs.texturing[unit] && rs.textureTarget[unit] != target)
        rs.Enable(rs.textureTarget[unit], false);
    rs.glBindTexture(target, name);
    set(boundSinceSweep, true);
    rs.Enable(target, true);
    rs.texturing[unit] = true;
    rs.boundTexture[unit] = this;
    rs.textureTarget[unit] = target;
    // GL's default minifying filter expects mipmaps. Only level 0 is uploaded here, so with that
    // default the texture would be incomplete and not be applied.
    rs.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    rs.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    rs.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    rs.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    rs.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
}

// Each face holds size * size * 4 bytes, in the order +X, -X, +Y, -Y, +Z, -Z. All arguments are
// checked before BindOn touches any binding.
bool GglRenderState::GglTexture::SetCubeMap(GglRenderState& rs, const unsigned char* const faces[6],
                                            int size, int flags)
{
    const int limit = rs.maxCubeMapTextureSize > 0 ? rs.maxCubeMapTextureSize
                                                   : rs.textureParameters.deviceMaxWidth;
    if (!rs.hasCubeMap || size <= 0 || size > limit || !faces)
        return Fail(rs);
    for (int i = 0; i < 6; ++i)
        if (!faces[i])
            return Fail(rs);
    BindOn(rs, GL_TEXTURE_CUBE_MAP, flags);
    kind = kindCubeMap;
    // Reads away an error recorded earlier, so that the check after the upload does not blame this
    // texture for it.
    rs.glGetError();
    {
        GPixelStoreScope store(rs);
        store.SetUnpackAlignment(1);
        // The six face targets are consecutive constants, so adding i reaches each one.
        for (int i = 0; i < 6; ++i)
            rs.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i), 0, GL_RGBA8, size, size, 0,
                            GL_RGBA, GL_UNSIGNED_BYTE, faces[i]);
    }
    // GL keeps an error until it is read, so one check covers all six uploads.
    if (rs.glGetError() != GL_NO_ERROR)
        return Fail(rs);
    width = height = imageWidth = imageHeight = int16_t(size);
    bytesPerPixel = 4;
    uploadFormat = int16_t(kFmtRGBA);
    set(hasAlpha, false);
    set(gray, false);
    rs.SetCubeMapTexGen(rs.CurrentUnit(), true);
    return true;
}

// The slices follow one another in rgba without gaps: 64 x 64 x 32 needs 524288 bytes.
bool GglRenderState::GglTexture::SetVolume(GglRenderState& rs, int w, int h, int depth,
                                           const unsigned char* rgba, int flags)
{
    // Unlike the cube-map limit this has no fallback: a limit of 0 refuses every volume.
    const int limit = rs.max3DTextureSize;
    if (!rs.hasTexture3D || !rs.glTexImage3D || !rgba || w <= 0 || h <= 0 || depth <= 0 ||
        w > limit || h > limit || depth > limit)
        return Fail(rs);
    BindOn(rs, GL_TEXTURE_3D, flags);
    kind = kindVolume;
    rs.glGetError();
    {
        GPixelStoreScope store(rs);
        store.SetUnpackAlignment(1);
        rs.glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, w, h, depth, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        rgba);
    }
    if (rs.glGetError() != GL_NO_ERROR)
        return Fail(rs);
    // The depth is not recorded, only the size of a slice.
    width = imageWidth = int16_t(w);
    height = imageHeight = int16_t(h);
    bytesPerPixel = 4;
    uploadFormat = int16_t(kFmtRGBA);
    set(hasAlpha, false);
    set(gray, false);
    // Switches off the coordinate generation that a cube map may have turned on for this unit.
    rs.SetCubeMapTexGen(rs.CurrentUnit(), false);
    return true;
}
