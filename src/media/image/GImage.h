#pragma once
// GImage: a decoded picture with the size it had before any rescaling, the read options that
// apply to it, and the lock under which the decoding worker and the uploading GUI thread touch it.

#include <cstdint>
#include <mutex>

#include "media/image/ImageRecord.h"

class IStream;

struct GImageReadOptions {
    int32_t flags = -1;  // accepted formats: bit n for format code n
    int32_t deviceMaxWidth = 1024;
    int32_t deviceMaxHeight = 1024;
    int32_t maxWidth = 1024;
    int32_t maxHeight = 1024;
    int32_t minWidth = 1;
    int32_t minHeight = 1;
    int32_t threshold = 128;
    bool powerOfTwo = true;
    bool powerOfTwoForMipmaps = true;
    bool square = false;
    bool filtered = true;
    bool toDirect3D = false;  // relabel own codes as Direct3D codes after a read
};

class GImage {
public:
    GImage();
    ~GImage();
    GImage(const GImage&) = delete;
    GImage& operator=(const GImage&) = delete;

    // Decode a stream into the record (released first); the readers' status codes.
    int ReadJpeg(IStream* stream);
    int ReadPng(IStream* stream);
    // Releases the pixels and colour maps.
    void Free();

    image_ image;
    int32_t sourceWidth = -1;
    int32_t sourceHeight = -1;
    const GImageReadOptions* options = nullptr;
    // Guards the pixels between the decoding worker and the GUI thread. Recursive: a texture
    // definition holds it across the upload and the drop of the picture, which take it again.
    std::recursive_mutex mutex;
};
