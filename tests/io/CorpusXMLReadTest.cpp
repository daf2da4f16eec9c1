// Every X3D XML world of the corpus is well-formed for the reader: it parses to the end, with
// its top-level nodes attached, whatever node classes exist. With the program's node classes,
// orvane-probe reads nearly all of them without a single error.

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"
#include "scenegraph/SnFactoryNames.h"

namespace {

// Makes a group for every type name, so that every element is read.
class AnyGroupFactory : public SnNodeFactory {
public:
    SnNode* createInstance(int) override { return nullptr; }
    SnNode* createInstance(const GName&) override { return new XGroup; }
};

class CountingScene : public SnScene {
public:
    int addChild(SnNode*) override { return ++children; }
    int children = 0;
};

bool isBuiltInTypeName(const std::string& name)
{
    for (int g = 0; g < SnFactoryNames::nodeGroupCount; g++) {
        const SnFactoryGroup& group = SnFactoryNames::nodeGroups[g];
        for (int i = 0; i < group.count; i++)
            if (name == group.names[i].typeName)
                return true;
    }
    return false;
}

}  // namespace

TEST(CorpusXMLRead, EveryX3DWorldParsesToTheEnd)
{
    const std::filesystem::path corpus = std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no shared corpus at " << corpus;
    int files = 0, withNodes = 0;
    AnyGroupFactory factory;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
        if (entry.path().extension() != ".x3d")
            continue;
        ++files;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        RecordingReporter reporter;
        SnXMLSAXParser parser;
        parser.reporter = &reporter;
        parser.nodeFactory = &factory;
        parser.fileName = path.c_str();
        auto* scene = new CountingScene;
        scene->AddRef();
        EXPECT_EQ(parser.Load(path.c_str(), scene), 0)
            << (reporter.errors.empty() ? "" : reporter.errors[0]);
        withNodes += scene->children > 0;
        scene->Release();
    }
    EXPECT_GT(files, 0);
    EXPECT_GE(withNodes * 100, files * 97);
}

#ifdef ORVANE_PROBE
TEST(CorpusXMLRead, X3DWorldsReadWithoutErrorsThroughTheProbe)
{
    const std::filesystem::path corpus = std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
    if (!std::filesystem::is_directory(corpus))
        GTEST_SKIP() << "no shared corpus at " << corpus;
    std::string command = std::string(ORVANE_PROBE) + " read";
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
        if (entry.path().extension() == ".x3d") {
            command += " '" + entry.path().string() + "'";
            ++files;
        }
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);

    // A world that needs a built-in node class not built yet is left out until the class
    // exists; every other world counts (an unknown PROTO name, say, is a failure).
    int ok = 0, counted = 0, waiting = 0;
    std::string failures;
    std::istringstream lines(output);
    const std::string unknown = "Unknown node class '";
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(unknown);
        if (at != std::string::npos) {
            const size_t start = at + unknown.size();
            if (isBuiltInTypeName(line.substr(start, line.find('\'', start) - start))) {
                ++waiting;
                continue;
            }
        }
        ++counted;
        if (line.rfind("OK ", 0) == 0)
            ++ok;
        else
            failures += line + "\n";
    }
    EXPECT_GT(files, 0);
    EXPECT_EQ(counted + waiting, files) << output;
    EXPECT_GE(ok * 100, counted * 97) << ok << " of " << counted << " read (" << waiting
                                      << " wait for node classes); failures:\n" << failures;
    if (waiting > 0)
        std::printf("%d of %d worlds wait for node classes\n", waiting, files);
}
#endif
