// The unload walk: geometry lets its shells go, and can build them again; prototype bodies are
// reached, instances never expanded by it.

#include <gtest/gtest.h>

#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnShape.h"
#include "player/GLoadInlinesTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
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

// Prototypes: the walk reaches a declaration's body through the declaration, and an expanded
// instance's expansion; an instance never expanded stays so (nothing is copied or registered
// just to be unloaded).
TEST(GUnloadTraversal, ReachesPrototypeBodiesAndExpandsNothing)
{
    worldtext::World world;
    ASSERT_EQ(world.readText("#VRML V2.0 utf8\n"
                             "PROTO P [ exposedField SFVec3f size 2 2 2 ] {\n"
                             "  Shape { geometry Box { size IS size } }\n"
                             "}\n"
                             "PROTO Q [ ] { Shape { geometry DEF Shared Box { } } }\n"
                             "DEF Drawn P { }\n"
                             "DEF Idle P { }\n"),
              0)
        << world.reporter.all();
    auto* drawn = dynamic_cast<SnProtoInstance*>(world.def("Drawn"));
    auto* idle = dynamic_cast<SnProtoInstance*>(world.def("Idle"));
    ASSERT_TRUE(drawn && idle);
    GTraversal build;
    build.buildFlag = true;
    drawn->Traverse(build);
    ASSERT_TRUE(drawn->isExpanded());
    auto* drawnBox = static_cast<SnGeometryNode*>(
        static_cast<SnShape*>(drawn->getNodes().get1(0))->geometry.getValue());
    ASSERT_NE(drawnBox->getShell(), nullptr);

    SnProto* q = nullptr;
    for (int i = 0; i < world.scene->getProtos().getNum(); i++)
        if (auto* proto = static_cast<SnProto*>(world.scene->getProtos().get1(i));
            proto->getClassName() == GName("Q"))
            q = proto;
    ASSERT_NE(q, nullptr);
    auto* shared = dynamic_cast<SnGeometryNode*>(
        static_cast<SnShape*>(q->getFirstNode())->geometry.getValue());
    ASSERT_NE(shared, nullptr);
    shared->BuildShell(build);
    ASSERT_NE(shared->getShell(), nullptr);

    GUnloadTraversal walk;
    world.scene->Traverse(walk);
    EXPECT_EQ(drawnBox->getShell(), nullptr);
    EXPECT_FALSE(idle->isExpanded());
    EXPECT_EQ(idle->getNodes().getNum(), 0);
    EXPECT_EQ(walk.instancesExpanded, 0);

    q->Traverse(walk);
    EXPECT_EQ(shared->getShell(), nullptr);
}
