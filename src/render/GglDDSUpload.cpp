// Uploading DDS pictures (base level and mipmaps, cube faces, volumes) to OpenGL: the decoder
// lives with the image codecs below the render library, the OpenGL calls here.

#include "media/image/DDSImage.h"
#include "render/GOpenGLCalls.h"

namespace nv_dds {

bool CDDSImage::upload_texture2D(GOpenGLCalls& gl, int imageIndex, unsigned target)
{
    if (imageIndex < 0 || imageIndex >= int(images.size()))
        return false;
    const CTexture& image = images[size_t(imageIndex)];
    for (size_t level = 0; level <= image.mipmaps.size(); ++level) {
        const CSurface& s = level == 0 ? image : image.mipmaps[level - 1];
        if (compressed) {
            if (!gl.glCompressedTexImage2D)
                return false;
            gl.glCompressedTexImage2D(target, GLint(level), format, s.width, s.height, 0,
                                      GLsizei(s.size), s.pixels.data());
        } else {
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
    for (size_t level = 0; level <= image.mipmaps.size(); ++level) {
        const CSurface& s = level == 0 ? image : image.mipmaps[level - 1];
        if (compressed) {
            if (!gl.glCompressedTexImage3D)
                return false;
            gl.glCompressedTexImage3D(GL_TEXTURE_3D, GLint(level), format, s.width, s.height,
                                      s.depth, 0, GLsizei(s.size), s.pixels.data());
        } else {
            if (!gl.glTexImage3D)
                return false;
            gl.glTexImage3D(GL_TEXTURE_3D, GLint(level), components, s.width, s.height, s.depth, 0,
                            format, GL_UNSIGNED_BYTE, s.pixels.data());
        }
    }
    return true;
}

}  // namespace nv_dds
