#pragma once
// GBase64DecodeBufferStream: the content of a "data:" URL, decoded (from Base64 or from percent
// encoding) into memory. Its buffer holds the whole content from the start, so it never asks a
// source for more.

#include "base/Ref.h"
#include "resources/GBufferedInputStream.h"

class GBase64DecodeBufferStream : public GBufferedInputStream {
public:
    // Decodes a "data:<type>[;parameters][;base64],<data>" URL: Base64 with the ";base64" mark,
    // percent-encoded text without. E_FAIL when the ':' or the ',' is missing.
    static HRESULT Decode(const char* url, Ref<GBase64DecodeBufferStream>& out);

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override;
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override;
    HRESULT Stat(STATSTG* record, DWORD flags) override;
    HRESULT FillBuffer(ULONG count) override;  // nothing to fill: answers S_OK

private:
    GBase64DecodeBufferStream(const unsigned char* bytes, ULONG count);
};
