#include "resources/GStreamFactory.h"

#include "resources/GBufferedInputStreamZ.h"
#include "resources/GFileStream.h"

#include <algorithm>

namespace {

bool HasGzipMagic(const unsigned char* bytes, ULONG count)
{
    return count >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B;
}

// Reads until count bytes came, the source ends or a read fails; answers the first failure.
HRESULT ReadUpTo(IStream* source, unsigned char* bytes, ULONG count, ULONG& got)
{
    got = 0;
    while (got < count) {
        ULONG n = 0;
        const HRESULT hr = source->Read(bytes + got, count - got, &n);
        got += std::min(n, count - got);
        if (FAILED(hr))
            return hr;
        if (n == 0)
            break;
    }
    return S_OK;
}

// A gzip decoder over source with the sniffed bytes preloaded, and a plain buffered stream on
// top of it. E_FAIL when the gzip header is corrupt.
HRESULT StackDecoder(IStream* source, const unsigned char* sniff, ULONG count,
                     IProgressObserver* observer, ULONG topCapacity, Ref<GBufferedInputStream>& out)
{
    Ref<GBufferedInputStreamZ> decoder =
        new GBufferedInputStreamZ(source, GStreamFactory::rawCapacity, count, sniff, observer);
    decoder->ZClear();
    const HRESULT hr = decoder->ZOpen() != 0 ? E_FAIL : S_OK;
    out = new GBufferedInputStream(decoder, topCapacity);
    return hr;
}

// The format of the first decompressed bytes. They are read and then stepped back over, so the
// reader still gets them (a peek would refuse content shorter than the sniff).
GFileFormat SniffDecoded(GBufferedInputStream* stream, HRESULT& hr)
{
    // One byte fills the fresh buffer as far as the decoder gets; the sniff is peeked from that.
    unsigned char inner[GStreamFactory::sniffSize];
    ULONG got = 0;
    const HRESULT read = stream->Read(inner, 1, &got);
    if (FAILED(read) && SUCCEEDED(hr))
        hr = read;
    if (got == 0)
        return kFormatNone;
    stream->Unread(got);
    const ULONG count = std::min<ULONG>(GStreamFactory::sniffSize, stream->GetBufferedCount());
    stream->Peek(inner, count, &got);
    return GetFileType(inner, (int)got);
}

}  // namespace

HRESULT GStreamFactory::CreateFileInputStream(const char* path, IProgressObserver* observer,
                                              Ref<GBufferedInputStream>& out, uint32_t& flags,
                                              GFileFormat& format)
{
    out.Clear();
    flags = 0;
    format = kFormatNone;
    HRESULT hr = S_OK;
    Ref<GFileStream> file = new GFileStream(path, 1, 0, observer, &hr);
    if (FAILED(hr))
        return hr;
    flags |= localFile;

    // Enough bytes to find an XML document's root element; all of them are handed on.
    unsigned char sniff[xmlSniffSize];
    ULONG got = 0;
    hr = file->Read(sniff, xmlSniffSize, &got);
    got = std::min<ULONG>(got, xmlSniffSize);
    format = GetFileType(sniff, (int)std::min<ULONG>(got, sniffSize));
    if (format == kFormatXml)
        format = GetXMLFileType(sniff, (int)got);
    if (!HasGzipMagic(sniff, got)) {
        out = new GBufferedInputStream(file, rawCapacity, got, sniff);
        return hr;
    }

    hr = StackDecoder(file, sniff, got, nullptr, fileTopCapacity, out);
    flags |= gzip;
    format = SniffDecoded(out, hr);
    return hr;
}

HRESULT GStreamFactory::CreateInputStream(IStream* source, IProgressObserver* observer,
                                          Ref<GBufferedInputStream>& out, uint32_t& flags,
                                          GFileFormat& format)
{
    out.Clear();
    flags = 0;
    if (!source)
        return E_POINTER;

    // Network sources may deliver fewer bytes than asked for before their end.
    unsigned char sniff[xmlSniffSize];
    ULONG got = 0;
    HRESULT hr = ReadUpTo(source, sniff, sniffSize, got);
    if (format == kFormatNone)
        format = GetFileType(sniff, (int)got);
    const bool packed = HasGzipMagic(sniff, got);

    if (format == kFormatXml && !packed && SUCCEEDED(hr)) {
        // Read on instead of rewinding: network sources cannot seek. Every byte read is replayed.
        // A document shorter than the first sniff is already whole.
        if (got == sniffSize) {
            ULONG more = 0;
            hr = ReadUpTo(source, sniff + got, xmlSniffSize - got, more);
            got += more;
        }
        if (SUCCEEDED(hr))
            format = GetXMLFileType(sniff, (int)got);
    }

    if (packed) {
        hr = StackDecoder(source, sniff, got, observer, streamTopCapacity, out);
        flags |= gzip;
        if (format == kFormatGzip || format == kFormatNone)
            format = SniffDecoded(out, hr);
        return hr;
    }
    out = new GBufferedInputStream(source, rawCapacity, got, sniff, observer);
    return hr;
}
