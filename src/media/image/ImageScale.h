#pragma once
// Resampling of image_ records and the choice of power-of-two texture sizes.

#include "media/image/ImageRecord.h"

// The threshold every caller passes unless its options hold another: power-of-two sides below
// it always round up.
constexpr int kDefaultPowerOfTwoThreshold = 128;

// Every function refuses a record with an empty side (-1) or without pixels (-10).
//
// Nearest-neighbour resampling into an allocated target of the same format. 0, or -3.
int image_scale_copy(image_* source, image_* target);
// Bilinear when the picture grows both ways, box averaging otherwise. 0, or -3.
int image_scale_copy_filtered(image_* source, image_* target);
// Rescales in place to exactly width x height: 1, or a negative code (record unchanged).
int image_scale(image_* record, int width, int height, bool filtered);
// Chooses the target size from the limits and rescales in place when it differs. Sets layout
// bit 1 with powerOfTwo and bit 2 with square. 0, -10 without pixels, or a negative code.
int image_scale_2power(image_* record, int minWidth, int minHeight, int maxWidth, int maxHeight,
                       bool powerOfTwo, bool square, bool filtered, int threshold);
// The power-of-two target size alone: 1 and the new size when it differs, else 0.
int get_image_2power(int& width, int& height, int minWidth, int minHeight, int maxWidth,
                     int maxHeight, bool square, int threshold);
