#pragma once
// DirectDraw Surface files: S3TC/DXT compressed or uncompressed textures with their mipmap
// chains, as 2D textures, cube maps or volume textures, loaded as they are stored and handed to
// OpenGL level by level.

#include <cstdint>
#include <vector>

struct GOpenGLCalls;

namespace nv_dds {

// One picture level.
class CSurface {
public:
    CSurface() = default;
    CSurface(int width, int height, int depth, uint32_t size);
    virtual ~CSurface() = default;
    CSurface(const CSurface&) = default;
    CSurface& operator=(const CSurface&) = default;

    int32_t width = 0, height = 0, depth = 0;
    uint32_t size = 0;
    std::vector<unsigned char> pixels;
};

// One image: the base level and its mipmaps (level 1 first).
class CTexture : public CSurface {
public:
    CTexture() = default;
    CTexture(int width, int height, int depth, uint32_t size) : CSurface(width, height, depth, size)
    {
    }

    std::vector<CSurface> mipmaps;
};

class CDDSImage {
public:
    // Reads a file, flipping every level upside down when asked. False (and nothing kept) for a
    // file that cannot be opened, a wrong magic, a refused format, sizes beyond the caps or a
    // file shorter than its header announces.
    bool load(const char* path, bool flipImage);
    static constexpr int kCubeFaces = 6;

    // Hands image imageIndex (base and mipmaps) to OpenGL; false when the needed entry point is
    // missing. Defined with the render library, which owns the OpenGL calls.
    bool upload_texture2D(GOpenGLCalls& gl, int imageIndex, unsigned target);
    bool upload_textureCubemap(GOpenGLCalls& gl);
    bool upload_texture3D(GOpenGLCalls& gl);
    void clear();

    int get_width() const { return images.empty() ? 0 : images[0].width; }
    int get_height() const { return images.empty() ? 0 : images[0].height; }
    int get_depth() const { return images.empty() ? 0 : images[0].depth; }
    int get_num_mipmaps() const { return images.empty() ? 0 : int(images[0].mipmaps.size()); }

    // A level's byte size (one slice) by the format: 4x4 blocks or packed pixels.
    uint64_t size_of_level(int width, int height) const;
    // Turns one level upside down in place.
    void flip(CSurface& surface) const;

    unsigned format = 0;  // OpenGL pixel format
    int32_t components = 0;
    bool compressed = false;
    bool hasAlpha = false;
    bool cubemap = false;
    bool volume = false;
    bool valid = false;
    std::vector<CTexture> images;

    // Caps for sizes taken from headers.
    static constexpr uint64_t kMaxBytes = uint64_t(1) << 28;
    static constexpr int kMaxSide = 16384;
};

}  // namespace nv_dds
