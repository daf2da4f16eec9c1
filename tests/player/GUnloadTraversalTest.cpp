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
