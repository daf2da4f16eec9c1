/*
 * Turns URLs into cache file names and paths through GUrlCache and compares the results with
 * expected text. The early tests work on names alone and need no disk. Those on the GUrlCacheFiles
 * fixture run in a temporary folder, because there GetLocalPath creates folders and GetUmelUrl
 * looks for real files. Each test builds its own cache and then changes its public settings step
 * by step, so later checks in a test depend on the settings made before them.
 */
#include "resources/GUrlCache.h"
#include "ResourceStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Returns the cache name of a URL, or "refused" when UrlToFilePath leaves its output alone. The
// preset text stands in for the call's result, which is not looked at.
std::string Name(const GUrlCache& cache, const char* url)
{
    GString out("refused");
    cache.UrlToFilePath(url, out);
    return out.c_str();
}

// Gives each test an empty folder of its own. root has no trailing slash, so tests add one
// wherever the cache expects a folder prefix.
class GUrlCacheFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/orvane-cachetest-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { fs::remove_all(root); }
    // Parent folders come first, because fopen creates the file but not the folders leading to it.
    void Touch(const std::string& path)
    {
        fs::create_directories(fs::path(path).parent_path());
        fclose(fopen(path.c_str(), "w"));
    }
    std::string root;
};

}  // namespace

TEST(GUrlCache, CacheNames)
{
    GUrlCache cache;
    struct Case {
        const char* url;
        const char* name;
        bool hashed;
    };
    const Case cases[] = {
        {"http://host/dir/a.wrl", "host/dir/a.wrl", false},
        {"http://host/dir/a.wrl#view1", "host/dir/a.wrl", false},
        {"http://host/cgi?a=1/b:c", "host/cgi_a=1_b_c", true},
        {"ftp://host/x", "ftp_/_host/x", true},
        {"HTTP://host/x", "HTTP_/_host/x", true},
        {"http://host//a\\b", "host/_a/b", true},
        {"http://host:8080/w.wrl", "host_8080/w.wrl", true},
        {"http://h/a b%20&c=d.wrl", "h/a b%20&c=d.wrl", false},
        {"http:///etc/passwd", "_etc/passwd", true},
    };
    for (const Case& c : cases) {
        const std::string name = Name(cache, c.url);
        EXPECT_EQ(WithoutHash(name), c.name) << c.url;
        // c.name is the name without its hash, so the two differ exactly when a hash was added.
        EXPECT_EQ(name != c.name, c.hashed) << c.url << " -> " << name;
    }
    // The extension stays last, so the format still follows from a hashed name.
    const std::string port = Name(cache, "http://host:8080/w.wrl");
    EXPECT_EQ(port.substr(port.size() - 4), ".wrl");
}

// Many of these URLs fold to the same text: "get?f=a/b" and "get?f=a:b" both become "h/get_f=a_b",
// and only the hash keeps one from overwriting the other's file.
TEST(GUrlCache, CacheNamesOfQueriesAreDistinct)
{
    GUrlCache cache;
    const char* urls[] = {
        "http://h/get?f=a/b",  "http://h/get?f=a_b", "http://h/get?f=a:b", "http://h/get_f=a_b",
        "http://h/get?f=a\\b", "http://h/get?f=a?b", "http://h/get?f=a~b", "http://h/a\\b",
        "http://h/a/b",        "http://h/a//b",      "http://h/a/_b",      "http://h:1/x",
        "http://h_1/x",
    };
    std::set<std::string> names;
    for (const char* url : urls) {
        const std::string name = Name(cache, url);
        // insert reports false in second when an earlier URL already produced this name.
        EXPECT_TRUE(names.insert(name).second) << url << " -> " << name;
    }
}

// Covers ".." as a path segment, as the host and between backslashes, which count as separators
// too. A URL with nothing left after the scheme, or a null one, has no name to give.
TEST(GUrlCache, NamesThatWouldLeaveTheCacheAreRefused)
{
    GUrlCache cache;
    const char* urls[] = {
        "http://h/../../x.wrl", "http://h/a/../b", "http://..", "http://h\\..\\x", "http://",
        "http://#frag",         nullptr,
    };
    for (const char* url : urls)
        EXPECT_EQ(Name(cache, url), "refused") << (url ? url : "null");
    // Dots inside a query are no segment: the query's slashes are folded.
    EXPECT_NE(Name(cache, "http://h/q?../../x"), "refused");
}

TEST(GUrlCache, CachePath)
{
    GUrlCache cache;
    GString path, name;
    ASSERT_TRUE(cache.GetCachePath("http://host/dir/a.wrl", &path, &name));
    EXPECT_STREQ(path.c_str(), "host/dir/a.wrl");  // empty root: the name itself
    EXPECT_STREQ(name.c_str(), "host/dir/a.wrl");

    cache.rootFolder = "/var/cache/x/";
    // The name output is optional; null asks for the path alone.
    ASSERT_TRUE(cache.GetCachePath("http://host/dir/a.wrl", &path, nullptr));
    EXPECT_STREQ(path.c_str(), "/var/cache/x/host/dir/a.wrl");
    EXPECT_FALSE(cache.GetCachePath("http://host/../../etc/passwd", &path, nullptr));

    // With caching off, a URL that worked above gets no path, and removal reports false as well.
    cache.caching = false;
    EXPECT_FALSE(cache.GetCachePath("http://host/dir/a.wrl", &path, &name));
    EXPECT_FALSE(cache.RemoveFiles(path, 0));
}

TEST(GUrlCache, UrnMirrors)
{
    GUrlCache cache;
    const std::string urnBase = mirror_urn[1];
    ASSERT_NE(urnBase.find("urn:web3d:media:/"), std::string::npos);
    const std::string url = urnBase + "textures/wood.jpg";
    const char* rest = cache.isUmelUrnMirror(url.c_str());
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "textures/wood.jpg");

    // The table goes on past the entries with a URN form. For these plain mirrors the function
    // must answer null, although they are mirrors too.
    for (int i = kUrnMirrorCount; i < 11; ++i) {
        const std::string plain = std::string(mirror_urn[i]) + "textures/wood.jpg";
        EXPECT_EQ(cache.isUmelUrnMirror(plain.c_str()), nullptr) << plain;
    }
    // The URN text alone is not enough; it has to follow a known mirror's address.
    EXPECT_EQ(cache.isUmelUrnMirror("http://elsewhere/urn:web3d:media:/x.jpg"), nullptr);
    EXPECT_EQ(cache.isUmelUrnMirror(nullptr), nullptr);
}

TEST(GUrlCache, RefreshTime)
{
    GUrlCache cache;
    const Poco::Timestamp stored(1234567890123456);
    cache.setRefreshTime(stored);
    EXPECT_EQ(cache.getRefreshTime(), stored);  // mode 1

    cache.refreshMode = 2;
    // Taken before the call, so the age comes out slightly under a week. A week is 7 * 86400 =
    // 604800 seconds, or 604800e6 microseconds, and 5e6 allows five seconds of delay.
    const Poco::Timestamp now;
    const Poco::Timestamp::TimeDiff age = now - cache.getRefreshTime();
    EXPECT_NEAR(double(age), 604800e6, 5e6);

    cache.refreshMode = 0;
    // now dates from the check above, so the present moment returned here cannot be earlier.
    EXPECT_GE(cache.getRefreshTime(), now);

    cache.refreshMode = 5;
    EXPECT_EQ(cache.getRefreshTime().epochMicroseconds(), 0);
}

TEST(GUrlCache, SorterFlushDeletesEntries)
{
    GFileSorter sorter;
    for (int i = 0; i < 3; ++i) {
        sorter.entries.emplace_back(new GFileSorter::Entry);
        sorter.entries.back()->object.reset(new RTRoot);
    }
    sorter.Flush();
    EXPECT_TRUE(sorter.entries.empty());
}

TEST_F(GUrlCacheFiles, LocalPath)
{
    GUrlCache cache;
    GString out("untouched");
    EXPECT_FALSE(cache.GetLocalPath("http://host/dir/a.wrl", out));  // no root folder
    EXPECT_STREQ(out.c_str(), "untouched");

    // The trailing slash matters: the cache name is appended directly to the root folder.
    cache.rootFolder = (root + "/cache/").c_str();
    ASSERT_TRUE(cache.GetLocalPath("http://host/dir/a.wrl", out));
    EXPECT_EQ(std::string(out.c_str()), root + "/cache/host/dir/a.wrl");
    EXPECT_TRUE(fs::is_directory(root + "/cache/host/dir"));

    // No folder is made along a refused name.
    EXPECT_FALSE(cache.GetLocalPath("http://host/d/../../../escape/a.wrl", out));
    // Climbing three levels from cache/host/d ends in the test's root, so the name would lead to
    // root/escape. Neither that folder nor the harmless-looking first part may appear.
    EXPECT_FALSE(fs::exists(root + "/cache/host/d"));
    EXPECT_FALSE(fs::exists(root + "/escape"));

    cache.localPath = false;
    EXPECT_FALSE(cache.GetLocalPath("http://host/dir/a.wrl", out));
}

TEST_F(GUrlCacheFiles, MirrorUrlsMapToTheMediaFolder)
{
    GUrlCache cache;
    cache.rootFolder = (root + "/cache/").c_str();
    cache.mediaFolder = (root + "/media/").c_str();
    cache.useMediaFolder = true;

    GString out;
    const std::string onMirror = std::string(mirror_urn[6]) + "textures/wood.jpg";
    ASSERT_TRUE(cache.GetLocalPath(onMirror.c_str(), out));
    EXPECT_EQ(std::string(out.c_str()), root + "/media/textures/wood.jpg");

    // "demos/" keeps the root folder and the whole URL.
    const std::string demo = std::string(mirror_urn[6]) + "demos/a.wrl";
    ASSERT_TRUE(cache.GetLocalPath(demo.c_str(), out));
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
    EXPECT_EQ(std::string(out.c_str()).rfind(root + "/cache/media.web3d.org/", 0), 0u);

    // Without mirror handling the same URL is cached like any other one.
    cache.mirror = false;
    ASSERT_TRUE(cache.GetLocalPath(onMirror.c_str(), out));
    EXPECT_EQ(std::string(out.c_str()).rfind(root + "/cache/", 0), 0u);
}

TEST_F(GUrlCacheFiles, MediaLibraryNames)
{
    GUrlCache cache;
    GString out;
    // Starts as true so that the false below proves the call wrote it.
    bool found = true;
    EXPECT_FALSE(cache.GetUmelUrl("textures:wood.jpg", out, found));
    EXPECT_FALSE(found);
    // Even without a match the output holds the relative name, with the colon turned into a slash.
    EXPECT_STREQ(out.c_str(), "textures/wood.jpg");

    cache.mediaFolder = (root + "/media/").c_str();
    cache.useMediaFolder = true;
    cache.searchFolders.push_back((root + "/one/").c_str());
    cache.searchFolders.push_back((root + "/two/").c_str());
    // The file exists only in the second search folder, so the lookup has to pass over the media
    // folder and the first search folder to reach it.
    Touch(root + "/two/textures/wood.jpg");
    ASSERT_TRUE(cache.GetUmelUrl("textures:wood.jpg", out, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(std::string(out.c_str()), root + "/two/textures/wood.jpg");

    Touch(root + "/media/textures/wood.jpg");
    ASSERT_TRUE(cache.GetUmelUrl("textures:wood.jpg", out, found));
    // Now both copies exist, and the media folder wins over the search folders.
    EXPECT_EQ(std::string(out.c_str()), root + "/media/textures/wood.jpg");

    // A folder is not a readable file; ".." never leaves the library.
    fs::create_directories(root + "/media/textures/dir.jpg");
    EXPECT_FALSE(cache.GetUmelUrl("textures:dir.jpg", out, found));
    Touch(root + "/secret.jpg");
    // Read as "../secret.jpg" from root/media/, this would reach the file just created. It exists,
    // so a missing file cannot explain the false result.
    EXPECT_FALSE(cache.GetUmelUrl("..:secret.jpg", out, found));
    EXPECT_FALSE(found);
}
