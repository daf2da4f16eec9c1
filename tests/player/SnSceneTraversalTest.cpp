// The scene root's own traversal entries, and its list of pending createVrmlFromURL requests.

#include "player/SnScene.h"

#include "player/SnInline.h"
#include "render/GCamera.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GglRenderTraversal.h"
#include "support/NodeTestSupport.h"
#include "support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Whether another thread can take the scene's lock while a child is visited.
class LockProbe : public GTraversal {
public:
    // Keeps a reference to the scene, so the scene must outlive the probe.
    explicit LockProbe(SnScene& scene) : scene(scene) { }
    int Do(GNode* node) override
    {
        // The scene itself takes the base class's normal handling, which leads on to its children.
        // Only nodes other than the scene are probed below.
        if (node == &scene)
            return GTraversal::Do(node);
        bool taken = true;
        // A second thread has to ask, because a recursive lock would let the thread that already
        // holds it in again and the probe would learn nothing.
        std::thread other([&]() {
            taken = scene.getLock().try_lock();
            // A lock that was taken is given back on the same thread that took it, before that
            // thread ends.
            if (taken)
                scene.getLock().unlock();
        });
        // The join must come before taken is read: the lambda writes it through a reference to
        // this stack frame.
        other.join();
        otherThreadGotTheLock.push_back(taken);
        levels.push_back(level);
        // An arbitrary nonzero result that the test can recognise when Traverse hands it back.
        return 7;
    }
    SnScene& scene;
    std::vector<bool> otherThreadGotTheLock;
    std::vector<int> levels;
};

// Records the path element each child is visited under.
class PathProbe : public GPathTraversal {
public:
    explicit PathProbe(SnScene& scene) : scene(scene) { }
    int Do(GNode* node) override
    {
        if (node == &scene)
            return GPathTraversal::Do(node);
        // The values are copied out during the visit because currentPath is back to null once the
        // traversal ends. An index of -2 marks a visit without a path element, so it can't be
        // mistaken for the expected 0, 1 or 2.
        nodes.push_back(currentPath ? currentPath->node : nullptr);
        fields.push_back(currentPath ? currentPath->field : nullptr);
        indexes.push_back(currentPath ? currentPath->index : -2);
        return 1;
    }
    SnScene& scene;
    std::vector<SnNode*> nodes;
    std::vector<SnField*> fields;
    std::vector<int> indexes;
};

// Returns a scene on which the caller owns one reference and must call Release. The children keep
// the order of the type names.
SnScene* NewScene(std::initializer_list<const char*> types)
{
    auto* scene = new SnScene;
    scene->AddRef();
    for (const char* type : types) {
        SnNode* node = newNodeByTypeName(type);
        scene->children.append(node);
        // Gives up the creator's reference after the append, so that the scene's list is what
        // keeps the node alive.
        node->Release();
    }
    return scene;
}

}  // namespace

TEST(SnSceneTraversal, GenericTraversalHoldsTheSceneLockOneLevelDeeper)
{
    SnScene* scene = NewScene({"Group", "Transform"});
    LockProbe probe(*scene);
    probe.InitializeAttributes();
    // Read after InitializeAttributes and before the traversal, as the base for the levels
    // expected below. The last check shows that the level is restored afterwards.
    const int outer = probe.level;
    EXPECT_EQ(7, scene->Traverse(probe));
    EXPECT_EQ((std::vector<bool> {false, false}), probe.otherThreadGotTheLock);
    EXPECT_EQ((std::vector<int> {outer + 1, outer + 1}), probe.levels);
    EXPECT_EQ(outer, probe.level);

    SnScene* empty = NewScene({});
    LockProbe emptyProbe(*empty);
    emptyProbe.InitializeAttributes();
    // With no child to visit, Do never gets to return its 7, so the result is 0.
    EXPECT_EQ(0, empty->Traverse(emptyProbe));
    empty->Release();
    scene->Release();
}

TEST(SnSceneTraversal, PathTraversalRecordsChildrenAndIndex)
{
    SnScene* scene = NewScene({"Group", "Transform", "Group"});
    PathProbe probe(*scene);
    probe.InitializeAttributes();
    scene->Traverse(probe);
    EXPECT_EQ((std::vector<SnNode*> {scene, scene, scene}), probe.nodes);
    EXPECT_EQ((std::vector<SnField*> {&scene->children, &scene->children, &scene->children}),
              probe.fields);
    EXPECT_EQ((std::vector<int> {0, 1, 2}), probe.indexes);
    // The path must be unwound again when the traversal is over.
    EXPECT_EQ(nullptr, probe.currentPath);
    scene->Release();
}

class SnSceneRender : public OffscreenGLTest { };

TEST_F(SnSceneRender, LightsComeFirstBeforeRendering)
{
    SnScene* scene = NewScene({"Group", "DirectionalLight"});
    SnNode* light = scene->children.get1(1);
    // Set by hand so that the traversal has a check of its children to do. The light starts at
    // index 1, behind the Group, and must end up at index 0 with the flag cleared.
    scene->setFlags(SnNode::childrenToCheck);
    GCamera camera;
    gl().SetCamera(&camera, GDB_BACK);
    GglRenderTraversal t;
    t.renderState = &gl();
    t.InitializeAttributes();
    scene->Traverse(t);
    EXPECT_EQ(light, scene->children.get1(0));
    EXPECT_FALSE(scene->getFlags() & SnNode::childrenToCheck);
    scene->Release();
}

TEST(SnSceneRequests, CreateVrmlFromUrlRequestsAreListedOnce)
{
    SnScene* scene = NewScene({});
    auto* changes = new EventCounter;  // the field deletes it
    scene->createVrmlFromUrls.addConnection(changes, false);
    auto* request = new SnInline;
    // This reference keeps the request valid for the second remove call, after the list has
    // already let go of it.
    request->AddRef();
    EXPECT_TRUE(scene->addCreateVrmlFromUrl(request));
    EXPECT_FALSE(scene->addCreateVrmlFromUrl(request));
    EXPECT_FALSE(scene->addCreateVrmlFromUrl(nullptr));
    EXPECT_EQ(1, scene->createVrmlFromUrls.getNum());
    // Three calls but one change: the duplicate and the null are refused without notifying the
    // connection.
    EXPECT_EQ(1, changes->count);
    EXPECT_FALSE(scene->createVrmlFromUrls.isDefaultValue());
    EXPECT_TRUE(scene->removeCreateVrmlFromUrl(request));
    EXPECT_FALSE(scene->removeCreateVrmlFromUrl(request));
    EXPECT_EQ(0, scene->createVrmlFromUrls.getNum());
    // One event for the add and one for the remove. The second remove finds nothing and sends
    // none.
    EXPECT_EQ(2, changes->count);
    request->Release();
    scene->Release();
}
