// A CullGroup above an EXTERNPROTO whose library is still downloading counts that load, so it
// measures its children again once the load may have changed them.

#include <gtest/gtest.h>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <unistd.h>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "nodes/grouping/SnCullGroup.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GCamera.h"
#include "render/GSnglRenderTraversal.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnExternProto.h"

namespace {

// Serves one library, but only once the test opens the gate; tells when a request arrived.
class GatedServer {
public:
    GatedServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(*this), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    ~GatedServer()
    {
        Open();
        server.stopAll(true);
    }
    std::string Url(const char* path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }
    // Waits until a request is held at the gate; false when none came.
    bool WaitForRequest()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(2), [this] { return held; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(GatedServer& owner) : owner(owner) { }
        void handleRequest(Poco::Net::HTTPServerRequest&,
                           Poco::Net::HTTPServerResponse& response) override
        {
            {
                std::unique_lock<std::mutex> lock(owner.mutex);
                owner.held = true;
                owner.changed.notify_all();
                owner.changed.wait(lock, [this] { return owner.open; });
            }
            static const std::string library = "#VRML V2.0 utf8\nPROTO Lamp [ ] { Group { } }\n";
            response.setKeepAlive(false);
            response.setContentType("model/vrml");
            response.sendBuffer(library.data(), library.size());
        }
        GatedServer& owner;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(GatedServer& owner) : owner(owner) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(owner);
        }
        GatedServer& owner;
    };

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool open = false;
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

class QuietReporter : public GReporter {
public:
    int Error1(const char*) override { return 0; }
    int Warning1(const char*) override { return 0; }
    int Status1(const char*) override { return 0; }
};

}  // namespace

TEST(ExternProtoCullGroup, ACullGroupAboveALoadingExternProtoMeasuresAgain)
{
    GatedServer server;
    SnDB::createFactories();
    QuietReporter reporter;
    auto* player = new GPlayer;
    player->AddRef();
    player->setHostReporter(&reporter);
    player->StartLoaderPool();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string path =
        (folder / ("orvane-cull-extern-" + std::to_string(::getpid()) + ".wrl")).string();
    auto* scene = new SnScene;
    scene->AddRef();
    scene->setBrowser(player);
    scene->SetUrl(path.c_str());
    scene->SetBaseUrl((folder.string() + "/").c_str());
    const std::string world = "#VRML V2.0 utf8\nEXTERNPROTO Lamp [ ] \"" + server.Url("/lib.wrl") +
        "#Lamp\"\n"
        "DEF C CullGroup { children [ DEF B Group { bboxSize 2 2 2 } Lamp { } ] }\n";
    {
        std::ofstream out(path, std::ios::binary);
        out << world;
    }
    ASSERT_EQ(0, ReadVrmlFile(path.c_str(), 0, nullptr, &reporter, scene, 0));
    std::filesystem::remove(path);
    auto* cull = static_cast<SnCullGroup*>(scene->getNode(GName("C")));
    auto* boxed = static_cast<SnGroup*>(scene->getNode(GName("B")));
    auto* proto = static_cast<SnExternProto*>(scene->getProtos().get1(0));
    ASSERT_TRUE(cull && boxed && proto);

    // A render walk whose view volume is the cube -1000..1000 and which loads prototypes.
    GCamera camera;
    GSnglRenderTraversal t;
    t.player = player;
    t.InitializeAttributes();
    t.loadModes[4] = 2;
    const float planes[6][4] = {{1, 0, 0, -1000},  {-1, 0, 0, -1000}, {0, 1, 0, -1000},
                                {0, -1, 0, -1000}, {0, 0, 1, -1000},  {0, 0, -1, -1000}};
    t.planes.Resize(6);
    for (int i = 0; i < 6; ++i)
        t.planes[i] = Plane3<float>(planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
    t.viewCulling = true;
    t.camera = &camera;
    t.physicalCamera = &camera;

    cull->Traverse(t);  // measures the box at the origin and queues the library
    ASSERT_TRUE(server.WaitForRequest());
    // The worker now runs the load, whether or not the first walk already saw it start.
    const int32_t before = t.requestsStarted;
    EXPECT_NE(-4, cull->Traverse(t));  // the box is in view; the running load is counted
    EXPECT_EQ(kFileLoading, proto->getLoadState());
    EXPECT_EQ(before + 1, t.requestsStarted);
    // Nothing tells the cull group of this move: only the running load below makes it measure.
    boxed->bboxCenter.setValue(Point3<float>(5000, 0, 0));
    EXPECT_EQ(-4, cull->Traverse(t));  // measured again: the box is out of view

    server.Open();
    scene->Release();
    player->Term();
    player->Release();
    SnDB::deleteFactories();
}
