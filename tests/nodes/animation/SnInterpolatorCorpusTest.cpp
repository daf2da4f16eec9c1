// The corpus worlds that animate with interpolators read without unknown interpolator classes.

#include <gtest/gtest.h>

#include "support/NodeTestSupport.h"

TEST(SnInterpolatorCorpus, EveryInterpolatorIsKnown)
{
    const std::vector<std::string> types = {
        "ScalarInterpolator",   "ColorInterpolator",      "PositionInterpolator",
        "OrientationInterpolator", "CoordinateInterpolator", "NormalInterpolator"};
    const std::vector<std::string> files = corpusFilesUsing(types);
    if (files.empty())
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    std::string unknown;
    for (const std::string& file : files)
        unknown += unknownClassesIn(file, types);
    EXPECT_EQ(unknown, "");
    EXPECT_GE(files.size(), 10u);
}
