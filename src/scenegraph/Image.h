#pragma once
// Image: an uncompressed block of pixels with 1 to 4 one-byte components each (1 grey, 2 grey and
// alpha, 3 red green blue, 4 red green blue alpha), stored row after row. It is the value of image
// fields and is also worked on directly by the script image object. Image operations take no lock;
// the field that holds one serialises access.
//
// A packed pixel is one 32-bit number whose low bytes hold the components, the first component
// in the most significant of them (red 255, green 128, blue 0 packs to 0xFF8000).

#include <cstdint>

struct Image {
    int32_t width;
    int32_t height;
    int32_t components;
    unsigned char* pixels;  // malloc block of width * height * components bytes, or null

    // No pixel block larger than this is ever allocated: image sizes come from files.
    static constexpr int64_t maxBytes = int64_t(1) << 28;

    // width * height * components in 64 bits; -1 when a factor is negative or the product exceeds
    // maxBytes.
    static int64_t ByteCount(int64_t width, int64_t height, int64_t components);

    // Packing of one pixel of n components (components beyond the fourth from the top are 0).
    static uint32_t Pack(const unsigned char* pixel, int n);
    static void Unpack(uint32_t packed, unsigned char* pixel, int n);

    // Nearest-neighbour scaling of a source block into a new block of this image. A negative new
    // width mirrors left to right, a negative new height flips top to bottom. sourcePitch 0 means
    // rows of sourceWidth * components bytes. source may be this image's own block.
    bool setScaled(int newWidth, int newHeight, int sourceWidth, int sourceHeight, int components,
                   const unsigned char* source, int sourcePitch);

    // Gives every pixel the alpha (0 to 1); grey and RGB images gain an alpha component.
    bool setAlpha(float alpha);
    // Colour-key transparency: pixels equal to the key (grey: its first component) get the alpha,
    // the others are opaque (images without alpha) or keep theirs.
    bool setAlpha(const float* keyColour, float alpha);

    // Multiplies every component by the other image's component at the same place (or by its grey
    // value when it has one component), as fractions of 255. Sizes must match.
    bool Multiply(Image& other);
    // As Multiply, with each product of component k also scaled by factors[k]; a one-component
    // other leaves pixels whose grey value is 0 unchanged.
    bool MultiplyMask(Image& other, const float* factors);

    // Frees the pixel block (width, height and components stay).
    void FreePixels();
};
