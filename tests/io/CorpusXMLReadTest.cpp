// Every X3D XML world of the corpus is well-formed for the reader: it parses to the end, with
// its top-level nodes attached, whatever node classes exist. With the program's node classes,
// orvane-probe reads nearly all of them without a single error.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LexerSource.h"
#include "XMLTestNodes.h"
#include "io/SnXMLSAXParser.h"
#include "player/SnScene.h"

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

}  // namespace

TEST(CorpusXMLRead, EveryX3DWorldParsesToTheEnd)
{
    const std::filesystem::path corpus =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus/sourcebook";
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
