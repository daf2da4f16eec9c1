// orvane-probe in a temporary folder and a cache folder of the test's own: downloads and unpacked
// archives go into the per-user cache, and whatever temporary files and folders a run makes are
// gone when it ends, also when it is ended by SIGTERM in the middle of a download.

#include <gtest/gtest.h>

#include "support/LoopbackServer.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/Net/StreamSocket.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <minizip/zip.h>

extern char** environ;

#ifdef ORVANE_PROBE

namespace {

namespace fs = std::filesystem;

struct Folders {
    Folders()
    {
        std::string pattern = (fs::temp_directory_path() / "orvane-probe-temp-XXXXXX").string();
        root = mkdtemp(&pattern[0]);
        fs::create_directories(root / "tmp");
        fs::create_directories(root / "cache");
    }
    ~Folders() { fs::remove_all(root); }
    fs::path root;
};

// Starts the probe with TMPDIR and XDG_CACHE_HOME set; answers its process id.
pid_t StartProbe(const std::vector<std::string>& args, const fs::path& tmp,
                 const std::string& cacheHome)
{
    std::vector<std::string> env = {"TMPDIR=" + tmp.string(), "XDG_CACHE_HOME=" + cacheHome};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0)
            env.push_back(*e);
    std::vector<std::string> argv = {ORVANE_PROBE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(&a[0]);
    argp.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(entry.path().string());
    return names;
}

std::string WriteWorldZip(const fs::path& path)
{
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    const std::string world = "#VRML V2.0 utf8\nGroup {}\n";
    zipOpenNewFileInZip(zip, "world.wrl", nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zip, world.data(), unsigned(world.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    return path.string();
}

// Answers one GET with a 200 that announces a megabyte, sends 100 bytes and then nothing more
// until the client goes away.
class StallingServer : public LoopbackServer {
public:
    StallingServer()
        : LoopbackServer([](LoopbackServer& server, Poco::Net::StreamSocket& peer) {
              Send(peer,
                   "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" +
                       std::string("#VRML V2.0 utf8\n") + std::string(84, '#'));
              server.HoldUntilTheClientLeaves(peer);
          })
    {
    }
};

// Waits (on file-system events, for at most 2 minutes) until a non-empty regular file exists somewhere
// below folder; answers its path.
std::string AwaitPartialFile(const fs::path& folder)
{
    const int events = inotify_init1(IN_CLOEXEC);
    std::vector<std::string> watched;
    std::string found;
    for (int round = 0; round < 2400 && found.empty(); ++round) {
        // Files come and go while the listing runs: every step answers an error, not a throw.
        std::error_code error;
        for (fs::recursive_directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string path = entry->path().string();
            std::error_code ignored;
            if (entry->is_directory(ignored) &&
                std::find(watched.begin(), watched.end(), path) == watched.end()) {
                inotify_add_watch(events, path.c_str(), IN_CREATE | IN_MODIFY);
                watched.push_back(path);
            } else if (entry->is_regular_file(ignored) && entry->file_size(ignored) > 0 &&
                       !ignored) {
                found = path;
            }
        }
        if (watched.empty()) {
            inotify_add_watch(events, folder.c_str(), IN_CREATE | IN_MODIFY);
            watched.push_back(folder.string());
        }
        if (found.empty()) {
            pollfd p = {events, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[4096];
                [[maybe_unused]] ssize_t n = read(events, buffer, sizeof buffer);
            }
        }
    }
    close(events);
    return found;
}

// Serves a small world at every path and counts the requests.
class CountingServer {
public:
    CountingServer()
        : socket(Poco::Net::SocketAddress("127.0.0.1", 0)),
          server(new Factory(hits), socket, new Poco::Net::HTTPServerParams)
    {
        server.start();
    }
    ~CountingServer() { server.stopAll(true); }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(socket.address().port()) + path;
    }
    std::atomic<int> hits {0};

private:
    struct Handler : Poco::Net::HTTPRequestHandler {
        explicit Handler(std::atomic<int>& hits) : hits(hits) { }
        void handleRequest(Poco::Net::HTTPServerRequest&,
                           Poco::Net::HTTPServerResponse& response) override
        {
            ++hits;
            const std::string world = "#VRML V2.0 utf8\nGroup {}\n";
            response.setContentType("model/vrml");
            response.sendBuffer(world.data(), world.size());
        }
        std::atomic<int>& hits;
    };
    struct Factory : Poco::Net::HTTPRequestHandlerFactory {
        explicit Factory(std::atomic<int>& hits) : hits(hits) { }
        Poco::Net::HTTPRequestHandler*
        createRequestHandler(const Poco::Net::HTTPServerRequest&) override
        {
            return new Handler(hits);
        }
        std::atomic<int>& hits;
    };
    Poco::Net::ServerSocket socket;
    Poco::Net::HTTPServer server;
};

}  // namespace

TEST(ProbeTempFiles, WorldReadTwiceDownloadsOnceIntoTheUserCache)
{
    Folders folders;
    CountingServer server;
    const std::string url = server.Url("/w.wrl");
    const int status = WaitFor(
        StartProbe({"read", url, url}, folders.root / "tmp", (folders.root / "cache").string()));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(1, server.hits.load());
    EXPECT_TRUE(Listing(folders.root / "tmp").empty());
    EXPECT_EQ(1u, Listing(folders.root / "cache" / "orvane").size());
}

TEST(ProbeTempFiles, ZipReadLeavesNothingInTmpWithOrWithoutACacheFolder)
{
    Folders folders;
    const std::string zip = WriteWorldZip(folders.root / "world.zip");
    // With the per-user cache folder: the archive is unpacked there, private to the user, into a
    // folder of its own that goes with the world.
    const fs::path cacheHome = folders.root / "cache";
    int status = WaitFor(StartProbe({"read", zip}, folders.root / "tmp", cacheHome.string()));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Listing(folders.root / "tmp").empty());
    struct stat info;
    ASSERT_EQ(0, stat((cacheHome / "orvane").c_str(), &info));
    EXPECT_EQ(0u, info.st_mode & 077);
    EXPECT_TRUE(Listing(cacheHome / "orvane").empty());

    // Without one (it cannot be made), the unpacked folder is temporary and goes with the world.
    status = WaitFor(StartProbe({"read", zip, zip}, folders.root / "tmp", "/proc/orvane-none"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Listing(folders.root / "tmp").empty());
}

// A program killed (SIGKILL) while it held an unpacked archive leaves the folder and its free lock
// behind: the next start removes them, and keeps the folder of a program still running (here
// this test, which holds its lock).
TEST(ProbeTempFiles, UnpackFoldersLeftByAKilledProgramGoAtTheNextStart)
{
    Folders folders;
    const fs::path cache = folders.root / "cache" / "orvane";
    fs::create_directories(cache / "host" / "w.zip~dir-Dead01-Ab12Cd");
    std::ofstream(cache / "host" / "w.zip~dir-Dead01-Ab12Cd" / "w.wrl") << std::string(4096, 'x');
    std::ofstream(cache / ".unpack-Dead01") << "999999999\n";
    fs::create_directories(cache / "live.zip~dir-Live01-Cd34Ef");
    std::ofstream(cache / "live.zip~dir-Live01-Cd34Ef" / "w.wrl") << "#VRML V2.0 utf8\n";
    const int held = open((cache / ".unpack-Live01").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, flock(held, LOCK_EX));
    const fs::path world = folders.root / "w.wrl";
    std::ofstream(world) << "#VRML V2.0 utf8\nGroup {}\n";
    const int status = WaitFor(StartProbe({"read", world.string()}, folders.root / "tmp",
                                          (folders.root / "cache").string()));
    close(held);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(fs::exists(cache / "host" / "w.zip~dir-Dead01-Ab12Cd"));
    EXPECT_FALSE(fs::exists(cache / ".unpack-Dead01"));
    EXPECT_TRUE(fs::exists(cache / "live.zip~dir-Live01-Cd34Ef" / "w.wrl"));
    EXPECT_TRUE(fs::exists(cache / ".unpack-Live01"));
}

TEST(ProbeTempFiles, DownloadEndedBySigtermLeavesNoPartialFile)
{
    // Into a temporary file without a cache folder, beside its cache file with one.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cache folder" : "no cache folder");
        Folders folders;
        StallingServer server;
        const fs::path tmp = folders.root / "tmp";
        const fs::path cacheHome = folders.root / "cache";
        const pid_t pid = StartProbe({"read", server.Url("/w.wrl")}, tmp,
                                     cached ? cacheHome.string() : "/proc/orvane-none");
        ASSERT_GT(pid, 0);
        const std::string partial = AwaitPartialFile(cached ? cacheHome : tmp);
        EXPECT_FALSE(partial.empty()) << "no partial download appeared";
        kill(pid, SIGTERM);
        const int status = WaitFor(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        EXPECT_TRUE(Listing(tmp).empty());
        if (cached) {
            for (const std::string& path : Listing(cacheHome)) {
                EXPECT_FALSE(fs::is_regular_file(path)) << path;
            }
        }
    }
}

#endif
