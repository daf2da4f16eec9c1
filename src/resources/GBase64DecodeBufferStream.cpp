#include "resources/GBase64DecodeBufferStream.h"

#include "base/Blob.h"

#include <algorithm>
#include <climits>
#include <cstring>

GBase64DecodeBufferStream::GBase64DecodeBufferStream(const unsigned char* bytes, ULONG count)
    : GBufferedInputStream(nullptr, count, count, bytes)
{
    shortFill = true;  // the end of the data is in the buffer
}

HRESULT GBase64DecodeBufferStream::Decode(const char* url, Ref<GBase64DecodeBufferStream>& out)
{
    out.Clear();
    const char* colon = url ? strchr(url, ':') : nullptr;
    const char* semicolon = colon ? strchr(colon + 1, ';') : nullptr;
    const char* comma = colon ? strchr(colon + 1, ',') : nullptr;
    if (!colon || !semicolon || !comma || comma < semicolon)
        return E_FAIL;
    if (size_t(comma - semicolon - 1) != 6 || strncmp(semicolon + 1, "base64", 6) != 0)
        return E_FAIL;
    const size_t length = strlen(comma + 1);
    if (length > size_t(INT_MAX))
        return E_FAIL;
    Blob decoded;
    decoded.decodeBase64(comma + 1, int(length));  // foreign characters are skipped
    out = new GBase64DecodeBufferStream(decoded.getData(), ULONG(decoded.getLength()));
    return out ? S_OK : E_FAIL;
}

HRESULT GBase64DecodeBufferStream::Read(void* dst, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (!dst)
        return E_INVALIDARG;
    const ULONG n = std::min(count, buffer.Available());
    if (n == 0)
        return S_OK;
    if (!buffer.Memory())
        return E_UNEXPECTED;
    memcpy(dst, buffer.Memory() + buffer.position, n);
    buffer.position += int(n);
    if (got)
        *got = n;
    return S_OK;
}

HRESULT GBase64DecodeBufferStream::Seek(LARGE_INTEGER move, DWORD origin,
                                        ULARGE_INTEGER* newPosition)
{
    int64_t target;
    const int64_t size = buffer.Size();
    switch (origin) {
    case STREAM_SEEK_SET:
        target = move.QuadPart;
        break;
    case STREAM_SEEK_CUR:
        target = buffer.position + move.QuadPart;
        break;
    case STREAM_SEEK_END:
        target = size + move.QuadPart;
        break;
    default:
        return E_INVALIDARG;
    }
    if (target < 0 || target > size) {
        if (newPosition)
            newPosition->QuadPart = ~uint64_t(0);
        return E_FAIL;
    }
    buffer.position = int(target);
    if (newPosition)
        newPosition->QuadPart = uint64_t(target);
    return S_OK;
}

HRESULT GBase64DecodeBufferStream::Stat(STATSTG* record, DWORD)
{
    if (!record)
        return E_INVALIDARG;
    memset(record, 0, sizeof *record);
    record->type = STGTY_STREAM;
    record->cbSize.QuadPart = uint64_t(buffer.Size());
    return S_OK;
}

HRESULT GBase64DecodeBufferStream::FillBuffer(ULONG)
{
    return S_OK;
}
