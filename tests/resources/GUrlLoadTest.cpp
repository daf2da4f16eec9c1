// The load road every URL-loading node walks, driven by a scripted node: which entry is set up
// when, what a waiting state counts, and what is said when entries fail.

#include "resources/GUrlLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoaderTestUtil.h"

namespace {

// A node whose entries answer scripted states: setUps[i] when entry i is set up, and, for an
// entry whose file is local, useFile[i] when the file is used (with a reason for a failure).
struct ScriptedNode {
    std::vector<int> setUps;
    std::vector<int> useFile;
    std::vector<int> setUpOrder;
    std::vector<std::string> log;  // the node's own messages and events
    GFileRef ref;
    int32_t pending = 0;
};

class ScriptedLoad : public GUrlLoad {
public:
    ScriptedLoad(ScriptedNode& node, GReporter* reporter, uint32_t waits)
        : GUrlLoad(node.ref, int(node.setUps.size()), node.pending, reporter), node(node)
    {
        kind = "Node";
        countedWaits = waits;
    }

private:
    int SetUp() override
    {
        node.setUpOrder.push_back(index);
        return node.setUps[size_t(index)];
    }
    int UseFile() override
    {
        const int state = node.useFile[size_t(index)];
        if (state == kFileUnusable)
            Why("unreadable", ("entry " + std::to_string(index)).c_str());
        return state;
    }
    void GaveUp(bool everyEntryFailed, int lastState) override
    {
        node.log.push_back(std::string(everyEntryFailed ? "every entry failed" : "cancelled") +
                           " from " + std::to_string(lastState));
    }

    ScriptedNode& node;
};

constexpr uint32_t kAllWaits = (1u << kFileQueued) | (1u << kFileLoading) | (1u << kFilePending);

int Walk(ScriptedNode& node, GReporter* reporter, uint32_t waits = kAllWaits)
{
    return ScriptedLoad(node, reporter, waits).Run();
}

}  // namespace

TEST(UrlLoad, TriesTheEntriesInOrderUntilOneIsUsed)
{
    RecordingReporter reporter;
    ScriptedNode node;
    node.setUps = {kFileFailed, kFileLocal, kFileLocal, kFileLocal};
    node.useFile = {0, kFileUnusable, kFileProcessed, kFileProcessed};
    EXPECT_EQ(1, Walk(node, &reporter));
    EXPECT_EQ((std::vector<int> {0, 1, 2}), node.setUpOrder);
    EXPECT_EQ(2, node.ref.urlIndex);
    EXPECT_EQ(kFileProcessed, node.ref.state);
    // A later entry was used: why the earlier ones failed is said once, as the list settles
    // (entry 0 failed without a reason kept for it).
    ASSERT_EQ(1u, reporter.warnings.size());
    EXPECT_EQ("Node: \"entry 1\" not used: unreadable\n", reporter.warnings[0]);
    EXPECT_TRUE(node.log.empty());
    // Processed stays processed, without a new request and without saying it again.
    EXPECT_EQ(1, Walk(node, &reporter));
    EXPECT_EQ(3u, node.setUpOrder.size());
    EXPECT_EQ(1u, reporter.warnings.size());
}

TEST(UrlLoad, EveryEntryFailedSaysWhyEachFailedThenGivesUp)
{
    RecordingReporter reporter;
    ScriptedNode node;
    node.setUps = {kFileLocal, kFileFailed, kFileLocal};
    node.useFile = {kFileUnusable, 0, kFileUnusable};
    EXPECT_EQ(0, Walk(node, &reporter));
    EXPECT_EQ(kFileGivenUp, node.ref.state);
    ASSERT_EQ(2u, reporter.warnings.size());
    EXPECT_EQ("Node: \"entry 0\" not used: unreadable\n", reporter.warnings[0]);
    EXPECT_EQ("Node: \"entry 2\" not used: unreadable\n", reporter.warnings[1]);
    EXPECT_EQ((std::vector<std::string> {"every entry failed from 4"}), node.log);
    // Given up stays given up: nothing is asked again and nothing said again.
    EXPECT_EQ(0, Walk(node, &reporter));
    EXPECT_EQ(3u, node.setUpOrder.size());
    EXPECT_EQ(2u, reporter.warnings.size());
}

TEST(UrlLoad, ManyFailedEntriesAreSummedUpInOneMessage)
{
    const struct {
        int entries;
        std::vector<std::string> said;
    } cases[] = {
        {3,
         {"Node: \"entry 0\" not used: unreadable\n", "Node: \"entry 1\" not used: unreadable\n",
          "Node: \"entry 2\" not used: unreadable\n"}},
        {4, {"Node: 4 url entries not used; the first: \"entry 0\": unreadable\n"}},
        {10000, {"Node: 10000 url entries not used; the first: \"entry 0\": unreadable\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        RecordingReporter reporter;
        ScriptedNode node;
        node.setUps.assign(size_t(c.entries), kFileLocal);
        node.useFile.assign(size_t(c.entries), kFileUnusable);
        EXPECT_EQ(0, Walk(node, &reporter));
        EXPECT_EQ(kFileGivenUp, node.ref.state);
        EXPECT_EQ(c.said, reporter.warnings);
        EXPECT_EQ((std::vector<std::string> {"every entry failed from 4"}), node.log);
    }
}

TEST(UrlLoad, WaitingStatesCountARunningLoadAsTheNodeSays)
{
    const struct {
        int state;
        uint32_t waits;
        int counted;
    } cases[] = {
        {kFileQueued, kAllWaits, 1},           {kFileLoading, kAllWaits, 1},
        {kFilePending, kAllWaits, 1},          {kFileQueued, 1u << kFileLoading, 0},
        {kFilePending, 1u << kFileLoading, 0}, {kFileLoading, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ScriptedNode node;
        node.setUps = {c.state};
        EXPECT_EQ(0, Walk(node, nullptr, c.waits));
        EXPECT_EQ(c.state, node.ref.state);
        EXPECT_EQ(c.counted, node.pending);
        // A later run waits again without a new request.
        EXPECT_EQ(0, Walk(node, nullptr, c.waits));
        EXPECT_EQ(1u, node.setUpOrder.size());
        EXPECT_EQ(2 * c.counted, node.pending);
    }
}

TEST(UrlLoad, NoEntriesCancellationAndALaterRun)
{
    ScriptedNode empty;
    EXPECT_EQ(0, Walk(empty, nullptr));
    EXPECT_EQ(kFileNothing, empty.ref.state);

    RecordingReporter reporter;
    ScriptedNode cancelled;
    cancelled.setUps = {kFileCancelled, kFileLocal};
    cancelled.useFile = {0, kFileProcessed};
    EXPECT_EQ(0, Walk(cancelled, &reporter));
    EXPECT_EQ(kFileGivenUp, cancelled.ref.state);
    EXPECT_EQ((std::vector<std::string> {"cancelled from 6"}), cancelled.log);
    EXPECT_TRUE(reporter.warnings.empty());

    // A request that is not started yet waits; the next run sets the same entry up again.
    ScriptedNode later;
    later.setUps = {kFileSetUp};
    EXPECT_EQ(0, Walk(later, nullptr));
    EXPECT_EQ(kFileSetUp, later.ref.state);
    later.setUps = {kFileLocal};
    later.useFile = {kFileProcessed};
    EXPECT_EQ(1, Walk(later, nullptr));
    EXPECT_EQ((std::vector<int> {0, 0}), later.setUpOrder);
}
