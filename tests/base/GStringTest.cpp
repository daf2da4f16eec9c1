/*
 * Pins down how GString stores text: up to 11 characters sit inside the object, longer ones in a
 * heap block of length plus one byte. The tests walk both sides of that boundary through
 * construction, assignment, appending, formatting, replacing and moving, checking the stored
 * length along with the bytes because the two are kept separately. Several feed a string its own
 * buffer as the source, which requires the old text to survive until it has been read. GSprintf
 * and the Set functions, which turn values into strings, are covered as well.
 */
#include "base/GString.h"
#include "base/GSprintf.h"

#include "CommaLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GString, ShortStringsStayInlineLongerOnesGetAnExactBlock)
{
    GString s("12345678901");
    EXPECT_TRUE(s.isInline());
    EXPECT_EQ(s.getLength(), 11);

    s = "123456789012";
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(s.bufferSize(), 13);
    EXPECT_STREQ(s, "123456789012");

    // Going back to a short text returns the string to its inline room.
    s = "abc";
    EXPECT_TRUE(s.isInline());
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.getLength(), 3);
}

TEST(GString, AssignCopiesExactlyTheBytesGivenAtEveryLength)
{
    // Every length round the inline room, from texts at any alignment with more bytes after
    // them, into strings that were empty, inline or on the heap before.
    const std::string source = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int n = 0; n <= 24; ++n)
        for (int shift = 0; shift < 8; ++shift)
            for (const char* before : {"", "xyz", "a text longer than the inline room"}) {
                GString s(before);
                // The furthest read ends at 7 + 24 = 31 of the 36 source characters, so there is
                // always more text behind it and a copy that ran too far would show.
                s.Assign(source.c_str() + shift, n);
                const std::string expected = source.substr((size_t)shift, (size_t)n);
                ASSERT_EQ(s.getLength(), n) << n << " at +" << shift;
                EXPECT_EQ(std::string(s.getString()), expected) << n << " at +" << shift;
                EXPECT_EQ(s.isInline(), n < GString::inlineSize);
            }
}

TEST(GString, ConstructionFromNullAndLengths)
{
    EXPECT_STREQ(GString(nullptr), "");
    EXPECT_EQ(GString("abcdef", 3), "abc");
    EXPECT_EQ(GString("abc", 0), "");
    // A negative length makes the constructor produce an empty string, whereas Assign with -1
    // below measures the text itself.
    EXPECT_EQ(GString("abc", -2), "");
    EXPECT_EQ(GString(nullptr, 4), "");
    GString s("x");
    s.Assign("hello", -1);
    EXPECT_EQ(s, "hello");
    s.Assign(nullptr);
    EXPECT_EQ(s.getLength(), 0);
}

TEST(GString, AssignFromOwnBuffer)
{
    GString s("the quick brown fox");
    // The source lies in the block being replaced, and the five-character result fits inline, so
    // the block must not be released before the copy.
    s.Assign(s.getString() + 4, 5);
    EXPECT_EQ(s, "quick");

    GString t("a long text that lives on the heap");
    t.Assign(t.getString() + 2);
    EXPECT_EQ(t, "long text that lives on the heap");

    GString u("abcdef");
    u = u;
    EXPECT_EQ(u, "abcdef");
}

TEST(GString, MadeFromALengthAndAssignedFromItsOwnInlineTextAtEveryLength)
{
    // Bytes above 127 are included because lengths count bytes, not characters.
    const std::string source = "\xC3\xA9t\xC3\xA9 0123456789abcdefghijklmnop";
    for (int n = -1; n <= 24; ++n)
        for (int shift = 0; shift < 8; ++shift) {
            SCOPED_TRACE(std::to_string(n) + " at +" + std::to_string(shift));
            const GString s(source.c_str() + shift, n);
            const std::string expected = n > 0 ? source.substr((size_t)shift, (size_t)n) : "";
            ASSERT_EQ(s.getLength(), (int)expected.size());
            EXPECT_EQ(std::string(s.getString()), expected);
            EXPECT_EQ(s.isInline(), (int)expected.size() < GString::inlineSize);
        }
    // Every part of a string's own inline text, over the text it replaces.
    const std::string whole = "0123456789a";
    for (int from = 0; from <= (int)whole.size(); ++from)
        for (int n = 0; from + n <= (int)whole.size(); ++n) {
            GString s(whole.c_str());
            ASSERT_TRUE(s.isInline());
            // Source and destination can overlap: from 3 with n 5 moves bytes 3 to 7 down onto 0
            // to 4, which needs a copy that tolerates overlap.
            s.Assign(s.getString() + from, n);
            EXPECT_EQ(std::string(s.getString()), whole.substr((size_t)from, (size_t)n))
                << from << "+" << n;
            EXPECT_EQ(s.getLength(), n);
        }
}

TEST(GString, EmbeddedZeroBytesAreKept)
{
    const char bytes[7] = {'a', 'b', 'c', 0, 'd', 'e', 'f'};
    GString s(bytes, 7);
    EXPECT_EQ(s.getLength(), 7);
    EXPECT_EQ(memcmp(s.getString(), bytes, 7), 0);
    // Copying has to use the stored length; measuring up to the first zero would give 3.
    GString copy(s);
    EXPECT_EQ(copy.getLength(), 7);
    EXPECT_EQ(memcmp(copy.getString(), bytes, 7), 0);
}

TEST(GString, AppendGrowsExactly)
{
    GString s("abc");
    s += "defgh";
    EXPECT_EQ(s, "abcdefgh");
    EXPECT_TRUE(s.isInline());
    s += "ijkl";
    EXPECT_EQ(s, "abcdefghijkl");
    EXPECT_EQ(s.bufferSize(), 13);
    s += GString("mn");
    EXPECT_EQ(s, "abcdefghijklmn");
    EXPECT_EQ(s.bufferSize(), 15);

    // Appending a string to itself doubles 14 characters to 28, so the source must stay readable
    // while the buffer grows.
    s += s;
    EXPECT_EQ(s, "abcdefghijklmnabcdefghijklmn");
    // Offset 23 is the tail "jklmn" of the second half, again read from the buffer that is
    // growing.
    s += s.getString() + 23;
    EXPECT_EQ(s, "abcdefghijklmnabcdefghijklmnjklmn");
}

TEST(GString, AppendingNothingChangesNothing)
{
    GString s("abc");
    s += (const char*)nullptr;
    s += "";
    s += GString();
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_TRUE(s.isInline());

    GString heap("0123456789abcdef");
    const char* before = heap.getString();
    heap += "";
    // An unchanged address shows that an empty append does not reallocate.
    EXPECT_EQ(heap.getString(), before);
}

TEST(GString, ExpandKeepsContent)
{
    GString s("abc");
    s.expand(3);
    EXPECT_TRUE(s.isInline());
    // The argument is room beyond the current text: 3 + 10 characters and the terminator give 14.
    s.expand(10);
    EXPECT_EQ(s.bufferSize(), 14);
    EXPECT_EQ(s, "abc");
}

TEST(GString, LengthIsMeasuredLazily)
{
    GString s;
    char* buffer = s.expand(20);
    strcpy(buffer, "written directly");
    // Writing through the raw pointer bypasses the stored length; -1 marks it unknown, and
    // getLength then counts up to the zero.
    s.setLength(-1);
    EXPECT_EQ(s.getLength(), 16);
    EXPECT_EQ(s, "written directly");
}

TEST(GString, FormatN)
{
    GString s;
    EXPECT_EQ(s.FormatN(128, "Loaded %d resources", 5), 18);
    EXPECT_EQ(s, "Loaded 5 resources");

    std::string longText(300, 'x');
    // The return value is the full formatted length, 300, although the room of 128 includes the
    // terminator and keeps 127 characters.
    EXPECT_EQ(s.FormatN(128, "%s", longText.c_str()), 300);
    EXPECT_EQ(s.getLength(), 127);
    EXPECT_EQ(s.bufferSize(), 129);

    // A size of 0 sets no limit, so the whole text is stored.
    EXPECT_EQ(s.FormatN(0, "%s!", longText.c_str()), 301);
    EXPECT_EQ(s.getLength(), 301);
}

TEST(GString, FormatNFromItsOwnText)
{
    GString s("folder/sub");
    // The arguments point into the string being overwritten, so formatting must finish before the
    // old text is touched.
    s.FormatN(260, "%s/%s.wrl", s.getString(), s.getString() + 7);
    EXPECT_EQ(s, "folder/sub/sub.wrl");
    GString t("a heap text of some length");
    t.FormatN(128, "<%s>", t.getString());
    EXPECT_EQ(t, "<a heap text of some length>");
}

TEST(GString, Replace)
{
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* result;
        int count;
    } cases[] = {
        {"a%b%", "%", "%25", "a%25b%25", 2}, {"aaa", "aa", "b", "ba", 1},
        {"abc", "", "x", "abc", 0},          {"abc", nullptr, "x", "abc", 0},
        {"a.b.c", ".", nullptr, "abc", 2},   {"abc", "d", "x", "abc", 0},
        {"xx", "x", "xx", "xxxx", 2},        {"one two one", "one", "three", "three two three", 2},
    };
    // Matches are taken left to right without overlap, and inserted text is not searched again:
    // "aaa" matches "aa" once at 0 and leaves one a, while "%" becomes "%25" without looping. A
    // null replacement deletes the match.
    for (const Case& c : cases) {
        GString s(c.text);
        EXPECT_EQ(s.Replace(c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(s, c.result) << c.text;
        EXPECT_EQ(s.getLength(), (int)strlen(c.result)) << c.text;
    }
}

TEST(GString, ReplaceSearchesPastEmbeddedZeros)
{
    const char bytes[] = {'a', 'b', 0, 'a', 'b'};
    GString s(bytes, 5);
    // Both b's are found, one on each side of the zero, and each adds two bytes: 5 + 2 * 2 = 9.
    EXPECT_EQ(s.Replace("b", "xyz"), 2);
    const char expected[] = {'a', 'x', 'y', 'z', 0, 'a', 'x', 'y', 'z'};
    ASSERT_EQ(s.getLength(), 9);
    EXPECT_EQ(memcmp(s.getString(), expected, 9), 0);
}

TEST(GString, SetValues)
{
    GString s;
    EXPECT_TRUE(SetBool(s, true));
    EXPECT_EQ(s, "TRUE");
    EXPECT_EQ(s.getLength(), 4);
    // SetBool returns the value it stored, not a success flag, unlike the true returned by the
    // calls below.
    EXPECT_FALSE(SetBool(s, false));
    EXPECT_EQ(s, "FALSE");
    EXPECT_EQ(s.getLength(), 5);

    EXPECT_TRUE(SetInt(s, -12));
    EXPECT_EQ(s, "-12");
    EXPECT_EQ(s.getLength(), 3);
    EXPECT_TRUE(SetDouble(s, 1.0 / 3.0));
    EXPECT_EQ(s, "0.3333333333333333");
    // Floats get six significant digits, doubles sixteen as in the third above.
    EXPECT_TRUE(SetFloat(s, 123456789.0f));
    EXPECT_EQ(s, "1.23457e+08");
    EXPECT_TRUE(SetFloat(s, 0.5f));
    EXPECT_EQ(s, "0.5");
}

TEST(GString, NumbersIgnoreTheProcessLocale)
{
    CommaLocaleGuard locale;
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    GString s;
    SetDouble(s, 2.5);
    EXPECT_EQ(s, "2.5");
    SetFloat(s, 0.25f);
    EXPECT_EQ(s, "0.25");
    s.FormatN(128, "%.1f", 1.5);
    EXPECT_EQ(s, "1.5");
}

TEST(GString, ComparisonAndMove)
{
    GString a("apple"), b("banana");
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == "apple");
    EXPECT_TRUE("apple" == a);

    GString heap("a string on the heap");
    const char* block = heap.getString();
    // Moving hands over the heap block itself, hence the same address, and leaves the source as a
    // valid, empty inline string.
    GString moved(std::move(heap));
    EXPECT_EQ(moved.getString(), block);
    EXPECT_EQ(heap.getLength(), 0);
    EXPECT_TRUE(heap.isInline());
}

TEST(GSprintf, FormatsWithinTheRoomItWasGiven)
{
    GString seven = GSprintf(40, "%d", 7);
    EXPECT_STREQ(seven.getString(), "7");
    EXPECT_EQ(seven.getLength(), 1);
    GString small = GSprintf(0, "%s", "abc");
    EXPECT_STREQ(small.getString(), "abc");
    EXPECT_TRUE(small.isInline());
    // Output longer than the room is cut to it: 11 characters inline, else the size asked for.
    EXPECT_STREQ(GSprintf(-3, "%s", "abcdefghijklmn").getString(), "abcdefghijk");
    // Here the size excludes the terminator: 14 keeps 14 of the 16 characters, where FormatN would
    // keep 13.
    EXPECT_STREQ(GSprintf(14, "%s-%d", "abcdefghij", 12345).getString(), "abcdefghij-123");
    EXPECT_STREQ(GSprintf(20, "%.2f", 1.5).getString(), "1.50");
}
