// The player's answers to the render device's events (a device that loses its objects and is
// restored draws the same picture again, in every render method) and its sound device.

#include "player/GPlayer.h"

#include "player/ISoundDevice.h"

#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GglRenderState.h"
#include "support/OffscreenPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A box with a four-colour picture on it, so a texture that is not defined again shows.
constexpr const char* kPictureBox =
    "#VRML V2.0 utf8\n"
    "Shape { appearance Appearance { material Material { }\n"
    "  texture PixelTexture { image 2 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFF00 } }\n"
    "  geometry Box { size 1.4 1.4 1.4 } }\n";

class GPlayerDeviceEvents : public OffscreenPlayerTest {
protected:
    std::vector<unsigned char> Frame()
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    std::vector<unsigned char> Draw()
    {
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        return Frame();
    }
    // What a lost context does behind the render state's back: its texture objects are gone.
    void DropTextureObjects()
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        for (GLuint name = 1; name < 256; ++name)
            if (gl->glIsTexture(name))
                gl->glDeleteTextures(1, &name);
    }
};

class RecordingSoundDevice : public ISoundDevice {
public:
    explicit RecordingSoundDevice(std::vector<std::string>& log) : log(log) { }
    void Release() override { log.push_back("Release"); }
    void Shutdown() override { log.push_back("Shutdown"); }
    void Commit() override { }
    ISoundEmitter* CreateEmitter(GFileFormat) override { return nullptr; }
    std::vector<std::string>& log;
};

}  // namespace

TEST(GPlayerSound, ADeviceLetGoForGoodIsShutDownFirst)
{
    std::vector<std::string> log;
    RecordingSoundDevice device(log);
    GPlayer player;

    // A start still pending drops a device without shutting it down.
    player.soundDevice = &device;
    ASSERT_TRUE(player.soundInitPending);
    EXPECT_EQ(0, player.InitializeSound());
    EXPECT_EQ(std::vector<std::string> {"Release"}, log);
    EXPECT_EQ(nullptr, player.soundDevice);
    EXPECT_FALSE(player.soundInitPending);

    // Sound switched off and shut-down both stop the device before releasing it.
    log.clear();
    player.soundDevice = &device;
    EXPECT_FALSE(player.SetUseSound(false));
    EXPECT_EQ((std::vector<std::string> {"Shutdown", "Release"}), log);
    EXPECT_EQ(nullptr, player.GetSoundDevice());
    log.clear();
    player.soundDevice = &device;
    player.Term();
    EXPECT_EQ((std::vector<std::string> {"Shutdown", "Release"}), log);
    EXPECT_EQ(nullptr, player.soundDevice);
}

TEST_F(GPlayerDeviceEvents, ALostAndRestoredDeviceDrawsTheSamePicture)
{
    struct Case {
        const char* renderMode;
        int stereoMode;
    } cases[] = {{"Gouraud", 0}, {"HiddenLine", 0}, {"Gouraud", 5}};
    for (const Case& c : cases) {
        Load(kPictureBox);
        ASSERT_FALSE(HasFatalFailure());
        player->SetRenderMode(c.renderMode);
        ASSERT_TRUE(player->SetStereoMode(c.stereoMode));
        Draw();
        const std::vector<unsigned char> before = Draw();
        bool drawn = false;
        for (size_t i = 0; i < before.size(); ++i)
            drawn = drawn || (i % 4 != 3 && before[i] > 60);
        ASSERT_TRUE(drawn) << c.renderMode << " " << c.stereoMode;

        GRenderDevice* device = player->renderDevice;
        GRenderDeviceCallback& callback = *device->GetDeviceCallback();
        callback.OnDeviceLost(device);
        callback.OnDeviceDestroy(device);
        DropTextureObjects();
        callback.OnDeviceReset(device);
        callback.OnDeviceRestored(device);
        EXPECT_EQ(before, Draw()) << c.renderMode << " " << c.stereoMode;
        ASSERT_TRUE(player->SetStereoMode(0));
    }
}
