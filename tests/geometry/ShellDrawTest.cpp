// Shells drawn offscreen through the OpenGL render state and read back.

#include "base/Ref.h"
#include "geometry/GPolyline.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "geometry/PrimitiveBuilders.h"
#include "render/GglRenderTraversal.h"
#include "support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

typedef Point3<float> P3;

const Rgba kBlack {0, 0, 0, 255};

// The coordinate of row or column i of an n x n grid over -0.9..0.9.
float GridAt(int i, int n)
{
    return -0.9f + 1.8f * float(i) / float(n - 1);
}

// The faces of an n x n grid, counter-clockwise from +z: each cell one quad or two triangles.
std::vector<int> GridFaces(int n, bool quads)
{
    std::vector<int> faces;
    for (int r = 0; r + 1 < n; ++r)
        for (int c = 0; c + 1 < n; ++c) {
            const int a = r * n + c;
            if (quads)
                faces.insert(faces.end(), {4, a, a + 1, a + n + 1, a + n});
            else
                faces.insert(faces.end(), {3, a, a + 1, a + n + 1, 3, a, a + n + 1, a + n});
        }
    return faces;
}

TEST(ShellIndexList, TrianglesFromFans)
{
    std::vector<P3> points(7, P3(0, 0, 0));
    int faces[] = {4, 0, 1, 2, 3, 2, 4, 5, 3, 4, 5, 6};
    Ref<GShell> s(new GShell(7, points.data(), 12, faces));
    GIndexList const* list = s->CreateIndexList(nullptr, D3DPT_TRIANGLELIST, false);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<uint32_t> {0, 1, 2, 0, 2, 3, 4, 5, 6}), list->ToVector());
    list = s->CreateIndexList(nullptr, D3DPT_TRIANGLELIST, true);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(18, s->indexCount);
    EXPECT_EQ(7u, (*list)[9]);
    EXPECT_EQ(9u, (*list)[10]);
    EXPECT_EQ(nullptr, s->CreateIndexList(nullptr, D3DPT_TRIANGLESTRIP, false));
}

class ShellDrawTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        if (HasFatalFailure())
            return;
        // Drawing coordinates from -1 to 1, +z towards the viewer.
        gl().glMatrixMode(GL_PROJECTION);
        gl().glLoadIdentity();
        gl().glOrtho(-1, 1, -1, 1, -1, 1);
        gl().glMatrixMode(GL_MODELVIEW);
        gl().glLoadIdentity();
        gl().SetRenderMode(GRM_GOURAUD);
        gl().SetCulling(false, false);
        gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        Clear();
        traversal.renderState = &gl();
    }

    void Clear() { gl().Clear(true, true, false, false); }
    // Draws an n x n grid through arrays and immediately; expects the same image.
    void DrawLargeShellBothWays(int n);

    int Draw(GShell& shell) { return shell.Do(traversal); }

    std::vector<uint8_t> Image()
    {
        std::vector<uint8_t> pixels(size_t(Width() * Height() * 4));
        gl().glReadBuffer(GL_BACK);
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glReadPixels(0, 0, Width(), Height(), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    GglRenderTraversal traversal;
};

Ref<GShell> Quad(bool clockwise, P3 color)
{
    std::vector<P3> points = {
        {-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0}, {0.8f, 0.8f, 0}, {-0.8f, 0.8f, 0}};
    int ccw[] = {4, 0, 1, 2, 3};
    int cw[] = {4, 3, 2, 1, 0};
    Ref<GShell> s(new GShell(4, points.data(), 5, clockwise ? cw : ccw));
    std::vector<P3> colors(4, color);
    s->SetVC(4, colors.data());
    return s;
}

TEST_F(ShellDrawTest, RedQuadGouraudHasRedCentre)
{
    gl().faceFlags |= RenderFlags::LOCAL_COLORS;
    Ref<GShell> quad = Quad(false, P3(1, 0, 0));
    EXPECT_EQ(0, Draw(*quad.get()));
    EXPECT_EQ((Rgba {255, 0, 0, 255}), ReadPixel(32, 32));
    EXPECT_EQ(kBlack, ReadPixel(1, 1));
    // The same through the immediate path.
    Clear();
    gl().useDrawRangeElements = false;
    Draw(*quad.get());
    EXPECT_EQ((Rgba {255, 0, 0, 255}), ReadPixel(32, 32));
}

TEST_F(ShellDrawTest, ClockwiseQuadIsCulled)
{
    gl().faceFlags |= RenderFlags::LOCAL_COLORS;
    gl().SetCulling(true, false);
    Ref<GShell> quad = Quad(true, P3(1, 0, 0));
    Draw(*quad.get());
    EXPECT_EQ(kBlack, ReadPixel(32, 32));
    Ref<GShell> front = Quad(false, P3(1, 0, 0));
    Draw(*front.get());
    EXPECT_EQ((Rgba {255, 0, 0, 255}), ReadPixel(32, 32));
}

TEST_F(ShellDrawTest, LargeShellSameImageThroughArraysAndImmediate)
{
    // n x n vertices, two coloured triangles per cell: indices drawn in 16 bits (200 x 200) and,
    // past 65,536 vertices, in 32 bits (260 x 260).
    for (int n : {200, 260}) {
        SCOPED_TRACE(n);
        DrawLargeShellBothWays(n);
    }
}

void ShellDrawTest::DrawLargeShellBothWays(int n)
{
    Clear();
    std::vector<P3> points, colors;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            points.push_back(P3(GridAt(c, n), GridAt(r, n), 0));
            colors.push_back(
                P3(float(c) / float(n - 1), float(r) / float(n - 1), float((r + c) % 7) / 6.0f));
        }
    const std::vector<int> faces = GridFaces(n, false);
    Ref<GShell> s(new GShell(int(points.size()), points.data(), int(faces.size()), faces.data()));
    s->SetVC(int(colors.size()), colors.data());
    ASSERT_EQ(n * n, s->GetVertexCnt());
    gl().faceFlags |= RenderFlags::LOCAL_COLORS;
    gl().useDrawRangeElements = true;
    gl().maxElementsVertices = 2147483647;
    Draw(*s.get());
    EXPECT_EQ(s->indexCount, 2 * (n - 1) * (n - 1) * 3);  // the array path ran
    EXPECT_EQ(s->indexList.isShort(), n * n <= 65536);
    std::vector<uint8_t> arrays = Image();

    Clear();
    gl().useDrawRangeElements = false;
    Draw(*s.get());
    std::vector<uint8_t> immediate = Image();
    EXPECT_TRUE(arrays == immediate);

    // A small element limit is a hint only: the picture stays the same.
    Clear();
    gl().useDrawRangeElements = true;
    gl().maxElementsVertices = 4096;
    Draw(*s.get());
    EXPECT_TRUE(Image() == immediate);
    EXPECT_NE(kBlack, ReadPixel(32, 32));
}

TEST_F(ShellDrawTest, WireframeLightsEdgesOnly)
{
    gl().SetRenderMode(GRM_WIREFRAME);
    gl().SetColor(RGBAColor(1, 1, 1, 1));
    for (bool arrays : {true, false}) {
        Clear();
        gl().useDrawRangeElements = arrays;
        Ref<GShell> quad = Quad(false, P3(1, 1, 1));
        Draw(*quad.get());
        EXPECT_EQ(kBlack, ReadPixel(32, 32));
        // x = -0.8 falls in pixel column 6.
        bool lit = false;
        for (int x = 5; x <= 7; ++x)
            lit = lit || ReadPixel(x, 32) != kBlack;
        EXPECT_TRUE(lit) << arrays;
    }
}

TEST_F(ShellDrawTest, LitSphereCentreBrighterThanRim)
{
    gl().SetLitMaterial(true);
    gl().SetRenderMode(GRM_GOURAUD);
    ASSERT_TRUE(gl().lighting);
    float direction[4] = {0, 0, 1, 0};
    float white[4] = {1, 1, 1, 1};
    gl().glLightfv(GL_LIGHT0, GL_POSITION, direction);
    gl().glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    gl().glEnable(GL_LIGHT0);
    gl().SetCulling(true, false);
    Ref<GShellI> sphere(NewSphereVrml(0, 0, 0, 0.9f, 24, 12, nullptr, nullptr));
    sphere->Update();
    Ref<GShell> plain(sphere->ComputeShell(nullptr, 1));
    Draw(*plain.get());
    Rgba centre = ReadPixel(32, 32), rim = ReadPixel(32, 4);
    EXPECT_GT(int(centre[0]), int(rim[0]) + 40);
    EXPECT_NE(kBlack, rim);

    // The indexed shell draws the same sphere corner by corner.
    Clear();
    Draw(*sphere.get());
    Rgba indexedCentre = ReadPixel(32, 32);
    EXPECT_NEAR(int(centre[0]), int(indexedCentre[0]), 2);
}

TEST_F(ShellDrawTest, IndexedSilhouettesReadPositionsThroughTuples)
{
    gl().SetRenderMode(GRM_SILHOUETTE);
    gl().SetColor(RGBAColor(1, 1, 1, 1));
    // Positions 0 to 3 sit in a corner; the tuples name the quad at 4 to 7.
    std::vector<P3> points = {{0.95f, 0.95f, 0}, {0.95f, 0.95f, 0}, {0.95f, 0.95f, 0},
                              {0.95f, 0.95f, 0}, {-0.8f, -0.8f, 0}, {0.8f, -0.8f, 0},
                              {0.8f, 0.8f, 0},   {-0.8f, 0.8f, 0}};
    Ref<GShellI> s(new GShellI);
    s->SetV(8, points.data());
    GVertexI tuples[] = {{4, 0, 0, 0}, {5, 0, 0, 0}, {6, 0, 0, 0}, {7, 0, 0, 0}};
    s->SetVertices(4, tuples);
    int faces[] = {4, 0, 1, 2, 3};
    s->SetFaceList(5, faces);
    s->Update();
    s->RenderGlSilhouetteEdges(gl(), P3(0, 0, 5), 0, 0, 0);
    bool lit = false;
    for (int x = 5; x <= 7; ++x)
        lit = lit || ReadPixel(x, 32) != kBlack;
    EXPECT_TRUE(lit);
    EXPECT_EQ(kBlack, ReadPixel(32, 32));
}

TEST_F(ShellDrawTest, PolylineDrawsInFacePassBlocks)
{
    gl().SetColor(RGBAColor(0, 1, 0, 1));
    gl().SetLitMaterial(false);
    std::vector<P3> points;
    for (int i = 0; i < 600; ++i)
        points.push_back(
            P3(-0.9f + 1.8f * float(i) / 599.0f, 1.0f / 64, 0));  // the middle of row 32
    Ref<GPolyline> line(new GPolyline(600, points.data()));
    line->SetFaceList(0, nullptr);
    Draw(*line.get());
    // The line stays connected across the block cuts.
    for (int x = 4; x < 60; ++x)
        EXPECT_NE(kBlack, ReadPixel(x, 32)) << x;
}

}  // namespace

// A shell cut into pieces draws them from their index lists, which then hold the faces alone;
// drawn again immediately the pieces have their face lists back, and the picture is the same.
TEST_F(ShellDrawTest, PiecesDrawnFromIndexListsDropTheirFaceLists)
{
    const int n = 12;
    std::vector<P3> points, colors;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            points.push_back(P3(GridAt(c, n), GridAt(r, n), 0));
            colors.push_back(P3(float(c) / float(n - 1), float(r) / float(n - 1), 0.5f));
        }
    const std::vector<int> faces = GridFaces(n, false);
    Ref<GShell> s(new GShell(int(points.size()), points.data(), int(faces.size()), faces.data()));
    s->SetVC(int(colors.size()), colors.data());
    s->Update();
    ASSERT_EQ(1, s->CreateSubMeshes(40));
    std::vector<std::vector<int>> cut;
    auto pieces = [&](bool dropped) {
        std::vector<std::vector<int>> lists;
        for (GSubMesh* piece = s->subMeshes.get(); piece; piece = piece->next.get()) {
            GShell& p = *piece->shell;
            EXPECT_EQ(dropped, (p.flags & GShell::FaceListReleasedFlag) != 0);
            lists.emplace_back(p.HeldFaces().getData(),
                               p.HeldFaces().getData() + p.HeldFaces().getLength());
        }
        return lists;
    };
    cut = pieces(false);
    ASSERT_GE(cut.size(), 3u);
    gl().faceFlags |= RenderFlags::LOCAL_COLORS;
    gl().useDrawRangeElements = true;
    Draw(*s.get());
    const std::vector<uint8_t> arrays = Image();
    EXPECT_NE(kBlack, ReadPixel(32, 32));
    for (auto const& list : pieces(true))
        EXPECT_TRUE(list.empty());

    Clear();
    gl().useDrawRangeElements = false;
    Draw(*s.get());
    EXPECT_TRUE(Image() == arrays);
    EXPECT_EQ(cut, pieces(false));

    Clear();
    gl().useDrawRangeElements = true;
    Draw(*s.get());
    EXPECT_TRUE(Image() == arrays);
    pieces(true);
}

// Pieces cut by the node's build, before the first draw, are the ones drawn: the edits that made
// the shell leave no rebuild pending. A later change to the faces still cuts them again.
TEST_F(ShellDrawTest, PiecesCutBeforeTheFirstDrawAreDrawnUncut)
{
    const P3 points[] = {P3(-0.9f, -0.9f, 0), P3(0.9f, -0.9f, 0), P3(0.9f, 0.9f, 0),
                         P3(-0.9f, 0.9f, 0)};
    const int quad[] = {4, 0, 1, 2, 3};
    Ref<GShellI> s(new GShellI(4, points, 5, quad, true));
    s->Update();
    ASSERT_NE(0u, s->action_flags & GShell::ActionRebuild);
    ASSERT_EQ(1, s->CreateSubMeshes(60));
    EXPECT_EQ(0u, s->action_flags & (GShell::ActionRebuild | GShell::ActionRefresh));
    Draw(*s.get());
    EXPECT_NE(kBlack, ReadPixel(32, 32));

    const int triangle[] = {3, 0, 1, 2};
    s->SetFaceList(4, triangle);
    Clear();
    Draw(*s.get());
    EXPECT_NE(kBlack, ReadPixel(48, 16));
    EXPECT_EQ(kBlack, ReadPixel(16, 48));
}

// An indexed shell drawn through its pieces packs its own lists after the first draw and keeps
// them packed while later frames draw the same picture; a reader between frames unpacks them,
// and the next draw lets them go again without packing anew.
TEST_F(ShellDrawTest, DrawnIndexedShellsKeepTheirListsPacked)
{
    const int n = 10;
    std::vector<P3> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points.push_back(P3(GridAt(c, n), GridAt(r, n), 0.1f * float((r + c) % 3)));
    const std::vector<int> faces = GridFaces(n, true);
    Ref<GShellI> s(
        new GShellI(int(points.size()), points.data(), int(faces.size()), faces.data(), true));
    std::vector<P3> colors;
    for (P3 const& p : points)
        colors.push_back(P3(0.5f + 0.5f * p.x, 0.5f + 0.5f * p.y, 0.5f));
    s->SetVC(int(colors.size()), colors.data());
    s->Update();
    ASSERT_EQ(1, s->CreateSubMeshes(60));
    const GFaceList lists = s->Faces();
    gl().faceFlags |= RenderFlags::LOCAL_COLORS;
    gl().useDrawRangeElements = true;
    Draw(*s.get());
    const std::vector<uint8_t> first = Image();
    EXPECT_NE(kBlack, ReadPixel(32, 32));
    ASSERT_TRUE(s->flags & GShell::TopologyPackedFlag);
    const size_t packed = s->TopologyBytes();
    EXPECT_EQ(0, s->HeldTuples().getLength());

    Clear();
    Draw(*s.get());
    EXPECT_TRUE(Image() == first);
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);

    EXPECT_EQ(lists.getLength(), s->Faces().getLength());
    EXPECT_EQ(0,
              std::memcmp(lists.getData(), s->Faces().getData(),
                          sizeof(int) * size_t(lists.getLength())));
    Clear();
    Draw(*s.get());
    EXPECT_TRUE(Image() == first);
    EXPECT_TRUE(s->flags & GShell::TopologyPackedFlag);
    EXPECT_EQ(packed, s->TopologyBytes());
}

namespace {

// The largest difference of any channel of any pixel.
int LargestLevel(std::vector<uint8_t> const& a, std::vector<uint8_t> const& b)
{
    int largest = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

}  // namespace

// Pieces draw 16-bit normals (through arrays as GL_SHORT, immediately decoded) where the uncut
// shell draws floats: a lit sphere, placed off the origin, turned and scaled, shades within one
// level of the float picture on every pixel, in a later frame too.
TEST_F(ShellDrawTest, PiecesDrawSixteenBitNormalsWithinOneLevelOfFloats)
{
    gl().SetLitMaterial(true);
    gl().SetRenderMode(GRM_GOURAUD);
    ASSERT_TRUE(gl().lighting);
    float direction[4] = {0.3f, 0.5f, 1, 0};
    float white[4] = {1, 1, 1, 1};
    gl().glLightfv(GL_LIGHT0, GL_POSITION, direction);
    gl().glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    gl().glEnable(GL_LIGHT0);
    gl().SetCulling(true, false);
    gl().glTranslatef(0.2f, -0.15f, 0);
    gl().glRotatef(35, 1, 1, 0);
    gl().glScalef(0.8f, 1.1f, 0.9f);
    auto sphere = [] {
        Ref<GShellI> s(NewSphereVrml(0, 0, 0, 0.8f, 48, 24, nullptr, nullptr));
        s->Update();
        return Ref<GShell>(s->ComputeShell(nullptr, 1));
    };
    Ref<GShell> whole = sphere(), cut = sphere();
    ASSERT_EQ(1, cut->CreateSubMeshes(300));
    int pieces = 0;
    for (GSubMesh* piece = cut->subMeshes.get(); piece; piece = piece->next.get(), ++pieces) {
        GShell& p = *piece->shell;
        EXPECT_TRUE(p.flags & GShell::NormalsPackedFlag);
        EXPECT_EQ(0, p.vn.getCapacity());
        EXPECT_EQ(p.v.getLength(), p.drawNormals.getLength());
    }
    EXPECT_GE(pieces, 3);

    for (bool arrays : {true, false}) {
        SCOPED_TRACE(arrays ? "arrays" : "immediate");
        gl().useDrawRangeElements = arrays;
        Clear();
        Draw(*whole.get());
        const std::vector<uint8_t> floats = Image();
        EXPECT_NE(kBlack, ReadPixel(36, 30));
        for (int frame = 0; frame < 2; ++frame) {
            Clear();
            Draw(*cut.get());
            EXPECT_LE(LargestLevel(floats, Image()), 1) << "frame " << frame;
        }
        for (GSubMesh* piece = cut->subMeshes.get(); piece; piece = piece->next.get())
            EXPECT_TRUE(piece->shell->flags & GShell::NormalsPackedFlag);  // drawn as held
    }

    // A reader between frames takes a piece's floats back; the next draw packs them again and
    // draws the same picture.
    gl().useDrawRangeElements = true;
    Clear();
    Draw(*cut.get());
    const std::vector<uint8_t> packed = Image();
    GShell& first = *cut->subMeshes->shell;
    ASSERT_EQ(first.v.getLength(), first.GetVN()->getLength());
    EXPECT_FALSE(first.flags & GShell::NormalsPackedFlag);
    Clear();
    Draw(*cut.get());
    EXPECT_TRUE(first.flags & GShell::NormalsPackedFlag);
    EXPECT_EQ(0, first.vn.getCapacity());
    EXPECT_TRUE(Image() == packed);
}

namespace {

// A lit n x n grid of triangles in the plane z = 0 (a glyph mesh's shape), flagged flat or not;
// lift raises one point off the plane.
Ref<GShell> FlatGrid(int n, bool flat, float lift = 0)
{
    std::vector<P3> points;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            points.push_back(P3(GridAt(c, n), GridAt(r, n), 0));
    points[size_t(n + 1)].z = lift;
    const std::vector<int> faces = GridFaces(n, false);
    Ref<GShell> s(new GShell(int(points.size()), points.data(), int(faces.size()), faces.data()));
    if (flat)
        s->flags |= GShell::PlanarFlag;
    s->Update();
    return s;
}

std::vector<float> Values(PointArray const& a)
{
    std::vector<float> out;
    for (int i = 0; i < a.getLength(); ++i)
        out.insert(out.end(), {a[i].x, a[i].y, a[i].z});
    return out;
}

}  // namespace

// A flat shell drawn once holds its one vertex normal once and lets its face normals and face
// list go (its 16-bit index list holds every triangle); later frames, through arrays or corner
// by corner, light as the shell that keeps them all, the current normal is left as a normal
// array leaves it, and every reader gets the lists back bit for bit. A shell whose normals
// differ keeps them.
TEST_F(ShellDrawTest, AFlatShellHoldsOneNormalAndLightsAsBefore)
{
    gl().SetLitMaterial(true);
    ASSERT_TRUE(gl().lighting);
    float direction[4] = {0.3f, 0.4f, 0.87f, 0};
    float white[4] = {1, 1, 1, 1};
    gl().glLightfv(GL_LIGHT0, GL_POSITION, direction);
    gl().glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    gl().glEnable(GL_LIGHT0);
    gl().useDrawRangeElements = true;
    const int n = 8;

    Ref<GShell> kept = FlatGrid(n, false);
    Draw(*kept.get());
    const std::vector<uint8_t> lit = Image();
    ASSERT_NE(kBlack, ReadPixel(32, 32));
    ASSERT_FALSE(kept->flags & GShell::VertexNormalsFlatFlag);
    const std::vector<float> normals = Values(kept->vn), faceNormals = Values(*kept->GetFN());
    const std::vector<int> faces(kept->Faces().getData(),
                                 kept->Faces().getData() + kept->Faces().getLength());

    Ref<GShell> flat = FlatGrid(n, true);
    Clear();
    Draw(*flat.get());
    EXPECT_TRUE(Image() == lit);
    ASSERT_TRUE(flat->flags & GShell::VertexNormalsFlatFlag);
    EXPECT_EQ(1, flat->vn.getCapacity());
    EXPECT_EQ(0, flat->fn.getCapacity());
    EXPECT_EQ(0, flat->HeldFaces().getCapacity());

    for (bool arrays : {true, false}) {
        SCOPED_TRACE(arrays);
        gl().useDrawRangeElements = arrays;
        gl().glNormal3f(0.25f, 0.5f, 0.75f);
        Clear();
        Draw(*flat.get());
        EXPECT_TRUE(Image() == lit);
        EXPECT_TRUE(flat->flags & GShell::VertexNormalsFlatFlag);
        float current[4] = {};
        gl().glGetFloatv(GL_CURRENT_NORMAL, current);
        if (arrays) {
            EXPECT_EQ(0.25f, current[0]);
            EXPECT_EQ(0.5f, current[1]);
            EXPECT_EQ(0.75f, current[2]);
        }
    }
    gl().useDrawRangeElements = true;

    // Readers: the face list, the face normals and the vertex normals, as the kept shell's.
    EXPECT_EQ(faces,
              std::vector<int>(flat->Faces().getData(),
                               flat->Faces().getData() + flat->Faces().getLength()));
    EXPECT_EQ(faceNormals, Values(*flat->GetFN()));
    flat->RestoreVertexNormals();
    EXPECT_FALSE(flat->flags & GShell::VertexNormalsFlatFlag);
    EXPECT_EQ(normals, Values(flat->vn));
    // Drawn again, it lets them go again and lights the same.
    Clear();
    Draw(*flat.get());
    Clear();
    Draw(*flat.get());
    EXPECT_TRUE(Image() == lit);
    EXPECT_EQ(1, flat->vn.getLength());

    // A rebuild of the index list (a colour count change) starts from the faces it held.
    std::vector<P3> colors(size_t(n * n), P3(1, 1, 1));
    flat->SetVC(int(colors.size()), colors.data());
    flat->Update();
    Clear();
    Draw(*flat.get());
    EXPECT_TRUE(Image() == lit);
    EXPECT_EQ(faces,
              std::vector<int>(flat->Faces().getData(),
                               flat->Faces().getData() + flat->Faces().getLength()));

    // Normals that differ are kept as an array, and so are the face normals; the face list is
    // let go all the same, and comes back.
    Ref<GShell> lifted = FlatGrid(n, true, 0.3f);
    Draw(*lifted.get());
    Draw(*lifted.get());
    EXPECT_FALSE(lifted->flags & GShell::VertexNormalsFlatFlag);
    EXPECT_EQ(n * n, lifted->vn.getLength());
    EXPECT_NE(0, lifted->fn.getLength());
    EXPECT_EQ(0, lifted->HeldFaces().getLength());
    EXPECT_EQ(faces,
              std::vector<int>(lifted->Faces().getData(),
                               lifted->Faces().getData() + lifted->Faces().getLength()));
}
