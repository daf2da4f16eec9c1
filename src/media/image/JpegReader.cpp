// JPEG decoding over libjpeg, from a stdio file or from a stream.
//
// libjpeg reports fatal errors through an error exit that must not return: ours longjmps back to
// decode(). Everything between the setjmp and the library calls is plain C data (no object with a
// destructor lives in decode() or in the source callbacks), so the jump skips no destructor.

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <jerror.h>  // after jpeglib.h, which it needs

#include "media/image/GImageDecodeBudget.h"
#include "media/image/ImageReaders.h"
#include "resources/ComCompat.h"

namespace {

constexpr size_t kJpegSourceBufferSize = 4096;
// Bounds libjpeg's own working memory (whole-image buffers of progressive files) for headers
// that announce huge pictures.
constexpr long kMaxDecoderMemory = 512L * 1024 * 1024;

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void my_error_exit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Source manager over an IStream.
struct StreamSource {
    jpeg_source_mgr pub;
    IStream* stream;
    JOCTET* buffer;
    boolean startOfFile;
};

void init_source(j_decompress_ptr cinfo)
{
    reinterpret_cast<StreamSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    StreamSource* src = reinterpret_cast<StreamSource*>(cinfo->src);
    ULONG got = 0;
    const HRESULT hr = src->stream
        ? src->stream->Read(src->buffer, ULONG(kJpegSourceBufferSize), &got)
        : E_POINTER;
    if (FAILED(hr) || got == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = (JOCTET)0xFF;
        src->buffer[1] = (JOCTET)JPEG_EOI;
        got = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    src->startOfFile = FALSE;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long n)
{
    if (n <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    while (n > long(src->bytes_in_buffer)) {
        n -= long(src->bytes_in_buffer);
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += n;
    src->bytes_in_buffer -= size_t(n);
}

void term_source(j_decompress_ptr cinfo)
{
    StreamSource* src = reinterpret_cast<StreamSource*>(cinfo->src);
    if (src->stream)
        src->stream->Release();
    src->stream = nullptr;
}

void jpeg_stream_src(j_decompress_ptr cinfo, IStream* stream)
{
    if (!cinfo->src) {
        StreamSource* src = static_cast<StreamSource*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
        src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegSourceBufferSize));
        cinfo->src = &src->pub;
    }
    StreamSource* src = reinterpret_cast<StreamSource*>(cinfo->src);
    src->pub.init_source = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source;
    src->stream = stream;
    stream->AddRef();
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
}

// Releases the stream reference the source holds when decoding stopped before term_source.
void dropStream(j_decompress_ptr cinfo)
{
    if (cinfo->src && cinfo->src->term_source == term_source)
        term_source(cinfo);
}

// The largest 1/denominator reduction that keeps both sides at least as large as the limit
// (or the picture, when smaller): the device would drop the finer detail anyway.
unsigned reduction(unsigned width, unsigned height, GImageSizeLimit limit)
{
    if (limit.width < 1 || limit.height < 1)
        return 1;
    const auto covers = [](unsigned side, int limitSide, unsigned denominator) {
        return (side + denominator - 1) / denominator >= std::min<unsigned>(side, limitSide);
    };
    for (unsigned denominator : {8u, 4u, 2u})
        if (covers(width, limit.width, denominator) && covers(height, limit.height, denominator))
            return denominator;
    return 1;
}

// What the decoder holds beside the pixels: a file of several scans (progressive) keeps the
// coefficients of the whole picture, whatever the output scale.
int64_t coefficientBytes(j_decompress_ptr cinfo)
{
    if (!jpeg_has_multiple_scans(cinfo))
        return 0;
    int64_t bytes = 0;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& c = cinfo->comp_info[i];
        const int64_t across =
            (int64_t(c.width_in_blocks) + c.h_samp_factor - 1) / c.h_samp_factor * c.h_samp_factor;
        const int64_t down =
            (int64_t(c.height_in_blocks) + c.v_samp_factor - 1) / c.v_samp_factor * c.v_samp_factor;
        bytes += across * down * DCTSIZE2 * int64_t(sizeof(JCOEF));
    }
    return bytes;
}

// Working memory of the decoder beyond its whole-picture buffers (row buffers, tables).
constexpr int64_t kDecoderOverhead = int64_t(1) << 20;

// Decodes from a file or a stream into the record; 0, -5 or an allocation error. The share is
// the caller's, so that it is given back however the decode ends (the error exit jumps over
// this frame's objects).
int decode(image_* record, FILE* file, IStream* stream, const char* name, GImageSizeLimit limit,
           GImageDecodeBudget::Share& share)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    volatile int status = kImageBadData;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = my_error_exit;
    if (setjmp(err.jump)) {
        dropStream(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return status < 0 && status != kImageBadData ? int(status) : int(kImageBadData);
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    if (file)
        jpeg_stdio_src(&cinfo, file);
    else
        jpeg_stream_src(&cinfo, stream);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    // The size is checked before libjpeg sets up its buffers for it.
    const int components = cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    cinfo.scale_num = 1;
    cinfo.scale_denom = reduction(cinfo.image_width, cinfo.image_height, limit);
    jpeg_calc_output_dimensions(&cinfo);
    const int64_t pixelBytes = int64_t(cinfo.output_width) * cinfo.output_height * components;
    if (pixelBytes > kImageMaxBytes) {
        status = kImageNoMemory;
        std::longjmp(err.jump, 1);
    }
    const int64_t cost = pixelBytes + coefficientBytes(&cinfo) + kDecoderOverhead;
    if (!share.Take(cost)) {
        std::fprintf(stderr,
                     "%s: a %ux%u JPEG needs %lld MB to decode, more than the %lld MB that "
                     "pictures being decoded may hold\n",
                     name, cinfo.image_width, cinfo.image_height, (long long)(cost >> 20),
                     (long long)(GImageDecodeBudget::Limit() >> 20));
        status = kImageNoMemory;
        std::longjmp(err.jump, 1);
    }
    if (cinfo.scale_denom > 1)
        std::fprintf(stderr, "%s: %ux%u JPEG decoded at %ux%u for a %dx%d texture size limit\n",
                     name, cinfo.image_width, cinfo.image_height, cinfo.output_width,
                     cinfo.output_height, limit.width, limit.height);
    jpeg_start_decompress(&cinfo);
    status = image_alloc(record, cinfo.output_components == 1 ? kFmtGray : kFmtRGB,
                         int(cinfo.output_width), int(cinfo.output_height));
    if (status != kImageOk ||
        int(cinfo.output_components) * int(cinfo.output_width) != record->pitch) {
        if (status == kImageOk)
            status = kImageBadData;
        std::longjmp(err.jump, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = record->pixels +
            int64_t(record->height - 1 - int(cinfo.output_scanline)) * record->pitch;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return kImageOk;
}

}  // namespace

int jpeg_read_file(image_* record, FILE* file, const char* name, GImageSizeLimit limit)
{
    if (!file)
        return kImageCannotOpen;
    GImageDecodeBudget::Share share;
    const int status = decode(record, file, nullptr, name ? name : "JPEG file", limit, share);
    return status == kImageOk ? 1 : status;
}

int ReadJpeg(IStream* stream, image_& record, GImageSizeLimit limit)
{
    if (!stream)
        return kImageBadData;
    GImageDecodeBudget::Share share;
    return decode(&record, nullptr, stream, "JPEG stream", limit, share);
}
