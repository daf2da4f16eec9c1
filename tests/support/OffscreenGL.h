#pragma once
// Offscreen OpenGL for tests: a Mesa context without any display, its render device and an
// initialised render state sized to the buffer. A GL test is then a few lines:
//
//   class MyTest : public OffscreenGLTest {};
//   TEST_F(MyTest, Red) {
//     gl().SetBackgroundColor(RGBAColor(1, 0, 0, 1));
//     gl().Clear();
//     EXPECT_EQ(ReadPixel(3, 3), (Rgba{255, 0, 0, 255}));
//   }
//
// Link the test with orvane_render. Needs EGL with the Mesa surfaceless platform (llvmpipe);
// set EGL_PLATFORM=surfaceless in environments that have a display as well.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "render/GOpenglDeviceOffscreen.h"
#include "render/GglRenderState.h"

using Rgba = std::array<uint8_t, 4>;

class OffscreenGL {
public:
    explicit OffscreenGL(int width = 64, int height = 64) : device(width, height)
    {
        if (!device.Init())
            return;
        state = static_cast<GglRenderState*>(device.GetRenderState());
        if (!state || !state->Init())
            return;
        state->SetSize(width, height);
        ok = true;
    }

    // One pixel of the colour buffer being drawn (rows count from the bottom).
    Rgba ReadPixel(int x, int y)
    {
        Rgba px {0, 0, 0, 0};
        state->glReadBuffer(GL_BACK);
        state->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        state->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    bool ok = false;
    GOpenglDeviceOffscreen device;
    GglRenderState* state = nullptr;
};

// A fixture with a fresh offscreen context per test; the test fails when none can be made.
class OffscreenGLTest : public ::testing::Test {
protected:
    virtual int Width() const { return 64; }
    virtual int Height() const { return 64; }

    void SetUp() override
    {
        offscreen = std::make_unique<OffscreenGL>(Width(), Height());
        ASSERT_TRUE(offscreen->ok) << "no offscreen OpenGL context (EGL surfaceless with Mesa)";
    }

    GglRenderState& gl() { return *offscreen->state; }
    GOpenglDeviceOffscreen& device() { return offscreen->device; }
    Rgba ReadPixel(int x, int y) { return offscreen->ReadPixel(x, y); }

    std::unique_ptr<OffscreenGL> offscreen;
};
