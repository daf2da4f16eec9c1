// The corpus worlds that use viewing nodes know every one of them.

#include <gtest/gtest.h>

#include "support/CorpusCheck.h"

TEST(ViewCorpus, ViewingNodesAreKnownInEveryWorld)
{
    const auto result =
        corpuscheck::readCorpus({"Viewpoint", "NavigationInfo", "WorldInfo", "Background", "Fog",
                                 "ViewVolume", "Background2D", "Fog2"});
    if (result.filesRead == 0)
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    EXPECT_GT(result.filesRead, 200);
    for (const std::string& message : result.unknown)
        ADD_FAILURE() << message;
}
