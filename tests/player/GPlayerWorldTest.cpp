// Worlds entering and leaving the player: loading from files and a loopback HTTP server,
// replacement order, the world's options, navigation defaults, image worlds and refused files.

#include "player/GPlayer.h"

#include "nodes/grouping/SnTransform.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "resources/GFile.h"
#include "resources/StreamTestUtil.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "support/HostWindowDouble.h"
#include "view/CNavigation.h"

#include <gtest/gtest.h>

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>

#include <string>
#include <vector>

#include <zip.h>

namespace {

// Keeps the error and warning texts in memory, in order of arrival, so a test can count them and
// search them after a load.
class WorldReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        // Building a std::string from a null pointer is undefined, so a null text is stored as an
        // empty entry, which still counts as one error.
        errors.push_back(text ? text : "");
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text ? text : "");
        return 0;
    }
    // Status texts are dropped, so progress messages cannot disturb the checks on errors and
    // warnings.
    int Status1(const char*) override { return 0; }
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// Records "<event> <world URL>" each time the field it listens to fires.
class WorldEventLog : public SnConnectionBase {
public:
    // The player and the log are held by reference, so both must live as long as the player can
    // still fire the field.
    WorldEventLog(GPlayer& player, const char* what, std::vector<std::string>& log)
        : player(player), what(what), log(log)
    {
    }
    // The URL is read when the event arrives, not when the connection is made. Each entry
    // therefore shows which world the player held at that moment.
    int OnTrigger(SnField*) override
    {
        const std::string url = player.GetUrl();
        // Cuts the URL down to its file name: "/tmp/x/a.wrl" logs as "unload a.wrl". Without a
        // slash, find_last_of gives npos, npos + 1 wraps to 0, and the whole URL is kept.
        log.push_back(what + " " + url.substr(url.find_last_of('/') + 1));
        return 0;
    }
    GPlayer& player;
    std::string what;
    std::vector<std::string>& log;
};

// The two worlds use different DEF names, so looking up "A" and "B" tells which of them is loaded.
const char kWorldA[] = "#VRML V2.0 utf8\nDEF A Transform { }\n";
const char kWorldB[] = "#VRML V2.0 utf8\nDEF B Group { }\n";

// Serves /world.wrl and answers 404 for everything else.
class WorldServer {
public:
    // Port 0 lets the system pick a free port, so test runs side by side do not collide. The
    // server takes over the factory and the parameters, so neither is deleted here.
    WorldServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory, socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    // Passing true also aborts requests still in progress, so the destructor does not wait for a
    // slow client.
    ~WorldServer() { server.stopAll(true); }
    std::string Url(const std::string& path) const
    {
        // The port is read back from the bound socket, because it was chosen only at binding. The
        // path must bring its own leading slash.
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }

private:
    // Picks the answer by comparing the exact URI, so a query string or a different case ends in
    // the 404 branch.
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        void handleRequest(Poco::Net::HTTPServerRequest& request,
                           Poco::Net::HTTPServerResponse& response) override
        {
            // Closes the connection after each answer, so no idle connection is left over when the
            // server stops.
            response.setKeepAlive(false);
            const std::string uri = request.getURI();
            if (uri == "/world.wrl") {
                response.setContentType("model/vrml");
                // The array's size includes the terminating zero, which is not part of the world
                // and is left out.
                response.sendBuffer(kWorldB, sizeof kWorldB - 1);
            } else if (uri == "/world.wrl.gz" || uri == "/world.x3dv.gz") {
                // Packed worlds as servers hand them out: typed as gzip data, or not at all.
                const std::string world = uri == "/world.wrl.gz"
                    ? std::string(kWorldB)
                    : std::string("#X3D V3.0 utf8\nPROFILE Immersive\nDEF C Group { }\n");
                const std::string packed = GzipMember(world);
                // Neither type names a world format, so a load that succeeds cannot have learned
                // the format from the content type.
                response.setContentType(uri == "/world.wrl.gz" ? "application/gzip"
                                                               : "application/octet-stream");
                // Packed data may contain zero bytes, so its length is passed along instead of
                // relying on a terminator.
                response.sendBuffer(packed.data(), packed.size());
            } else {
                response.setStatusAndReason(Poco::Net::HTTPResponse::HTTP_NOT_FOUND);
                // The empty send is still needed: it is what puts the status line and headers on
                // the wire.
                response.sendBuffer("", 0);
            }
        }
    };
    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            // Poco deletes the handler once the request is answered, so each request needs a new
            // one.
            return new Handler;
        }
    };
    // Must stay declared before the server: members are built in this order, and the server is
    // constructed from the bound socket.
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

// Gives each test a fresh player attached to a host window double, with a temporary folder for
// worlds and cache. A test writes a world with World(), loads it with LoadUrl() and looks up nodes
// with Def(), while the reporter and the log collect what the player says and sends.
class GPlayerWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The node factories are static and outlast a single test, so they are created only by the
        // first test that finds them absent.
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        // The cache directory is shared by the whole process. It is saved here, pointed at the
        // test's own folder, and put back in TearDown.
        savedCache = GFile::cacheDirectory;
        GFile::cacheDirectory = (folder / "").c_str();
        host.reporter = &reporter;
        player = new GPlayer;
        // The fixture's own reference, which keeps the player alive until the Release in TearDown.
        player->AddRef();
        player->SetHostWindow(&host);
    }
    void TearDown() override
    {
        // Shut down first, while the host window, the reporter and the log can still take
        // messages. The window is detached before the release because it is a fixture member and
        // would be gone for a player that another reference kept alive.
        player->Term();
        player->SetHostWindow(nullptr);
        player->Release();
        GFile::cacheDirectory = savedCache;
    }
    // Writes the text under this name in the test's folder and returns the path to give to
    // LoadUrl. The text is a std::string, so binary files with zero bytes work too.
    std::string World(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        WriteFile(path, text);
        return path;
    }

public:
    // Def is protected, so a helper class that merely holds a reference to the fixture, such as
    // the probe in the script test, needs this public way in.
    SnNode* DefPublic(const char* name) const { return Def(name); }

protected:
    // Null means either that the node is missing or that no world is loaded. A check that an old
    // node is gone therefore says more when paired with one that finds a new node.
    SnNode* Def(const char* name) const
    {
        return player->getWorld() ? player->getWorld()->getNode(GName(name)) : nullptr;
    }

    TempDir folder;
    GString savedCache;
    std::vector<std::string> log;  // outlives the player's shut-down, which still sends events
    WorldReporter reporter;
    HostWindowDouble host;
    GPlayer* player = nullptr;
};

}  // namespace

TEST_F(GPlayerWorld, ReplacingSendsTheOldUnloadBeforeTheNewLoad)
{
    player->onUnload.addConnection(new WorldEventLog(*player, "unload", log), false);
    player->onLoad.addConnection(new WorldEventLog(*player, "load", log), false);

    ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
    ASSERT_NE(nullptr, Def("A"));
    // Drops what the first load logged, so that just the events of the replacement are compared.
    log.clear();
    ASSERT_EQ(0, player->LoadUrl(World("b.wrl", kWorldB).c_str()));
    // The file names matter as much as the order: at unload the player still answers with the old
    // URL, and at load already with the new one.
    EXPECT_EQ((std::vector<std::string> {"unload a.wrl", "load b.wrl"}), log);
    EXPECT_EQ(nullptr, Def("A"));
    EXPECT_NE(nullptr, Def("B"));
    const std::string url = player->worldUrl.getValue().getString();
    // The URL carries the whole path, so its last five characters, the length of "b.wrl", are
    // compared.
    EXPECT_EQ("b.wrl", url.substr(url.size() - 5));
    // Equality is allowed, since both events of one replacement may carry the same time.
    EXPECT_GE(player->onLoad.getValue(), player->onUnload.getValue());
    EXPECT_TRUE(reporter.errors.empty());
}

TEST_F(GPlayerWorld, WorldOptionsApplyInOrderAndAreGoneAfterTheNextWorld)
{
    player->SetOption("timeStart", "0");
    const std::string withOptions = World("options.wrl",
                                          "#VRML V2.0 utf8\n"
                                          "WorldInfo { title \"Clock\" info [\n"
                                          "  \"options:relativeTime=true,timeRate=2\"\n"
                                          "  \"A plain line\"\n"
                                          "  \"options:timeRate=3,pause=true\"\n"
                                          "  \"OPTIONS:play=true\"\n"
                                          "  \"options:loadAsyncInline=false\"\n"
                                          "] }\n");
    // The first options line sets timeRate to 2 and the third info string raises it to 3, so later
    // lines win. The plain line between them is skipped without ending the search.
    ASSERT_EQ(0, player->LoadUrl(withOptions.c_str()));
    EXPECT_TRUE(player->relativeTime);
    // No options line names realTimeClock; it changes as a consequence of the others and comes
    // back with them below.
    EXPECT_FALSE(player->realTimeClock);
    EXPECT_EQ(3.0, player->timeRate);
    EXPECT_TRUE(player->clockFrozen);
    EXPECT_FALSE(player->clockRunning);  // "OPTIONS:" is not an options line
    // The refused option costs one warning but does not fail the load. The plain line and the
    // "OPTIONS:" line pass without any warning.
    ASSERT_EQ(1u, reporter.warnings.size());
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("loadAsyncInline"));
    EXPECT_EQ((std::vector<std::string> {"Clock"}), host.titles);

    // This world has no WorldInfo, so the values seen now are those from before the first world.
    // The rate returns to 1, not to the 2 that the first options line had set in between.
    ASSERT_EQ(0, player->LoadUrl(World("plain.wrl", kWorldB).c_str()));
    EXPECT_FALSE(player->relativeTime);
    EXPECT_TRUE(player->realTimeClock);
    EXPECT_EQ(1.0, player->timeRate);
    EXPECT_FALSE(player->clockFrozen);
}

TEST_F(GPlayerWorld, TheUsersOwnValueComesBackAfterAWorldChangedIt)
{
    // Without a user's choice relativeTime is false, as the previous test shows. Setting it to
    // true separates a return to the user's value from a mere reset to the default.
    ASSERT_TRUE(player->SetOption("relativeTime", "TRUE"));
    ASSERT_EQ(0,
              player->LoadUrl(World("a.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "WorldInfo { info \"options:relativeTime=false\" }\n")
                                  .c_str()));
    EXPECT_FALSE(player->relativeTime);
    ASSERT_EQ(0, player->LoadUrl(World("b.wrl", kWorldB).c_str()));
    EXPECT_TRUE(player->relativeTime);
    // Also the options that cannot be asked come back to the user's values.
    player->smooth = true;
    // Each option is set to the opposite of what the user has: two go from true to false and two
    // from false to true. Change and restoration are thus both visible for all four.
    ASSERT_EQ(0,
              player->LoadUrl(World("c.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "WorldInfo { info \"options:viewpointAnimation="
                                    "FALSE,smooth=FALSE,viewpointAnimationCenter=TRUE,"
                                    "wwwProgress=TRUE\" }\n")
                                  .c_str()));
    EXPECT_FALSE(player->viewpointAnimation);
    EXPECT_FALSE(player->smooth);
    EXPECT_TRUE(player->viewpointAnimationCenterSet);
    // This option is stored as one bit among other load message flags, so the bit is masked out
    // instead of comparing the whole value.
    EXPECT_TRUE(player->loads.loadMessageFlags & GPlayer::kLoadMessageProgress);
    ASSERT_EQ(0, player->LoadUrl(World("b.wrl", kWorldB).c_str()));
    EXPECT_TRUE(player->viewpointAnimation);
    EXPECT_TRUE(player->smooth);
    EXPECT_FALSE(player->viewpointAnimationCenterSet);
    EXPECT_FALSE(player->loads.loadMessageFlags & GPlayer::kLoadMessageProgress);
    // Options from scripts and the user are never refused.
    EXPECT_FALSE(GPlayer::IsWorldOption("loadAsyncInline"));
    EXPECT_TRUE(player->SetOptions("pause=true"));
}

TEST_F(GPlayerWorld, ViewpointOnlyWorldExaminesAndBindsTheFirstViewpoint)
{
    ASSERT_EQ(0,
              player->LoadUrl(World("views.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "DEF Front Viewpoint { position 0 0 10 }\n"
                                    "DEF Side Viewpoint { position 10 0 0 }\n")
                                  .c_str()));
    // The file has neither geometry nor a NavigationInfo, so the mode comes from the player's own
    // choice.
    EXPECT_EQ(NAV_EXAMINE, player->navigation->getNavigationMode());
    ASSERT_EQ(2, player->viewpoints.getNum());
    // The list follows the order of the file, and the bound viewpoint and the index must both
    // point to its first entry.
    EXPECT_EQ(Def("Front"), player->viewpoints.get1(0));
    EXPECT_EQ(Def("Front"), player->boundViewpoint.getValue());
    EXPECT_EQ(0, player->viewpointIndex);

    // The next world starts without the old world's bound nodes.
    ASSERT_EQ(0, player->LoadUrl(World("empty.wrl", kWorldB).c_str()));
    // The new world has no viewpoint, so any entry found here would be a node left over from the
    // old world.
    EXPECT_EQ(0, player->viewpoints.getNum());
    EXPECT_EQ(nullptr, player->boundViewpoint.getValue());
}

TEST_F(GPlayerWorld, ImageFileBecomesAFlatWorld)
{
    // Eight signature bytes and 32 zeros are not a picture that can be decoded. The flat world
    // must therefore come about without the image's contents.
    const std::string image =
        World("picture.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0'));
    ASSERT_EQ(0, player->LoadUrl(image.c_str()));
    SnScene* world = player->getWorld();
    ASSERT_NE(nullptr, world);
    EXPECT_TRUE(world->is2D.getValue());
    ASSERT_EQ(1, world->children.getNum());
    SnNode* shape = world->children.get1(0);
    EXPECT_STREQ("Shape", shape->GetType());
    // Follows shape, appearance, texture and url by field name. A cast to the wrong field type
    // gives null, and each ASSERT stops the test before that null is used.
    auto* appearance = dynamic_cast<SnSFNode*>(shape->getField("appearance"));
    ASSERT_TRUE(appearance && appearance->getValue());
    auto* texture = dynamic_cast<SnSFNode*>(appearance->getValue()->getField("texture"));
    ASSERT_TRUE(texture && texture->getValue());
    auto* url = dynamic_cast<SnMFString*>(texture->getValue()->getField("url"));
    ASSERT_TRUE(url && url->getNum() == 1);
    // The texture refers to the file by the same path that was loaded, so the image itself is the
    // texture's source.
    EXPECT_EQ(image, (*url)[0].getString());
    EXPECT_EQ(NAV_SLIDE2D, player->navigation->getNavigationMode());
}

TEST_F(GPlayerWorld, TheUrlFragmentBindsThatViewpoint)
{
    const std::string world = World("rooms.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "DEF Hall Viewpoint { position 0 0 10 }\n"
                                    "DEF Study Viewpoint { position 10 0 0 "
                                    "description \"Reading corner\" }\n");
    // A fragment may match a DEF name or a description: "#Study" and "#Reading corner" lead to the
    // same node, the second with an unescaped space. The index is the viewpoint's place in the
    // file, counted from 0.
    const struct {
        const char* fragment;
        const char* bound;
        int index;
    } cases[] = {{"#Study", "Study", 1}, {"#Reading corner", "Study", 1}, {"#Hall", "Hall", 0}};
    // "#Hall" comes last, so its load must bring the index back from 1 to 0 instead of keeping the
    // previous result.
    for (const auto& c : cases) {
        ASSERT_EQ(0, player->LoadUrl((world + c.fragment).c_str())) << c.fragment;
        EXPECT_EQ(Def(c.bound), player->boundViewpoint.getValue()) << c.fragment;
        EXPECT_EQ(c.index, player->viewpointIndex) << c.fragment;
    }
    // A name the world does not have is reported and the first viewpoint stays bound.
    reporter.warnings.clear();
    // The unknown name does not fail the load. The warnings were cleared just before, so the
    // single one counted below belongs to this load.
    ASSERT_EQ(0, player->LoadUrl((world + "#Attic").c_str()));
    EXPECT_EQ(Def("Hall"), player->boundViewpoint.getValue());
    ASSERT_EQ(1u, reporter.warnings.size());
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("Attic"));
}

TEST_F(GPlayerWorld, AMovieFileBecomesAFlatWorldPlayingInALoop)
{
    // The smallest GIF: one pixel, one frame.
    const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                          "\x00\x02\x02\x44\x01\x00;",
                          43);
    // The string above needs its explicit length of 43: the data contains zero bytes, and without
    // a length it would end after the first seven.
    const std::string movie = World("spinner.gif", gif);
    ASSERT_EQ(0, player->LoadUrl(movie.c_str()));
    SnScene* world = player->getWorld();
    ASSERT_NE(nullptr, world);
    EXPECT_TRUE(world->is2D.getValue());
    ASSERT_EQ(1, world->children.getNum());
    auto* appearance = dynamic_cast<SnSFNode*>(world->children.get1(0)->getField("appearance"));
    ASSERT_TRUE(appearance && appearance->getValue());
    auto* texture = dynamic_cast<SnSFNode*>(appearance->getValue()->getField("texture"));
    ASSERT_TRUE(texture && texture->getValue());
    SnNode* node = texture->getValue();
    EXPECT_STREQ("MovieTexture", node->GetType());
    auto* url = dynamic_cast<SnMFString*>(node->getField("url"));
    // At least one entry is asked for here, and the first must be the movie itself.
    ASSERT_TRUE(url && url->getNum() >= 1);
    EXPECT_EQ(movie, (*url)[0].getString());
    // Reads the values in their text form, which spares a cast to each field's type; a true
    // boolean reads "TRUE".
    GString text;
    node->getField("loop")->get(text);
    EXPECT_STREQ("TRUE", text.getString());
    node->getField("repeatS")->get(text);
    EXPECT_STREQ("FALSE", text.getString());
    // The player reports the movie's own path as the world's URL, although the scene around it was
    // generated.
    EXPECT_EQ(movie, player->worldUrl.getValue().getString());
    EXPECT_EQ(NAV_SLIDE2D, player->navigation->getNavigationMode());

    // Shown on a quad facing the viewer; a movie of unknown size is square.
    auto* geometry = dynamic_cast<SnSFNode*>(world->children.get1(0)->getField("geometry"));
    ASSERT_TRUE(geometry && geometry->getValue());
    SnNode* quad = geometry->getValue();
    EXPECT_STREQ("IndexedFaceSet", quad->GetType());
    // A single face over four corners; the -1 ends it.
    quad->getField("coordIndex")->get(text);
    EXPECT_STREQ("[0, 1, 2, 3, -1]", text.getString());
    auto* coord = dynamic_cast<SnSFNode*>(quad->getField("coord"));
    ASSERT_TRUE(coord && coord->getValue());
    // The corners span 1 by 1 around the origin in the plane z = 0. They run counter-clockwise as
    // seen from +z, which makes that the front side.
    coord->getValue()->getField("point")->get(text);
    EXPECT_STREQ("[-0.5 -0.5 0, 0.5 -0.5 0, 0.5 0.5 0, -0.5 0.5 0]", text.getString());
    auto* texCoord = dynamic_cast<SnSFNode*>(quad->getField("texCoord"));
    ASSERT_TRUE(texCoord && texCoord->getValue());
}

TEST_F(GPlayerWorld, RefusedFilesKeepTheCurrentWorld)
{
    ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
    // Keeping the pointer lets the loop tell that the very same scene object stays, not an equal
    // one loaded again.
    SnScene* world = player->getWorld();
    const std::string url = player->worldUrl.getValue().getString();

    // Four ways to fail: a text file, a sound, a world name with a wrong header, and a file that
    // does not exist.
    const std::string refused[] = {
        World("notes.txt", "plain text, no world\n"), World("clip.wav", "RIFF....WAVEfmt "),
        World("broken.wrl", "not a VRML header\n"), folder / "missing.wrl"};
    for (const std::string& file : refused) {
        // Cleared on each pass, so the error found afterwards was reported for this file and not
        // for an earlier one.
        reporter.errors.clear();
        EXPECT_LT(player->LoadUrl(file.c_str()), 0) << file;
        EXPECT_FALSE(reporter.errors.empty()) << file;
        EXPECT_EQ(world, player->getWorld()) << file;
        EXPECT_EQ(url, player->worldUrl.getValue().getString()) << file;
        EXPECT_NE(nullptr, Def("A")) << file;
    }
}

TEST_F(GPlayerWorld, WorldFromALoopbackServerAndA404)
{
    WorldServer server;
    // A local world comes first, so that the one from the server has something to replace.
    ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
    ASSERT_EQ(0, player->LoadUrl(server.Url("/world.wrl").c_str()));
    EXPECT_NE(nullptr, Def("B"));
    EXPECT_EQ(server.Url("/world.wrl"), player->worldUrl.getValue().getString());
    EXPECT_TRUE(reporter.errors.empty());

    SnScene* world = player->getWorld();
    // The 404 must reach the caller as a negative result; its empty body must not turn into an
    // empty world.
    EXPECT_LT(player->LoadUrl(server.Url("/gone.wrl").c_str()), 0);
    EXPECT_FALSE(reporter.errors.empty());
    EXPECT_EQ(world, player->getWorld());
    EXPECT_NE(nullptr, Def("B"));
}

TEST_F(GPlayerWorld, EveryFormTheReaderOpensThePlayerOpens)
{
    // A zip archive with its world one folder down.
    const std::string archive = folder / "packed.zip";
    {
        zipFile zip = zipOpen(archive.c_str(), APPEND_STATUS_CREATE);
        ASSERT_NE(nullptr, zip);
        ASSERT_EQ(ZIP_OK,
                  zipOpenNewFileInZip(zip, "inner/world.wrl", nullptr, nullptr, 0, nullptr, 0,
                                      nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION));
        zipWriteInFileInZip(zip, kWorldB, sizeof kWorldB - 1);
        zipCloseFileInZip(zip);
        // Closing writes the archive's central directory, so it has to happen before the player
        // opens the file.
        zipClose(zip, nullptr);
    }
    WorldServer server;
    // The def is a node expected after the load. None of the cases uses "A", the name in the world
    // loaded between them.
    const struct Case {
        std::string url;
        const char* def;
    } cases[] = {
        {archive, "B"},
        // Plain text, but for the '#' that would start the URL's fragment.
        {"data:model/vrml,%23VRML V2.0 utf8\nDEF B Group { }\n", "B"},
        {"data:model/vrml;base64,I1ZSTUwgVjIuMCB1dGY4CkRFRiBCIEdyb3VwIHsgfQo=", "B"},
        {"data:model/vrml,%23VRML%20V2.0%20utf8%0ADEF%20B%20Group%20%7B%20%7D", "B"},
        {"data:model/x3d+xml,<X3D><Scene><Group DEF='X'/></Scene></X3D>", "X"},
        {server.Url("/world.wrl.gz"), "B"},
        {server.Url("/world.x3dv.gz"), "C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        reporter.errors.clear();
        // A world in between, so that each case must replace it.
        ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
        // EXPECT instead of ASSERT, so one form that fails does not keep the remaining ones from
        // being tried.
        EXPECT_EQ(0, player->LoadUrl(c.url.c_str()));
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(reporter.errors.empty()) << reporter.errors.front();
        EXPECT_NE(nullptr, Def(c.def));
        EXPECT_EQ(nullptr, Def("A"));
    }
}

TEST_F(GPlayerWorld, ReplaceWorldAndLoadUrlInOneTick)
{
    ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
    std::vector<std::string>& order = log;
    // Connected after the first load, so "load a.wrl" does not appear in the record.
    player->onLoad.addConnection(new WorldEventLog(*player, "load", order), false);
    // The host writes into the same list as the onLoad connection, which puts the player's events
    // and the host's calls into one order.
    host.journal = &order;

    auto* replacement = new SnScene;
    // The test's own reference, held until the end so that the pointer can still be compared after
    // the player has taken the scene.
    replacement->AddRef();
    replacement->SetUrl("replacement.wrl");
    player->RequestReplaceWorld(replacement);
    SnMFString urls, parameters;
    // The list is given room for one entry before set1 writes to index 0.
    urls.makeRoom(1, true);
    urls.set1(0, GString("next.wrl"));
    player->RequestLoadUrl(urls, parameters);
    // Both requests are only noted so far; nothing may happen before OnIdle.
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(host.followed.empty());

    player->OnIdle();
    // One tick serves both requests, the replacement first. The URL is handed to the host to
    // follow, so the player's world is still the replacement afterwards.
    EXPECT_EQ((std::vector<std::string> {"load replacement.wrl", "follow next.wrl"}), order);
    EXPECT_EQ(replacement, player->getWorld());
    // Nothing is left waiting, so a further check must not change the scene again.
    EXPECT_FALSE(player->CheckForSceneChange());
    replacement->Release();
}

// Only the first WorldInfo of a world carries options; "Options:" is no options line.
TEST_F(GPlayerWorld, OnlyTheFirstWorldInfoCarriesOptions)
{
    ASSERT_EQ(0,
              player->LoadUrl(World("two.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "WorldInfo { info \"Options:timeRate=4\" }\n"
                                    "WorldInfo { info \"options:timeRate=2\" }\n")
                                  .c_str()));
    // A rate of 4 would mean that "Options:" was accepted, and 2 that the second WorldInfo was
    // read. The first WorldInfo uses up the turn even though it holds no valid options line.
    EXPECT_EQ(1.0, player->timeRate);
}

// A world's scripts run their initialize before onLoad announces the world, without a tick, and
// a route from the Browser's onLoad sees what they set.
TEST_F(GPlayerWorld, ScriptsAreInitialisedBeforeTheWorldIsAnnounced)
{
    const std::string world = World("script.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "DEF T Transform { }\n"
                                    "DEF S Script { eventOut SFVec3f place\n"
                                    "  url \"vrmlscript: function initialize() {\n"
                                    "    place = new SFVec3f(1, 2, 3); }\" }\n"
                                    "ROUTE S.place TO T.set_translation\n");
    std::vector<float> atLoad;
    class Probe : public SnConnectionBase {
    public:
        Probe(GPlayerWorld& test, std::vector<float>& seen) : test(test), seen(seen) { }
        int OnTrigger(SnField*) override
        {
            // If T is missing or of another type nothing is recorded, and the comparison after the
            // load then fails.
            if (auto* t = dynamic_cast<SnTransform*>(test.DefPublic("T")))
                seen.push_back(t->translation.getValue().y);
            return 0;
        }
        GPlayerWorld& test;
        std::vector<float>& seen;
    };
    player->onLoad.addConnection(new Probe(*this, atLoad), false);
    ASSERT_EQ(0, player->LoadUrl(world.c_str()));
    // The script sets place to (1, 2, 3) and the route carries it to T, so y must read 2 during
    // onLoad. The single entry also shows that the event came once.
    EXPECT_EQ((std::vector<float> {2.0f}), atLoad);
}

// What one world pressed or switched does not reach the next one.
TEST_F(GPlayerWorld, TheNextWorldStartsWithoutThePressedAnchorAndWithTheUsersCollision)
{
    ASSERT_EQ(0,
              player->LoadUrl(World("a.wrl",
                                    "#VRML V2.0 utf8\n"
                                    "DEF L Anchor { url \"b.wrl\" }\n")
                                  .c_str()));
    // Set directly, in place of simulated mouse input. The anchor belongs to the world about to be
    // replaced.
    player->picking.pendingAnchor = Def("L");
    ASSERT_TRUE(player->navigation);
    player->navigation->collisionDetection = false;  // as a bound Camera { collide FALSE } does
    // The player's flag holds the user's choice and the navigation's flag the current state. If
    // the user's were false too, the last check would have nothing to restore.
    ASSERT_TRUE(player->collisionDetection);
    ASSERT_EQ(0, player->LoadUrl(World("b.wrl", kWorldB).c_str()));
    EXPECT_EQ(nullptr, player->picking.pendingAnchor.get());
    EXPECT_TRUE(player->navigation->collisionDetection);
}

// A finished EXTERNPROTO file rebuilds the scene information at once, so the instances it
// completes take part without waiting; other finished files leave that to the registration.
TEST_F(GPlayerWorld, AnArrivedPrototypeRebuildsTheSceneInformation)
{
    ASSERT_EQ(0, player->LoadUrl(World("a.wrl", kWorldA).c_str()));
    Ref<GFile> proto(new GFile);
    // The requester is the difference between the two files; neither is given a URL or data here.
    proto->requester = "EXTERNPROTO";
    Ref<GFile> picture(new GFile);
    picture->requester = "ImageTexture";
    // Any value other than 0 would do: a rebuild shows by setting it back to 0.
    player->world.sceneInfoDirty = 3;
    // The picture goes first, because the prototype resets the mark. Both calls return false, so
    // only the mark tells them apart.
    EXPECT_FALSE(player->checkCreateVrmlFromUrl(picture.get()));
    EXPECT_EQ(3, player->world.sceneInfoDirty);
    EXPECT_FALSE(player->checkCreateVrmlFromUrl(proto.get()));
    EXPECT_EQ(0, player->world.sceneInfoDirty);
}
