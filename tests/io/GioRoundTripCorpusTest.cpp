// Round trip: every VRML97 world of the corpus that reads, and the writer's own fixtures, are
// written in each encoding with orvane-probe write, read back with orvane-probe read, and must
// keep their numbers of nodes, routes and PROTOs.

#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(ORVANE_PROBE) && defined(ORVANE_SHARED_DIR)

namespace {

namespace fs = std::filesystem;

// Runs a command; answers its standard output and exit status.
int run(const std::string& command, std::string& output)
{
    output.clear();
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Runs the commands a few at a time (most of each one's time is process start-up) and answers
// their exit statuses in order.
std::vector<int> runAll(const std::vector<std::string>& commands)
{
    std::vector<int> statuses(commands.size(), -1);
    std::atomic<size_t> next {0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            std::string output;
            for (size_t i = next++; i < commands.size(); i = next++)
                statuses[i] = run(commands[i], output);
        });
    for (std::thread& worker : pool)
        worker.join();
    return statuses;
}

std::string quoted(const std::string& path)
{
    std::string text = "'";
    for (char c : path)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// "nodes=N routes=R" of every file that read, by file name.
std::map<std::string, std::string> readCounts(const std::vector<std::string>& files)
{
    std::map<std::string, std::string> counts;
    for (size_t start = 0; start < files.size(); start += 64) {
        std::string command = ORVANE_PROBE " read";
        for (size_t i = start; i < files.size() && i < start + 64; i++)
            command += " " + quoted(files[i]);
        std::string output;
        run(command, output);
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.compare(0, 3, "OK ") != 0)
                continue;
            const size_t nodes = line.rfind(" nodes=");
            const size_t protos = line.find(" protos=", nodes);
            if (nodes == std::string::npos || protos == std::string::npos)
                continue;
            const size_t ms = line.find(" ms=", protos);
            counts[line.substr(3, nodes - 3)] = line.substr(nodes + 1, ms - nodes - 1);
        }
    }
    return counts;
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

// Writes each world that read in the given encodings and reads it back.
void roundTrip(const std::map<std::string, std::string>& original, const std::string& tag,
               const std::vector<Encoding>& chosen)
{
    // A folder of this run's own: builds tested side by side must not share one.
    const fs::path out =
        fs::path(testing::TempDir()) / ("orvane-roundtrip-" + tag + "-" + std::to_string(getpid()));
    fs::remove_all(out);
    fs::create_directories(out);
    for (const auto& e : chosen) {
        std::vector<std::string> written;
        std::vector<std::string> commands;
        std::map<std::string, std::string> source;
        int index = 0;
        for (const auto& [world, counts] : original) {
            const std::string path =
                (out / (std::string(e.encoding) + "-" + std::to_string(index++) + e.extension))
                    .string();
            commands.push_back(std::string(ORVANE_PROBE) + " write --encoding " + e.encoding + " " +
                               quoted(world) + " -o " + quoted(path));
            written.push_back(path);
            source[path] = world;
        }
        const std::vector<int> statuses = runAll(commands);
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(statuses[i], 0) << e.encoding << " " << source[written[i]];
        const std::map<std::string, std::string> back = readCounts(written);
        for (const std::string& path : written) {
            const std::string& world = source[path];
            auto found = back.find(path);
            if (found == back.end()) {
                std::string output;
                run(std::string(ORVANE_PROBE) + " read " + quoted(path), output);
                ADD_FAILURE() << e.encoding << ": " << world << " does not read back: " << output;
                continue;
            }
            EXPECT_EQ(found->second, original.at(world))
                << e.encoding << ": " << world << " as " << path;
        }
    }
    fs::remove_all(out);
}

}  // namespace

TEST(GioRoundTrip, FixturesKeepTheirNodesAndRoutesInEveryEncoding)
{
    const std::vector<std::string> worlds = worldsIn(fs::path(ORVANE_TEST_DATA) / "writer");
    ASSERT_FALSE(worlds.empty());
    const std::map<std::string, std::string> original = readCounts(worlds);
    ASSERT_EQ(original.size(), worlds.size()) << "a fixture does not read";
    roundTrip(original, "fixtures",
              std::vector<Encoding>(std::begin(encodings), std::end(encodings)));
}

// One test per encoding and sixteenth of the corpus, so that they run side by side: under the
// sanitizers each one fits its time limit on a busy machine.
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

class GioRoundTripCorpus : public ::testing::TestWithParam<Shard> { };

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
    const std::map<std::string, std::string> original = readCounts(worlds);
    const Encoding& e = GetParam().encoding;
    roundTrip(original,
              std::string("corpus-") + e.encoding + "-" + std::to_string(GetParam().index), {e});
    RecordProperty("worlds", (int)original.size());
}

INSTANTIATE_TEST_SUITE_P(Encodings, GioRoundTripCorpus, ::testing::ValuesIn(AllShards()),
                         [](const auto& info) {
                             return std::string(info.param.encoding.encoding) + "_" +
                                 std::to_string(info.param.index + 1) + "of" +
                                 std::to_string(kShards);
                         });

#endif
