// Drawing into framebuffer-object render targets: the picture lands in the texture, the window
// is untouched and restored, and bad sizes or a device without framebuffers are reported once.

#include <gtest/gtest.h>

#include <vector>

#include "render/GglRenderTarget.h"
#include "render/GglRttTexture.h"
#include "support/OffscreenGL.h"
#include "support/WarningLog.h"

namespace {

// Renders into textures on an offscreen context and reads the pictures back, from the texture with
// glGetTexImage and from the window with ReadPixel. The first fixture drives a GglRenderTarget
// directly, and its last test and the second fixture go through the render state with texture
// handles. Either way the order is create, bind, clear or draw, restore, and then read texels.
// Missing device features are simulated by swapping gl().procLookup or clearing capability flags,
// which are put back afterwards because the render state is shared by the rest of the test. A
// WarningLog declared before the calls counts the messages.
class GglRenderTargetTest : public OffscreenGLTest {
protected:
    // Release needs the render state, so it is called here and not left to the member's
    // destruction. It also runs when the test used only local targets and this one was never
    // created.
    void TearDown() override { target.Release(gl()); }

    // Every texel of the target's texture, RGBA.
    std::vector<Rgba> Texels()
    {
        std::vector<Rgba> texels(size_t(target.Width() * target.Height()));
        gl().glBindTexture(GL_TEXTURE_2D, target.Texture());
        // Rows are packed without padding, so texel (x, y) is at index y * width + x.
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl().glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    // A flat quad over the given part of normalised device space, in one colour.
    void FlatQuad(float x0, float y0, float x1, float y1, float r, float g, float b)
    {
        // With both matrices at identity the vertices are already in normalised device space,
        // whatever camera was loaded before.
        for (GLenum mode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
            gl().glMatrixMode(mode);
            gl().glLoadIdentity();
        }
        // Lighting or texturing left on would alter the colour, and the tests compare exact
        // values.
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
    // The window is made blue first, so anything that leaked out of the target would show as black
    // or red.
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
    // The box from -0.5 to 0.5 covers texels 4 to 11 of 16 in each direction. Texel (8, 8) is
    // therefore red and (1, 1) keeps the black clear colour.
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
    // GL_REPLACE shows the texels as they are. The current colour is still the red left by
    // FlatQuad and would otherwise be multiplied in.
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
    // The window's centre samples near (0.5, 0.5), inside the red range of 0.25 to 0.75. Pixel (2,
    // 2) samples close to the corner, which is black.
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
    // The pair -1 x -1 has a positive product, so the two sides have to be checked separately. In
    // the clamped case only the side that is too large changes: maxSize * 2 by 4 becomes maxSize
    // by 4.
    const Case cases[] = {
        {0, 16, false, 0, 0, "size must be positive"},
        {16, 0, false, 0, 0, "size must be positive"},
        {-1, -1, false, 0, 0, "size must be positive"},
        {maxSize * 2, 4, true, maxSize, 4, "larger than the device allows"},
        {8, 8, true, 8, 8, nullptr},
    };
    for (const Case& c : cases) {
        // Log and target are new in each round, so neither an earlier message nor a target's
        // memory of having reported a failure affects the next case.
        WarningLog log;
        GglRenderTarget t;
        EXPECT_EQ(c.made, t.Create(gl(), c.w, c.h, GL_RGBA8, "Test")) << c.w << " x " << c.h;
        EXPECT_EQ(c.made, t.Ok());
        EXPECT_EQ(c.madeW, t.Width());
        EXPECT_EQ(c.madeH, t.Height());
        if (c.said) {
            EXPECT_TRUE(log.said(c.said)) << log.all();
            // The message also carries the name passed to Create, which tells a reader of the log
            // which target is meant.
            EXPECT_TRUE(log.said("Test:")) << log.all();
        } else {
            EXPECT_TRUE(log.warnings.empty()) << log.all();
        }
        // Bind must agree with Create: a refused target cannot be bound. One that was made is
        // still bound when Release is called, with no Restore in between.
        EXPECT_EQ(c.made, t.Bind(gl()));
        t.Release(gl());
        EXPECT_FALSE(t.Ok());
    }
}

TEST_F(GglRenderTargetTest, AHugeTargetKeepsItsProportionsWithinTheTexelCap)
{
    GLint maxSize = 0;
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The product is taken in 64 bits because a limit such as 65536 squared does not fit an int.
    // The test needs a 4:1 target within the side limit but above the texel cap.
    if (int64_t(maxSize) * maxSize / 4 <= GglRenderTarget::kMaxTargetTexels)
        GTEST_SKIP() << "the device's largest target is within the cap";
    WarningLog log;
    GglRenderTarget t;
    ASSERT_TRUE(t.Create(gl(), maxSize, maxSize / 4, GL_RGBA8, "Test"));
    EXPECT_LE(int64_t(t.Width()) * t.Height(), GglRenderTarget::kMaxTargetTexels);
    // Both sides have to shrink by the same factor. The tolerance leaves room for rounding them to
    // whole texels.
    EXPECT_NEAR(4.0, double(t.Width()) / t.Height(), 0.01);
    EXPECT_TRUE(log.said("texels; it is made")) << log.all();
    t.Release(gl());
}

TEST_F(GglRenderTargetTest, AFailedCreationIsSaidOnceAndAgainAfterASuccess)
{
    WarningLog log;
    const GLProcLookup real = gl().procLookup;
    gl().procLookup = &NoEntryPoints;
    // Three attempts stand for three frames that each ask for the target again. Only the first may
    // add a warning.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_FALSE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    EXPECT_EQ(1u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("no framebuffer objects")) << log.all();
    EXPECT_FALSE(target.Bind(gl())) << "drawing goes on into the window";

    gl().procLookup = real;
    ASSERT_TRUE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    // A success clears the record of the reported failure, so the next failure is news again and
    // brings the count to 2.
    EXPECT_FALSE(target.FailureSaid());
    gl().procLookup = &NoEntryPoints;
    EXPECT_FALSE(target.Create(gl(), 16, 16, GL_RGBA8, "Test"));
    // The real lookup is back before TearDown releases the target through gl().
    gl().procLookup = real;
    EXPECT_EQ(2u, log.warnings.size()) << log.all();
}

TEST_F(GglRenderTargetTest, AfterTheContextIsLostTheTargetIsMadeAgainAndDrawsAsBefore)
{
    ASSERT_TRUE(target.Create(gl(), 8, 8, GL_RGBA8, "Test"));
    // The name is saved first, since after Forget the target no longer owns it and the test has to
    // delete it.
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
    // An empty handle is answered with 0, meaning nothing was switched, so a caller can go on
    // drawing into the window.
    EXPECT_EQ(0, gl().SetRenderTarget(empty));
    EXPECT_EQ(0, gl().RestoreRenderTarget(empty));

    // A negative size is the size of the picture being drawn.
    GTextureHandle h;
    // Type 3 with no flags asks for a plain 2D colour texture. The -1 sizes are resolved here,
    // since GglRenderTarget itself refuses a negative size.
    ASSERT_EQ(1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), -1, -1, 0));
    ASSERT_NE(nullptr, h.get());
    EXPECT_TRUE(h.get()->Ok());
    EXPECT_EQ(Width(), h.get()->width);
    EXPECT_EQ(Height(), h.get()->height);

    // ASSERT macros return from the enclosing function, which must return void. A failure in here
    // therefore leaves only the lambda, and the test carries on.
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
    // The handle still holds its object after the release, but the object has no usable GL
    // texture, so binding it is declined with 0.
    EXPECT_FALSE(h.get()->Ok());
    EXPECT_EQ(0, gl().SetRenderTarget(h));
    GTexture* before = h.get();
    ASSERT_EQ(1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), 8, 4, 0));
    // Other holders of the same texture object see the new picture, because it is redefined in
    // place. Its size is now 8 by 4, no longer the window's.
    EXPECT_EQ(before, h.get()) << "the object is reused";
    EXPECT_EQ(8, h.get()->width);
    drawGreenInto(h);
    EXPECT_EQ(texel(h), (Rgba {0, 255, 0, 255}));

    // A refused size leaves the handle holding an unusable target: the caller draws plainly.
    WarningLog log;
    // Zero is refused with -1, while a negative size means the window's size. The object that
    // worked until now becomes unusable and does not keep its old picture.
    EXPECT_EQ(-1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(77), 0, 4, 0));
    EXPECT_FALSE(h.get()->Ok());
    EXPECT_EQ(0, gl().SetRenderTarget(h));
    EXPECT_TRUE(log.said("Render to texture:")) << log.all();
}

class GglRenderTargetKinds : public OffscreenGLTest {
protected:
    GglRenderState::GglRttTexture* Rtt(GTextureHandle& h)
    {
        // The cast is unchecked, so the handle must have been filled by CreateRttTexture.
        return static_cast<GglRenderState::GglRttTexture*>(h.get());
    }
    // The first texel of an image of the handle's texture, read as RGBA bytes.
    Rgba Texel(GTextureHandle& h, GLenum image)
    {
        auto* t = Rtt(h);
        std::vector<Rgba> texels(size_t(t->width * t->height));
        // A cube map is bound as a whole but read one face at a time, which is why the image to
        // read is passed separately from the target to bind.
        gl().glBindTexture(t->target, t->name);
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl().glGetTexImage(image, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl().glBindTexture(t->target, 0);
        // This is index 32 of 64 for an 8 by 8 picture, the start of row 4. The tests fill whole
        // images evenly, so one texel speaks for all.
        return texels[texels.size() / 2];
    }
    float DepthTexel(GTextureHandle& h)
    {
        auto* t = Rtt(h);
        std::vector<float> texels(size_t(t->width * t->height));
        gl().glBindTexture(GL_TEXTURE_2D, t->name);
        gl().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Asking for floats gives depth in 0 to 1 whatever the stored format, so one expected
        // value fits 16, 24 and 32 bits.
        gl().glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, texels.data());
        gl().glBindTexture(GL_TEXTURE_2D, 0);
        return texels[texels.size() / 2];
    }
    void ClearTo(float r, float g, float b, float depth = 1)
    {
        gl().glClearColor(r, g, b, 1);
        gl().glClearDepth(depth);
        gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clear depth is GL state that outlives this call. It goes back to 1 so that a later
        // plain clear does not start from a nearer depth.
        gl().glClearDepth(1);
    }
    // A flat quad at depth z (-1..1 in device space) over the whole target, in one colour.
    void Quad(float z, float r, float g, float b)
    {
        for (GLenum mode : {GLenum(GL_PROJECTION), GLenum(GL_MODELVIEW)}) {
            gl().glMatrixMode(mode);
            gl().glLoadIdentity();
        }
        gl().glDisable(GL_LIGHTING);
        gl().glDisable(GL_TEXTURE_2D);
        // GL writes depth only while the depth test is enabled. With GL_LESS the quad passes
        // against a buffer cleared to 1.
        gl().glEnable(GL_DEPTH_TEST);
        gl().glDepthMask(GL_TRUE);
        gl().glDepthFunc(GL_LESS);
        gl().glColor3f(r, g, b);
        gl().glBegin(GL_QUADS);
        gl().glVertex3f(-1, -1, z);
        gl().glVertex3f(1, -1, z);
        gl().glVertex3f(1, 1, z);
        gl().glVertex3f(-1, 1, z);
        gl().glEnd();
    }
};

TEST_F(GglRenderTargetKinds, EachTypeMakesItsKindOfTexture)
{
    struct Case {
        int type;
        unsigned long flags;
        GLenum target;
        uint8_t kind;
    };
    const Case cases[] = {
        {3, 0, GL_TEXTURE_2D, GTexture::kindPlain},
        {5, GglRenderState::kRttCube, GL_TEXTURE_CUBE_MAP, GTexture::kindCubeMap},
        {4, GglRenderState::kRttDepth, GL_TEXTURE_2D, GTexture::kindDepth},
        // "rectangle" wins over "cube".
        {2, GglRenderState::kRttCube | GglRenderState::kRttRectangle, GL_TEXTURE_RECTANGLE_ARB,
         GTexture::kindRectangle},
    };
    for (const Case& c : cases) {
        WarningLog log;
        GTextureHandle h;
        // Every kind is asked for at 16 by 8. The cube takes the width for both sides and becomes
        // 16 by 16.
        ASSERT_EQ(1, gl().CreateRttTexture(h, c.type, D3DFORMAT(8), D3DFORMAT(77), 16, 8, c.flags))
            << c.type;
        EXPECT_EQ(c.target, Rtt(h)->target) << c.type;
        EXPECT_EQ(c.kind, Rtt(h)->kind) << c.type;
        EXPECT_TRUE(log.warnings.empty()) << log.all();
        if (c.type == 5) {
            EXPECT_EQ(16, h->height) << "cube faces are square";
        }
        // No face is chosen for the cube, so drawing goes to the positive X face, which is the one
        // read below.
        ASSERT_EQ(1, gl().SetRenderTarget(h));
        ClearTo(0, 1, 0, 0.25f);
        ASSERT_EQ(1, gl().RestoreRenderTarget(h));
        if (c.type == 4)
            EXPECT_NEAR(0.25f, DepthTexel(h), 0.001f);
        else
            EXPECT_EQ((Rgba {0, 255, 0, 255}),
                      Texel(h, c.type == 5 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : c.target));
    }
}

TEST_F(GglRenderTargetKinds, ACubeIsDrawnFaceByFace)
{
    GTextureHandle h;
    ASSERT_EQ(1,
              gl().CreateRttTexture(h, 5, D3DFORMAT(8), D3DFORMAT(77), 8, 8,
                                    GglRenderState::kRttCube | GglRenderState::kRttMipmaps));
    EXPECT_TRUE(h->has(GTexture::mipmapped));
    EXPECT_EQ(0, gl().SetRenderTargetFace(h, 1)) << "only while it is the target";
    ASSERT_EQ(1, gl().SetRenderTarget(h));
    for (int face = 0; face < 6; ++face) {
        ASSERT_EQ(1, gl().SetRenderTargetFace(h, face));
        // The bits of the face number give each face its own colour. Face 5 (binary 101) is red 1,
        // green 0, blue 1, and face 2 (010) is red 0, green 1, blue 0.5.
        ClearTo(face & 1, (face >> 1) & 1, (face >> 2) & 1 ? 1.0f : 0.5f);
    }
    // Faces run from 0 to 5. A number beyond them is refused, and the face drawn last keeps its
    // picture.
    EXPECT_EQ(0, gl().SetRenderTargetFace(h, 6));
    ASSERT_EQ(1, gl().RestoreRenderTarget(h));
    for (int face = 0; face < 6; ++face) {
        const Rgba want {uint8_t(face & 1 ? 255 : 0), uint8_t((face >> 1) & 1 ? 255 : 0),
                         uint8_t((face >> 2) & 1 ? 255 : 128), 255};
        const Rgba got = Texel(h, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face));
        // A blue of 0.5 is 127.5 in bytes and may be stored as 127 or 128, hence the tolerance of
        // 1.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(want[i], got[i], 1) << "face " << face;
    }
}

TEST_F(GglRenderTargetKinds, WhatTheDeviceLacksIsSaidOnceAndReplacedByA2DTarget)
{
    struct Case {
        int type;
        bool GglRenderState::*capability;
        const char* said;
    };
    const Case cases[] = {
        {5, &GglRenderState::hasCubeMap, "no cube-map textures"},
        {4, &GglRenderState::hasDepthTexture, "no depth textures"},
        {2, &GglRenderState::hasTextureRectangleARB, "no rectangle textures"},
    };
    for (const Case& c : cases) {
        WarningLog log;
        const bool had = gl().*c.capability;
        const bool hadNV = gl().hasTextureRectangleNV, hadEXT = gl().hasTextureRectangleEXT;
        gl().*c.capability = false;
        // Rectangle support is recorded in three flags, and any one left set could still count as
        // support.
        gl().hasTextureRectangleNV = gl().hasTextureRectangleEXT = false;
        GTextureHandle h;
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(1, gl().CreateRttTexture(h, c.type, D3DFORMAT(8), D3DFORMAT(77), 8, 8, 0));
        gl().*c.capability = had;
        gl().hasTextureRectangleNV = hadNV;
        gl().hasTextureRectangleEXT = hadEXT;
        EXPECT_EQ(1u, log.warnings.size()) << log.all();
        EXPECT_TRUE(log.said(c.said)) << log.all();
        EXPECT_EQ(GLenum(GL_TEXTURE_2D), Rtt(h)->target);
        EXPECT_EQ(GTexture::kindPlain, Rtt(h)->kind);
        ASSERT_EQ(1, gl().SetRenderTarget(h));
        ClearTo(1, 0, 0);
        gl().RestoreRenderTarget(h);
        EXPECT_EQ((Rgba {255, 0, 0, 255}), Texel(h, GL_TEXTURE_2D)) << "drawn as a 2D picture";
    }
}

TEST_F(GglRenderTargetKinds, DepthFormatsAreHonouredAndAnUnknownOneIsSaidOnce)
{
    for (int code : {80, 71, 75, 77}) {  // D16, D32, D24S8, D24X8
        WarningLog log;
        GTextureHandle h;
        ASSERT_EQ(1, gl().CreateRttTexture(h, 4, D3DFORMAT(8), D3DFORMAT(code), 8, 8, 0)) << code;
        ASSERT_EQ(1, gl().SetRenderTarget(h));
        ClearTo(0, 0, 0, 0.5f);
        gl().RestoreRenderTarget(h);
        EXPECT_NEAR(0.5f, DepthTexel(h), 0.001f) << code;
        // A device that cannot draw with the format gets the default one, said once.
        EXPECT_TRUE(log.warnings.empty() || log.said("depth format")) << log.all();
    }
    WarningLog log;
    GTextureHandle h;
    for (int frame = 0; frame < 2; ++frame)
        ASSERT_EQ(1, gl().CreateRttTexture(h, 3, D3DFORMAT(8), D3DFORMAT(-1), 8, 8, 0));
    EXPECT_EQ(1u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("names no depth format")) << log.all();
}

TEST_F(GglRenderTargetKinds, SeveralTargetsAndADepthTextureAreDrawnAtOnce)
{
    ASSERT_GE(gl().renderTargetLimit, 2u) << "the offscreen device draws into several targets";
    GTextureHandle colours[3], depth;
    for (GTextureHandle& c : colours)
        ASSERT_EQ(1, gl().CreateRttTexture(c, 3, D3DFORMAT(10), D3DFORMAT(77), 8, 8, 0));
    ASSERT_EQ(1, gl().CreateRttTexture(depth, 4, D3DFORMAT(8), D3DFORMAT(77), 8, 8, 0));

    auto pass = [&](int count, GTextureHandle& d) {
        // Each colour texture is first cleared on its own, so one that the combined pass leaves
        // out reads black and not the colour of an earlier pass.
        for (GTextureHandle& c : colours) {
            ASSERT_EQ(1, gl().SetRenderTarget(c));
            ClearTo(0, 0, 0);
            gl().RestoreRenderTarget(c);
        }
        ASSERT_EQ(1, gl().SetRenderTarget(count, colours, d));
        int x, y, w, h;
        gl().GetViewport(x, y, w, h);
        EXPECT_EQ(8, w);
        ClearTo(0, 0, 0);
        Quad(0.5f, 1, 1, 0);  // depth 0.75 in the window's range
        // Restoring through the first colour handle ends the whole pass, for the other colours and
        // the depth texture too.
        EXPECT_EQ(1, gl().RestoreRenderTarget(colours[0]));
        gl().GetViewport(x, y, w, h);
        EXPECT_EQ(Width(), w) << "the window's viewport is back";
    };
    pass(3, depth);
    // Fixed-function drawing sends its one colour to every enabled draw buffer, so all three
    // textures turn yellow.
    for (GTextureHandle& c : colours)
        EXPECT_EQ((Rgba {255, 255, 0, 255}), Texel(c, GL_TEXTURE_2D));
    EXPECT_NEAR(0.75f, DepthTexel(depth), 0.001f);

    // Beyond the device's limit only the targets it has are drawn into, said once; a depth
    // target that is no depth texture leaves the pass its own depth buffer, said once.
    WarningLog log;
    // Lowering the field makes the render state behave as on a device with two draw buffers.
    gl().renderTargetLimit = 2;
    // The third colour texture is passed as the depth target too, which sets off both messages in
    // one pass.
    for (int frame = 0; frame < 2; ++frame)
        pass(3, colours[2]);
    EXPECT_EQ((Rgba {255, 255, 0, 255}), Texel(colours[1], GL_TEXTURE_2D));
    EXPECT_EQ((Rgba {0, 0, 0, 255}), Texel(colours[2], GL_TEXTURE_2D));
    // Two passes with two problems each give two warnings, not four.
    EXPECT_EQ(2u, log.warnings.size()) << log.all();
    EXPECT_TRUE(log.said("the device draws into 2")) << log.all();
    EXPECT_TRUE(log.said("no depth texture")) << log.all();
}

}  // namespace
