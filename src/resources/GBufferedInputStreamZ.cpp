/*
 * Unpacks gzip data while it is read, checking each member's CRC and length. ZOpen must come
 * before Read: it points zs at the buffered bytes, starts zlib and has ZCheckHeader parse the
 * header. Read then goes to ZRead, which alternates inflate, ReadTrailer and ZCheckHeader until
 * the data ends, or to the base class when the data is not gzip. While decoding, zs.next_in and
 * zs.avail_in are the true read position and buffer.position is not kept up. zResult carries the
 * decoder's state from call to call, and a failure stored there stays until ZClear.
 */
#include "resources/GBufferedInputStreamZ.h"

#include "resources/ArchiveUnpack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
const int gzMagic[2] = {0x1F, 0x8B};

enum {
    flagHeaderCrc = 0x02,
    flagExtra = 0x04,
    flagName = 0x08,
    flagComment = 0x10,
    // The top three bits. A set one makes ZCheckHeader refuse the member, as it could announce a
    // field the parser cannot skip.
    flagReserved = 0xE0
};
}  // namespace

GBufferedInputStreamZ::GBufferedInputStreamZ(IStream* source, ULONG capacity, ULONG preloadCount,
                                             const void* preload, IProgressObserver* observer)
    : GBufferedInputStream(source, capacity, preloadCount, preload, observer)
{
    ZClear();
}

GBufferedInputStreamZ::~GBufferedInputStreamZ()
{
    EndDecoder();
}

void GBufferedInputStreamZ::EndDecoder()
{
    if (started)
        inflateEnd(&zs);
    started = false;
}

void GBufferedInputStreamZ::ZClear()
{
    // Has to come before the memset, which would wipe zlib's state pointer and leak its memory.
    // The buffer is left alone, so ZOpen can still use preloaded bytes.
    EndDecoder();
    std::memset(&zs, 0, sizeof zs);
    zResult = zRunning;
    endOfInput = 0;
    inputBuffer = nullptr;
    crc = crc32(0L, Z_NULL, 0);
    memberStart = 0;
    failure = "";
    passThrough = 0;
    mode = 0;
}

void GBufferedInputStreamZ::Corrupt(const char* what)
{
    zResult = zCorrupt;
    // The first message wins. Only the pointer is stored, so pass string literals.
    if (!*failure)
        failure = what;
}

int GBufferedInputStreamZ::GetByte()
{
    if (endOfInput)
        return -1;
    if (zs.avail_in == 0) {
        const HRESULT hr = FillBuffer(buffer.Capacity());
        inputBuffer = buffer.Memory();
        zs.next_in = inputBuffer;
        zs.avail_in = (uInt)buffer.Size();
        if (zs.avail_in == 0) {
            // Sticky: from here on GetByte answers -1 without asking the source again.
            endOfInput = 1;
            if (FAILED(hr))
                zResult = zSourceFailed;
            return -1;
        }
    }
    zs.avail_in--;
    return *zs.next_in++;
}

void GBufferedInputStreamZ::PutBack(int byte)
{
    // If the byte still lies in the buffer, stepping back is enough.
    if (zs.next_in && zs.next_in > buffer.Memory()) {
        zs.next_in--;
        zs.avail_in++;
        return;
    }
    // The byte came from an earlier fill: put it in front of what is left.
    std::vector<unsigned char> rest(1 + zs.avail_in);
    rest[0] = (unsigned char)byte;
    if (zs.avail_in)
        std::memcpy(rest.data() + 1, zs.next_in, zs.avail_in);
    // Can grow the buffer by one byte: if 0x1F ended one fill and the next filled all 4096 bytes
    // without the second magic byte, 1 + 4096 bytes must fit. Preload may move the storage, so the
    // pointers are taken anew below.
    buffer.Preload(rest.data(), (ULONG)rest.size());
    inputBuffer = buffer.Memory();
    zs.next_in = inputBuffer;
    zs.avail_in = (uInt)rest.size();
}

int GBufferedInputStreamZ::ZOpen()
{
    ZClear();
    mode = 'r';
    inputBuffer = buffer.Memory();
    zs.next_in = inputBuffer ? inputBuffer + buffer.position : nullptr;
    zs.avail_in = inputBuffer ? (uInt)buffer.Available() : 0;
    // A negative window size selects raw inflate. The gzip header and trailer are parsed in this
    // class, so zlib must not look for a wrapper.
    const int init = inputBuffer ? inflateInit2(&zs, -MAX_WBITS) : Z_STREAM_ERROR;
    started = init == Z_OK;
    if (!started || !inputBuffer) {
        EndDecoder();
        Corrupt("corrupt gzip stream: the decoder cannot start");
        return init != Z_OK ? init : zCorrupt;
    }
    const int header = ZCheckHeader();
    zs.avail_out = 0;
    return header;
}

int GBufferedInputStreamZ::ZCheckHeader()
{
    const int first = GetByte();
    // The second byte is taken only after a matching first, so at most two bytes ever need to go
    // back, last one first.
    const int second = first == gzMagic[0] ? GetByte() : -1;
    if (first != gzMagic[0] || second != gzMagic[1]) {
        // Not gzip: every real byte taken goes back and is handed out as it is.
        if (second >= 0)
            PutBack(second);
        if (first >= 0) {
            PutBack(first);
            passThrough = 1;
            // Hands the position from zs back to the buffer, because the base class's Read
            // continues from buffer.position.
            buffer.position = (int)(zs.next_in - buffer.Memory());
            buffer.SetSize(buffer.position + (int)zs.avail_in);
        }
        // zEnd means that not even one byte was left: an empty stream, or the normal end after the
        // last member.
        zResult = zs.avail_in == 0 ? zEnd : zRunning;
        return zResult;
    }

    const int method = GetByte();
    const int flags = GetByte();
    if (method != Z_DEFLATED || flags < 0 || (flags & flagReserved)) {
        Corrupt("corrupt gzip stream: unknown method or flags in the header");
        return zResult;
    }
    for (int i = 0; i < 6; ++i)  // MTIME, XFL, OS
        GetByte();
    if (flags & flagExtra) {
        const int low = GetByte();
        const int high = GetByte();
        // Little-endian: low = 5 and high = 1 give 5 + 256 = 261 bytes to skip. A missing length
        // byte counts as 0.
        int length = (low < 0 || high < 0) ? 0 : low | (high << 8);
        while (length-- > 0 && GetByte() >= 0) {
        }
    }
    if (flags & flagName) {
        int c;
        // Stops at the terminating zero and also at -1, the end of input.
        while ((c = GetByte()) > 0) {
        }
    }
    if (flags & flagComment) {
        int c;
        while ((c = GetByte()) > 0) {
        }
    }
    if (flags & flagHeaderCrc) {
        GetByte();
        GetByte();
    }
    // One check covers all the fields above, since any GetByte that ran out has set endOfInput. A
    // header ending exactly on the last byte passes here, and ZRead then finds the data cut short.
    if (endOfInput)
        Corrupt("corrupt gzip stream: cut short in the header");
    else
        zResult = zRunning;
    return zResult;
}

bool GBufferedInputStreamZ::ReadTrailer()
{
    // CRC-32 of the member's data, then its length modulo 2^32, both little-endian.
    uint32_t stored[2] = {0, 0};
    for (uint32_t& word : stored)
        for (int i = 0; i < 4; ++i) {
            const int c = GetByte();
            if (c < 0) {
                Corrupt("corrupt gzip stream: cut short in the trailer");
                return false;
            }
            // The bytes 04 01 00 00 give 4 + (1 << 8) = 260.
            word |= (uint32_t)c << (8 * i);
        }
    // ZRead must have added all of the member's output to crc before calling this.
    if (stored[0] != crc) {
        Corrupt("corrupt gzip stream: CRC check failed");
        return false;
    }
    if (stored[1] != (uint32_t)(zs.total_out - memberStart)) {
        Corrupt("corrupt gzip stream: length check failed");
        return false;
    }
    return true;
}

HRESULT GBufferedInputStreamZ::ZRead(void* dst, ULONG count, ULONG* got)
{
    if (got)
        *got = 0;
    if (mode != 'r' || zResult == zCorrupt || zResult == zSourceFailed)
        return E_FAIL;
    if (zResult == zEnd)
        return S_OK;
    if (!dst)
        return E_INVALIDARG;

    zs.next_out = static_cast<Bytef*>(dst);
    zs.avail_out = count;
    // Start of the output not yet counted in crc. One call can cross several members, so crc is
    // brought up to date at each member's end and again on leaving.
    Bytef* spanStart = zs.next_out;
    HRESULT answer = S_OK;

    while (zs.avail_out > 0) {
        if (zs.avail_in == 0 && !endOfInput) {
            answer = FillBuffer(buffer.Capacity());
            inputBuffer = buffer.Memory();
            zs.next_in = inputBuffer;
            zs.avail_in = (uInt)buffer.Size();
            if (zs.avail_in == 0) {
                endOfInput = 1;
                if (FAILED(answer)) {
                    zResult = zSourceFailed;
                    break;
                }
            } else if (FAILED(answer)) {
                // The bytes that came with the failure stay in zs for a later call.
                break;
            }
        }
        // The data may unpack to the bound that unpacking to disk has, over all its members: one
        // byte past it is decoded to learn that the data goes on, and is not handed out.
        const uint64_t bound = uint64_t(std::max<int64_t>(Unzip_maxTotalSize, 0));
        // With a bound of 100, total_out at 95 and 50 bytes wanted, room is 6 and held is 44. If
        // inflate fills all 6, total_out is 101 and the last byte is taken back. total_out has not
        // passed the bound at this point, so room is at least 1.
        const uInt room = (uInt)std::min<uint64_t>(zs.avail_out, bound + 1 - zs.total_out);
        const uInt held = zs.avail_out - room;
        zs.avail_out = room;
        const int ret = inflate(&zs, Z_PARTIAL_FLUSH);
        zs.avail_out += held;
        if (zs.total_out > bound) {
            zs.next_out--;
            zs.avail_out++;
            Corrupt("decompressed data exceeds the size limit");
            break;
        }
        if (ret == Z_OK) {
            zResult = zRunning;
        } else if (ret == Z_STREAM_END) {
            crc = crc32(crc, spanStart, (uInt)(zs.next_out - spanStart));
            spanStart = zs.next_out;
            if (ReadTrailer()) {
                // Another member may follow; anything else after a member is ignored.
                const int next = ZCheckHeader();
                // ZCheckHeader sets passThrough for any non-gzip bytes. Left set, it would make
                // Read hand out the ignored bytes after the member as data.
                if (passThrough) {
                    passThrough = 0;
                    zResult = zEnd;
                } else if (next == zRunning) {
                    const uLong totalIn = zs.total_in, totalOut = zs.total_out;
                    // inflateReset zeroes both totals. They are restored so that the bound covers
                    // all members together, and memberStart gives each its own length: after
                    // members of 300 and 200 bytes, total_out is 500 and 500 - 300 = 200.
                    inflateReset(&zs);
                    zs.total_in = totalIn;
                    zs.total_out = totalOut;
                    crc = crc32(0L, Z_NULL, 0);
                    memberStart = totalOut;
                }
            }
        } else if (ret == Z_BUF_ERROR && !endOfInput && zs.avail_in == 0) {
            zResult = zRunning;  // no progress for want of input; the next pass refills
        } else if (ret == Z_BUF_ERROR) {
            Corrupt("corrupt gzip stream: cut short");
        } else {
            Corrupt("corrupt gzip stream: invalid compressed data");
        }
        if (zResult != zRunning)
            break;
        // With the output full, the verdict waits for the next call, as zlib may still hold
        // decoded bytes.
        if (endOfInput && zs.avail_in == 0 && zs.avail_out > 0) {
            // Input is exhausted in the middle of a member: the data was cut short.
            Corrupt("corrupt gzip stream: cut short");
            break;
        }
    }
    crc = crc32(crc, spanStart, (uInt)(zs.next_out - spanStart));
    // Bytes decoded before corruption was found are handed out first with S_OK; the next call then
    // fails on the stored zResult.
    const ULONG produced = count - zs.avail_out;
    if (got)
        *got = produced;
    // A failure with nothing to hand out must not read as the end of data.
    if (produced == 0 && (zResult == zCorrupt || zResult == zSourceFailed) && SUCCEEDED(answer))
        return E_FAIL;
    return answer;
}

HRESULT GBufferedInputStreamZ::Read(void* dst, ULONG count, ULONG* got)
{
    // Only this path reports progress and checks for an abort, as ZRead does not pass through the
    // base Read.
    if (passThrough)
        return GBufferedInputStream::Read(dst, count, got);
    return ZRead(dst, count, got);
}

HRESULT GBufferedInputStreamZ::Close()
{
    int ended = Z_OK;
    if (started) {
        ended = inflateEnd(&zs);
        // Keeps the destructor from ending the decoder a second time.
        started = false;
    }
    return (zResult < 0 || ended != Z_OK) ? E_FAIL : S_OK;
}

HRESULT GBufferedInputStreamZ::Attach(IStream* newSource)
{
    EndDecoder();
    GBufferedInputStream::Attach(newSource);
    ZClear();
    FillBuffer(buffer.Capacity());
    // The decoder result serves as the HRESULT: 0 is S_OK, zEnd (1) is still a success code, and
    // negative values count as failures.
    return (HRESULT)ZOpen();
}
