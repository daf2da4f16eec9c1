/*
 * Drives GFileRef handles through setting up, loading, killing and moving to the next URL, and
 * checks the state and file each step leaves. The handle has a state of its own beside that of the
 * GFile it holds, and GetState brings the two together unless another thread has the handle's
 * mutex. The last tests need no files: they pin the index arithmetic of NextUrlIndex and the
 * numeric ranges and URL prefixes that sort formats into classes.
 */
#include "resources/GFileRef.h"
#include "resources/FormatClasses.h"

#include "LoaderTestUtil.h"

#include <future>
#include <string>
#include <thread>

namespace {

// Passes no base and index 0, so the outcome depends on the url and flags alone.
int Load(GFileRef& handle, const std::string& url, int32_t flags = kFileReportErrors)
{
    return handle.Load("", url.c_str(), "", "test", flags, nullptr, 0, Poco::Timestamp(0), nullptr,
                       nullptr);
}

// Members are destroyed in reverse order, so the temporary folder goes before the cache guard and
// the reporter.
class FileRefTest : public ::testing::Test {
protected:
    RecordingReporter reporter;
    CacheFolderGuard cache;
    TempDir dir;
};

}  // namespace

TEST_F(FileRefTest, EmptyUrlMakesNoFile)
{
    GFileRef handle;
    // Starts non-empty so that the check below proves SetupUrl clears the output even when it
    // makes no file.
    GString resolved = "stale";
    EXPECT_EQ(kFileNothing,
              handle.SetupUrl("", "", "", "test", 1, nullptr, 0, Poco::Timestamp(0), nullptr,
                              nullptr, resolved, nullptr));
    EXPECT_TRUE(resolved.isEmpty());
    EXPECT_EQ(nullptr, handle.GetFile());
    EXPECT_EQ(kFileNothing, Load(handle, ""));
}

TEST_F(FileRefTest, SetupUrlResolvesAgainstTheHome)
{
    GFileRef handle;
    GString resolved;
    EXPECT_EQ(kFileSetUp,
              handle.SetupUrl("http://h/d/w.wrl", "lib/p.wrl#Door", "", "test", 1, nullptr, 2,
                              Poco::Timestamp(0), nullptr, nullptr, resolved, nullptr));
    EXPECT_EQ("http://h/d/lib/p.wrl#Door", std::string(resolved.c_str()));
    EXPECT_EQ("http://h/d/lib/p.wrl", std::string(handle.GetUrl().c_str()));
    EXPECT_EQ(2, handle.urlIndex);
    ASSERT_NE(nullptr, handle.GetFile());
    EXPECT_EQ(kFileSetUp, handle.GetFile()->state);
}

TEST_F(FileRefTest, LoadOfPresentAndMissingFiles)
{
    const std::string world = dir / "a.wrl";
    WriteFile(world, "#VRML V2.0 utf8\n");
    GFileRef present;
    EXPECT_EQ(kFileLocal, Load(present, world));
    EXPECT_EQ(world, present.localFile.c_str());
    EXPECT_EQ(kFormatVrml, present.format);

    // A synchronous load shares a file in use that was set up for the same name.
    GFileRef queued;
    GString resolved;
    queued.SetupUrl("", world.c_str(), "", "test", 1, nullptr, 0, Poco::Timestamp(0), nullptr,
                    nullptr, resolved, nullptr);
    queued.GetFile()->Process();
    GFileRef second;
    EXPECT_EQ(kFileLocal, Load(second, world));
    // Equal pointers show that the second handle took over the queued handle's GFile instead of
    // making its own.
    EXPECT_EQ(queued.GetFile(), second.GetFile());
    EXPECT_EQ(world, second.localFile.c_str());

    GFileRef missing;
    EXPECT_EQ(kFileUnusable, Load(missing, dir / "missing.wrl"));
    // After a failed load the handle holds no file, so callers must check GetFile before using it.
    EXPECT_EQ(nullptr, missing.GetFile());
}

TEST_F(FileRefTest, KilledFileIsReleasedAsCancelled)
{
    GFileRef handle;
    GString resolved;
    handle.SetupUrl("", (dir / "a.wrl").c_str(), "", "test", 1, nullptr, 0, Poco::Timestamp(0),
                    nullptr, nullptr, resolved, nullptr);
    ASSERT_NE(nullptr, handle.GetFile());
    handle.GetFile()->Kill();
    EXPECT_EQ(kFileCancelled, handle.GetState());
    EXPECT_EQ(nullptr, handle.GetFile());
}

TEST_F(FileRefTest, BusyHandleKeepsItsCachedState)
{
    GFileRef handle;
    GString resolved;
    handle.SetupUrl("", (dir / "a.wrl").c_str(), "", "test", 1, nullptr, 0, Poco::Timestamp(0),
                    nullptr, nullptr, resolved, nullptr);
    // Changes the file behind the handle's back: the handle still remembers kFileSetUp, so the two
    // answers of GetState below can be told apart.
    handle.GetFile()->state = kFileLocal;
    std::promise<void> held, done;
    // The mutex is recursive, so this thread could lock it twice; only a second thread can make
    // the handle busy.
    std::thread other([&] {
        std::lock_guard<std::recursive_mutex> guard(handle.mutex);
        held.set_value();
        done.get_future().wait();
    });
    // Without this wait GetState could run before the lock is taken and refresh at once.
    held.get_future().wait();
    EXPECT_EQ(kFileSetUp, handle.GetState());  // answered at once, nothing refreshed
    EXPECT_EQ(handle.url, handle.GetUrl());
    // Must come before join, since the other thread keeps the mutex until this promise is set.
    done.set_value();
    other.join();
    EXPECT_EQ(kFileLocal, handle.GetState());
}

// The walk every node with a URL list takes after a failed entry: on to the next entry while
// there is one, never past the end, and an index left beyond a list that has since become shorter
// stays where it is.
TEST(NextUrlIndex, MovesOnUntilTheLastEntry)
{
    // For example 1 of 3 moves to 2, while 2 of 3 stays because 3 would be past the end.
    struct Case {
        int index, count;
        bool moved;
        int after;
    } cases[] = {
        {0, 0, false, 0}, {0, 1, false, 0}, {0, 2, true, 1},  {1, 2, false, 1},
        {1, 3, true, 2},  {2, 3, false, 2}, {5, 3, false, 5},
    };
    for (const Case& c : cases) {
        // NextUrlIndex changes its argument, so it gets a copy and the messages can still print
        // the starting index.
        int index = c.index;
        EXPECT_EQ(c.moved, NextUrlIndex(index, c.count)) << c.index << " of " << c.count;
        EXPECT_EQ(c.after, index) << c.index << " of " << c.count;
    }
}

TEST(NextUrlIndex, HandleStartsOverOnlyWhenAnotherEntryIsLeft)
{
    GFileRef handle;
    handle.state = kFileUnusable;
    ASSERT_TRUE(handle.NextUrl(2));
    EXPECT_EQ(1, handle.urlIndex);
    EXPECT_EQ(kFileSetUp, handle.state);

    // Index 1 is the last of two entries, so this call must change neither index nor state.
    handle.state = kFileFailed;
    EXPECT_FALSE(handle.NextUrl(2));
    EXPECT_EQ(1, handle.urlIndex);
    EXPECT_EQ(kFileFailed, handle.state);  // the caller gives up with the failure it saw
}

TEST(FormatClasses, CodeRanges)
{
    // The yes codes lie inside a class, mostly at its ends, and the no codes probe outside it. The
    // archive class is tested with two codes, so 97 fills the third place.
    struct Case {
        bool (*test)(GFileFormat);
        int yes[3];
        int no[3];
    };
    const Case cases[] = {
        {isVrmlFmt, {10, 12, 15}, {9, 16, 80}},     {isSceneFmt, {10, 21, 80}, {9, 22, 79}},
        {isArchiveFmt, {97, 98, 97}, {96, 99, 77}}, {isImageTextureFmt, {24, 37, 42}, {23, 43, 0}},
        {isAudioFmt, {49, 50, 51}, {48, 52, 43}},
    };
    for (const Case& c : cases) {
        for (int code : c.yes)
            EXPECT_TRUE(c.test(code)) << code;
        for (int code : c.no)
            EXPECT_FALSE(c.test(code)) << code;
    }
}

TEST(FormatClasses, StreamedMediaUrls)
{
    const std::string urn = std::string("urn:inet:") + kMediaUrnDomain;
    EXPECT_TRUE(IsWmProtocol("dvd:"));
    EXPECT_FALSE(IsWmProtocol("rtsp://h/x"));
    EXPECT_TRUE(IsWmProtocol((urn + ":wm:x").c_str()));
    EXPECT_TRUE(IsRmaFmt("rtsp://h/x", 0));
    EXPECT_TRUE(IsRmaFmt("", 70));
    // Neither the .rm ending nor code 68 is enough here, whereas the rtsp: prefix or code 70 alone
    // is.
    EXPECT_FALSE(IsRmaFmt("http://h/x.rm", 68));
    EXPECT_TRUE(IsWmFmt("", 43));
    EXPECT_TRUE(IsWmFmt((urn + ":wm_cached:x").c_str(), 0));
    // The cached form counts as WM but not as streamed, even with a WM format code beside it.
    EXPECT_FALSE(IsWmStreamedFmt((urn + ":wm_cached:x").c_str(), 43));
    EXPECT_TRUE(IsWmStreamedFmt("videocapture:0", 0));
    EXPECT_FALSE(IsWmFmt("MMS://h/x", 0));  // prefixes are case-sensitive
}
