// The scene render traversal without a graphics context: scoped light slots, the transparent
// queue and its blend state, layer order and the transparency face trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "RecordingRenderState.h"
#include "RenderProbeNodes.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "render/GBspFaceTree.h"
#include "render/GBspFaceTreeCollector.h"
#include "render/GCamera.h"
#include "render/GLayerElement.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/SnElement.h"
#include "support/NodeRef.h"

namespace {

// A frame's traversal over a recording render state, with the camera on the z axis looking
// down -z (depth = -z) unless a test moves it.
class SceneRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        camera.position = Point3<float>(0, 0, 10);
        camera.target = Point3<float>(0, 0, 0);
        ProbeNode::visits().clear();
    }
    std::unique_ptr<GSnglRenderTraversal> Frame(int definedLights = 0)
    {
        auto t = std::make_unique<GSnglRenderTraversal>();
        t->renderState = &rs;
        t->scopedLighting = true;
        t->transparencyQuality = quality;
        t->collectors = &collectors;
        t->definedLights = definedLights;
        rs.maxLightIndex = definedLights - 1;
        t->InitializeAttributes();
        t->SetCamera(&camera);
        t->SetPhysicalCamera(&camera, GDB_BACK);
        t->transparencyDeferral = 1;
        return t;
    }
    // Translations along z of the world matrices loaded other than the identity, in order.
    std::vector<float> DrawnDepths() const
    {
        std::vector<float> z;
        for (const Matrix& m : rs.worldMatrices)
            if (m.m[3][2] != 0)
                z.push_back(m.m[3][2]);
        return z;
    }

    RecordingRenderState rs;
    GCamera camera;
    int quality = 0;
    GBspFaceTreeCollectorList collectors;
};

TEST_F(SceneRenderTest, GroupLightTakesTheNextSlotAndIsCutBackOnUnwind)
{
    Ref<SnTransform> outer = MakeNode<SnTransform>(), inner = MakeNode<SnTransform>();
    auto* first = new SnDirectionalLight;
    auto* second = new SnDirectionalLight;
    inner->addChild(second);
    outer->addChild(first);
    outer->addChild(inner.get());

    auto t = Frame(3);  // the player defined slots 0 to 2
    outer->Traverse(*t);
    EXPECT_EQ(rs.programmed, (std::vector<int> {3, 4}));
    // Leaving the inner group switches slot 4 off and keeps 3; leaving the outer one restores
    // the player's three lights.
    EXPECT_EQ(rs.cutBacks, (std::vector<int> {3, 2}));
    EXPECT_EQ(rs.maxLightIndex, 2);
    EXPECT_EQ(t->level, 0);
    auto* base = static_cast<SnLightElement*>(t->GetAttribute(SnLightElement::attrId));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->node, nullptr);
    EXPECT_EQ(base->slot, 2);
}

TEST_F(SceneRenderTest, LightThatIsOffPushesNothing)
{
    Ref<SnDirectionalLight> light = MakeNode<SnDirectionalLight>();
    light->on.setValue(false);
    auto t = Frame(1);
    EXPECT_EQ(light->Traverse(*t), 0);
    EXPECT_TRUE(rs.programmed.empty());
    EXPECT_EQ(t->TopElement(), nullptr);

    // A walk that scopes no lights has no light element to push onto.
    GSnglRenderTraversal unscoped;
    unscoped.renderState = &rs;
    unscoped.InitializeAttributes();
    Ref<SnDirectionalLight> on = MakeNode<SnDirectionalLight>();
    EXPECT_EQ(on->Traverse(unscoped), 0);
}

TEST_F(SceneRenderTest, SlotCountFromTheDriverIsClamped)
{
    rs.SetLightSlotCount(1000);
    EXPECT_EQ(rs.maxLights, GRenderState::kMaxLightSlots);
    rs.SetLightSlotCount(-3);
    EXPECT_EQ(rs.maxLights, 0);
    rs.SetLightSlotCount(6);
    EXPECT_EQ(rs.maxLights, 6);
}

TEST_F(SceneRenderTest, TransparentElementsAreDrawnFarToNearWithBlendStateRestored)
{
    Ref<SnGroup> geometry = MakeNode<SnGroup>();
    auto t = Frame();
    EXPECT_EQ(t->RenderTransparentElements(0), -1);  // empty: the blend state is not touched
    EXPECT_EQ(rs.blendSwitches, 0);
    EXPECT_EQ(rs.zWriteSwitches, 0);

    const BBox3<float> box(Point3<float>(-0.5f, -0.5f, -0.5f), Point3<float>(0.5f, 0.5f, 0.5f));
    for (float z : {-1.0f, -3.0f, -2.0f})
        t->AddTransparentElement(
            new GTransparentElement(nullptr, geometry.get(), box, TranslationMatrix({0, 0, z}), 1));
    t->AddTransparentElement(static_cast<GTransparentElement*>(nullptr));
    ASSERT_EQ(t->GetNumTransparentElements(), 3);
    EXPECT_FLOAT_EQ(t->TransparentQueue()[1]->depth, 3.0f);

    rs.blend = false;
    rs.depthWrite = true;
    rs.srcBlend = GBLEND_ONE;
    rs.destBlend = GBLEND_ZERO;
    t->RenderTransparentElements(0);
    EXPECT_EQ(DrawnDepths(), (std::vector<float> {-3, -2, -1}));
    EXPECT_FALSE(rs.blend);
    EXPECT_TRUE(rs.depthWrite);
    EXPECT_EQ(rs.srcBlend, GBLEND_ONE);
    EXPECT_EQ(rs.destBlend, GBLEND_ZERO);
    EXPECT_EQ(rs.blendSwitches, 2);  // on for the pass, off after it
    EXPECT_EQ(rs.zWriteSwitches, 2);
    EXPECT_EQ(t->GetNumTransparentElements(), 0);
    EXPECT_EQ(t->transparencyDeferral, 1);
    EXPECT_EQ(t->level, 0);
}

TEST_F(SceneRenderTest, EqualDepthsAreAllDrawnAndANestedPassDrawsOnlyItsOwn)
{
    Ref<SnGroup> geometry = MakeNode<SnGroup>();
    auto t = Frame();
    const BBox3<float> box(Point3<float>(0, 0, 0), Point3<float>(0, 0, 0));
    auto add = [&](float x, float z) {
        t->AddTransparentElement(
            new GTransparentElement(nullptr, geometry.get(), box, TranslationMatrix({x, 0, z}), 1));
    };
    add(0, -5);
    const int mark = t->GetNumTransparentElements();
    add(1, -2);
    add(2, -2);
    t->RenderTransparentElements(mark);
    EXPECT_EQ(DrawnDepths(), (std::vector<float> {-2, -2}));
    EXPECT_EQ(t->GetNumTransparentElements(), 1);  // the outer pass's element stays queued
    rs.worldMatrices.clear();
    t->RenderTransparentElements(0);
    EXPECT_EQ(DrawnDepths(), (std::vector<float> {-5}));
}

TEST_F(SceneRenderTest, TransparentShapeKeepsTheLightsThatLitIt)
{
    Ref<SnTransform> group = MakeNode<SnTransform>();
    auto* light = new SnDirectionalLight;
    auto* probe = new ProbeNode;
    probe->transparent = true;
    group->addChild(light);
    group->addChild(probe);
    Ref<SnGroup> appearanceStandIn =
        MakeNode<SnGroup>();  // any appearance node makes the shape lit

    auto t = Frame(1);
    group->Traverse(*t);
    ASSERT_EQ(t->GetNumTransparentElements(), 1);
    EXPECT_TRUE(t->TransparentQueue()[0]->lights.empty());  // no appearance: drawn unlit

    // Queue an element while the light is in effect, as a lit geometry node does.
    t->level++;
    ASSERT_TRUE(SnLightElement::Push(*t, light));
    const int serial =
        static_cast<SnglLightElement*>(t->GetAttribute(SnLightElement::attrId))->serial;
    t->AddTransparentElement(
        new GTransparentElement(appearanceStandIn.get(), probe, BBox3<float>(), Matrix(), 1));
    t->AddTransparentElement(
        new GTransparentElement(appearanceStandIn.get(), probe, BBox3<float>(), Matrix(), 1));
    t->Unwind();
    ASSERT_NE(t->LightSnapshot(serial), nullptr);
    EXPECT_EQ(t->TransparentQueue()[1]->lights, (std::vector<int> {serial}));
    EXPECT_EQ(t->TransparentQueue()[2]->lights, (std::vector<int> {serial}));

    // Drawn after the walk, the light goes back into its slot and out again.
    rs.programmed.clear();
    rs.cutBacks.clear();
    t->RenderTransparentElements(1);
    EXPECT_EQ(rs.programmed, (std::vector<int> {1, 1}));
    EXPECT_EQ(rs.maxLightIndex, 0);
}

TEST_F(SceneRenderTest, LayersAreDrawnInKeyThenQueueOrderInTheirOwnViewports)
{
    Ref<ProbeNode> a = MakeNode<ProbeNode>(), b = MakeNode<ProbeNode>(), c = MakeNode<ProbeNode>();
    auto t = Frame();
    t->layerMode = 1;
    t->viewport = GRectInt {0, 0, 64, 64};
    EXPECT_EQ(t->RenderLayerElements(0), -1);
    t->AddTransparentElement(new GLayerElement(a.get(), 2, 0, GRectInt {1, 0, 10, 10}));
    t->AddTransparentElement(new GLayerElement(b.get(), 0, 1, GRectInt {2, 0, 10, 10}));
    t->AddTransparentElement(new GLayerElement(c.get(), 0, 2, GRectInt {3, 0, 10, 10}));
    t->AddTransparentElement(static_cast<GLayerElement*>(nullptr));
    EXPECT_EQ(t->RenderLayerElements(0), 7);

    const auto& v = ProbeNode::visits();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].node, b.get());
    EXPECT_EQ(v[1].node, c.get());
    EXPECT_EQ(v[2].node, a.get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i].layerMode, 2);
        EXPECT_EQ(v[i].viewport.x, i == 2 ? 1 : i + 2);
    }
    EXPECT_EQ(t->layerMode, 1);
    EXPECT_EQ(t->viewport.width, 64);
    EXPECT_EQ(t->GetNumLayerElements(), 0);
}

// Unit cubes as transparent shapes, grouped into face trees.
class FaceTreeTest : public SceneRenderTest {
protected:
    void SetUp() override
    {
        SceneRenderTest::SetUp();
        quality = 1;
        camera.position = Point3<float>(4, 1.5f, 6);
        camera.target = Point3<float>(0.35f, 0, 0);
        for (auto* box : {&a, &b}) {
            (*box)->size.setValue(Point3<float>(1, 1, 1));
            GTraversal build;
            (*box)->BuildShell(build);
        }
    }
    void Queue(GSnglRenderTraversal& t, SnBox* box, float x)
    {
        BBox3<float> local;
        box->getBBox(local);
        t.AddTransparentElement(
            new GTransparentElement(nullptr, box, local, TranslationMatrix({x, 0, 0}), 0.5f));
    }
    // The world-space distance from the eye of each triangle drawn, and which cube drew it.
    std::vector<std::pair<float, const void*>> DrawnTriangles() const
    {
        std::vector<std::pair<float, const void*>> out;
        for (const auto& d : rs.draws)
            for (std::size_t k = 0; k + 2 < d.indices.size(); k += 3) {
                const float* v = static_cast<const float*>(d.vertices);
                Point3<float> c;
                for (int j = 0; j < 3; ++j) {
                    const float* p = v + 6 * d.indices[k + j];
                    c += Point3<float>(p[0], p[1], p[2]);
                }
                c = c / 3.0f;
                const float x = d.vertices == firstCubeVertices ? 0.0f : 0.7f;
                out.emplace_back((c + Point3<float>(x, 0, 0) - camera.position).Length(),
                                 d.vertices);
            }
        return out;
    }

    Ref<SnBox> a = MakeNode<SnBox>(), b = MakeNode<SnBox>();
    const void* firstCubeVertices = nullptr;
};

TEST_F(FaceTreeTest, OverlappingCubesInterleaveTheirFacesAndPersist)
{
    auto frame = Frame();
    Queue(*frame, a.get(), 0);
    Queue(*frame, b.get(), 0.7f);
    frame->RenderTransparentElements(0);

    ASSERT_EQ(collectors.items.size(), 1u);
    GBspFaceTreeCollector* c = collectors.items[0];
    ASSERT_EQ(c->kept.size(), 2u);
    ASSERT_TRUE(c->tree);
    EXPECT_EQ(c->tree->FaceCount(), 24);
    for (auto& [key, e] : c->kept)
        if (e->geometry == a.get())
            firstCubeVertices = e->faceRecord->vertices.data;

    // The batches alternate between the cubes, and the triangles run from far to near.
    ASSERT_GE(rs.draws.size(), 3u);
    for (std::size_t i = 1; i < rs.draws.size(); ++i)
        EXPECT_NE(rs.draws[i].vertices, rs.draws[i - 1].vertices);
    auto drawn = DrawnTriangles();
    ASSERT_EQ(drawn.size(), 24u);
    EXPECT_GT(drawn.front().first, drawn.back().first);
    std::set<const void*> cubes;
    for (auto& d : drawn)
        cubes.insert(d.second);
    EXPECT_EQ(cubes.size(), 2u);

    // An unchanged second frame keeps the elements and faces of the first: nothing inserted.
    std::set<GTransparentElement*> keptBefore;
    for (auto& [key, e] : c->kept)
        keptBefore.insert(e);
    const int records = c->tree->RecordCount();
    rs.draws.clear();
    auto second = Frame();
    Queue(*second, a.get(), 0);
    Queue(*second, b.get(), 0.7f);
    second->RenderTransparentElements(0);
    ASSERT_EQ(collectors.items.size(), 1u);
    std::set<GTransparentElement*> keptAfter;
    for (auto& [key, e] : collectors.items[0]->kept)
        keptAfter.insert(e);
    EXPECT_EQ(keptAfter, keptBefore);
    EXPECT_EQ(collectors.items[0]->tree->RecordCount(), records);
    EXPECT_EQ(DrawnTriangles().size(), 24u);

    // A cube that moves gets a new key: its old faces leave the tree, its new ones enter.
    auto third = Frame();
    Queue(*third, a.get(), 0);
    Queue(*third, b.get(), 0.6f);
    third->RenderTransparentElements(0);
    ASSERT_EQ(collectors.items.size(), 1u);
    EXPECT_EQ(collectors.items[0]->tree->FaceCount(), 24);
    EXPECT_EQ(collectors.items[0]->kept.size(), 2u);
}

// A batch records its geometry's face culling on the walk as the geometry's own drawing does,
// and sets it on the render state only where the walk culls faces at all.
TEST_F(FaceTreeTest, EachBatchRecordsItsCullingAndSetsItOnlyWhereTheWalkCulls)
{
    a->solid.setValue(false);
    GTraversal build;
    a->BuildShell(build);  // the change dropped the shell
    for (bool culls : {true, false}) {
        SCOPED_TRACE(culls ? "walk culls faces" : "walk draws both sides");
        collectors.Clear();
        rs.cullings.clear();
        rs.draws.clear();
        auto frame = Frame();
        frame->flag80 = culls;
        frame->currentSolid = !culls;
        frame->currentClockwise = true;
        Queue(*frame, a.get(), 0);
        Queue(*frame, b.get(), 0.7f);
        frame->RenderTransparentElements(0);
        ASSERT_EQ(collectors.items.size(), 1u);
        ASSERT_GE(rs.draws.size(), 2u);
        const void* aVertices = nullptr;
        for (auto& [key, e] : collectors.items[0]->kept)
            if (e->geometry == a.get())
                aVertices = e->faceRecord->vertices.data;
        using Cullings = std::set<std::pair<bool, bool>>;
        const Cullings expected = culls ? Cullings {{false, false}, {true, false}} : Cullings {};
        EXPECT_EQ(Cullings(rs.cullings.begin(), rs.cullings.end()), expected);
        // The walk holds the culling of the last batch drawn.
        EXPECT_EQ(frame->currentSolid, rs.draws.back().vertices != aVertices);
        EXPECT_FALSE(frame->currentClockwise);
    }
}

TEST_F(FaceTreeTest, CubesThatDoNotReachIntoEachOtherAreNotGrouped)
{
    auto frame = Frame();
    Queue(*frame, a.get(), 0);
    Queue(*frame, b.get(), 0.9f);  // 0.4 + 0.4 < 0.9, although the boxes intersect
    frame->RenderTransparentElements(0);
    EXPECT_TRUE(collectors.items.empty());
    EXPECT_EQ(rs.draws.size(), 0u);  // drawn by themselves, through the geometry nodes
}

TEST_F(FaceTreeTest, EveryShapeGoesThroughATreeAtQualityThree)
{
    quality = 3;
    auto frame = Frame();
    Queue(*frame, a.get(), 0);
    Queue(*frame, b.get(), 5);
    frame->RenderTransparentElements(0);
    EXPECT_EQ(collectors.items.size(), 2u);

    // Back to quality 0: later frames draw every element by itself.
    quality = 0;
    rs.draws.clear();
    auto next = Frame();
    Queue(*next, a.get(), 0);
    next->RenderTransparentElements(0);
    EXPECT_TRUE(rs.draws.empty());
}

TEST_F(FaceTreeTest, TheSameShapeTwiceIsGatheredOnce)
{
    auto frame = Frame();
    Queue(*frame, a.get(), 0);
    Queue(*frame, a.get(), 0);  // the same node at the same place: an exact duplicate
    frame->RenderTransparentElements(0);
    ASSERT_EQ(collectors.items.size(), 1u);
    EXPECT_EQ(collectors.items[0]->kept.size(), 1u);
    EXPECT_EQ(collectors.items[0]->tree->FaceCount(), 12);
}

TEST_F(FaceTreeTest, DistinctShapesNeverShareAKey)
{
    // Rotations by +90 and -90 degrees about y differ only in the signs of m02 and m20.
    BBox3<float> local;
    a->getBBox(local);
    GTransparentElement plus(nullptr, a.get(), local,
                             RotationAxisMatrix(Point3<float>(0, 1, 0), M_PI / 2), 1);
    GTransparentElement minus(nullptr, a.get(), local,
                              RotationAxisMatrix(Point3<float>(0, 1, 0), -M_PI / 2), 1);
    GTransparentElement same(nullptr, a.get(), local,
                             RotationAxisMatrix(Point3<float>(0, 1, 0), M_PI / 2), 1);
    EXPECT_NE(plus.key, minus.key);
    EXPECT_TRUE(plus.key < minus.key || minus.key < plus.key);
    EXPECT_EQ(plus.key, same.key);
    EXPECT_FALSE(plus.key < same.key || same.key < plus.key);

    GBspFaceTreeCollector c;
    c.Add(new GTransparentElement(nullptr, a.get(), local,
                                  RotationAxisMatrix(Point3<float>(0, 1, 0), M_PI / 2), 1));
    c.Add(new GTransparentElement(nullptr, a.get(), local,
                                  RotationAxisMatrix(Point3<float>(0, 1, 0), -M_PI / 2), 1));
    c.Add(new GTransparentElement(nullptr, a.get(), local,
                                  RotationAxisMatrix(Point3<float>(0, 1, 0), M_PI / 2), 1));
    EXPECT_EQ(c.incoming.size(), 2u);  // the exact duplicate is dropped, the mirror is not
}

TEST_F(FaceTreeTest, RemovingAShapeWhileTheTreeIsDrawnIsSafe)
{
    auto frame = Frame();
    Queue(*frame, a.get(), 0);
    Queue(*frame, b.get(), 0.7f);
    frame->RenderTransparentElements(0);
    ASSERT_EQ(collectors.items.size(), 1u);
    GBspFaceTreeCollector* c = collectors.items[0];

    // At the first batch drawn, the collector drops the first cube, as a merge would.
    GTransparentElement* gone = nullptr;
    for (auto& [key, e] : c->kept)
        if (e->geometry == a.get())
            gone = e;
    ASSERT_NE(gone, nullptr);
    rs.draws.clear();
    rs.onDraw = [&] {
        if (!gone)
            return;
        c->kept.erase(gone->key);
        c->tree->DeleteObjectFromTree(gone);
        gone = nullptr;
    };
    auto t = Frame();
    t->level++;
    const Point3<float> eye = camera.position;
    c->tree->Draw(*t, &eye, true);
    t->Unwind();
    rs.onDraw = nullptr;
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(c->tree->FaceCount(), 12);
    EXPECT_EQ(c->kept.size(), 1u);
    EXPECT_FALSE(rs.draws.empty());
}

}  // namespace
