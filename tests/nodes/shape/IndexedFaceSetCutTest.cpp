// The pieces an IndexedFaceSet's shell is cut into hold, vertex by vertex, what their source
// vertices hold, and the triangle list their first draw makes, straight in the block their
// arrays settle in: settling after that draw copies nothing.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/FaceRun.h"
#include "geometry/GSettledArrays.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "geometry/PackedNormals.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "render/GTraversal.h"
#include "support/WorldText.h"

namespace {

// Builds wavy grid face sets from VRML text, cuts each shell into pieces, makes every piece's
// triangle list as a first draw would, and then settles the arrays. Data runs from MakeGrid's
// strings through the parsed node to its shell and the linked list of pieces. Triangles and array
// addresses are noted between the index list and the settling, because the later checks compare
// against that moment. Each piece vertex is then traced back to its source vertex and compared bit
// by bit.
typedef Point3<float> P3;

// A wavy grid of n x n points in quads, its coordIndex and a list of n * n values per point.
struct Grid {
    // perPoint holds three numbers per point and serves as colours or as normals; perPoint2 holds
    // two, for texture coordinates.
    std::string points, coordIndex, perPoint, perPoint2;
    int faces = 0;
};

Grid MakeGrid(int n)
{
    Grid g;
    std::ostringstream p, c, v, t;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k) {
            // Heights run from 0 to 0.4: r = 1, k = 2 gives 13 % 5 = 3, so 0.3. Neighbours in a
            // row or column always differ, so no quad edge is level.
            p << k << ' ' << r << ' ' << 0.1 * ((r * 7 + k * 3) % 5) << ", ";
            v << 0.1 * (k % 10) << ' ' << 0.1 * (r % 10) << " 0.5, ";
            t << 0.5 * k << ' ' << 0.25 * r << ", ";
        }
    for (int r = 0; r + 1 < n; ++r)
        for (int k = 0; k + 1 < n; ++k, ++g.faces) {
            // Points are numbered row by row. With n = 20, r = 1 and k = 2, a is 22 and the quad
            // reads 22 23 43 42 -1.
            const int a = r * n + k;
            c << a << ' ' << a + 1 << ' ' << a + n + 1 << ' ' << a + n << " -1 ";
        }
    g.points = p.str();
    g.coordIndex = c.str();
    g.perPoint = v.str();
    g.perPoint2 = t.str();
    return g;
}

// The fan triangles of a face list, as the first draw lists them.
std::vector<uint32_t> FanTriangles(GFaceList const& faces)
{
    std::vector<uint32_t> out;
    faces.ForEachRun([&](FaceRun const& run) {
        // Holes and runs of fewer than three corners yield no triangle, so they must add nothing
        // to the expected list.
        if (run.IsHole() || run.size < 3)
            return;
        ForEachFanTriangle(run, [&](int a, int b, int c) {
            out.insert(out.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
        });
    });
    return out;
}

bool SameBits(P3 const& a, P3 const& b)
{
    // Comparing bytes is stricter than comparing floats: 0 and -0 count as different, so even a
    // recomputed value that merely rounds alike is caught.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

TEST(IndexedFaceSetPiece, PiecesHoldTheirSourceVerticesAndSettleWithoutACopy)
{
    const struct {
        const char* name;
        int n;         // grid side
        int maxPiece;  // vertex bound of the cut
        std::string fields;
        bool dynamic;       // the shell's vertex data change at run time
        // False only for the 260 grid: its 67600 points exceed the 65536 that 16-bit indices can
        // address, while the 190 grid's 36100 do not.
        bool atCut = true;  // the cut foresees the piece's index list
    } cases[] = {
        {"crease normals, one piece", 20, 100000, "creaseAngle 0.5", false},
        {"crease normals, many pieces", 20, 50, "creaseAngle 0.5", false},
        {"crease normals, pieces of a face", 5, 4, "creaseAngle 0.5", false},
        {"flat normals", 12, 40, "", false},
        {"normals per face", 12, 40, "normalPerVertex FALSE creaseAngle 0.5", false},
        {"colours per vertex", 12, 40, "creaseAngle 0.5 color Color { color [@V] }", false},
        {"colours per face", 12, 40,
         "colorPerVertex FALSE color Color { color [@V] } creaseAngle 0.5", false},
        {"texture coordinates", 12, 40, "creaseAngle 0.5 texCoord TextureCoordinate { point [@T] }",
         false},
        {"given normals", 12, 40, "normal Normal { vector [@V] }", false},
        {"a dynamic shell", 12, 40, "creaseAngle 0.5 color Color { color [@V] }", true},
        {"a large shell", 190, 100000, "creaseAngle 0.5", false},
        {"a piece past 16-bit indices", 260, 100000, "creaseAngle 0.5", false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        const Grid g = MakeGrid(c.n);
        std::string fields = c.fields;
        // The marks stand for value lists whose length depends on the grid side. Both are two
        // characters long, hence the 2 in replace; fields without a mark stay as written.
        for (auto [mark, values] :
             {std::make_pair("@V", &g.perPoint), std::make_pair("@T", &g.perPoint2)})
            if (size_t at = fields.find(mark); at != std::string::npos)
                fields.replace(at, 2, *values);
        worldtext::World world;
        ASSERT_EQ(0,
                  world.readText("#VRML V2.0 utf8\nShape { geometry DEF F IndexedFaceSet { "
                                 "coord Coordinate { point [" +
                                 g.points + "] } coordIndex [" + g.coordIndex + "] " + fields +
                                 " } }\n"));
        auto* node = static_cast<SnIndexedFaceSet*>(world.def("F"));
        GTraversal t;
        ASSERT_EQ(1, node->BuildShell(t));
        GShell& shell = *node->getShell();
        // Marked before the cut, so that the pieces are already made for a shell whose data
        // change.
        if (c.dynamic)
            shell.MarkDynamic();
        shell.Update();
        ASSERT_EQ(1, shell.CreateSubMeshes(c.maxPiece));
        ASSERT_TRUE(shell.subMeshes);

        // What a first draw makes, then settles.
        std::vector<P3 const*> positions;
        std::vector<std::vector<uint32_t>> triangles;
        for (GSubMesh* piece = shell.subMeshes.get(); piece; piece = piece->next.get()) {
            GShell& s = *piece->shell;
            s.Update();
            ASSERT_NE(nullptr, s.CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false));
            // Taken from the piece's face list before settling, as an expectation independent of
            // the index list it is compared with below.
            triangles.push_back(FanTriangles(s.Faces()));
            // Kept only to compare addresses later; it is not read through, since settling may
            // move the array.
            positions.push_back(s.v.getData());
        }
        const size_t live = GSettledArrays::LiveBytes();
        shell.RelocatePieceArrays();
        // A dynamic shell's pieces do not settle, and a piece whose index list was not foreseen
        // takes other room, so the byte count is held steady only for the remaining cases.
        if (!c.dynamic && c.atCut)
            EXPECT_EQ(live, GSettledArrays::LiveBytes());  // no block taken again

        shell.GetVN();  // normals dropped for the pieces come back as they were
        int pieces = 0, k = 0;
        for (GSubMesh* piece = shell.subMeshes.get(); piece; piece = piece->next.get(), ++k) {
            SCOPED_TRACE(k);
            ++pieces;
            GShell& s = *piece->shell;
            EXPECT_EQ(!c.dynamic, s.settledArrays != nullptr);
            if (!c.dynamic) {
                // Settled where it was filled, unless the list drawn takes other room.
                EXPECT_EQ(c.atCut, positions[size_t(k)] == s.v.getData());
                EXPECT_TRUE(s.HoldsSettled(s.v.getData()));
                EXPECT_TRUE(s.HoldsSettled(s.indexList.getData()));
            }
            // Entry k belongs to the same piece as before, because both loops walk the list in the
            // same order.
            EXPECT_EQ(triangles[size_t(k)], s.indexList.ToVector());
            const int n = s.v.getLength();
            ASSERT_GT(n, 0);
            PointArray normals;
            int wrong = 0;
            for (int i = 0; i < n; ++i) {
                // Zeroed so that a slot GetVertexX leaves alone compares as zero and not as
                // leftover stack bytes.
                GVertexX x = {};
                shell.GetVertexX(piece->SourceVertex(i), x);
                // Mismatches are counted, giving one failure per piece instead of one for each
                // vertex. SourceVertex turns the piece's own numbering back into the shell's.
                wrong += !SameBits(x.slot[0], s.v[i]);
                // Arrays the piece does not hold are empty and skipped, as colours are in a case
                // without any.
                if (s.vn.getLength())
                    wrong += !SameBits(x.slot[GVertexX::NormalSlot], s.vn[i]);
                if (s.vc.getLength())
                    wrong += !SameBits(x.slot[GVertexX::ColorSlot], s.vc[i]);
                if (s.vp[0].getLength())
                    wrong += !SameBits(x.slot[GVertexX::FirstTexSlot], s.vp[0][i]);
                normals.Append(x.slot[GVertexX::NormalSlot]);
            }
            EXPECT_EQ(0, wrong);
            // Normals may be held in packed form instead; packing the source normals the same way
            // must then give the same bytes.
            if (s.drawNormals.getLength()) {
                ASSERT_EQ(n, s.drawNormals.getLength());
                PackedNormals expected;
                expected.Pack(normals);
                EXPECT_EQ(0,
                          std::memcmp(expected.getData(), s.drawNormals.getData(),
                                      sizeof(PackedNormal) * size_t(n)));
            }
            if (shell.fc.getLength()) {
                ASSERT_GE(piece->lastFace, piece->firstFace);
                // A piece covers an unbroken range of shell faces, lastFace included, and numbers
                // them from zero: with firstFace 40, shell face 42 is its face 2.
                for (int f = piece->firstFace; f <= piece->lastFace; ++f)
                    EXPECT_TRUE(SameBits(shell.fc[f], s.fc[f - piece->firstFace]));
            }
        }
        // One piece is expected exactly when the bound admits every grid point: 20 x 20 = 400 fits
        // in 100000 but not in 50.
        EXPECT_EQ(c.maxPiece >= c.n * c.n, pieces == 1);
    }
}
