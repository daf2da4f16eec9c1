// The choosing and special groups' render visits without a device: what Switch and LOD draw,
// the Billboard and HUD frames, the drawing order of OrderedGroup, the reach of a DrawGroup's
// operations, the static flag, CullGroup distance bands and the Selection's proxy box.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "GroupingTestSupport.h"
#include "nodes/grouping/SnBillboard.h"
#include "nodes/grouping/SnCollision.h"
#include "nodes/grouping/SnCullGroup.h"
#include "nodes/grouping/SnDrawGroup.h"
#include "nodes/grouping/SnHUD.h"
#include "nodes/grouping/SnHandle.h"
#include "nodes/grouping/SnLOD.h"
#include "nodes/grouping/SnOrderedGroup.h"
#include "nodes/grouping/SnSelection.h"
#include "nodes/grouping/SnStaticGroup.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTemporalGroup.h"
#include "player/SnInline.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GSnglRenderTraversal.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNodeFactory.h"

namespace {

// Records each render visit: which probe, in what order, and what the walk showed it.
struct Visit {
    int id;
    bool viewCulling;
    int staticFlag;
    // Stays a default Matrix when the walk has no matrix stack.
    Matrix matrix;
};

// Draws nothing: it notes the state of the walk at the moment of the visit and answers 5. That
// number differs from the 0 of an empty group, the 1 of the other test nodes and the -4 of a
// culled one, so a test can tell that a group passed its child's answer on.
class DrawProbe : public SnNode {
    SN_NODE_DECLARE(DrawProbe);

public:
    DrawProbe() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }

    using SnNode::Do;
    // The using line above keeps the other Do overloads of SnNode visible, which this declaration
    // would otherwise hide.
    int Do(GglRenderTraversal& t) override
    {
        GMatrixStack* m = GMatrixStack::Current(t);
        log->push_back({id, t.viewCulling, t.staticFlag, m ? m->transformation : Matrix()});
        return 5;
    }

    int id = 0;
    // Points into the fixture and is used without a check on every render visit. Make probes
    // through the fixture's probe(), which sets it.
    std::vector<Visit>* log = nullptr;
};

SN_NODE_IMPLEMENT(DrawProbe, SnNode)

// A render operation from the scene: switches view culling off, saving it first when asked.
class ViewCullingOff : public SnNode {
    SN_NODE_DECLARE(ViewCullingOff);

public:
    ViewCullingOff() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }

    using SnNode::Do;
    int Do(GglRenderTraversal& t) override
    {
        // The value has to be saved before it is changed, or the later restore would bring back
        // the changed one. The walk asks for the saving through restoreRenderOps.
        if (t.restoreRenderOps)
            t.PushRenderOp(GROP_VIEWCULLING);
        t.SetRenderOp(GROP_VIEWCULLING, 0);
        return 1;
    }
};

SN_NODE_IMPLEMENT(ViewCullingOff, SnNode)

// Stands for a prototype instance that expands when first drawn (its declaration's file came in
// after the last measurement).
class ExpandsWhenDrawn : public SnNode {
    SN_NODE_DECLARE(ExpandsWhenDrawn);

public:
    ExpandsWhenDrawn() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }

    using SnNode::Do;
    int Do(GglRenderTraversal& t) override
    {
        // The count on the walk is the only trace this node leaves. A cull group can compare it
        // before and after drawing its children.
        t.instancesExpanded++;
        return 1;
    }
};

SN_NODE_IMPLEMENT(ExpandsWhenDrawn, SnNode)

void setFloats(SnMFFloat& field, const std::vector<float>& values)
{
    // The field gets its size first because set1 writes at an index. An empty list leaves the
    // field with no values.
    field.makeRoom(int(values.size()), false);
    for (size_t i = 0; i < values.size(); ++i)
        field.set1(int(i), values[i]);
}

// A render walk whose view volume is the cube -1000..1000, with a camera.
class ChoosingGroupTest : public ::testing::Test {
protected:
    ChoosingGroupTest()
    {
        t.InitializeAttributes();
        // One pair of planes for each axis, each plane 1000 from the origin. Tests use a box at x
        // = 5000 as wholly outside and a small one at the origin as wholly inside.
        const float planes[6][4] = {{1, 0, 0, -1000},  {-1, 0, 0, -1000}, {0, 1, 0, -1000},
                                    {0, -1, 0, -1000}, {0, 0, 1, -1000},  {0, 0, -1, -1000}};
        t.planes.Resize(6);
        for (int i = 0; i < 6; ++i)
            t.planes[i] = Plane3<float>(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
        t.viewCulling = true;
        // The walk keeps a pointer to the fixture's camera, so changing camera between two walks
        // is enough to move the viewer.
        t.camera = &camera;
        t.physicalCamera = &camera;
    }
    ~ChoosingGroupTest() override
    {
        // The nodes go before the members do, so log is still there while probes that point to it
        // are released.
        for (SnNode* n : owned)
            n->Release();
    }
    // Takes a reference for the fixture, so a node lives until the test ends whether or not a
    // group holds it as well. Wrap each node made with new in this; the destructor gives the
    // reference back.
    template <class T> T* adopt(T* node)
    {
        node->AddRef();
        owned.push_back(node);
        return node;
    }
    DrawProbe* probe(int id)
    {
        DrawProbe* p = adopt(new DrawProbe);
        p->id = id;
        p->log = &log;
        return p;
    }
    // The ids of the probes drawn since the last call.
    std::vector<int> drawn()
    {
        std::vector<int> ids;
        for (const Visit& v : log)
            ids.push_back(v.id);
        // The visits are gone after this, so a test that needs a matrix or a flag has to read log
        // before it calls drawn().
        log.clear();
        return ids;
    }
    // Aims the camera at the origin from p and leaves its up vector as it was.
    void placeViewer(const Point3<float>& p)
    {
        camera.position = p;
        camera.target = Point3<float>(0, 0, 0);
    }

    GSnglRenderTraversal t;
    GCamera camera;
    std::vector<Visit> log;
    std::vector<SnNode*> owned;
};

}  // namespace

TEST_F(ChoosingGroupTest, SwitchRendersWhatWhichChoiceSelects)
{
    struct Case {
        int which;
        std::vector<int> drawn;
    };
    // An index outside the three children, such as -1 or 3, draws nothing and answers 0. The value
    // -3 is the exception and draws every child, in order.
    const Case cases[] = {{-1, {}}, {-2, {}}, {3, {}}, {0, {0}}, {2, {2}}, {-3, {0, 1, 2}}};
    auto* vrml = adopt(new SnSwitch);
    auto* x3d = adopt(new SnSwitchX3D);
    for (int i = 0; i < 3; ++i) {
        // Both switches get probes with the same ids, so one expected list serves for both. They
        // differ in where the children live: choice in one, children in the other.
        vrml->choice.append(probe(i));
        x3d->children.append(probe(i));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.which);
        for (SnNode* sw : {static_cast<SnNode*>(vrml), static_cast<SnNode*>(x3d)}) {
            vrml->whichChoice.setValue(c.which);
            x3d->whichChoice.setValue(c.which);
            // The probe's 5 must come through whenever something is drawn, and 0 when nothing is.
            EXPECT_EQ(sw->Traverse(t), c.drawn.empty() ? 0 : 5);
            EXPECT_EQ(drawn(), c.drawn);
        }
    }
}

TEST_F(ChoosingGroupTest, X3DSwitchCullsByItsBoxAndRestoresTheSwitch)
{
    auto* sw = adopt(new SnSwitchX3D);
    sw->children.append(probe(0));
    sw->whichChoice.setValue(0);
    sw->bboxSize.setValue(Point3<float>(2, 2, 2));
    sw->bboxCenter.setValue(Point3<float>(5000, 0, 0));
    // The box spans 4999 to 5001 on x, well beyond the plane at 1000, so the walk stops at the
    // switch and the chosen child is never visited.
    EXPECT_EQ(sw->Traverse(t), -4);
    EXPECT_TRUE(drawn().empty());
    sw->bboxCenter.setValue(Point3<float>(0, 0, 0));  // wholly inside
    EXPECT_EQ(sw->Traverse(t), 5);
    ASSERT_EQ(log.size(), 1u);
    // A box wholly inside needs no further tests below it, so the child sees culling turned off.
    // The switch must turn it on again afterwards, or later siblings would go untested.
    EXPECT_FALSE(log[0].viewCulling);
    EXPECT_TRUE(t.viewCulling);
}

TEST_F(ChoosingGroupTest, LODChoosesByDistance)
{
    struct Case {
        std::vector<float> range;
        int levels;
        double visibilityLimit;
        float distance;
        int level;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With ranges, the level is the number of ranges the distance exceeds: 25 is past 10 and 20,
    // which gives level 2. Without them, the distance's share of the visibility limit picks the
    // level: 150 / 100 * 3 = 4.5 becomes 4 and then 3, the last one. Infinity and NaN go to level
    // 0, although a huge finite distance goes to the last level.
    const Case cases[] = {
        {{10, 20}, 3, 100, 10, 0},  // equal to a range: the finer level
        {{10, 20}, 3, 100, 10.5f, 1},
        {{10, 20}, 3, 100, 25, 2},
        {{10, 20, 30}, 2, 100, 25, 1},  // more ranges than levels: the last level
        {{}, 4, 100, 50, 1},            // spread over the visibility limit: trunc(0.5 * 3)
        {{}, 4, 100, 150, 3},           // 4, clamped
        {{}, 4, 0, 50, 0},              // no visibility limit
        {{}, 4, 100, 1e15f, 3},         // far beyond: clamped before the conversion
        {{}, 4, 100, inf, 0},
        {{}, 4, 100, nan, 0},
        {{}, 1, 100, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.size() << " ranges, distance " << c.distance);
        // Each case gets new nodes, so neither the children nor the currentLevel of the case
        // before can affect it.
        auto* vrml = adopt(new SnLOD);
        auto* x3d = adopt(new SnLODX3D);
        setFloats(vrml->range, c.range);
        setFloats(x3d->range, c.range);
        for (int i = 0; i < c.levels; ++i) {
            vrml->level.append(probe(i));
            x3d->children.append(probe(i));
        }
        // The far distance of the camera serves as the visibility limit; 0 stands for none.
        camera.zFar = c.visibilityLimit;
        placeViewer(Point3<float>(c.distance, 0, 0));
        EXPECT_EQ(vrml->Traverse(t), 5);
        EXPECT_EQ(drawn(), std::vector<int> {c.level});
        // The VRML node also keeps the level it drew, and it has to agree with the probe that was
        // visited.
        EXPECT_EQ(vrml->currentLevel, c.level);
        EXPECT_EQ(x3d->Traverse(t), 5);
        EXPECT_EQ(drawn(), std::vector<int> {c.level});
    }
}

TEST_F(ChoosingGroupTest, LODMeasuresFromItsCenterInItsFrameAndDividesByTheScale)
{
    auto* lod = adopt(new SnLOD);
    setFloats(lod->range, {10});
    lod->level.append(probe(0));
    lod->level.append(probe(1));
    lod->center.setValue(Point3<float>(100, 0, 0));
    // Measured from the origin, the distance would be 108 and the answer level 1. Only the centre
    // at 100 brings it to 8, within the range of 10.
    placeViewer(Point3<float>(108, 0, 0));  // 8 from the centre
    lod->Traverse(t);
    EXPECT_EQ(drawn(), std::vector<int> {0});
    const float half = 0.5f;
    // The distance is divided by the scale: 8 / 0.5 = 16, which is past the range of 10 and
    // selects level 1.
    t.SetRenderOp(GROP_LODSCALE, &half);  // distances count double
    lod->Traverse(t);
    EXPECT_EQ(drawn(), std::vector<int> {1});
    auto* none = adopt(new SnLOD);
    // A LOD without levels draws nothing and answers 0.
    EXPECT_EQ(none->Traverse(t), 0);
}

TEST_F(ChoosingGroupTest, X3DLODSendsLevelOnlyWhenItChanges)
{
    auto* lod = adopt(new SnLODX3D);
    setFloats(lod->range, {10});
    lod->children.append(probe(0));
    lod->children.append(probe(1));
    placeViewer(Point3<float>(5, 0, 0));
    lod->Traverse(t);
    EXPECT_TRUE(lod->levelChanged.isDefaultValue());  // level 0 from the start: nothing sent
    placeViewer(Point3<float>(15, 0, 0));
    lod->Traverse(t);
    EXPECT_EQ(lod->levelChanged.getValue(), 1);
    EXPECT_FALSE(lod->levelChanged.isDefaultValue());
    // Marks the output as never sent. Another send of the same level 1 would clear the mark, which
    // a look at the value alone could not show.
    lod->levelChanged.setDefault(true);
    lod->Traverse(t);
    EXPECT_TRUE(lod->levelChanged.isDefaultValue());  // unchanged: not sent again
    // The log was not emptied between the walks, so it holds all three: level 0 once, then level 1
    // twice. Saving the event does not save the drawing.
    EXPECT_EQ(drawn(), (std::vector<int> {0, 1, 1}));
}

TEST_F(ChoosingGroupTest, AnInlineNotLoadedLetsTheCoarserLevelStandInUnlessForced)
{
    auto* vrml = adopt(new SnLOD);
    vrml->level.append(adopt(new SnInline));  // no url: never loads, draws nothing
    vrml->level.append(probe(1));
    EXPECT_EQ(vrml->Traverse(t), 5);
    EXPECT_EQ(drawn(), std::vector<int> {1});
    // currentLevel names the level that stood in, not the finer one that could not be drawn.
    EXPECT_EQ(vrml->currentLevel, 1);

    auto* x3d = adopt(new SnLODX3D);
    x3d->children.append(adopt(new SnInline));
    x3d->children.append(probe(1));
    EXPECT_EQ(x3d->Traverse(t), 5);
    EXPECT_EQ(drawn(), std::vector<int> {1});
    x3d->forceTransitions.setValue(true);
    // With transitions forced, the unloaded inline keeps its turn: the answer is negative and
    // nothing is drawn, although level 1 is ready.
    EXPECT_LT(x3d->Traverse(t), 0);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ChoosingGroupTest, BillboardTurnsAboutItsAxisTowardsTheViewer)
{
    struct Case {
        const char* name;
        Point3<float> axis, viewer, up;
        Point3<float> localZ, localY;  // where the local axes go
    };
    // A turn about +Y that takes local z to +X leaves y alone, as in the second case. With the
    // axis along Z, local z lies on the axis itself and cannot be turned towards the viewer. The
    // result is again a quarter turn, which takes y to -X. That axis has length 2, so the axis
    // need not be a unit vector.
    const Case cases[] = {
        {"viewer on +Z", {0, 1, 0}, {0, 0, 5}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
        {"viewer on +X", {0, 1, 0}, {5, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},
        {"viewer behind", {0, 1, 0}, {0, 0, -5}, {0, 1, 0}, {0, 0, -1}, {0, 1, 0}},
        // On the axis line nothing is projected: a quarter turn about +axis, no NaN.
        {"viewer on the axis", {0, 1, 0}, {0, 5, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        {"axis along Z", {0, 0, 2}, {3, 1, 5}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        // A zero axis aligns with the screen: y along the camera's up, z towards the eye.
        {"zero axis, rolled camera", {0, 0, 0}, {0, 0, 5}, {1, 0, 0}, {0, 0, 1}, {1, 0, 0}},
        {"zero axis, off the view axis", {0, 0, 0}, {4, 0, 5}, {0, 1, 0}, {0, 0, 1}, {0, 1, 0}},
    };
    auto* billboard = adopt(new SnBillboard);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        billboard->axisOfRotation.setValue(c.axis);
        // For the last case the camera stands at (4, 0, 5) and looks at (4, 0, 0), along -z. A
        // billboard aligned with the screen keeps its z at (0, 0, 1); one that pointed at the eye
        // itself would lean towards +X.
        camera.position = c.viewer;
        // Off the view axis the camera looks straight down -z.
        camera.target = c.viewer.x == 4 ? Point3<float>(4, 0, 0) : Point3<float>(0, 0, 0);
        camera.up = c.up;
        Matrix m;
        billboard->getMatrix(&camera, Matrix(), m);
        // Only directions matter here, so any translation in the matrix is left out.
        const Point3<float> z = RotateOnly(m, Point3<float>(0, 0, 1));
        const Point3<float> y = RotateOnly(m, Point3<float>(0, 1, 0));
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(z[i], c.localZ[i], 1e-5f) << "z " << i;
            EXPECT_NEAR(y[i], c.localY[i], 1e-5f) << "y " << i;
        }
    }
}

TEST_F(ChoosingGroupTest, BillboardAndHUDPlaceTheirChildrenInEveryWalk)
{
    auto* billboard = adopt(new SnBillboard);
    billboard->children.append(probe(0));
    placeViewer(Point3<float>(5, 0, 0));
    EXPECT_EQ(billboard->Traverse(t), 5);
    ASSERT_EQ(log.size(), 1u);
    // The viewer is on +X, so the local z that the child sees must point there.
    const Point3<float> z = RotateOnly(log[0].matrix, Point3<float>(0, 0, 1));
    EXPECT_NEAR(z.x, 1, 1e-5f);
    Matrix kept;
    // This form hands back the matrix kept from the last render walk, so it is right only after a
    // walk. It must match what the child was shown.
    billboard->getMatrix(kept);
    EXPECT_NEAR(RotateOnly(kept, Point3<float>(0, 0, 1)).x, 1, 1e-5f);
    // The walk must leave the billboard at the level where it entered it.
    EXPECT_EQ(t.level, 0);

    // A HUD keeps what lies at local -z one unit in front of the eye.
    auto* hud = adopt(new SnHUD);
    hud->children.append(probe(1));
    camera.position = Point3<float>(1, 2, 3);
    camera.target = Point3<float>(1, 2, 0);
    camera.up = Point3<float>(0, 1, 0);
    // Empties the log of the billboard's visit, so that log[0] below belongs to the HUD's probe.
    drawn();
    hud->Traverse(t);
    ASSERT_EQ(log.size(), 1u);
    // The eye is at (1, 2, 3) and looks along -z, so one unit ahead of it is (1, 2, 2).
    const Point3<float> ahead = log[0].matrix * Point3<float>(0, 0, -1);
    EXPECT_NEAR(ahead.x, 1, 1e-5f);
    EXPECT_NEAR(ahead.y, 2, 1e-5f);
    EXPECT_NEAR(ahead.z, 2, 1e-5f);

    // Without a camera: the identity.
    GSnglRenderTraversal bare;
    bare.InitializeAttributes();
    // The same billboard is walked again, so the turn kept from the first walk has to be replaced
    // and not left standing.
    billboard->Traverse(bare);
    billboard->getMatrix(kept);
    EXPECT_EQ(kept.kind, MK_IDENTITY);
}

TEST_F(ChoosingGroupTest, OrderedGroupDrawsAndWalksByKey)
{
    struct Case {
        std::vector<float> order;
        std::vector<int> sequence;
    };
    // In the last case child 0 has key 5, child 1 has -1 and child 2 has 3. Sorted by key this
    // gives 1, 2, 0, and the fourth key, 9, has no child to go with.
    const Case cases[] = {
        {{2, 1, 0}, {2, 1, 0}},
        {{1}, {0, 1, 2}},            // unkeyed children follow in stored order
        {{}, {0, 1, 2}},             // as a Group
        {{5, -1, 3, 9}, {1, 2, 0}},  // keys beyond the children are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.size());
        auto* group = adopt(new SnOrderedGroup);
        for (int i = 0; i < 3; ++i)
            group->children.append(probe(i));
        setFloats(group->order, c.order);
        EXPECT_EQ(group->Traverse(t), 5);
        EXPECT_EQ(drawn(), c.sequence);

        // A path walk records each child at its place in children, in the same sequence.
        struct Indexes : GPathTraversal {
            int Do(GNode* node) override
            {
                // While a child is visited, the current path element still belongs to the group,
                // and its index is the child's place. The test on node leaves out a visit in which
                // the element belongs to the visited node itself.
                if (currentPath && currentPath->node != static_cast<SnNode*>(node))
                    seen.push_back(currentPath->index);
                return GPathTraversal::Do(node);
            }
            std::vector<int> seen;
        } path;
        group->Traverse(path);
        // The indexes follow the drawing order but count places in children. Numbering the sorted
        // sequence instead would give 0, 1, 2 every time and lead a path to the wrong child.
        EXPECT_EQ(path.seen, c.sequence);
    }
}

TEST_F(ChoosingGroupTest, OrderedGroupSortsAgainAfterARouteChangesOrder)
{
    auto* group = adopt(new SnOrderedGroup);
    group->children.append(probe(0));
    group->children.append(probe(1));
    setFloats(group->order, {0, 1});
    group->Traverse(t);
    EXPECT_EQ(drawn(), (std::vector<int> {0, 1}));
    // The keys become 2 and 1, so child 1 comes first. The write goes to the field and not through
    // the group, so a drawing order kept from the first walk must not be used again.
    group->order.set1(0, 2.0f);  // as a route sets it
    group->Traverse(t);
    EXPECT_EQ(drawn(), (std::vector<int> {1, 0}));
}

TEST_F(ChoosingGroupTest, DrawGroupOperationsEndWithTheGroupOnlyWhenRestoreOpIsSet)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore);
        // A pass without restoring leaves culling off on the shared walk, so each pass sets its
        // own start.
        t.viewCulling = true;
        auto* draw = adopt(new SnDrawGroup);
        draw->restoreOp.setValue(restore);
        draw->drawOp.append(adopt(new ViewCullingOff));
        draw->children.append(probe(0));
        auto* root = adopt(new SnGroup);
        root->children.append(draw);
        root->children.append(probe(1));  // a later sibling
        root->Traverse(t);
        ASSERT_EQ(log.size(), 2u);
        // The probe inside the group sees the operation in both passes. The sibling after it sees
        // culling on again only when the group restored it, which is why the expected value is
        // restore itself.
        EXPECT_FALSE(log[0].viewCulling);
        EXPECT_EQ(log[1].viewCulling, restore);
        // The request to save operations must end with the group too, or operations met later
        // would go on saving their old values.
        EXPECT_FALSE(t.restoreRenderOps);
        EXPECT_EQ(t.level, 0);
        log.clear();
    }
}

TEST_F(ChoosingGroupTest, StaticFlagHoldsForTheSubtreeAndEndsWithEachStaticGroup)
{
    auto* inner = adopt(new SnStaticGroup);
    inner->children.append(probe(0));
    auto* outer = adopt(new SnStaticGroup);
    outer->children.append(inner);
    outer->children.append(probe(1));
    outer->Traverse(t);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].staticFlag, 1);
    // The flag is on or off and does not count nesting. Whatever follows a nested static group is
    // therefore drawn without it, although the outer group has not ended.
    EXPECT_EQ(log[1].staticFlag, 0);  // the inner group ended it
    EXPECT_EQ(t.staticFlag, 0);

    // Culled by its declared box, yet its box is always the children's.
    auto* child = adopt(new SnGroup);
    child->bboxSize.setValue(Point3<float>(2, 2, 2));
    auto* group = adopt(new SnStaticGroup);
    group->children.append(child);
    group->bboxSize.setValue(Point3<float>(10, 10, 10));
    GBBoxTraversal box;
    box.useDeclaredBoxes = true;
    box.InitializeAttributes();
    EXPECT_EQ(group->Traverse(box), 1);
    // The child's box of size 2 reaches x = 1, while the group's own declared box of size 10 would
    // reach 5. The walk asks for declared boxes, yet the group's own is passed over.
    EXPECT_FLOAT_EQ(box.worldBox.max.x, 1);
}

TEST_F(ChoosingGroupTest, CullGroupDistanceBands)
{
    struct Case {
        bool lod;
        std::vector<float> range;
        float distance;
        int drawn;  // -1 nothing
    };
    // Level entries start at band 1, so the single proxy covers distances over 10 and up to 20.
    // Past 20 the group would need a second entry and draws nothing.
    const Case cases[] = {
        {true, {10, 20}, 5, 0},    // near: the children
        {true, {10, 20}, 10, 0},   // equal to the first range: still the children
        {true, {10, 20}, 15, 7},   // the proxy of band 1
        {true, {10, 20}, 25, -1},  // band 2 has no proxy
        {true, {}, 25, 0},         // no ranges: the children
        {false, {10, 20}, 25, 0},  // lod off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        auto* boxed = adopt(new SnGroup);  // its declared box is the cull group's box
        boxed->bboxCenter.setValue(Point3<float>(0, 0, 2));
        boxed->bboxSize.setValue(Point3<float>(2, 4, 6));
        boxed->children.append(probe(0));
        auto* cull = adopt(new SnCullGroup);
        cull->children.append(boxed);
        cull->level.append(probe(7));
        cull->lod.setValue(c.lod);
        setFloats(cull->range, c.range);
        // The viewer has the same z as the box's centre, (0, 0, 2), so c.distance is exactly the
        // distance to that centre.
        placeViewer(Point3<float>(c.distance, 0, 2));
        const int answer = cull->Traverse(t);
        if (c.drawn < 0) {
            // A band without a proxy gives the same answer as a group culled by its box.
            EXPECT_EQ(answer, -4);
            EXPECT_TRUE(log.empty());
        } else {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].id, c.drawn);
        }
        if (c.drawn == 7) {
            // The proxy's cube -1..1 fills the box.
            const Point3<float> corner = log[0].matrix * Point3<float>(1, 1, 1);
            EXPECT_NEAR(corner.x, 1, 1e-5f);
            EXPECT_NEAR(corner.y, 2, 1e-5f);
            EXPECT_NEAR(corner.z, 5, 1e-5f);
        }
        log.clear();
    }
}

TEST_F(ChoosingGroupTest, CullGroupCullsByTheBoxItMeasures)
{
    auto* boxed = adopt(new SnGroup);
    boxed->bboxCenter.setValue(Point3<float>(5000, 0, 0));
    boxed->bboxSize.setValue(Point3<float>(2, 2, 2));
    boxed->children.append(probe(0));
    auto* cull = adopt(new SnCullGroup);
    cull->children.append(boxed);
    // The cull group declares no box of its own here, so what it tests is the child's box, 4999 to
    // 5001 on x.
    EXPECT_EQ(cull->Traverse(t), -4);
    boxed->bboxCenter.setValue(Point3<float>(0, 0, 0));
    // The box is measured once and then reused from frame to frame. Moving a child's box by hand
    // therefore has no effect until the group is made to measure again.
    EXPECT_EQ(cull->Traverse(t), -4);  // kept until something tells the cull group
    cull->occlusion.setValue(false);   // any change of its own fields measures again
    EXPECT_EQ(cull->Traverse(t), 5);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].viewCulling);  // wholly inside
    EXPECT_TRUE(t.viewCulling);
}

// A prototype instance expanded while the children are drawn may change their box: the next
// frame measures it again.
TEST_F(ChoosingGroupTest, CullGroupMeasuresAgainAfterAnInstanceExpanded)
{
    auto* boxed = adopt(new SnGroup);
    boxed->bboxSize.setValue(Point3<float>(2, 2, 2));
    boxed->children.append(probe(0));
    auto* cull = adopt(new SnCullGroup);
    cull->children.append(boxed);
    auto* expands = adopt(new ExpandsWhenDrawn);
    cull->children.append(expands);
    // The answer is the 1 of ExpandsWhenDrawn, the child drawn last, and not the probe's 5. This
    // walk also measures the box at the origin, which would otherwise be kept.
    EXPECT_EQ(cull->Traverse(t), 1);
    EXPECT_EQ(drawn(), std::vector<int> {0});
    EXPECT_EQ(t.instancesExpanded, 1);
    // Nothing tells the cull group of this move; the expansion made it measure again.
    boxed->bboxCenter.setValue(Point3<float>(5000, 0, 0));
    // In the test before this one, the same kind of move went unnoticed on the next walk. Here
    // that walk culls at once, because an instance expanded while the children were drawn.
    EXPECT_EQ(cull->Traverse(t), -4);
    EXPECT_TRUE(drawn().empty());
}

TEST_F(ChoosingGroupTest, SelectionProxyStandsForTheChildrenInDeclaredBoxWalks)
{
    auto* child = adopt(new SnGroup);
    child->bboxSize.setValue(Point3<float>(2, 2, 2));
    auto* proxy = adopt(new SnGroup);
    // The proxy's box reaches x = 10 + 1 = 11, while the child's own would end at 1, so the
    // largest x tells which of them was measured.
    proxy->bboxCenter.setValue(Point3<float>(10, 0, 0));
    proxy->bboxSize.setValue(Point3<float>(2, 2, 2));
    auto* selection = adopt(new SnSelection);
    selection->children.append(child);
    selection->proxy.set(proxy, true);
    selection->select.setValue(false);
    for (bool declared : {true, false}) {
        SCOPED_TRACE(declared);
        GBBoxTraversal box;
        // With this off, the declared sizes of the child and the proxy are ignored. Neither holds
        // any geometry, so the box stays empty.
        box.useDeclaredBoxes = declared;
        box.InitializeAttributes();
        selection->Traverse(box);
        // Without declared boxes the children count, and they hold no geometry.
        if (declared)
            EXPECT_FLOAT_EQ(box.worldBox.max.x, 11);
        else
            EXPECT_TRUE(box.worldBox.IsEmpty());
    }
}

TEST_F(ChoosingGroupTest, CollisionDrawsItsChildrenAndNeverItsProxy)
{
    auto* boxed = adopt(new SnGroup);
    boxed->bboxCenter.setValue(Point3<float>(10, 0, 0));
    boxed->bboxSize.setValue(Point3<float>(2, 2, 2));
    // The proxy holds a probe with an id of its own, so drawing it by mistake would add a 1 to the
    // list.
    boxed->children.append(probe(1));
    for (SnGroup* collision : {static_cast<SnGroup*>(adopt(new SnCollision)),
                               static_cast<SnGroup*>(adopt(new SnCollisionX3D))}) {
        collision->children.append(probe(0));
        // The two collision classes share only SnGroup here, so the proxy has to be set through
        // the actual class of each.
        if (auto* vrml = dynamic_cast<SnCollision*>(collision)) {
            vrml->proxy.set(boxed, true);
            vrml->collide.setValue(false);  // navigation only: still drawn
        } else {
            static_cast<SnCollisionX3D*>(collision)->proxy.set(boxed, true);
        }
        EXPECT_EQ(collision->Traverse(t), 5);
        EXPECT_EQ(drawn(), std::vector<int> {0});
        GBBoxTraversal box;
        box.useDeclaredBoxes = true;
        box.InitializeAttributes();
        collision->Traverse(box);
        // The proxy declares a box from 9 to 11 on x, and the walk does read declared boxes. Empty
        // means that the proxy was left out, as the probe has no geometry of its own.
        EXPECT_TRUE(box.worldBox.IsEmpty());
    }
}

TEST(HandlesAndTemporalGroups, AreGroupsThatNoTypeNameCreates)
{
    for (const char* name : {"Handle", "BoxHandle", "TemporalTransform", "TemporalGroup"}) {
        SCOPED_TRACE(name);
        // These names must give null from the factory, so a scene text cannot make such nodes by
        // name. The code below creates them directly from their classes.
        EXPECT_EQ(SnDB::OrvaneNodeFactory->createInstance(GName(name)), nullptr);
    }
    SnHandle* handle = make<SnHandle>();
    SnBoxHandle* box = make<SnBoxHandle>();
    EXPECT_NE(handle->getField("metadata"), nullptr);
    // SnBoxHandle has no metadata field, unlike SnHandle, although it is a group all the same.
    EXPECT_EQ(box->getField("metadata"), nullptr);
    EXPECT_TRUE(box->IsA(SnGroup::info));
    SnTemporalTransform* temporal = make<SnTemporalTransform>();
    // The defaults count: a start time of -1 and a speed of 1 hold before anything has been set.
    EXPECT_DOUBLE_EQ(temporal->startTime.getValue(), -1);
    EXPECT_FLOAT_EQ(temporal->speed.getValue(), 1);
    EXPECT_NE(temporal->getField("actualDuration"), nullptr);
    SnTemporalGroup* group = make<SnTemporalGroup>();
    EXPECT_NE(group->getField("activeChild"), nullptr);
    // There is no fixture here to own the nodes, so the test releases the ones it made itself.
    for (SnNode* n : {static_cast<SnNode*>(handle), static_cast<SnNode*>(box),
                      static_cast<SnNode*>(temporal), static_cast<SnNode*>(group)})
        n->Release();
}
