/*
 * Checks how zip and gzip archives are unpacked to disk by building small archives in a temporary
 * folder, unpacking them and comparing the files, return codes and reported messages. Three pieces
 * of process-wide state matter: the current reporter and the two unpack limits, so tests that
 * touch them hold a guard object that puts the old value back when the test ends. Return codes
 * tell only part of the story: zip unpacking answers 0 even when entries are refused, over a limit
 * or damaged, so the tests look at the folder and the captured messages as well.
 */
#include "resources/ArchiveUnpack.h"
#include "resources/ArchiveWorld.h"

#include "StreamTestUtil.h"
#include "base/GReporter.h"
#include "support/ZipWrite.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace {

// Installs itself as the current reporter for its lifetime and records messages instead of showing
// them. Since each instance puts back the one it found, nested instances must end in reverse order
// of creation, which block scope ensures.
class CapturingReporter : public GReporter {
public:
    CapturingReporter() : previous(GReporter::current) { GReporter::current = this; }
    ~CapturingReporter() override { GReporter::current = previous; }
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    // Joins the errors with no separator, so comparing the result with one whole message also
    // proves that no other error was reported. Warnings are not included.
    std::string All() const
    {
        std::string all;
        for (const std::string& e : errors)
            all += e;
        return all;
    }
    std::vector<std::string> errors, warnings;
    GReporter* previous;
};

struct Entry {
    std::string name;
    std::string content;
};

// Writes a zip archive; stored (level 0) entries keep their bytes readable in the file.
void MakeZip(const std::string& path, const std::vector<Entry>& entries, int level = 6)
{
    // The assertions below return from this helper only, not from the calling test, and they
    // compile only because the function returns void.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zip);
    for (const Entry& e : entries) {
        zip_fileinfo info {};
        ASSERT_EQ(ZIP_OK,
                  zipOpenNewFileInZip(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                      level ? Z_DEFLATED : 0, level));
        // An entry with empty content gets no write call but is still opened and closed, so it
        // exists in the archive; that is how a folder entry such as "models/" is made.
        if (!e.content.empty())
            zipWriteInFileInZip(zip, e.content.data(), (unsigned)e.content.size());
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// The member initializers copy both limits at construction, so a guard has to be declared before
// the test assigns new ones. The destructor also runs when a fatal assertion leaves the test
// early, which keeps small limits from leaking into later tests.
struct LimitsGuard {
    int64_t size = Unzip_maxTotalSize;
    int32_t entries = Unzip_maxEntries;
    ~LimitsGuard()
    {
        Unzip_maxTotalSize = size;
        Unzip_maxEntries = entries;
    }
};

}  // namespace

TEST(ArchiveUnpack, MakedirCreatesEveryMissingLevel)
{
    TempDir dir;
    // 1 means the folder exists afterwards, whether it was just made or was there before; 0
    // answers an empty or null path. The trailing slash must not count as one more level.
    EXPECT_EQ(1, makedir((dir.path + "/a/b/c/").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
    EXPECT_EQ(1, makedir((dir.path + "/a/b/c").c_str()));  // existing levels are accepted
    EXPECT_EQ(0, makedir(""));
    EXPECT_EQ(0, makedir(nullptr));
}

TEST(ArchiveUnpack, ExtractsFoldersFilesAndMissingFolderEntries)
{
    TempDir dir;
    const std::string world = "#VRML V2.0 utf8\nInline { url \"models/a.wrl\" }\n";
    // The entries cover different ways to a folder: "models/" has its own entry, "tex/img/" is
    // only implied by a file name, and "win\style.wrl" uses a backslash that has to act as a
    // separator, giving out/win/style.wrl.
    MakeZip(dir / "w.zip",
            {{"models/", ""},
             {"models/a.wrl", "#VRML V2.0 utf8\n"},
             {"main.wrl", world},
             {"tex/img/b.txt", SampleText(30000)},
             {"win\\style.wrl", "w"}});
    ASSERT_TRUE(fs::create_directory(dir / "out"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "w.zip").c_str(), (dir / "out").c_str(), 1));
    EXPECT_TRUE(fs::is_directory(dir / "out/models"));
    EXPECT_EQ("#VRML V2.0 utf8\n", ReadFile(dir / "out/models/a.wrl"));
    EXPECT_EQ(world, ReadFile(dir / "out/main.wrl"));
    EXPECT_EQ(SampleText(30000), ReadFile(dir / "out/tex/img/b.txt"));
    EXPECT_EQ("w", ReadFile(dir / "out/win/style.wrl"));
}

TEST(ArchiveUnpack, EntriesOutsideTheFolderAreNeverWritten)
{
    TempDir dir;
    MakeZip(dir / "evil.zip",
            {{"../evil", "x"},
             {"sub/../../evil2", "x"},
             {"..\\evil3", "x"},
             {dir.path + "/evil4", "x"},
             {"C:\\evil5", "x"},
             {"good.wrl", "fine"}});
    // The target lies two levels down so that an escape would land inside the temporary folder,
    // where the scan below finds it: "sub/../../evil2" would resolve to deep/evil2.
    const std::string out = dir / "deep/out";
    ASSERT_TRUE(fs::create_directories(out));
    EXPECT_EQ(0, zip_file_uncompress((dir / "evil.zip").c_str(), out.c_str(), 1));
    EXPECT_EQ("fine", ReadFile(out + "/good.wrl"));
    std::vector<std::string> written;
    for (const auto& item : fs::recursive_directory_iterator(dir.path))
        if (item.is_regular_file())
            written.push_back(item.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before the comparison.
    // Only the archive itself and the one good entry may be there.
    std::sort(written.begin(), written.end());
    EXPECT_EQ((std::vector<std::string> {"evil.zip", "good.wrl"}), written);
}

TEST(ArchiveUnpack, EntryNamesOfAnyLengthAreReadWhole)
{
    // Each folder level stays within a file system name, the whole entry name does not fit 256.
    const std::string folder = std::string(100, 'd') + "/";
    const std::string longName = folder + folder + std::string(94, 'f') + ".wrl";
    ASSERT_EQ(300u, longName.size());
    // Three folders down and four up ends one level above the target, at dir/evil. The climb
    // starts only after 101 + 101 + 80 = 282 characters, so a name cut at 256 would lose its ".."
    // parts and look harmless.
    const std::string escaping = folder + folder + std::string(80, 'e') + "/../../../../evil";
    TempDir dir;
    MakeZip(dir / "long.zip", {{longName, "long"}, {escaping, "x"}, {"after.wrl", "after"}});
    ASSERT_TRUE(fs::create_directory(dir / "out"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "long.zip").c_str(), (dir / "out").c_str(), 1));
    EXPECT_EQ("long", ReadFile(dir / ("out/" + longName)));
    EXPECT_EQ("after", ReadFile(dir / "out/after.wrl"));
    EXPECT_FALSE(fs::exists(dir / "evil"));
}

// A symbolic link stored in an archive holds its target as data: unpacked as a file it would read
// as a world of one line and hide the good world beside it. Links are left out, with one warning
// for the archive, and its world is the real one.
TEST(ArchiveUnpack, SymbolicLinkMembersAreLeftOutWithOneWarning)
{
    TempDir dir;
    const std::string world = "#VRML V2.0 utf8\nGroup {}\n";
    WriteZip(dir / "links.zip",
             {{"a.wrl", "b.wrl"},
              {"b.wrl", world},
              {"models/up", "../../outside"},
              {"models/c.wrl", "#VRML V2.0 utf8\n"}},
             {"a.wrl", "models/up"});
    const std::string out = dir / "out";
    ASSERT_TRUE(fs::create_directory(out));
    CapturingReporter reporter;
    EXPECT_EQ(0, zip_file_uncompress((dir / "links.zip").c_str(), out.c_str(), 1));
    // symlink_status looks at the link itself. A plain exists() follows links, and would answer
    // false for a link that had been created with a missing target, such as models/up.
    EXPECT_FALSE(fs::exists(fs::symlink_status(out + "/a.wrl")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(out + "/models/up")));
    EXPECT_EQ(world, ReadFile(out + "/b.wrl"));
    EXPECT_EQ("#VRML V2.0 utf8\n", ReadFile(out + "/models/c.wrl"));
    EXPECT_TRUE(reporter.errors.empty()) << reporter.All();
    ASSERT_EQ(1u, reporter.warnings.size());
    // Both links share one warning, which gives their number and names a.wrl.
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("2 symbolic links left out"))
        << reporter.warnings[0];
    EXPECT_NE(std::string::npos, reporter.warnings[0].find("a.wrl")) << reporter.warnings[0];
    // Had a.wrl been written as a file, it would compete with b.wrl as the archive's world.
    EXPECT_EQ(out + "/b.wrl", FindArchiveWorld(out, dir / "links.zip"));
}

TEST(ArchiveUnpack, OpenAndFolderFailuresAreReported)
{
    TempDir dir;
    CapturingReporter reporter;
    const std::string missing = dir / "missing.zip";
    // A missing archive gives -1 and a missing target folder gives -2. The last argument turns the
    // messages on: the same missing archive with 0 at the end of this test still gives -1 but
    // reports nothing.
    EXPECT_EQ(-1, zip_file_uncompress(missing.c_str(), dir.path.c_str(), 1));
    EXPECT_EQ("unzip OpenError for " + missing + " \n\n", reporter.All());

    reporter.errors.clear();
    MakeZip(dir / "w.zip", {{"a.wrl", "a"}});
    const std::string nowhere = dir / "nowhere";
    EXPECT_EQ(-2, zip_file_uncompress((dir / "w.zip").c_str(), nowhere.c_str(), 1));
    EXPECT_EQ("Error changing into " + nowhere + ", aborting with unzip file " + (dir / "w.zip") +
                  " \n\n",
              reporter.All());

    reporter.errors.clear();
    EXPECT_EQ(-1, zip_file_uncompress(missing.c_str(), dir.path.c_str(), 0));
    EXPECT_TRUE(reporter.errors.empty());
}

TEST(ArchiveUnpack, LimitsBoundEntriesAndSize)
{
    LimitsGuard guard;
    TempDir dir;
    CapturingReporter reporter;
    MakeZip(dir / "many.zip", {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    // Three entries against a limit of two: the archive is refused as a whole, so not even the
    // first two are written, and an error is reported although the result is 0.
    Unzip_maxEntries = 2;
    ASSERT_TRUE(fs::create_directory(dir / "many"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "many.zip").c_str(), (dir / "many").c_str(), 1));
    EXPECT_TRUE(fs::is_empty(dir / "many"));
    EXPECT_FALSE(reporter.errors.empty());

    Unzip_maxEntries = 100;
    Unzip_maxTotalSize = 1000;
    // The first entry takes 600 of the 1000 bytes, so the second, also 600, no longer fits in the
    // remaining 400.
    MakeZip(dir / "big.zip", {{"one", std::string(600, 'a')}, {"two", std::string(600, 'b')}});
    ASSERT_TRUE(fs::create_directory(dir / "big"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "big.zip").c_str(), (dir / "big").c_str(), 1));
    EXPECT_EQ(std::string(600, 'a'), ReadFile(dir / "big/one"));
    EXPECT_FALSE(fs::exists(dir / "big/two"));
}

// An entry too large for what is left of the size limit is left out, named in a warning, and
// the entries after it are still unpacked: the archive's world survives oversize members.
TEST(ArchiveUnpack, OversizeEntriesAreLeftOutAndTheRestUnpacked)
{
    LimitsGuard guard;
    TempDir dir;
    CapturingReporter reporter;
    Unzip_maxTotalSize = 1000;
    // With a limit of 1000, m0 leaves 400. m1 needs 600 and is skipped without using up the
    // budget, so main.wrl still fits in its 4 bytes; m2 with 5000 is skipped in the same way and
    // tail.wrl follows.
    MakeZip(dir / "big.zip",
            {{"m0.wrl", std::string(600, 'a')},
             {"m1.wrl", std::string(600, 'b')},
             {"main.wrl", "main"},
             {"m2.wrl", std::string(5000, 'c')},
             {"tail.wrl", "tail"}});
    ASSERT_TRUE(fs::create_directory(dir / "out"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "big.zip").c_str(), (dir / "out").c_str(), 1));
    EXPECT_EQ(std::string(600, 'a'), ReadFile(dir / "out/m0.wrl"));
    EXPECT_EQ("main", ReadFile(dir / "out/main.wrl"));
    EXPECT_EQ("tail", ReadFile(dir / "out/tail.wrl"));
    EXPECT_FALSE(fs::exists(dir / "out/m1.wrl"));
    EXPECT_FALSE(fs::exists(dir / "out/m2.wrl"));
    EXPECT_TRUE(reporter.errors.empty()) << reporter.All();
    ASSERT_EQ(2u, reporter.warnings.size());
    EXPECT_EQ("unzip: entry m1.wrl exceeds the size limit of the archive, not unpacked\n",
              reporter.warnings[0]);
    EXPECT_NE(std::string::npos, reporter.warnings[1].find("entry m2.wrl exceeds"));
}

TEST(ArchiveUnpack, EntryWithBadChecksumLeavesNoFile)
{
    TempDir dir;
    const std::string content = "#VRML V2.0 utf8\nShape {}\n";
    // Level 0 stores the bytes as they are, so "Shape" can be found in the archive file and
    // changed there.
    MakeZip(dir / "bad.zip", {{"first.wrl", "ok"}, {"bad.wrl", content}, {"after.wrl", "x"}}, 0);
    std::string bytes = ReadFile(dir / "bad.zip");
    const size_t at = bytes.find("Shape");
    ASSERT_NE(std::string::npos, at);
    // Changing one letter keeps all lengths and offsets valid; only the stored CRC no longer
    // matches the content, so the failure can come from nothing else.
    bytes[at] = 's';
    WriteFile(dir / "bad.zip", bytes);
    ASSERT_TRUE(fs::create_directory(dir / "out"));
    EXPECT_EQ(0, zip_file_uncompress((dir / "bad.zip").c_str(), (dir / "out").c_str(), 1));
    EXPECT_EQ("ok", ReadFile(dir / "out/first.wrl"));
    EXPECT_FALSE(fs::exists(dir / "out/bad.wrl"));
    EXPECT_FALSE(fs::exists(dir / "out/after.wrl"));  // extraction stops at the failing entry

    // The message says which entry failed which check.
    CapturingReporter reporter;
    ASSERT_TRUE(fs::create_directory(dir / "again"));
    zip_file_uncompress((dir / "bad.zip").c_str(), (dir / "again").c_str(), 1);
    EXPECT_NE(std::string::npos, reporter.All().find("entry bad.wrl fails its CRC check"))
        << reporter.All();
}

TEST(ArchiveUnpack, GzipFileUncompress)
{
    TempDir dir;
    CapturingReporter reporter;
    const std::string a = SampleText(50000, 3), b = "second member";
    // Two gzip members written one after the other form one valid file, and its content is both
    // parts joined. A reader that stops after the first member would lose b.
    WriteFile(dir / "w.wrz", GzipMember(a, gzName) + GzipMember(b));
    EXPECT_EQ(0, gz_file_uncompress((dir / "w.wrz").c_str(), (dir / "w.wrl").c_str(), 1));
    EXPECT_EQ(a + b, ReadFile(dir / "w.wrl"));
    EXPECT_TRUE(reporter.errors.empty());

    const std::string whole = GzipMember(a);
    // Half of the member lacks the end of the data and the trailer, so the failure shows only
    // while reading, after the file was opened successfully.
    WriteFile(dir / "cut.wrz", whole.substr(0, whole.size() / 2));
    EXPECT_EQ(-1, gz_file_uncompress((dir / "cut.wrz").c_str(), (dir / "cut.wrl").c_str(), 1));
    ASSERT_EQ(1u, reporter.errors.size());
    EXPECT_EQ(0u, reporter.errors[0].find("Unzip-Error: ")) << reporter.errors[0];

    reporter.errors.clear();
    // The input is good here; the output cannot be created because its parent folders are missing.
    // That has its own code, -3, and the message ends with the system's error text.
    const std::string lost = dir / "no/such/folder/w.wrl";
    EXPECT_EQ(-3, gz_file_uncompress((dir / "w.wrz").c_str(), lost.c_str(), 1));
    EXPECT_EQ("gzip OpenError for " + lost + " \nNo such file or directory\n", reporter.All());

    reporter.errors.clear();
    EXPECT_EQ(-1, gz_file_uncompress((dir / "none.wrz").c_str(), (dir / "x").c_str(), 1));
    EXPECT_EQ("gzip uncompress: can't gzopen " + (dir / "none.wrz") + "\n", reporter.All());
}

TEST(ArchiveUnpack, GzipOutputIsCapped)
{
    LimitsGuard guard;
    TempDir dir;
    CapturingReporter reporter;
    Unzip_maxTotalSize = 100000;
    // A million equal bytes compress to a tiny file, so only a limit on the bytes written, not on
    // the input's size, can stop it.
    WriteFile(dir / "bomb.gz", GzipMember(std::string(1000000, '\0')));
    EXPECT_EQ(-1, gz_file_uncompress((dir / "bomb.gz").c_str(), (dir / "bomb").c_str(), 1));
    // file_size throws if the file is missing, so this also expects the part written before the
    // limit to remain on disk.
    EXPECT_LE(fs::file_size(dir / "bomb"), 100000u);
}
