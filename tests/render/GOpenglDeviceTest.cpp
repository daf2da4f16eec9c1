#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "base/GReporter.h"
#include "base/GString.h"
#include "render/GOpenglDeviceGLX.h"
#include "render/PBuffer.h"
#include "support/OffscreenGL.h"

namespace {

class GOpenglDeviceTest : public OffscreenGLTest { };

TEST_F(GOpenglDeviceTest, DescriptionIsVendorRendererVersion)
{
    GStringT<char> text;
    text = "old text";
    EXPECT_EQ(device().GetDeviceDescription(text), 1);
    std::string expected = reinterpret_cast<const char*>(gl().glGetString(GL_VENDOR));
    expected += " - ";
    expected += reinterpret_cast<const char*>(gl().glGetString(GL_RENDERER));
    expected += " - ";
    expected += reinterpret_cast<const char*>(gl().glGetString(GL_VERSION));
    EXPECT_EQ(std::string(text.c_str()), expected);
}

TEST_F(GOpenglDeviceTest, CapabilitiesByNumber)
{
    EXPECT_EQ(device().GetCap(2), 1);
    EXPECT_EQ(device().GetCap(28), 0);
    EXPECT_EQ(device().GetCap(29), -1);
    EXPECT_EQ(device().GetCap(-1), -1);
    EXPECT_EQ(device().GetCap(30), 24);
    EXPECT_EQ(device().GetCap(31), 24);
    EXPECT_EQ(device().GetCap(32), 8);
    EXPECT_EQ(device().GetCap(33), 8);
    EXPECT_EQ(device().GetCap(36), 0);
    EXPECT_EQ(device().GetCap(37), gl().hasBlendEquation ? 1 : 0);
    EXPECT_EQ(device().GetZBits(), 24);
    EXPECT_EQ(device().IsHardwareDriver(), 1);
    EXPECT_EQ(device().GetDeviceType(), 2);
    EXPECT_EQ(device().CanRender(), 1);
}

TEST_F(GOpenglDeviceTest, ReleaseRenderStateKeepsItsOwn)
{
    EXPECT_EQ(device().ReleaseRenderState(&gl()), 1);
    EXPECT_EQ(device().ReleaseRenderState(nullptr), 1);
    EXPECT_EQ(device().GetRenderState(), &gl());
    device().ReleaseRenderState(new GglRenderState);  // another state is deleted (leak check)
}

// A frame's worth of driver buffers, freed at the end of a frame, stays in the heap for the next
// one instead of going back to the system and being faulted in again.
TEST_F(GOpenglDeviceTest, FreedFrameBuffersStayInTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps a heap of its own";
#endif
    GOpenglDevice::KeepFrameHeap();  // again: once per process, harmless
    constexpr size_t kFrameBuffers = 16u << 20;
    void* (*volatile allocate)(size_t) = std::malloc;
    auto* block = static_cast<unsigned char*>(allocate(kFrameBuffers));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kFrameBuffers);
    const size_t freeBefore = mallinfo2().fordblks;
    std::free(block);
    EXPECT_GE(mallinfo2().fordblks, freeBefore + kFrameBuffers);
}

TEST(GOpenglDeviceGLXTest, WithoutContextNothingIsAdopted)
{
    GOpenglDeviceGLX device;
    int w = 7, h = 9;
    EXPECT_EQ(device.GetBackBufferSize(w, h), -1);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 9);
    EXPECT_EQ(device.GetCap(28), 0);
    EXPECT_EQ(device.IsHardwareDriver(), 0);
    EXPECT_EQ(device.SaveBackBufferBMP("/tmp/x.bmp"), 0);
    EXPECT_EQ(device.SetDefaultFullscreenMode("800x600"), 0);
    EXPECT_EQ(device.SetDefaultPixelFormat(true, false, false, 24, 8, 0, false), 1);
    // No GLX context is current in a test: Init refuses rather than pretending.
    GReporter quiet;
    quiet.noErrors = true;
    device.SetReporter(&quiet);
    EXPECT_EQ(device.Init(), 0);
    EXPECT_EQ(device.GetContext(), nullptr);
    // The state is handed out once its table is loaded, with the device recorded.
    GRenderState* state = device.GetRenderState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetDevice(), &device);
}

TEST(PBufferTest, ShellOnly)
{
    PBuffer buffer(nullptr, 4, 4, 0);
    EXPECT_EQ(buffer.Init(nullptr, 8, 8, 1), 0);
    GOpenGLCalls calls {};
    EXPECT_EQ(buffer.Init(&calls, 8, 16, 3), 1);
    EXPECT_EQ(buffer.height, 16);
    EXPECT_EQ(buffer.MakeCurrent(), 1);
    EXPECT_EQ(buffer.CheckSurfaceLost(), 0);
}

}  // namespace
