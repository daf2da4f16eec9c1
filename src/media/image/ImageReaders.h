#pragma once
// Image file readers: the dispatch by file-format code, JPEG and PNG over libjpeg and libpng
// (from a local file or a byte stream), binary PPM, and the sizing and layout rules applied
// after a read for the picture's consumer.

#include <cstdio>

#include "media/image/ImageRecord.h"
#include "resources/GFileFormat.h"

class IStream;
struct GImageReadOptions;

// Answer of ReadTextureImageOpt when no decoder knows the format.
constexpr int kImageNoDecoder = -100;

// Reads a local file by format code into a zeroed record, rows bottom first. A file whose
// leading bytes name another decodable format (JPEG, PNG, GIF) is read as that one.
int ReadImage(GFileFormat format, const char* path, const char* name, image_* record, bool flag);
// Reads, then brings the picture to the options' sizes and accepted formats. sourceWidth and
// sourceHeight receive the decoded size.
int ReadImage(GFileFormat format, const char* path, const GImageReadOptions* options,
              image_* record, int& sourceWidth, int& sourceHeight);
// The same for the content of a file held in memory (a data: URL's): the file readers read it
// as they read the file, by the same rules. name is what the messages call it.
int ReadImage(GFileFormat format, const void* bytes, size_t count, const char* name,
              const GImageReadOptions* options, image_* record, int& sourceWidth,
              int& sourceHeight);
// Reads for texture use: sizing bit 0 power of two, bit 1 square, bit 3 filtered. A maximum
// below 1 means no maximum. kImageNoDecoder when no decoder knows the format.
int ReadTextureImageOpt(GFileFormat format, const char* path, image_* record, int minWidth,
                        int minHeight, int maxWidth, int maxHeight, int flags, int sizing);
// Brings a decoded picture to the options and the accepted-format set at upload.
int CheckImage(const GImageReadOptions* options, int flags, bool mipmapped, image_* record);

// The largest sides a picture's consumer can use (the device's texture size limit); 0 for no
// limit. A JPEG beyond them both ways is decoded at the smallest of 1/2, 1/4 and 1/8 of its size
// that still covers them, with one line on the standard error stream.
struct GImageSizeLimit {
    int width = 0;
    int height = 0;
};

// Every JPEG decode holds its decoder buffers and pixels within the decode budget
// (GImageDecodeBudget) and is refused with a message (-2) when they alone exceed it; name is
// what the messages call the picture.
//
// JPEG from an open file: 1, -6 without a file, -5 on a decoder error, or an allocation error.
int jpeg_read_file(image_* record, FILE* file, const char* name = nullptr,
                   GImageSizeLimit limit = {});
// JPEG from a stream: 0, -5 on a decoder error, or an allocation error.
int ReadJpeg(IStream* stream, image_& record, GImageSizeLimit limit = {});
// PNG from a file: 0, -6, -5 on a decoder error or an unusable layout, -2.
int png_read(const char* path, image_* record);
// PNG from an open file, read from its position (the file stays open): as png_read.
int png_read(FILE* file, image_* record);
// PNG from a stream: as png_read.
int ReadPng(IStream* stream, image_& record);
// Binary PPM (P6), rows top first: 1, -6, -5, -7 or an allocation error.
int ppm_read(image_* record, const char* path);
// The same from an open file, read from its position (the file stays open); name is what the
// messages call it.
int ppm_read(image_* record, FILE* file, const char* name);
