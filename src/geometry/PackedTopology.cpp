#include "geometry/PackedTopology.h"

#include <cstdint>
#include <cstring>
#include <vector>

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

// Elias gamma codes of zigzag differences, most significant bit first: a value equal to its
// guess takes one bit, one a few steps off takes three to seven.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t>& out) : out(out) { }
    void Put(int32_t value, int32_t guess)
    {
        const uint64_t n = uint64_t(ZigZag(value, guess)) + 1;
        int length = 0;  // bits of n after its leading one
        while ((n >> length) > 1)
            ++length;
        Bits(0, length);
        Bits(n, length + 1);
    }
    void Flush()
    {
        if (count > 0)
            out.push_back(uint8_t(bits << (8 - count)));
        count = 0;
    }

private:
    // At most 33 bits: with fewer than 8 waiting, the word never overflows.
    void Bits(uint64_t value, int n)
    {
        bits = (bits << n) | value;
        count += n;
        while (count >= 8) {
            count -= 8;
            out.push_back(uint8_t(bits >> count));
        }
        bits &= (uint64_t(1) << count) - 1;
    }
    std::vector<uint8_t>& out;
    uint64_t bits = 0;
    int count = 0;
};

class BitReader {
public:
    BitReader(uint8_t const* p, uint8_t const* end) : p(p), end(end) { }
    int32_t Get(int32_t guess)
    {
        Fill();
        int length = 0;
        while (count > 0 && !((bits >> (count - 1)) & 1)) {
            ++length;
            --count;
            if (count == 0)
                Fill();
        }
        Fill();
        if (length + 1 > count)
            return guess;  // only a damaged block ends early
        const uint64_t n = (bits >> (count - length - 1)) & ((uint64_t(1) << (length + 1)) - 1);
        count -= length + 1;
        return UnZigZag(uint32_t(n - 1), guess);
    }

private:
    void Fill()
    {
        while (count <= 56 && p < end) {
            bits = (bits << 8) | *p++;
            count += 8;
        }
    }
    uint8_t const* p;
    uint8_t const* end;
    uint64_t bits = 0;
    int count = 0;
};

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

int32_t GVertexI::*const kColumns[] = {&GVertexI::vertex, &GVertexI::normal, &GVertexI::color,
                                       &GVertexI::texCoord};

}  // namespace

PackedTopology::PackedTopology(GFaceList const& faces, Array<GVertexI> const* tuples)
    : faceLength(faces.getLength()), tupleCount(tuples ? tuples->getLength() : 0)
{
    // Reused from shell to shell: the packing of a large world allocates only what it keeps.
    static thread_local std::vector<uint8_t> out;
    out.clear();
    BitWriter writer(out);
    FaceGuess guess;
    for (int i = 0; i < faceLength; ++i) {
        writer.Put(faces[i], guess.Next());
        guess.Saw(faces[i]);
    }
    for (int c = 1; c < 4; ++c) {
        bool same = true;
        for (int i = 0; i < tupleCount && same; ++i)
            same = (*tuples)[i].*kColumns[c] == (*tuples)[i].vertex;
        if (same)
            likePosition |= uint8_t(1u << c);
    }
    for (int c = 0; c < 4; ++c) {
        if (likePosition & (1u << c))
            continue;
        int32_t previous = 0;
        for (int i = 0; i < tupleCount; ++i) {
            const int32_t value = (*tuples)[i].*kColumns[c];
            writer.Put(value, previous);
            previous = value;
        }
    }
    writer.Flush();
    bytes.Resize(int(out.size()), false, true);
    if (!out.empty())
        std::memcpy(bytes.getData(), out.data(), out.size());
}

void PackedTopology::Unpack(GFaceList& faces, Array<GVertexI>* tuples) const
{
    BitReader reader(bytes.getData(), bytes.getData() + bytes.getLength());
    faces.Resize(faceLength, false, true);
    FaceGuess guess;
    for (int i = 0; i < faceLength; ++i) {
        faces[i] = reader.Get(guess.Next());
        guess.Saw(faces[i]);
    }
    if (!tuples)
        return;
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
