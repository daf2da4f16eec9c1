// orvane-probe read over every world of the shared corpus, in each of its three encodings:
// (almost) all must read without a reported error; the few that genuinely fail are listed here
// with the reason.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"

#ifdef ORVANE_PROBE

namespace {

// Worlds that are broken as published (in their classic encodings): file name without folder
// and extension, and why.
const std::map<std::string, std::string> knownBroken = {
    {"Figure24.7VirtualTV", "MovieTexture description given as bare words, not a string"},
    {"Figure30.1ScriptSlidingBall",
     "a Script's inline code lacks a comma between two parameters (\"fraction eventTime\")"},
    {"Figure31.1WallColorPrototype", "PROTO instance given a \"name\" field its PROTO lacks"},
    {"Figure31.3MaterialExternalPrototypes",
     "PROTO instance given a \"name\" field its PROTO lacks"},
    {"Figure31.4WoodAppearancePrototypesLibrary", "PROTO instance given a \"name\" field"},
    {"Figure31.5WoodAppearanceExternalPrototypes", "PROTO instance given a \"name\" field"},
    {"Figure31.7DonutExternalPrototype", "PROTO instance given a \"name\" field"},
    {"Figure31.9SpinGroupPrototype", "PROTO instance given a \"name\" field"},
};

// The extension includes its dot and must match exactly, so ".x3d" does not pick up ".x3dv" files.
// A missing corpus gives an empty list, which the test turns into a skip.
std::vector<std::string> corpusFiles(const std::string& extension)
{
    std::vector<std::string> files;
    const std::filesystem::path root =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus" / "sourcebook";
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path().string());
    // Directory iteration has no set order; sorting keeps the command and the reported lines the
    // same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the probe on the files in one go; answers its output lines.
std::vector<std::string> probe(const std::vector<std::string>& files, int& status)
{
    // All files go to one process, each in single quotes so that the shell keeps a path with
    // spaces in one piece. Error output is discarded, leaving only the result lines to count.
    std::string command = std::string(ORVANE_PROBE) + " read";
    for (const std::string& f : files)
        command += " '" + f + "'";
    command += " 2>/dev/null";
    std::vector<std::string> lines;
    std::string output;
    status = RunCommand(command, output);
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CorpusWorldRead : public ::testing::TestWithParam<const char*> { };

}  // namespace

TEST_P(CorpusWorldRead, AlmostEveryWorldReads)
{
    const std::vector<std::string> files = corpusFiles(GetParam());
    if (files.empty())
        GTEST_SKIP() << "the shared corpus is not here";
    int status = -1;
    const std::vector<std::string> lines = probe(files, status);
    // One line per file is the rule that everything below rests on; fewer lines mean that some
    // worlds were never judged.
    ASSERT_EQ(lines.size(), files.size()) << "the probe stopped early (status " << status << ")";
    int read = 0;
    std::string unexpected;
    for (const std::string& line : lines) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        if (line.rfind("OK ", 0) == 0) {
            read++;
            continue;
        }
        // The path lies between a five-character prefix and the first ": ". With that separator at
        // 17, the path is the 12 characters from 5 on. The stem then drops only the last
        // extension, so "Figure24.7VirtualTV.wrl" keeps its inner dot and matches its key in
        // knownBroken.
        const std::string path = line.substr(5, line.find(": ") - 5);
        const std::string name = std::filesystem::path(path).stem().string();
        // The list only excuses a failure and does not demand one: a listed world may read well in
        // another encoding.
        if (!knownBroken.count(name))
            unexpected += line + "\n";
    }
    EXPECT_EQ(unexpected, "");
    // Whole numbers avoid rounding: of 200 files 194 must read, since 19400 reaches 200 * 97, and
    // 193 fall short. Excused worlds count as unread here, so the list cannot grow without limit.
    EXPECT_GE(read * 100, static_cast<int>(files.size()) * 97)
        << read << " of " << files.size() << " read";
    EXPECT_EQ(status, read == static_cast<int>(files.size()) ? 0 : 1);
}

// Adding 1 to the parameter skips the dot, which a gtest parameter name may not contain; the names
// become wrl, x3dv and x3d.
INSTANTIATE_TEST_SUITE_P(Encodings, CorpusWorldRead, ::testing::Values(".wrl", ".x3dv", ".x3d"),
                         [](const auto& info) { return std::string(info.param + 1); });

#endif
