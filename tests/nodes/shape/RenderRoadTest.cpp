// The render road of geometry nodes through the scene render traversal: primitives under Shape,
// Appearance and Material drawn offscreen under a headlight, transparency deferred to the
// transparent pass, and a recording render state that shows what reaches the render state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "nodes/shape/SnSphere.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/RecordingRenderState.h"
#include "support/MessageLists.h"
#include "support/NodeRef.h"
#include "support/OffscreenGL.h"

// The answer starts at -9, so a Draw that left it unwritten would fail the check for a
// non-negative result. The centre is tested against thresholds instead of an exact red, because
// the headlight shades the face: red above 200, green and blue below 30.
TEST_F(DrawableRenderTest, RedBoxUnderTheHeadlightIsRedOnBlack)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0)));
    int answer = -9;
    Draw(scene.get(), nullptr, &answer);
    EXPECT_GE(answer, 0);
    const Rgba centre = ReadPixel(32, 32);
    EXPECT_GT(centre[0], 200) << Show(centre);
    EXPECT_LT(centre[1], 30) << Show(centre);
    EXPECT_LT(centre[2], 30) << Show(centre);
    // The corners at 0 and 63 must keep the cleared colour with a tolerance of 0, which shows that
    // the box covers only part of the picture.
    for (auto [x, y] : {std::pair {0, 0}, {63, 0}, {0, 63}, {63, 63}})
        EXPECT_TRUE(Near(ReadPixel(x, y), 0, 0, 0, 0)) << x << "," << y;
}

// The shape has no appearance of its own, so the fixture's default appearance stands in for it.
// That one is empty too, and without a material the sphere comes out in plain white, with no
// shading from the headlight.
TEST_F(DrawableRenderTest, ShapeWithoutAppearanceIsUnlitWhite)
{
    Ref<SnAppearance> empty = MakeNode<SnAppearance>();
    defaultAppearance = empty.get();
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    auto* shape = new SnShape;
    shape->geometry.set(new SnSphere, true);
    scene->addChild(shape);
    Draw(scene.get());
    EXPECT_TRUE(Near(ReadPixel(32, 32), 255, 255, 255, 2)) << Show(ReadPixel(32, 32));
    // The silhouette is as bright as the middle: no lighting.
    EXPECT_TRUE(Near(ReadPixel(32, 40), 255, 255, 255, 2)) << Show(ReadPixel(32, 40));
}

// Transparency 1 leaves nothing to blend, so the shape must be dropped outright instead of being
// queued: the answer is GDO_CULLED and no transparent element is counted. The traversal is driven
// by hand here because Draw is not wanted: the frame is walked without collecting.
TEST_F(DrawableRenderTest, FullyTransparentDrawsNothing)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0), 1));
    int deferred = -1, answer = 0;
    {
        GSnglRenderTraversal t;
        StartFrame(t, gl(), camera);
        answer = scene->Traverse(t);  // not collecting: the shape is drawn or dropped at once
        deferred = t.GetNumTransparentElements();
    }
    EXPECT_EQ(answer, GDO_CULLED);
    EXPECT_EQ(deferred, 0);
    EXPECT_TRUE(Near(ReadPixel(32, 32), 0, 0, 0, 0)) << Show(ReadPixel(32, 32));
}

// With black diffuse and the default black specular colour, light adds nothing and the emissive
// white alone counts. Half of it over the black background gives 0.5 * 255 + 0.5 * 0 = 127.5,
// hence the expected 128. The opaque walk only queues the shape, so it answers GDO_DEFERRED with
// one element, and the pixel shows that the transparent pass then drew it.
TEST_F(DrawableRenderTest, HalfTransparentIsBlendedInTheTransparentPass)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    auto* material = new SnMaterial;
    material->diffuseColor.setValue(Point3<float>(0, 0, 0));
    material->emissiveColor.setValue(Point3<float>(1, 1, 1));  // emissive only: plain white
    material->transparency.setValue(0.5f);
    auto* appearance = new SnAppearance;
    appearance->material.set(material, true);
    auto* shape = new SnShape;
    shape->appearance.set(appearance, true);
    shape->geometry.set(new SnBox, true);
    scene->addChild(shape);
    int deferred = 0, answer = 0;
    Draw(scene.get(), &deferred, &answer);
    EXPECT_EQ(answer, GDO_DEFERRED);
    EXPECT_EQ(deferred, 1);
    const Rgba centre = ReadPixel(32, 32);
    EXPECT_TRUE(Near(centre, 128, 128, 128)) << Show(centre);
    EXPECT_FALSE(gl().blend);  // the pass put blending back
}

TEST_F(DrawableRenderTest, SolidBoxSeenFromInsideShowsNothingTwoSidedShowsFaces)
{
    // The camera sits inside a large box: with solid TRUE the faces turned away are culled.
    auto* box = new SnBox;
    // A size of 20 puts the faces 10 units from the centre on each side, far enough out to enclose
    // the camera.
    box->size.setValue(Point3<float>(20, 20, 20));
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(0, 1, 0), 0, box));
    Draw(scene.get());
    EXPECT_TRUE(Near(ReadPixel(32, 32), 0, 0, 0, 0)) << Show(ReadPixel(32, 32));
    box->solid.setValue(false);
    // The same scene is drawn twice, so the picture is cleared in between and the green found
    // afterwards can only come from the second draw. Its brightness depends on the lighting, so
    // any green above 0 is enough.
    gl().Clear(true, true, false, false);
    Draw(scene.get());
    EXPECT_GT(ReadPixel(32, 32)[1], 0) << Show(ReadPixel(32, 32));
}

namespace {

// Records what the road and the appearance ask of a render state; shells draw nothing on it
// (it is no OpenGL device), so nothing needs a context.
class RecordingDrawState : public RecordingRenderState {
public:
    int GetDeviceType() override { return 0; }
    int SetMaterial(GMaterialHandle&, float*, float*, float*, float*, float, float, bool) override
    {
        ++materials;
        return record();
    }
    int SetMaterial(GMaterialHandle&, const RGBAColor&) override
    {
        ++materials;
        return record();
    }
    // This overload counts as a call but not as a material, and it answers 0 where the other
    // recorded setters answer 1. The materials count therefore covers just the two overloads that
    // are given colours.
    int SetMaterial(GMaterialHandle&, bool) override
    {
        record();
        return 0;
    }
    int SetCurrentColor(const RGBAColor&) override { return record(); }
    int SetCurrentColor(float, float, float, float) override { return record(); }
    int SetLitMaterial(bool) override { return record(); }
    int SetMaterialAlpha(float) override { return record(); }
    int SetMaterialAlphaOff() override { return record(); }
    int SetBlendFromMaterial(bool) override { return record(); }
    int SetVertexShaderOff() override { return record(); }
    int SetFragmentShaderOff() override { return record(); }
    int SetCulling(bool, bool) override { return record(); }

    // Shared by the setters above: it counts the call and supplies their answer of 1. SetMaterial
    // with colours raises both counters, so zero calls also means zero materials.
    int record()
    {
        ++calls;
        return 1;
    }
    // Both counts run on from frame to frame. A test that looks at a second frame on its own must
    // set them back to 0 first.
    int calls = 0, materials = 0;
};

// Runs frames against the recording state instead of a GL context. The state and the camera last
// for one test, so counts add up over several Run calls but never leak into another test.
class RecordedRoadTest : public ::testing::Test {
protected:
    void SetUp() override { LookAtOrigin(camera); }
    // One frame, the scene placed by local when given.
    int Run(SnNode* scene, const Matrix* local = nullptr)
    {
        // Each frame gets a new traversal, so whatever it remembers about the last applied
        // appearance ends with the frame.
        GSnglRenderTraversal t;
        StartFrame(t, rs, camera);
        if (!local)
            return scene->Traverse(t);
        // The level goes up before the push, and Unwind follows once the scene has been walked, so
        // the matrix applies to this scene alone. The answer is kept in a local because Unwind has
        // to run before the return.
        t.level++;
        GMatrixStack::Push(t, *local);
        const int answer = scene->Traverse(t);
        t.Unwind();
        return answer;
    }
    RecordingDrawState rs;
    GCamera camera;
};

}  // namespace

// The first frame applies the shared material for the first shape and skips it for the next two,
// giving 1.
TEST_F(RecordedRoadTest, SharedAppearanceIsAppliedOnceForShapesInARow)
{
    auto* material = new SnMaterial;
    auto* shared = new SnAppearance;
    shared->material.set(material, true);
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    for (int i = 0; i < 3; ++i) {
        auto* shape = new SnShape;
        shape->appearance.set(shared, true);
        shape->geometry.set(new SnBox, true);
        scene->addChild(shape);
    }
    Run(scene.get());
    EXPECT_EQ(rs.materials, 1);

    // Another appearance between them makes the third shape apply the shared one again.
    auto* other = new SnAppearance;
    // The order is now shared, other, shared, and each shape differs from the one before it,
    // giving 3. The first shape counts as well, although the previous frame ended with the same
    // appearance: nothing is carried over between frames.
    other->material.set(new SnMaterial, true);
    static_cast<SnShape*>(scene->children.get1(1))->appearance.set(other, true);
    rs.materials = 0;
    Run(scene.get());
    EXPECT_EQ(rs.materials, 3);
}

// The first frame reports the wrong node and empties the field. The second frame finds no material
// there and has nothing to report, so the list still holds one error after two frames.
TEST_F(RecordedRoadTest, BoxInMaterialIsReportedOnceAndTheFieldEmptied)
{
    // Declared before the player is made and destroyed after its release, so the reporter outlives
    // the player that points to it.
    ErrorList reporter;
    auto* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    {
        auto* appearance = new SnAppearance;
        // Links the appearance to the player, whose host reporter collects the message.
        appearance->setBrowser(player);
        appearance->material.set(new SnBox, true);
        auto* shape = new SnShape;
        shape->appearance.set(appearance, true);
        shape->geometry.set(new SnBox, true);
        Ref<SnGroup> scene = MakeNode<SnGroup>();
        scene->addChild(shape);
        Run(scene.get());
        EXPECT_EQ(appearance->material.getValue(), nullptr);
        Run(scene.get());
        // Asserted, not just expected, because the next check reads errors[0].
        ASSERT_EQ(reporter.errors.size(), 1u);
        EXPECT_NE(
            reporter.errors[0].find("Appearance: field material must contain a Material node"),
            std::string::npos);
    }
    player->Release();
}

// The cull test has to come before the appearance is applied: a box moved to z = 20, behind the
// camera, must cause no render state call at all, not even one that sets a colour.
TEST_F(RecordedRoadTest, BoxBehindTheCameraTouchesNothing)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0)));
    const Matrix behind = TranslationMatrix(Point3<float>(0, 0, 20));
    EXPECT_EQ(Run(scene.get(), &behind), GDO_CULLED);
    EXPECT_EQ(rs.calls, 0);
    EXPECT_EQ(rs.materials, 0);
}

TEST_F(RecordedRoadTest, MirroredBoxIsNeverCulled)
{
    // Behind the camera, but under a mirroring scale: the view volume is not consulted.
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0)));
    // The scale changes only x and the translation only z, so the box sits at z = 20 as in the
    // previous test. The negative determinant is the one difference, and the single material
    // applied shows that the shape got past culling.
    const Matrix mirrored = ScaleMatrix(-1, 1, 1) * TranslationMatrix(Point3<float>(0, 0, 20));
    EXPECT_NE(Run(scene.get(), &mirrored), GDO_CULLED);
    EXPECT_EQ(rs.materials, 1);
}

// One negative component is enough. The box is in view, so the answer is GDO_NOTHING and not
// GDO_CULLED, and the size is rejected before a shell is built or a material applied.
TEST_F(RecordedRoadTest, NegativeSizeDrawsNothing)
{
    auto* box = new SnBox;
    box->size.setValue(Point3<float>(2, -2, 2));
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0), 0, box));
    EXPECT_EQ(Run(scene.get()), GDO_NOTHING);
    EXPECT_EQ(box->getShell(), nullptr);
    EXPECT_EQ(rs.materials, 0);
}
