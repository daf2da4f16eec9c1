// EXTERNPROTO bodies loaded from their URL lists: local files and a loopback HTTP server, at once
// and in the background, shared among instances and declarations.

#include <gtest/gtest.h>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ReadTestNodes.h"
#include "io/ReadVrmlFile.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "render/GTraversal.h"
#include "resources/GFile.h"
#include "resources/GResourceManager.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnExternProto.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNodeFactory.h"
#include "scenegraph/SnProtoInstance.h"
#include "support/ZipWrite.h"

namespace xtest {

// Stand-ins for the follower base and one damper, for the URN of the follower library.
class SnX3DDamperNode : public SnNode {
    SN_NODE_DECLARE(SnX3DDamperNode);

public:
    SnX3DDamperNode() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
};
SN_NODE_IMPLEMENT(SnX3DDamperNode, SnNode)

class SnScalarDamper : public SnX3DDamperNode {
    // The base class matters here: TestFactory makes both this class and RPair, but
    // UrnsNameBuiltInClasses expects the followers URN to accept only the one derived from
    // SnX3DDamperNode.
    SN_NODE_DECLARE(SnScalarDamper);

public:
    SnScalarDamper() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
};
SN_NODE_IMPLEMENT(SnScalarDamper, SnX3DDamperNode)

}  // namespace xtest

namespace {

// The node factory of the files that loads read: the test node classes by type name.
class TestFactory : public SnNodeFactory {
public:
    // Creation by number is not supported; the tests depend on type names alone.
    SnNode* createInstance(int) override { return nullptr; }
    SnNode* createInstance(const GName& typeName) override
    {
        static const std::map<std::string, TypeId> types = {
            {"Group", RGroup::info},
            {"Pair", RPair::info},
            {"ScalarDamper", xtest::SnScalarDamper::info},
        };
        const auto found = types.find(typeName.getString());
        // An unknown name gives null, where RParser would fall back to its base class.
        // UrnsNameBuiltInClasses needs this for its Unknown node.
        return found == types.end() ? nullptr : static_cast<SnNode*>(found->second.New());
    }
};

// The order of the declarations matters. Elsewhere comes first and is itself external, so a URL
// without a fragment has to pass over it and land on First. Lamp maps n to count and label to
// text, with the defaults 1 and "lamp" that the tests look for in the bodies.
const std::string kLibrary =
    "#VRML V2.0 utf8\n"
    "EXTERNPROTO Elsewhere [ ] \"elsewhere.wrl\"\n"
    "PROTO First [ ] { Pair { text \"first\" } }\n"
    "PROTO Lamp [ exposedField SFInt32 n 1 field SFString label \"lamp\" ] {\n"
    "  Pair { count IS n text IS label }\n"
    "}\n";

// Serves /lib.wrl and answers 404 for everything else, logging every request.
class LibraryServer {
public:
    // Port 0 lets the system pick a free port, which Url reads back from the socket. The socket is
    // declared before the server and so exists when the server is built on it. Poco takes
    // ownership of the factory and the parameters.
    LibraryServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(*this), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    // Handlers keep a reference to this object, so the server is stopped and open connections are
    // aborted before the members go away.
    ~LibraryServer() { server.stopAll(true); }

    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }
    int Hits(const std::string& path)
    {
        // Requests are logged on the server's threads while the test counts on its own, so both
        // sides take the mutex.
        std::lock_guard<std::mutex> guard(mutex);
        int n = 0;
        for (const std::string& p : paths)
            n += p == path;
        return n;
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(LibraryServer& owner) : owner(owner) { }
        void handleRequest(Poco::Net::HTTPServerRequest& request,
                           Poco::Net::HTTPServerResponse& response) override
        {
            {
                // The lock covers just the log entry and is released before the reply goes out, so
                // a slow client can't hold up Hits.
                std::lock_guard<std::mutex> guard(owner.mutex);
                owner.paths.push_back(request.getURI());
            }
            response.setKeepAlive(false);
            if (request.getURI() == "/lib.wrl") {
                response.setContentType("model/vrml");
                response.sendBuffer(kLibrary.data(), kLibrary.size());
            } else {
                // The status must be set before sendBuffer, which sends the header along with the
                // body.
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
                response.sendBuffer("", 0);
            }
        }
        LibraryServer& owner;
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(LibraryServer& owner) : owner(owner) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            // Poco deletes the handler once the request has been served.
            return new Handler(owner);
        }
        LibraryServer& owner;
    };

    std::mutex mutex;
    std::vector<std::string> paths;
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

// RReporter keeps errors only; this one also keeps warnings, which is where the summaries of
// unused URL entries arrive.
class WarningReporter : public RReporter {
public:
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    std::vector<std::string> warnings;
};

// A player, a cache folder and the test node factory for one test; worlds are read from files
// in a folder of their own, as the player reads a world.
class ExternLoad : public ::testing::Test {
protected:
    // The cache folder and both node factories are globals, so their old values are saved first
    // and restored by the destructor. Without that, a later test would go on using the factory of
    // a fixture that no longer exists.
    ExternLoad()
        : savedCache(GFile::cacheDirectory), savedFactory(SnDB::nodeFactory),
          savedOwnFactory(SnDB::OrvaneNodeFactory), player(new GPlayer)
    {
        GFile::cacheDirectory = (cache.path + "/").c_str();
        SnDB::nodeFactory = &factory;
        SnDB::OrvaneNodeFactory = &factory;
        player->AddRef();
        player->setHostReporter(&reporter);
        t.player = player;
        // This entry is what sets t apart from the plain traversal in
        // ATraversalThatMayNotLoadStartsNothing: with it a traversal may start loads, without it
        // the declaration stays at kFileSetUp.
        t.loadModes[4] = 2;
    }
    ~ExternLoad() override
    {
        // Null when the test never called ReadWorld. The world goes before the player, which it
        // was given as its browser.
        if (world)
            world->Release();
        player->Term();
        player->Release();
        // The globals are put back only after the player has terminated, because its loads create
        // nodes through the factory and use the cache folder.
        SnDB::nodeFactory = savedFactory;
        SnDB::OrvaneNodeFactory = savedOwnFactory;
        GFile::cacheDirectory = savedCache;
    }

    std::string Put(const std::string& name, const std::string& text)
    {
        WriteFile(dir / name, text);
        return dir / name;
    }

    // Reads main.wrl with the given text as the world.
    void ReadWorld(const std::string& text)
    {
        // The header line is added here, so tests pass only the declarations and nodes.
        const std::string path = Put("main.wrl", "#VRML V2.0 utf8\n" + text);
        world = new SnScene;
        world->AddRef();
        world->setBrowser(player);
        world->SetUrl(path.c_str());
        // The trailing slash makes this a folder, so that a relative entry such as "lib.wrl"
        // resolves to the file that Put wrote beside main.wrl.
        world->SetBaseUrl((dir.path + "/").c_str());
        // A failed ASSERT leaves only this helper and not the calling test, which is why the tests
        // check their instances again before using them.
        ASSERT_EQ(0, ReadVrmlFile(path.c_str(), 0, nullptr, &reporter, world, 0)) << reporter.all();
    }

    SnProtoInstance* Instance(const char* name)
    {
        // Gives null both for an unknown name and for a node that is no prototype instance, so one
        // ASSERT_TRUE in the caller covers the two cases.
        SnNode* node = world->getNode(GName(name));
        return node && node->IsA(SnProtoInstance::info) ? static_cast<SnProtoInstance*>(node)
                                                        : nullptr;
    }
    SnExternProto* Declaration(int i)
    {
        // Indices follow the order of declaration from 0. The cast is not checked, so entry i must
        // be an EXTERNPROTO.
        return static_cast<SnExternProto*>(world->getProtos().get1(i));
    }

    // Traverses the instances on every tick until each has expanded or the time is up.
    bool ExpandAll(std::vector<SnProtoInstance*> instances)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        for (;;) {
            bool all = true;
            for (SnProtoInstance* instance : instances) {
                t.Do(instance);
                // The traversal runs for every instance even after one was found unexpanded, so
                // that one pass asks for all the loads. The time limit is checked after a full
                // pass, so at least one pass is made.
                all = all && instance->isExpanded();
            }
            if (all)
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            // Gives the player its tick between passes, so that loads finished in the background
            // can be taken in; the sleep leaves the workers time to run.
            player->CheckTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Ticks until the declaration stops loading.
    int Settle(SnExternProto* proto)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
            player->CheckTasks();
            // Asking with a traversal that may load is what starts the load and moves it on;
            // CheckTasks alone would leave an unasked declaration where it is.
            proto->getProto(t);
            const int state = proto->getLoadState();
            // These three states end the wait: a file was read, all entries failed, or there was
            // nothing to load. When time runs out, the current state is returned instead, so the
            // caller's comparison shows where the load got stuck.
            if (state == kFileProcessed || state == kFileGivenUp || state == kFileNothing)
                return state;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return proto->getLoadState();
    }

    static RPair* Body(SnProtoInstance* instance)
    {
        // The tests' library prototypes have a Pair as their first node. Null means that the first
        // node is absent or of another class.
        SnNode* node = instance->getNodes().get1(0);
        return node && node->IsA(RPair::info) ? static_cast<RPair*>(node) : nullptr;
    }

    TempDir cache;
    TempDir dir;
    GString savedCache;
    SnNodeFactory* savedFactory;
    SnNodeFactory* savedOwnFactory;
    TestFactory factory;
    WarningReporter reporter;
    GPlayer* player;
    GTraversal t;
    SnScene* world = nullptr;
};

}  // namespace

TEST_F(ExternLoad, AMissingFirstUrlFallsThroughToTheServersSecondOneSharedByAllInstances)
{
    LibraryServer server;
    // The pool has to be running before the first traversal, or the load would run at once and the
    // checks for a pending load below would fail.
    player->StartLoaderPool();
    ReadWorld("EXTERNPROTO Lamp [ exposedField SFInt32 n field SFString label ]\n"
              "  [ \"" +
              server.Url("/missing.wrl#Lamp") + "\" \"" + server.Url("/lib.wrl#Lamp") +
              "\" ]\n"
              "DEF A Lamp { n 7 }\n"
              "DEF B Lamp { label \"b\" }\n");
    SnProtoInstance* a = Instance("A");
    SnProtoInstance* b = Instance("B");
    ASSERT_TRUE(a && b);
    SnExternProto* lamp = Declaration(0);

    // The first traversal only queues the load; the instances get their bodies when it arrives.
    t.Do(a);
    EXPECT_FALSE(a->isExpanded());
    EXPECT_TRUE(player->IsPending(lamp));
    ASSERT_TRUE(ExpandAll({a, b})) << reporter.all();

    EXPECT_EQ(kFileProcessed, lamp->getLoadState());
    // Indices count from 0, so 1 is the second entry: the first was answered with 404.
    EXPECT_EQ(1, lamp->getUrlIndex());
    EXPECT_STREQ("Lamp", lamp->getProtoName().getString());
    EXPECT_FALSE(player->IsPending(lamp));
    // Two instances, but one request for each URL: the declaration loads once for both.
    EXPECT_EQ(1, server.Hits("/missing.wrl"));
    EXPECT_EQ(1, server.Hits("/lib.wrl"));
    // Only the library that was read is kept as a scene; the failed first URL leaves none.
    EXPECT_EQ(1, player->getProtoScenes().getNum());
    EXPECT_STREQ(server.Url("/").c_str(), lamp->GetHomeUrl().getString());
    // Declarations inside the library resolve their URLs against the library's folder.
    auto* kept = static_cast<SnScene*>(player->getProtoScenes().get1(0));
    auto* elsewhere = static_cast<SnExternProto*>(kept->getProto("Elsewhere"));
    ASSERT_TRUE(elsewhere && elsewhere->IsA(SnExternProto::info));
    EXPECT_STREQ(server.Url("/").c_str(), elsewhere->getBaseUrl().getString());

    RPair* pa = Body(a);
    RPair* pb = Body(b);
    ASSERT_TRUE(pa && pb);
    // The declaration is shared but the bodies are not, which the event sent to A below depends
    // on.
    EXPECT_NE(pa, pb);
    // A sets n to 7 and leaves label to the library's default; B does the reverse, so its count is
    // the library's default 1. The EXTERNPROTO itself declares no defaults.
    EXPECT_EQ(7, pa->count.getValue());
    EXPECT_STREQ("lamp", pa->text.getValue().getString());  // the loaded default
    EXPECT_EQ(1, pb->count.getValue());
    EXPECT_STREQ("b", pb->text.getValue().getString());
    // Events into an instance reach its own body.
    static_cast<SnSFInt32*>(a->getField("n"))->setValue(9);
    // The new value passes through the IS link from n to count in A's body, while B's count stays
    // at 1.
    EXPECT_EQ(9, pa->count.getValue());
    EXPECT_EQ(1, pb->count.getValue());
}

class ExternLoadModes : public ExternLoad, public ::testing::WithParamInterface<bool> { };

TEST_P(ExternLoadModes, FragmentsChooseTheProtoOfALibraryFileReadOnce)
{
    const std::string library = Put("lib.wrl", kLibrary);
    if (GetParam())
        player->StartLoaderPool();
    ReadWorld("EXTERNPROTO Lamp [ exposedField SFInt32 n ] \"lib.wrl#Lamp\"\n"
              "EXTERNPROTO Plain [ ] \"lib.wrl\"\n"
              "EXTERNPROTO Bare [ ] \"lib.wrl#\"\n"
              "DEF L Lamp { n 4 }\n"
              "DEF P Plain { }\n"
              "DEF E Bare { }\n");
    // Makes sure that the parameter really selected the mode, since both runs would otherwise pass
    // by the same path.
    EXPECT_EQ(GetParam(), player->LoadsInBackground());
    SnProtoInstance* lamp = Instance("L");
    SnProtoInstance* plain = Instance("P");
    SnProtoInstance* bare = Instance("E");
    ASSERT_TRUE(lamp && plain && bare);
    if (!GetParam()) {
        // Without a resource manager the load runs at once, in the traversal that asks.
        t.Do(lamp);
        EXPECT_TRUE(lamp->isExpanded()) << reporter.all();
    }
    ASSERT_TRUE(ExpandAll({lamp, plain, bare})) << reporter.all();
    EXPECT_EQ(4, Body(lamp)->count.getValue());
    // Without a name, the first PROTO that is not itself external.
    EXPECT_STREQ("first", Body(plain)->text.getValue().getString());
    // An empty fragment after the # counts as no name at all, so Bare gets the same PROTO as
    // Plain.
    EXPECT_STREQ("first", Body(bare)->text.getValue().getString());

    // The three declarations share one kept scene of the library.
    EXPECT_EQ(1, player->getProtoScenes().getNum());
    // The same pointer, not just an equal prototype: the player's lookup by file and name finds
    // the one that the declaration uses.
    EXPECT_EQ(Declaration(0)->getProto(), player->getProto(library.c_str(), "Lamp"));
    EXPECT_TRUE(reporter.errors.empty()) << reporter.all();
}

// An EXTERNPROTO that names a zip archive takes its PROTOs from the archive's world.
TEST_P(ExternLoadModes, AnArchiveIsReadAsItsWorld)
{
    // The world sits in a folder inside the archive, and the URL names only the archive. The
    // fragment still picks the PROTO within that world.
    WriteZip(dir / "lib.zip", {{"lib/lib.wrl", kLibrary}});
    if (GetParam())
        player->StartLoaderPool();
    ReadWorld("EXTERNPROTO Lamp [ exposedField SFInt32 n ] \"lib.zip#Lamp\"\n"
              "DEF L Lamp { n 5 }\n");
    SnProtoInstance* lamp = Instance("L");
    ASSERT_TRUE(lamp);
    ASSERT_TRUE(ExpandAll({lamp})) << reporter.all();
    ASSERT_NE(nullptr, Body(lamp));
    EXPECT_EQ(5, Body(lamp)->count.getValue());
    EXPECT_TRUE(reporter.errors.empty()) << reporter.all();
}

// Runs every ExternLoadModes test twice: with false the loads happen at once, with true through
// the loader pool.
INSTANTIATE_TEST_SUITE_P(AtOnceAndInTheBackground, ExternLoadModes, ::testing::Bool());

TEST_F(ExternLoad, ALocalLibraryLoadsInTheBackgroundAfterAMissingFile)
{
    Put("lib.wrl", kLibrary);
    player->StartLoaderPool();
    ReadWorld("EXTERNPROTO Lamp [ exposedField SFInt32 n ] [ \"\" \"nowhere.wrl#Lamp\" "
              "\"lib.wrl#Lamp\" ]\n"
              "DEF L Lamp { n 2 }\n");
    SnProtoInstance* lamp = Instance("L");
    ASSERT_TRUE(lamp);
    ASSERT_TRUE(ExpandAll({lamp})) << reporter.all();
    // The empty entry is 0, nowhere.wrl is 1 and lib.wrl is 2.
    EXPECT_EQ(2, Declaration(0)->getUrlIndex());
    EXPECT_EQ(2, Body(lamp)->count.getValue());
    // The entries not used are said once the list settled: the empty one and the missing file.
    ASSERT_EQ(2u, reporter.warnings.size()) << reporter.all();
    // Warnings follow the order of the list, so the missing file's comes second, after that of the
    // empty entry.
    EXPECT_NE(std::string::npos, reporter.warnings[1].find("nowhere.wrl")) << reporter.warnings[1];
}

// data: entries that are no worlds are passed over at once, without a worker, as missing files are:
// one summary for the list, and the library at its end is the one request.
TEST_F(ExternLoad, DataEntriesThatAreNoWorldsCostOneSummaryAndNoWorker)
{
    Put("lib.wrl", kLibrary);
    player->StartLoaderPool();
    constexpr int kEntries = 2500;
    std::string list;
    for (int i = 0; i < kEntries; ++i)
        list += " \"data:,not a library " + std::to_string(i) + "\"";
    ReadWorld("EXTERNPROTO Lamp [ exposedField SFInt32 n ] [" + list +
              " \"lib.wrl#Lamp\" ]\n"
              "DEF L Lamp { n 2 }\n");
    SnProtoInstance* lamp = Instance("L");
    ASSERT_TRUE(lamp);
    ASSERT_TRUE(ExpandAll({lamp})) << reporter.all();
    // The data: entries take the indices 0 to 2499, so the library behind them has index 2500,
    // equal to kEntries.
    EXPECT_EQ(kEntries, Declaration(0)->getUrlIndex());
    EXPECT_EQ(2, Body(lamp)->count.getValue());
    // Just the library went through the resource manager; a count above 1 would mean that data:
    // entries had been handed to workers too.
    EXPECT_EQ(1, player->GetResourceManager()->finishedCount.load());
    EXPECT_TRUE(reporter.errors.empty()) << reporter.all();
    ASSERT_EQ(1u, reporter.warnings.size()) << reporter.all();
    // Position 0 requires the warning to start with this text, so both the count and the first
    // unused entry have to be right.
    EXPECT_EQ(0u,
              reporter.warnings[0].find("EXTERNPROTO: 2500 url entries not used; the first: "
                                        "\"data:,not a library 0\": File does not have a "
                                        "valid header string"))
        << reporter.warnings[0];
}

TEST_F(ExternLoad, DeclarationsThatCannotLoad)
{
    Put("lib.wrl", kLibrary);
    Put("broken.wrl", "#VRML V1.0 ascii\nSeparator { }\n");  // a header that is refused
    ReadWorld("EXTERNPROTO None [ ] [ ]\n"
              "EXTERNPROTO Gone [ ] [ \"a.wrl\" \"b.wrl\" ]\n"
              "EXTERNPROTO Nope [ ] \"lib.wrl#Nope\"\n"
              "EXTERNPROTO Bad [ ] \"broken.wrl#Lamp\"\n"
              "DEF N None { } DEF G Gone { } DEF X Nope { } DEF B Bad { }\n");
    // Each row gives the instance, the index of its declaration, the state it must settle in and a
    // part of the expected error; an empty message means that no error is looked for.
    struct Case {
        const char* instance;
        int declaration;
        int state;
        const char* message;
    };
    const Case cases[] = {
        {"N", 0, kFileNothing, ""},
        {"G", 1, kFileGivenUp, "b.wrl"},
        {"X", 2, kFileProcessed, "EXTERNPROTO:Can't find proto 'Nope' in '"},
        {"B", 3, kFileGivenUp, "broken.wrl"},
    };
    for (const Case& c : cases) {
        SnProtoInstance* instance = Instance(c.instance);
        ASSERT_TRUE(instance) << c.instance;
        SnExternProto* proto = Declaration(c.declaration);
        EXPECT_EQ(c.state, Settle(proto)) << c.instance << "\n" << reporter.all();
        // The state is settled before this traversal, so a body that is still missing can't be put
        // down to a load under way.
        t.Do(instance);
        EXPECT_FALSE(instance->isExpanded()) << c.instance;
        EXPECT_EQ(nullptr, instance->Eval(t)) << c.instance;
        EXPECT_EQ(nullptr, proto->getProto()) << c.instance;
        EXPECT_FALSE(player->IsPending(proto)) << c.instance;
        if (*c.message) {
            EXPECT_TRUE(reporter.has(c.message)) << c.instance << "\n" << reporter.all();
        }
    }
}

TEST_F(ExternLoad, ATraversalThatMayNotLoadStartsNothing)
{
    Put("lib.wrl", kLibrary);
    ReadWorld("EXTERNPROTO Lamp [ ] \"lib.wrl#Lamp\"\nDEF L Lamp { }\n");
    SnProtoInstance* lamp = Instance("L");
    GTraversal quiet;
    // It has the player but no load mode set, so it can use what is loaded but start nothing.
    quiet.player = player;
    quiet.Do(lamp);
    EXPECT_FALSE(lamp->isExpanded());
    EXPECT_EQ(kFileSetUp, Declaration(0)->getLoadState());
    EXPECT_EQ(0, player->getProtoScenes().getNum());
    // Once some other traversal has loaded, every traversal expands.
    t.Do(lamp);
    // Drops the body that t has just made. Otherwise the instance could still be expanded from
    // that traversal, and the last check would say nothing about quiet.
    lamp->flushNodeFields();
    quiet.Do(lamp);
    EXPECT_TRUE(lamp->isExpanded());
}

TEST_F(ExternLoad, DeclarationsThatLoadEachOtherEndTheChain)
{
    // X leads to Y in other.wrl, and Y leads back to X in main.wrl, so following the chain would
    // go on without end.
    Put("other.wrl", "#VRML V2.0 utf8\nEXTERNPROTO Y [ ] \"main.wrl#X\"\n");
    ReadWorld("EXTERNPROTO X [ ] \"other.wrl#Y\"\nDEF I X { }\n");
    SnProtoInstance* instance = Instance("I");
    // No pool is started, so each traversal loads at once. Repeating it shows that later attempts
    // end as well and don't expand the instance.
    for (int i = 0; i < 5; i++)
        t.Do(instance);
    EXPECT_FALSE(instance->isExpanded());
    EXPECT_EQ(nullptr, Declaration(0)->getProto());
    EXPECT_TRUE(reporter.has("leads back to itself")) << reporter.all();
}

TEST_F(ExternLoad, UrnsNameBuiltInClasses)
{
    // The URN is the first entry and is enough by itself; the lib.wrl behind it isn't even written
    // in this test.
    ReadWorld("EXTERNPROTO P [ ] [ \"urn:inet:orvane.org:node:Pair\" \"lib.wrl\" ]\n"
              "EXTERNPROTO D [ ] \"urn:inet:followers.orvane.org:node:ScalarDamper\"\n"
              "EXTERNPROTO F [ ] \"urn:inet:followers.orvane.org:node:Pair\"\n"
              "EXTERNPROTO U [ ] \"urn:inet:orvane.org:node:Unknown\"\n"
              "DEF P P { } DEF D D { } DEF F F { } DEF U U { }\n");
    struct Case {
        const char* name;
        TypeId type;
    };
    const Case cases[] = {
        {"P", RPair::info},
        {"D", xtest::SnScalarDamper::info},
        {"F", SnProtoInstance::info},  // the follower library has no Pair
        {"U", SnProtoInstance::info},
    };
    for (const Case& c : cases) {
        SnNode* node = world->getNode(GName(c.name));
        ASSERT_NE(nullptr, node) << c.name;
        // Compares the exact class. A URN that is recognised yields the built-in node itself,
        // already while reading and without a traversal; one that is not leaves an ordinary
        // prototype instance.
        EXPECT_EQ(c.type, node->Id()) << c.name;
    }
}
