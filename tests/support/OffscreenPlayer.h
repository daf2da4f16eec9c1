#pragma once
// A player on a 64×64 offscreen device for tests that load a world from text and look at the
// frame it draws: the whole road of a frame (scene information, global lights, the render walk)
// runs as in the application.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/GHostWindow.h"
#include "player/GGlobalClock.h"
#include "player/GPlayer.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnDB.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"

class OffscreenPlayerTest : public ::testing::Test {
public:
    using Rgba = std::array<int, 4>;
    static constexpr int kSize = 64;

protected:
    void SetUp() override
    {
        player = NewHeldPlayer(&host);
        player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(kSize, kSize); });
        rect.right = rect.bottom = kSize;
        ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
        char folder[] = "/tmp/orvane-player-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(folder));
        dir = folder;
    }
    void TearDown() override
    {
        EndHeldPlayer(player);
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }

    // Writes the world text to a file and loads it, with the URL fragment when one is given.
    void Load(const char* text, const char* fragment = "")
    {
        const std::string path = dir + "/world.wrl";
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fputs(text, f);
        std::fclose(f);
        ASSERT_EQ(0, player->LoadUrl((path + fragment).c_str()));
    }

    // Loads the world text and draws `frames` frames on black, as the window does: the frames
    // after the first are culled.
    void Show(const char* text, int frames = 1)
    {
        Load(text);
        if (HasFatalFailure())
            return;
        player->renderState->SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        for (int i = 0; i < frames; ++i)
            DrawAsWindow();
    }

    // Draws a frame as the window does: every frame after the window's first is drawn with view
    // culling on.
    void DrawAsWindow()
    {
        ASSERT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
        player->world.firstFramePending = false;
    }

    Rgba Pixel(int x, int y)
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        unsigned char px[4] = {0, 0, 0, 0};
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }
    // The whole frame, read once, row by row from the bottom.
    std::vector<Rgba> FramePixels()
    {
        auto* gl = static_cast<GglRenderState*>(player->renderState);
        std::vector<unsigned char> px(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        std::vector<Rgba> out;
        out.reserve(kSize * kSize);
        for (size_t i = 0; i < px.size(); i += 4)
            out.push_back({px[i], px[i + 1], px[i + 2], px[i + 3]});
        return out;
    }
    // The pixels at the centres of the picture's 16 x 16 cells, row by row.
    std::vector<Rgba> CellPixels()
    {
        std::vector<Rgba> pixels;
        for (int y = 8; y < kSize; y += 16)
            for (int x = 8; x < kSize; x += 16)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // The frame as a PPM file under ORVANE_PICTURES, when that is set, to look at.
    void Keep(const char* name)
    {
        const char* folder = std::getenv("ORVANE_PICTURES");
        if (!folder)
            return;
        std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
        out << "P6 " << kSize << " " << kSize << " 255\n";
        for (int y = kSize - 1; y >= 0; --y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba p = Pixel(x, y);
                out.put(char(p[0])).put(char(p[1])).put(char(p[2]));
            }
    }
    static std::string Text(const Rgba& px)
    {
        return std::to_string(px[0]) + " " + std::to_string(px[1]) + " " + std::to_string(px[2]);
    }

    HostWindowDouble host;
    GPlayer* player = nullptr;
    tagRECT rect;
    std::string dir;
};

// A global clock the test moves by hand.
class ManualClock : public GGlobalClock {
public:
    double GetGlobalTime() override { return now; }
    double now = 1000;
};

// The offscreen player on a clock the test moves (clock.now), so frames step by known times.
class ManualClockPlayerTest : public OffscreenPlayerTest {
protected:
    void SetUp() override
    {
        OffscreenPlayerTest::SetUp();
        player->SetGlobalClock(&clock);
    }
    void TearDown() override
    {
        player->SetGlobalClock(nullptr);
        OffscreenPlayerTest::TearDown();
    }

    ManualClock clock;
};
