// Texture nodes drawn through the player into a 64 x 64 offscreen frame: PixelTexture pixels,
// ImageTexture loading with url fall-through, failure, sharing, a loopback HTTP server and the
// per-frame limit of texture definitions.

#include <gtest/gtest.h>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/GHostWindow.h"
#include "media/ImageFixtures.h"
#include "nodes/texture/SnImageTexture.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnDB.h"
#include "support/HostWindowDouble.h"
#include "support/WarningLog.h"

namespace {

constexpr int kSize = 64;
using Rgba = std::array<uint8_t, 4>;

// A picture of one colour as PNG bytes.
fixtures::Bytes PlainPng(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    fixtures::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = 2;  // RGB
    for (int i = 0; i < w * h; ++i)
        spec.rows.insert(spec.rows.end(), {r, g, b});
    return fixtures::Png(spec);
}

// Serves /red.png; counts the requests.
class ImageServer {
public:
    ImageServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(*this), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    ~ImageServer() { server.stopAll(true); }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }
    std::atomic<int> requests {0};
    const fixtures::Bytes png = PlainPng(4, 4, 255, 0, 0);

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(ImageServer& s) : owner(s) { }
        void handleRequest(Poco::Net::HTTPServerRequest& request,
                           Poco::Net::HTTPServerResponse& response) override
        {
            ++owner.requests;
            response.setKeepAlive(false);
            if (request.getURI() == "/red.png") {
                response.setContentType("image/png");
                response.sendBuffer(owner.png.data(), owner.png.size());
            } else {
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
                response.sendBuffer("", 0);
            }
        }
        ImageServer& owner;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(ImageServer& s) : owner(s) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(owner);
        }
        ImageServer& owner;
    };
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

class TextureDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        player = new GPlayer;
        player->AddRef();
        player->SetHostWindow(&host);
        player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(kSize, kSize); });
        rect.right = rect.bottom = kSize;
        ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
        gl = static_cast<GglRenderState*>(player->renderState);
        dir = std::make_unique<fixtures::TempDir>();
        dir->Write("red.png", PlainPng(4, 4, 255, 0, 0));
        dir->Write("blue.png", PlainPng(4, 4, 0, 0, 255));
    }
    void TearDown() override
    {
        player->Term();
        player->SetHostWindow(nullptr);
        player->Release();
    }

    void Load(const std::string& text)
    {
        const std::string path = dir->Write("world.wrl", "#VRML V2.0 utf8\n" + text);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }

    // Draws frames until no load is running or waiting (the workers get the time between).
    int Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int frames = 0;
        do {
            player->OnIdle();
            player->DrawScene(rect, GPlayer::kDrawNoSwap);
            ++frames;
            if (player->pendingLoadsLastFrame > 0)
                std::this_thread::yield();
        } while (player->pendingLoadsLastFrame > 0 && std::chrono::steady_clock::now() < deadline);
        return frames;
    }

    Rgba Pixel(int x, int y)
    {
        unsigned char px[4] = {0, 0, 0, 0};
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return {px[0], px[1], px[2], px[3]};
    }

    SnImageTexture* Texture(const char* name)
    {
        SnNode* node = player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
        return dynamic_cast<SnImageTexture*>(node);
    }

    int TextureCount() const
    {
        int n = 0;
        for (GTexture* t = gl->GetTextures(); t; t = t->next)
            ++n;
        return n;
    }

    // A unit quad face-on, filling the view exactly: 45 degrees, 1 + 1/tan(22.5 degrees) away.
    static std::string Quad(const std::string& texture)
    {
        return "Viewpoint { position 0 0 3.41421 }\n"
               "Shape { appearance Appearance { texture " +
            texture + " } geometry Box { size 2 2 2 } }\n";
    }

    static bool Near(const Rgba& px, int r, int g, int b, int tolerance = 40)
    {
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
            std::abs(px[2] - b) <= tolerance;
    }

    HostWindowDouble host;
    GPlayer* player = nullptr;
    GglRenderState* gl = nullptr;
    tagRECT rect;
    std::unique_ptr<fixtures::TempDir> dir;
};

std::string Show(const Rgba& px)
{
    return std::to_string(px[0]) + " " + std::to_string(px[1]) + " " + std::to_string(px[2]);
}

}  // namespace

TEST_F(TextureDraw, PixelTextureCheckerShowsEachQuadrant)
{
    // Rows from the bottom: red, green; then blue, yellow.
    Load(Quad("PixelTexture { image 2 2 3 0xFF0000 0x00FF00 0x0000FF 0xFFFF00 }"));
    Settle();
    EXPECT_TRUE(Near(Pixel(16, 16), 255, 0, 0)) << Show(Pixel(16, 16));
    EXPECT_TRUE(Near(Pixel(48, 16), 0, 255, 0)) << Show(Pixel(48, 16));
    EXPECT_TRUE(Near(Pixel(16, 48), 0, 0, 255)) << Show(Pixel(16, 48));
    EXPECT_TRUE(Near(Pixel(48, 48), 255, 255, 0)) << Show(Pixel(48, 48));
}

TEST_F(TextureDraw, RedPngDrawsRed)
{
    Load(Quad("DEF T ImageTexture { url \"red.png\" }"));
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    ASSERT_NE(nullptr, Texture("T"));
    EXPECT_TRUE(Texture("T")->isLoaded.getValue());
    EXPECT_EQ(kFileProcessed, Texture("T")->getLoadState());
}

TEST_F(TextureDraw, MissingFirstUrlFallsThroughToTheSecondAndReportsLoadedOnce)
{
    // The toggle flips on every TRUE it receives: TRUE after one, FALSE after two.
    Load(Quad("DEF T ImageTexture { url [ \"missing.png\" \"red.png\" ] }") +
         "DEF C BooleanToggle { }\nROUTE T.isLoaded TO C.set_boolean\n");
    Settle();
    for (int i = 0; i < 3; ++i)
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    SnImageTexture* t = Texture("T");
    ASSERT_NE(nullptr, t);
    EXPECT_TRUE(t->isLoaded.getValue());
    EXPECT_EQ(1, t->getFileRef().urlIndex);
    SnNode* toggle = player->getWorld()->getNode(GName("C"));
    ASSERT_NE(nullptr, toggle);
    GString value;
    ASSERT_TRUE(toggle->getField("toggle") && toggle->getField("toggle")->get(value));
    EXPECT_STREQ("TRUE", value.c_str());
}

TEST_F(TextureDraw, AllUrlsMissingWarnsOnceAndIsNotRetried)
{
    WarningLog log;
    Load(Quad("DEF T ImageTexture { url [ \"missing.png\" \"gone.png\" ] }"));
    Settle();
    SnImageTexture* t = Texture("T");
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(kFileGivenUp, t->getLoadState());
    EXPECT_TRUE(t->isDefined());
    EXPECT_FALSE(t->isLoaded.getValue());
    for (int i = 0; i < 3; ++i)
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
    EXPECT_EQ(kFileGivenUp, t->getLoadState());
    int warnings = 0;
    for (const std::string& w : log.warnings)
        warnings += w.find("Missing or bad image file") != std::string::npos;
    EXPECT_EQ(1, warnings) << log.all();
}

TEST_F(TextureDraw, SameUrlAndOptionsShareOneTextureOtherOptionsMakeAnother)
{
    Load("Viewpoint { position 0 0 6 }\n"
         "Transform { translation -1.5 0 0 children Shape { appearance Appearance {"
         " texture DEF A ImageTexture { url \"red.png\" } } geometry Box { } } }\n"
         "Transform { translation 1.5 0 0 children Shape { appearance Appearance {"
         " texture DEF B ImageTexture { url \"red.png\" } } geometry Box { } } }\n");
    Settle();
    ASSERT_NE(nullptr, Texture("A"));
    ASSERT_NE(nullptr, Texture("B"));
    ASSERT_NE(nullptr, Texture("A")->getTexture());
    EXPECT_EQ(Texture("A")->getTexture(), Texture("B")->getTexture());
    EXPECT_EQ(1, TextureCount());

    Load("Viewpoint { position 0 0 6 }\n"
         "Transform { translation -1.5 0 0 children Shape { appearance Appearance {"
         " texture DEF A ImageTexture { url \"red.png\" } } geometry Box { } } }\n"
         "Transform { translation 1.5 0 0 children Shape { appearance Appearance {"
         " texture DEF B ImageTexture { url \"red.png\" parameter \"nomipmap\" } }"
         " geometry Box { } } }\n");
    Settle();
    ASSERT_NE(nullptr, Texture("A")->getTexture());
    ASSERT_NE(nullptr, Texture("B")->getTexture());
    EXPECT_NE(Texture("A")->getTexture(), Texture("B")->getTexture());
}

TEST_F(TextureDraw, ImageFromALoopbackServerLoadsInTheBackground)
{
    ImageServer server;
    Load(Quad("DEF T ImageTexture { url \"" + server.Url("/red.png") + "\" }"));
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    // The first frame only queued the request: the frame did not wait for the download.
    EXPECT_GT(player->pendingLoadsLastFrame, 0);
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    EXPECT_TRUE(Texture("T")->isLoaded.getValue());
    EXPECT_EQ(1, server.requests.load());
}

TEST_F(TextureDraw, TwelveTexturesWithALimitOfTenTakeTwoFrames)
{
    std::string text = "Viewpoint { position 0 0 30 }\n";
    for (int i = 0; i < 12; ++i) {
        const std::string name = "t" + std::to_string(i) + ".png";
        dir->Write(name, PlainPng(2, 2, uint8_t(20 * i), 0, 0));
        text += "Transform { translation " + std::to_string(2 * i - 11) +
            " 0 0 children Shape { appearance Appearance { texture DEF T" + std::to_string(i) +
            " ImageTexture { url \"" + name + "\" } } geometry Box { } } }\n";
    }
    Load(text);
    // Synchronous loads: every picture is read on the drawing thread, so the limit applies.
    auto frame = [&]() {
        GSnglRenderTraversal t;
        t.renderState = gl;
        t.player = player;
        t.loadingAllowed = false;
        t.InitializeAttributes();
        player->textureLoadLimit = 10;
        player->Traverse(t);
        const int defined = player->texturesDefined;
        player->ClearFrameCounts();
        return defined;
    };
    EXPECT_EQ(10, frame());
    EXPECT_EQ(2, frame());
    int loaded = 0;
    for (int i = 0; i < 12; ++i)
        loaded += Texture(("T" + std::to_string(i)).c_str())->isLoaded.getValue();
    EXPECT_EQ(12, loaded);
}

TEST_F(TextureDraw, AFailedDecodeNeverDeletesAUsersOwnFile)
{
    WarningLog log;
    const std::string bad = dir->Write("bad.png", "not a png at all");
    Load(Quad("DEF T ImageTexture { url \"bad.png\" }"));
    Settle();
    EXPECT_EQ(kFileGivenUp, Texture("T")->getLoadState());
    EXPECT_TRUE(std::filesystem::exists(bad));
}

TEST_F(TextureDraw, AFrameFinishesWhileAnotherThreadHoldsTheRequest)
{
    ImageServer server;
    Load(Quad("DEF T ImageTexture { url \"" + server.Url("/red.png") + "\" }"));
    player->DrawScene(rect, GPlayer::kDrawNoSwap);
    SnImageTexture* t = Texture("T");
    ASSERT_NE(nullptr, t);
    // Another thread holds the request's lock: the drawing thread only tries it and goes on.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread holder([&]() {
        std::lock_guard<std::recursive_mutex> request(t->getFileRef().mutex);
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&]() { return release; });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&]() { return held; });
    }
    const int before = t->getLoadState();
    EXPECT_EQ(1, player->DrawScene(rect, GPlayer::kDrawNoSwap));
    EXPECT_EQ(before, t->getLoadState());
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    Settle();
    EXPECT_TRUE(t->isLoaded.getValue());
}

TEST_F(TextureDraw, PrefetchStartsTheLoadAndUnloadingLoadsAgainWhenNextDrawn)
{
    Load(Quad("DEF T ImageTexture { url \"red.png\" }"));
    SnImageTexture* t = Texture("T");
    ASSERT_NE(nullptr, t);
    // The prefetch walk sets the request up before anything is drawn; the drawing defines it.
    player->PrefetchNodes();
    EXPECT_NE(kFileSetUp, t->getLoadState());
    EXPECT_FALSE(t->isDefined());
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    EXPECT_EQ(kFileProcessed, t->getLoadState());

    // Unloading drops the texture object and the request; the next frame loads it again.
    player->UnloadResources();
    EXPECT_EQ(nullptr, t->getTexture());
    EXPECT_FALSE(t->isLoaded.getValue());
    EXPECT_EQ(kFileSetUp, t->getLoadState());
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    EXPECT_TRUE(t->isLoaded.getValue());
    EXPECT_EQ(kFileProcessed, t->getLoadState());
}
