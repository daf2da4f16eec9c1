#include "base/GName.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(GName, SameTextSameEntry)
{
    GName a("Transform"), b("Transform"), c("transform");
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.getEntry(), b.getEntry());
    EXPECT_TRUE(a != c);
    EXPECT_STREQ(a.getString(), "Transform");
}

TEST(GName, EmptyName)
{
    EXPECT_TRUE(GName() == GName(""));
    EXPECT_TRUE(GName().isEmpty());
    EXPECT_STREQ(GName().getString(), "");
}

TEST(GName, HaveStringNeverAdds)
{
    const char* text = "NeverInternedBeforeThisTest";
    EXPECT_EQ(SnNameEntry::haveString(text), nullptr);
    EXPECT_EQ(SnNameEntry::haveString(text), nullptr);
    GName n(text);
    EXPECT_EQ(SnNameEntry::haveString(text), n.getEntry());
}

TEST(GName, Hash)
{
    EXPECT_EQ(SnNameEntry::hashOf("ab"), 0xC21u);
    EXPECT_EQ(SnNameEntry::hashOf(""), 0u);
    // Bytes from 0x80 are sign-extended.
    EXPECT_EQ(SnNameEntry::hashOf("\xE9"), 0xFFFFFFE9u);
}

TEST(GName, OneEntryFromManyThreads)
{
    std::vector<const SnNameEntry*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 200; ++i)
                GName(("Shared" + std::to_string(i)).c_str());
            seen[t] = GName("SharedByEightThreads").getEntry();
        });
    for (std::thread& t : threads)
        t.join();
    for (const SnNameEntry* e : seen)
        EXPECT_EQ(e, seen[0]);
    EXPECT_EQ(SnNameEntry::haveString("SharedByEightThreads"), seen[0]);
}

TEST(GName, IdentifierCharacters)
{
    EXPECT_FALSE(GName::isIdentStartChar('1', true));
    EXPECT_TRUE(GName::isIdentChar('1', true));
    EXPECT_FALSE(GName::isIdentChar('.', true));
    EXPECT_TRUE(GName::isIdentChar('.', false));
    EXPECT_FALSE(GName::isIdentChar('=', false));
    EXPECT_TRUE(GName::isIdentChar('=', true));
    for (bool rules : {true, false}) {
        EXPECT_TRUE(GName::isIdentChar('\xE9', rules));
        EXPECT_TRUE(GName::isIdentStartChar('\xE9', rules));
        EXPECT_TRUE(GName::isIdentStartChar('+', rules));
        EXPECT_TRUE(GName::isIdentStartChar('-', rules));
        EXPECT_FALSE(GName::isIdentChar(' ', rules));
        EXPECT_FALSE(GName::isIdentChar('\0', rules));
    }
}
