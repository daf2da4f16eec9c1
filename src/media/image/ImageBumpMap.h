#pragma once
// Bump maps: per-pixel slopes computed from a height map, in the Direct3D bump formats.

#include "media/image/ImageRecord.h"

// Computes slopes from the first byte of every source pixel (sourceStep bytes apart) into the
// target rows, written in format (60, 61, 62, 63, 64, 67, 110 or 200). False for another format.
bool CreateBumpMap(const unsigned char* heights, unsigned long sourcePitch, unsigned long width,
                   unsigned long height, unsigned long sourceStep, int format,
                   unsigned char* target, unsigned long targetPitch);

// Allocates target (format, source size) and fills it; format 60, 61, 62, 64 or 200, else -8.
int ConvertToBumpMap(image_& source, image_& target, int format);
// The same in place: the record's pixels are replaced on success.
int ConvertToBumpMap(image_& record, int format);
