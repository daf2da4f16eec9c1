/*
 * Turns a "data:" URL into a seekable stream over memory. Decode cuts the URL at its colon and
 * comma, decodes what follows the comma and passes the bytes to the constructor, whose base class
 * copies them into the inherited buffer. Read, Seek and Stat then work on that buffer alone and
 * share buffer.position. With no source behind it, an inherited call that needs one, such as
 * Write, answers E_UNEXPECTED.
 */
#include "resources/GBase64DecodeBufferStream.h"

#include "base/Blob.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <strings.h>

GBase64DecodeBufferStream::GBase64DecodeBufferStream(const unsigned char* bytes, ULONG count)
    : GBufferedInputStream(nullptr, count, count, bytes)
{
    shortFill = true;  // the end of the data is in the buffer
}

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of percent-encoded text; a '%' not followed by two hex digits stands for itself.
std::string PercentDecoded(const char* text)
{
    std::string bytes;
    bytes.reserve(strlen(text));
    for (const char* p = text; *p; ++p) {
        int high, low;
        // The tests stop at the first miss: when '%' is the last character, p[1] is the
        // terminator, HexValue gives -1 and p[2] is not read. "%2B" gives 2 * 16 + 11 = 43, a '+'.
        if (*p == '%' && (high = HexValue(p[1])) >= 0 && (low = HexValue(p[2])) >= 0) {
            bytes.push_back(char(high * 16 + low));
            p += 2;
        } else {
            bytes.push_back(*p);
        }
    }
    return bytes;
}

}  // namespace

HRESULT GBase64DecodeBufferStream::Decode(const char* url, Ref<GBase64DecodeBufferStream>& out)
{
    // data:[<media type>][;<parameter>...][;base64],<data>
    out.Clear();
    const char* colon = url ? strchr(url, ':') : nullptr;
    const char* comma = colon ? strchr(colon + 1, ',') : nullptr;
    if (!colon || !comma)
        return E_FAIL;
    const char* data = comma + 1;
    const size_t length = strlen(data);
    // Lengths and positions are kept as int further on. Percent-decoding can only shorten the
    // text, so this one check covers both branches.
    if (length > size_t(INT_MAX))
        return E_FAIL;
    static const char base64Marker[] = ";base64";
    const size_t markerLength = sizeof base64Marker - 1;
    // The length test keeps the comparison from reaching back over the colon. In
    // "data:;base64,QQ==" the colon is at 4 and the comma at 12, and 12 - 4 - 1 = 7 just fits the
    // marker.
    const bool base64 = size_t(comma - colon - 1) >= markerLength &&
        strncasecmp(comma - markerLength, base64Marker, markerLength) == 0;
    if (base64) {
        // Base64 text may itself be percent-encoded (a '+' or '/' written as %2B, %2F).
        const std::string text = strchr(data, '%') ? PercentDecoded(data) : std::string(data);
        Blob decoded;
        decoded.decodeBase64(text.data(), int(text.size()));  // foreign characters are skipped
        out = new GBase64DecodeBufferStream(decoded.getData(), ULONG(decoded.getLength()));
    } else {
        const std::string bytes = PercentDecoded(data);
        out = new GBase64DecodeBufferStream(reinterpret_cast<const unsigned char*>(bytes.data()),
                                            ULONG(bytes.size()));
    }
    return out ? S_OK : E_FAIL;
}

HRESULT GBase64DecodeBufferStream::Read(void* dst, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (!dst)
        return E_INVALIDARG;
    const ULONG n = std::min(count, buffer.Available());
    // The end of the content is S_OK with *got at 0. Testing it before Memory() lets empty content
    // end the same way.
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
    // A target equal to size is allowed and means the end of the content. A refused move leaves
    // the position as it was.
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

// The inherited Peek comes here once the buffer is used up. Leaving the buffer alone keeps its
// bytes for a later Seek back.
HRESULT GBase64DecodeBufferStream::FillBuffer(ULONG)
{
    return S_OK;
}
