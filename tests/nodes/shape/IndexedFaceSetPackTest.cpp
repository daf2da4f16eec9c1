// The indexed shells of IndexedFaceSet nodes, cut into pieces, pack their face lists and corner
// tuples and unpack them bit for bit; a coordinate change after the pack reaches the pieces as
// it does on a shell that never packed, and the shell packs no more.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "render/GTraversal.h"
#include "support/ShellListBytes.h"
#include "support/WorldText.h"

namespace {

// The shell of face set F, cut into pieces and left as a draw leaves it.
GShellI* CutShell(worldtext::World& world)
{
    auto* node = static_cast<SnIndexedFaceSet*>(world.def("F"));
    GTraversal t;
    // The order matters: the node is tested before use, and getShell is dereferenced only once
    // BuildShell has reported 1. Any other kind of shell gives null, which the callers assert
    // against.
    if (!node || node->BuildShell(t) != 1 || !node->getShell()->IsA(GShellI::info))
        return nullptr;
    auto* shell = static_cast<GShellI*>(node->getShell());
    shell->Update();
    // Cut only when no pieces exist yet. The bound of 8 vertices lies below the nine or ten points
    // of the test worlds.
    if (!shell->subMeshes)
        shell->CreateSubMeshes(8);
    return shell;
}

// Flattens the pieces in list order, each as positions, normals, colours and then drawing normals,
// so that two shells can be compared with one ==. An empty array adds nothing, so an array held by
// only one of the shells shows up as a difference in length.
std::vector<float> PieceValues(GShellI& shell)
{
    std::vector<float> out;
    for (GSubMesh* piece = shell.subMeshes.get(); piece; piece = piece->next.get()) {
        for (PointArray* a : {&piece->shell->v, &piece->shell->vn, &piece->shell->vc})
            for (int i = 0; i < a->getLength(); ++i)
                out.insert(out.end(), {(*a)[i].x, (*a)[i].y, (*a)[i].z});
        PackedNormals const& drawn = piece->shell->drawNormals;  // 16-bit drawing normals
        for (int i = 0; i < drawn.getLength(); ++i)
            out.insert(out.end(), {drawn[i].x, drawn[i].y, drawn[i].z});
    }
    return out;
}

TEST(IndexedFaceSetPack, ListsComeBackBitForBitForEveryBinding)
{
    // Points 0 to 8 form a 3 x 3 grid, row by row, with uneven heights; point 9 at (1, 0.5) is
    // used only by the concave outline.
    const std::string points = R"(coord DEF C Coordinate { point [0 0 0, 1 0 0, 2 0 0.5, 0 1 0,
        1 1 0.3, 2 1 0, 0 2 0, 1 2 0.2, 2 2 0, 1 0.5 0] })";
    const std::string quads = "coordIndex [0 1 4 3 -1, 1 2 5 4 -1, 3 4 7 6 -1, 4 5 8 7 -1]";
    // The first face runs along the grid's corners 0, 2, 8 and 6 but dips to point 9 between the
    // last two, which makes it concave. The last face has no closing -1, so the end of the list
    // must end it.
    const std::string concave = "coordIndex [0 2 8 9 6 -1, 1 2 5 4 -1, 3 4 7 6]";
    // The cases vary where a corner's normal, colour or texture coordinate comes from: by vertex
    // or by face, directly or through an index of its own.
    const struct {
        const char* name;
        std::string fields;
    } cases[] = {
        {"crease normals", quads + " creaseAngle 0.5"},
        {"flat normals", quads},
        {"normals per face", quads + " normalPerVertex FALSE creaseAngle 0.5"},
        {"given normals through an index",
         quads +
             " normal Normal { vector [0 0 1, 0 1 0] } normalIndex [0 1 0 1 -1, 1 0 1 0 -1, "
             "0 0 0 0 -1, 1 1 1 1 -1]"},
        {"given normals per face",
         quads +
             " normalPerVertex FALSE normal Normal { vector "
             "[0 0 1, 0 1 0, 1 0 0, 0 0 1] }"},
        {"colours per vertex through an index",
         quads +
             " creaseAngle 0.5 color Color { color [1 0 0, 0 1 0] } colorIndex [0 1 0 1 -1, "
             "1 1 0 0 -1, 0 0 0 0 -1, 1 0 1 0 -1]"},
        {"colours per face",
         quads +
             " colorPerVertex FALSE color Color { color [1 0 0, 0 1 0, "
             "0 0 1, 1 1 0] }"},
        {"colours per face through an index",
         quads + " colorPerVertex FALSE color Color { color [1 0 0, 0 1 0] } colorIndex [1 0 1 0]"},
        {"texture coordinates through an index",
         quads +
             " creaseAngle 0.5 texCoord TextureCoordinate { point [0 0, 1 0, 1 1, 0 1] } "
             "texCoordIndex [0 1 2 3 -1, 0 1 2 3 -1, 3 2 1 0 -1, 0 0 1 1 -1]"},
        {"concave faces", concave + " convex FALSE creaseAngle 0.5"},
        {"concave faces, flat", concave + " convex FALSE"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        worldtext::World world;
        ASSERT_EQ(0,
                  world.readText("#VRML V2.0 utf8\nShape { geometry DEF F IndexedFaceSet { " +
                                 points + " " + c.fields + " } }\n"));
        GShellI* shell = CutShell(world);
        ASSERT_NE(nullptr, shell);
        // Taken before packing, as the bytes the unpacked lists must match.
        const std::string lists = ShellListBytes(*shell);
        shell->PackTopology();
        // Without this the comparison below would also pass on a shell that had never packed.
        ASSERT_TRUE(shell->flags & GShell::TopologyPackedFlag);
        // Checked before the lists are read again, because reading them unpacks them.
        EXPECT_EQ(0, shell->HeldFaces().getLength());
        EXPECT_EQ(lists, ShellListBytes(*shell));
    }
}

TEST(IndexedFaceSetPack, ACoordinateChangeAfterThePackReachesThePieces)
{
    const std::string text = R"(#VRML V2.0 utf8
Shape { geometry DEF F IndexedFaceSet { creaseAngle 0.5
    coord DEF C Coordinate { point [0 0 0, 1 0 0, 2 0 0.5, 0 1 0, 1 1 0.3, 2 1 0, 0 2 0, 1 2 0.2,
                                    2 2 0] }
    coordIndex [0 1 4 3 -1, 1 2 5 4 -1, 3 4 7 6 -1, 4 5 8 7 -1]
    color Color { color [1 0 0, 0 1 0] } colorIndex [0 1 0 1 -1, 1 1 0 0 -1, 0 0 0 0 -1, 1 0 1 0]
} }
)";
    // Both worlds are read from the same text. One shell never packs and serves as the measure for
    // the other.
    worldtext::World keptWorld, packedWorld;
    ASSERT_EQ(0, keptWorld.readText(text));
    ASSERT_EQ(0, packedWorld.readText(text));
    GShellI* kept = CutShell(keptWorld);
    GShellI* packed = CutShell(packedWorld);
    ASSERT_TRUE(kept && packed);
    packed->PackTopology();
    ASSERT_TRUE(packed->flags & GShell::TopologyPackedFlag);
    // The values before the change, used below to prove that the change arrived; otherwise two
    // equally stale shells would compare equal.
    const std::vector<float> before = PieceValues(*kept);
    for (worldtext::World* world : {&keptWorld, &packedWorld}) {
        auto* coordinate = static_cast<SnCoordinate*>(world->def("C"));
        // Point 4 is the centre, shared by all four quads, so lifting it from 0.3 to 1 touches
        // every face.
        coordinate->point.set1(4, Point3<float>(1, 1, 1));
    }
    // What the next draw does with the refresh the change asks for.
    for (GShellI* s : {kept, packed}) {
        ASSERT_EQ(
            s,
            static_cast<SnIndexedFaceSet*>(s == kept ? keptWorld.def("F") : packedWorld.def("F"))
                ->getShell());  // patched, not rebuilt
        // The shell takes in the new coordinates first; only then can its pieces be refreshed from
        // it.
        s->Update();
        s->UpdateSubMeshVertices(0);
    }
    EXPECT_NE(before, PieceValues(*kept));
    // Coordinates that change once may change every frame: the lists stay unpacked for them.
    packed->PackTopology();
    // The flag must be clear although this shell packed earlier: the change has unpacked it, and
    // the call above has not packed it again.
    EXPECT_FALSE(packed->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(PieceValues(*kept), PieceValues(*packed));
    // The lists must agree as well as the values, so the round trip through the packed form has
    // left faces and tuples unchanged.
    EXPECT_EQ(ShellListBytes(*kept), ShellListBytes(*packed));
}

}  // namespace
