// Names built to share one hash under the shift-and-xor hashes of earlier versions (each place
// shifted by five more, repeating every 25 places, or every 24 after the first) still spread over
// the name table and the DEF and PROTO dictionaries: their chains stay as short as those of
// ordinary names.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ReadTestNodes.h"
#include "base/GName.h"
#include "player/SnScene.h"
#include "scenegraph/SnNameSpace.h"

namespace {

// The earlier hashes: each byte, sign-extended, shifted and xor-ed in. The shifts run 0, 5, 10,
// 15, 20, 1, 6, ... 24 and then again from 0 (period 25), or again from 5 (period 24).
uint32_t shiftXorHash(const std::string& text, int period)
{
    uint32_t h = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t place = period == 25 || i < 25 ? i % 25 : (i - 1) % 24 + 1;
        const int shift = int(place % 5) * 5 + int(place / 5);
        h ^= (uint32_t)(int32_t)(signed char)text[i] << shift;
    }
    return h;
}

// Name number i of a set sharing one hash under both: in every five places, the pairs at
// offsets 0-1 and 2-3 shift by s and s + 5, so "ab" and "Ac" there give the same bits.
std::string collidingName(int i)
{
    std::string name;
    for (int block = 0; block < 9; ++block) {
        for (int pair = 0; pair < 2; ++pair, i >>= 1)
            name += (i & 1) ? "Ac" : "ab";
        name += 'z';
    }
    return name;
}

std::string ordinaryName(int i)
{
    return "node_" + std::to_string(i);
}

struct Chains {
    int names, dictionaries;
};

// Reads count DEF names (every tenth also a PROTO name) and measures the longest chains.
Chains readNames(std::string (*nameOf)(int), int count)
{
    std::string text;
    text.reserve((size_t)count * 64);
    for (int i = 0; i < count; ++i) {
        const std::string name = nameOf(i);
        if (i % 10 == 0)
            text += "PROTO " + name + " [] { Group { } }\n";
        text += "DEF " + name + " Group { }\n";
    }
    RWorld w(text.c_str());
    EXPECT_TRUE(w.ok) << w.reporter.all().substr(0, 400);
    EXPECT_NE(w.def(nameOf(count - 1).c_str()), nullptr);
    return {SnNameEntry::longestProbe(), w.scene->getNameSpace()->longestChain()};
}

}  // namespace

TEST(SnNameCollision, NamesBuiltToCollideKeepChainsShort)
{
    const int count = 100000;
    // The set does collide under both earlier hashes.
    const uint32_t h25 = shiftXorHash(collidingName(0), 25),
                   h24 = shiftXorHash(collidingName(0), 24);
    for (int i = 1; i < count; i += 997) {
        ASSERT_EQ(shiftXorHash(collidingName(i), 25), h25) << collidingName(i);
        ASSERT_EQ(shiftXorHash(collidingName(i), 24), h24) << collidingName(i);
    }
    EXPECT_EQ(shiftXorHash("ab", 25), 0xC21u);
    const Chains ordinary = readNames(ordinaryName, count);
    const Chains colliding = readNames(collidingName, count);
    // A chain of a keyed table of this load holds a handful; one hash for all would make one
    // chain of every name.
    EXPECT_LE(colliding.names, 3 * ordinary.names + 8);
    EXPECT_LE(colliding.dictionaries, 3 * ordinary.dictionaries + 8);
    EXPECT_LE(colliding.names, 40);
    EXPECT_LE(colliding.dictionaries, 40);
}
