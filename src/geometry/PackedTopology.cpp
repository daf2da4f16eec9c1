#include "geometry/PackedTopology.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

// Differences wrap in 32 bits, so every pair of values round-trips.
uint32_t ZigZag(int32_t value, int32_t guess)
{
    const int32_t d = int32_t(uint32_t(value) - uint32_t(guess));
    return (uint32_t(d) << 1) ^ uint32_t(d >> 31);
}

int32_t UnZigZag(uint32_t z, int32_t guess)
{
    const uint32_t d = (z >> 1) ^ (0u - (z & 1u));
    return int32_t(uint32_t(guess) + d);
}

// Zigzag differences as little-endian base-8 numbers in 4-bit units, two to a byte, low half
// first: most values lie within a few of their guess and take half a byte. The units are written
// one to a byte first, through a pointer the caller keeps, and put two to a byte a block at a
// time (UnitBlock).
constexpr size_t kMostUnits = 11;  // of a 32-bit value

inline uint8_t* PutUnits(uint8_t* u, int32_t value, int32_t guess)
{
    uint32_t z = ZigZag(value, guess);
    while (z >= 8) {
        *u++ = uint8_t((z & 7u) | 8u);
        z >>= 3;
    }
    *u++ = uint8_t(z);
    return u;
}

// n units two to a byte into out, (n + 1) / 2 bytes; an odd last unit has a zero unit above it.
void PairUnits(uint8_t const* units, size_t n, uint8_t* out)
{
    size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight units at a time: a word of eight bytes, each unit in its low half, folded into four.
    for (; i + 8 <= n; i += 8, out += 4) {
        uint64_t w;
        std::memcpy(&w, units + i, 8);
        w = (w | (w >> 4)) & 0x00ff00ff00ff00ffull;
        w = (w | (w >> 8)) & 0x0000ffff0000ffffull;
        const uint32_t four = uint32_t(w | (w >> 16));
        std::memcpy(out, &four, 4);
    }
#endif
    for (; i + 2 <= n; i += 2)
        *out++ = uint8_t(units[i] | (units[i + 1] << 4));
    if (i < n)
        *out = units[i];
}

class NibbleReader {
public:
    NibbleReader(uint8_t const* p, uint8_t const* end) : p(p), end(end) { }
    int32_t Get(int32_t guess)
    {
        uint32_t z = 0;
        for (int shift = 0; shift < 33; shift += 3) {
            if (p == end)
                break;  // only a damaged block ends early
            uint32_t u;
            if (half) {
                u = uint32_t(*p++) >> 4;
            } else {
                u = *p & 15u;
            }
            half = !half;
            z |= (u & 7u) << shift;
            if (!(u & 8u))
                return UnZigZag(z, guess);
        }
        damaged = true;
        return guess;
    }
    // Every value read whole, and nothing left over but the zero unit that closes a last byte.
    bool Whole() const { return !damaged && (half ? p + 1 == end && (*p >> 4) == 0 : p == end); }
    bool Damaged() const { return damaged; }

private:
    uint8_t const* p;
    uint8_t const* end;
    bool half = false;  // the low unit of *p was read
    bool damaged = false;
};

// Deflates one block after another with one compressor: setting one up costs more than folding
// the few kilobytes of a shell's lists. A 4 KB window and the fastest level keep the first frame
// of a large world quick: the patterns worth folding repeat within a few rows of faces, and the
// lazier matching of the middle levels costs a third more time for a tenth fewer bytes. A hash
// of as many entries as the window (memory level 5) finds the same matches, and each block's
// reset clears 8 KB of it rather than 64.
class Deflater {
public:
    Deflater() { ready = deflateInit2(&stream, 1, Z_DEFLATED, 12, 5, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // A zlib block of the n bytes at in, as uncompress reads it; false when it could not be made.
    bool Fold(uint8_t const* in, size_t n, std::vector<uint8_t>& out, size_t& length)
    {
        if (!ready || deflateReset(&stream) != Z_OK || n > UINT32_MAX / 2)
            return false;
        out.resize(deflateBound(&stream, uLong(n)));
        stream.next_in = const_cast<uint8_t*>(in);
        stream.avail_in = uInt(n);
        stream.next_out = out.data();
        stream.avail_out = uInt(out.size());
        if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
            return false;
        length = out.size() - stream.avail_out;
        return true;
    }

private:
    z_stream stream {};
    bool ready = false;
};

// Inflates with one decompressor per thread, set up at its first block and reset for each
// later one, so that reading a pack back allocates nothing inside zlib after the first time.
class Inflater {
public:
    Inflater() { ready = inflateInit(&stream) == Z_OK; }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // As zlib's uncompress answers.
    int Unfold(uint8_t* out, unsigned long* outLength, uint8_t const* in, unsigned long inLength)
    {
        if (!ready)
            ready = inflateInit(&stream) == Z_OK;
        if (!ready)
            return Z_MEM_ERROR;
        if (inflateReset(&stream) != Z_OK || inLength > UINT32_MAX / 2 ||
            *outLength > UINT32_MAX / 2)
            return Z_BUF_ERROR;
        stream.next_in = const_cast<uint8_t*>(in);
        stream.avail_in = uInt(inLength);
        stream.next_out = out;
        stream.avail_out = uInt(*outLength);
        const int result = inflate(&stream, Z_FINISH);
        *outLength -= stream.avail_out;
        return result == Z_STREAM_END ? Z_OK : (result == Z_OK ? Z_BUF_ERROR : result);
    }

private:
    z_stream stream {};
    bool ready = false;
};

int InflateBlock(unsigned char* out, unsigned long* outLength, unsigned char const* in,
                 unsigned long inLength)
{
    static thread_local Inflater inflater;
    return inflater.Unfold(out, outLength, in, inLength);
}

// The guess for each face-list entry: a run count is guessed as the previous count, a corner as
// one past the largest corner so far (shells number their vertices in the order the faces first
// use them). Unpacking replays the same walk over the values it has read.
struct FaceGuess {
    int32_t lastCount = 0;
    int32_t nextNew = 0;
    int64_t left = 0;  // corners left in the current run

    int32_t Next() const { return left > 0 ? nextNew : lastCount; }
    void Saw(int32_t value)
    {
        if (left > 0) {
            if (value >= nextNew && value < INT32_MAX)
                nextNew = value + 1;
            --left;
        } else {
            lastCount = value;
            left = value < 0 ? -int64_t(value) : int64_t(value);
        }
    }
};

// The units of one pack, written one to a byte into a block and put two to a byte into `paired`
// whenever the block fills, so that a list of any length takes one block beside its bytes.
class UnitBlock {
public:
    static constexpr size_t kUnits = size_t(1) << 16;
    // Values written between two looks at the limit, at most.
    static constexpr int kRun = 1024;

    UnitBlock() : room(new uint8_t[kUnits + kMostUnits * (kRun + 1)]) { }
    uint8_t* Begin() { return room.get(); }
    // Where writing may still start kRun + 1 values; the room beyond takes them at their longest.
    uint8_t const* Limit() const { return room.get() + kUnits; }
    // Pairs the units before u into paired but an odd last one, which moves to the start;
    // answers where writing goes on.
    uint8_t* Spill(uint8_t* u, std::vector<uint8_t>& paired)
    {
        uint8_t* begin = room.get();
        const size_t n = size_t(u - begin) & ~size_t(1);
        const size_t old = paired.size();
        paired.resize(old + n / 2);
        PairUnits(begin, n, paired.data() + old);
        if (u > begin + n) {
            begin[0] = begin[n];
            return begin + 1;
        }
        return begin;
    }

private:
    std::unique_ptr<uint8_t[]> room;
};

// One tuple column, each value guessed as the one before it.
template <int32_t GVertexI::*Column>
uint8_t* PutColumn(uint8_t* u, GVertexI const* t, int n, UnitBlock& block,
                   std::vector<uint8_t>& paired)
{
    uint8_t const* const limit = block.Limit();  // a local: the units written never alias it
    int32_t previous = 0;
    for (int i = 0; i < n;) {
        if (u >= limit)
            u = block.Spill(u, paired);
        for (const int stop = std::min(n, i + UnitBlock::kRun); i < stop; ++i) {
            const int32_t value = t[i].*Column;
            u = PutUnits(u, value, previous);
            previous = value;
        }
    }
    return u;
}

int32_t GVertexI::*const kColumns[] = {&GVertexI::vertex, &GVertexI::normal, &GVertexI::color,
                                       &GVertexI::texCoord};

}  // namespace

int (*PackedTopology::inflateCall)(unsigned char*, unsigned long*, unsigned char const*,
                                   unsigned long) = &InflateBlock;

PackedTopology::PackedTopology(GFaceList const& faces, Array<GVertexI> const* tuples, When fold)
    : faceLength(faces.getLength()), tupleCount(tuples ? tuples->getLength() : 0)
{
    // Reused from shell to shell: the packing of a large world allocates only what it keeps.
    static thread_local UnitBlock block;
    static thread_local std::vector<uint8_t> paired;
    paired.clear();
    uint8_t* u = block.Begin();
    uint8_t const* const limit = block.Limit();  // a local: the units written never alias it
    // FaceGuess's walk, a run at a time.
    int32_t lastCount = 0, nextNew = 0;
    int const* f = faces.getData();
    for (int i = 0; i < faceLength;) {
        if (u >= limit)
            u = block.Spill(u, paired);
        const int32_t count = f[i++];
        u = PutUnits(u, count, lastCount);
        lastCount = count;
        const int64_t corners = count < 0 ? -int64_t(count) : int64_t(count);
        const int end = int(std::min<int64_t>(faceLength, i + corners));
        while (i < end) {
            for (const int stop = std::min(end, i + UnitBlock::kRun); i < stop; ++i) {
                const int32_t corner = f[i];
                u = PutUnits(u, corner, nextNew);
                if (corner < INT32_MAX)
                    nextNew = std::max(nextNew, corner + 1);
            }
            if (u >= limit)
                u = block.Spill(u, paired);
        }
    }
    // The position column, with the columns that repeat it found in the same pass.
    GVertexI const* t = tupleCount ? tuples->getData() : nullptr;
    bool normal = true, color = true, texCoord = true;
    int32_t previous = 0;
    for (int i = 0; i < tupleCount;) {
        if (u >= limit)
            u = block.Spill(u, paired);
        for (const int stop = std::min(tupleCount, i + UnitBlock::kRun); i < stop; ++i) {
            const GVertexI tuple = t[i];
            u = PutUnits(u, tuple.vertex, previous);
            previous = tuple.vertex;
            normal &= tuple.normal == tuple.vertex;
            color &= tuple.color == tuple.vertex;
            texCoord &= tuple.texCoord == tuple.vertex;
        }
    }
    likePosition = uint8_t((normal ? 2u : 0u) | (color ? 4u : 0u) | (texCoord ? 8u : 0u));
    if (!normal)
        u = PutColumn<&GVertexI::normal>(u, t, tupleCount, block, paired);
    if (!color)
        u = PutColumn<&GVertexI::color>(u, t, tupleCount, block, paired);
    if (!texCoord)
        u = PutColumn<&GVertexI::texCoord>(u, t, tupleCount, block, paired);
    const size_t left = size_t(u - block.Begin());
    if (paired.empty()) {
        // Every unit still in the block, as for most shells: paired straight into the bytes.
        bytes.Resize(int((left + 1) / 2), false, true);
        PairUnits(block.Begin(), left, bytes.getData());
    } else {
        paired.resize(paired.size() + (left + 1) / 2);
        PairUnits(block.Begin(), left, paired.data() + paired.size() - (left + 1) / 2);
        const bool fits = paired.size() <= size_t(INT32_MAX);  // else more than one array holds
        if (fits)
            KeepBytes(paired.data(), paired.size());
        // The room kept for the next pack stays small: a pack far larger gives its room back.
        if (paired.capacity() > (size_t(1) << 20))
            paired = std::vector<uint8_t>();
        if (!fits) {
            readsBack = false;  // not kept
            return;
        }
    }
    // A block folded now that does not read back is not kept, and says so (ReadsBack).
    if (fold == When::Now)
        FoldPlain();
}

bool PackedTopology::Fold()
{
    if (deflated || foldTried)
        return false;
    // A block that does not read back leaves the plain bytes, which do.
    const bool folded = FoldPlain();
    readsBack = true;
    return folded;
}

bool PackedTopology::FoldPlain()
{
    foldTried = true;
    std::vector<uint8_t> plain(bytes.getData(), bytes.getData() + bytes.getLength());
    return FoldBytes(plain.data(), plain.size());
}

bool PackedTopology::FoldBytes(uint8_t const* in, size_t n)
{
    static thread_local Deflater deflater;
    static thread_local std::vector<uint8_t> folded;
    size_t length = 0;
    if (!deflater.Fold(in, n, folded, length) || length >= size_t(bytes.getLength()) ||
        n > size_t(INT32_MAX))
        return false;
    // Read back at once: a block this thread cannot inflate now is not kept.
    static thread_local std::vector<uint8_t> back;
    back.resize(n);
    unsigned long backLength = back.size();
    readsBack = inflateCall(back.data(), &backLength, folded.data(), length) == Z_OK &&
        backLength == n && std::memcmp(back.data(), in, n) == 0;
    if (!readsBack)
        return false;
    deflated = true;
    wholeLength = int32_t(n);
    KeepBytes(folded.data(), length);
    return true;
}

void PackedTopology::KeepBytes(uint8_t const* p, size_t n)
{
    bytes.Resize(int(n), false, true);
    if (n > 0)
        std::memcpy(bytes.getData(), p, n);
}

// The lists as the reader gives their values back; false when it does not read whole.
template <class Reader>
bool PackedTopology::ReadLists(Reader& reader, GFaceList& faces, Array<GVertexI>* tuples) const
{
    faces.Resize(faceLength, false, true);
    FaceGuess guess;
    for (int i = 0; i < faceLength; ++i) {
        faces[i] = reader.Get(guess.Next());
        guess.Saw(faces[i]);
    }
    if (tuples) {
        tuples->Resize(tupleCount, false, true);
        for (int c = 0; c < 4; ++c) {
            int32_t previous = 0;
            for (int i = 0; i < tupleCount; ++i) {
                GVertexI& t = (*tuples)[i];
                if (likePosition & (1u << c)) {
                    t.*kColumns[c] = t.vertex;
                    continue;
                }
                t.*kColumns[c] = reader.Get(previous);
                previous = t.*kColumns[c];
            }
        }
    }
    // Without the tuples asked for, their bytes stay unread.
    return tuples || !tupleCount ? reader.Whole() : !reader.Damaged();
}

bool PackedTopology::Unpack(GFaceList& faces, Array<GVertexI>* tuples) const
{
    auto fail = [&] {
        faces.Resize(0, false, true);
        if (tuples)
            tuples->Resize(0, false, true);
        return false;
    };
    uint8_t const* data = bytes.getData();
    size_t length = size_t(bytes.getLength());
    std::vector<uint8_t> unfolded;
    if (deflated) {
        unfolded.resize(size_t(wholeLength));
        uLongf back = uLongf(wholeLength);
        if (inflateCall(unfolded.data(), &back, data, uLong(length)) != Z_OK ||
            back != uLongf(wholeLength))
            return fail();
        data = unfolded.data();
        length = size_t(back);
    }
    NibbleReader reader(data, data + length);
    return ReadLists(reader, faces, tuples) ? true : fail();
}
