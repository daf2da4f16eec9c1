// The world of an unpacked archive folder: found at the top or one folder down, never through a
// symbolic link, and a folder without one (a link loop included) ends with a message.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "io/ReadVrmlFile.h"
#include "resources/GFileFormat.h"
#include "support/ProcessTempDir.h"
#include "support/WorldText.h"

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

}  // namespace

TEST(ReadVrmlFileFolder, FindsTheWorldAtTheTopOrOneFolderDown)
{
    for (const char* where : {"", "wrapped/"}) {
        const fs::path folder = freshFolder(std::string("archive-") + (*where ? "down" : "top"));
        fs::create_directories(folder / where);
        std::ofstream(folder / where / "main.wrl") << kWorld;
        std::ofstream(folder / "readme.txt") << "not a world";
        worldtext::World world;
        EXPECT_EQ(readFolder(world, folder), kReadVrmlOk) << where << world.reporter.all();
        EXPECT_NE(world.def("Found"), nullptr) << where;
    }
}

// Links are not followed, so a link loop ends; deeper folders are not searched.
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
    fs::create_directories(folder / "a" / "b");
    std::ofstream(folder / "a" / "b" / "deep.wrl") << kWorld;

    worldtext::World world;
    EXPECT_EQ(readFolder(world, folder), kReadVrmlRefused);
    EXPECT_EQ(world.def("Found"), nullptr);
    ASSERT_EQ(world.reporter.errors.size(), 1u) << world.reporter.all();
    EXPECT_NE(world.reporter.errors[0].find("Zip archive without a world to read"),
              std::string::npos)
        << world.reporter.all();
}
