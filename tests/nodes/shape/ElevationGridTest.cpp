// ElevationGrid shells (plain or indexed), the fallback box, zero spacings, heights patched in
// place, and the shared indexed build with its warnings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "geometry/GShellI.h"
#include "media/ImageFixtures.h"
#include "nodes/shape/BuildIndexedShell.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnElevationGrid.h"
#include "nodes/shape/SnImageElevationGrid.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "nodes/texture/SnImage.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/Image.h"
#include "support/MessageLists.h"
#include "support/NodeRef.h"

namespace {

// Sets up elevation grids in memory, builds them and compares the resulting shells with values
// worked out by hand. A node keeps its shell between calls: BuildShell makes it, getShell reads it
// back, and field changes either patch it in place or drop it, so several tests compare shell
// pointers before and after a change. BuildIndexedShell is also called directly with hand-made
// index lists. The image variant is tested in steps, first heights and colours taken from pixels
// in memory, then a whole build from PNG files.
struct Grid {
    Grid(int columns, int rows, std::initializer_list<float> heights) : node(new SnElevationGrid)
    {
        node->xDimension.setValue(columns);
        node->zDimension.setValue(rows);
        for (float h : heights)
            node->height.editValues().Append(h);
    }
    // BuildShell must answer 0 here even for a grid it refuses; the refusal shows only as a null
    // shell. The node keeps the shell, so the pointer is good only until a change or a new build
    // replaces it.
    GShell* build()
    {
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), 0);
        return node->getShell();
    }
    // Walks the node with a bounding box traversal without calling build first, so a grid with
    // unusable heights can be asked for its size.
    BBox3<float> fallbackBox()
    {
        GBBoxTraversal t;
        t.InitializeAttributes();
        node->Traverse(t);
        return t.worldBox;
    }
    Ref<SnElevationGrid> node;
};

// The list is flat: a corner count followed by that many indices, face after face, so a triangle
// takes four entries.
std::vector<int> faceList(GShell* shell)
{
    return std::vector<int>(shell->HeldFaces().getData(),
                            shell->HeldFaces().getData() + shell->HeldFaces().getLength());
}

IntArray ints(std::initializer_list<int> values)
{
    IntArray a;
    for (int v : values)
        a.Append(v);
    return a;
}

}  // namespace

TEST(ElevationGrid, SmoothGridSharesItsVertices)
{
    Grid grid(3, 2, {0, 1, 2, 3, 4, 5});
    // An angle this wide smooths over every edge, so neighbouring faces can share vertices and a
    // plain shell is enough.
    grid.node->creaseAngle.setValue(3.14f);
    GShell* shell = grid.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->IsA(GShellI::info));
    ASSERT_EQ(shell->v.getLength(), 6);
    // Vertices run along x first: index 4 in a grid 3 wide is column 1, row 1, so x is 1, z is 1
    // and y is height 4.
    EXPECT_EQ(shell->v[4], Point3<float>(1, 4, 1));
    // Two cells give two triangles each. The first cell has corners 0, 1, 3 and 4 and is split
    // along the edge from 1 to 3.
    EXPECT_EQ(faceList(shell), (std::vector<int> {3, 0, 3, 1, 3, 1, 3, 4, 3, 1, 4, 2, 3, 2, 4, 5}));
    const Array<Point3<float>>& tex = *shell->GetVP(0, false);
    EXPECT_EQ(tex[0], Point3<float>(0, 0, 0));
    EXPECT_EQ(tex[5], Point3<float>(1, 1, 0));
}

TEST(ElevationGrid, FlatGridGivesEveryFaceItsOwnNormal)
{
    Grid grid(3, 2, {0, 2, 0, 1, 0, 3});
    GShell* shell = grid.build();  // creaseAngle 0
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(shell->IsA(GShellI::info));
    auto* indexed = static_cast<GShellI*>(shell);
    EXPECT_EQ(shell->GetFaceCount(), 4);
    // Four triangles with three corners each make 12 tuples, while only four normals are stored.
    // Tuple 11 is the last corner of face 3 and so names normal 3.
    EXPECT_EQ(indexed->HeldTuples().getLength(), 12);  // no corner shared between faces
    EXPECT_EQ(shell->vn.getLength(), 4);
    EXPECT_EQ(indexed->HeldTuples()[11].normal, 3);
}

TEST(ElevationGrid, ShortHeightsGiveNoShellAndTheFallbackBox)
{
    // Five heights where 3 x 2 needs six. The fallback box is the dimension times the spacing of 1
    // in x and z, with a height of 1.
    Grid grid(3, 2, {0, 1, 2, 3, 4});
    EXPECT_EQ(grid.build(), nullptr);
    BBox3<float> box = grid.fallbackBox();
    EXPECT_EQ(box.min, Point3<float>(0, 0, 0));
    EXPECT_EQ(box.max, Point3<float>(3, 1, 2));

    // With both dimensions 0 there is no size to derive, and the box falls back to 100 by 1 by
    // 100.
    Grid empty(0, 0, {});
    box = empty.fallbackBox();
    EXPECT_EQ(box.max, Point3<float>(100, 1, 100));
}

TEST(ElevationGrid, HugeDimensionsAreRefusedWithoutReadingPastTheHeights)
{
    // 65536 x 65537 overflows 32 bits; the product is taken in 64 bits and capped.
    Grid huge(65536, 65537, {0, 1, 2, 3});
    EXPECT_EQ(huge.build(), nullptr);
    // A required count of 0 would let any list of heights pass as long enough.
    Grid wrapped(65536, 65536, {0});  // the product wraps to 0 in 32 bits
    EXPECT_EQ(wrapped.build(), nullptr);
    // The product is -6, which a bare comparison with the six heights given would accept.
    Grid negative(-3, 2, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(negative.build(), nullptr);
    // Heights arriving for such a grid change nothing either.
    huge.node->height.editValues().Append(5);
    huge.node->height.OnChanged();
    EXPECT_EQ(huge.node->getShell(), nullptr);
    EXPECT_EQ(huge.fallbackBox().max, Point3<float>(65536, 1, 65537));
}

TEST(ElevationGrid, ZeroSpacingBecomesOneOverTheDimension)
{
    Grid grid(4, 1, {0, 0, 0, 0});
    grid.node->xSpacing.setValue(0);
    // Same zero spacing but too few heights: the refusal must come before the spacing is written,
    // so this field stays 0 while the full grid gets 1 / 4.
    Grid shortGrid(4, 1, {0, 0});
    shortGrid.node->xSpacing.setValue(0);
    ASSERT_NE(grid.build(), nullptr);
    EXPECT_FLOAT_EQ(grid.node->xSpacing.getValue(), 0.25f);
    EXPECT_FALSE(grid.node->xSpacing.isDefaultValue());
    EXPECT_EQ(shortGrid.build(), nullptr);
    EXPECT_EQ(shortGrid.node->xSpacing.getValue(), 0);
}

TEST(ElevationGrid, HeightEventsMoveVerticesInPlace)
{
    Grid grid(2, 2, {0, 0, 0, 0});
    grid.node->creaseAngle.setValue(3.14f);
    GShell* shell = grid.build();
    ASSERT_NE(shell, nullptr);
    SnMFFloat heights;
    for (float h : {1.0f, 2.0f, 3.0f, 4.0f})
        heights.editValues().Append(h);
    grid.node->set_height(&heights);
    // The count still fits the 2 x 2 grid, so the vertices move inside the same shell: vertex 3
    // takes height 4.
    EXPECT_EQ(grid.node->getShell(), shell);
    EXPECT_EQ(shell->v[3], Point3<float>(1, 4, 1));

    // Three heights no longer cover four vertices, so the shell is dropped instead of patched.
    heights.editValues().Resize(3);
    grid.node->set_height(&heights);
    EXPECT_EQ(grid.node->getShell(), nullptr);

    // Any other field drops the shell.
    grid.node->set_height(&heights);
    heights.editValues().Append(0);
    grid.node->set_height(&heights);
    ASSERT_NE(grid.build(), nullptr);
    grid.node->ccw.setValue(false);
    EXPECT_EQ(grid.node->getShell(), nullptr);
}

TEST(BuildIndexedShellWalk, FacesRepeatsAndWarnings)
{
    WarningList log;
    const Point3<float> points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const IntArray none;
    // A -1 closes a face and the end of the list closes the last one. In the fourth case index 4
    // is out of range and skipped, leaving 0 1 2; the face 0 1 has too few corners and is dropped
    // with the second warning; 1 2 3 is kept although no -1 follows.
    struct Case {
        IntArray coordIndex;
        std::vector<int> faces;
        size_t warnings;
        const char* firstWarning;
    } cases[] = {
        {ints({0, 1, 2, -1}), {3, 0, 1, 2}, 0, nullptr},
        {ints({0, 1, 2, -1, -1}),
         {3, 0, 1, 2},
         1,
         "IndexedFaceSet: face 1 has only 0 vertices at list position 4 number of coordinates 4"},
        {ints({0, 1, 2, 0, -1}), {4, 0, 1, 2, 0}, 0, nullptr},  // the repeat stays a corner
        {ints({0, 4, 1, 2, -1, 0, 1, -1, 1, 2, 3}),
         {3, 0, 1, 2, 3, 1, 2, 3},
         2,
         "IndexedFaceSet: coordIndex value 4 at list position 1 exceedes max number of "
         "coordinates 4"},
    };
    for (const Case& c : cases) {
        log.warnings.clear();
        log.verbose = true;
        auto* shell = new GShellI;
        // The reference is counted by hand here: taken before the shell is passed on and given
        // back at the end of the round.
        shell->AddRef();
        shell->SetV(4, points);
        EXPECT_EQ(BuildIndexedShell(shell, false, false, false, false, true, false, 0, c.coordIndex,
                                    none, none, none, &log),
                  0);
        EXPECT_EQ(faceList(shell), c.faces);
        // The size is asserted first because the text check below reads the first warning.
        ASSERT_EQ(log.warnings.size(), c.warnings);
        if (c.firstWarning) {
            EXPECT_NE(log.warnings[0].find(c.firstWarning), std::string::npos) << log.warnings[0];
        }
        shell->Release();
    }

    // Without the detailed switch nothing is said.
    log.warnings.clear();
    log.verbose = false;
    auto* shell = new GShellI;
    shell->AddRef();
    shell->SetV(4, points);
    // A face of two corners is still dropped; only the message depends on the switch.
    BuildIndexedShell(shell, true, false, false, false, true, false, 0, ints({0, 1, -1}), none,
                      none, none, &log);
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_EQ(shell->GetFaceCount(), 0);
    shell->Release();
}

namespace {

// Colour i has i as its red part, so a test can tell from x which entry a face or vertex received.
SnColor* colourList(int n)
{
    auto* c = new SnColor;
    for (int i = 0; i < n; ++i)
        c->color.editValues().Append(Point3<float>(float(i), 0, 0));
    return c;
}

}  // namespace

TEST(ElevationGrid, ColoursPerCellOrPerVertex)
{
    Grid grid(3, 2, {0, 1, 2, 3, 4, 5});
    grid.node->creaseAngle.setValue(3.14f);
    grid.node->colorPerVertex.setValue(false);
    grid.node->color.set(colourList(2), false);
    GShell* shell = grid.build();
    ASSERT_NE(shell, nullptr);
    // Colours are given per cell but stored per triangle: two cells make four entries, with 0 and
    // 1 from the first colour and 2 and 3 from the second.
    ASSERT_EQ(shell->fc.getLength(), 4);
    EXPECT_EQ(shell->fc[0], shell->fc[1]);  // both triangles of a cell
    EXPECT_EQ(shell->fc[2], Point3<float>(1, 0, 0));
    grid.node->color.set(colourList(1), false);
    EXPECT_EQ(grid.build()->fc.getLength(), 0);  // too few: uncoloured

    // Per vertex the colours are shared; a change of the node reaches the shell, NULL clears.
    grid.node->colorPerVertex.setValue(true);
    SnColor* six = colourList(6);
    grid.node->color.set(six, false);
    shell = grid.build();
    // Equal pointers show that the shell uses the node's own array, not a copy.
    EXPECT_EQ(shell->vc.getData(), six->color.getValues());
    six->color.set1(0, Point3<float>(0, 1, 0));
    EXPECT_EQ(grid.node->getShell(), shell);
    EXPECT_EQ(shell->vc[0], Point3<float>(0, 1, 0));
    grid.node->color.set(nullptr, true);
    EXPECT_EQ(shell->vc.getLength(), 0);
}

TEST(ElevationGrid, TextureCoordinatesFromNodesOrTheGrid)
{
    Grid grid(2, 2, {0, 0, 0, 0});
    auto* tex = new SnTextureCoordinate;
    // Three points for four vertices, one short. Vertex 3, the far corner, therefore gets (1, 1)
    // from the default mapping.
    for (int i = 0; i < 3; ++i)
        tex->point.editValues().Append(Point2d<float>(5, 5));
    grid.node->texCoord.set(tex, false);
    GShell* shell = grid.build();  // too few points: the default mapping
    EXPECT_EQ((*shell->GetVP(0, false))[3], Point3<float>(1, 1, 0));
    tex->point.editValues().Append(Point2d<float>(7, 7));
    // The fourth point makes the list long enough, and the notification carries it into the
    // existing shell without a new build.
    tex->point.OnChanged();
    EXPECT_EQ(grid.node->getShell(), shell);
    EXPECT_EQ((*shell->GetVP(0, false))[3], Point3<float>(7, 7, 0));

    // Several units: at most 8; an empty entry keeps its unit, the count covers the last set.
    auto* units = new SnMultiTextureCoordinate;
    // Ten entries with a gap at 1, of which only the first 8 count. In the shorter list below,
    // entry 2 is the last one set, so the unit count is 3 despite the gap.
    for (int i = 0; i < 10; ++i)
        units->coord.append(i == 1 ? nullptr : new SnTextureCoordinate);
    grid.node->texCoord.set(units, false);
    shell = grid.build();
    EXPECT_EQ(shell->numTexUnits, 8);
    auto* three = new SnMultiTextureCoordinate;
    for (int i = 0; i < 3; ++i)
        three->coord.append(i == 1 ? nullptr : new SnTextureCoordinate);
    grid.node->texCoord.set(three, false);
    shell = grid.build();
    EXPECT_EQ(shell->numTexUnits, 3);
    EXPECT_EQ(shell->GetVP(2, false)->getLength(), 4);  // padded to the grid
    for (int i = 0; i < 4; ++i)  // with zeros, never with what the storage held
        EXPECT_EQ((*shell->GetVP(2, false))[i], Point3<float>(0, 0, 0));
}

TEST(ImageElevationGrid, HeightsAndSpacingsFromAGreyImage)
{
    unsigned char grey[12] = {0, 51, 102, 255, 10, 20, 30, 40, 255, 0, 255, 0};
    Image image {4, 3, 1, grey};
    Ref<SnImageElevationGrid> grid = MakeNode<SnImageElevationGrid>();
    grid->heightScale.setValue(2);
    ASSERT_TRUE(grid->setGridFromImage(image));
    EXPECT_EQ(grid->xDimension.getValue(), 4);
    EXPECT_EQ(grid->zDimension.getValue(), 3);
    // The spacing is one over the dimension: 1 / 4 along x and 1 / 3 along z.
    EXPECT_FLOAT_EQ(grid->xSpacing.getValue(), 0.25f);
    EXPECT_FLOAT_EQ(grid->zSpacing.getValue(), 1.0f / 3);
    ASSERT_EQ(grid->height.getNum(), 12);
    // A height is grey / 255 times heightScale, so 51 gives 0.4 and 255 gives the full 2.
    EXPECT_FLOAT_EQ(grid->height[1], 51 * 2 / 255.0f);
    EXPECT_FLOAT_EQ(grid->height[3], 2);

    // The grid builds as an elevation grid from those heights.
    GTraversal t;
    // The qualified call runs the base class build on the heights just set. The node's own
    // BuildShell would look for an Image node, and none is set here.
    grid->SnElevationGrid::BuildShell(t);
    ASSERT_NE(grid->getShell(), nullptr);
    EXPECT_EQ(grid->getShell()->v.getLength(), 12);

    Image empty {0, 3, 1, grey};
    EXPECT_FALSE(grid->setGridFromImage(empty));
    Image noPixels {4, 3, 1, nullptr};
    EXPECT_FALSE(grid->setGridFromImage(noPixels));
}

TEST(ImageElevationGrid, ColoursSampledFromTheColourImage)
{
    // A 2 x 2 RGB image on a 4 x 3 grid: columns 0, 0, 0, 1 and rows 0, 0, 1.
    unsigned char rgb[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    Image image {2, 2, 3, rgb};
    PointArray colours;
    ASSERT_EQ(SnImageElevationGrid::SampleVertexColors(image, 4, 3, colours), 12);
    const Point3<float> red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1), white(1, 1, 1);
    const Point3<float> expected[12] = {red, red,   red,  green, red,  red,
                                        red, green, blue, blue,  blue, white};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(colours[i], expected[i]) << i;

    // Equal sizes take the pixels in order; grey images give grey.
    unsigned char grey[2] = {0, 255};
    Image row {2, 1, 1, grey};
    ASSERT_EQ(SnImageElevationGrid::SampleVertexColors(row, 2, 1, colours), 2);
    EXPECT_EQ(colours[1], white);
    // A single column takes the first pixel, which is black. A grid without columns, below, yields
    // no colours.
    ASSERT_EQ(SnImageElevationGrid::SampleVertexColors(row, 1, 1, colours), 1);
    EXPECT_EQ(colours[0], Point3<float>(0, 0, 0));
    EXPECT_EQ(SnImageElevationGrid::SampleVertexColors(row, 0, 1, colours), 0);
}

TEST(ImageElevationGrid, BuildsFromTheFilesOfItsImageNodes)
{
    fixtures::TempDir dir;
    fixtures::PngSpec heights;  // 3 x 2 grey: the heights
    heights.width = 3;
    heights.height = 2;
    heights.colorType = 0;
    // Rows are listed top first: 0 255 51, then 102 0 255. The bottom row becomes grid row 0, so
    // with a scale of 5 vertex 0 gets 102 * 5 / 255 = 2 and vertex 5 gets 51 * 5 / 255 = 1.
    heights.rows = {0, 255, 51, 102, 0, 255};
    fixtures::PngSpec colours;  // 1 x 1 green: every vertex green
    colours.width = 1;
    colours.height = 1;
    colours.colorType = 2;
    colours.rows = {0, 255, 0};
    const std::string heightFile = dir.Write("heights.png", fixtures::Png(heights));
    const std::string colourFile = dir.Write("colours.png", fixtures::Png(colours));
    const std::string missing = dir.Path() + "/missing.png";

    Ref<SnImageElevationGrid> grid = MakeNode<SnImageElevationGrid>();
    GTraversal t;
    // No Image node: -1 and no shell.
    EXPECT_EQ(grid->BuildShell(t), -1);
    EXPECT_EQ(grid->getShell(), nullptr);

    // An Image node whose file cannot be read: 0 and no shell.
    Ref<SnImage> unreadable = MakeNode<SnImage>();
    // The url is set from field text, so the path needs its own quotation marks to be read as a
    // string.
    ASSERT_TRUE(unreadable->url.set(("\"" + missing + "\"").c_str()));
    grid->heightImage.set(unreadable.get(), false);
    EXPECT_EQ(grid->BuildShell(t), 0);
    EXPECT_EQ(grid->getShell(), nullptr);

    Ref<SnImage> heightImage = MakeNode<SnImage>();
    ASSERT_TRUE(heightImage->url.set(("\"" + heightFile + "\"").c_str()));
    Ref<SnImage> colourImage = MakeNode<SnImage>();
    ASSERT_TRUE(colourImage->url.set(("\"" + colourFile + "\"").c_str()));
    grid->heightImage.set(heightImage.get(), false);
    grid->colorImage.set(colourImage.get(), false);
    grid->heightScale.setValue(5);
    EXPECT_EQ(grid->BuildShell(t), 0);
    GShell* shell = grid->getShell();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(grid->xDimension.getValue(), 3);
    EXPECT_EQ(grid->zDimension.getValue(), 2);
    ASSERT_EQ(shell->v.getLength(), 6);
    // Pictures are stored bottom row first, as SFImage values are: that row is grid row 0.
    EXPECT_FLOAT_EQ(shell->v[0].y, 2);
    EXPECT_FLOAT_EQ(shell->v[2].y, 5);
    EXPECT_FLOAT_EQ(shell->v[4].y, 5);
    EXPECT_FLOAT_EQ(shell->v[5].y, 1);
    const PointArray* vc = shell->GetVC();
    ASSERT_NE(vc, nullptr);
    ASSERT_EQ(vc->getLength(), 6);
    // The colour image has a single pixel, so even the last vertex must be green.
    EXPECT_EQ((*vc)[5], Point3<float>(0, 1, 0));
}
