/*
 * Checks the path functions in two groups. Those that work on text alone run through tables of
 * inputs and expected results, covering URLs, drive paths, network shares and POSIX paths side by
 * side. Those that touch the disk work mostly in the fixture's temporary folder and look at what
 * was created, with which permissions, and what was left alone. Outputs are often preset to a
 * marker text, so that a refused call can be seen to have left them unchanged.
 */
#include "resources/PathUtils.h"
#include "ResourceStrings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A fresh folder under the temporary folder, removed afterwards.
class PathUtilsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/orvane-pathtest-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        root = name;
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root;
};

}  // namespace

// The comparison respects case. A text shorter than the prefix does not match, an empty prefix
// matches, and a null text gives false instead of being read.
TEST(PathUtils, Prefix)
{
    EXPECT_TRUE(tcsprefix("http://h", "http://"));
    EXPECT_FALSE(tcsprefix("HTTP://h", "http://"));
    EXPECT_FALSE(tcsprefix("ht", "http"));
    EXPECT_TRUE(tcsprefix("x", ""));
    EXPECT_FALSE(tcsprefix(nullptr, "x"));
}

TEST(PathUtils, ProtocolHost)
{
    struct Case {
        const char* name;
        const char* host;
    };  // host null: false
    const Case cases[] = {
        {"http://host/dir/a.wrl", "http://host/"},
        {"http://host", "http://"},
        {"http://host/a.wrl?q=/x#v", "http://host/"},
        {"https://h:8080/x", "https://h:8080/"},
        {"urn:web3d:media:x", "urn:"},
        {"C:\\dir\\a.wrl", "C:\\"},
        {"C:", "C:\\"},
        {"C:/dir/a.wrl", "C:\\"},
        {"\\\\server\\share\\dir\\a", "\\\\server\\share\\"},
        {"\\\\server\\share", nullptr},
        {"\\\\server", nullptr},
        {"/usr/local/x", nullptr},
        {"file://C:/dir/a", "C:\\"},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // The marker shows that a false result leaves the output as it was.
        GString out("untouched");
        const bool ok = GetProtocolHost(c.name, out);
        EXPECT_EQ(ok, c.host != nullptr) << c.name;
        EXPECT_EQ(Str(out), c.host ? c.host : "untouched") << c.name;
    }
}

TEST(PathUtils, CombinePath)
{
    struct Case {
        const char* base;
        const char* rel;
        const char* result;
    };
    const Case cases[] = {
        {"http://host/a/b/", "../c.wrl", "http://host/a/c.wrl"},
        {"http://host/a/b", "../c.wrl", "http://host/a/c.wrl"},
        {"http://host/a/", "./c.wrl", "http://host/a/c.wrl"},
        {"http://host/a/", "/c.wrl", "http://host/c.wrl"},
        {"http://host/a/", "//cdn/c.wrl", "http://host/a///cdn/c.wrl"},
        {"http://host/a", "b.wrl", "http://host/ab.wrl"},
        {"a", "../x", "a../x"},
        {"a/", "../x", "ax"},
        {"/Users/me/", "/x.wrl", "/Users/me//x.wrl"},
        {"/Users/me/d/", "./../x.wrl", "/Users/me/x.wrl"},
        {"C:\\dir\\sub\\", "..\\x.wrl", "C:\\dir\\x.wrl"},
        {"C:\\dir\\", ".\\x.wrl", "C:\\dir\\x.wrl"},
        // query strings and fragments of the relative name are kept as they are
        {"http://host/a/", "c.wrl?x=../y#v", "http://host/a/c.wrl?x=../y#v"},
        {"http://host/a/b/", "../c.wrl#view", "http://host/a/c.wrl#view"},
        {"http://host/a/", "/c.php?u=/d", "http://host/c.php?u=/d"},
        // ".." never climbs out of the scheme and host or the drive
        {"http://host/a/", "../../../c.wrl", "http://host/c.wrl"},
        {"http://host/", "../c.wrl", "http://host/c.wrl"},
        {"C:\\dir\\", "..\\..\\x", "C:\\x"},
        {"", "x.wrl", "x.wrl"},
        {"http://host/a/", "", "http://host/a/"},
        {"http://host/a/", ".hidden", "http://host/a/.hidden"},
    };
    for (const Case& c : cases) {
        GString out;
        EXPECT_TRUE(CombinePath(c.base, c.rel, out));
        EXPECT_EQ(Str(out), c.result) << c.base << " + " << c.rel;
    }
}

TEST(PathUtils, CreateAbsolutePath)
{
    struct Case {
        const char* base;
        const char* name;
        const char* result;
    };
    // A name that is already absolute replaces the base. What a leading slash means depends on the
    // base: under a URL it starts at the host, while under a local folder "/tmp/x.wrl" is complete
    // and stays as it is, unlike in CombinePath. A leading "~" has no special meaning.
    const Case cases[] = {
        {"http://host/a/", "http://other/x.wrl", "http://other/x.wrl"},
        {"http://host/a/", "C:\\x.wrl", "C:\\x.wrl"},
        {"http://host/a/", "/x.wrl", "http://host/x.wrl"},
        {"http://host/a/", "~x", "http://host/a/~x"},
        {"http://host/a/", "./", "http://host/a/"},
        {"http://host/a/", "../x.wrl", "http://host/x.wrl"},
        {"/Users/me/", "/tmp/x.wrl", "/tmp/x.wrl"},
        {"/Users/me/", "x.wrl", "/Users/me/x.wrl"},
        {"/Users/me/", "\\\\srv\\share\\x", "\\\\srv\\share\\x"},
    };
    for (const Case& c : cases) {
        GString out;
        EXPECT_EQ(CreateAbsolutePath(c.base, c.name, out), 1);
        EXPECT_EQ(Str(out), c.result) << c.base << " + " << c.name;
    }
    GString out("kept");
    // A null name is reported as -1, where the cases above return 1, and the output keeps its old
    // text.
    EXPECT_EQ(CreateAbsolutePath("/x/", nullptr, out), -1);
    EXPECT_EQ(Str(out), "kept");
}

TEST(PathUtils, PathAndFileName)
{
    struct Case {
        const char* name;
        const char* path;
        const char* file;
    };
    const Case cases[] = {
        {"http://host/dir/a.wrl?x=1#v", "http://host/dir/", "a.wrl"},
        {"http://host/dir/a.wrl?x=/y", "http://host/dir/", "a.wrl"},
        {"http://host/dir/a.wrl#v/w", "http://host/dir/", "a.wrl"},
        {"file:///C|/dir/a.wrl", "C:/dir/", "a.wrl"},
        {"file:///C:/dir/a.wrl", "C:/dir/", "a.wrl"},
        // a POSIX file URL keeps its root
        {"file:///Users/me/a.wrl", "/Users/me/", "a.wrl"},
        {"file://server/dir/a.wrl", "server/dir/", "a.wrl"},
        {"C:\\dir\\a.wrl#v", "C:\\dir\\", "a.wrl"},
        {"a.wrl", "a.wrl", "a.wrl"},
        {"dir/", "dir/", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        GString path, file;
        GetPath(c.name, path);
        GetFileName(c.name, file);
        EXPECT_EQ(Str(path), c.path) << c.name;
        EXPECT_EQ(Str(file), c.file) << c.name;
    }
}

// ".." counts only as a complete segment, bounded by either kind of slash or by the ends of the
// text. Dots that are part of a longer segment, as in "a.." or "...", do not count.
TEST(PathUtils, DotDotSegments)
{
    struct Case {
        const char* name;
        bool has;
    };
    const Case cases[] = {
        {"..", true},     {"../x", true},   {"a/../b", true}, {"a\\..\\b", true},
        {"a/..", true},   {"..a/b", false}, {"a../b", false}, {"a/.../b", false},
        {"a/./b", false}, {"", false},      {"x..y", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasDotDotSegment(c.name), c.has) << c.name;
}

TEST(PathUtils, NameHash)
{
    // Both sources fold to this same name, so only the hash, taken from the source text, can tell
    // them apart.
    std::string a = "h_d_w.wrl", b = "h_d_w.wrl";
    AddNameHash(a, "h/d/w.wrl");
    AddNameHash(b, "h/d_w.wrl");
    EXPECT_NE(a, b);
    // A '~' and 12 hash characters go in before the extension: 9 + 13 = 22 characters.
    EXPECT_EQ(a.size(), std::string("h_d_w~0123456789ab.wrl").size());
    EXPECT_EQ(a.substr(0, 6), "h_d_w~");
    EXPECT_EQ(a.substr(a.size() - 4), ".wrl");  // the extension stays last

    std::string noExt = "host/cgi_a=1";
    AddNameHash(noExt, "host/cgi?a=1");
    // Without an extension the hash goes to the end: the 12 characters of the name are followed by
    // '~' as the 13th.
    EXPECT_EQ(noExt.substr(0, 13), "host/cgi_a=1~");

    std::string longName(400, 'x');
    longName += ".png";
    // The name has 404 characters before the hash is added, and the third argument limits the
    // result to 250. The cut is taken from the front part, so ".png" still fills the last four
    // places, from 246 on.
    AddNameHash(longName, "source", 250);
    EXPECT_EQ(longName.size(), 250u);
    EXPECT_EQ(longName.substr(246), ".png");
}

TEST_F(PathUtilsFiles, CreateDirectory)
{
    GString path((root + "/x").c_str());
    EXPECT_TRUE(GCreateDirectory(path));
    // The call also changes its argument, adding the trailing slash that later joins rely on.
    EXPECT_EQ(Str(path), root + "/x/");
    EXPECT_TRUE(fs::is_directory(root + "/x"));
    // path now ends in a slash, so this covers both an existing folder and a name already
    // completed.
    EXPECT_TRUE(GCreateDirectory(path));  // exists already

    GString empty;
    EXPECT_FALSE(GCreateDirectory(empty));

    // A file of that name is not a folder.
    fclose(fopen((root + "/f").c_str(), "w"));
    GString onFile((root + "/f").c_str());
    EXPECT_FALSE(GCreateDirectory(onFile));
}

TEST_F(PathUtilsFiles, CombineCreateDirectory)
{
    GString out;
    // root has no trailing slash, and unlike CombinePath this function puts one in. The slash at
    // the end of the relative name marks its last part as a folder, so that part is created too.
    ASSERT_TRUE(CombineCreateDirectory(root.c_str(), "cache_orvane/", out));
    EXPECT_EQ(Str(out), root + "/cache_orvane/");
    EXPECT_TRUE(fs::is_directory(root + "/cache_orvane"));

    // A slash already present is not doubled, and the backslash is turned into a slash, so "b"
    // becomes a real folder level.
    ASSERT_TRUE(CombineCreateDirectory((root + "/").c_str(), "a/b\\file.txt", out));
    EXPECT_EQ(Str(out), root + "/a/b/file.txt");
    EXPECT_TRUE(fs::is_directory(root + "/a/b"));
    EXPECT_FALSE(fs::exists(root + "/a/b/file.txt"));  // the last part is not created

    // ".." is refused before anything is created.
    GString kept("kept");
    // From root/c/d the two ".." lead back to root, so the target would be root/escape/x, outside
    // the given base. The base folder "c" does not exist beforehand, which makes any early
    // creation visible.
    EXPECT_FALSE(CombineCreateDirectory((root + "/c").c_str(), "d/../../escape/x", kept));
    EXPECT_EQ(Str(kept), "kept");
    EXPECT_FALSE(fs::exists(root + "/c"));
    EXPECT_FALSE(fs::exists(root + "/c/d"));
}

TEST_F(PathUtilsFiles, FilesAndErrors)
{
    const std::string file = root + "/f.wrl";
    EXPECT_FALSE(ExistsFile(file.c_str()));
    fclose(fopen(file.c_str(), "w"));
    EXPECT_TRUE(ExistsFile(file.c_str()));
    EXPECT_TRUE(ExistsFile(root.c_str()));  // folders count here
    EXPECT_TRUE(GDeleteFile(file.c_str()));
    // The file is gone after the first call, so a second deletion reports failure.
    EXPECT_FALSE(GDeleteFile(file.c_str()));

    GString message;
    GetErrorMessage(ENOENT, message);
    EXPECT_EQ(Str(message), "No such file or directory");
    EXPECT_FALSE(IsWinProtocol("gopher"));
}

TEST(PathUtils, TempFilesAreFreshAndPrivate)
{
    GString folder, a, b;
    ASSERT_TRUE(GetTempPath(folder));
    EXPECT_EQ(folder[folder.getLength() - 1], '/');
    // The call creates the file and does not merely choose a name, which is why stat finds it
    // below and the test has to unlink it.
    ASSERT_TRUE(GetTempFile(a));
    ASSERT_TRUE(GetTempFile(b));
    EXPECT_NE(Str(a), Str(b));
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    // The mask 077 picks the permission bits of group and others; none of them may be set.
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(Str(a).rfind(Str(folder), 0), 0u);
    unlink(a.c_str());
    unlink(b.c_str());

    GString cwd;
    ASSERT_TRUE(GetCurrentDirectory(cwd));
    EXPECT_EQ(Str(cwd), fs::current_path().string());
}

TEST_F(PathUtilsFiles, UserCacheDirectoryIsPrivate)
{
    const char* saved = getenv("XDG_CACHE_HOME");
    // The value is copied because the pointer from getenv may become invalid once setenv changes
    // the variable. After that, saved serves only to tell whether the variable was set.
    const std::string savedValue = saved ? saved : "";
    // root/xdg does not exist yet, so the call has to create that level as well as its own folder.
    setenv("XDG_CACHE_HOME", (root + "/xdg").c_str(), 1);

    GString out;
    ASSERT_TRUE(GetUserCacheDirectory(out));
    EXPECT_EQ(Str(out), root + "/xdg/orvane/");
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder that others could enter is narrowed.
    chmod(out.c_str(), 0777);
    ASSERT_TRUE(GetUserCacheDirectory(out));
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A file or a link in its place is refused.
    fs::remove_all(root + "/xdg/orvane");
    // The link leads to a real, usable folder, so following it would succeed. The refusal
    // therefore shows that the link itself is examined.
    fs::create_directory_symlink(root, root + "/xdg/orvane");
    EXPECT_FALSE(GetUserCacheDirectory(out));

    // A relative XDG_CACHE_HOME is ignored in favour of ~/.cache.
    setenv("XDG_CACHE_HOME", "relative", 1);
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    // HOME points into the test's folder, so that the fallback creates nothing in the user's real
    // ~/.cache.
    setenv("HOME", root.c_str(), 1);
    ASSERT_TRUE(GetUserCacheDirectory(out));
    EXPECT_EQ(Str(out), root + "/.cache/orvane/");
    if (home)
        setenv("HOME", savedHome.c_str(), 1);

    // A variable that was unset before must be removed again; setting it to an empty text would
    // leave a different environment for later tests.
    if (saved)
        setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
}

TEST(PathUtils, InstallationDirectoryBesideExecutable)
{
    GString out;
    ASSERT_TRUE(GetInstallationDirectory(out));
    // On Linux this link names the running executable, so the expected folder follows the test
    // binary wherever it was built, independent of the current directory.
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(Str(out), exe.parent_path().string() + "/share/orvane/");
}
