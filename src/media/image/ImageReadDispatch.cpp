// The reader dispatch by file-format code and the sizing and layout rules after a read.

#include <cstdio>

#include "base/ReadableFile.h"
#include "media/image/GImage.h"
#include "media/image/GifReader.h"
#include "media/image/ImageDither.h"
#include "media/image/ImageReaders.h"
#include "media/image/ImageScale.h"
#include "media/image/TargaReader.h"

namespace {

inline bool accepts(int flags, int format)
{
    return format >= 0 && format < 32 && (flags & (1 << format)) != 0;
}

constexpr int kAcceptGray = 1 << kFmtGray;
constexpr int kAcceptMapped = 1 << kFmtMapped;
constexpr int kAcceptRGB = 1 << kFmtRGB;
constexpr int kAcceptRGBA = 1 << kFmtRGBA;

// Mapped accepted and RGB not: the consumer wants a palette.
inline bool wantsPalette(int flags)
{
    return (flags & kAcceptMapped) && !(flags & kAcceptRGB);
}

int toRgbOrPalette(image_* r, int flags)
{
    return wantsPalette(flags) ? image_convert_image_mapped8(r) : image_convert_to_rgb(r);
}

// The rules after ReadImage with options (and at upload through CheckImage).
int convertForConsumer(image_* r, int flags)
{
    switch (r->format) {
    case kFmtGray:
        if (accepts(flags, kFmtGray))
            return kImageOk;
        if (r->hasColorKey && (flags & kAcceptRGBA))
            return image_convert_to_rgba(r);
        return toRgbOrPalette(r, flags);
    case kFmtMapped:
        if (accepts(flags, kFmtMapped))
            return kImageOk;
        if (r->hasColorKey && (flags & kAcceptRGBA))
            return image_convert_to_rgba(r);
        return image_convert_to_rgb(r);
    case kFmtRGB:
        return wantsPalette(flags) ? image_convert_image_mapped8(r) : kImageOk;
    case kFmtRGBA:
        return accepts(flags, kFmtRGBA) ? kImageOk : image_convert_to_rgb(r);
    case kFmtGrayA:
        if (accepts(flags, kFmtGrayA))
            return kImageOk;
        if (flags & kAcceptRGBA)
            return image_convert_to_rgba(r);
        return toRgbOrPalette(r, flags);
    default:
        return kImageOk;
    }
}

// The texture read's own rules: no colour-key branch, and RGBA falls through to the RGB rule.
int convertForTexture(image_* r, int flags)
{
    switch (r->format) {
    case kFmtGray:
        return accepts(flags, kFmtGray) ? kImageOk : toRgbOrPalette(r, flags);
    case kFmtMapped:
        return accepts(flags, kFmtMapped) ? kImageOk : image_convert_to_rgb(r);
    case kFmtRGBA:
        if (accepts(flags, kFmtRGBA))
            return kImageOk;
        if (const int status = image_convert_to_rgb(r); status != kImageOk)
            return status;
        return convertForConsumer(r, flags);
    default:
        return convertForConsumer(r, flags);
    }
}

int flipOnSuccess(int status, image_* record)
{
    if (status >= 0 && record->pixels)
        image_vflip(record, nullptr);
    return status;
}

// The format the file's leading bytes announce when it is a decodable one other than the
// requested: pictures published under the wrong extension still decode. The file is read from
// its start again afterwards.
GFileFormat formatByContent(GFileFormat format, FILE* file)
{
    unsigned char bytes[8];
    const size_t n = std::fread(bytes, 1, sizeof bytes, file);
    std::rewind(file);
    const GFileFormat found = GetFileType(bytes, int(n));
    const bool decodable = found == kFormatJpeg || found == kFormatPng || found == kFormatGif;
    const bool sameFamily =
        found == format || (found == kFormatJpeg && format == kFormatStereoJpeg);
    return decodable && !sameFamily ? found : format;
}

// The reader by format code over an open file; name is what the messages call it, limit what
// the consumer can use of a JPEG.
int dispatchOpen(GFileFormat format, FILE* file, const char* name, image_* record,
                 GImageSizeLimit limit)
{
    switch (formatByContent(format, file)) {
    case kFormatJpeg:
    case kFormatStereoJpeg:
        return jpeg_read_file(record, file, name, limit);
    case kFormatGif:
        return flipOnSuccess(ReadGif(record, file), record);
    case kFormatTarga:
        return flipOnSuccess(targa_read(record, file, name), record);
    case kFormatPpm:
        return flipOnSuccess(ppm_read(record, file, name), record);
    case kFormatPng:
        return png_read(file, record);
    default:
        return kImageUnsupported;
    }
}

// What a reader answers for a file that cannot be opened.
int openFailure(GFileFormat format)
{
    switch (format) {
    case kFormatJpeg:
    case kFormatStereoJpeg:
    case kFormatGif:
    case kFormatPpm:
    case kFormatPng:
        return kImageCannotOpen;
    case kFormatTarga:
        return kImageFailed;
    default:
        return kImageUnsupported;
    }
}

// The reader by format code for a local file.
int dispatch(GFileFormat format, const char* path, image_* record, GImageSizeLimit limit)
{
    if (format == kFormatHtml)
        return kImageBadData;
    FILE* file = FopenReadableFile(path);
    if (!file)
        return openFailure(format);
    std::setvbuf(file, nullptr, _IOFBF, kImageFileBufferSize);
    const int status = dispatchOpen(format, file, path, record, limit);
    std::fclose(file);
    return status;
}

// The reader by format code for a file's content in memory, read through a memory file.
int dispatch(GFileFormat format, const void* bytes, size_t count, const char* name, image_* record,
             GImageSizeLimit limit)
{
    if (format == kFormatHtml)
        return kImageBadData;
    if (!bytes || count == 0)
        return openFailure(format);
    FILE* file = fmemopen(const_cast<void*>(bytes), count, "rb");
    if (!file)
        return openFailure(format);
    const int status = dispatchOpen(format, file, name, record, limit);
    std::fclose(file);
    return status;
}

GImageSizeLimit deviceLimit(const GImageReadOptions* options)
{
    return options ? GImageSizeLimit {options->deviceMaxWidth, options->deviceMaxHeight}
                   : GImageSizeLimit {};
}

// Brings a read picture to the options' sizes and accepted formats; the read's status when it
// failed or there are no options.
int finishRead(int status, const GImageReadOptions* options, image_* record, int& sourceWidth,
               int& sourceHeight)
{
    sourceWidth = record->width;
    sourceHeight = record->height;
    if (!options || status < 0)
        return status;
    const int scaled = image_scale_2power(
        record, options->minWidth, options->minHeight, options->maxWidth, options->maxHeight,
        options->powerOfTwo, options->square, options->filtered, options->threshold);
    if (scaled < 0)
        return scaled;
    return convertForConsumer(record, record->readFlags);
}

}  // namespace

int ReadImage(GFileFormat format, const char* path, const char*, image_* record, bool)
{
    return dispatch(format, path, record, {});
}

int ReadImage(GFileFormat format, const char* path, const GImageReadOptions* options,
              image_* record, int& sourceWidth, int& sourceHeight)
{
    if (options)
        record->readFlags = options->flags;
    const int status = dispatch(format, path, record, deviceLimit(options));
    return finishRead(status, options, record, sourceWidth, sourceHeight);
}

int ReadImage(GFileFormat format, const void* bytes, size_t count, const char* name,
              const GImageReadOptions* options, image_* record, int& sourceWidth, int& sourceHeight)
{
    if (options)
        record->readFlags = options->flags;
    const int status = dispatch(format, bytes, count, name, record, deviceLimit(options));
    return finishRead(status, options, record, sourceWidth, sourceHeight);
}

int ReadTextureImageOpt(GFileFormat format, const char* path, image_* record, int minWidth,
                        int minHeight, int maxWidth, int maxHeight, int flags, int sizing)
{
    record->readFlags = flags;
    // Nothing beyond the largest size asked for is kept.
    const int status = dispatch(format, path, record, {maxWidth, maxHeight});
    if (status == kImageUnsupported)
        return kImageNoDecoder;
    if (status < 0)
        return status;
    const int scaled =
        image_scale_2power(record, minWidth, minHeight, maxWidth, maxHeight, (sizing & 1) != 0,
                           (sizing & 2) != 0, (sizing & 8) != 0, kDefaultPowerOfTwoThreshold);
    if (scaled < 0)
        return scaled;
    return convertForTexture(record, flags);
}

int CheckImage(const GImageReadOptions* options, int flags, bool mipmapped, image_* record)
{
    int status = kImageOk;
    if (options) {
        const bool powerOfTwo = options->powerOfTwo || (mipmapped && options->powerOfTwoForMipmaps);
        status = image_scale_2power(record, options->minWidth, options->minHeight,
                                    options->maxWidth, options->maxHeight, powerOfTwo,
                                    options->square, options->filtered, options->threshold);
        if (status < 0)
            return status;
    }
    const bool gray = record->format == kFmtGray;
    if ((record->format == kFmtMapped && !(flags & kAcceptMapped)) ||
        (gray && !(flags & kAcceptGray))) {
        if (record->hasColorKey && (flags & kAcceptRGBA))
            return image_convert_to_rgba(record);
        return image_convert_to_rgb(record);
    }
    return status;
}
