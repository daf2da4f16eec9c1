#pragma once
// Tiny image files built in code for the reader tests: JPEG and PNG through the libraries'
// encoders, GIF, Targa, DDS and PPM byte by byte. Files go to a temporary folder per test.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/image/ImageRecord.h"
#include "resources/ComCompat.h"

namespace fixtures {

using Bytes = std::string;

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    // Writes bytes to name inside the folder; answers the path.
    std::string Write(const std::string& name, const Bytes& bytes) const;
    const std::string& Path() const { return path; }

private:
    std::string path;
};

// Rows top first, components per pixel 1 (gray) or 3 (RGB). Progressive files are written in
// several scans; subsampled ones with 2x2 luma blocks, as encoders do by default.
Bytes Jpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
           int quality = 100, bool progressive = false, bool subsampled = false);
// The same file announcing another size in its frame header: a few hundred bytes that claim a
// huge picture.
Bytes JpegDeclaring(Bytes jpeg, int width, int height);

struct PngSpec {
    int width = 0, height = 0;
    int colorType = 0;  // PNG colour type
    int bitDepth = 8;
    std::vector<uint8_t> rows;              // packed file rows, top first
    std::vector<uint8_t> palette;           // r, g, b per entry
    std::vector<uint8_t> transparentAlpha;  // palette tRNS entries
    int transparentGray = -1;               // gray tRNS value
    bool interlaced = false;
};
Bytes Png(const PngSpec& spec);
// A w x h RGB picture of one colour.
inline Bytes PlainPng(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = 2;  // RGB
    for (int i = 0; i < w * h; ++i)
        spec.rows.insert(spec.rows.end(), {r, g, b});
    return Png(spec);
}

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;  // rows top first
    bool interlaced = false;
    int delay = -1;        // hundredths; -1: no graphic-control extension
    int transparent = -1;  // transparent index in the extension
    int disposal = 0;
    std::vector<uint8_t> localPalette;  // r, g, b per entry; empty: the global table
};
// codeSize is the LZW minimum code size (2 to 8); the codes are written uncompressed, each
// pixel a literal, with clear codes keeping the code width fixed.
Bytes Gif(int screenWidth, int screenHeight, const std::vector<uint8_t>& globalPalette,
          const std::vector<GifFrame>& frames, int background = 0, bool trailer = true,
          const char* version = "89a");

struct TargaSpec {
    int imageType = 2;
    int width = 0, height = 0;
    int pixelBits = 24;
    int descriptor = 0;
    int mapType = 0, mapFirst = 0, mapLength = 0, mapBits = 0;
    Bytes id;
    Bytes colorMap;  // entries as stored
    Bytes pixels;    // pixel data as stored (raw or run-length packets)
};
Bytes Targa(const TargaSpec& spec);

struct DdsSpec {
    int width = 0, height = 0, depth = 0;
    int mipmapCount = 0;
    uint32_t pfFlags = 0x4;
    const char* fourCC = "DXT1";
    uint32_t bits = 0;
    uint32_t caps2 = 0;
    Bytes data;  // every level of every face
};
Bytes Dds(const DdsSpec& spec);

Bytes Ppm(int width, int height, const std::vector<uint8_t>& rgb);

// Pixel (x, y) of a record, y counted from the first row in memory.
inline const uint8_t* At(const image_& r, int x, int y)
{
    return r.pixels + int64_t(y) * r.pitch + int64_t(x) * r.bytesPerPixel;
}

// A minimal IStream over bytes in memory; refs counts the holds a reader leaves behind.
class MemoryStream : public IStream {
public:
    explicit MemoryStream(Bytes b) : bytes(std::move(b)) { }
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT Read(void* buffer, ULONG count, ULONG* got) override
    {
        const size_t n = std::min<size_t>(count, bytes.size() - position);
        std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (got)
            *got = ULONG(n);
        return S_OK;
    }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }

    ULONG refs = 1;

private:
    Bytes bytes;
    size_t position = 0;
};

}  // namespace fixtures
