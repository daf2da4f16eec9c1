// Every classic-encoding world of the corpus reads without a crash or a silent failure: node
// types that the test parser does not know are reported and skipped whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ReadTestNodes.h"

TEST(SnNodeReadCorpus, EveryWorldReadsToItsEnd)
{
    const std::string root = std::string(ORVANE_SHARED_DIR) + "/corpus/sourcebook";
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec))
        GTEST_SKIP() << "no corpus at " << root;
    int read = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".wrl")
            continue;
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        if (text.compare(0, 10, "#VRML V2.0") != 0)
            continue;  // gzip-packed worlds are the stream's business
        RWorld w("", path.c_str());
        w.root.deleteAll();
        w.parser.setString(text.c_str(), true);
        w.parser.scene = w.scene;
        w.parser.pushNameSpace(w.scene->getNameSpace());
        const bool ok = w.root.readValueList(&w.parser, -1);
        w.parser.popNameSpace();
        // Routes to nodes of unknown types fail; whatever fails is reported.
        EXPECT_TRUE(ok || !w.reporter.errors.empty()) << path;
        read++;
    }
    EXPECT_GT(read, 100);
}
