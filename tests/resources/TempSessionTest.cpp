// The session folder of temporary files: private, the only place temporary removal reaches, and
// gone with everything guarded at exit (RemoveTempSession is what the exit and signal handlers
// call).

#include "resources/TempSession.h"
#include "StreamTestUtil.h"
#include "resources/PathUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

TEST(TempSession, RemovalStaysInsideTheSessionFolder)
{
    GString folder, file;
    ASSERT_TRUE(GetTempSessionFolder(folder));
    struct stat info;
    ASSERT_EQ(0, stat(folder.c_str(), &info));
    EXPECT_EQ(0u, info.st_mode & 077);
    ASSERT_TRUE(GetTempFile(file));
    EXPECT_EQ(0u, std::string(file.c_str()).find(folder.c_str()));
    EXPECT_TRUE(IsInTempSession(file.c_str()));

    // A folder tree inside goes whole; the same names outside, or reached by "..", stay.
    const std::string inside = std::string(folder.c_str()) + "tree";
    fs::create_directories(inside + "/a/b");
    WriteFile(inside + "/a/b/c.wrl", "x");
    TempDir outside;
    WriteFile(outside / "keep.wrl", "x");
    EXPECT_FALSE(RemoveTempPath((outside / "keep.wrl").c_str()));
    EXPECT_FALSE(RemoveTempPath((std::string(folder.c_str()) + "../" +
                                 fs::path(outside.path).filename().string() + "/keep.wrl")
                                    .c_str()));
    EXPECT_FALSE(RemoveTempPath(folder.c_str()));  // the folder itself only goes at exit
    EXPECT_TRUE(fs::exists(outside / "keep.wrl"));
    EXPECT_TRUE(RemoveTempPath((inside + "/").c_str()));
    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(RemoveTempPath(file.c_str()));
    EXPECT_FALSE(fs::exists(file.c_str()));
}

TEST(TempSession, ExitRemovesTheSessionAndWhatGuardsHold)
{
    GString folder;
    ASSERT_TRUE(GetTempSessionFolder(folder));
    TempDir cache;
    fs::create_directories(cache / "unpacked/sub");
    WriteFile(cache / "unpacked/sub/w.wrl", "x");
    WriteFile(cache / ".fetch-released", "x");
    {
        const ExitRemovalGuard released((cache / ".fetch-released").c_str());
    }
    const ExitRemovalGuard held((cache / "unpacked/").c_str());
    RemoveTempSession();
    EXPECT_FALSE(fs::exists(folder.c_str()));
    EXPECT_FALSE(fs::exists(cache / "unpacked"));
    EXPECT_TRUE(fs::exists(cache / ".fetch-released"));
    // The next use makes a new session folder.
    GString again;
    ASSERT_TRUE(GetTempSessionFolder(again));
    EXPECT_TRUE(fs::is_directory(again.c_str()));
}
