/*
 * Supplies stream tests with input of a known shape and ways to look at the result. A source over
 * a byte string can hand out short reads, fail part way or refuse to seek, and a reading loop
 * drains a stream into a string together with its final result code. A builder assembles gzip
 * members byte by byte, so that optional header fields, a wrong checksum or an odd method number
 * can be asked for. Reproducible text serves as content, and whole files go to and from disk
 * inside a folder that lives as long as its object.
 */
#pragma once
// Helpers shared by the stream tests: an in-memory source stream, a gzip member builder and a
// temporary folder that removes itself.

#include "resources/GStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

// A source over a string. maxChunk limits each Read (0: no limit); reads are counted and the
// sizes asked for recorded; failAfter makes reads fail once that many bytes were handed out.
class MemoryStream : public GStream {
public:
    explicit MemoryStream(std::string bytes, ULONG maxChunk = 0, bool seekable = true)
        : data(std::move(bytes)), maxChunk(maxChunk), seekable(seekable)
    {
    }

    HRESULT Read(void* buffer, ULONG count, ULONG* got) override
    {
        ++reads;
        asked.push_back(count);
        if (got)
            *got = 0;
        // A read that would cross failAfter is cut short, and the next one fails. With failAfter
        // 10 and reads of 4, the answers are 4, 4 and 2 bytes, then E_FAIL. At the end of the data
        // a read gives S_OK with 0 bytes instead.
        if (pos >= failAfter)
            return E_FAIL;
        size_t n = std::min<size_t>(count, data.size() - pos);
        if (maxChunk)
            n = std::min<size_t>(n, maxChunk);
        n = std::min<size_t>(n, failAfter - pos);
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        if (got)
            *got = (ULONG)n;
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override
    {
        if (!seekable)
            return E_NOTIMPL;
        // An origin that is neither SET nor CUR counts from the end.
        int64_t base = origin == STREAM_SEEK_SET ? 0
            : origin == STREAM_SEEK_CUR          ? (int64_t)pos
                                                 : (int64_t)data.size();
        const int64_t target = base + move.QuadPart;
        // The position just past the last byte is allowed. A refused move leaves pos alone, which
        // keeps data.size() - pos in Read from wrapping round.
        if (target < 0 || target > (int64_t)data.size())
            return E_FAIL;
        pos = (size_t)target;
        if (newPosition)
            newPosition->QuadPart = pos;
        return S_OK;
    }
    HRESULT Stat(STATSTG* record, DWORD) override
    {
        std::memset(record, 0, sizeof *record);
        record->type = STGTY_STREAM;
        record->cbSize.QuadPart = data.size();
        // A fresh heap copy for each call; the stream keeps no pointer to it, so freeing it falls
        // to the caller. The flags argument is ignored, so the name is always filled in.
        record->pwcsName = strdup("memory");
        return S_OK;
    }

    std::string data;
    size_t pos = 0;
    ULONG maxChunk = 0;
    bool seekable = true;
    size_t failAfter = SIZE_MAX;
    int reads = 0;
    std::vector<ULONG> asked;
};

// Reads a stream to its end with reads of the given size. Stops at the first failure, whose code
// goes to *failure (S_OK when the stream ended cleanly).
inline std::string ReadAll(IStream* stream, ULONG piece = 4096, HRESULT* failure = nullptr)
{
    std::string out;
    std::vector<char> buffer(piece);
    HRESULT hr = S_OK;
    // The bound ends the loop even for a stream that keeps delivering data.
    for (int guard = 0; guard < 1000000; ++guard) {
        ULONG got = 0;
        hr = stream->Read(buffer.data(), piece, &got);
        // Appended before the result is checked, so bytes handed over together with a failure are
        // kept.
        out.append(buffer.data(), got);
        if (FAILED(hr) || got == 0)
            break;
    }
    if (failure)
        *failure = FAILED(hr) ? hr : S_OK;
    return out;
}

enum { gzText = 0x01, gzHeaderCrc = 0x02, gzExtra = 0x04, gzName = 0x08, gzComment = 0x10 };

// One gzip member holding content, with the header fields that flags ask for.
inline std::string GzipMember(const std::string& content, int flags = 0, bool badCrc = false,
                              int method = 8)
{
    // The fixed ten-byte gzip header. method and flags go in as given, so a method other than 8
    // changes this byte while the data below is still deflated. The optional fields must follow in
    // the order extra, name, comment, header checksum.
    std::string out = {'\x1f', '\x8b', (char)method, (char)flags, 1, 2, 3, 4, 0, 3};
    if (flags & gzExtra) {
        const std::string extra = "AB\x03\x00xyz";
        out += (char)extra.size();
        out += '\0';
        out += extra;
    }
    if (flags & gzName)
        out += std::string("world.wrl") + '\0';
    if (flags & gzComment)
        out += std::string("a comment") + '\0';
    if (flags & gzHeaderCrc) {
        // Covers every header byte written so far, so it has to come after the other optional
        // fields. The low 16 bits are stored, low byte first.
        const uLong c = crc32(0, (const Bytef*)out.data(), (uInt)out.size());
        out += (char)(c & 0xFF);
        out += (char)((c >> 8) & 0xFF);
    }
    z_stream zs {};
    // Negative window bits give raw deflate data without zlib's own header and trailer, since gzip
    // brings its own.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream. With this much room a single Z_FINISH call can
    // write everything.
    std::vector<unsigned char> packed(deflateBound(&zs, content.size()) + 16);
    zs.next_in = (Bytef*)content.data();
    zs.avail_in = (uInt)content.size();
    zs.next_out = packed.data();
    zs.avail_out = (uInt)packed.size();
    deflate(&zs, Z_FINISH);
    out.append((const char*)packed.data(), zs.total_out);
    deflateEnd(&zs);
    uint32_t c = crc32(0, (const Bytef*)content.data(), (uInt)content.size());
    if (badCrc)
        c ^= 0x1;
    for (int i = 0; i < 4; ++i)
        out += (char)((c >> (8 * i)) & 0xFF);
    // The uncompressed length, low byte first: 300 bytes end in 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out += (char)((content.size() >> (8 * i)) & 0xFF);
    return out;
}

// Some text that compresses into more than one buffer fill.
inline std::string SampleText(size_t size, unsigned seed = 1)
{
    std::string s;
    s.reserve(size);
    unsigned x = seed;
    while (s.size() < size) {
        // Unsigned arithmetic wraps, so a seed gives the same text on each run; seed 1 starts with
        // 'q'.
        x = x * 1103515245u + 12345u;
        s += (char)('a' + (x >> 16) % 26);
        if ((x >> 8) % 13 == 0)
            s += '\n';
    }
    // A newline added after the last letter can make the text one character too long.
    s.resize(size);
    return s;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the final name over the X's, so this must be a writable array.
        char name[] = "/tmp/orvane-test-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code form reports a failed removal without throwing, as a destructor must not
        // let an exception out.
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    std::string path;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline std::string ReadFile(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that can't be opened reads the same as an empty one.
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}
