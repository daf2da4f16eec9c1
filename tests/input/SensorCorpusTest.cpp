// The corpus worlds that use sensors know every one of them.

#include <gtest/gtest.h>

#include "support/CorpusCheck.h"

// Adds one failure for each message in the reader's unknown list, so a single run names them all
// instead of stopping at the first.
TEST(SensorCorpus, SensorNodesAreKnownInEveryWorld)
{
    const auto result =
        corpuscheck::readCorpus({"TimeSensor", "TouchSensor", "PlaneSensor", "SphereSensor",
                                 "CylinderSensor", "ProximitySensor", "VisibilitySensor",
                                 "TriggerSensor", "LoadSensor", "TouchSensor2", "PlaneSensor2D"});
    // Without corpus files the test is skipped, not failed.
    if (result.filesRead == 0)
        GTEST_SKIP() << "no corpus under " << ORVANE_SHARED_DIR;
    // Guards against passing on a nearly empty corpus.
    EXPECT_GT(result.filesRead, 40);
    for (const std::string& message : result.unknown)
        ADD_FAILURE() << message;
}
