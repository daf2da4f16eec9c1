// Shells turned back into scene nodes (face sets with their property nodes, materials copied,
// shells split by face colour) and the optimising walk that drops DEF names.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "nodes/shape/CreateIndexedFaceSet.h"
#include "nodes/shape/ShapeTestSupport.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnIndexedFaceSet.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GOptimizeTraversal.h"
#include "support/NodeRef.h"

namespace {

// Turns shells into IndexedFaceSet and Shape nodes and checks the index lists, colours and fields
// that come back, then checks which node names a GOptimizeTraversal clears. The shell tests build
// a GShell or GShellI over the same seven points through the helpers below and hand it to
// CreateIndexedFaceSet or ExpandFaceColors. The last test parses a small scene and walks it three
// times, so each walk meets the names that the walk before it left.
const Point3<float> kSquarePoints[] = {{0, 0, 0},       {1, 0, 0},         {1, 1, 0},
                                       {0, 1, 0},       {0.25f, 0.25f, 0}, {0.75f, 0.25f, 0},
                                       {0.5f, 0.75f, 0}};

std::vector<int> indices(const SnMFInt32& field)
{
    return std::vector<int>(field.getValues(), field.getValues() + field.getNum());
}

// The face list is a run of corner counts, each followed by that many indices. A negative count,
// such as -3, 4, 5, 6, makes a hole in the face before it. Indices must stay within 0 to 6,
// because SetV is given seven points.
template <class Shell> Ref<Shell> ShellOf(std::initializer_list<int> faces)
{
    const std::vector<int> list(faces);
    Ref<Shell> shell = new Shell;
    shell->SetV(7, kSquarePoints);
    shell->SetFaceList(int(list.size()), list.data());
    return shell;
}

// An indexed shell over the points whose tuples are given before its faces.
Ref<GShellI> IndexedShellOf(const Array<GVertexI>& tuples, std::initializer_list<int> faces)
{
    const std::vector<int> list(faces);
    Ref<GShellI> shell = new GShellI;
    shell->SetV(7, kSquarePoints);
    shell->SetVertices(tuples);
    // Here the face numbers pick tuples, and the tuple names the point, colour and normal. A tuple
    // 1 with colour 5 therefore gives colorIndex 5 while its coordIndex stays 1.
    shell->SetFaceList(int(list.size()), list.data());
    return shell;
}

}  // namespace

TEST(CreateIndexedFaceSet, PlainShellRunsReversedHolesAndSmoothing)
{
    Ref<GShell> shell = ShellOf<GShell>({4, 0, 1, 2, 3});
    // The true after the shell asks for reversed winding: corners 0, 1, 2, 3 come out as 3, 2, 1,
    // 0, followed by the -1 that ends a face.
    Ref<SnIndexedFaceSet> reversed =
        CreateIndexedFaceSet(shell.get(), true, nullptr, nullptr, true);
    EXPECT_EQ(indices(reversed->coordIndex), (std::vector<int> {3, 2, 1, 0, -1}));
    EXPECT_FALSE(reversed->coordIndex.isDefaultValue());
    auto* coordinate = static_cast<SnCoordinate*>(reversed->coord.getValue());
    ASSERT_NE(coordinate, nullptr);
    // All seven points are carried over although the face uses four, so the shell's indices stay
    // valid without renumbering.
    EXPECT_EQ(coordinate->point.getNum(), 7);
    // 3.16 is just above pi, so no angle between two faces can exceed it and every edge is
    // smoothed.
    EXPECT_FLOAT_EQ(reversed->creaseAngle.getValue(), 3.16f);  // smooth normals stay smooth

    // A hole becomes a face of its own; flat shells keep creaseAngle 0; a matrix places points.
    Ref<GShell> holed = ShellOf<GShell>({4, 0, 1, 2, 3, -3, 4, 5, 6});
    // Without this flag the shell would count as smooth, as in the first half, and creaseAngle
    // would be 3.16.
    holed->flags |= GShell::NoVertexNormalsFlag;
    const Matrix shift = TranslationMatrix(Point3<float>(0, 0, 2));
    Ref<SnIndexedFaceSet> faceSet =
        CreateIndexedFaceSet(holed.get(), false, &shift, nullptr, false);
    // The hole's corners 4, 5, 6 follow the outer face as an ordinary face with its own -1;
    // nothing in the list ties them to the square any more.
    EXPECT_EQ(indices(faceSet->coordIndex), (std::vector<int> {0, 1, 2, 3, -1, 4, 5, 6, -1}));
    EXPECT_FLOAT_EQ(faceSet->creaseAngle.getValue(), 0);
    // VRML's default for solid is TRUE, so FALSE here shows that the last argument reached the
    // field.
    EXPECT_FALSE(faceSet->solid.getValue());
    EXPECT_FLOAT_EQ(static_cast<SnCoordinate*>(faceSet->coord.getValue())->point[0].z, 2);
}

TEST(CreateIndexedFaceSet, PictureShellWithColoursAndTextureCoordinates)
{
    // A picture wrapped into a scene: four points, one face, texture coordinates in unit 0.
    Ref<GShell> picture = ShellOf<GShell>({4, 0, 1, 2, 3});
    PointArray coords;
    // Texture coordinates go with the points and not with the corners of the face, so there are
    // seven of them and not four.
    for (int i = 0; i < 7; ++i)
        coords.Append(Point3<float>(kSquarePoints[i].x, kSquarePoints[i].y, 0));
    picture->SetVP(0, coords, 2);
    PointArray faceColours;
    faceColours.Append(Point3<float>(1, 0, 0));
    picture->SetFC(faceColours);
    Ref<SnIndexedFaceSet> faceSet =
        CreateIndexedFaceSet(picture.get(), false, nullptr, nullptr, true);
    auto* texCoord = static_cast<SnTextureCoordinate*>(faceSet->texCoord.getValue());
    ASSERT_NE(texCoord, nullptr);
    EXPECT_EQ(texCoord->point.getNum(), 7);
    // Point 2 is (1, 1, 0), so an x of 1 shows that the order of the points was kept.
    EXPECT_FLOAT_EQ(texCoord->point[2].x, 1);
    ASSERT_NE(faceSet->color.getValue(), nullptr);
    // One colour for the whole face needs colorPerVertex off. Left at its default of TRUE, a
    // reader would look for a colour at each of the four corners and find a single entry.
    EXPECT_FALSE(faceSet->colorPerVertex.getValue());
}

TEST(CreateIndexedFaceSet, IndexedShellWritesIndexListsOnlyWhereTuplesDiffer)
{
    Array<GVertexI> tuples;
    for (int i = 0; i < 3; ++i)
        tuples.Append(GVertexI {i, i, i, i});
    Ref<GShellI> shell = IndexedShellOf(tuples, {3, 0, 1, 2});
    PointArray colours;
    for (int i = 0; i < 7; ++i)
        colours.Append(Point3<float>(1, 1, 1));
    shell->SetVC(colours);
    Ref<SnIndexedFaceSet> same =
        CreateIndexedFaceSet(shell.get(), false, nullptr, nullptr, true, false);
    // When colorIndex or normalIndex is empty, VRML uses coordIndex in its place. Each tuple holds
    // the same number four times, so that gives the right result and the lists can be left out.
    EXPECT_EQ(same->colorIndex.getNum(), 0);
    EXPECT_EQ(same->normalIndex.getNum(), 0);

    // Now two tuples differ within themselves: corner 1 takes colour 5, which exists among the
    // seven colours, and corner 2 shares normal 0. Falling back on coordIndex would now pick the
    // wrong entries.
    tuples[1].color = 5;
    tuples[2].normal = 0;
    shell = IndexedShellOf(tuples, {3, 0, 1, 2});
    shell->SetVC(colours);
    Ref<SnIndexedFaceSet> other =
        CreateIndexedFaceSet(shell.get(), true, nullptr, nullptr, true, false);
    EXPECT_EQ(indices(other->coordIndex), (std::vector<int> {2, 1, 0, -1}));
    // All three lists are reversed together, so colours and normals stay with their corners:
    // corners 2, 1, 0 give colours 2, 5, 0 and normals 0, 1, 0.
    EXPECT_EQ(indices(other->colorIndex), (std::vector<int> {2, 5, 0, -1}));
    EXPECT_EQ(indices(other->normalIndex), (std::vector<int> {0, 1, 0, -1}));
    // The final true asks for the geometry alone. The same shell, with its colours and differing
    // tuples, then yields neither a Color node nor a normalIndex.
    Ref<SnIndexedFaceSet> geometry =
        CreateIndexedFaceSet(shell.get(), false, nullptr, nullptr, true, true);
    EXPECT_EQ(geometry->color.getValue(), nullptr);
    EXPECT_EQ(geometry->normalIndex.getNum(), 0);
}

TEST(ExpandFaceColors, OneShapePerColourNewestFirst)
{
    Array<GVertexI> tuples;
    for (int i = 0; i < 7; ++i)
        tuples.Append(GVertexI {i, i, i, i});
    // Three triangles: 0 1 2, 0 2 3 and 4 5 6. Their colours are red, green and red, so the first
    // and the last must be gathered into one shape although a green face lies between them.
    Ref<GShellI> shell = IndexedShellOf(tuples, {3, 0, 1, 2, 3, 0, 2, 3, 3, 4, 5, 6});
    PointArray colours;
    for (const Point3<float>& c :
         {Point3<float>(1, 0, 0), Point3<float>(0, 1, 0), Point3<float>(1, 0, 0)})
        colours.Append(c);
    shell->SetFC(colours);
    Ref<SnMaterial> material = MakeNode<SnMaterial>();
    material->shininess.setValue(0.5f);
    SnMFNode shapes;
    ASSERT_TRUE(ExpandFaceColors(shell.get(), material.get(), nullptr, nullptr, true, false, false,
                                 shapes));
    ASSERT_EQ(shapes.getNum(), 2);
    auto colourOf = [&](int i) {
        auto* shape = static_cast<SnShape*>(shapes.get1(i));
        auto* appearance = static_cast<SnAppearance*>(shape->appearance.getValue());
        auto* m = static_cast<SnMaterial*>(appearance->material.getValue());
        // The new material differs from the given one in its diffuse colour; the shininess of 0.5
        // has to survive the copy.
        EXPECT_FLOAT_EQ(m->shininess.getValue(), 0.5f);
        return m->diffuseColor.getValue();
    };
    auto facesOf = [&](int i) {
        auto* shape = static_cast<SnShape*>(shapes.get1(i));
        // A triangle takes four entries, three corners and a -1, so dividing by 4 counts the
        // faces. This holds for triangles only.
        return static_cast<SnIndexedFaceSet*>(shape->geometry.getValue())->coordIndex.getNum() / 4;
    };
    // Green is met after red, so its shape comes first in the list; red follows with faces 0 and
    // 2.
    EXPECT_EQ(colourOf(0), Point3<float>(0, 1, 0));
    EXPECT_EQ(facesOf(0), 1);
    EXPECT_EQ(colourOf(1), Point3<float>(1, 0, 0));
    EXPECT_EQ(facesOf(1), 2);

    // Fewer colours than faces: the uncoloured faces form one more Shape, never read past.
    colours.Resize(1);
    shell->SetFC(colours);
    SnMFNode fewer;
    ASSERT_TRUE(
        ExpandFaceColors(shell.get(), material.get(), nullptr, nullptr, true, false, false, fewer));
    // One colour for three faces: face 0 forms the red shape, faces 1 and 2 form the other, which
    // makes two.
    EXPECT_EQ(fewer.getNum(), 2);
    shapes.deleteAll();
    fewer.deleteAll();
}

TEST(ExpandFaceColors, NewMaterialCopiesTheSetFields)
{
    Ref<SnMaterial> source = MakeNode<SnMaterial>();
    source->emissiveColor.setValue(Point3<float>(0, 1, 0));
    Ref<SnMaterial> copy = NewMaterial(source.get());
    EXPECT_EQ(copy->emissiveColor.getValue(), Point3<float>(0, 1, 0));
    EXPECT_FALSE(copy->emissiveColor.isDefaultValue());
    // A field left unset in the source must still count as default in the copy. Setting every
    // field regardless would mark it as changed.
    EXPECT_TRUE(copy->diffuseColor.isDefaultValue());
    // A null source is allowed and gives a material with its defaults.
    Ref<SnMaterial> plain = NewMaterial(nullptr);
    EXPECT_TRUE(plain->emissiveColor.isDefaultValue());
}

class OptimizeWalkTest : public ShapeReadTest { };

TEST_F(OptimizeWalkTest, NamesGoUnlessRoutesNeedThem)
{
    // The route names T and P. G, S and B have names that no route uses.
    SnScene* scene = readText("#VRML V2.0 utf8\n"
                              "DEF G Group { children [ DEF S Shape { geometry DEF B Box {} } ] }\n"
                              "DEF T TimeSensor {}\n"
                              "DEF P PositionInterpolator {}\n"
                              "ROUTE T.fraction_changed TO P.set_fraction\n");
    ASSERT_TRUE(reporter.errors.empty());
    // The lookup goes by DEF name, so the node pointers are fetched before the walks clear the
    // names, and the later checks use the pointers.
    auto named = [&](const char* name) { return scene->children.find(GName(name)); };
    SnNode* timer = named("T");
    ASSERT_NE(timer, nullptr);
    SnNode* group = named("G");
    ASSERT_NE(group, nullptr);

    // A traversal with its flags untouched leaves names alone.
    GOptimizeTraversal keep;
    scene->Traverse(keep);
    EXPECT_STREQ(group->getName().getString(), "G");

    GOptimizeTraversal strip;
    strip.stripNames = true;
    scene->Traverse(strip);
    EXPECT_STREQ(group->getName().getString(), "");
    EXPECT_STREQ(timer->getName().getString(), "T");  // a route leaves from it

    // The same traversal is used again, so stripNames is still true; this flag extends the
    // stripping to nodes that routes refer to.
    strip.stripRoutedNames = true;
    scene->Traverse(strip);
    EXPECT_STREQ(timer->getName().getString(), "");
}
