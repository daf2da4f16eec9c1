/*
 * Packs a face list, with or without a list of vertex tuples, unpacks it and compares the result
 * with the input. A pack is either deflated when it is made or left plain and folded by a later
 * call, and the round trip has to hold in each of these forms. Two further tests bound the size:
 * half a byte a value for a plain pack of well guessed lists, and an eighth of the raw size for a
 * grid numbered in order.
 */
#include "geometry/PackedTopology.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

GFaceList List(std::vector<int> const& values)
{
    GFaceList out;
    out.Append(int(values.size()), values.data());
    return out;
}

bool SameBits(GFaceList const& a, GFaceList const& b)
{
    // Lengths are compared first so memcmp never reads past the shorter list, and empty lists stop
    // there because their data pointer may be null, which memcmp does not accept.
    return a.getLength() == b.getLength() &&
        (a.getLength() == 0 ||
         std::memcmp(a.getData(), b.getData(), sizeof(int) * size_t(a.getLength())) == 0);
}

bool SameBits(Array<GVertexI> const& a, Array<GVertexI> const& b)
{
    return a.getLength() == b.getLength() &&
        (a.getLength() == 0 ||
         std::memcmp(a.getData(), b.getData(), sizeof(GVertexI) * size_t(a.getLength())) == 0);
}

// Lists no shell would hold round-trip as well: the guesses only decide the size.
TEST(PackedTopology, AnyListsComeBackBitForBit)
{
    std::mt19937 random(84);
    std::uniform_int_distribution<int> any(INT_MIN, INT_MAX);
    std::uniform_int_distribution<int> small(-3, 40);
    struct Case {
        const char* name;
        std::vector<int> faces;
        std::vector<GVertexI> tuples;
    };
    // A face list is a row of runs, each a count followed by that many indices. Some lists here
    // break that form on purpose: {5, 0, 1} announces five indices and holds two, and the extremes
    // use INT_MIN as a count. They must come back unchanged too, so unpacking cannot rely on well
    // formed runs.
    std::vector<Case> cases = {
        {"empty", {}, {}},
        {"faces only", {3, 0, 1, 2, 4, 2, 1, 3, 4}, {}},
        {"holes and empty runs", {4, 0, 1, 2, 3, -3, 4, 5, 6, 0, 3, 7, 8, 9}, {}},
        {"last run cut short", {5, 0, 1}, {}},
        {"extremes",
         {INT_MIN, INT_MAX, 0, -1, 3, INT_MAX, INT_MIN, 7},
         {{INT_MIN, INT_MAX, -1, 0}, {INT_MAX, INT_MIN, 5, -7}, {0, 0, 0, 0}}},
        {"columns like the position", {3, 0, 1, 2}, {{4, 4, 4, 4}, {9, 9, 9, 9}, {2, 2, 2, 2}}},
        {"one column differs", {3, 0, 1, 2}, {{4, 4, 4, 4}, {9, 9, 1, 9}, {2, 2, 2, 2}}},
    };
    Case noise {"noise", {}, {}};
    Case near {"near values", {}, {}};
    for (int i = 0; i < 3000; ++i) {
        noise.faces.push_back(any(random));
        // These values stay within -3..40, close to one another, while the noise beside them spans
        // the whole int range, so short and long encodings are both used heavily.
        near.faces.push_back(small(random));
    }
    for (int i = 0; i < 500; ++i) {
        noise.tuples.push_back({any(random), any(random), any(random), any(random)});
        near.tuples.push_back({small(random), small(random), small(random), small(random)});
    }
    // Units past the block the writer puts two to a byte at a time, cut at odd and even counts.
    Case longer {"longer than a block", {}, {}};
    // Every seventh value, starting with the first, comes from the full int range. As seven is
    // odd, these wide values fall on even and odd positions in turn among the small ones.
    for (int i = 0; i < 30000; ++i)
        longer.faces.push_back(i % 7 ? small(random) : any(random));
    for (int i = 0; i < 6000; ++i)
        longer.tuples.push_back({any(random), small(random), i, any(random)});
    cases.push_back(noise);
    cases.push_back(near);
    cases.push_back(longer);
    // Each form: deflated at once, plain as a first draw leaves it, and plain folded later.
    enum class Form { Now, Plain, FoldedLater };
    for (Case const& c : cases)
        for (Form form : {Form::Now, Form::Plain, Form::FoldedLater}) {
            // The number in the name is the enum's value: 0 for Now, 1 for Plain, 2 for
            // FoldedLater.
            const std::string name = std::string(c.name) + " form " + std::to_string(int(form));
            GFaceList faces = List(c.faces);
            Array<GVertexI> tuples;
            tuples.Append(int(c.tuples.size()), c.tuples.data());
            const auto when =
                form == Form::Now ? PackedTopology::When::Now : PackedTopology::When::Later;
            PackedTopology packed(faces, &tuples, when);
            if (form == Form::FoldedLater)
                packed.Fold();
            EXPECT_EQ(faces.getLength(), packed.FaceListLength()) << name;
            EXPECT_EQ(tuples.getLength(), packed.TupleCount()) << name;
            GFaceList facesBack = List({1, 2, 3});  // replaced, not appended to
            Array<GVertexI> tuplesBack;
            tuplesBack.Append(GVertexI {1, 1, 1, 1});
            EXPECT_TRUE(packed.Unpack(facesBack, &tuplesBack)) << name;
            EXPECT_TRUE(SameBits(faces, facesBack)) << name;
            EXPECT_TRUE(SameBits(tuples, tuplesBack)) << name;

            // The same faces are packed without tuples, and null is passed again on unpacking, so
            // the face list has to be restorable by itself.
            PackedTopology facesOnly(faces, nullptr, when);
            if (form == Form::FoldedLater)
                facesOnly.Fold();
            GFaceList again;
            EXPECT_TRUE(facesOnly.Unpack(again, nullptr)) << name;
            EXPECT_TRUE(SameBits(faces, again)) << name;
        }
}

// A plain pack takes half a byte for a value near its guess, and is folded once.
TEST(PackedTopology, PlainPacksTakeHalfBytesAValueNearItsGuess)
{
    GFaceList faces;
    for (int f = 0; f < 100; ++f) {
        // Run f is 3, 3f, 3f + 1, 3f + 2, so the indices simply count up through the list: 3 0 1
        // 2, 3 3 4 5 and so on.
        int run[4] = {3, 3 * f, 3 * f + 1, 3 * f + 2};
        faces.Append(4, run);
    }
    PackedTopology plain(faces, nullptr, PackedTopology::When::Later);
    EXPECT_FALSE(plain.Folded());
    // 100 runs of 4 values make 400 values, hence 200 bytes.
    EXPECT_EQ(size_t(faces.getLength()) / 2, plain.ByteCount());
    EXPECT_EQ(plain.ByteCount(), plain.PlainByteCount());
    // Fold answers whether it did the folding: true here, false on the repeated call. After it, no
    // plain bytes are counted any more.
    EXPECT_TRUE(plain.Fold());
    EXPECT_TRUE(plain.Folded());
    EXPECT_EQ(0u, plain.PlainByteCount());
    EXPECT_FALSE(plain.Fold());  // once

    // An odd count of values closes the last byte with a zero unit, which is no value.
    GFaceList odd = List({3, 0, 1, 2, 2, 1, 0});
    PackedTopology oddPlain(odd, nullptr, PackedTopology::When::Later);
    // Seven values fill three and a half bytes, rounded up to 4. Unpacking must still give seven
    // values and not read the filler as an eighth.
    EXPECT_EQ(4u, oddPlain.ByteCount());
    GFaceList back;
    EXPECT_TRUE(oddPlain.Unpack(back, nullptr));
    EXPECT_TRUE(SameBits(odd, back));
}

// The lists of a grid of quads whose corners were numbered as first used: a few bits each.
TEST(PackedTopology, ListsNumberedInOrderTakeAFewBitsAnEntry)
{
    const int n = 20;
    GFaceList faces;
    Array<GVertexI> tuples;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            // Corners are numbered row by row, n to a row, and each cell goes around its four:
            // cell (0, 0) gives 4, 0, 20, 21, 1. The 19 by 19 cells make 361 runs, or 1805 values.
            int run[5] = {4, i * n + j, (i + 1) * n + j, (i + 1) * n + j + 1, i * n + j + 1};
            faces.Append(5, run);
        }
    for (int k = 0; k < n * n; ++k)
        tuples.Append(GVertexI {k, k + 1, k, k});
    PackedTopology packed(faces, &tuples);
    const size_t plain =
        sizeof(int) * size_t(faces.getLength()) + sizeof(GVertexI) * size_t(tuples.getLength());
    // An eighth of the raw size is 4 bits for each 32-bit value on average.
    EXPECT_LT(packed.ByteCount() * 8, plain);
    GFaceList facesBack;
    Array<GVertexI> tuplesBack;
    packed.Unpack(facesBack, &tuplesBack);
    EXPECT_TRUE(SameBits(faces, facesBack));
    EXPECT_TRUE(SameBits(tuples, tuplesBack));
}

}  // namespace
