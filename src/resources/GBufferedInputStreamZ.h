#pragma once
// A buffered stream whose own buffer holds gzip data from its source and whose Read hands out the
// decompressed bytes. The gzip container (RFC 1952) is read here, several members back to back;
// zlib supplies raw inflate and the CRC-32. The data unpacks to at most Unzip_maxTotalSize bytes;
// past that the read fails ("decompressed data exceeds the size limit").

#include "resources/GBufferedInputStream.h"

#include <zlib.h>

class GBufferedInputStreamZ : public GBufferedInputStream {
public:
    // Decoder results.
    enum { zRunning = 0, zEnd = 1, zSourceFailed = -1, zCorrupt = -3 };

    GBufferedInputStreamZ(IStream* source, ULONG capacity, ULONG preloadCount = 0,
                          const void* preload = nullptr, IProgressObserver* observer = nullptr);
    ~GBufferedInputStreamZ() override;

    // Starts decoding over the buffered bytes and the rest of the source. 0: a valid header was
    // read, or the data has no gzip magic and is passed through; 1: no data at all; negative:
    // the decoder cannot start or the header is corrupt.
    int ZOpen();
    // Reads one member header; answers the resulting decoder result.
    int ZCheckHeader();
    HRESULT ZRead(void* buffer, ULONG count, ULONG* got);
    // Forgets all decoder state (the factory calls it before ZOpen).
    void ZClear();

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Close() override;
    HRESULT Attach(IStream* source) override;

    bool IsPassThrough() const { return passThrough != 0; }
    // Which check of the gzip data failed, once decoding has failed.
    const char* GetFailure() const override { return failure; }
    int GetDecoderResult() const { return zResult; }

private:
    int GetByte();           // next compressed byte, -1 at the end of input
    void PutBack(int byte);  // un-takes the byte just taken
    bool ReadTrailer();      // CRC32 and ISIZE of the member just ended
    void Corrupt(const char* what);
    void EndDecoder();

    z_stream zs;
    bool started = false;  // inflateInit2 succeeded and inflateEnd is still due
    int zResult = zRunning;
    int endOfInput = 0;
    unsigned char* inputBuffer = nullptr;
    uint32_t crc = 0;
    uLong memberStart = 0;  // total_out where the current member began
    const char* failure = "";
    int passThrough = 0;
    char mode = 0;
};
