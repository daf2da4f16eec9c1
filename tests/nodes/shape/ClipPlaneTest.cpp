// The ClipPlane node: a plane that clips nothing leaves the picture as it was, one through a box
// cuts it in half, the planes come off again when the group is left, and plane indices are
// checked against the device.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "base/Ref.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/shape/DrawableRenderSupport.h"
#include "nodes/shape/SnClipPlane.h"
#include "support/NodeRef.h"

namespace {

class ClipPlaneTest : public DrawableRenderTest {
protected:
    std::vector<Rgba> Picture(SnNode* scene)
    {
        gl().Clear(true, true, false, false);
        Draw(scene);
        std::vector<Rgba> pixels;
        for (int y = 0; y < 64; y += 4)
            for (int x = 0; x < 64; x += 4)
                pixels.push_back(ReadPixel(x, y));
        return pixels;
    }
    // A group of the clip plane (none when null) and a red box after it.
    Ref<SnGroup> Scene(SnClipPlane* clip)
    {
        Ref<SnGroup> scene = MakeNode<SnGroup>();
        if (clip)
            scene->addChild(clip);
        scene->addChild(ColouredShape(Point3<float>(1, 0, 0)));
        return scene;
    }
};

bool Red(const Rgba& px)
{
    return px[0] > 150 && px[1] < 30 && px[2] < 30;
}

}  // namespace

TEST_F(ClipPlaneTest, PlaneThatClipsNothingLeavesThePicture)
{
    const std::vector<Rgba> plain = Picture(Scene(nullptr).get());
    auto* clip = new SnClipPlane;
    clip->plane.setValue(Point4<float>(0, 1, 0, 10));  // keeps y >= -10
    EXPECT_EQ(Picture(Scene(clip).get()), plain);
}

TEST_F(ClipPlaneTest, PlaneThroughTheBoxCutsItInHalf)
{
    auto* clip = new SnClipPlane;  // y = 0, keeping y >= 0
    Ref<SnGroup> scene = Scene(clip);
    Picture(scene.get());
    // Rows are read bottom up: below the centre nothing, above it the box.
    EXPECT_TRUE(Near(ReadPixel(32, 24), 0, 0, 0, 0)) << Show(ReadPixel(32, 24));
    EXPECT_TRUE(Red(ReadPixel(32, 40))) << Show(ReadPixel(32, 40));

    // Switched off, the whole box is back.
    clip->enabled.setValue(false);
    Picture(scene.get());
    EXPECT_TRUE(Red(ReadPixel(32, 24))) << Show(ReadPixel(32, 24));
}

TEST_F(ClipPlaneTest, TransparentShapesAreCutInTheTransparentPassToo)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    scene->addChild(new SnClipPlane);  // y = 0, keeping y >= 0
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0), 0.5f));
    int deferred = 0;
    gl().Clear(true, true, false, false);
    Draw(scene.get(), &deferred);
    EXPECT_EQ(deferred, 1);  // drawn after the group was left
    EXPECT_TRUE(Near(ReadPixel(32, 24), 0, 0, 0, 0)) << Show(ReadPixel(32, 24));
    const Rgba above = ReadPixel(32, 40);
    EXPECT_GT(above[0], 60) << Show(above);
    // The planes are off again after the shape.
    EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
}

TEST_F(ClipPlaneTest, PlanesStayInsideTheirGroupAndIndicesAreChecked)
{
    // The clip plane in an inner group; the box beside that group is whole.
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    auto* inner = new SnGroup;
    inner->addChild(new SnClipPlane);
    scene->addChild(inner);
    scene->addChild(ColouredShape(Point3<float>(1, 0, 0)));
    Picture(scene.get());
    EXPECT_TRUE(Red(ReadPixel(32, 24))) << Show(ReadPixel(32, 24));

    GSnglRenderTraversal t;
    StartFrame(t, gl(), camera);
    Ref<SnClipPlane> clip = MakeNode<SnClipPlane>();
    const int count = SnClipPlane::planeCount(t);
    EXPECT_GT(count, 0);
    EXPECT_EQ(clip->Apply(-1, t), 0);
    EXPECT_EQ(clip->Apply(count, t), 0);
    EXPECT_EQ(clip->Apply(1 << 20, t), 0);
    EXPECT_EQ(clip->Apply(count - 1, t), 1);
    EXPECT_EQ(GClipPlaneElement::Current(t)->enabled, 1u << (count - 1));
}
