// The unload walk: geometry lets its shells go, and can build them again.

#include <gtest/gtest.h>

#include "nodes/shape/SnGeometryNode.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GTraversal.h"
#include "support/WorldText.h"

TEST(GUnloadTraversal, ReleasesGeometryShellsThatTheNextWalkRebuilds)
{
    worldtext::World world;
    ASSERT_EQ(
        world.readText("#VRML V2.0 utf8\n"
                       "Shape { geometry DEF B Box { } }\n"
                       "Switch { whichChoice -1 choice Shape { geometry DEF S Sphere { } } }\n"
                       "Transform { children Shape { geometry DEF C Cone { } } }\n"),
        0)
        << world.reporter.all();
    const char* names[] = {"B", "S", "C"};
    GTraversal build;
    for (const char* name : names) {
        auto* g = dynamic_cast<SnGeometryNode*>(world.def(name));
        ASSERT_TRUE(g) << name;
        g->BuildShell(build);
        ASSERT_NE(g->getShell(), nullptr) << name;
    }
    GUnloadTraversal walk;
    world.scene->Traverse(walk);
    // Every shell goes, a Switch's hidden choice included.
    for (const char* name : names)
        EXPECT_EQ(static_cast<SnGeometryNode*>(world.def(name))->getShell(), nullptr) << name;
    auto* box = static_cast<SnGeometryNode*>(world.def("B"));
    box->BuildShell(build);
    EXPECT_NE(box->getShell(), nullptr);
}

// Prefetching prepares geometry ahead of drawing: the walk that prefetches everything builds the
// shells (a Switch's hidden choice included); the walk that only loads Inlines builds none.
TEST(GLoadInlinesTraversal, PrefetchingBuildsShellsAheadOfDrawing)
{
    for (bool everything : {false, true}) {
        worldtext::World world;
        ASSERT_EQ(world.readText(
                      "#VRML V2.0 utf8\n"
                      "Shape { geometry DEF B Box { } }\n"
                      "Switch { whichChoice -1 choice Shape { geometry DEF S Sphere { } } }\n"
                      "Transform { children Shape { geometry DEF F IndexedFaceSet {\n"
                      "  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 ]\n"
                      "} } }\n"),
                  0)
            << world.reporter.all();
        GLoadInlinesTraversal walk(everything);
        walk.InitializeAttributes();
        world.scene->Traverse(walk);
        for (const char* name : {"B", "S", "F"}) {
            auto* g = dynamic_cast<SnGeometryNode*>(world.def(name));
            ASSERT_TRUE(g) << name;
            EXPECT_EQ(g->getShell() != nullptr, everything) << name << " " << everything;
        }
    }
}
