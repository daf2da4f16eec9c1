/*
 * Decodes the picture that a resource file carries once its content is at hand. ProcessEx runs the
 * load step and then ProcessImage, which takes one of three roads: content held in the URL, an
 * open stream, or a local file read by name. Each road leaves its outcome in decodeResult, where a
 * negative value is a failure and 1 can also mean that the format is left for later reading with
 * no pixels held here. Where both locks are needed, the file's mutex is taken before the
 * picture's, and pictureProcessed keeps the load paths from decoding twice.
 */
#include "nodes/texture/GImageFile.h"

#include <mutex>
#include <string>

#include "media/image/GImageDecodeBudget.h"
#include "media/image/ImageReaders.h"
#include "media/image/ImageRecord.h"
#include "resources/FormatClasses.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GFileFormat.h"
#include "resources/GUrlLoad.h"

RT_IMPLEMENT_TYPE(GImageFile, GFile)

namespace {

// File formats above PNG (DDS and later) are read by the render state itself.
constexpr int kLastDecodedFormat = kFormatPng;
// The request's load flag of the "stream" option.
constexpr int kStreamLoadFlag = 0x80;
// The bytes read at a time from a data: URL's content.
constexpr ULONG kContentChunk = 64 * 1024;

// Reads a stream to its end into content; false when it fails or holds more than limit bytes
// (a gzip data: URL may unpack to far more than its text).
bool ReadWhole(GBufferedInputStream& stream, std::string& content, int64_t limit)
{
    content.clear();
    for (;;) {
        const size_t at = content.size();
        // The string grows by a full chunk so that Read can write straight into it, and is then
        // cut back to what arrived: 3 bytes read at offset 65536 leave a size of 65539.
        content.resize(at + kContentChunk);
        ULONG got = 0;
        const HRESULT hr = stream.Read(&content[at], kContentChunk, &got);
        content.resize(at + got);
        if (FAILED(hr))
            return false;
        // Tested after each chunk, so the string passes the limit by one chunk at most; content of
        // exactly limit bytes is still accepted.
        if (int64_t(content.size()) > limit)
            return false;
        // Only a read of zero bytes ends the loop; a short read goes round again. An empty stream
        // succeeds with empty content.
        if (got == 0)
            return true;
    }
}

}  // namespace

GImageFile::~GImageFile()
{
    DropPicture();
}

void GImageFile::DropPicture()
{
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    picture.Free();
    // Lets a later ProcessEx or request decode again; decodeResult keeps its old value until then.
    pictureProcessed = false;
}

bool GImageFile::CanShareRequest(GFile* other)
{
    if (!other)
        return false;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!url.isEmpty()) {
        // A nonzero shareGroup decides alone; without one an ownerToken must match, and a file
        // with neither agrees to any owner.
        bool ownersAgree = true;
        if (shareGroup != 0)
            ownersAgree = shareGroup == other->shareGroup;
        else if (ownerToken)
            ownersAgree = ownerToken == other->ownerToken;
        return url == other->url && ownersAgree && IsA(other->Id());
    }
    return GetUrl() == other->GetUrl() && IsA(other->Id());
}

int GImageFile::ProcessEx()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    int status = 0;
    if (state == kFileSetUp || state == kFileQueued || state == kFileLoading) {
        status = Process();
        if (status < 0)
            return status;
    }
    // The state is read afresh here, because Process may just have made the file local.
    if (state == kFileLocal && !pictureProcessed && HasContent() && !killed) {
        // A data: picture that does not decode fails at its definition instead, which says so
        // as it comes.
        const bool inUrl = ContentInUrl();
        if (!ProcessImage(readOptions) && decodeResult < 0 && !inUrl)
            SetState(kFileUnusable);
    }
    return status;
}

bool GImageFile::ContentInUrl() const
{
    return localClass == kLocalInUrl;
}

bool GImageFile::HasContent() const
{
    return localVerified || ContentInUrl();
}

bool GImageFile::ProcessImage(const GImageReadOptions* options)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    // Set before the outcome is known, so a failed decode is not tried again by the load paths
    // until DropPicture clears the flag.
    pictureProcessed = true;
    if (!options)
        options = readOptions;
    if (ContentInUrl())
        return ProcessContent(options);
    // A streamed file is decoded from its content where a decoder reads streams.
    Ref<GBufferedInputStream> stream;
    if (flags & kStreamLoadFlag) {
        uint32_t streamFlags = 0;
        GFileFormat streamFormat = format;
        // A stream that cannot be made is no failure: stream stays null and the local file is read
        // below. A format handed back by CreateStream replaces the recorded one, since the
        // branches below choose the reader by it.
        if (CreateStream(stream, streamFlags, streamFormat) < 0)
            stream = nullptr;
        else if (stream && streamFormat > kFormatNone)
            format = streamFormat;
    }
    if (format > kLastDecodedFormat) {
        decodeResult = 1;
        return true;
    }
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    // Freed ahead of every road below, so pixels of an earlier decode cannot pass for the result
    // of this one.
    picture.Free();
    if (stream) {
        if (format == kFormatBmp || format == kFormatTarga || format == kFormatPpm) {
            // Read from the local file when the texture is defined.
            decodeResult = 1;
            return true;
        }
        // ReadJpeg and ReadPng are given only the stream, so the options reach them through
        // picture.
        picture.options = options;
        if (format == kFormatJpeg || format == kFormatStereoJpeg) {
            decodeResult = picture.ReadJpeg(stream.get());
        } else if (format == kFormatPng) {
            decodeResult = picture.ReadPng(stream.get());
        } else {
            if (WriteStreamToTempFile(stream.get()) < 0) {
                decodeResult = -1;
                return false;
            }
            decodeResult = ReadLocal(options);
        }
        if (options && options->toDirect3D && decodeResult >= 0)
            image_convert_to_D3DFMT(&picture.image);
        return decodeResult >= 0;
    }
    decodeResult = ReadLocal(options);
    return decodeResult >= 0;
}

bool GImageFile::ProcessContent(const GImageReadOptions* options)
{
    // The format its media type names, else the one its first bytes name.
    GFileFormat contentFormat = isImageTextureFmt(format) ? format : kFormatNone;
    Ref<GBufferedInputStream> stream;
    uint32_t streamFlags = 0;
    if (CreateStream(stream, streamFlags, contentFormat) < 0 || !stream) {
        decodeResult = kImageBadData;
        return false;
    }
    if (contentFormat > kFormatNone)
        format = contentFormat;
    if (format > kLastDecodedFormat) {
        // The render state reads these from a local file: the content becomes one.
        if (!isImageTextureFmt(format)) {
            decodeResult = kImageUnsupported;
            return false;
        }
        // As in ProcessImage, 1 means success without pixels: the file is ready for the render
        // state.
        decodeResult = WriteStreamToTempFile(stream.get()) < 0 ? -1 : 1;
        return decodeResult >= 0;
    }
    std::string content;
    // The budget caps the unpacked size. Content over it ends as kImageReadError, like a failed
    // read, since ReadWhole answers both with false.
    if (!ReadWhole(*stream, content, kImageDecodeBudget)) {
        decodeResult = kImageReadError;
        return false;
    }
    const GString name = GUrlLoad::ShownName(url);
    // Locked only after the stream has been read, so a device callback waiting on this mutex is
    // not held up by the reading.
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    picture.Free();
    int sourceWidth = -1, sourceHeight = -1;
    decodeResult =
        ReadImage(format, content.data(), content.size(), name.c_str(),
                  options ? options : picture.options, &picture.image, sourceWidth, sourceHeight);
    picture.sourceWidth = sourceWidth;
    picture.sourceHeight = sourceHeight;
    return decodeResult >= 0;
}

int GImageFile::ReadLocal(const GImageReadOptions* options)
{
    // Both callers hold the picture lock, which this method needs because it writes picture
    // without locking. The sizes start at -1 and are copied whatever the answer, so those of an
    // earlier decode do not survive a failure.
    int sourceWidth = -1, sourceHeight = -1;
    const GString& source = processedFile.isEmpty() ? localFile : processedFile;
    const int answer = ReadImage(format, source.c_str(), options ? options : picture.options,
                                 &picture.image, sourceWidth, sourceHeight);
    picture.sourceWidth = sourceWidth;
    picture.sourceHeight = sourceHeight;
    return answer;
}

void GImageFile::OnDeviceDestroy(GRenderDevice*)
{
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
}

void GImageFile::OnDeviceReset(GRenderDevice*)
{
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
}

void GImageFile::OnDeviceLost(GRenderDevice*)
{
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
}

GFile* GImageFileRef::NewFile()
{
    // The pointer is stored, not the options themselves, so they must outlive the file.
    return new GImageFile(readOptions);
}

int GImageFileRef::Process()
{
    if (auto* f = dynamic_cast<GImageFile*>(GetFile())) {
        // Declared before the guard and so destroyed after it: the file cannot go away while its
        // mutex is still held.
        Ref<GFile> hold(f);
        std::lock_guard<std::recursive_mutex> guard(f->mutex);
        if (!f->pictureProcessed && f->HasContent() && !f->killed)
            f->ProcessImage(readOptions);
    }
    return state;
}

bool GImageFileRef::RefusesContent(const unsigned char* head, size_t count, GFileFormat format,
                                   GString& why)
{
    if (isImageTextureFmt(format) || isImageTextureFmt(GetFileType(head, int(count))))
        return false;
    why = "not a picture of a format read here";
    return true;
}
