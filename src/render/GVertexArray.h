#pragma once
// GVertexArray: interleaved vertex records in the Direct3D flexible-vertex layout, as
// RenderIndexedPrimitive reads them. The caller owns the data.

#include <cstdint>

struct GVertexArray {
    enum : uint32_t {
        POSITION = 0x002,
        NORMAL = 0x010,
        DIFFUSE = 0x040,
        SPECULAR = 0x080,
        TEXCOUNT_SHIFT = 8,
        TEXCOUNT_MASK = 0xF00,
    };

    // Number of texture-coordinate sets (bits 8 to 11).
    int TextureSets() const { return int((flags & TEXCOUNT_MASK) >> TEXCOUNT_SHIFT); }
    // Floats in texture-coordinate set k: size bits 1 mean 3, 2 mean 4, 0 and 3 mean 2.
    int TextureSetSize(int k) const
    {
        uint32_t bits = (flags >> (16 + 2 * k)) & 3u;
        return bits == 1 ? 3 : bits == 2 ? 4 : 2;
    }

    const void* data = nullptr;
    int32_t stride = 0;  // bytes from one record to the next
    uint32_t flags = 0;
    int32_t vertexCount = 0;
};
