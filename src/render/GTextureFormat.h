#pragma once
// The texture-format records of the render state: a DirectDraw pixel-format description, which
// format queries answer in, and the texture statistics a render state may gather.

#include <cstdint>

// DirectDraw's layout: size, flags, FourCC code, bit count, then the red, green, blue and alpha
// masks, each 32 bits.
struct _DDPIXELFORMAT {
    enum Flags : uint32_t { rgb = 0x40 };
    uint32_t size = sizeof(_DDPIXELFORMAT);
    uint32_t flags = 0;
    uint32_t fourCC = 0;
    uint32_t rgbBitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// What a render state counts of its textures; the OpenGL render state counts nothing.
struct GTextureStats {
    int32_t textures = 0;
    int64_t bytes = 0;
};
