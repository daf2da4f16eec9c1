// The world of an unpacked archive folder: found breadth-first a few folders down, never through
// a symbolic link, and a folder without one (a link loop included) ends with a message. Archives
// read through the load step keep their world when oversize members are left out, and a gzip
// world that unpacks past the size limit fails, keeping what was read before it.

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Ref.h"
#include "io/ReadVrmlFile.h"
#include "resources/ArchiveUnpack.h"
#include "resources/GFile.h"
#include "resources/GFileFormat.h"
#include "support/ProcessTempDir.h"
#include "support/WorldText.h"
#include "support/ZipWrite.h"

namespace {

namespace fs = std::filesystem;

const char* const kWorld = "#VRML V2.0 utf8\nDEF Found WorldInfo { }\n";

// A fresh folder under the process's temporary folder.
fs::path freshFolder(const std::string& name)
{
    const fs::path folder = fs::path(ProcessTempDir()) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Reads folder as an unpacked archive; answers the reader's status.
int readFolder(worldtext::World& world, const fs::path& folder)
{
    return ReadVrmlFile(folder.string().c_str(), kFormatZip, nullptr, &world.reporter, world.scene,
                        0);
}

// A zip archive of the entries, in this order.
std::string writeZip(const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    return WriteZip(ProcessTempDir() + name, entries);
}

// Loads the archive as the loader does (the unpack reports to the current reporter), then reads
// its world; answers the reader's status.
int readArchive(worldtext::World& world, const std::string& archive)
{
    GReporter* const previous = GReporter::current;
    GReporter::current = &world.reporter;
    Ref<GFile> file = new GFile;
    file->SetReporter(&world.reporter);
    int status = file->Set(archive.c_str());
    if (status >= 0)
        status = file->Process();
    if (status >= 0)
        status = ReadVrmlFile(file->processedFile.getString(), GFileFormat(file->format),
                              file.get(), &world.reporter, world.scene, 0);
    GReporter::current = previous;
    return status;
}

// The bytes gzipped into a file of the given name.
std::string writeGzip(const std::string& name, const std::string& bytes)
{
    const std::string path = ProcessTempDir() + name;
    gzFile out = gzopen(path.c_str(), "wb");
    gzwrite(out, bytes.data(), unsigned(bytes.size()));
    gzclose(out);
    return path;
}

struct LimitsGuard {
    int64_t size = Unzip_maxTotalSize;
    ~LimitsGuard() { Unzip_maxTotalSize = size; }
};

}  // namespace

TEST(ReadVrmlFileFolder, FindsTheWorldAtTheTopOrFoldersDown)
{
    for (const char* where : {"", "wrapped/", "ddd/eee/", "a/b/c/d/"}) {
        const fs::path folder = freshFolder("archive-" + std::to_string(std::string(where).size()));
        fs::create_directories(folder / where);
        std::ofstream(folder / where / "main.wrl") << kWorld;
        std::ofstream(folder / "readme.txt") << "not a world";
        worldtext::World world;
        EXPECT_EQ(readFolder(world, folder), kReadVrmlOk) << where << world.reporter.all();
        EXPECT_NE(world.def("Found"), nullptr) << where;
    }
}

// Links are not followed, so a link loop ends; folders past the depth bound are not searched.
TEST(ReadVrmlFileFolder, LinksAndDeeperFoldersAreNotSearched)
{
    const fs::path outside = freshFolder("outside");
    std::ofstream(outside / "elsewhere.wrl") << kWorld;
    const fs::path folder = freshFolder("archive-links");
    fs::create_directory_symlink(folder, folder / "loop");
    fs::create_directories(folder / "a");
    fs::create_directory_symlink(folder / "a", folder / "a" / "self");
    fs::create_directory_symlink(outside, folder / "a" / "out");
    fs::create_symlink(outside / "elsewhere.wrl", folder / "linked.wrl");
    fs::create_directories(folder / "a/b/c/d/e");
    std::ofstream(folder / "a/b/c/d/e/deep.wrl") << kWorld;

    worldtext::World world;
    EXPECT_EQ(readFolder(world, folder), kReadVrmlRefused);
    EXPECT_EQ(world.def("Found"), nullptr);
    ASSERT_EQ(world.reporter.errors.size(), 1u) << world.reporter.all();
    EXPECT_NE(world.reporter.errors[0].find("Zip archive without a world to read"),
              std::string::npos)
        << world.reporter.all();
}

// The zip's world two folders down (long names as archivers write them) is read.
TEST(ReadVrmlFileFolder, ArchiveWorldTwoFoldersDownIsRead)
{
    const std::string deep =
        std::string(60, 'd') + "/" + std::string(60, 'e') + "/" + std::string(60, 'w') + ".wrl";
    worldtext::World world;
    EXPECT_EQ(readArchive(world, writeZip("deep.zip", {{"readme.txt", "x"}, {deep, kWorld}})),
              kReadVrmlOk)
        << world.reporter.all();
    EXPECT_NE(world.def("Found"), nullptr) << world.reporter.all();
}

// Members past the archive's size limit are left out and named; the main world (the first
// world the archive stores, not the first by name) is read; an archive whose every world was
// left out is a failure, not an empty world.
TEST(ReadVrmlFileFolder, OversizeMembersAreLeftOutAndTheMainWorldRead)
{
    LimitsGuard guard;
    Unzip_maxTotalSize = 150000;
    std::string main = "#VRML V2.0 utf8\nDEF Found Shape { geometry Box { } }\n";
    std::vector<std::pair<std::string, std::string>> entries {{"main.wrl", ""}};
    const std::string member = "#VRML V2.0 utf8\n" + std::string(60000, ' ');
    for (int i = 0; i < 4; ++i) {
        const std::string name = "m" + std::to_string(i) + ".wrl";
        main += "Inline { url \"" + name + "\" }\n";
        entries.push_back({name, member});
    }
    entries[0].second = main;
    worldtext::World world;
    EXPECT_EQ(readArchive(world, writeZip("oversize.zip", entries)), kReadVrmlOk)
        << world.reporter.all();
    EXPECT_NE(world.def("Found"), nullptr) << world.reporter.all();
    EXPECT_TRUE(world.reporter.errors.empty()) << world.reporter.all();
    ASSERT_EQ(world.reporter.warnings.size(), 2u) << world.reporter.all();
    EXPECT_NE(world.reporter.warnings[0].find("entry m2.wrl exceeds the size limit"),
              std::string::npos);
    EXPECT_NE(world.reporter.warnings[1].find("entry m3.wrl exceeds the size limit"),
              std::string::npos);

    Unzip_maxTotalSize = 1000;
    worldtext::World refused;
    EXPECT_LT(readArchive(refused, writeZip("refused.zip", {{"big.wrl", member}})), 0);
    EXPECT_EQ(refused.def("Found"), nullptr);
    ASSERT_FALSE(refused.reporter.errors.empty()) << refused.reporter.all();
    EXPECT_NE(refused.reporter.errors[0].find("Zip archive without a world to read"),
              std::string::npos)
        << refused.reporter.all();
}

TEST(ReadVrmlFileFolder, AGzipWorldPastTheSizeLimitFailsKeepingWhatWasRead)
{
    LimitsGuard guard;
    Unzip_maxTotalSize = 100000;
    const std::string blanks(150000, ' ');
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"big.wrl.gz",
         "#VRML V2.0 utf8\nDEF Before WorldInfo { }\n" + blanks + "DEF After WorldInfo { }\n"},
        {"big.x3d.gz",
         "<X3D><Scene><WorldInfo DEF='Before'/>" + blanks +
             "<WorldInfo DEF='After'/></Scene></X3D>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worldtext::World world;
        const std::string path = writeGzip(c.name, c.text);
        EXPECT_LT(readArchive(world, path), 0);
        EXPECT_NE(world.def("Before"), nullptr) << world.reporter.all();
        EXPECT_EQ(world.def("After"), nullptr);
        ASSERT_FALSE(world.reporter.errors.empty());
        EXPECT_EQ(world.reporter.errors[0].rfind(
                      "File read error : decompressed data exceeds the size limit in ", 0),
                  0u)
            << world.reporter.all();
        EXPECT_NE(world.reporter.errors[0].find(c.name), std::string::npos);

        // Within the limit the same world reads whole.
        Unzip_maxTotalSize = int64_t(c.text.size());
        worldtext::World whole;
        EXPECT_EQ(readArchive(whole, writeGzip(c.name, c.text)), 0) << whole.reporter.all();
        EXPECT_NE(whole.def("After"), nullptr);
        Unzip_maxTotalSize = 100000;
    }
}
