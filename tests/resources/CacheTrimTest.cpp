// The download cache kept under its size: the oldest files go first, never the one just
// downloaded, a download still being written or a folder unpacked for an open world.

#include "resources/CacheTrim.h"
#include "LoaderTestUtil.h"
#include "resources/GFile.h"
#include "resources/UnpackFolders.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes size bytes at folder/name, last changed minutesAgo minutes ago.
void Place(const fs::path& folder, const std::string& name, size_t size, int minutesAgo)
{
    const fs::path path = folder / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(size, 'x');
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

// Paths of the files below folder, relative to it.
std::set<std::string> FilesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// Runs work, which must never wait on the FIFOs at fifos; answers whether it ended by itself. One
// that waits in an open is let go by a writer coming, so a fault fails the test instead of
// hanging it.
template <class Work> bool EndsBesideFifos(const std::vector<fs::path>& fifos, Work work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        for (const fs::path& fifo : fifos) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        }
    return false;
}

}  // namespace

TEST(CacheTrim, OldestFilesGoFirstUntilTheRestFits)
{
    struct Case {
        uint64_t limit;
        uint64_t removed;
        std::set<std::string> left;
    };
    // Counted: a (60 min old), host/b (30), c (10), kept (90, the file just downloaded): 400
    // bytes. Never counted or removed: a download being written, a folder lent to a world of
    // this running program, and its lock.
    const Case cases[] = {
        {400, 0, {"a", "host/b", "c", "kept"}},
        {399, 100, {"host/b", "c", "kept"}},
        {250, 200, {"c", "kept"}},
        {0, 300, {"kept"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        TempDir dir;
        const fs::path cache = dir.path;
        const std::string mark = UnpackFolderMark(dir.path + "/");
        ASSERT_FALSE(mark.empty());
        const std::set<std::string> untouched = {
            "host/.fetch-Ab12Cd", "w.zip" + mark + "Xy34Zw/w.wrl", ".unpack-" + mark.substr(5, 6)};
        Place(cache, "a", 100, 60);
        Place(cache, "host/b", 100, 30);
        Place(cache, "c", 100, 10);
        Place(cache, "kept", 100, 90);
        for (const std::string& name : untouched)
            if (name[0] != '.')
                Place(cache, name, 1000, 120);
        EXPECT_EQ(c.removed, TrimCacheFolder(dir.path + "/", c.limit, (cache / "kept").string()));
        std::set<std::string> left = c.left;
        left.insert(untouched.begin(), untouched.end());
        EXPECT_EQ(left, FilesIn(cache));
    }
}

// A program killed while it held unpacked archives leaves their folders behind: the trim and the
// sweep at start remove the folders whose owner's lock is free or missing (also of the form
// without an owner), whatever the limit, and keep those of running programs.
TEST(CacheTrim, UnpackFoldersOfProgramsGoneAreRemoved)
{
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "sweep at start" : "trim");
        TempDir dir;
        const fs::path cache = dir.path;
        // A stale lock naming a process that has ended: nobody holds it.
        std::ofstream(cache / ".unpack-Dead01") << "999999999\n";
        Place(cache, "host/w.zip~dir-Dead01-Ab12Cd/w.wrl", 1000, 5);
        Place(cache, "host/w.zip~dir-Dead01-Ab12Cd/tex/t.png", 1000, 5);
        Place(cache, "old.zip~dir-Qw12Er/w.wrl", 500, 5);
        Place(cache, "x.zip~dir-Nolock-Zx12Cv/w.wrl", 300, 5);
        const std::string mark = UnpackFolderMark(dir.path + "/");
        ASSERT_FALSE(mark.empty());
        const std::string live = "live.zip" + mark + "Er45Ty/w.wrl";
        Place(cache, live, 100, 5);
        Place(cache, "fresh", 10, 1);
        if (atStart)
            EXPECT_EQ(3, RemoveAbandonedUnpackFolders(dir.path));
        else
            EXPECT_EQ(2800u, TrimCacheFolder(dir.path + "/", 1000, ""));
        EXPECT_EQ((std::set<std::string> {".unpack-" + mark.substr(5, 6), "fresh", live}),
                  FilesIn(cache));
        EXPECT_FALSE(fs::exists(cache / "old.zip~dir-Qw12Er"));
    }
}

// Something in the cache folder under a lock file's name that is not a regular file (a FIFO, whose
// open would wait for a writer that never comes) is no lock: the sweep at start and the trim pass
// it by, leave it in place, and take the folders of its tag for abandoned.
TEST(CacheTrim, AFifoNamedLikeALockFileIsPassedBy)
{
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "sweep at start" : "trim");
        TempDir dir;
        const fs::path cache = dir.path;
        const std::vector<fs::path> fifos = {cache / ".unpack-AAAAAA", cache / ".unpack-Fifo02"};
        for (const fs::path& fifo : fifos)
            ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
        Place(cache, "w.zip~dir-AAAAAA-Ab12Cd/w.wrl", 100, 5);
        Place(cache, "kept", 10, 1);
        int removedFolders = -1;
        uint64_t removedBytes = 0;
        EXPECT_TRUE(EndsBesideFifos(fifos, [&] {
            if (atStart)
                removedFolders = RemoveAbandonedUnpackFolders(dir.path);
            else
                removedBytes = TrimCacheFolder(dir.path + "/", 1000, "");
        })) << "waited on a FIFO";
        if (atStart)
            EXPECT_EQ(1, removedFolders);
        else
            EXPECT_EQ(100u, removedBytes);
        EXPECT_FALSE(fs::exists(cache / "w.zip~dir-AAAAAA-Ab12Cd"));
        for (const fs::path& fifo : fifos)
            EXPECT_TRUE(fs::is_fifo(fifo)) << fifo;
        EXPECT_EQ(std::set<std::string> {"kept"}, FilesIn(cache));
    }
}

TEST(CacheTrim, ADownloadIntoAFullCacheRemovesTheOldestFile)
{
    CacheFolderGuard cache;
    const uint64_t savedLimit = GFile::cacheSizeLimit;
    GFile::cacheSizeLimit = 1000;
    Place(cache.dir.path, "old.wrl", 990, 60);
    LoopbackServer server([](LoopbackServer&, Poco::Net::StreamSocket& peer) {
        const std::string world = "#VRML V2.0 utf8\nGroup {}\n";
        LoopbackServer::Send(peer,
                             "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(world.size()) +
                                 "\r\nConnection: close\r\n\r\n" + world);
    });
    GFile file;
    file.Set(server.Url("/new.wrl").c_str());
    EXPECT_EQ(0, file.Process());
    GFile::cacheSizeLimit = savedLimit;
    const std::set<std::string> left = FilesIn(cache.dir.path);
    ASSERT_EQ(1u, left.size());
    EXPECT_NE(std::string::npos, left.begin()->find("_new")) << *left.begin();
}
