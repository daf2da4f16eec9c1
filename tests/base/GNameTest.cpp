#include "base/GName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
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
    // The same text hashes alike, however it is given; every byte counts, long texts too.
    const std::string long1(300, 'x');
    std::string long2 = long1;
    long2[299] = 'y';
    for (const std::string& text :
         {std::string(""), std::string("ab"), std::string("\xE9"), long1}) {
        EXPECT_EQ(SnNameEntry::hashOf(text.c_str()),
                  SnNameEntry::hashOf(text.c_str(), (int)text.size()));
        EXPECT_EQ(SnNameEntry::insert(text.c_str())->hash, SnNameEntry::hashOf(text.c_str()));
    }
    EXPECT_NE(SnNameEntry::hashOf(long1.c_str()), SnNameEntry::hashOf(long2.c_str()));
    EXPECT_NE(SnNameEntry::hashOf("ab"), SnNameEntry::hashOf("ba"));
    // Texts that differ only past the first 25 places, or by a length alone, hash apart.
    std::vector<uint32_t> seen;
    for (int length = 0; length < 120; ++length)
        seen.push_back(SnNameEntry::hashOf(std::string((size_t)length, 'a').c_str()));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

TEST(GName, AnEntryHoldsItsOwnTextOnly)
{
    // Every length round the sizes compared a word at a time, against texts that differ in one
    // place, lie at any alignment, or run on past the length compared.
    for (int length = 0; length <= 40; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i)
            text += (char)('a' + i % 26);
        const SnNameEntry* entry = SnNameEntry::insert(text.c_str());
        for (int shift = 0; shift < 8; ++shift) {
            const std::string there = std::string((size_t)shift, '#') + text + "tail";
            const char* at = there.c_str() + shift;
            EXPECT_TRUE(entry->holds(at, length)) << length << " at +" << shift;
            if (length > 0) {
                EXPECT_FALSE(entry->holds(at, length - 1)) << length;
            }
            EXPECT_FALSE(entry->holds(at, length + 1)) << length;
            for (int i = 0; i < length; ++i) {
                std::string other = there;
                other[(size_t)(shift + i)] ^= 0x20;
                EXPECT_FALSE(entry->holds(other.c_str() + shift, length))
                    << length << " differing at " << i;
            }
        }
    }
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

namespace {
// Interned by this unit's static initialiser, in whatever order it runs relative to the table's.
const GName staticName("InternedBeforeMain");
}  // namespace

TEST(GName, StaticInitialisersMayIntern)
{
    EXPECT_TRUE(staticName == GName("InternedBeforeMain"));
}

TEST(GName, TextStorage)
{
    const auto inChunk = [](const SnNameEntry::Chunk* c, const void* p) {
        const char* s = static_cast<const char*>(p);
        return s >= c->bytes && s < c->bytes + SnNameEntry::chunkSize;
    };
    const auto besideItsEntry = [](const GName& n) {
        return n.getString() == reinterpret_cast<const char*>(n.getEntry() + 1);
    };
    // The longest text that sits beside its entry.
    const int entry = (int)sizeof(SnNameEntry), longest = SnNameEntry::chunkSize / 4 - entry - 8;
    const std::string a((size_t)longest, 'a'), c(4 * longest, 'c');
    GName first(a.c_str());
    ASSERT_NE(SnNameEntry::chunk, nullptr);
    EXPECT_TRUE(inChunk(SnNameEntry::chunk, first.getEntry()));
    EXPECT_TRUE(besideItsEntry(first));
    EXPECT_EQ(first.getEntry()->length, (uint32_t)longest);

    // An entry that does not fit in what the newest chunk leaves starts a new one.
    const SnNameEntry::Chunk* before = SnNameEntry::chunk;
    std::vector<GName> more;
    for (char k = 'd'; SnNameEntry::chunk == before && k < 'j'; ++k)
        more.emplace_back(std::string((size_t)longest, k).c_str());
    ASSERT_NE(SnNameEntry::chunk, before);
    EXPECT_EQ(SnNameEntry::chunk->previous, before);
    EXPECT_EQ((const char*)more.back().getEntry(), SnNameEntry::chunk->bytes);
    for (const GName& n : more) {
        EXPECT_TRUE(besideItsEntry(n));
        EXPECT_EQ((uintptr_t)n.getEntry() % alignof(SnNameEntry), 0u);
        EXPECT_EQ(n.getEntry()->length, (uint32_t)longest);
    }

    // A text too long to sit beside its entry is kept apart; the entry still comes from a chunk.
    GName third(c.c_str());
    EXPECT_FALSE(besideItsEntry(third));
    EXPECT_TRUE(inChunk(SnNameEntry::chunk, third.getEntry()));
    for (const SnNameEntry::Chunk* k = SnNameEntry::chunk; k; k = k->previous)
        EXPECT_FALSE(inChunk(k, third.getString()));
    EXPECT_EQ(third.getString(), c);
    EXPECT_TRUE(third == GName(c.c_str()));

    // Short names made one after another lie together.
    GName x("TextStorageX"), y("TextStorageY");
    EXPECT_TRUE(besideItsEntry(x) && besideItsEntry(y));
    EXPECT_LT((const char*)y.getEntry() - (const char*)x.getEntry(), 64);
}

TEST(GName, TableGrowsWithTheNamesAndKeepsEveryEntry)
{
    std::vector<const SnNameEntry*> entries;
    for (int i = 0; i < 30000; i++)
        entries.push_back(GName(("grow" + std::to_string(i)).c_str()).getEntry());
    EXPECT_GT(SnNameEntry::nameTableSize, 30000 / 4);
    for (int i = 0; i < 30000; i++)
        ASSERT_EQ(GName(("grow" + std::to_string(i)).c_str()).getEntry(), entries[i]) << i;
}

TEST(GName, NamesInternedAreFoundWithoutTheLockAlsoWhileTheTableGrows)
{
    std::vector<std::string> texts;
    std::vector<const SnNameEntry*> entries;
    for (int i = 0; i < 500; i++) {
        texts.push_back("found" + std::to_string(i));
        entries.push_back(GName(texts.back().c_str()).getEntry());
    }
    const auto allFound = [&texts, &entries] {
        for (size_t i = 0; i < texts.size(); i++)
            if (GName(texts[i].c_str()).getEntry() != entries[i] ||
                SnNameEntry::haveString(texts[i].c_str()) != entries[i])
                return false;
        return true;
    };
    // With the lock held elsewhere (a look-up that took it would wait for good).
    {
        std::lock_guard<SnNameEntry::Lock> held(SnNameEntry::locker());
        bool found = false;
        std::thread([&] { found = allFound(); }).join();
        EXPECT_TRUE(found);
    }
    // While another thread adds enough names to regrow the table at least twice, however many
    // names the tests before left in it.
    const int before = SnNameEntry::nameTableSize;
    std::atomic<bool> adding {true};
    std::thread adder([&adding, before] {
        for (int i = 0; i < 60000 || SnNameEntry::nameTableSize <= 2 * before; i++)
            GName(("added" + std::to_string(i)).c_str());
        adding = false;
    });
    std::vector<std::thread> readers;
    std::atomic<int> misses {0};
    for (int t = 0; t < 3; t++)
        readers.emplace_back([&] {
            do
                misses += allFound() ? 0 : 1;
            while (adding);
        });
    adder.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(misses, 0);
    EXPECT_GT(SnNameEntry::nameTableSize, 2 * before);
}

TEST(GName, NamesFoundWhileAnotherThreadAddsThemAreWhole)
{
    // A look-up without the lock may reach a slot just as it is filled: it either misses the
    // name or finds the entry whole, its hash and text those of the name, never a wrong one.
    const int count = 40000;
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++)
        texts.push_back("racing" + std::to_string(i));
    std::atomic<int> added {0};
    std::thread adder([&] {
        for (int i = 0; i < count; i++) {
            GName(texts[(size_t)i].c_str());
            added.store(i + 1, std::memory_order_release);
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> wrong {0}, found {0};
    for (int t = 0; t < 3; t++)
        readers.emplace_back([&, t] {
            while (added.load(std::memory_order_acquire) < count) {
                // Just past what the adder has made, where it is filling slots now.
                const int next = added.load(std::memory_order_acquire);
                for (int i = next; i < std::min(count, next + 8); i++) {
                    const std::string& text = texts[(size_t)(i + t) % count];
                    if (const SnNameEntry* e = SnNameEntry::haveString(text.c_str())) {
                        ++found;
                        if (text != e->string || e->hash != SnNameEntry::hashOf(text.c_str()) ||
                            e->length != text.size())
                            ++wrong;
                    }
                }
            }
        });
    adder.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(wrong, 0);
    for (const std::string& text : texts)
        ASSERT_NE(SnNameEntry::haveString(text.c_str()), nullptr) << text;
}

TEST(GName, ReplacedSlotArraysAreGivenBackAndReadAsFree)
{
    // Just enough names to make the table grow once.
    const int before = SnNameEntry::nameTableSize;
    for (int i = 0; SnNameEntry::nameTableSize == before; i++)
        GName(("replaced" + std::to_string(i)).c_str());
    std::lock_guard<SnNameEntry::Lock> held(SnNameEntry::locker());
    const SnNameEntry::Table* table = SnNameEntry::nameTable.load();
    ASSERT_GT(table->size, before);
    ASSERT_NE(table->older, nullptr);
    // A look-up still probing an older array meets free slots only: it misses, and takes the
    // lock to find the name in the newest.
    int filled = 0;
    for (const SnNameEntry::Table* t = table->older; t; t = t->older)
        for (int i = 0; i < t->size; i++)
            filled += t->slots[i].entry.load() || t->slots[i].hash.load();
    EXPECT_EQ(filled, 0);
}

TEST(GName, TermClassFreesTheTable)
{
    // Run in a child: names held elsewhere in this process must stay valid.
    EXPECT_EXIT(
        {
            GName("BeforeTermination");
            GName(std::string(5000, 'z').c_str());
            SnNameEntry::termClass();
            if (SnNameEntry::nameTableSize != 0 || SnNameEntry::nameTable || SnNameEntry::chunk)
                std::exit(1);
            // A fresh table starts on the next use.
            if (SnNameEntry::haveString("BeforeTermination"))
                std::exit(2);
            if (!(GName() == GName("")) || SnNameEntry::nameTableSize != SnNameEntry::tableSize)
                std::exit(3);
            SnNameEntry::termClass();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(GName, ThreadsAddingTheSameNamesAtOnceShareOneEntryEach)
{
    // Adders race for the same free slots, also while the table grows under them: each text
    // ends with one entry, whichever thread made it.
    const int count = 20000, threadCount = 4;
    std::vector<std::vector<const SnNameEntry*>> seen(threadCount);
    std::atomic<int> ready {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            ++ready;
            while (ready < threadCount) {
            }
            for (int i = 0; i < count; ++i)
                seen[(size_t)t].push_back(GName(("raced" + std::to_string(i)).c_str()).getEntry());
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < count; ++i) {
        const SnNameEntry* e = SnNameEntry::haveString(("raced" + std::to_string(i)).c_str());
        ASSERT_NE(e, nullptr) << i;
        for (int t = 0; t < threadCount; ++t)
            ASSERT_EQ(seen[(size_t)t][(size_t)i], e) << i;
    }
}

TEST(GName, ShortNamesBuiltAlikeKeepProbesShort)
{
    // Families of short names that differ in a few bits only, at the places a hash that does
    // not mix its words would lose: the high bytes of a word, one byte of the middle, the
    // overlap of two words, runs of one letter. Each spreads like ordinary names.
    const auto numbered = [](int i) { return "P" + std::to_string(i); };
    const auto highBytes = [](int i) {  // 8 bytes, the last three varied
        std::string s = "fixed";
        for (int k = 0; k < 3; ++k, i /= 40)
            s += (char)('0' + i % 40);
        return s;
    };
    const auto secondWordTop = [](int i) {  // 16 bytes, bytes 13 to 15 varied
        std::string s = "fifteenbytes_";
        for (int k = 0; k < 3; ++k, i /= 40)
            s += (char)('0' + i % 40);
        return s;
    };
    const auto middle = [](int i) {  // 28 bytes, the middle varied
        std::string s(28, 'm');
        for (int k = 0; k < 3; ++k, i /= 40)
            s[(size_t)(12 + k)] = (char)('0' + i % 40);
        return s;
    };
    const auto lengths = [](int i) {  // runs of one letter of every length up to 32
        return std::string((size_t)(1 + i % 32), (char)('A' + i / 32 % 26)) +
            std::string((size_t)(i / 832), 'z');
    };
    struct Family {
        const char* what;
        std::string (*nameOf)(int);
    };
    const Family families[] = {{"numbered", +numbered},
                               {"high bytes", +highBytes},
                               {"second word", +secondWordTop},
                               {"middle", +middle},
                               {"lengths", +lengths}};
    for (const Family& family : families) {
        for (int i = 0; i < 30000; ++i)
            GName(family.nameOf(i).c_str());
        // A table kept at most half full, of a random hash, walks a few dozen slots at most.
        EXPECT_LE(SnNameEntry::longestProbe(), 48) << family.what;
    }
}
