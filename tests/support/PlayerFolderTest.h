#pragma once
// A held player with a host window double and a folder of the test's own, into which a test
// writes worlds and from which it loads them.

#include <gtest/gtest.h>

#include <string>

#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "resources/StreamTestUtil.h"
#include "support/HeldPlayer.h"
#include "support/HostWindowDouble.h"

class PlayerFolderTest : public ::testing::Test {
protected:
    void SetUp() override { player = NewHeldPlayer(&host); }
    void TearDown() override { EndHeldPlayer(player); }
    // Writes the world into the folder and makes it the player's world.
    void Load(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        WriteFile(path, text);
        ASSERT_EQ(0, player->LoadUrl(path.c_str()));
    }
    void Put(const char* name, const std::string& text) { WriteFile(folder / name, text); }
    std::string Path(const char* name) const { return folder / name; }
    SnNode* Def(const char* name) const { return player->getWorld()->getNode(GName(name)); }

    TempDir folder;
    HostWindowDouble host;
    GPlayer* player = nullptr;
};
