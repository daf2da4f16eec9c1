#include "player/SnInline.h"
#include "input/SnLoadSensor.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnConnectionBase.h"

#include "player/GLoadInlinesTraversal.h"
#include "player/GPlayer.h"
#include "player/SnSceneInfo.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTraversal.h"
#include "render/SnElement.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnFieldRegistration.h"
#include "support/NodeRef.h"
#include "support/ZipWrite.h"

#include <gtest/gtest.h>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>

#include <future>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

// A node whose drawing throws, as running out of memory deep inside a world's geometry would.
class ThrowingNode : public SnNode {
    SN_NODE_DECLARE(ThrowingNode);

public:
    ThrowingNode() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
    int Do(GglRenderTraversal&) override { throw std::bad_alloc(); }
};

SN_NODE_IMPLEMENT(ThrowingNode, SnNode)

namespace {

// Keeps the errors reported while it lives.
class ErrorLog : public GReporter {
public:
    ErrorLog() : previous(GReporter::current)
    {
        GReporter::current = this;
        verbose = true;
    }
    ~ErrorLog() override { GReporter::current = previous; }
    int Error1(const char* text) override
    {
        errors.push_back(text ? text : "");
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text ? text : "");
        return 0;
    }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    GReporter* previous;
};

// A folder of small world files, removed at the end.
class InlineFiles {
public:
    InlineFiles()
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        char name[] = "/tmp/orvane-inline-XXXXXX";
        dir = mkdtemp(name) ? name : "";
    }
    ~InlineFiles() { std::filesystem::remove_all(dir); }
    std::string write(const std::string& file, const std::string& body,
                      const char* header = "#VRML V2.0 utf8\n")
    {
        const std::string path = dir + "/" + file;
        if (FILE* f = fopen(path.c_str(), "w")) {
            fputs(header, f);
            fputs(body.c_str(), f);
            fclose(f);
        }
        return path;
    }
    std::string dir;
};

// One loading walk over node, as the frame's walk does it.
int walk(SnNode* node, GPlayer* player = nullptr)
{
    GTraversal t;
    t.player = player;
    t.Set(SnWWWInlineElement::NewElement());
    t.loadModes[0] = 2;
    return node->Traverse(t);
}

Ref<SnInline> inlineOf(const std::vector<std::string>& urls)
{
    Ref<SnInline> node = MakeNode<SnInline>();
    std::string list = "[";
    for (const std::string& u : urls)
        list += " \"" + u + "\"";
    node->url.set((list + " ]").c_str());
    return node;
}

// Serves one world in two halves: the second half only once the test releases it, so the
// download stays open for as long as the test wants.
class HeldWorldServer {
public:
    explicit HeldWorldServer(std::string body)
        : body(std::move(body)), released(release.get_future().share()),
          socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(*this), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    ~HeldWorldServer()
    {
        Release();
        server.stopAll(true);
    }
    std::string Url() const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + "/held.wrl";
    }
    void Release()
    {
        if (!releasedOnce) {
            releasedOnce = true;
            release.set_value();
        }
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(HeldWorldServer& owner) : owner(owner) { }
        void handleRequest(Poco::Net::HTTPServerRequest&,
                           Poco::Net::HTTPServerResponse& response) override
        {
            response.setKeepAlive(false);
            response.setContentType("model/vrml");
            response.setContentLength(std::streamsize(owner.body.size()));
            std::ostream& out = response.send();
            const size_t half = owner.body.size() / 2;
            out.write(owner.body.data(), std::streamsize(half));
            out.flush();
            owner.released.wait();
            out.write(owner.body.data() + half, std::streamsize(owner.body.size() - half));
        }
        HeldWorldServer& owner;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(HeldWorldServer& owner) : owner(owner) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(owner);
        }
        HeldWorldServer& owner;
    };

    std::string body;
    std::promise<void> release;
    std::shared_future<void> released;
    bool releasedOnce = false;
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

}  // namespace

TEST(SnInlineLoad, UrlFallThroughEmptyListAndLoadSwitch)
{
    InlineFiles files;
    const std::string good = files.write("good.wrl", "Group {} Shape {}\n");
    const std::string bad = files.write("bad.wrl", "Separator { Cube {} }\n", "#VRML V1.0 ascii\n");

    Ref<SnInline> node = inlineOf({files.dir + "/missing.wrl", bad, good});
    walk(node);
    ASSERT_TRUE(node->IsLoaded());
    ASSERT_EQ(2, node->children.getNum());
    EXPECT_NE(nullptr, node->children.get1(1));
    EXPECT_TRUE(node->isLoaded.getValue());
    EXPECT_NE(std::string::npos, std::string(node->GetUrl()).find("good.wrl"));

    node->load.setValue(false);
    node->load.OnChanged();
    EXPECT_EQ(0, node->children.getNum());
    EXPECT_FALSE(node->isLoaded.getValue());
    walk(node);
    EXPECT_EQ(0, node->children.getNum());  // stays unloaded while load is FALSE
    node->load.setValue(true);
    node->load.OnChanged();
    walk(node);
    EXPECT_EQ(2, node->children.getNum());
    EXPECT_TRUE(node->isLoaded.getValue());

    Ref<SnInline> empty = inlineOf({});
    EXPECT_EQ(-2, walk(empty));
    EXPECT_EQ(kFileNothing, empty->fileRef.state);
    EXPECT_EQ(0, empty->children.getNum());

    Ref<SnInline> none = inlineOf({files.dir + "/a.wrl", files.dir + "/b.wrl"});
    walk(none);
    EXPECT_EQ(kFileGivenUp, none->fileRef.state);
    EXPECT_FALSE(none->isLoaded.getValue());
}

TEST(SnInlineLoad, NestedInlinesResolveAgainstTheirOwnFolder)
{
    InlineFiles files;
    std::filesystem::create_directory(files.dir + "/sub");
    files.write("sub/leaf.wrl", "Shape {}\n");
    files.write("sub/middle.wrl", "Inline { url \"leaf.wrl\" }\n");
    Ref<SnInline> node = inlineOf({files.dir + "/sub/middle.wrl"});
    walk(node);
    ASSERT_EQ(1, node->children.getNum());
    auto* middle = static_cast<SnInline*>(node->children.get1(0));
    ASSERT_TRUE(middle->IsA(SnInline::info));
    EXPECT_TRUE(middle->IsLoaded());
    EXPECT_EQ(1, middle->children.getNum());
}

TEST(SnInlineLoad, AnInlineIncludingItselfStopsAtTheFirstRepeat)
{
    InlineFiles files;
    const std::string a = files.write("a.wrl", "Inline { url \"b.wrl\" }\n");
    files.write("b.wrl", "Inline { url \"a.wrl\" }\n");
    Ref<SnInline> node = inlineOf({a});
    walk(node);
    walk(node);
    ASSERT_EQ(1, node->children.getNum());
    auto* b = static_cast<SnInline*>(node->children.get1(0));
    ASSERT_TRUE(b->IsLoaded());
    ASSERT_EQ(1, b->children.getNum());
    auto* again = static_cast<SnInline*>(b->children.get1(0));
    EXPECT_FALSE(again->IsLoaded());
    EXPECT_EQ(kFileGivenUp, again->fileRef.state);
    EXPECT_EQ(0, again->children.getNum());
}

// The Inlines below node that loaded a world, node's own included.
int loadedInlines(SnNode* node)
{
    auto* in = node && node->IsA(SnInline::info) ? static_cast<SnInline*>(node) : nullptr;
    if (!in)
        return 0;
    int n = in->IsLoaded();
    for (int i = 0; i < in->children.getNum(); ++i)
        n += loadedInlines(in->children.get1(i));
    return n;
}

// A data: URL has no folders: the names of a data: world resolve against the base of the world
// that names it, not against the data: URL itself (which would give the same world again, twice
// for each level). With no such base they fail, each said by its name.
TEST(SnInlineLoad, ADataWorldsNamesResolveAgainstTheWorldThatNamesIt)
{
    InlineFiles files;
    files.write("T.wrl", "Shape {}\n");
    // The comment at its end puts a '/' in the URL: a name joined after it gives this world again.
    const std::string data = "data:,%23VRML V2.0 utf8%0AInline { url %22T.wrl%22 } Inline { url "
                             "%22U.wrl%22 }%0A%23/";
    const std::string world = files.write("world.wrl", "Inline { url \"" + data + "\" }\n");
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "named by a world" : "named by nothing with a base");
        ErrorLog log;
        Ref<SnInline> node = inlineOf({held ? world : data});
        // Each walk takes in the worlds the previous one found: a runaway would grow on each.
        for (int i = 0; i < 8; ++i)
            walk(node);
        SnInline* dataWorld = node.get();
        if (held) {
            ASSERT_EQ(1, node->children.getNum());
            dataWorld = static_cast<SnInline*>(node->children.get1(0));
        }
        ASSERT_TRUE(dataWorld->IsA(SnInline::info));
        ASSERT_TRUE(dataWorld->IsLoaded());
        ASSERT_EQ(2, dataWorld->children.getNum());
        auto* t = static_cast<SnInline*>(dataWorld->children.get1(0));
        auto* u = static_cast<SnInline*>(dataWorld->children.get1(1));
        EXPECT_EQ(held, t->IsLoaded());
        EXPECT_FALSE(u->IsLoaded());
        EXPECT_EQ(held ? 3 : 1, loadedInlines(node.get()));
        std::string said;
        for (const std::string& e : log.errors)
            said += e;
        for (const std::string& w : log.warnings)
            said += w;
        EXPECT_NE(std::string::npos, said.find("U.wrl")) << said;
        EXPECT_EQ(held, said.find("T.wrl") == std::string::npos) << said;
        EXPECT_LE(log.errors.size() + log.warnings.size(), 4u) << said;
    }
}

TEST(SnInlineLoad, BackgroundLoadNeverHoldsTheWalk)
{
    InlineFiles files;
    std::string big;
    for (int i = 0; i < 20000; i++)
        big += "Transform { translation 1 2 3 children Shape { geometry Box {} } }\n";
    const std::string path = files.write("big.wrl", big);

    GPlayer* player = new GPlayer;
    player->AddRef();
    player->StartLoaderPool();
    ASSERT_TRUE(player->LoadsInBackground());
    {
        Ref<SnInline> node = inlineOf({path});
        int polls = 0;  // walks that found the worker still parsing
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!node->IsLoaded() && std::chrono::steady_clock::now() < end) {
            walk(node, player);
            player->CheckTasks();
            // The adopting walk prepares the new children; every other walk only polls.
            if (!node->IsLoaded())
                ++polls;
        }
        ASSERT_TRUE(node->IsLoaded());
        EXPECT_EQ(20000, node->children.getNum());
        EXPECT_TRUE(node->isLoaded.getValue());
        // Walks that waited for the worker would be two or three in all.
        EXPECT_GE(polls, 10);
    }
    player->Term();
    player->Release();
}

TEST(SnInlineLoad, CreateVrmlFromUrlSendsTheRootNodesToAnMFNodeEventIn)
{
    InlineFiles files;
    files.write("parts.wrl", "Group {} Shape {} Transform {}\n");
    const std::string world = files.write("world.wrl", "DEF TARGET Group {}\n");
    for (bool background : {false, true}) {
        GPlayer* player = new GPlayer;
        player->AddRef();
        if (background)
            player->StartLoaderPool();
        ASSERT_EQ(0, player->LoadUrl(world.c_str()));
        SnNode* target = player->getWorld()->getNode(GName("TARGET"));
        ASSERT_NE(nullptr, target);
        SnMFUrl urls;
        urls.set("[ \"missing.wrl\" \"parts.wrl\" ]");
        player->createVrmlFromURL(urls, target, "addChildren", nullptr);
        auto* children = static_cast<SnMFNode*>(target->getField("children"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (background && children->getNum() == 0 && std::chrono::steady_clock::now() < end)
            player->CheckTasks();
        EXPECT_EQ(3, children->getNum()) << background;
        EXPECT_EQ(0, player->getWorld()->createVrmlFromUrls.getNum()) << background;
        player->Term();
        player->Release();
    }
}

TEST(SnInlineLoad, RemoteInlineFromAHeldServerNeverHoldsATick)
{
    InlineFiles files;
    std::string big = "#VRML V2.0 utf8\n";
    for (int i = 0; i < 5000; i++)
        big += "Transform { translation 1 2 3 children Shape { geometry Box {} } }\n";
    HeldWorldServer server(big);

    GPlayer* player = new GPlayer;
    player->AddRef();
    player->StartLoaderPool();
    {
        Ref<SnInline> node = inlineOf({server.Url()});
        auto tick = [&]() {
            walk(node, player);
            player->CheckTasks();
        };
        // The download is held half way: a tick that waited for the worker would never return.
        for (int i = 0; i < 50; i++)
            tick();
        EXPECT_FALSE(node->IsLoaded());
        server.Release();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!node->IsLoaded() && std::chrono::steady_clock::now() < end)
            tick();
        ASSERT_TRUE(node->IsLoaded());
        EXPECT_EQ(5000, node->children.getNum());
        EXPECT_EQ(server.Url(), node->GetUrl());
    }
    player->Term();
    player->Release();
}

TEST(SnInlineLoad, ALoadSensorDrawnAfterALoadFinishedSaysSoOnce)
{
    InlineFiles files;
    files.write("parts.wrl", "Group {}\n");
    const std::string world = files.write("world.wrl", "DEF TARGET Group {}\n");
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->StartLoaderPool();
    ASSERT_EQ(0, player->LoadUrl(world.c_str()));
    SnNode* target = player->getWorld()->getNode(GName("TARGET"));
    ASSERT_NE(nullptr, target);
    Ref<SnLoadSensor> sensor(new SnLoadSensor);
    sensor->setBrowser(player);
    int loaded = 0;
    struct Count : SnConnectionBase {
        int& n;
        explicit Count(int& c) : n(c) { }
        int OnTrigger(SnField*) override { return ++n; }
        using SnConnectionBase::OnTrigger;
    };
    sensor->isLoaded.addConnection(new Count(loaded), false);
    GglRenderTraversal render;
    sensor->Do(render);  // nothing has loaded yet
    EXPECT_EQ(loaded, 0);

    SnMFUrl urls;
    urls.set("[ \"parts.wrl\" ]");
    player->createVrmlFromURL(urls, target, "addChildren", nullptr);
    auto* children = static_cast<SnMFNode*>(target->getField("children"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (children->getNum() == 0 && std::chrono::steady_clock::now() < end)
        player->CheckTasks();
    ASSERT_EQ(1, children->getNum());
    sensor->Do(render);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(sensor->isLoaded.getValue());
    sensor->Do(render);  // the count was consumed
    EXPECT_EQ(loaded, 1);
    sensor.Clear();
    player->Term();
    player->Release();
}

// An Inline added while the world runs is filed with the player as soon as a walk starts its
// load, so the unloading of Inlines not drawn lately knows it before the next rebuild.
TEST(SnInlineLoad, ARunTimeInlineIsRegisteredWhenAWalkLoadsIt)
{
    InlineFiles files;
    files.write("parts.wrl", "Group {}\n");
    const std::string world = files.write("world.wrl", "Group {}\n");
    GPlayer* player = new GPlayer;
    player->AddRef();
    player->loads.backgroundLoading = false;
    ASSERT_EQ(0, player->LoadUrl(world.c_str()));
    ASSERT_NE(nullptr, player->sceneInfo);
    {
        Ref<SnInline> node = inlineOf({"parts.wrl"});
        node->setBrowser(player);
        EXPECT_LT(player->sceneInfo->inlines.find(node.get()), 0);
        walk(node, player);
        EXPECT_TRUE(node->IsLoaded());
        EXPECT_GE(player->sceneInfo->inlines.find(node.get()), 0);
    }
    player->Term();
    player->Release();
}

// An exception while a loaded world is drawn leaves the walk as it found it: the Inline reports
// it, drops the world and takes the next url entry on the next load step.
TEST(SnInlineLoad, AWorldThatThrowsWhileDrawnIsDroppedForTheNextEntry)
{
    InlineFiles files;
    const std::string first = files.write("first.wrl", "Group {}\n");
    const std::string second = files.write("second.wrl", "Group {} Group {}\n");
    Ref<SnInline> node = inlineOf({first, second});
    walk(node);
    ASSERT_TRUE(node->IsLoaded());
    ASSERT_EQ(1, node->children.getNum());
    node->children.append(MakeNode<ThrowingNode>().get());

    ErrorLog log;
    GSnglRenderTraversal render;
    render.InitializeAttributes();
    const GStackableAttribute* top = render.TopElement();
    EXPECT_NO_THROW(node->Do(render));
    EXPECT_EQ(0, render.level);
    EXPECT_EQ(0, render.inlineDepth);
    EXPECT_EQ(0, render.nodeDepth);
    EXPECT_EQ(top, render.TopElement());
    EXPECT_EQ(nullptr, SnWWWInlineElement::Current(render)->node);
    EXPECT_FALSE(node->IsLoaded());
    EXPECT_EQ(kFileUnusable, node->fileRef.state);
    EXPECT_EQ(0, node->children.getNum());
    EXPECT_FALSE(node->isLoaded.getValue());
    ASSERT_EQ(1u, log.errors.size());
    EXPECT_NE(std::string::npos, log.errors[0].find("first.wrl")) << log.errors[0];

    walk(node);
    ASSERT_TRUE(node->IsLoaded());
    EXPECT_EQ(2, node->children.getNum());
    EXPECT_NE(std::string::npos, std::string(node->GetUrl()).find("second.wrl"));
}

// A load-inlines walk asked to stop at the first Inline that starts loading answers -10 there
// and starts no load after it.
TEST(SnInlineLoad, ALoadWalkCanStopAtTheFirstInlineItStarts)
{
    InlineFiles files;
    const std::string a = files.write("a.wrl", "Group {}\n");
    const std::string b = files.write("b.wrl", "Group {}\n");
    Ref<SnInline> first = inlineOf({a}), second = inlineOf({b});
    GLoadInlinesTraversal t;
    t.stopAfterFirst = true;
    t.InitializeAttributes();
    EXPECT_EQ(-10, first->Traverse(t));
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_EQ(0, t.loadModes[GLoadInlinesTraversal::inlineLoads]);
    EXPECT_EQ(-2, second->Traverse(t));
    EXPECT_EQ(kFileSetUp, second->fileRef.state);

    GLoadInlinesTraversal on;
    on.InitializeAttributes();
    EXPECT_EQ(0, second->Traverse(on));
    EXPECT_TRUE(second->IsLoaded());
}

// An Inline of a zip archive reads the archive's world, and that world's own relative names (an
// Inline one folder down in the archive) are found in the unpacked archive, also once the request
// for the archive itself is let go; without a player the nested world is read at once.
TEST(SnInlineLoad, AnArchiveIsReadAsItsWorldWhoseNamesResolveInside)
{
    InlineFiles files;
    WriteZip(files.dir + "/w.zip",
             {{"main.wrl", "#VRML V2.0 utf8\nDEF Nested Inline { url \"parts/sub.wrl\" }\n"},
              {"parts/sub.wrl", "#VRML V2.0 utf8\nGroup {} Group {}\n"}});
    ErrorLog log;
    Ref<SnInline> node = inlineOf({files.dir + "/w.zip"});
    walk(node);
    ASSERT_TRUE(node->IsLoaded());
    ASSERT_EQ(1, node->children.getNum());
    auto* nested = dynamic_cast<SnInline*>(node->children.get1(0));
    ASSERT_NE(nullptr, nested);
    EXPECT_TRUE(nested->IsLoaded());
    EXPECT_EQ(2, nested->children.getNum());
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    // The nested world came from inside the unpacked archive, not from beside it.
    EXPECT_EQ(std::string::npos, std::string(nested->GetUrl()).find(files.dir + "/parts"))
        << nested->GetUrl();
}

// A world may list thousands of url entries that cannot be used. They cost one message for the
// node, not one each, also when a later entry is used; entries empty or naming a missing file on
// this machine are passed over in the same load step, so a usable entry at the end of a long list
// still loads at once.
TEST(SnInlineLoad, LongUrlListsCostOneMessageAndLittleTime)
{
    InlineFiles files;
    constexpr int kEntries = 10000;
    {
        SCOPED_TRACE("empty entries");
        ErrorLog log;
        Ref<SnInline> node = inlineOf(std::vector<std::string>(kEntries));
        walk(node);
        EXPECT_EQ(kFileGivenUp, node->fileRef.state);
        EXPECT_TRUE(log.errors.empty());
        ASSERT_EQ(1u, log.warnings.size());
        EXPECT_EQ("Inline: 10000 url entries not used; the first: \"url entry 0\": the entry is "
                  "empty\n",
                  log.warnings[0]);
    }
    {
        SCOPED_TRACE("missing files before a good one, loaded in the background");
        ErrorLog log;
        std::vector<std::string> urls;
        for (int i = 0; i < kEntries; ++i)
            urls.push_back(files.dir + "/missing" + std::to_string(i) + ".wrl");
        urls.push_back(files.write("good.wrl", "Group {} Shape {}\n"));
        GPlayer* player = new GPlayer;
        player->AddRef();
        player->StartLoaderPool();
        {
            Ref<SnInline> node = inlineOf(urls);
            walk(node, player);
            // The first step passed over every missing file: the good entry is the one asked for.
            EXPECT_EQ(kEntries, node->fileRef.urlIndex);
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!node->IsLoaded() && std::chrono::steady_clock::now() < end) {
                player->CheckTasks();
                walk(node, player);
            }
            ASSERT_TRUE(node->IsLoaded());
            // The list costs no worker round trips: only the good entry was loaded.
            EXPECT_EQ(1, player->GetResourceManager()->finishedCount.load());
            EXPECT_EQ(2, node->children.getNum());
            EXPECT_EQ(kEntries, node->fileRef.urlIndex);
            EXPECT_TRUE(log.errors.empty()) << log.errors.size() << " errors";
            ASSERT_EQ(1u, log.warnings.size());
            EXPECT_EQ(0u,
                      log.warnings[0].find("Inline: 10000 url entries not used; the first: \"" +
                                           urls[0] + "\""))
                << log.warnings[0];
        }
        player->Term();
        player->Release();
    }
    {
        SCOPED_TRACE("a few entries are each named");
        ErrorLog log;
        Ref<SnInline> node = inlineOf({"", files.dir + "/gone.wrl"});
        walk(node);
        EXPECT_EQ(kFileGivenUp, node->fileRef.state);
        ASSERT_EQ(1u, log.warnings.size());
        EXPECT_EQ("Inline: \"url entry 0\" not used: the entry is empty\n", log.warnings[0]);
        // The last entry is the one the world could not do without: its file error is said.
        ASSERT_EQ(1u, log.errors.size());
        EXPECT_NE(std::string::npos, log.errors[0].find("gone.wrl")) << log.errors[0];
    }
}
// data: entries before the last whose text the reader refuses at its header, or that hold nothing,
// are passed over in the same load step as missing files are, without a worker: one summary for
// the list. A data: world read in part still says its errors by line; the last entry's own error
// is said as it comes.
TEST(SnInlineLoad, BadDataEntriesCostOneSummaryAndNoWorkerRoundTrip)
{
    const InlineFiles files;  // the node factories
    constexpr int kEntries = 2500;
    const std::string good = "data:,%23VRML V2.0 utf8%0AGroup {} Shape {}%0A";
    const struct {
        const char* name;
        std::string last;
        bool used;
    } cases[] = {
        {"none usable", "data:,not a world either", false},
        {"a data: world at the end", good, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> urls;
        for (int i = 0; i < kEntries; ++i)
            urls.push_back("data:,not a world " + std::to_string(i));
        urls.push_back("data:,");
        urls.push_back("data:model/vrml;base64,");
        urls.push_back(c.last);
        ErrorLog log;
        GPlayer* player = new GPlayer;
        player->AddRef();
        player->StartLoaderPool();
        {
            Ref<SnInline> node = inlineOf(urls);
            walk(node, player);
            EXPECT_EQ(kEntries + 2, node->fileRef.urlIndex) << "one step to the last entry";
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!node->IsLoaded() && node->fileRef.state != kFileGivenUp &&
                   std::chrono::steady_clock::now() < end) {
                player->CheckTasks();
                walk(node, player);
            }
            EXPECT_EQ(c.used, node->IsLoaded());
            EXPECT_EQ(c.used ? 2 : 0, node->children.getNum());
            EXPECT_LE(player->GetResourceManager()->finishedCount.load(), 1)
                << "only the last entry may go to a worker";
            ASSERT_EQ(1u, log.warnings.size()) << log.warnings.back();
            EXPECT_EQ("Inline: " + std::to_string(kEntries + 2) +
                          " url entries not used; the first: \"data:,not a world 0\": File "
                          "does not have a valid header string\n",
                      log.warnings[0]);
            if (c.used) {
                EXPECT_TRUE(log.errors.empty()) << log.errors.front();
            } else {
                ASSERT_EQ(1u, log.errors.size());
                EXPECT_NE(std::string::npos, log.errors[0].find("not a world either"))
                    << log.errors[0];
            }
        }
        player->Term();
        player->Release();
    }
    {
        SCOPED_TRACE("entries refused or holding nothing, then a world read in part");
        ErrorLog log;
        // A long one is named by its start.
        const std::string text = "data:text/plain," + std::string(200, 'a');
        Ref<SnInline> node = inlineOf(
            {"data:,", text,
             "data:,%23VRML V2.0 utf8%0AGroup {}%0ATransform { translation 1 x 2 }%0A", good});
        walk(node);
        EXPECT_TRUE(node->IsLoaded());
        EXPECT_EQ(2, node->fileRef.urlIndex) << "the world read in part is used";
        ASSERT_EQ(1u, log.errors.size());
        EXPECT_NE(std::string::npos, log.errors[0].find(" 3 in data:")) << log.errors[0];
        ASSERT_EQ(2u, log.warnings.size()) << log.warnings[0];
        EXPECT_EQ("Inline: \"data:,\" not used: the data: url holds nothing\n", log.warnings[0]);
        EXPECT_EQ("Inline: \"" + text.substr(0, 80) +
                      " ...\" not used: File does not have a valid header string\n",
                  log.warnings[1]);
    }
}
