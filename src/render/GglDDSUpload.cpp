// Uploading DDS pictures (base level and mipmaps, cube faces, volumes) to OpenGL: the decoder
// lives with the image codecs below the render library, the OpenGL calls here.

#include <optional>

#include "media/image/DDSImage.h"
#include "render/GOpenGLCalls.h"
#include "render/GPixelStoreScope.h"

namespace nv_dds {

namespace {

// The unpack alignment that reads a level as it is stored: the base level of a plain picture
// has its rows padded to whole 4-byte words, every other level (mipmaps, cube faces, volume
// slices) is packed.
GLint rowAlignment(const CSurface& s, int components)
{
    const uint64_t row = uint64_t(components) * uint64_t(s.width);
    const uint64_t padded = (row + 3) & ~uint64_t(3);
    return padded != row && uint64_t(s.size) == padded * uint64_t(s.height) * uint64_t(s.depth) ? 4
                                                                                                : 1;
}

}  // namespace

bool CDDSImage::upload_texture2D(GOpenGLCalls& gl, int imageIndex, unsigned target)
{
    if (imageIndex < 0 || imageIndex >= int(images.size()))
        return false;
    const CTexture& image = images[size_t(imageIndex)];
    // Compressed levels have no rows to align.
    std::optional<GPixelStoreScope> alignment;
    if (!compressed)
        alignment.emplace(gl);
    for (size_t level = 0; level <= image.mipmaps.size(); ++level) {
        const CSurface& s = level == 0 ? image : image.mipmaps[level - 1];
        if (compressed) {
            if (!gl.glCompressedTexImage2D)
                return false;
            gl.glCompressedTexImage2D(target, GLint(level), format, s.width, s.height, 0,
                                      GLsizei(s.size), s.pixels.data());
        } else {
            alignment->SetUnpackAlignment(rowAlignment(s, components));
            gl.glTexImage2D(target, GLint(level), components, s.width, s.height, 0, format,
                            GL_UNSIGNED_BYTE, s.pixels.data());
        }
    }
    return true;
}

bool CDDSImage::upload_textureCubemap(GOpenGLCalls& gl)
{
    for (int face = 0; face < kCubeFaces; ++face)
        if (!upload_texture2D(gl, face, GL_TEXTURE_CUBE_MAP_POSITIVE_X + unsigned(face)))
            return false;
    return true;
}

bool CDDSImage::upload_texture3D(GOpenGLCalls& gl)
{
    if (images.empty())
        return false;
    const CTexture& image = images[0];
    if (compressed ? !gl.glCompressedTexImage3D : !gl.glTexImage3D)
        return false;
    // Compressed levels have no rows to align.
    std::optional<GPixelStoreScope> alignment;
    if (!compressed)
        alignment.emplace(gl);
    for (size_t level = 0; level <= image.mipmaps.size(); ++level) {
        const CSurface& s = level == 0 ? image : image.mipmaps[level - 1];
        if (compressed) {
            gl.glCompressedTexImage3D(GL_TEXTURE_3D, GLint(level), format, s.width, s.height,
                                      s.depth, 0, GLsizei(s.size), s.pixels.data());
        } else {
            alignment->SetUnpackAlignment(rowAlignment(s, components));
            gl.glTexImage3D(GL_TEXTURE_3D, GLint(level), components, s.width, s.height, s.depth, 0,
                            format, GL_UNSIGNED_BYTE, s.pixels.data());
        }
    }
    return true;
}

}  // namespace nv_dds
