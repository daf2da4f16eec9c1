/*
 * Checks how computeNormalIndices assigns face corners to shared normal slots, and how
 * CompressShell rebuilds a shell without unused positions. The crease tests pass index lists whose
 * faces end with -1, then compare the answer, the face normals and the slot of each list entry.
 * The shell tests build a source GShellI, take a reference on source and target, read back the
 * target's positions, tuples, faces or normals, and release both at the end.
 */
#include "geometry/CompressShell.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexFace.h"
#include "support/FaceLists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

typedef Point3<float> P3;

// Outputs of one call. faceNormals holds one entry per face, while normalIndex runs parallel to
// the index list and holds -1 for an entry that is no corner, such as a separator.
struct Result {
    int answer;
    PointArray faceNormals;
    IntArray normalIndex;
};

Result Compute(std::vector<int32_t> const& index, std::vector<P3> const& coords, float crease,
               bool ccw = true)
{
    Result r;
    r.answer = computeNormalIndices(int(index.size()), index.data(), int(coords.size()),
                                    coords.data(), crease, ccw, r.faceNormals, r.normalIndex);
    return r;
}

// Runs counter-clockwise seen from +z, so with ccw true the face normals point to +z.
std::vector<P3> const square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(CreaseAngle, FlatSquareSmoothsSharedCorners)
{
    // Winding flips only the sign of the normals. The two triangles are coplanar, so even a crease
    // angle of 0 merges them, and here the slots equal the position numbers.
    for (bool ccw : {true, false}) {
        Result r = Compute({0, 1, 2, -1, 0, 2, 3, -1}, square, 0, ccw);
        EXPECT_EQ(1, r.answer);
        ASSERT_EQ(2, r.faceNormals.getLength());
        EXPECT_EQ(P3(0, 0, ccw ? 1.0f : -1.0f), r.faceNormals[0]);
        EXPECT_EQ((std::vector<int> {0, 1, 2, -1, 0, 2, 3, -1}), Entries(r.normalIndex));
    }
}

TEST(CreaseAngle, FoldedSquareSplitsAtTheFold)
{
    // Folded along the diagonal 0-2 by 90 degrees.
    std::vector<P3> folded = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}};
    std::vector<int32_t> faces = {0, 1, 2, -1, 0, 2, 3, -1};
    // The unit normals are (0, 0, 1) and (1, -1, 1) / sqrt(3), about 0.955 radians apart: a crease
    // of 0.5 splits the fold and 1.6 smooths it. Entries 0 and 4 both name position 0, entries 2
    // and 5 both name position 2.
    Result sharp = Compute(faces, folded, 0.5f);
    EXPECT_EQ(-1, sharp.answer);
    // Each face keeps its own slot: the corners on the fold differ.
    EXPECT_NE(sharp.normalIndex[0], sharp.normalIndex[4]);
    EXPECT_EQ(sharp.normalIndex[0], sharp.normalIndex[1]);
    EXPECT_EQ(sharp.normalIndex[4], sharp.normalIndex[6]);
    Result smooth = Compute(faces, folded, 1.6f);
    EXPECT_EQ(1, smooth.answer);
    EXPECT_EQ(smooth.normalIndex[0], smooth.normalIndex[4]);
    EXPECT_EQ(smooth.normalIndex[2], smooth.normalIndex[5]);
}

TEST(CreaseAngle, CubeSharpAndSmooth)
{
    // Bits 0, 1 and 2 of the corner number are its x, y and z, so corner 5 is (1, 0, 1).
    std::vector<P3> cube;
    for (int i = 0; i < 8; ++i)
        cube.push_back(P3(float(i & 1), float((i >> 1) & 1), float(i >> 2)));
    std::vector<int32_t> faces = {0, 2, 3, 1, -1, 1, 3, 7, 5, -1, 5, 7, 6, 4, -1,
                                  4, 6, 2, 0, -1, 7, 3, 2, 6, -1, 1, 5, 4, 0, -1};
    Result sharp = Compute(faces, cube, 0.5f);
    EXPECT_EQ(-1, sharp.answer);
    // With nothing smoothed, each of the six faces has one slot for its four corners. Slots count
    // from 0, so the highest is 5.
    int most = 0;
    for (int i = 0; i < sharp.normalIndex.getLength(); ++i)
        most = std::max(most, sharp.normalIndex[i]);
    EXPECT_EQ(5, most);
    // Just above pi / 2 (1.570796), so faces at right angles still smooth together.
    Result smooth = Compute(faces, cube, 1.5708f);
    EXPECT_EQ(1, smooth.answer);
    // Corner 0 of the back face and of the bottom face share a slot.
    EXPECT_EQ(smooth.normalIndex[0], smooth.normalIndex[28]);
}

TEST(CreaseAngle, RunEdgeCases)
{
    // Two corners span no plane: the face gets the default normal (0, 0, 1) and one slot for both.
    // The answer is -1 because no corners of different faces were joined.
    Result two = Compute({0, 1, -1}, square, 0);
    EXPECT_EQ(P3(0, 0, 1), two.faceNormals[0]);
    EXPECT_EQ(two.normalIndex[0], two.normalIndex[1]);
    EXPECT_EQ(-1, two.answer);

    // Without a closing -1 the list still makes one face, but its last entry gets no slot.
    Result open = Compute({0, 1, 2}, square, 0);
    EXPECT_EQ(1, open.faceNormals.getLength());
    EXPECT_EQ(-1, open.normalIndex[2]);

    // The leading -1 closes a face without corners. It still takes a place in faceNormals, so the
    // triangle's normal is entry 1, not 0.
    Result empty = Compute({-1, 0, 1, 2, -1}, square, 0);
    ASSERT_EQ(2, empty.faceNormals.getLength());
    EXPECT_EQ(P3(0, 0, 1), empty.faceNormals[0]);
    EXPECT_EQ(P3(0, 0, 1), empty.faceNormals[1]);

    // A last entry that repeats the face's first position is not a second corner; the first
    // occurrence keeps the slot.
    Result repeated = Compute({0, 1, 2, 0, -1}, square, 0);
    EXPECT_EQ(-1, repeated.normalIndex[3]);
    EXPECT_GE(repeated.normalIndex[0], 0);

    // Indices beyond the coordinates get no slot and read nothing.
    Result wild = Compute({0, 1, 2, 99, -1}, square, 0);
    EXPECT_EQ(-1, wild.normalIndex[3]);
    EXPECT_EQ(P3(0, 0, 1), wild.faceNormals[0]);

    Result none = Compute({0, 1, 2, -1}, {}, 0);
    EXPECT_EQ(-1, none.answer);
}

TEST(CreaseAngle, SaysWhetherEveryEntryNamingAPositionIsACorner)
{
    const struct {
        std::vector<int32_t> index;
        bool every;
    } cases[] = {
        {{0, 1, 2, -1, 0, 2, 3, -1}, true}, {{0, 1, 2, -1, 0, 2, 3}, false},  // the unclosed list's last entry
        {{0, 1, 2, 0, -1, 2, 3, 0}, false},                                   // a closing repeat
        {{0, 1, 2, 99, -1, 1, 3}, false},   {{0, 1, 2, 99, -1}, true},  // 99 names no position
        {{-1, 0, 1, 2, -1, -1}, true},      {{0, 0, -1, 3, 3, 3, -1}, false}, {{}, true},
    };
    for (const auto& c : cases) {
        PointArray faceNormals;
        IntArray normalIndex, first;
        // Starts as the opposite of the expected value, so a call that leaves the flag unwritten
        // fails.
        bool every = !c.every;
        computeNormalIndices(int(c.index.size()), c.index.data(), int(square.size()), square.data(),
                             1.0f, true, faceNormals, normalIndex, &first, nullptr, &every);
        EXPECT_EQ(c.every, every) << ::testing::PrintToString(c.index);
        // Every corner has a slot and a first corner at or before it, the others neither.
        int corners = 0;
        for (int p = 0; p < int(c.index.size()); ++p) {
            if (normalIndex[p] < 0) {
                EXPECT_EQ(-1, first[p]);
                continue;
            }
            ++corners;
            EXPECT_LE(first[p], p);
            EXPECT_EQ(c.index[size_t(first[p])], c.index[size_t(p)]);
            EXPECT_EQ(normalIndex[first[p]], normalIndex[p]);
        }
        // Recounts the flag independently: it is true exactly when all entries naming one of the
        // four positions became corners. For 0, 1, 2, -1, 0, 2, 3 there are 6 such entries but
        // only 5 corners, as the unclosed 3 is dropped.
        const int named = int(std::count_if(c.index.begin(), c.index.end(),
                                            [](int32_t v) { return v >= 0 && v < 4; }));
        EXPECT_EQ(c.every, corners == named) << ::testing::PrintToString(c.index);
    }
}

TEST(CreaseAngle, ManyFacesAroundOnePositionShareOrSplitItsSlot)
{
    // A flat fan of 20 triangles around position 0, and a fin standing on it: 21 corners at
    // the centre, 20 of them smoothed together, the fin's on a slot of its own.
    const float pi = 3.14159265f;
    std::vector<P3> points = {{0, 0, 0}};
    for (int i = 0; i < 20; ++i)
        points.push_back(P3(std::cos(2 * pi * float(i) / 20), std::sin(2 * pi * float(i) / 20), 0));
    points.push_back(P3(0, 0, 1));
    std::vector<int32_t> index;
    // Ring positions are 1 to 20, and i % 20 + 1 wraps the last triangle back to 1. Each triangle
    // takes 4 list entries, so the centre corner of a face is at 4 * face and the fin starts at
    // entry 80.
    for (int i = 1; i <= 20; ++i)
        index.insert(index.end(), {0, i, i % 20 + 1, -1});
    const int fin = int(index.size());
    index.insert(index.end(), {0, 1, 21, -1});
    PointArray faceNormals, slotNormals;
    IntArray normalIndex, first;
    // The answer is 1 although the fin splits off: joining some corners of different faces is
    // enough.
    ASSERT_EQ(1,
              computeNormalIndices(int(index.size()), index.data(), int(points.size()),
                                   points.data(), 0.5f, true, faceNormals, normalIndex, &first,
                                   &slotNormals));
    ASSERT_EQ(21, faceNormals.getLength());
    const int centre = normalIndex[0];
    for (int face = 0; face < 20; ++face) {
        EXPECT_EQ(centre, normalIndex[4 * face]) << face;
        EXPECT_EQ(0, first[4 * face]) << face;
    }
    EXPECT_NE(centre, normalIndex[fin]);
    EXPECT_EQ(fin, first[fin]);
    ASSERT_LT(centre, slotNormals.getLength());
    EXPECT_EQ(P3(0, 0, 1), slotNormals[centre]);
    // slotNormals is indexed by slot, not by face or position. The fin is face 20, at a right
    // angle to the fan and far beyond the crease of 0.5, so its slot holds just its own normal.
    const P3 own = slotNormals[normalIndex[fin]];
    EXPECT_FLOAT_EQ(faceNormals[20].x, own.x);
    EXPECT_FLOAT_EQ(faceNormals[20].y, own.y);
    EXPECT_FLOAT_EQ(faceNormals[20].z, own.z);
}

TEST(CompressShell, KeepsOnlyUsedPositionsRenumbered)
{
    // No face uses position 1, so positions 0, 2 and 3 become 0, 1 and 2, and the last tuple's
    // vertex goes from 3 to 2.
    std::vector<P3> points = {{0, 0, 0}, {9, 9, 9}, {1, 0, 0}, {0, 1, 0}};
    int faces[] = {3, 0, 2, 3};
    GShellI* source = new GShellI(4, points.data(), 4, faces, false);
    source->AddRef();
    GShellI* target = CompressShell(source, nullptr, 1, 0);
    target->AddRef();
    ASSERT_EQ(3, target->v.getLength());
    EXPECT_EQ(P3(1, 0, 0), target->v[1]);
    EXPECT_EQ(P3(0, 1, 0), target->v[2]);
    ASSERT_EQ(3, target->HeldTuples().getLength());
    EXPECT_EQ((std::vector<int> {3, 0, 1, 2}), Entries(target->HeldFaces()));
    EXPECT_EQ(2, target->HeldTuples()[2].vertex);
    target->Release();
    source->Release();
}

TEST(CompressShell, MergesEqualPositionsToTheHighestIndex)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    int faces[] = {3, 0, 1, 2};
    GShellI* source = new GShellI(4, points.data(), 4, faces, false);
    source->AddRef();
    GShellI* target = CompressShell(source, nullptr, 0, 1);
    target->AddRef();
    // Merging rewrites the source's own tuples: positions 0 and 3 are equal, and tuple 0 now names
    // 3. Dropping position 0 then shifts 1, 2, 3 to 0, 1, 2, so the target's tuple 0 names 2.
    EXPECT_EQ(3, source->HeldTuples()[0].vertex);
    // Position 0 is used by nothing any more.
    ASSERT_EQ(3, target->v.getLength());
    EXPECT_EQ(2, target->HeldTuples()[0].vertex);
    EXPECT_EQ(P3(0, 0, 0), target->v[2]);
    target->Release();
    source->Release();
}

TEST(CompressShell, TuplesNamingMissingAttributesReadNothingBeyond)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    GShellI* source = new GShellI;
    source->AddRef();
    source->SetV(3, points.data());
    source->SetVN(1, points.data(), 0);
    // Tuple 1 names normal 50 where only one exists. The target gets one normal for slot 0, shared
    // by tuples 0 and 2, and a zero one for the missing slot.
    GVertexI tuples[] = {{0, 0, 0, 0}, {1, 50, 0, 0}, {2, 0, 0, 0}};
    source->SetVertices(3, tuples);
    int faces[] = {3, 0, 1, 2};
    source->SetFaceList(4, faces);
    GShellI* target = CompressShell(source, nullptr, 0, 0);
    target->AddRef();
    EXPECT_EQ(2, target->vn.getLength());
    EXPECT_EQ(P3(0, 0, 0), target->vn[1]);
    target->Release();
    source->Release();
}

}  // namespace
