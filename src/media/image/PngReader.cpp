// PNG decoding over libpng, from a stdio file or from a stream.
//
// libpng reports errors by longjmp to the setjmp in decode(); decode() and the callbacks hold
// only plain C data, and the row array is a malloc block reachable after the jump.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <png.h>

#include "base/ReadableFile.h"
#include "media/image/ImageReaders.h"
#include "resources/ComCompat.h"

namespace {

// The message is dropped here and control goes straight to the setjmp in decode(). libpng requires
// that an error handler does not return.
void user_error_fn(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void user_warning_fn(png_structp, png_const_charp) { }

// libpng gives this callback no way to return a short count, so a failed or partial read has to
// end in png_error, which does not return.
void stream_read_fn(png_structp png, png_bytep data, png_size_t length)
{
    IStream* stream = static_cast<IStream*>(png_get_io_ptr(png));
    ULONG got = 0;
    // The size is tested first because the cast to ULONG would otherwise cut a larger length
    // short. A read can also succeed with fewer bytes near the end of the stream, hence the test
    // of got.
    if (length > 0xFFFFFFFFu || FAILED(stream->Read(data, ULONG(length), &got)) || got != length)
        png_error(png, "Read Error!");
}

// Decodes into the record; 0, -5 or -2.
int decode(image_* record, FILE* file, IStream* stream)
{
    // A file gets the silent handlers above. A stream gets libpng's defaults, which print the
    // message before they jump.
    png_structp png = file
        ? png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, user_error_fn, user_warning_fn)
        : png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return kImageBadData;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return kImageBadData;
    }
    // This and status change after setjmp, so without volatile their values would be indeterminate
    // after the jump. Null is a valid argument to free, so a jump before the array exists is
    // harmless.
    png_bytep* volatile rows = nullptr;
    volatile int status = kImageBadData;
    // Errors from here on, libpng's or decode()'s own, land in this branch. A step that wants
    // another result than kImageBadData sets status before it jumps.
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return status;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, stream, stream_read_fn);
    png_read_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        record->isGray = 1;

    png_colorp palette = nullptr;
    int paletteSize = 0;
    // For a palette image the test stops at the colour type, so the call below is what fills
    // palette and paletteSize. Other colour types enter only when they carry a palette as well.
    if (colorType == PNG_COLOR_TYPE_PALETTE ||
        png_get_PLTE(png, info, &palette, &paletteSize) == PNG_INFO_PLTE) {
        png_get_PLTE(png, info, &palette, &paletteSize);
        if (image_alloc_cmap(record, paletteSize) != kImageOk) {
            status = kImageNoMemory;
            png_longjmp(png, 1);
        }
        bool gray = true;
        for (int i = 0; i < paletteSize; ++i) {
            image_set_cmap(record, i, palette[i].red, palette[i].green, palette[i].blue);
            gray =
                gray && palette[i].red == palette[i].green && palette[i].green == palette[i].blue;
        }
        if (gray)
            record->isGray = 1;
    }

    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_bytep alpha = nullptr;
        int transparentCount = 0;
        png_color_16p color = nullptr;
        png_get_tRNS(png, info, &alpha, &transparentCount, &color);
        // A palette image with one transparency entry stays mapped and gets a key. With three
        // entries, say, it is expanded and comes out as RGBA.
        if (colorType == PNG_COLOR_TYPE_PALETTE && transparentCount == 1) {
            // A single entry describes palette entry 0: a colour key rather than an alpha channel.
            record->hasColorKey = 1;
            record->colorKeyIndex = 0;
            if (record->colorMap)
                for (int c = 0; c < 3; ++c)
                    record->colorKey[c] = record->colorMap[c];
        } else {
            png_set_tRNS_to_alpha(png);
        }
    }
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Packing puts each 1, 2 or 4-bit sample in its own byte without changing its value, which is
    // right for palette indices. Gray samples must also be scaled, so that a 1-bit 1 becomes 255.
    if (bitDepth < 8) {
        png_set_packing(png);
        if (colorType == PNG_COLOR_TYPE_GRAY)
            png_set_expand_gray_1_2_4_to_8(png);
    }
    png_set_interlace_handling(png);
    // The conversions have to be requested before this call. After it, the getters describe the
    // converted rows instead of those in the file.
    png_read_update_info(png, info);

    ImageFormat format;
    switch (png_get_color_type(png, info)) {
    case PNG_COLOR_TYPE_GRAY:
        format = kFmtGray;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = kFmtRGB;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        format = kFmtMapped;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = kFmtGrayA;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = kFmtRGBA;
        break;
    default:
        png_longjmp(png, 1);
    }
    if (png_get_bit_depth(png, info) != 8)
        png_longjmp(png, 1);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    status = image_alloc(record, format, width, height);
    // libpng writes rowbytes bytes to each row, so the pitch must match exactly. A 5-pixel RGB row
    // takes 15 bytes, and a pitch of 16 would be refused.
    if (status != kImageOk || png_get_rowbytes(png, info) != size_t(record->pitch)) {
        if (status == kImageOk)
            status = kImageBadData;
        png_longjmp(png, 1);
    }
    // image_alloc left kImageOk here; unless it is reset, an error while reading the pixels would
    // be returned as success.
    status = kImageBadData;
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * size_t(height + 1)));
    if (!rows) {
        status = kImageNoMemory;
        png_longjmp(png, 1);
    }
    // Rows are stored bottom up: with height 3, the file's first row goes to pixels + 2 * pitch
    // and its last to pixels. The 64-bit product keeps large offsets from overflowing int.
    for (int i = 0; i < height; ++i)
        rows[i] = record->pixels + int64_t(height - 1 - i) * record->pitch;
    png_read_image(png, rows);
    std::free(rows);
    // png_read_end can still jump, and the branch at setjmp would then free the array a second
    // time.
    rows = nullptr;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return kImageOk;
}

}  // namespace

// A libpng error is caught inside decode(), which returns normally, so the file is closed after a
// failed decode too.
int png_read(const char* path, image_* record)
{
    FILE* file = FopenReadableFile(path);
    if (!file)
        return kImageCannotOpen;
    const int status = decode(record, file, nullptr);
    std::fclose(file);
    return status;
}

// Reading starts at the current position, and the file is left open for the caller.
int png_read(FILE* file, image_* record)
{
    if (!file)
        return kImageCannotOpen;
    return decode(record, file, nullptr);
}

// A null stream gives kImageBadData, where a null FILE gives kImageCannotOpen.
int ReadPng(IStream* stream, image_& record)
{
    if (!stream)
        return kImageBadData;
    return decode(&record, nullptr, stream);
}
