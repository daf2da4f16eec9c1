// The OpenGL render traversal's attribute elements reach the render state.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/AStream.h"
#include "base/GReporter.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GTextureMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "support/OffscreenGL.h"

namespace {

// Pushes elements onto a render traversal's matrix stacks and reads the matrices back from a live
// GL context, which covers the whole way from the stack to the driver. The camera sits at the
// origin looking down -z, so the modelview matrix equals the world matrix. The render state is
// attached before the attributes are initialised. A separate test writes a GNode to a temporary
// file and then tries to read it.
class GglRenderTraversalGLTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        camera.position = Point3<float>(0, 0, 0);
        camera.target = Point3<float>(0, 0, -1);
        gl().SetCamera(&camera, GDB_BACK);
        t.renderState = &gl();
        t.InitializeAttributes();
    }
    std::array<GLfloat, 16> Get(GLenum which)
    {
        std::array<GLfloat, 16> m {};
        gl().glGetFloatv(which, m.data());
        return m;
    }
    GCamera camera;
    GglRenderTraversal t;
};

TEST_F(GglRenderTraversalGLTest, TransformationLoadsAndUnwindRestoresTheWorldMatrix)
{
    // Raising the level by hand does what entering a node would, giving Unwind a level to drop.
    t.level++;
    GMatrixStack::Push(t, TranslationMatrix(Point3<float>(1, 2, 3)));
    auto m = Get(GL_MODELVIEW_MATRIX);
    // GL matrices are stored by columns, so the translation is in elements 12 to 14.
    EXPECT_NEAR(m[12], 1, 1e-5);
    EXPECT_NEAR(m[13], 2, 1e-5);
    EXPECT_NEAR(m[14], 3, 1e-5);
    t.Unwind();
    m = Get(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(m[12], 0, 1e-5);
    EXPECT_NEAR(m[14], 0, 1e-5);
}

TEST_F(GglRenderTraversalGLTest, TextureTransformationLoadsTheTextureMatrix)
{
    t.level++;
    GTextureMatrixStack::Push(t, ScaleMatrix(2, 3, 1));
    auto m = Get(GL_TEXTURE_MATRIX);
    EXPECT_FLOAT_EQ(m[0], 2);
    EXPECT_FLOAT_EQ(m[5], 3);
    EXPECT_FALSE(gl().textureMatrixIdentity[0]);
    t.Unwind();
    m = Get(GL_TEXTURE_MATRIX);
    EXPECT_FLOAT_EQ(m[0], 1);
    EXPECT_TRUE(gl().textureMatrixIdentity[0]);
}

// Ops the traversal does not hold go to the render state, which ignores them for now.
TEST_F(GglRenderTraversalGLTest, OtherOpsGoToTheRenderState)
{
    EXPECT_EQ(t.SetRenderOp(GROP_LIGHTING, 1), 1);
    EXPECT_TRUE(gl().lighting);
    EXPECT_TRUE(gl().glIsEnabled(GL_LIGHTING));
    // A unit the device does not have is refused with 0.
    EXPECT_EQ(gl().SetTexUnit(99), 0);
    EXPECT_EQ(gl().SetTexUnit(1), 1);
    EXPECT_EQ(gl().currentTexUnit, 1u);
}

TEST(GNodeIoTest, WritesAndRefusesToRead)
{
    char path[] = "/tmp/orvane-gnode-XXXXXX";
    // mkstemp writes the final name into path, which must be a writable array.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    GNode node;
    {
        // The stream's block ends before the file is read back, so the output is complete by then.
        AStream out(path, "w");
        node.io(out);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Gnode"), std::string::npos);
    EXPECT_EQ(text.str().front(), '(');
    EXPECT_EQ(text.str().back(), ')');
    {
        GReporter quiet;
        quiet.noErrors = true;
        // The refusal to read reports an error, which the quiet reporter silences. It is a local
        // object, so the former one must be back before the block ends.
        GReporter* saved = GReporter::current;
        GReporter::current = &quiet;
        AStream reading(path, "r");
        node.io(reading);
        GReporter::current = saved;
    }
    std::remove(path);
}

}  // namespace
