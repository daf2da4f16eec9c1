// The index list a shell draws from: 16 bits while every index fits, 32 bits past that, the
// same indices either way.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/GIndexList.h"

TEST(GIndexList, KeepsIndicesInTheNarrowestWidthThatHoldsThem)
{
    struct Case {
        std::vector<uint32_t> indices;
        bool isShort;
    };
    const Case cases[] = {
        {{0, 1, 2, 2, 1, 3}, true},
        {{0, 65535, 7}, true},         // the largest 16-bit index
        {{0, 65536, 7}, false},        // one past it
        {{4000000000u, 1, 2}, false},  // first index large
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.indices[1]);
        GIndexList list;
        list.Assign(c.indices.data(), int(c.indices.size()));
        EXPECT_EQ(c.isShort, list.isShort());
        EXPECT_EQ(int(c.indices.size()), list.getCount());
        EXPECT_EQ(c.indices, list.ToVector());
        for (int i = 0; i < list.getCount(); ++i)
            EXPECT_EQ(c.indices[size_t(i)], list[i]);
        const void* data = list.getData();
        ASSERT_NE(nullptr, data);
        if (c.isShort)
            EXPECT_EQ(c.indices[1], static_cast<const uint16_t*>(data)[1]);
        else
            EXPECT_EQ(c.indices[1], static_cast<const uint32_t*>(data)[1]);
    }
}

TEST(GIndexList, AnEmptyOrClearedListHasNoData)
{
    GIndexList list;
    EXPECT_EQ(nullptr, list.getData());
    const uint32_t wide[] = {70000, 1, 2};
    list.Assign(wide, 3);
    list.Clear();
    EXPECT_EQ(0, list.getCount());
    EXPECT_EQ(nullptr, list.getData());
    EXPECT_TRUE(list.ToVector().empty());
    list.Assign(nullptr, 0);
    EXPECT_EQ(nullptr, list.getData());
    // A wide list replaced by a narrow one reads as narrow.
    list.Assign(wide, 3);
    const uint32_t narrow[] = {3, 4, 5};
    list.Assign(narrow, 3);
    EXPECT_TRUE(list.isShort());
    EXPECT_EQ((std::vector<uint32_t> {3, 4, 5}), list.ToVector());
}

TEST(GIndexList, RelocateKeepsTheIndicesAndTheirWidth)
{
    for (uint32_t top : {7u, 70000u}) {
        GIndexList list;
        const std::vector<uint32_t> indices {0, 1, 2, 2, 1, top};
        list.Assign(indices.data(), int(indices.size()));
        const bool narrow = list.isShort();
        list.Relocate();
        EXPECT_EQ(narrow, list.isShort());
        EXPECT_EQ(indices, list.ToVector());
    }
}

// A list shown in a block it does not own reads from it and leaves it alone: relocated or
// assigned again it takes storage of its own, the block unchanged.
TEST(GIndexList, ABorrowedBlockIsReadAndNeverWritten)
{
    for (uint32_t top : {7u, 70000u}) {
        SCOPED_TRACE(top);
        const std::vector<uint32_t> indices {0, 1, 2, 2, 1, top};
        for (bool relocate : {true, false}) {
            GIndexList list;
            list.Assign(indices.data(), int(indices.size()));
            std::vector<uint8_t> block(list.ByteCount() + 4, 0xEE);
            std::memcpy(block.data(), list.getData(), list.ByteCount());
            const std::vector<uint8_t> lent = block;
            list.Borrow(block.data());
            EXPECT_TRUE(list.isBorrowed());
            EXPECT_EQ(block.data(), list.getData());
            EXPECT_EQ(indices, list.ToVector());
            if (relocate) {
                list.Relocate();
                EXPECT_EQ(indices, list.ToVector());
            } else {
                const uint32_t other[] = {5, 4, 3};
                list.Assign(other, 3);
                EXPECT_EQ((std::vector<uint32_t> {5, 4, 3}), list.ToVector());
            }
            EXPECT_FALSE(list.isBorrowed());
            EXPECT_NE(block.data(), list.getData());
            EXPECT_EQ(lent, block);
        }
    }
}
