// Round trip: every VRML97 world of the corpus that reads, and the writer's own fixtures, are
// written in each encoding and read back by the probe's own road, and must keep their numbers of
// nodes, routes and PROTOs. The probe's commands have tests of their own; here each world is read
// once and written from that scene, all in this process.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "tools/ProbeCounts.h"
#include "tools/ProbeReporter.h"
#include "tools/ProbeWorld.h"

#ifdef ORVANE_SHARED_DIR

namespace {

namespace fs = std::filesystem;

// A world read by the probe's road, with what the probe's read line says of it.
struct ReadWorld {
    Ref<SnScene> scene;
    std::string counts;  // "nodes=N routes=R protos=P"
    std::string error;   // the first reported error when it did not read
};

ReadWorld readWorld(const std::string& path)
{
    ReadWorld world;
    world.scene = new SnScene;
    ProbeReporter reporter;
    GString message;
    if (!ProbeReadWorld(path.c_str(), reporter, world.scene.get(), message)) {
        world.error = message.getString() ? message.getString() : "";
        world.scene = nullptr;
        return world;
    }
    const ProbeCounts c = CountScene(world.scene.get());
    world.counts = "nodes=" + std::to_string(c.nodes) + " routes=" + std::to_string(c.routes) +
        " protos=" + std::to_string(c.protos);
    return world;
}

std::vector<std::string> worldsIn(const fs::path& folder)
{
    std::vector<std::string> worlds;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".wrl")
            worlds.push_back(entry.path().string());
    std::sort(worlds.begin(), worlds.end());
    return worlds;
}

struct Encoding {
    const char* encoding;
    const char* extension;
};

const Encoding encodings[] = {
    {"vrml97", ".wrl"}, {"x3dv", ".x3dv"}, {"x3d", ".x3d"}, {"mpeg4", ".wrl"}};

// The node factories the probe reads with, for this test's process.
class RoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SnDB::createFactories(); }
    static void TearDownTestSuite() { SnDB::deleteFactories(); }
};

// Writes each world that read in the given encodings and reads it back; answers how many worlds
// read. Worlds that do not read are left out, as the probe's read leaves them out.
int roundTrip(const std::vector<std::string>& worlds, const std::string& tag,
              const std::vector<Encoding>& chosen)
{
    // A folder of this run's own: builds tested side by side must not share one.
    const fs::path out =
        fs::path(testing::TempDir()) / ("orvane-roundtrip-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    int read = 0;
    int index = 0;
    for (const std::string& path : worlds) {
        const ReadWorld original = readWorld(path);
        ++index;
        if (!original.scene)
            continue;
        ++read;
        for (const Encoding& e : chosen) {
            const std::string written =
                (out / (std::string(e.encoding) + "-" + std::to_string(index) + e.extension))
                    .string();
            GString message;
            const bool wrote = ProbeWriteScene(
                original.scene.get(), ProbeEncodingFormat(e.encoding), written.c_str(), message);
            EXPECT_TRUE(wrote) << e.encoding << " " << path << ": " << message.getString();
            if (!wrote)
                continue;
            const ReadWorld back = readWorld(written);
            if (!back.scene) {
                ADD_FAILURE() << e.encoding << ": " << path << " does not read back: FAIL "
                              << written << ": " << back.error;
                continue;
            }
            EXPECT_EQ(back.counts, original.counts)
                << e.encoding << ": " << path << " as " << written;
        }
    }
    fs::remove_all(out);
    return read;
}

class GioRoundTrip : public RoundTripTest { };

}  // namespace

TEST_F(GioRoundTrip, FixturesKeepTheirNodesAndRoutesInEveryEncoding)
{
    const std::vector<std::string> worlds = worldsIn(fs::path(ORVANE_TEST_DATA) / "writer");
    ASSERT_FALSE(worlds.empty());
    const int read = roundTrip(worlds, "fixtures",
                               std::vector<Encoding>(std::begin(encodings), std::end(encodings)));
    ASSERT_EQ(read, (int)worlds.size()) << "a fixture does not read";
}

namespace {

// One test per encoding and sixteenth of the corpus, so that they run side by side.
struct Shard {
    Encoding encoding;
    int index;
};
constexpr int kShards = 16;

std::vector<Shard> AllShards()
{
    std::vector<Shard> shards;
    for (const Encoding& e : encodings)
        for (int i = 0; i < kShards; ++i)
            shards.push_back({e, i});
    return shards;
}

class GioRoundTripCorpus : public RoundTripTest, public ::testing::WithParamInterface<Shard> { };

}  // namespace

TEST_P(GioRoundTripCorpus, WorldsKeepTheirNodesAndRoutes)
{
    const fs::path corpus = fs::path(ORVANE_SHARED_DIR) / "corpus" / "sourcebook";
    if (!fs::is_directory(corpus))
        GTEST_SKIP() << "no corpus at " << corpus;
    const std::vector<std::string> all = worldsIn(corpus);
    ASSERT_FALSE(all.empty());
    std::vector<std::string> worlds;
    for (size_t i = GetParam().index; i < all.size(); i += kShards)
        worlds.push_back(all[i]);
    const Encoding& e = GetParam().encoding;
    const int read = roundTrip(
        worlds, std::string("corpus-") + e.encoding + "-" + std::to_string(GetParam().index), {e});
    RecordProperty("worlds", read);
}

INSTANTIATE_TEST_SUITE_P(Encodings, GioRoundTripCorpus, ::testing::ValuesIn(AllShards()),
                         [](const auto& info) {
                             return std::string(info.param.encoding.encoding) + "_" +
                                 std::to_string(info.param.index + 1) + "of" +
                                 std::to_string(kShards);
                         });

#endif
