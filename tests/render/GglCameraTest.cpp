// Projection and view of one pass, on the offscreen context.

#include <gtest/gtest.h>

#include <cmath>

#include "base/math/Matrix.h"
#include "render/GCamera.h"
#include "support/OffscreenGL.h"

namespace {

// Checks the projection and view that SetCamera builds from a GCamera, both by drawing red squares
// and reading pixels and by comparing the matrices the render state keeps. The shared camera sits
// at the origin, looks down -z with y up and has an eye distance of 0.2, so the expected numbers
// can be worked out by hand. Tests alter the camera or the stereo settings first and call
// SetCamera afterwards, since the matrices are computed in that call. The next call overwrites
// them, so a comparison copies the first set.
class GglCameraTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        camera.position = Point3<float>(0, 0, 0);
        camera.target = Point3<float>(0, 0, -1);
        camera.up = Point3<float>(0, 1, 0);
        camera.width = camera.height = 2;
        camera.zNear = 0.5;
        camera.zFar = 100;
        camera.eyeDistance = 0.2;
    }
    // A red square of half-size r at depth z, centred on (cx, 0) in world coordinates.
    void DrawSquare(float cx, float z, float r)
    {
        gl().glColor4f(1, 0, 0, 1);
        gl().glBegin(GL_QUADS);
        gl().glVertex3f(cx - r, -r, z);
        gl().glVertex3f(cx + r, -r, z);
        gl().glVertex3f(cx + r, r, z);
        gl().glVertex3f(cx - r, r, z);
        gl().glEnd();
    }
    void ClearBlack()
    {
        // glClear fills with the clear colour in force at that moment, so the background has to be
        // set first.
        gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        gl().Clear(true, true, false, false);
    }
    GCamera camera;
};

bool AllFinite(const GLfloat* m)
{
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m[i]))
            return false;
    return true;
}

TEST_F(GglCameraTest, LooksTowardsTheTarget)
{
    gl().localColors = false;
    gl().SetLocalColors();
    EXPECT_EQ(gl().SetCamera(&camera, GDB_BACK), 1);
    gl().SetWorldMatrixIdentity();
    ClearBlack();
    DrawSquare(0, -5, 1);
    EXPECT_EQ(ReadPixel(32, 32), (Rgba {255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(2, 2), (Rgba {0, 0, 0, 255}));

    // The world matrix is in the row-vector convention: a translation moves the square right.
    Matrix move = TranslationMatrix(Point3<float>(4, 0, 0));
    // The square now spans x from 3 to 5, off the view axis, so the centre turns black and a pixel
    // on the right turns red.
    gl().SetWorldMatrix(move);
    ClearBlack();
    DrawSquare(0, -5, 1);
    EXPECT_EQ(ReadPixel(32, 32), (Rgba {0, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(58, 32), (Rgba {255, 0, 0, 255}));
}

TEST_F(GglCameraTest, BackBufferIgnoresEyeOffsets)
{
    gl().SetCamera(&camera, GDB_BACK);
    std::array<GLfloat, 16> projection, modelView;
    std::copy(gl().projectionMatrix, gl().projectionMatrix + 16, projection.begin());
    std::copy(gl().modelViewMatrix, gl().modelViewMatrix + 16, modelView.begin());
    // With eye offsets off, the right eye's buffer has to get the very matrices of the plain back
    // buffer.
    gl().eyeOffsetsEnabled = false;
    gl().SetCamera(&camera, GDB_BACK_RIGHT);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(projection[i], gl().projectionMatrix[i]);
        EXPECT_FLOAT_EQ(modelView[i], gl().modelViewMatrix[i]);
    }
}

TEST_F(GglCameraTest, ParallelStereoEyesShiftOppositely)
{
    gl().stereoProjectionMode = 3;
    gl().SetCamera(&camera, GDB_BACK_LEFT);
    std::array<GLfloat, 16> leftP, leftMV;
    std::copy(gl().projectionMatrix, gl().projectionMatrix + 16, leftP.begin());
    std::copy(gl().modelViewMatrix, gl().modelViewMatrix + 16, leftMV.begin());
    gl().SetCamera(&camera, GDB_BACK_RIGHT);
    // glFrustum's skew term (element 8) is (right + left) / (right - left).
    EXPECT_GT(std::fabs(leftP[8]), 1e-4f);
    EXPECT_FLOAT_EQ(leftP[8], -gl().projectionMatrix[8]);
    // Same view direction (rotation part), eyes translated apart along x.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_NEAR(leftMV[i], gl().modelViewMatrix[i], 1e-6);
    // Elements 12 to 14 of a column-major matrix hold the translation: the eyes lie 0.1 to either
    // side of the centre, which puts eyeDistance, 0.2, between them.
    EXPECT_NEAR(leftMV[12], -gl().modelViewMatrix[12], 1e-6);
    EXPECT_NEAR(std::fabs(leftMV[12] - gl().modelViewMatrix[12]), 0.2, 1e-5);
}

TEST_F(GglCameraTest, EyeOnTargetStaysFinite)
{
    // The view direction becomes a zero vector, and plainly normalising it would divide by zero
    // and spread NaN through the matrices; five modes times four buffers are tried.
    camera.target = camera.position;
    for (int mode : {0, 1, 2, 3, 4}) {
        gl().stereoProjectionMode = mode;
        for (GDrawBuffer buffer : {GDB_BACK, GDB_BACK_LEFT, GDB_BACK_RIGHT, GDB_FRONT}) {
            EXPECT_EQ(gl().SetCamera(&camera, buffer), 1);
            EXPECT_TRUE(AllFinite(gl().projectionMatrix)) << mode << " " << buffer;
            EXPECT_TRUE(AllFinite(gl().modelViewMatrix)) << mode << " " << buffer;
        }
    }
    EXPECT_EQ(gl().SetCamera(nullptr, GDB_BACK), 0);
}

TEST_F(GglCameraTest, OrthographicVolume)
{
    camera.perspective = false;
    camera.orthographic = true;
    camera.width = camera.height = 4;
    gl().SetCamera(&camera, GDB_BACK);
    // glOrtho(-2, 2, -2, 2, near, far): x scale 2 / 4.
    EXPECT_FLOAT_EQ(gl().projectionMatrix[0], 0.5f);
    // The last element is 1 for glOrtho and 0 for glFrustum, so this proves which projection was
    // built.
    EXPECT_FLOAT_EQ(gl().projectionMatrix[15], 1.0f);
}

}  // namespace
