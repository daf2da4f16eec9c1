#pragma once
// GBase64DecodeBufferStream: the content of a "data:" URL, decoded from Base64 into memory. Its
// buffer holds the whole content from the start, so it never asks a source for more.

#include "base/Ref.h"
#include "resources/GBufferedInputStream.h"

class GBase64DecodeBufferStream : public GBufferedInputStream {
public:
    // Decodes a "data:<type>;base64,<data>" URL. E_FAIL when the ':', ';' or ',' is missing or
    // the encoding is not "base64".
    static HRESULT Decode(const char* url, Ref<GBase64DecodeBufferStream>& out);

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    HRESULT FillBuffer(ULONG count) override;  // nothing to fill: answers S_OK

private:
    GBase64DecodeBufferStream(const unsigned char* bytes, ULONG count);
};
