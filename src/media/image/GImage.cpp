// GImage: a decoded picture and its lock.

#include "media/image/GImage.h"

#include "media/image/ImageReaders.h"

// Keeps one picture record and its lock together: each read takes the mutex, releases the old
// pixels, hands the zeroed record to the free reader function of the same name and returns that
// reader's status.
GImage::GImage()
{
    image_zero(&image);
}

GImage::~GImage()
{
    image_free_all(&image);
}

void GImage::Free()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    image_free_all(&image);
    image_zero(&image);
}

int GImage::ReadJpeg(IStream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    image_free_all(&image);
    image_zero(&image);
    const int status =
        ::ReadJpeg(stream, image,
                   options ? GImageSizeLimit {options->deviceMaxWidth, options->deviceMaxHeight}
                           : GImageSizeLimit {});
    // Set whatever the status, so the earlier picture's size does not outlive its pixels.
    sourceWidth = image.width;
    sourceHeight = image.height;
    return status;
}

int GImage::ReadPng(IStream* stream)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    image_free_all(&image);
    image_zero(&image);
    const int status = ::ReadPng(stream, image);
    sourceWidth = image.width;
    sourceHeight = image.height;
    return status;
}
