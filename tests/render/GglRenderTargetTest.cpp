// Drawing into framebuffer-object render targets: the picture lands in the texture, the window
// is untouched and restored, and bad sizes or a device without framebuffers are reported once.

#include <gtest/gtest.h>

#include <vector>

#include "render/GglRenderTarget.h"
#include "render/GglRttTexture.h"
#include "support/OffscreenGL.h"
#include "support/WarningLog.h"

namespace {

class GglRenderTargetTest : public OffscreenGLTest {
protected:
    void TearDown() override { target.Release(gl()); }

    // Every texel of the target's texture, RGBA.
    std::vector<Rgba> Texels()
    {
        std::vector<Rgba> texels(size_t(target.Width() * target.Height()));
        gl().glBindTexture(GL_TEXTURE_2D, target.Texture());
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl().glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    // A flat quad over the given part of normalised device space, in one colour.
    void FlatQuad(float x0, float y0, float x1, float y1, float r, float g, float b)
    {
        for (GLenum mode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
            gl().glMatrixMode(mode);
            gl().glLoadIdentity();
        }
        gl().glDisable(GL_LIGHTING);
        gl().glDisable(GL_TEXTURE_2D);
        gl().glColor3f(r, g, b);
        gl().glBegin(GL_QUADS);
        gl().glVertex2f(x0, y0);
        gl().glVertex2f(x1, y0);
        gl().glVertex2f(x1, y1);
        gl().glVertex2f(x0, y1);
        gl().glEnd();
    }

    GglRenderTarget target;
};

// Provides nothing, as a driver without framebuffer objects would.
GLProcAddress NoEntryPoints(const char*)
{
    return nullptr;
}

TEST_F(GglRenderTargetTest, ARedBoxDrawnIntoTheTargetShowsOnATexturedQuad)
{
    ASSERT_TRUE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    gl().glClearColor(0, 0, 1, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);

    ASSERT_TRUE(target.Bind(gl()));
    EXPECT_FALSE(target.Bind(gl())) << "a bound target is not bound twice";
    gl().glClearColor(0, 0, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    FlatQuad(-0.5f, -0.5f, 0.5f, 0.5f, 1, 0, 0);  // the box covers the middle half
    target.Restore(gl());

    // The window still shows its own clear colour and viewport.
    EXPECT_EQ(ReadPixel(1, 1), (Rgba {0, 0, 255, 255}));
    int x, y, w, h;
    gl().GetViewport(x, y, w, h);
    EXPECT_EQ(w, Width());
    EXPECT_EQ(h, Height());

    const std::vector<Rgba> texels = Texels();
    EXPECT_EQ(texels[8 * 16 + 8], (Rgba {255, 0, 0, 255}));
    EXPECT_EQ(texels[1 * 16 + 1], (Rgba {0, 0, 0, 255}));

    // A quad over the whole window textured with the target: red in the middle, black outside.
    for (GLenum mode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
        gl().glMatrixMode(mode);
        gl().glLoadIdentity();
    }
    gl().glDisable(GL_LIGHTING);
    gl().glEnable(GL_TEXTURE_2D);
    gl().glBindTexture(GL_TEXTURE_2D, target.Texture());
    gl().glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl().glBegin(GL_QUADS);
    gl().glTexCoord2f(0, 0);
    gl().glVertex2f(-1, -1);
    gl().glTexCoord2f(1, 0);
    gl().glVertex2f(1, -1);
    gl().glTexCoord2f(1, 1);
    gl().glVertex2f(1, 1);
    gl().glTexCoord2f(0, 1);
    gl().glVertex2f(-1, 1);
    gl().glEnd();
    gl().glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(ReadPixel(Width() / 2, Height() / 2), (Rgba {255, 0, 0, 255}));
    EXPECT_EQ(ReadPixel(2, 2), (Rgba {0, 0, 0, 255}));
}

TEST_F(GglRenderTargetTest, BadSizesAreRefusedOrClampedWithAMessage)
{
    GLint maxSize = 0;
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        int w, h;
        bool made;
        int madeW, madeH;
        const char* said;
    };
    const Case cases[] = {
        {0, 16, false, 0, 0, "size must be positive"},
        {16, 0, false, 0, 0, "size must be positive"},
        {-1, -1, false, 0, 0, "size must be positive"},
        {maxSize * 2, 4, true, maxSize, 4, "larger than the device allows"},
        {8, 8, true, 8, 8, nullptr},
    };
    for (const Case& c : cases) {
        WarningLog log;
        GglRenderTarget t;
        EXPECT_EQ(c.made, t.Create(gl(), c.w, c.h, GL_RGBA8, "Test")) << c.w << " x " << c.h;
        EXPECT_EQ(c.made, t.Ok());
        EXPECT_EQ(c.madeW, t.Width());
        EXPECT_EQ(c.madeH, t.Height());
        if (c.said) {
            EXPECT_TRUE(log.said(c.said)) << log.all();
            EXPECT_TRUE(log.said("Test:")) << log.all();
        } else {
            EXPECT_TRUE(log.warnings.empty()) << log.all();
        }
        EXPECT_EQ(c.made, t.Bind(gl()));
        t.Release(gl());
        EXPECT_FALSE(t.Ok());
    }
}

TEST_F(GglRenderTargetTest, AHugeTargetKeepsItsProportionsWithinTheTexelCap)
{
    GLint maxSize = 0;
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (int64_t(maxSize) * maxSize / 4 <= GglRenderTarget::kMaxTargetTexels)
        GTEST_SKIP() << "the device's largest target is within the cap";
    WarningLog log;
    GglRenderTarget t;
    ASSERT_TRUE(t.Create(gl(), maxSize, maxSize / 4, GL_RGBA8, "Test"));
    EXPECT_LE(int64_t(t.Width()) * t.Height(), GglRenderTarget::kMaxTargetTexels);
    EXPECT_NEAR(4.0, double(t.Width()) / t.Height(), 0.01);
    EXPECT_TRUE(log.said("texels; it is made")) << log.all();
    t.Release(gl());
}

TEST_F(GglRenderTargetTest, AFailedCreationIsSaidOnceAndAgainAfterASuccess)
{
    WarningLog log;
    const GLProcLookup real = gl().procLookup;
    gl().procLookup = &NoEntryPoints;
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    EXPECT_EQ(1u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("no framebuffer objects")) << log.all();
    EXPECT_FALSE(target.Bind(gl())) << "drawing goes on into the window";

    gl().procLookup = real;
    ASSERT_TRUE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    EXPECT_FALSE(target.FailureSaid());
    gl().procLookup = &NoEntryPoints;
    EXPECT_FALSE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    gl().procLookup = real;
    EXPECT_EQ(2u, log.warnings.size()) << log.all();
}

TEST_F(GglRenderTargetTest, AfterTheContextIsLostTheTargetIsMadeAgainAndDrawsAsBefore)
{
    ASSERT_TRUE(target.Create(gl(), 8, 8, GL_RGBA8, "Test"));
    const GLuint oldTexture = target.Texture();
    target.Forget();
    EXPECT_FALSE(target.Ok());
    EXPECT_FALSE(target.Bind(gl()));
    // The old names are not deleted by a forgetting target; here the context lives on, so delete
    // them by hand to leave the test clean.
    gl().glDeleteTextures(1, &oldTexture);

    ASSERT_TRUE(target.Create(gl(), 8, 8, GL_RGBA8, "Test"));
    ASSERT_TRUE(target.Bind(gl()));
    gl().glClearColor(0, 1, 0, 1);
    gl().glClear(GL_COLOR_BUFFER_BIT);
    target.Restore(gl());
    EXPECT_EQ(Texels()[0], (Rgba {0, 255, 0, 255}));
}

TEST_F(GglRenderTargetTest, RenderStateTargetsDrawIntoTheHandlesTextureAndSurviveADeviceReset)
{
    GTextureHandle empty;
    EXPECT_EQ(0, gl().SetRenderTarget(empty));
    EXPECT_EQ(0, gl().RestoreRenderTarget(empty));

    // A negative size is the size of the picture being drawn.
    GTextureHandle h;
    ASSERT_EQ(1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), -1, -1, 0));
    ASSERT_NE(nullptr, h.get());
    EXPECT_TRUE(h.get()->Ok());
    EXPECT_EQ(Width(), h.get()->width);
    EXPECT_EQ(Height(), h.get()->height);

    auto drawGreenInto = [&](GTextureHandle& handle) {
        ASSERT_EQ(1, gl().SetRenderTarget(handle));
        gl().glClearColor(0, 1, 0, 1);
        gl().glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_EQ(1, gl().RestoreRenderTarget(handle));
        EXPECT_EQ(0, gl().RestoreRenderTarget(handle)) << "restored once only";
    };
    auto texel = [&](GTextureHandle& handle) {
        auto* t = static_cast<GglRenderState::GglRttTexture*>(handle.get());
        std::vector<Rgba> texels(size_t(t->width * t->height));
        gl().glBindTexture(GL_TEXTURE_2D, t->name);
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl().glBindTexture(GL_TEXTURE_2D, 0);
        return texels[0];
    };
    drawGreenInto(h);
    EXPECT_EQ(texel(h), (Rgba {0, 255, 0, 255}));

    // A device change releases every texture; defining the target again draws as before.
    gl().ReleaseTextures(true);
    EXPECT_FALSE(h.get()->Ok());
    EXPECT_EQ(0, gl().SetRenderTarget(h));
    GTexture* before = h.get();
    ASSERT_EQ(1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), 8, 4, 0));
    EXPECT_EQ(before, h.get()) << "the object is reused";
    EXPECT_EQ(8, h.get()->width);
    drawGreenInto(h);
    EXPECT_EQ(texel(h), (Rgba {0, 255, 0, 255}));

    // A refused size leaves the handle holding an unusable target: the caller draws plainly.
    WarningLog log;
    EXPECT_EQ(-1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), 0, 4, 0));
    EXPECT_FALSE(h.get()->Ok());
    EXPECT_EQ(0, gl().SetRenderTarget(h));
    EXPECT_TRUE(log.said("Render to texture:")) << log.all();
}

}  // namespace
