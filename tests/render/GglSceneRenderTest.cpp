// The scene render traversal on the offscreen context: transparent shapes blended over the
// opaque scene, and the blend state as it was after the frame.

#include <gtest/gtest.h>

#include <cstdlib>

#include "RenderProbeNodes.h"
#include "nodes/grouping/SnGroup.h"
#include "render/GCamera.h"
#include "render/GSnglRenderTraversal.h"
#include "support/NodeRef.h"
#include "support/OffscreenGL.h"

namespace {

// Renders two overlapping probe quads through a scene traversal and checks the blended pixel and
// the state left behind. Traversing the scene sets the transparent quad aside, and later calls on
// the same traversal draw it over the opaque one. The camera at z 5 looks towards the origin, so
// the blue quad at z 0 lies in front of the red one at z -1.
class GglSceneRenderTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        camera.position = Point3<float>(0, 0, 5);
        camera.target = Point3<float>(0, 0, 0);
        camera.zNear = 0.5;
        camera.zFar = 100;
    }
    GCamera camera;
};

bool Near(const Rgba& px, int r, int g, int b)
{
    // The tolerance allows for rounding in the blend; alpha is not compared.
    const int tolerance = 3;
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
        std::abs(px[2] - b) <= tolerance;
}

TEST_F(GglSceneRenderTest, HalfTransparentBlueOverOpaqueRed)
{
    Ref<SnGroup> scene = MakeNode<SnGroup>();
    auto* red = new ProbeNode;
    red->drawQuad = true;
    red->color = RGBAColor(1, 0, 0, 1);
    red->z = -1;
    auto* blue = new ProbeNode;
    blue->drawQuad = true;
    blue->transparent = true;
    blue->color = RGBAColor(0, 0, 1, 0.5f);
    blue->z = 0;
    // The transparent quad comes first in the scene and is still drawn over the opaque one.
    scene->addChild(blue);
    scene->addChild(red);

    gl().depthTest = true;
    gl().SetZBuffer();
    gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
    gl().Clear(true, true, false, false);
    // The blend factors are recorded before the frame, so the later check does not depend on their
    // defaults.
    GLint srcBefore = 0, destBefore = 0;
    gl().glGetIntegerv(GL_BLEND_SRC, &srcBefore);
    gl().glGetIntegerv(GL_BLEND_DST, &destBefore);

    {
        GSnglRenderTraversal t;
        t.renderState = &gl();
        t.InitializeAttributes();
        t.SetCamera(&camera);
        t.SetPhysicalCamera(&camera, GDB_BACK);
        gl().SetCamera(&camera, GDB_BACK);
        t.transparencyDeferral = 1;
        scene->Traverse(t);
        // Only the blue quad has been put off.
        EXPECT_EQ(t.GetNumTransparentElements(), 1);
        EXPECT_EQ(t.RenderTransparentElements(0), 7);
        gl().SetMaxLight(-1);
        t.RenderLayerElements(0);
    }

    const Rgba centre = ReadPixel(32, 32);
    // Half of red 255 plus half of blue 255 gives about 128, 0, 128. Blue blended over the bare
    // background would give 0, 0, 128.
    EXPECT_TRUE(Near(centre, 128, 0, 128))
        << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    EXPECT_FALSE(gl().glIsEnabled(GL_BLEND));
    GLint src = 0, dest = 0;
    GLboolean depthMask = GL_FALSE;
    gl().glGetIntegerv(GL_BLEND_SRC, &src);
    gl().glGetIntegerv(GL_BLEND_DST, &dest);
    gl().glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(src, srcBefore);
    EXPECT_EQ(dest, destBefore);
    EXPECT_EQ(depthMask, GL_TRUE);
    // The render state's own record has to match what GL reports above.
    EXPECT_FALSE(gl().blend);
    EXPECT_TRUE(gl().depthWrite);
}

}  // namespace
