// The corpus worlds that animate with interpolators read without unknown interpolator classes.

#include <gtest/gtest.h>

#include "support/NodeTestSupport.h"

// Fails with the names of any of six interpolator classes that stay unknown in the corpus worlds,
// skips when no file was read, and otherwise asks for ten files, so a nearly empty corpus cannot
// pass.
TEST(SnInterpolatorCorpus, EveryInterpolatorIsKnown)
{
    const std::vector<std::string> types = {"ScalarInterpolator",     "ColorInterpolator",
                                            "PositionInterpolator",   "OrientationInterpolator",
                                            "CoordinateInterpolator", "NormalInterpolator"};
    std::string unknown;
    const size_t filesRead = unknownClassesInCorpus(types, &unknown);
    if (filesRead == 0)
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    EXPECT_EQ(unknown, "");
    EXPECT_GE(filesRead, 10u);
}
