// The Cursor node: images fetched and handed to the host window per cursor kind, "default"
// restoring the built-in cursor, the messages of its failures, and what it replaced restored
// when it goes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "base/Ref.h"
#include "player/GPlayer.h"
#include "player/SnCursor.h"
#include "render/GTraversal.h"
#include "support/HostWindowDouble.h"
#include "support/WorldText.h"

namespace {

class SnCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
            ("orvane-cursor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "hand.cur") << "cursor";
        log.verbose = true;
        host.reporter = &log;
        player->SetHostWindow(&host);
        traversal.player = player.get();
    }
    void TearDown() override
    {
        player->SetHostWindow(nullptr);
        std::filesystem::remove_all(folder);
    }
    Ref<SnCursor> Cursor(std::initializer_list<std::string> urls,
                         std::initializer_list<const char*> types)
    {
        Ref<SnCursor> node(new SnCursor);
        node->CursorURL.makeRoom(int(urls.size()), true);
        int i = 0;
        for (const std::string& url : urls)
            node->CursorURL.set1(i++, GString(url.c_str()));
        node->CursorType.makeRoom(int(types.size()), true);
        i = 0;
        for (const char* type : types)
            node->CursorType.set1(i++, GString(type));
        return node;
    }
    // Two passes: the first fetches, the second applies.
    int Walk(SnCursor& node)
    {
        node.Do(traversal);
        return node.Do(traversal);
    }
    std::string File(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    worldtext::CollectingReporter log;
    HostWindowDouble host;
    Ref<GPlayer> player {new GPlayer};
    GTraversal traversal;
};

}  // namespace

TEST_F(SnCursorTest, ImagesReplaceTheirKindAndDefaultRestoresIt)
{
    Ref<SnCursor> node = Cursor({File("hand.cur"), "DEFAULT"}, {"NAV_ANCHOR", "NAV_WALK"});
    EXPECT_EQ(Walk(*node), 1);
    ASSERT_EQ(host.definedCursors.size(), 1u);
    EXPECT_EQ(host.definedCursors[0].first, 21);
    EXPECT_FALSE(host.definedCursors[0].second.empty());
    EXPECT_EQ(host.restoredCursors, std::vector<int>({4}));
    EXPECT_TRUE(log.errors.empty()) << log.errors.front();
    EXPECT_EQ(node->GetEntries().at(0).state, 11);
    EXPECT_EQ(node->GetEntries().at(1).state, 11);

    // A changed URL of the same kind is fetched and applied again; a changed kind only warns.
    node->CursorURL.set1(0, GString("DEFAULT"));
    Walk(*node);
    EXPECT_EQ(host.restoredCursors, std::vector<int>({4, 21}));
    node->CursorType.set1(1, GString("NAV_FLY"));
    EXPECT_EQ(log.warnings.size(), 1u);

    // Going, the node restores what it applied.
    host.restoredCursors.clear();
    node = nullptr;
    EXPECT_EQ(host.restoredCursors, std::vector<int>({21, 4}));
}

TEST_F(SnCursorTest, FailuresAreReportedAndApplyNothing)
{
    Ref<SnCursor> unknown = Cursor({File("hand.cur")}, {"NAV_BUSY"});
    Walk(*unknown);
    Ref<SnCursor> missing = Cursor({File("missing.cur")}, {"NAV_WALK"});
    Walk(*missing);
    Ref<SnCursor> uneven = Cursor({File("hand.cur"), "default"}, {"NAV_WALK"});
    EXPECT_EQ(Walk(*uneven), 0);
    Ref<SnCursor> empty = Cursor({}, {});
    EXPECT_EQ(Walk(*empty), 0);
    const std::vector<std::string> expected = {
        "Cursor type NAV_BUSY does not exist",
        "Can not load cursor with url " + File("missing.cur"),
        "CursorURL element length doesn't match CursorType element length",
        "CursorURL element length doesn't match CursorType element length",
    };
    ASSERT_GE(log.errors.size(), expected.size());
    for (const std::string& text : expected)
        EXPECT_NE(std::find_if(log.errors.begin(), log.errors.end(),
                               [&](const std::string& e) { return e.find(text) == 0; }),
                  log.errors.end())
            << text;
    EXPECT_TRUE(host.definedCursors.empty());
    EXPECT_TRUE(host.restoredCursors.empty());
}

// Every entry is a cursor of its own, not an alternative for the next: each one that fails says its
// own reason as it comes, whatever follows it, besides its "Can not load cursor".
TEST_F(SnCursorTest, EachFailedEntrySaysItsOwnFileError)
{
    const struct {
        std::vector<std::string> urls;
        std::vector<std::string> missing;
    } cases[] = {
        {{File("missA.png"), File("missB.png"), File("missC.png")},
         {File("missA.png"), File("missB.png"), File("missC.png")}},
        {{"DEFAULT", File("missB.png")}, {File("missB.png")}},
        {{File("missA.png"), File("hand.cur")}, {File("missA.png")}},
    };
    const char* const kinds[] = {"NAV_WALK", "NAV_FLY", "NAV_ANCHOR"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urls.back());
        log.errors.clear();
        Ref<SnCursor> node(new SnCursor);
        node->CursorURL.makeRoom(int(c.urls.size()), true);
        node->CursorType.makeRoom(int(c.urls.size()), true);
        for (size_t i = 0; i < c.urls.size(); ++i) {
            node->CursorURL.set1(int(i), GString(c.urls[i].c_str()));
            node->CursorType.set1(int(i), GString(kinds[i]));
        }
        Walk(*node);
        std::vector<std::string> expected;
        for (const std::string& path : c.missing) {
            expected.push_back("File Error '" + path + "': No such file or directory (2)\n");
            expected.push_back("Can not load cursor with url " + path + "\n");
        }
        EXPECT_EQ(expected, log.errors);
        EXPECT_TRUE(log.warnings.empty()) << log.warnings.front();
    }
}

// A node that outlives its world or its player restores nothing when it goes: the world's end
// restored every cursor already (and a later world may have set its own), and a player that is
// gone cannot be asked.
TEST_F(SnCursorTest, ANodeOutlivingItsWorldOrItsPlayerRestoresNothing)
{
    Ref<SnCursor> kept = Cursor({File("hand.cur")}, {"NAV_ANCHOR"});
    Walk(*kept);
    ASSERT_EQ(host.definedCursors.size(), 1u);
    player->TermScene();
    host.restoredCursors.clear();
    kept = nullptr;
    EXPECT_TRUE(host.restoredCursors.empty());

    HostWindowDouble otherHost;
    Ref<GPlayer> other(new GPlayer);
    other->SetHostWindow(&otherHost);
    GTraversal walk;
    walk.player = other.get();
    Ref<SnCursor> orphan = Cursor({File("hand.cur")}, {"NAV_WALK"});
    orphan->Do(walk);
    orphan->Do(walk);
    ASSERT_EQ(otherHost.definedCursors.size(), 1u);
    other->SetHostWindow(nullptr);
    other = nullptr;
    orphan = nullptr;
    EXPECT_TRUE(otherHost.restoredCursors.empty());
}
