#pragma once
// PackedTopology: a shell's face list and corner tuples kept in a few bits per entry while the
// shell's pieces alone draw it. Each value is stored as its zigzag difference from a guess (the
// previous run count, the next new corner, the previous value of the same tuple column) as a
// base-8 number in half bytes, so unpacking gives the same lists, bit for bit, whatever they
// hold: most take one half byte. The bytes may be deflated later (Fold): until then they are read
// as written, which costs a first frame a fraction of what deflating and checking the block
// would.

#include "base/Array.h"
#include "geometry/GFaceList.h"
#include "geometry/GVertexI.h"

#include <cstddef>
#include <cstdint>

class PackedTopology {
public:
    enum class When { Now, Later };
    // tuples may be null (a plain shell). Folded Now, the bytes are deflated and read back at once;
    // Later, they wait for Fold.
    PackedTopology(GFaceList const& faces, Array<GVertexI> const* tuples, When fold = When::Now);

    // Refills both lists, without room kept for growing; tuples may be null. False, with both
    // lists left empty, when the bytes cannot be read back (the inflate failed, or they end
    // early or late): no entry is ever guessed.
    bool Unpack(GFaceList& faces, Array<GVertexI>* tuples) const;
    // Whether the bytes were read back whole once made; a pack that did not is not to be kept.
    bool ReadsBack() const { return readsBack; }
    // Deflates bytes left plain, once: kept only when the block reads back whole, else they stay
    // plain (and read back as ever). Answers whether they were deflated now.
    bool Fold();
    bool Folded() const { return deflated; }
    // The plain bytes a fold reads.
    size_t PlainByteCount() const { return deflated ? 0 : size_t(bytes.getLength()); }

    // The inflate call, answering as zlib's uncompress; tests put a failing one in its place.
    static int (*inflateCall)(unsigned char* out, unsigned long* outLength, unsigned char const* in,
                              unsigned long inLength);

    int FaceListLength() const { return faceLength; }
    int TupleCount() const { return tupleCount; }
    size_t ByteCount() const { return size_t(bytes.getLength()); }

private:
    // Deflates the plain bytes, once; kept when the block reads back whole.
    bool FoldPlain();
    // Deflates n plain bytes and reads the block back; keeps it when it reads back whole and is
    // smaller than they are.
    bool FoldBytes(uint8_t const* in, size_t n);
    void KeepBytes(uint8_t const* p, size_t n);
    template <class Reader>
    bool ReadLists(Reader& reader, GFaceList& faces, Array<GVertexI>* tuples) const;

    Array<uint8_t> bytes;
    int32_t faceLength = 0;
    int32_t tupleCount = 0;
    int32_t wholeLength = 0;  // bytes before deflating
    bool deflated = false;
    bool readsBack = true;
    bool foldTried = false;
    // Bit c set: tuple column c (normal, colour, texture coordinate) repeats the position index
    // in every tuple and takes no bytes.
    uint8_t likePosition = 0;
};
