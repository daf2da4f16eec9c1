// Texture nodes drawn through the player into a 64 x 64 offscreen frame: PixelTexture pixels
// and refused formats, ImageTexture loading with url fall-through, failure, sharing, streams, a
// loopback HTTP server and the per-frame limit of texture definitions; cube maps, volumes, LOD
// and mipmap-LOD textures, tiled textures and text with a font texture.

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
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <utime.h>

#include "app/GHostWindow.h"
#include "geometry/GShell.h"
#include "geometry/GSubMesh.h"
#include "media/ImageFixtures.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/texture/SnImageTexture.h"
#include "nodes/texture/SnImageTextureLOD.h"
#include "nodes/texture/SnImageTextureMipmapLOD.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GOpenglDeviceOffscreen.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglTexture.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/UrlLocalNames.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnSFNode.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"
#include "support/WarningLog.h"

namespace {

constexpr int kSize = 64;
using Rgba = std::array<uint8_t, 4>;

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
    const fixtures::Bytes png = fixtures::PlainPng(4, 4, 255, 0, 0);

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
        player = NewHeldPlayer(&host);
        player->SetRenderDeviceFactory([]() { return new GOpenglDeviceOffscreen(kSize, kSize); });
        rect.right = rect.bottom = kSize;
        ASSERT_EQ(0, player->Initialize(GHostWindow(), &rect, nullptr));
        gl = static_cast<GglRenderState*>(player->renderState);
        dir = std::make_unique<fixtures::TempDir>();
        dir->Write("red.png", fixtures::PlainPng(4, 4, 255, 0, 0));
        dir->Write("blue.png", fixtures::PlainPng(4, 4, 0, 0, 255));
    }
    void TearDown() override { EndHeldPlayer(player); }

    void Load(const std::string& text)
    {
        const std::string path = dir->Write("world.wrl", "#VRML V2.0 utf8\n" + text);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }

    // Draws frames until no load is running or waiting (the workers get the time between).
    int Settle()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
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

// A face set drawn without a texture holds no texture coordinates, on its shell or on the pieces
// drawn for it; once its appearance gains a texture it is drawn with the default coordinates of
// its bounding box: the picture of the same world textured from the start.
TEST_F(TextureDraw, DefaultCoordinatesAreMadeWhenATextureArrives)
{
    auto world = [](const char* texture) {
        return std::string(
                   "Viewpoint { position 0 0 3.41421 }\n"
                   "Transform { translation 100 0 0 children Shape { appearance Appearance {\n"
                   "  texture DEF P PixelTexture { image 2 2 3 0xFF0000 0x00FF00 0x0000FF "
                   "0xFFFF00 } } geometry Box { } } }\n"
                   "Shape { appearance DEF A Appearance { ") +
            texture +
            " }\n  geometry DEF G IndexedFaceSet { coord Coordinate { point [ -1 -1 0, 0 -1 0,\n"
            "    1 -1 0, -1 0 0, 0 0 0, 1 0 0, -1 1 0, 0 1 0, 1 1 0 ] }\n"
            "    coordIndex [ 0 1 4 3 -1, 1 2 5 4 -1, 3 4 7 6 -1, 4 5 8 7 -1 ] } }\n";
    };
    auto frame = [&] {
        std::vector<unsigned char> pixels(kSize * kSize * 4);
        gl->glReadBuffer(GL_BACK);
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl->glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    auto coordinateCounts = [&] {
        std::vector<int> counts;
        SnNode* node = player->getWorld()->getNode(GName("G"));
        GShell* shell = node ? static_cast<SnGeometryNode*>(node)->getShell() : nullptr;
        if (shell) {
            counts.push_back(shell->vp[0].getLength());
            for (GSubMesh* piece = shell->subMeshes.get(); piece; piece = piece->next.get())
                counts.push_back(piece->shell->vp[0].getLength());
        }
        return counts;
    };

    Load(world("texture USE P"));
    Settle();
    const std::vector<unsigned char> textured = frame();

    Load(world(""));
    Settle();
    std::vector<int> counts = coordinateCounts();
    ASSERT_GT(counts.size(), 1u);  // the shell and its pieces
    for (int count : counts)
        EXPECT_EQ(count, 0);
    EXPECT_TRUE(Near(Pixel(16, 16), 255, 255, 255)) << Show(Pixel(16, 16));
    EXPECT_TRUE(frame() != textured);

    SnScene* scene = player->getWorld();
    SnNode* appearance = scene->getNode(GName("A"));
    SnSFNode texture(scene->getNode(GName("P")));
    SnNode::sendEventIn(&texture, appearance,
                        short(appearance->getFieldData()->getFieldIndex("texture")));
    Settle();
    EXPECT_TRUE(frame() == textured);
    counts = coordinateCounts();
    ASSERT_GT(counts.size(), 1u);
    EXPECT_EQ(counts[0], 9);
    for (int count : counts)
        EXPECT_GT(count, 0);
    GShell* shell = static_cast<SnGeometryNode*>(scene->getNode(GName("G")))->getShell();
    EXPECT_EQ(shell->vp[0][5], Point3<float>(1, 0.5f, 0));
    EXPECT_EQ(shell->vp[0][8], Point3<float>(1, 1, 0));
}

// A format whose pixel size is not the picture's component count would make the upload read
// past (or short of) the field's pixels: it is refused and the picture keeps its own format.
TEST_F(TextureDraw, PixelTextureFormatOfAnotherPixelSizeIsRefused)
{
    struct Case {
        const char* image;
        const char* format;
        int r, g, b;
    };
    const Case cases[] = {
        {"2 2 3 0xFF0000 0xFF0000 0xFF0000 0xFF0000", "format=RGBA", 255, 0, 0},
        {"2 2 3 0x00FF00 0x00FF00 0x00FF00 0x00FF00", "format=A8R8G8B8", 0, 255, 0},
        {"2 2 3 0x0000FF 0x0000FF 0x0000FF 0x0000FF", "format=A", 0, 0, 255},
        {"2 2 4 0xFFFF00FF 0xFFFF00FF 0xFFFF00FF 0xFFFF00FF", "format=RGB", 255, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " on " + c.image);
        WarningLog log;
        Load(Quad(std::string("PixelTexture { image ") + c.image + " parameter \"" + c.format +
                  "\" }"));
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), c.r, c.g, c.b)) << Show(Pixel(32, 32));
        if (std::string(c.format) != "format=RGB") {
            EXPECT_TRUE(log.said("bytes per pixel")) << log.all();
        }
    }
    // A 64 x 64 RGB picture asking for RGBA: the upload would read a third past its pixels.
    std::string large = "64 64 3";
    for (int i = 0; i < 64 * 64; ++i)
        large += " 0xFF00FF";
    WarningLog log;
    Load(Quad("PixelTexture { image " + large + " parameter \"format=RGBA\" }"));
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 255)) << Show(Pixel(32, 32));
    EXPECT_TRUE(log.said("bytes per pixel")) << log.all();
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

// A long url list whose last entry is the good one: the missing local files before it are passed
// over in one step (the first frame already asks for the first download) and only the downloads
// go to the workers, one by one, so the picture shows after a few worker round trips, not one per
// entry; every failure is summed up in one warning.
TEST_F(TextureDraw, ALongUrlListCostsOneWarningAndAFewFrames)
{
    ImageServer server;
    for (const int entries : {1000, 10000}) {
        SCOPED_TRACE(entries);
        std::string list;
        for (int i = 0; i + 4 < entries; ++i)
            list += " \"missing" + std::to_string(i) + ".png\"";
        for (int i = 0; i < 3; ++i)
            list += " \"" + server.Url("/gone" + std::to_string(i) + ".png") + "\"";
        list += " \"red.png\"";
        MessageLog log;
        const int requests = server.requests.load();
        Load(Quad("DEF T ImageTexture { url [" + list + " ] }"));
        player->OnIdle();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        ASSERT_NE(nullptr, Texture("T"));
        EXPECT_EQ(entries - 4, Texture("T")->getFileRef().urlIndex);
        Settle();
        EXPECT_EQ(3, server.requests.load() - requests);
        EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
        ASSERT_NE(nullptr, Texture("T"));
        EXPECT_TRUE(Texture("T")->isLoaded.getValue());
        EXPECT_EQ(entries - 1, Texture("T")->getFileRef().urlIndex);
        ASSERT_EQ(1u, log.warnings.size()) << log.all();
        EXPECT_NE(std::string::npos,
                  log.warnings[0].find(std::to_string(entries - 1) + " url entries not used"))
            << log.warnings[0];
    }
}

// data: entries that are no pictures are passed over in the first frame's step, without a worker,
// as missing files are: one warning sums them up; the last entry's own failure is said as it
// comes.
TEST_F(TextureDraw, DataEntriesThatAreNoPicturesCostOneWarningAndNoWorker)
{
    constexpr int kEntries = 2500;
    std::string list;
    for (int i = 0; i < kEntries; ++i)
        list += " \"data:,not a picture " + std::to_string(i) + "\"";
    const std::string summary = "ImageTexture: 2500 url entries not used; the first: \"data:,not a "
                                "picture 0\": not a picture of a format read here\n";
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable ? "a picture at the end" : "none usable");
        MessageLog log;
        Load(Quad("DEF T ImageTexture { url [" + list +
                  (usable ? " \"red.png\"" : " \"data:,nor this\"") + " ] }"));
        player->OnIdle();
        player->DrawScene(rect, GPlayer::kDrawNoSwap);
        ASSERT_NE(nullptr, Texture("T"));
        EXPECT_EQ(kEntries, Texture("T")->getFileRef().urlIndex);
        const int finished = player->GetResourceManager()->finishedCount.load();
        Settle();
        EXPECT_LE(player->GetResourceManager()->finishedCount.load() - finished, 1);
        ASSERT_NE(nullptr, Texture("T"));
        EXPECT_EQ(usable, Texture("T")->isLoaded.getValue());
        if (usable) {
            EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
            EXPECT_EQ(std::vector<std::string> {summary}, log.warnings) << log.all();
        } else {
            // The last entry's own failure, then the summary once the list settled.
            ASSERT_EQ(2u, log.warnings.size()) << log.all();
            EXPECT_EQ("Missing or bad image file \"data:,nor this\" (0)\n", log.warnings[0]);
            EXPECT_EQ(summary, log.warnings[1]);
        }
    }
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
        dir->Write(name, fixtures::PlainPng(2, 2, uint8_t(20 * i), 0, 0));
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

// A copy in the cache older than the "lastModified" word of "parameter" is fetched again when
// the drawing sets the request up (here after a change of url, which nothing prefetches); a copy
// at least as new stands for the URL.
TEST_F(TextureDraw, DrawnRequestFetchesACachedCopyOlderThanLastModified)
{
    const std::string cache = dir->Path() + "/cache/";
    std::filesystem::create_directory(cache);
    struct CacheFolder {
        explicit CacheFolder(const std::string& folder) { GFile::cacheDirectory = folder.c_str(); }
        ~CacheFolder() { GFile::cacheDirectory = saved; }
        GString saved = GFile::cacheDirectory;
    } cacheFolder(cache);
    ImageServer server;
    const struct {
        const char* path;
        std::time_t copyTime;
        int requests;
        Rgba seen;
    } cases[] = {
        {"/red.png", 978307200, 1, Rgba {255, 0, 0, 255}},     // copy of 2001: fetched
        {"/fresh.png", 1893456000, 0, Rgba {0, 255, 0, 255}},  // copy of 2030: used
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string url = server.Url(c.path);
        GString name;
        UrlGetLocalFileName_FromUrl(url.c_str(), name);
        ASSERT_FALSE(name.isEmpty());
        const std::string copy = cache + name.getString();
        std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
        {
            std::ofstream out(copy, std::ios::binary);
            const fixtures::Bytes green = fixtures::PlainPng(4, 4, 0, 255, 0);
            out.write(reinterpret_cast<const char*>(green.data()), std::streamsize(green.size()));
        }
        const utimbuf times {c.copyTime, c.copyTime};
        ASSERT_EQ(0, utime(copy.c_str(), &times));

        const int before = server.requests.load();
        Load(Quad("DEF T ImageTexture { url \"blue.png\" "
                  "parameter \"lastModified=2020-01-01T00:00:00Z\" }"));
        Settle();
        ASSERT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 10)) << Show(Pixel(32, 32));
        Texture("T")->getField("url")->set(("\"" + url + "\"").c_str());
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), c.seen[0], c.seen[1], c.seen[2], 10))
            << Show(Pixel(32, 32));
        EXPECT_EQ(c.requests, server.requests.load() - before);
    }
}

namespace {

// Six one-pixel faces, each its own colour.
std::string CubeFaces(const char* rightFace = "right PixelTexture { image 1 1 3 0xFF0000 }")
{
    return std::string("ComposedCubeMapTexture { ") + rightFace +
        " left PixelTexture { image 1 1 3 0x00FF00 }"
        " top PixelTexture { image 1 1 3 0x0000FF }"
        " bottom PixelTexture { image 1 1 3 0xFFFF00 }"
        " back PixelTexture { image 1 1 3 0xFF00FF }"
        " front PixelTexture { image 1 1 3 0x00FFFF } }";
}

// A face-on quad whose material is a flat grey, textured by texture.
std::string Grey(const std::string& texture)
{
    return "Viewpoint { position 0 0 3.41421 }\n"
           "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 "
           "emissiveColor 0.5 0.5 0.5 } texture " +
        texture + " } geometry Box { size 2 2 2 } }\n";
}

}  // namespace

// The sphere mirrors the cube around it: the middle sees what is behind the viewer (+z), the
// right side the +x face, the top the +y face. Unlit, the shell still sends the normals that
// the reflection needs.
TEST_F(TextureDraw, CubeMapOnASphereShowsEachFaceInItsDirection)
{
    WarningLog log;
    Load("Viewpoint { position 0 0 3.41421 }\n"
         "Shape { appearance Appearance { texture " +
         CubeFaces() + " } geometry Sphere { } }\n");
    Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 255)) << Show(Pixel(32, 32));
    EXPECT_TRUE(Near(Pixel(51, 32), 255, 0, 0)) << Show(Pixel(51, 32));
    EXPECT_TRUE(Near(Pixel(13, 32), 0, 255, 0)) << Show(Pixel(13, 32));
    EXPECT_TRUE(Near(Pixel(32, 51), 0, 0, 255)) << Show(Pixel(32, 51));
    EXPECT_TRUE(Near(Pixel(32, 13), 255, 255, 0)) << Show(Pixel(32, 13));
    EXPECT_TRUE(log.warnings.empty()) << log.all();
}

// A cube map that cannot be built is reported once and the shape is drawn untextured in its
// material's colour.
TEST_F(TextureDraw, BadCubeMapsAreReportedAndDrawUntextured)
{
    struct Case {
        const char* rightFace;
        const char* said;
    };
    const Case cases[] = {
        {"", "the right face is missing"},
        {"right ImageTexture { url \"red.png\" }", "the right face is missing"},
        {"right PixelTexture { image 2 2 3 0xFF0000 0xFF0000 0xFF0000 0xFF0000 }",
         "but the right face is 2 x 2"},
        {"right PixelTexture { image 2 1 3 0xFF0000 0xFF0000 }", "not square"},
        {"right PixelTexture { }", "the right face has no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightFace);
        WarningLog log;
        Load(Grey(CubeFaces(c.rightFace)));
        Settle();
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), 128, 128, 128, 20)) << Show(Pixel(32, 32));
        EXPECT_TRUE(log.said(c.said)) << log.all();
        int reports = 0;
        for (const std::string& w : log.warnings)
            reports += w.find("ComposedCubeMapTexture") != std::string::npos;
        EXPECT_EQ(1, reports) << log.all();
    }
}

// Two slices, red below blue: r = 0.25 samples the first, r = 0.75 the second.
TEST_F(TextureDraw, Texture3DSampledAtTwoDepthsGivesEachSlice)
{
    const struct {
        const char* depth;
        int r, g, b;
    } cases[] = {{"0.25", 255, 0, 0}, {"0.75", 0, 0, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        for (const char* texture : {"PixelTexture3D { image [3 1 1 2 0xFF0000 0x0000FF] }",
                                    "ComposedTexture3D { texture [PixelTexture { image 1 1 3 "
                                    "0xFF0000 } PixelTexture { image 1 1 3 0x0000FF }] }"}) {
            SCOPED_TRACE(texture);
            Load("Viewpoint { position 0 0 3.41421 }\n"
                 "Shape { appearance Appearance { texture " +
                 std::string(texture) + " textureTransform TextureTransform3D { translation 0 0 " +
                 c.depth + " } } geometry Box { size 2 2 2 } }\n");
            Settle();
            EXPECT_TRUE(Near(Pixel(32, 32), c.r, c.g, c.b)) << Show(Pixel(32, 32));
        }
    }
}

TEST_F(TextureDraw, BadVolumesAreReportedAndDrawUntextured)
{
    const struct {
        const char* texture;
        const char* said;
    } cases[] = {
        {"PixelTexture3D { image [3 1 1 3 0xFF0000 0x0000FF] }", "depth 3 does not match"},
        {"PixelTexture3D { image [5 1 1 1 0xFF0000] }", "5 components"},
        {"PixelTexture3D { image [3 100000 100000 100000 1] }", "too large"},
        {"PixelTexture3D { image [3 1 1] }", "needs components"},
        {"ComposedTexture3D { texture [PixelTexture { image 1 1 3 0xFF0000 } PixelTexture { "
         "image 2 1 3 0x0000FF 0x0000FF }] }",
         "slice 1 is 2 x 1"},
        {"ComposedTexture3D { }", "no slices"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        WarningLog log;
        Load(Grey(c.texture));
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), 128, 128, 128, 20)) << Show(Pixel(32, 32));
        EXPECT_TRUE(log.said(c.said)) << log.all();
    }
}

// The cube map and volume nodes that name pictures by URL, and the generated cube map, bind
// nothing: the shape is drawn in its material and no URL is ever asked for.
TEST_F(TextureDraw, CubeMapsAndVolumesByUrlBindNothingAndRequestNothing)
{
    ImageServer server;
    const std::string url = server.Url("/red.png");
    for (const std::string& texture :
         {"ImageCubeMapTexture { url \"" + url + "\" }", "ImageTexture3D { url \"" + url + "\" }",
          std::string("GeneratedCubeMapTexture { }")}) {
        SCOPED_TRACE(texture);
        WarningLog log;
        Load(Grey(texture));
        Settle();
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), 128, 128, 128, 20)) << Show(Pixel(32, 32));
        EXPECT_TRUE(log.warnings.empty()) << log.all();
    }
    EXPECT_EQ(0, server.requests.load());
}

// Level 0 (red) from afar; coming within 5 units asks for level 1 (blue); going back jumps to
// level 0 again.
TEST_F(TextureDraw, MipmapLodTextureSwitchesImagesWithDistance)
{
    Load("DEF V Viewpoint { position 0 0 20 }\n"
         "Shape { appearance Appearance { texture DEF T ImageTextureMipmapLOD { url [\"red.png\" "
         "\"blue.png\"] range [5] } } geometry Box { size 2 2 2 } }\n");
    auto settle = [&]() {
        for (int i = 0; i < 4; ++i)
            Settle();
    };
    auto* viewpoint = player->getWorld()->getNode(GName("V"));
    ASSERT_NE(nullptr, viewpoint);
    auto move = [&](const char* position) {
        SnField* field = viewpoint->getField("position");
        ASSERT_NE(nullptr, field);
        field->set(position);
    };
    settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    move("0 0 3.41421");
    settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 10)) << Show(Pixel(32, 32));
    move("0 0 20");
    settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
}

// A finer level that cannot load leaves the texture on the level it shows: no other entry is
// tried in its place. A first level that cannot load gives up rather than trying the next.
TEST_F(TextureDraw, MipmapLodFailedLevelsStayFailed)
{
    auto settle = [&]() {
        for (int i = 0; i < 4; ++i)
            Settle();
    };
    {
        SCOPED_TRACE("level 1 missing");
        Load("DEF V Viewpoint { position 0 0 20 }\n"
             "Shape { appearance Appearance { texture DEF T ImageTextureMipmapLOD { url "
             "[\"red.png\" \"missing.png\" \"blue.png\"] range [5] } } geometry Box { size 2 "
             "2 2 } }\n");
        settle();
        EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
        SnNode* viewpoint = player->getWorld()->getNode(GName("V"));
        ASSERT_NE(nullptr, viewpoint);
        viewpoint->getField("position")->set("0 0 3.41421");
        settle();
        settle();
        auto* texture = dynamic_cast<SnImageTextureMipmapLOD*>(Texture("T"));
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
        EXPECT_EQ(1, texture->getFileRef().urlIndex);
        EXPECT_EQ(1, texture->getRequestedLevel());
        EXPECT_EQ(0, texture->getLoadedLevel());
        EXPECT_TRUE(texture->getLoadState() == kFileFailed ||
                    texture->getLoadState() == kFileUnusable)
            << texture->getLoadState();
    }
    {
        SCOPED_TRACE("level 0 missing");
        Load(Quad("DEF T ImageTextureMipmapLOD { url [\"missing.png\" \"blue.png\"] }"));
        settle();
        auto* texture = dynamic_cast<SnImageTextureMipmapLOD*>(Texture("T"));
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(kFileGivenUp, texture->getLoadState());
        EXPECT_EQ(0, texture->getFileRef().urlIndex);
        EXPECT_FALSE(Near(Pixel(32, 32), 0, 0, 255, 60)) << Show(Pixel(32, 32));
    }
}

// Every level is made as a managed texture with forced mipmaps and without automatic ones,
// whatever its picture.
TEST_F(TextureDraw, MipmapLodLevelsAreMadeWithTheirOwnOptions)
{
    Load(Quad("DEF T ImageTextureMipmapLOD { url \"red.png\" }"));
    Settle();
    Settle();
    auto* texture = dynamic_cast<SnImageTextureMipmapLOD*>(Texture("T"));
    ASSERT_NE(nullptr, texture);
    auto* object = dynamic_cast<GglRenderState::GglTexture*>(texture->getTexture());
    ASSERT_NE(nullptr, object);
    const int bits =
        SnTexture::optionManaged | SnTexture::optionForceMipmap | SnTexture::optionNoAutoMipmap;
    EXPECT_EQ(bits, object->loadFlags & bits);
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
}

// A tiled texture is clamped: coordinates beyond 1 repeat its edge, not the picture.
TEST_F(TextureDraw, TiledTextureIsClampedAtItsEdges)
{
    dir->Write("halves.png", [] {
        fixtures::PngSpec spec;
        spec.width = 2;
        spec.height = 1;
        spec.colorType = 2;
        spec.rows = {255, 0, 0, 0, 0, 255};
        return fixtures::Png(spec);
    }());
    Load("Viewpoint { position 0 0 3.41421 }\n"
         "Shape { appearance Appearance { texture TiledImageTexture { url \"halves.png\" } "
         "textureTransform TextureTransform { scale 2 1 } } geometry Box { size 2 2 2 } }\n");
    Settle();
    // s runs 0 to 2 across the face: the right half lies beyond the picture and shows its edge.
    EXPECT_TRUE(Near(Pixel(6, 32), 255, 0, 0, 30)) << Show(Pixel(6, 32));
    EXPECT_TRUE(Near(Pixel(58, 32), 0, 0, 255, 30)) << Show(Pixel(58, 32));
    EXPECT_TRUE(Near(Pixel(40, 32), 0, 0, 255, 30)) << Show(Pixel(40, 32));
}

// A tile size with an empty side and LOD thresholds that do not decrease are reported once;
// the picture still draws (as one texture, or by the thresholds as read).
TEST_F(TextureDraw, EmptyTileSidesAndRisingLodRangesAreReportedAndStillDraw)
{
    const struct {
        const char* texture;
        const char* said;  // null: nothing to report
    } cases[] = {
        {"TiledImageTexture { url \"red.png\" maxTileSize 0 256 }",
         "maxTileSize 0 256 has a side of zero or less"},
        {"TiledImageTexture { url \"red.png\" maxTileSize 128 -1 }",
         "maxTileSize 128 -1 has a side of zero or less"},
        {"TiledImageTexture { url \"red.png\" }", nullptr},
        {"TiledImageTexture { url \"red.png\" maxTileSize 256 256 }", nullptr},
        {"ImageTextureMipmapLOD { url \"red.png\" range [10 50 100] }",
         "range [10, 50, 100] does not decrease (entry 0 is 10, entry 1 is 50)"},
        {"ImageTextureMipmapLOD { url \"red.png\" range [100 100] }", "does not decrease"},
        {"ImageTextureMipmapLOD { url \"red.png\" range [100 50 10] }", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texture);
        WarningLog log;
        Load(Quad(c.texture));
        Settle();
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
        int reports = 0;
        for (const std::string& w : log.warnings)
            reports += w.find(c.said ? c.said : "Texture") != std::string::npos;
        EXPECT_EQ(c.said ? 1 : 0, reports) << log.all();
    }
}

// Text with a FontTexture in its appearance draws its characters (untextured: no glyph texture
// is made) on the black background.
TEST_F(TextureDraw, TextWithAFontTextureDraws)
{
    Load("Viewpoint { position 0 0 3.41421 }\n"
         "Shape { appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 1 "
         "1 0 } texture FontTexture { } } geometry Text { string \"MMMM\" fontStyle FontStyle { "
         "family \"TEXTURE\" size 2 justify \"MIDDLE\" } } }\n");
    Settle();
    int lit = 0;
    for (int y = 0; y < kSize; y += 2)
        for (int x = 0; x < kSize; x += 2)
            lit += Pixel(x, y)[0] > 100;
    EXPECT_GT(lit, 20);
}

// With "stream" a PNG or JPEG is decoded from the file's stream on the worker; a PPM is left
// to the drawing thread, which reads the local file. Each draws its colour.
TEST_F(TextureDraw, StreamedImagesDrawWhateverTheirDecoder)
{
    std::vector<uint8_t> green(4 * 4 * 3);
    for (size_t i = 0; i < green.size(); i += 3)
        green[i + 1] = 255;
    dir->Write("green.ppm", fixtures::Ppm(4, 4, green));
    dir->Write("green.jpg", fixtures::Jpeg(4, 4, 3, green));
    const struct {
        const char* file;
        int r, g, b;
    } cases[] = {{"red.png", 255, 0, 0}, {"green.ppm", 0, 255, 0}, {"green.jpg", 0, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        WarningLog log;
        Load(Quad(std::string("DEF T ImageTexture { url \"") + c.file +
                  "\" parameter \"stream\" }"));
        Settle();
        Settle();
        EXPECT_TRUE(Near(Pixel(32, 32), c.r, c.g, c.b, 30)) << Show(Pixel(32, 32)) << log.all();
        ASSERT_NE(nullptr, Texture("T"));
        EXPECT_TRUE(Texture("T")->isLoaded.getValue());
    }
}

// The thumbnail is drawn while it is shown and the full picture is not requested; once the
// world asks for the full picture it loads and reports its size.
TEST_F(TextureDraw, LodTextureShowsItsThumbnailUntilTheFullPictureIsWanted)
{
    Load(Quad("DEF T ImageTextureLOD { url \"blue.png\" thumbTexture PixelTexture { image 1 1 3 "
              "0xFF0000 } }"));
    Settle();
    auto* lod = dynamic_cast<SnImageTextureLOD*>(Texture("T"));
    ASSERT_NE(nullptr, lod);
    EXPECT_TRUE(Near(Pixel(32, 32), 255, 0, 0, 10)) << Show(Pixel(32, 32));
    EXPECT_FALSE(lod->isLoaded.getValue());
    EXPECT_EQ(kFileSetUp, lod->getLoadState());

    lod->showThumb.setValue(false);
    for (int i = 0; i < 3; ++i)
        Settle();
    EXPECT_TRUE(Near(Pixel(32, 32), 0, 0, 255, 10)) << Show(Pixel(32, 32));
    EXPECT_TRUE(lod->isLoaded.getValue());
    EXPECT_EQ(Point2d<float>(4, 4), lod->size.getValue());
    EXPECT_FLOAT_EQ(1.0f, lod->aspect.getValue());
}
