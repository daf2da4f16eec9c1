#pragma once
// Dithering of true-colour pictures to the fixed 256-entry palette of 8 red, 8 green and
// 4 blue levels (Floyd-Steinberg with half the error to the right and half downward).

#include <cstdint>

#include "media/image/ImageRecord.h"

// The level and error tables of one dithering. Each call builds its own, so pictures may be
// dithered on several worker threads at once.
struct DitherTables {
    unsigned char level[4][8];  // red, green, blue, alpha levels
    int16_t down[4][256];       // error part left for the pixel below
    int16_t right[4][256];      // error part carried to the pixel on the right

    void InitColor();
    void InitFS2FastDither();
};

// Dithers a record in place to format 4 with the dither palette. 0, -2, -8 or a conversion's
// error.
int image_convert_image_mapped8(image_* record);

// Packed RGB rows (width * 3 bytes) to palette indices (width bytes per row).
void FS2FastDitherImage(const DitherTables& tables, const unsigned char* rgb, unsigned char* out,
                        int height, int width);
// Packed RGBA rows (width * 4 bytes); pixels whose diffused alpha is below half get
// transparentIndex.
void FS2FastDitherImageRGBA_8(const DitherTables& tables, const unsigned char* rgba,
                              unsigned char* out, int height, int width, int transparentIndex);
