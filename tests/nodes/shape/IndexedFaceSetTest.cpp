// IndexedFaceSet shells: the plain or indexed choice, faces and their warnings, colour and
// normal bindings, texture coordinates, and property changes patched in place.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexITable.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GTraversal.h"
#include "support/WarningLog.h"

namespace {

class FaceSet : public testing::Test {
protected:
    FaceSet() : node(new SnIndexedFaceSet), points(new SnCoordinate)
    {
        // A unit square and a fifth point above it.
        for (const Point3<float>& p :
             {Point3<float>(0, 0, 0), Point3<float>(1, 0, 0), Point3<float>(1, 1, 0),
              Point3<float>(0, 1, 0), Point3<float>(0.5f, 0.5f, 1)})
            points->point.editValues().Append(p);
        node->coord.set(points, false);
    }

    static void setInts(SnMFInt32& field, std::initializer_list<int> values)
    {
        field.editValues().Resize(0);
        for (int v : values)
            field.editValues().Append(v);
    }
    GShell* build(int expected = 1)
    {
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), expected);
        return node->getShell();
    }
    std::vector<int> faces() const
    {
        const GFaceList& f = node->getShell()->HeldFaces();
        return std::vector<int>(f.getData(), f.getData() + f.getLength());
    }

    WarningLog log;
    Ref<SnIndexedFaceSet> node;
    SnCoordinate* points;
};

}  // namespace

TEST_F(FaceSet, DirectShellFacesAndWarnings)
{
    node->creaseAngle.setValue(0.5f);  // no flat shading: the direct shell
    setInts(node->coordIndex, {0, 1, 2, -1});
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->IsA(GShellI::info));
    EXPECT_EQ(faces(), (std::vector<int> {3, 0, 1, 2}));
    EXPECT_EQ(shell->v.getData(), points->point.getValues());  // shared, not copied
    EXPECT_TRUE(log.warnings.empty());

    setInts(node->coordIndex, {0, 1, 2, -1, -1});
    build();
    EXPECT_EQ(faces(), (std::vector<int> {3, 0, 1, 2}));
    EXPECT_TRUE(log.said("IndexedFaceSet: face has only 0 vertices at list position 4 number of "
                         "coordinates 5"));

    setInts(node->coordIndex, {0, 1, 2, 0, -1});  // the closing repeat is dropped
    build();
    EXPECT_EQ(faces(), (std::vector<int> {3, 0, 1, 2}));
    setInts(node->coordIndex, {0, 1, 2, 0});  // also at the end of the list
    build();
    EXPECT_EQ(faces(), (std::vector<int> {3, 0, 1, 2}));
    setInts(node->coordIndex, {0, 1, 2, 0, 3, 4, -1});  // a bridge passing the first corner
    build();
    EXPECT_EQ(faces(), (std::vector<int> {6, 0, 1, 2, 0, 3, 4}));

    setInts(node->coordIndex, {0, 5, 1, 2});
    build();
    EXPECT_EQ(faces(), (std::vector<int> {3, 0, 1, 2}));
    EXPECT_TRUE(log.said("IndexedFaceSet: coordIndex value 5  at list position 1 exceedes max "
                         "number of coordinates 5"));

    log.warnings.clear();
    setInts(node->coordIndex, {0, 1});
    EXPECT_EQ(build(0), nullptr);
    EXPECT_TRUE(log.warnings.empty());
}

TEST_F(FaceSet, IndexedShellForColourIndicesAndFaceColours)
{
    node->creaseAngle.setValue(0.5f);
    auto* colours = new SnColor;
    for (const Point3<float>& c : {Point3<float>(1, 0, 0), Point3<float>(0, 1, 0)})
        colours->color.editValues().Append(c);
    node->color.set(colours, false);

    setInts(node->coordIndex, {0, 1, 2, 0, -1});
    setInts(node->colorIndex, {1, 1, 1, 1});
    GShell* shell = build();
    ASSERT_TRUE(shell && shell->IsA(GShellI::info));
    EXPECT_EQ(faces()[0], 4);  // the repeat stays a corner here
    EXPECT_EQ(static_cast<GShellI*>(shell)->HeldTuples()[0].color, 1);
    EXPECT_EQ(shell->vc.getData(), colours->color.getValues());

    // One colour per face; dropped faces still count.
    node->colorPerVertex.setValue(false);
    setInts(node->colorIndex, {});
    setInts(node->coordIndex, {0, 1, -1, 0, 1, 2, -1});
    shell = build();
    ASSERT_TRUE(shell && shell->IsA(GShellI::info));
    ASSERT_EQ(faces()[0], 3);
    EXPECT_EQ(static_cast<GShellI*>(shell)->HeldTuples()[faces()[1]].color, 1);
    EXPECT_TRUE(log.said("IndexedFaceSet: face 0 has only 2 vertices at list position 2"));
}

TEST_F(FaceSet, NormalsFlatGivenOrNegated)
{
    setInts(node->coordIndex, {0, 1, 2, 3, -1});
    GShell* shell = build();  // creaseAngle 0: flat, one face stays direct
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->IsA(GShellI::info));
    EXPECT_TRUE(shell->flags & GShell::NoVertexNormalsFlag);

    auto* normals = new SnNormal;
    for (int i = 0; i < 5; ++i)
        normals->vector.editValues().Append(Point3<float>(0, 0, 2));
    node->normal.set(normals, false);
    node->ccw.setValue(false);
    shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->vn[0], Point3<float>(0, 0, -1));

    normals->vector.editValues().Resize(2);
    shell = build();
    EXPECT_TRUE(log.said("IndexedFaceSet: to few vertex normals 2  Required : 5"));
}

TEST_F(FaceSet, TextureCoordinatesFromTheBoxOrRepeated)
{
    node->creaseAngle.setValue(0.5f);
    setInts(node->coordIndex, {0, 1, 2, 3, -1});
    GShell* shell = build();
    const Array<Point3<float>>& box = *shell->GetVP(0, false);
    ASSERT_EQ(box.getLength(), 5);
    EXPECT_EQ(box[2], Point3<float>(1, 1, 0));

    auto* tex = new SnTextureCoordinate;
    tex->point.editValues().Append(Point2d<float>(0, 0));
    tex->point.editValues().Append(Point2d<float>(1, 0));
    node->texCoord.set(tex, false);
    shell = build();
    const Array<Point3<float>>& repeated = *shell->GetVP(0, false);
    ASSERT_EQ(repeated.getLength(), 5);
    EXPECT_EQ(repeated[3], Point3<float>(1, 0, 0));
    EXPECT_EQ(repeated[4], Point3<float>(0, 0, 0));
    EXPECT_TRUE(log.said("to few texture coordinates 2  Required : 5"));
}

TEST_F(FaceSet, PropertyChangesPatchOrDrop)
{
    node->creaseAngle.setValue(0.5f);
    setInts(node->coordIndex, {0, 1, 2, 3, -1});
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);

    // Same number of points: patched in place.
    points->point.set1(0, Point3<float>(-1, 0, 0));
    EXPECT_EQ(node->getShell(), shell);
    EXPECT_EQ(shell->v[0], Point3<float>(-1, 0, 0));
    // Fewer points than the shell reads: dropped.
    points->point.editValues().Resize(3);
    points->point.OnChanged();
    EXPECT_EQ(node->getShell(), nullptr);

    points->point.editValues().Append(Point3<float>(0, 1, 0));
    points->point.editValues().Append(Point3<float>(0, 0, 1));
    ASSERT_NE(build(), nullptr);
    SnMFInt32 list;
    setInts(list, {0, 1, 2, -1});
    node->set_coordIndex(&list);
    EXPECT_EQ(node->getShell(), nullptr);
}

TEST_F(FaceSet, ChildrenGoToTheirFields)
{
    auto* colours = new SnColorRGBA;
    auto* tex = new SnMultiTextureCoordinate;
    auto* normals = new SnNormal;
    EXPECT_EQ(node->addChild(colours), 1);
    EXPECT_EQ(node->addChild(tex), 1);
    EXPECT_EQ(node->addChild(normals), 1);
    EXPECT_EQ(node->color.getValue(), colours);
    EXPECT_EQ(node->texCoord.getValue(), tex);
    EXPECT_EQ(node->normal.getValue(), normals);
    auto* other = new SnIndexedFaceSet;
    other->AddRef();
    EXPECT_EQ(node->addChild(other), 0);
    other->Release();
}

TEST_F(FaceSet, IndicesFromTheFileNeverSizeArraysOrReadPastThem)
{
    node->creaseAngle.setValue(0.5f);
    setInts(node->coordIndex, {0, 1, 2, 3, -1});
    // Normal and texture indices without nodes to count against: an index beyond every corner
    // and point falls back to the coordinate index instead of sizing the shell's arrays.
    setInts(node->normalIndex, {2000000000, 1, 2, 3});
    setInts(node->texCoordIndex, {0, 2147483647, 2, 3});
    GShell* shell = build();
    ASSERT_TRUE(shell && shell->IsA(GShellI::info));
    const GShellI& tuples = *static_cast<GShellI*>(shell);
    EXPECT_EQ(tuples.HeldTuples()[0].normal, 0);
    EXPECT_EQ(tuples.HeldTuples()[1].texCoord, 1);
    EXPECT_LE(shell->vn.getLength(), 5);
    EXPECT_LE(shell->GetVP(0, false)->getLength(), 5);

    // A colour index beyond a Color's colours falls back to the corner's coordinate index; one
    // beyond a ColorRGBA's leaves the shell without colours, with the warning.
    setInts(node->normalIndex, {});
    setInts(node->texCoordIndex, {});
    setInts(node->colorIndex, {3, 2147483647, 1, 0});
    auto* rgb = new SnColor;
    for (int i = 0; i < 4; ++i)
        rgb->color.editValues().Append(Point3<float>(float(i), 0, 0));
    node->color.set(rgb, false);
    shell = build();
    ASSERT_TRUE(shell && shell->IsA(GShellI::info));
    EXPECT_EQ(static_cast<GShellI*>(shell)->HeldTuples()[1].color, 1);
    EXPECT_EQ(shell->vc.getLength(), 4);

    auto* rgba = new SnColorRGBA;
    for (int i = 0; i < 4; ++i)
        rgba->color.editValues().Append(Point4<float>(1, 0, 0, 0.5f));
    node->color.set(rgba, false);
    shell = build();
    EXPECT_EQ(shell->vcrgba.getLength(), 0);
    EXPECT_TRUE(log.said("IndexedFaceSet: to few colors 4  Required : 2147483647"));
}

TEST_F(FaceSet, ChangedColorRgbaIsReadFromItsNewStorage)
{
    node->creaseAngle.setValue(0.5f);
    setInts(node->coordIndex, {0, 1, 2, 3, -1});
    auto* rgba = new SnColorRGBA;
    for (int i = 0; i < 5; ++i)
        rgba->color.editValues().Append(Point4<float>(1, 0, 0, 1));
    node->color.set(rgba, false);
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->vcrgba.getData(), rgba->color.getValues());

    // New values in new storage: the shell follows them, never keeping the freed array.
    rgba->color.allocValues(64, false);
    for (int i = 0; i < 64; ++i)
        rgba->color.editValues()[i] = Point4<float>(0, 1, 0, 0.5f);
    rgba->color.OnChanged();
    ASSERT_EQ(node->getShell(), shell);
    EXPECT_EQ(shell->vcrgba.getData(), rgba->color.getValues());
    EXPECT_EQ(shell->vcrgba[0], Point4<float>(0, 1, 0, 0.5f));

    // Too few for the shell: dropped, to be rebuilt under the build's rules.
    rgba->color.editValues().Resize(2);
    rgba->color.OnChanged();
    EXPECT_EQ(node->getShell(), nullptr);

    // A Color in place of the ColorRGBA replaces the RGBA colours.
    rgba->color.editValues().Resize(5);
    shell = build();
    auto* rgb = new SnColor;
    for (int i = 0; i < 5; ++i)
        rgb->color.editValues().Append(Point3<float>(0, 0, 1));
    node->color.set(rgb, true);
    EXPECT_EQ(shell->vcrgba.getLength(), 0);
    EXPECT_EQ(shell->vc.getData(), rgb->color.getValues());
}

TEST_F(FaceSet, CubeIsFlatAtCreaseAngleZeroAndSmoothAtPi)
{
    points->point.editValues().Resize(0);
    for (int i = 0; i < 8; ++i)
        points->point.editValues().Append(
            Point3<float>(float(i & 1) * 2 - 1, float(i >> 1 & 1) * 2 - 1, float(i >> 2) * 2 - 1));
    setInts(node->coordIndex, {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1,
                               2, 6, 7, 3, -1, 0, 4, 6, 2, -1, 1, 3, 7, 5, -1});
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_TRUE(shell->flags & GShell::NoVertexNormalsFlag);
    ASSERT_EQ(shell->GetFN()->getLength(), 6);
    EXPECT_EQ((*shell->GetFN())[1], Point3<float>(0, 0, 1));

    node->creaseAngle.setValue(3.14f);
    shell = build();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->flags & GShell::NoVertexNormalsFlag);
    const PointArray& smooth = *shell->GetVN();
    ASSERT_EQ(smooth.getLength(), 8);
    const float third = 1 / std::sqrt(3.0f);
    EXPECT_NEAR(smooth[7].x, third, 1e-4);
    EXPECT_NEAR(smooth[7].y, third, 1e-4);
    EXPECT_NEAR(smooth[0].z, -third, 1e-4);
}

// Flat shading gives every corner its face's normal, so degenerate faces piling corners on one
// position each add a tuple there: finding them must not walk all the others (the quadratic
// search took over ten seconds). Each corner costs a few tuple comparisons at most; the valid
// face after them keeps its tuples.
TEST_F(FaceSet, ManyDegenerateFacesOnOnePositionBuildQuickly)
{
    std::vector<int> indices;
    for (int i = 0; i < 25000; ++i)  // 100,000 degenerate faces
        indices.insert(indices.end(), {0, -1, 1, 2, -1, 2, 2, 2, -1, 0, 0, 0, 0, -1});
    indices.insert(indices.end(), {0, 1, 2, -1});
    node->coordIndex.editValues().Resize(0);
    node->coordIndex.editValues().Append(int(indices.size()), indices.data());
    const int64_t comparedBefore = GVertexITable::comparedTotal.load();
    GShell* shell = build();
    const int64_t compared = GVertexITable::comparedTotal.load() - comparedBefore;
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(shell->IsA(GShellI::info));
    EXPECT_GT(compared, 0);
    EXPECT_LE(compared, int64_t(GVertexITable::maxChain + 1) * int64_t(indices.size()));

    const std::vector<int> f = faces();
    ASSERT_GE(f.size(), 4u);
    const GShellI& indexed = *static_cast<GShellI*>(shell);
    const Array<GVertexI>& tuples = indexed.Tuples();
    const int* last = &f[f.size() - 4];
    ASSERT_EQ(last[0], 3);
    for (int k = 0; k < 3; ++k) {
        ASSERT_LT(last[k + 1], tuples.getLength());
        EXPECT_EQ(tuples[last[k + 1]].vertex, k);
        EXPECT_EQ(tuples[last[k + 1]].normal, 100000);  // its face's number in coordIndex
    }
}

// A non-convex face is given to the tessellator by the work it would cost, not by its corners:
// one that crosses itself past a small size is fanned at once with one warning, and a simple
// concave face of 5,000 spikes is tessellated exactly, its triangles covering its own area.
TEST_F(FaceSet, LargeNonConvexFacesAreTriangulatedByTheirWork)
{
    const int crossing = 4000, spikes = 5000;
    auto& p = points->point.editValues();
    p.Resize(0);
    std::vector<int> indices;
    unsigned seed = 99;
    for (int i = 0; i < crossing; ++i) {  // random corners over a square cross everywhere
        seed = seed * 1103515245u + 12345u;
        const float x = float((seed >> 8) % 1000) / 100;
        seed = seed * 1103515245u + 12345u;
        p.Append(Point3<float>(x, float((seed >> 8) % 1000) / 100, 0));
        indices.push_back(i);
    }
    indices.push_back(-1);
    double twiceArea = 0;
    for (int i = 0; i < spikes; ++i) {
        const double a = 2 * M_PI * i / spikes, r = i % 2 ? 0.6 : 1.0;
        p.Append(Point3<float>(30 + float(r * std::cos(a)), float(r * std::sin(a)), 0));
        indices.push_back(crossing + i);
    }
    for (int i = 0; i < spikes; ++i) {
        const Point3<float>& u = p[crossing + i];
        const Point3<float>& v = p[crossing + (i + 1) % spikes];
        twiceArea += double(u.x) * v.y - double(v.x) * u.y;
    }
    indices.push_back(-1);
    node->coordIndex.editValues().Resize(0);
    node->coordIndex.editValues().Append(int(indices.size()), indices.data());
    node->convex.setValue(false);
    node->creaseAngle.setValue(0.5f);  // the direct shell: faces index the positions
    GShell* shell = build();
    ASSERT_NE(shell, nullptr);

    const std::vector<int> f = faces();
    int fan = 0, tessellated = 0;
    double area = 0;
    for (size_t k = 0; k + 3 < f.size(); k += 4) {
        ASSERT_EQ(f[k], 3);
        if (f[k + 1] < crossing) {
            ++fan;
            continue;
        }
        ++tessellated;
        const Point3<float> u = p[f[k + 2]] - p[f[k + 1]], v = p[f[k + 3]] - p[f[k + 1]];
        area += std::fabs(double(u.x) * v.y - double(u.y) * v.x) / 2;
    }
    EXPECT_EQ(crossing - 2, fan);
    EXPECT_EQ(spikes - 2, tessellated);
    EXPECT_NEAR(area, twiceArea / 2, 1e-6 * area);
    EXPECT_EQ(1, log.count("drawn as a fan"));
    EXPECT_TRUE(log.said("Non-convex face of 4000 corners drawn as a fan from its first corner: "
                         "it crosses itself"));
}

// With crease normals and colours and texture coordinates by position, each corner's tuple is its
// position and crease group, made by the first corner of that pair: the shell is the one the
// tuple table builds (the same tuples, in the same order, the same faces), without the table.
// Lists whose corners do not all have a group (a closing repeat, an unclosed last face) go to
// the table.
TEST_F(FaceSet, CreaseTuplesComeOutAsTheTableMakesThem)
{
    struct Case {
        const char* name;
        std::vector<int> index;
        bool byGroup;
    };
    const Case cases[] = {
        {"pyramid", {0, 1, 4, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4, -1, 0, 3, 2, 1, -1}, true},
        {"short faces and an index past the points",
         {0, 1, -1, 1, 2, 4, -1, 2, 3, 9, 4, -1, 3, 0, 4, -1, 4, -1, 0, 3, 2, 1, -1},
         true},
        {"a closing repeat", {0, 1, 4, 0, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4, -1}, false},
        {"an unclosed last face", {0, 1, 4, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4}, false},
    };
    auto lists = [](GShell* shell) {
        const GShellI& s = *static_cast<GShellI*>(shell);
        std::vector<int> out(s.Faces().getData(), s.Faces().getData() + s.Faces().getLength());
        for (int i = 0; i < s.Tuples().getLength(); ++i) {
            const GVertexI& t = s.Tuples()[i];
            out.insert(out.end(), {t.vertex, t.normal, t.color, t.texCoord});
        }
        return out;
    };
    node->creaseAngle.setValue(1.5f);  // the sides smooth together, the base stays sharp
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node->coordIndex.editValues().Resize(0);
        node->coordIndex.editValues().Append(int(c.index.size()), c.index.data());
        node->texCoordIndex.editValues().Resize(0);
        const int64_t before = GVertexITable::comparedTotal.load();
        GShell* grouped = build();
        ASSERT_NE(grouped, nullptr);
        ASSERT_TRUE(grouped->IsA(GShellI::info));
        EXPECT_EQ(c.byGroup, GVertexITable::comparedTotal.load() == before);
        const std::vector<int> byGroup = lists(grouped);
        // Texture coordinate indices naming each corner's own position take the table road.
        node->texCoordIndex.editValues().Append(int(c.index.size()), c.index.data());
        GShell* tabled = build();
        ASSERT_NE(tabled, nullptr);
        EXPECT_EQ(byGroup, lists(tabled));
    }
}

// Crease normals come from the grouping, made face by face along the index list: a shell whose
// faces are that list's takes them instead of making them again, and they are bit for bit the
// ones it would make. Lists the walk changes (short faces, indices past the points, a closing
// repeat, an unclosed last face, an empty face) and clockwise faces leave the shell to make its
// own.
TEST_F(FaceSet, CreaseNormalsAreTakenFromTheGroupingWhenTheFacesAreTheList)
{
    struct Case {
        const char* name;
        std::vector<int> index;
        bool ccw;
        bool taken;
    };
    const std::vector<int> pyramid = {0,  1, 4, -1, 1,  2, 4, -1, 2, 3, 4,
                                      -1, 3, 0, 4,  -1, 0, 3, 2,  1, -1};
    const Case cases[] = {
        {"pyramid", pyramid, true, true},
        {"pyramid, clockwise", pyramid, false, false},
        {"short faces and an index past the points",
         {0, 1, -1, 1, 2, 4, -1, 2, 3, 9, 4, -1, 3, 0, 4, -1, 4, -1, 0, 3, 2, 1, -1},
         true,
         false},
        {"a closing repeat", {0, 1, 4, 0, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4, -1}, true, false},
        {"an unclosed last face", {0, 1, 4, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4}, true, false},
        {"an empty face", {0, 1, 4, -1, -1, 1, 2, 4, -1, 2, 3, 4, -1, 3, 0, 4, -1}, true, false},
    };
    auto bits = [](const PointArray& a) {
        const float* f = &a.getData()[0].x;
        return std::vector<float>(f, f + 3 * a.getLength());
    };
    node->creaseAngle.setValue(1.5f);  // the sides smooth together, the base stays sharp
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInts(node->coordIndex, {});
        node->coordIndex.editValues().Append(int(c.index.size()), c.index.data());
        node->ccw.setValue(c.ccw);
        for (bool tabled : {false, true}) {
            SCOPED_TRACE(tabled ? "tuple table" : "tuples by group");
            setInts(node->texCoordIndex, {});
            if (tabled)
                node->texCoordIndex.editValues().Append(int(c.index.size()), c.index.data());
            GShell* shell = build();
            ASSERT_NE(shell, nullptr);
            ASSERT_TRUE(shell->IsA(GShellI::info));
            const int64_t computed = GShell::VertexNormalComputations();
            const std::vector<float> faceNormals = bits(*shell->GetFN());
            const std::vector<float> vertexNormals = bits(*shell->GetVN());
            EXPECT_EQ(c.taken, GShell::VertexNormalComputations() == computed);
            EXPECT_FALSE(vertexNormals.empty());
            // Made again by the shell itself.
            shell->action_flags |= GShell::ActionFaceNormals | GShell::ActionVertexNormals;
            EXPECT_EQ(faceNormals, bits(*shell->GetFN()));
            EXPECT_EQ(vertexNormals, bits(*shell->GetVN()));
        }
    }
}
