// ElevationGrid shells (plain or indexed), the fallback box, zero spacings, heights patched in
// place, and the shared indexed build with its warnings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "geometry/GShellI.h"
#include "nodes/shape/BuildIndexedShell.h"
#include "nodes/shape/SnElevationGrid.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"

namespace {

class WarningLog : public GReporter {
public:
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    std::vector<std::string> warnings;
};

struct Grid {
    Grid(int columns, int rows, std::initializer_list<float> heights) : node(new SnElevationGrid)
    {
        node->AddRef();
        node->xDimension.setValue(columns);
        node->zDimension.setValue(rows);
        for (float h : heights)
            node->height.editValues().Append(h);
    }
    ~Grid() { node->Release(); }
    GShell* build()
    {
        GTraversal t;
        EXPECT_EQ(node->BuildShell(t), 0);
        return node->getShell();
    }
    BBox3<float> fallbackBox()
    {
        GBBoxTraversal t;
        t.InitializeAttributes();
        node->Traverse(t);
        return t.worldBox;
    }
    SnElevationGrid* node;
};

std::vector<int> faceList(GShell* shell)
{
    return std::vector<int>(shell->f.getData(), shell->f.getData() + shell->f.getLength());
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
    grid.node->creaseAngle.setValue(3.14f);
    GShell* shell = grid.build();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(shell->IsA(GShellI::info));
    ASSERT_EQ(shell->v.getLength(), 6);
    EXPECT_EQ(shell->v[4], Point3<float>(1, 4, 1));
    EXPECT_EQ(faceList(shell), (std::vector<int>{3, 0, 3, 1, 3, 1, 3, 4, 3, 1, 4, 2, 3, 2, 4, 5}));
    const Array<Point3<float>>& tex = *shell->GetVP(0, false);
    EXPECT_EQ(tex[0], Point3<float>(0, 0, 0));
    EXPECT_EQ(tex[5], Point3<float>(1, 1, 0));
}

TEST(ElevationGrid, FlatGridGivesEveryFaceItsOwnNormal)
{
    Grid grid(3, 2, {0, 2, 0, 1, 0, 3});
    GShell* shell = grid.build();                 // creaseAngle 0
    ASSERT_NE(shell, nullptr);
    ASSERT_TRUE(shell->IsA(GShellI::info));
    auto* indexed = static_cast<GShellI*>(shell);
    EXPECT_EQ(shell->GetFaceCount(), 4);
    EXPECT_EQ(indexed->vi.getLength(), 12);       // no corner shared between faces
    EXPECT_EQ(shell->vn.getLength(), 4);
    EXPECT_EQ(indexed->vi[11].normal, 3);
}

TEST(ElevationGrid, ShortHeightsGiveNoShellAndTheFallbackBox)
{
    Grid grid(3, 2, {0, 1, 2, 3, 4});
    EXPECT_EQ(grid.build(), nullptr);
    BBox3<float> box = grid.fallbackBox();
    EXPECT_EQ(box.min, Point3<float>(0, 0, 0));
    EXPECT_EQ(box.max, Point3<float>(3, 1, 2));

    Grid empty(0, 0, {});
    box = empty.fallbackBox();
    EXPECT_EQ(box.max, Point3<float>(100, 1, 100));
}

TEST(ElevationGrid, ZeroSpacingBecomesOneOverTheDimension)
{
    Grid grid(4, 1, {0, 0, 0, 0});
    grid.node->xSpacing.setValue(0);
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
    EXPECT_EQ(grid.node->getShell(), shell);
    EXPECT_EQ(shell->v[3], Point3<float>(1, 4, 1));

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
    WarningLog log;
    const Point3<float> points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const IntArray none;
    struct Case {
        IntArray coordIndex;
        std::vector<int> faces;
        size_t warnings;
        const char* firstWarning;
    } cases[] = {
        {ints({0, 1, 2, -1}), {3, 0, 1, 2}, 0, nullptr},
        {ints({0, 1, 2, -1, -1}), {3, 0, 1, 2}, 1,
         "IndexedFaceSet: face 1 has only 0 vertices at list position 4 number of coordinates 4"},
        {ints({0, 1, 2, 0, -1}), {4, 0, 1, 2, 0}, 0, nullptr},   // the repeat stays a corner
        {ints({0, 4, 1, 2, -1, 0, 1, -1, 1, 2, 3}), {3, 0, 1, 2, 3, 1, 2, 3}, 2,
         "IndexedFaceSet: coordIndex value 4 at list position 1 exceedes max number of "
         "coordinates 4"},
    };
    for (const Case& c : cases) {
        log.warnings.clear();
        log.verbose = true;
        auto* shell = new GShellI;
        shell->AddRef();
        shell->SetV(4, points);
        EXPECT_EQ(BuildIndexedShell(shell, false, false, false, false, true, false, 0,
                                    c.coordIndex, none, none, none, &log),
                  0);
        EXPECT_EQ(faceList(shell), c.faces);
        ASSERT_EQ(log.warnings.size(), c.warnings);
        if (c.firstWarning)
            EXPECT_NE(log.warnings[0].find(c.firstWarning), std::string::npos) << log.warnings[0];
        shell->Release();
    }

    // Without the detailed switch nothing is said.
    log.warnings.clear();
    log.verbose = false;
    auto* shell = new GShellI;
    shell->AddRef();
    shell->SetV(4, points);
    BuildIndexedShell(shell, true, false, false, false, true, false, 0, ints({0, 1, -1}), none,
                      none, none, &log);
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_EQ(shell->GetFaceCount(), 0);
    shell->Release();
}
