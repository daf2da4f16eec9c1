#include "geometry/PackedTopology.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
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
        near.faces.push_back(small(random));
    }
    for (int i = 0; i < 500; ++i) {
        noise.tuples.push_back({any(random), any(random), any(random), any(random)});
        near.tuples.push_back({small(random), small(random), small(random), small(random)});
    }
    cases.push_back(noise);
    cases.push_back(near);
    for (Case const& c : cases) {
        GFaceList faces = List(c.faces);
        Array<GVertexI> tuples;
        tuples.Append(int(c.tuples.size()), c.tuples.data());
        PackedTopology packed(faces, &tuples);
        EXPECT_EQ(faces.getLength(), packed.FaceListLength()) << c.name;
        EXPECT_EQ(tuples.getLength(), packed.TupleCount()) << c.name;
        GFaceList facesBack = List({1, 2, 3});  // replaced, not appended to
        Array<GVertexI> tuplesBack;
        tuplesBack.Append(GVertexI {1, 1, 1, 1});
        packed.Unpack(facesBack, &tuplesBack);
        EXPECT_TRUE(SameBits(faces, facesBack)) << c.name;
        EXPECT_TRUE(SameBits(tuples, tuplesBack)) << c.name;

        PackedTopology facesOnly(faces, nullptr);
        GFaceList again;
        facesOnly.Unpack(again, nullptr);
        EXPECT_TRUE(SameBits(faces, again)) << c.name;
    }
}

// The lists of a grid of quads whose corners were numbered as first used: a few bits each.
TEST(PackedTopology, ListsNumberedInOrderTakeAFewBitsAnEntry)
{
    const int n = 20;
    GFaceList faces;
    Array<GVertexI> tuples;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) {
            int run[5] = {4, i * n + j, (i + 1) * n + j, (i + 1) * n + j + 1, i * n + j + 1};
            faces.Append(5, run);
        }
    for (int k = 0; k < n * n; ++k)
        tuples.Append(GVertexI {k, k + 1, k, k});
    PackedTopology packed(faces, &tuples);
    const size_t plain =
        sizeof(int) * size_t(faces.getLength()) + sizeof(GVertexI) * size_t(tuples.getLength());
    EXPECT_LT(packed.ByteCount() * 8, plain);
    GFaceList facesBack;
    Array<GVertexI> tuplesBack;
    packed.Unpack(facesBack, &tuplesBack);
    EXPECT_TRUE(SameBits(faces, facesBack));
    EXPECT_TRUE(SameBits(tuples, tuplesBack));
}

}  // namespace
