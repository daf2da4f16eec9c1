#include "nodes/texture/GImageFile.h"

#include <mutex>

#include "media/image/ImageReaders.h"
#include "media/image/ImageRecord.h"
#include "resources/GBufferedInputStream.h"
#include "resources/GFileFormat.h"

RT_IMPLEMENT_TYPE(GImageFile, GFile)

namespace {

// File formats above PNG (DDS and later) are read by the render state itself.
constexpr int kLastDecodedFormat = kFormatPng;
// The request's load flag of the "stream" option.
constexpr int kStreamLoadFlag = 0x80;

}  // namespace

GImageFile::~GImageFile()
{
    DropPicture();
}

void GImageFile::DropPicture()
{
    std::lock_guard<std::recursive_mutex> lock(picture.mutex);
    picture.Free();
    pictureProcessed = false;
}

bool GImageFile::CanShareRequest(GFile* other)
{
    if (!other)
        return false;
    std::lock_guard<std::recursive_mutex> guard(mutex);
    if (!url.isEmpty()) {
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
    if (state == kFileLocal && !pictureProcessed && localVerified && !killed) {
        if (!ProcessImage(readOptions) && decodeResult < 0)
            SetState(kFileUnusable);
    }
    return status;
}

bool GImageFile::ProcessImage(const GImageReadOptions* options)
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    pictureProcessed = true;
    if (!options)
        options = readOptions;
    // A streamed file is decoded from its content where a decoder reads streams.
    Ref<GBufferedInputStream> stream;
    if (flags & kStreamLoadFlag) {
        uint32_t streamFlags = 0;
        GFileFormat streamFormat = format;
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
    picture.Free();
    if (stream) {
        if (format == kFormatBmp || format == kFormatTarga || format == kFormatPpm) {
            // Read from the local file when the texture is defined.
            decodeResult = 1;
            return true;
        }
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

int GImageFile::ReadLocal(const GImageReadOptions* options)
{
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
    return new GImageFile(readOptions);
}

int GImageFileRef::Process()
{
    if (auto* f = dynamic_cast<GImageFile*>(GetFile())) {
        Ref<GFile> hold(f);
        std::lock_guard<std::recursive_mutex> guard(f->mutex);
        if (!f->pictureProcessed && f->localVerified && !f->killed)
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
