/*
 * Pins how GFile turns a name into a URL, a local path, a fragment and a base for later names. Set
 * tells URLs from paths and combines relative names with homeUrl or homeFolder, which SetHome
 * fills, and each Set can move that base on to the folder of the new name. Remote files get a flat
 * name in the cache folder, with a hash wherever flattening could make two URLs collide. Names
 * that would climb out of the install or cache folder fail with -1 and leave no local path.
 */
#include "ResourceStrings.h"
#include "resources/GFile.h"
#include "resources/PathUtils.h"
#include "resources/UrlLocalNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The class-wide folders as the browser window sets them.
class GFileSetUrl : public ::testing::Test {
protected:
    // The folders are static and shared by every GFile, so they are saved before being replaced.
    // Both values end in '/', because names are appended to them directly.
    void SetUp() override
    {
        savedCache = GFile::cacheDirectory;
        savedInstall = GFile::installationDirectory;
        GFile::cacheDirectory = "/tmp/cache_orvane/";
        GFile::installationDirectory = "/opt/orvane/share/orvane/";
    }
    // Later tests in the same process would otherwise inherit these folders.
    void TearDown() override
    {
        GFile::cacheDirectory = savedCache;
        GFile::installationDirectory = savedInstall;
    }
    GString savedCache, savedInstall;
};

}  // namespace

TEST_F(GFileSetUrl, UrlWithFragment)
{
    GFile file;
    // The url: prefix is dropped and the name cut at '#', giving the URL and the fragment; the
    // base is the URL up to its last '/'.
    EXPECT_EQ(file.Set("url:http://h/d/w.wrl#view"), 1);
    EXPECT_EQ(Str(file.url), "http://h/d/w.wrl");
    EXPECT_EQ(Str(file.fragment), "view");
    EXPECT_EQ(Str(file.homeUrl), "http://h/d/");
    // The real name also carries a hash, because '/' became '_' and other URLs could flatten to
    // the same text.
    EXPECT_EQ(WithoutHash(Str(file.localFile)), "/tmp/cache_orvane/h_d_w.wrl");
    EXPECT_EQ(Str(file.cacheFile), Str(file.localFile));
    EXPECT_EQ(Str(file.processedFile), Str(file.localFile));
    EXPECT_EQ(file.localClass, kLocalCache);
    EXPECT_EQ(file.format, 10);  // the hash leaves the extension last
    // Set only settles names and makes no promise that the local copy is there yet.
    EXPECT_FALSE(file.localReady);
    EXPECT_EQ(file.state, kFileSetUp);
    EXPECT_EQ(file.size, -1);
}

TEST_F(GFileSetUrl, RelativeAndRootedNamesAgainstBaseUrl)
{
    struct Case {
        const char* name;
        const char* url;
    };
    const Case cases[] = {
        {"models/a.wrl", "http://h/d/models/a.wrl"},
        {"./models/a.wrl", "http://h/d/models/a.wrl"},
        {"../a.wrl", "http://h/a.wrl"},
        {"../../../a.wrl", "http://h/a.wrl"},
        {"/abs/a.wrl", "http://h/abs/a.wrl"},
        {"  b.wrl", "http://h/d/b.wrl"},
        {"~b.wrl", "http://h/d/~b.wrl"},
        {"http://other/x.x3d", "http://other/x.x3d"},
        {"b.wrl?x=1#vp", "http://h/d/b.wrl?x=1"},
    };
    for (const Case& c : cases) {
        GFile file;
        // A fresh file with a fresh base is needed for each case, since Set may replace homeUrl.
        file.homeUrl = "http://h/d/";
        EXPECT_EQ(file.Set(c.name), 1) << c.name;
        EXPECT_EQ(Str(file.url), c.url) << c.name;
    }
}

TEST_F(GFileSetUrl, LocalPaths)
{
    struct Case {
        const char* name;
        const char* local;
        const char* home;
    };
    const Case cases[] = {
        {"/Users/me/a.wrl", "/Users/me/a.wrl", "/Users/me/"},
        {"file:///Users/a.wrl", "/Users/a.wrl", "/Users/"},
        {"C:\\x\\a.wrl", "C:\\x\\a.wrl", "C:\\x\\"},  // ':' as the second character: a drive
        {"ab:x", "ab:x", ""},                         // two characters before ':': no scheme
        {"a\\b:c/x.wrl", "a\\b:c/x.wrl", "a\\b:c/"},  // '\' before the ':'
        {"/Users/me/a.wrl#vp", "/Users/me/a.wrl", "/Users/me/"},
    };
    for (const Case& c : cases) {
        GFile file;
        EXPECT_EQ(file.Set(c.name), 1) << c.name;
        // An empty url is what marks the name as local; GetUrl then answers with the path.
        EXPECT_TRUE(file.url.isEmpty()) << c.name;
        EXPECT_EQ(Str(file.localFile), c.local) << c.name;
        EXPECT_EQ(Str(file.homeFolder), c.home) << c.name;
        EXPECT_EQ(file.localClass, kLocalNamed) << c.name;
        EXPECT_FALSE(file.localReady) << c.name;
        EXPECT_EQ(file.state, kFileSetUp) << c.name;
    }
}

TEST_F(GFileSetUrl, RelativeNamesAgainstBaseFolder)
{
    GFile file;
    file.homeFolder = "/Users/me/";
    file.Set("tex/a.png");
    EXPECT_EQ(Str(file.localFile), "/Users/me/tex/a.png");
    // The base moves to the folder of the file just set, so a further relative name would start
    // from tex/.
    EXPECT_EQ(Str(file.homeFolder), "/Users/me/tex/");
    EXPECT_EQ(file.format, 37);

    // A relative base folder is applied once, not again and again.
    GFile relative;
    relative.Set("models/a.wrl");
    EXPECT_EQ(Str(relative.homeFolder), "models/");
    // The base is models/ by now, so the result must be models/b.wrl and not models/models/b.wrl.
    relative.Set("b.wrl");
    EXPECT_EQ(Str(relative.localFile), "models/b.wrl");
}

TEST_F(GFileSetUrl, UnusualBaseUrlDoesNotRecurse)
{
    GFile file;
    // This base itself begins with '/', so the combined name looks rooted again. Resolving it once
    // more against the base would never end.
    file.homeUrl = "/ab://h/";
    EXPECT_EQ(file.Set("/z.wrl"), 1);
    EXPECT_EQ(Str(file.url), "/ab://h/z.wrl");
}

TEST_F(GFileSetUrl, InstallAndCacheNames)
{
    GFile install;
    EXPECT_EQ(install.SetUrl("install:worlds/start.wrl#vp"), 1);
    EXPECT_EQ(Str(install.localFile), "/opt/orvane/share/orvane/worlds/start.wrl");
    EXPECT_EQ(Str(install.fragment), "vp");
    EXPECT_EQ(install.localClass, kLocalInstall);
    EXPECT_TRUE(install.url.isEmpty());
    // Unlike a path or a web URL, an install name counts as ready as soon as it is set.
    EXPECT_TRUE(install.localReady);
    EXPECT_EQ(install.state, kFileSetUp);

    GFile cache;
    EXPECT_EQ(cache.Set("cache:x/a.wrl"), 1);
    EXPECT_EQ(Str(cache.localFile), "/tmp/cache_orvane/x/a.wrl");
    EXPECT_EQ(Str(cache.cacheFile), "/tmp/cache_orvane/x/a.wrl");
    EXPECT_EQ(cache.localClass, kLocalCache);

    // The refused names include plain climbs, climbs hidden behind a folder (a/../../b ends one
    // level above the start), a backslash as separator, and an install: name behind a url: prefix.
    const char* refused[] = {"install:../other.wrl", "install:a/../../b", "cache:..",
                             "cache:x/../../../etc/passwd", "url:install:..\\x"};
    for (const char* name : refused) {
        GFile file;
        EXPECT_EQ(file.SetUrl(name), -1) << name;
        EXPECT_EQ(file.state, kFileFailed) << name;
        // An empty path makes sure that a caller who ignores the -1 has no file name to open.
        EXPECT_TRUE(file.localFile.isEmpty()) << name;
    }
    GFile viaSet;
    EXPECT_EQ(viaSet.Set("install:../x"), -1);

    // Changed only after the checks that need the folder; TearDown restores the saved one.
    GFile::installationDirectory = "";
    GFile unset;
    EXPECT_EQ(unset.SetUrl("install:a.wrl"), -1);
    EXPECT_EQ(unset.state, kFileFailed);
}

TEST_F(GFileSetUrl, CacheNamesStayInsideAndDistinct)
{
    // The first three would all flatten to h_a_b.wrl, since '/' and ':' become '_'. The hash has
    // to keep them apart, and the scheme must count too.
    const char* urls[] = {
        "http://h/a/b.wrl",     "http://h/a_b.wrl", "http://h/a:b.wrl",
        "http://h/a?b.wrl",     "http://h/get?f=1", "http://h/get?f_1",
        "http://h/get?f=1&g=2", "ftp://h/a/b.wrl",  "https://h/a/b.wrl",
    };
    std::set<std::string> names;
    for (const char* url : urls) {
        GFile file;
        ASSERT_EQ(file.Set(url), 1) << url;
        const std::string local = Str(file.localFile);
        EXPECT_EQ(local.rfind("/tmp/cache_orvane/", 0), 0u) << local;
        // The cache folder's name is 18 characters long, so the search starts just behind its
        // final '/'.
        EXPECT_EQ(local.find('/', 18), std::string::npos) << local;  // no folder below
        // insert reports false for a name already in the set, which would mean two URLs sharing
        // one cache file.
        EXPECT_TRUE(names.insert(local).second) << url << " -> " << local;
    }

    // Names that would leave the cache folder or name it alone are refused.
    for (const char* url : {"http://..", "http://.", "http://", "http://#x"}) {
        GFile file;
        EXPECT_EQ(file.Set(url), -1) << url;
        EXPECT_EQ(file.state, kFileFailed) << url;
    }
}

TEST_F(GFileSetUrl, LongUrlsAreCutTo250)
{
    const std::string url = "http://h/" + std::string(391, 'x');
    ASSERT_EQ(url.size(), 400u);
    GFile file;
    file.Set(url.c_str());
    // The limit covers the file name with its hash but not the folder in front of it.
    EXPECT_EQ(file.localFile.getLength(), 250 + GFile::cacheDirectory.getLength());

    GFile other;  // differs only after the cut
    other.Set((url + "y").c_str());
    // Both URLs agree in their first 400 characters, so the names differ only if the hash is taken
    // over the whole URL before the cut.
    EXPECT_NE(Str(file.localFile), Str(other.localFile));
}

TEST(GFileSetHome, BaseOfUrlsAndPaths)
{
    // The query is removed before the last '/' is looked for, otherwise ?q=/a/b would give a wrong
    // folder. In file URLs C| is read as C:, and a name without any separator is kept whole as the
    // folder.
    struct Case {
        const char* base;
        const char* url;
        const char* folder;
    };
    const Case cases[] = {
        {"http://h/d/w.wrl?x=1#v", "http://h/d/", ""},
        {"http://h/d/w.wrl?q=/a/b", "http://h/d/", ""},
        {"/Users/me/w.wrl", "", "/Users/me/"},
        {"file:///Users/me/w.wrl", "", "/Users/me/"},
        {"file:///C|/dir/w.wrl", "", "C:/dir/"},
        {"C:\\dir\\w.wrl", "", "C:\\dir\\"},
        {"w.wrl", "", "w.wrl"},
    };
    for (const Case& c : cases) {
        GFile file;
        // Both bases start filled, which shows that SetHome clears the one it does not set; a
        // leftover would misdirect later relative names.
        file.homeUrl = "old";
        file.homeFolder = "old";
        EXPECT_EQ(file.SetHome(c.base), 1);
        EXPECT_EQ(Str(file.homeUrl), c.url) << c.base;
        EXPECT_EQ(Str(file.homeFolder), c.folder) << c.base;
    }
    GString base;
    EXPECT_EQ(UrlGetBase("http://h/d/w.wrl#v", base), 1);
    EXPECT_EQ(Str(base), "http://h/d/");
}

TEST(GFileSetLocalFile, QueryAndFragment)
{
    // The cut is made at the first '?' or '#' after the last '/', so b#c remains a folder name.
    // The rest becomes the fragment, and without a cut the earlier fragment stays.
    struct Case {
        const char* path;
        const char* local;
        const char* fragment;
    };
    const Case cases[] = {
        {"a/b.wrl?x#y", "a/b.wrl", "x#y"}, {"a/b#c/d.wrl", "a/b#c/d.wrl", "keep"},
        {"a/b.wrl#v?q", "a/b.wrl", "v?q"}, {"a/b.wrl#v", "a/b.wrl", "v"},
        {"a/b.wrl", "a/b.wrl", "keep"},
    };
    for (const Case& c : cases) {
        GFile file;
        file.fragment = "keep";
        // The last argument asks for the name to be split; with false, as further down, ?x stays
        // in the path.
        EXPECT_EQ(file.SetLocalFile(c.path, kLocalNamed, true), 1);
        EXPECT_EQ(Str(file.localFile), c.local) << c.path;
        EXPECT_EQ(Str(file.fragment), c.fragment) << c.path;
        // Rebuilds the expected folder from the path: in a/b.wrl the last '/' is at 1, so two
        // characters, a/, remain.
        EXPECT_EQ(Str(file.homeFolder),
                  std::string(c.local).substr(0, std::string(c.local).rfind('/') + 1));
    }
    GFile whole;
    whole.format = 14;  // a known format stays
    whole.SetLocalFile("a/b.wrl?x", kLocalCache, false);
    EXPECT_EQ(Str(whole.localFile), "a/b.wrl?x");
    EXPECT_EQ(Str(whole.cacheFile), "a/b.wrl?x");
    EXPECT_EQ(whole.format, 14);
    EXPECT_EQ(whole.processedClass, kLocalCache);
}

TEST(UrlLocalNames, FlatCacheNames)
{
    struct Case {
        const char* name;
        const char* flat;
        bool hashed;
    };
    const Case cases[] = {
        {"http://h/d/w.wrl#view", "h_d_w.wrl", true},
        {"ftp://h/x.wrl", "ftp___h_x.wrl", true},
        {"/Users/me/a.wrl", "_Users_me_a.wrl", true},
        {"http://host", "host", false},
        {"a=b.wrl", "a=b.wrl", false},
        {"x~1.wrl", "x~1.wrl", true},  // '~' marks hashed names
        {"http://..", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        // The preset text shows that a refused name empties the output instead of leaving it
        // alone.
        GString out("untouched");
        // The result is false for good and refused names alike, so callers have to look at the
        // output string.
        EXPECT_FALSE(UrlGetLocalFileName_FromLocalFilePath(c.name, out));
        const std::string name = Str(out);
        if (c.hashed) {
            EXPECT_EQ(WithoutHash(name), c.flat) << c.name;
            // WithoutHash would pass a name that has no hash, so this check proves that one is
            // there.
            EXPECT_NE(name, c.flat) << c.name;
        } else {
            EXPECT_EQ(name, c.flat) << c.name;
        }
    }
    // The URL form falls back to the flat rule when the URL cache has no local path.
    GString out;
    EXPECT_FALSE(UrlGetLocalFileName_FromUrl("http://h/d/w.wrl", out));
    EXPECT_EQ(WithoutHash(Str(out)), "h_d_w.wrl");
}

// A data: URL has no folders: a '/' inside its content separates nothing. What it names
// resolves against the base of what named it, and without one a relative name is refused, said
// by its name.
TEST_F(GFileSetUrl, DataUrlsAreNotFolders)
{
    // The content ends in '/', so a search for the last '/' would take nearly the whole text for a
    // folder.
    const std::string world = "data:,%23VRML V2.0 utf8%0AInline { url %22T.wrl%22 }%0A%23/";
    struct Case {
        const char* base;      // what named the data: URL (SetHome)
        const char* children;  // the base of the names inside it
    };
    const Case cases[] = {
        {"http://h/d/w.wrl", "http://h/d/"},
        {"/worlds/a/w.wrl", "/worlds/a/"},
        {"", "data:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        GFile file;
        file.SetHome(c.base);
        EXPECT_EQ(file.Set(world.c_str()), 1);
        EXPECT_EQ(Str(file.url), world);
        // Set clears the base given by SetHome, yet GetChildrenBaseUrl still has to answer with it
        // for the names inside.
        EXPECT_EQ(Str(file.homeUrl), "");
        EXPECT_EQ(Str(file.GetChildrenBaseUrl()), c.children);

        GFile named;
        // Stands for a file named inside the data: content, which gets its base from the outer
        // file.
        named.SetHome(file.GetChildrenBaseUrl());
        if (*c.base) {
            EXPECT_EQ(named.Set("T.wrl"), 1);
            EXPECT_EQ(Str(named.GetUrl()), std::string(c.children) + "T.wrl");
        } else {
            EXPECT_EQ(named.Set("T.wrl"), -1);
            EXPECT_EQ(named.state, kFileFailed);
            // The message has to quote the relative name itself, so the user can tell which entry
            // failed.
            EXPECT_NE(std::string::npos, Str(named.failure).find("\"T.wrl\"")) << named.failure;
            // A name of its own still stands.
            EXPECT_EQ(named.Set("/worlds/T.wrl"), 1);
            EXPECT_EQ(Str(named.localFile), "/worlds/T.wrl");
        }
    }
}

TEST_F(GFileSetUrl, LocalNamesHaveTheirEscapesDecodedOnce)
{
    // %41 and %62 become A and b, giving aAb.png, while a '%' without two hex digits stays as
    // typed. If decoding would add a separator, a NUL or a dot step, the name is left undecoded.
    struct Case {
        const char* name;
        const char* local;
        const char* homeFolder;  // names combine with it: left as written
    } cases[] = {
        {"my%20tex.png", "/w/my tex.png", "/w/"},
        {"my%20dir/a.png", "/w/my dir/a.png", "/w/my%20dir/"},
        {"100%.png", "/w/100%.png", "/w/"},
        {"100%2.png", "/w/100%2.png", "/w/"},
        {"a%41%62.png?x=1", "/w/aAb.png", "/w/"},
        {"%23.png", "/w/#.png", "/w/"},
        {"file:///w/my%20tex.png", "/w/my tex.png", "/w/"},
        // Nothing the name as written does not reach: no separator, NUL or dot step is added.
        {"%2e%2e/secret.txt", "/w/%2e%2e/secret.txt", "/w/%2e%2e/"},
        {"..%2f..%2fsecret.txt", "/w/..%2f..%2fsecret.txt", "/w/"},
        {"a%5cb%00c.png", "/w/a%5cb%00c.png", "/w/"},
        {"%2e.png", "/w/..png", "/w/"},
    };
    for (const Case& c : cases) {
        GFile file;
        file.homeFolder = "/w/";
        file.Set(c.name);
        EXPECT_EQ(Str(file.localFile), c.local) << c.name;
        EXPECT_EQ(Str(file.homeFolder), c.homeFolder) << c.name;
    }
    // A folder holding a '%' of its own, opened by the user, reaches its files.
    GString url;
    // The folder's own '%' is written as %25, so decoding once turns 100%2541 back into 100%41.
    // Decoding twice would give 100A, another folder.
    AbsoluteFileUrl("/w/100%41/world.wrl", url);
    EXPECT_EQ(Str(url), "file:///w/100%2541/world.wrl");
    GFile world;
    world.Set(url);
    EXPECT_EQ(Str(world.localFile), "/w/100%41/world.wrl");
    GFile texture;
    // The home is handed on still encoded and is decoded together with the texture name, so each
    // part is decoded exactly once.
    texture.SetHome(world.GetHomeUrl(), 0);
    texture.Set("my%20tex.png");
    EXPECT_EQ(Str(texture.localFile), "/w/100%41/my tex.png");
}
