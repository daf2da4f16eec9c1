/*
 * Checks the text helpers against small tables of input and expected output, from prefix tests and
 * number parsing to UTF-8 decoding and XML and URL escaping. Each test builds its own data, except
 * that escapeSizes is filled by RecordingEscape while XMLQuote calls it, so the test that reads it
 * clears it first. Functions that advance a cursor are called several times on the same pointer,
 * which makes the order of those calls part of the check. Much of the expected data pins edge
 * cases: null, empty text, cut sequences and exact buffer sizes.
 */
#include "base/TextUtil.h"
#include "base/CURLEncode.h"
#include "base/IS.h"
#include "base/UTF8.h"
#include "base/XMLQuote.h"

#include "base/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(TextUtil, PrefixAndSuffix)
{
    // The comparison ignores case. An empty prefix matches, while null text or text shorter than
    // the prefix does not.
    EXPECT_TRUE(tcsiprefix("ABCdef", "abc"));
    EXPECT_TRUE(tcsiprefix("abc", ""));
    EXPECT_FALSE(tcsiprefix("ab", "abc"));
    EXPECT_FALSE(tcsiprefix(nullptr, "a"));

    // A match is reported as a pointer into the text, here 4 characters in, so the text needs a
    // named variable: two equal literals need not share an address. Case counts, unlike in the
    // prefix test.
    const char* file = "file.wrl";
    EXPECT_EQ(tcssuffix("file.WRL", ".wrl"), nullptr);
    EXPECT_EQ(tcssuffix(file, ".wrl"), file + 4);
    EXPECT_EQ(tcssuffix("rl", ".wrl"), nullptr);
    EXPECT_EQ(tcssuffix("", ""), nullptr);
}

TEST(TextUtil, CaseConversion)
{
    // A writable array is passed because a string literal must not be modified.
    char text[] = "MiXeD 1.wrl";
    EXPECT_STREQ(orvane::strlwr(text), "mixed 1.wrl");
    EXPECT_STREQ(orvane::strupr(text), "MIXED 1.WRL");
    EXPECT_EQ(orvane::strlwr(nullptr), nullptr);
}

TEST(TextUtil, LookupTables)
{
    // Key 1 appears twice and the first entry wins. The lookup by name is case-sensitive and gives
    // -1 when nothing matches, so a real value of -1 could not be told from a miss. The entry with
    // the null name ends the table.
    static const IS table[] = {{1, "one"}, {2, "two"}, {1, "uno"}, {0, nullptr}};
    EXPECT_STREQ(Lookup(table, 1), "one");
    EXPECT_EQ(Lookup(table, 3), nullptr);
    EXPECT_EQ(Lookup(table, "uno"), 1);
    EXPECT_EQ(Lookup(table, "One"), -1);
}

TEST(TextUtil, BoolWordsBitWidthsAndItoa)
{
    for (const char* yes : {"TRUE", "true", "on", "ON"})
        EXPECT_TRUE(parseBool(yes)) << yes;
    // Mixed case is refused even for a word that is accepted in all upper or all lower case.
    for (const char* no : {"True", "yes", "FALSE", "1", "", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(parseBool(no)) << (no ? no : "null");

    // The width is the number of bits needed to number that many values: 256 values run from 0 to
    // 255 and fit 8 bits, 257 need a ninth, and a single value needs none.
    const int widths[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {5, 3}, {256, 8}, {257, 9}};
    for (auto& w : widths)
        EXPECT_EQ(BitFieldWidth_(w[0]), w[1]) << w[0];

    // Forty characters hold the longest text a 32-bit int can give: 32 binary digits, a sign and
    // the terminator.
    char buffer[40];
    // Radix 10 writes a minus sign, whereas radix 16 shows the bit pattern, so -1 becomes
    // ffffffff. INT32_MIN is listed because its negation does not fit an int. A radix of 1 gives
    // empty text.
    struct {
        int value, radix;
        const char* text;
    } cases[] = {
        {255, 16, "ff"}, {-1, 16, "ffffffff"},           {-12, 10, "-12"}, {0, 10, "0"},
        {5, 2, "101"},   {INT32_MIN, 10, "-2147483648"}, {35, 36, "z"},    {7, 1, ""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(orvane::_itoa(c.value, buffer, c.radix), c.text)
            << c.value << " radix " << c.radix;
}

TEST(TextUtil, LangNeutralAtofIgnoresCommaLocale)
{
    // The guard must stay in scope for the checks below, since they depend on the decimal comma.
    CommaLocaleGuard comma;
    if (!comma.active)
        GTEST_SKIP() << "no locale with a decimal comma can be made here";
    // The name is copied into a string because a later setlocale call may overwrite the storage it
    // points to.
    const std::string before = setlocale(LC_NUMERIC, nullptr);
    EXPECT_EQ(lang_neutral_atof("1.5"), 1.5);
    EXPECT_EQ(lang_neutral_atof("-2.25e2"), -225.0);
    EXPECT_EQ(lang_neutral_atof(nullptr), 0.0);
    EXPECT_EQ(before, setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ(atof("1.5"), 1.0);  // the locale is really active
}

TEST(TextUtil, SplitKeyValueItems)
{
    // Each call takes one item and moves the cursor past its separator, so after the first call it
    // stands at " b ,c=x=y". Blanks before a key are skipped but those after it stay, which gives
    // "b ". The first '=' ends the key and later ones belong to the value, hence "x=y".
    const char* cursor = "a=1, b ,c=x=y";
    GString key, value;
    ASSERT_TRUE(SplitKeyValue(cursor, key, value, '=', ','));
    EXPECT_STREQ(key, "a");
    EXPECT_STREQ(value, "1");
    ASSERT_TRUE(SplitKeyValue(cursor, key, value, '=', ','));
    EXPECT_STREQ(key, "b ");
    EXPECT_STREQ(value, "");
    ASSERT_TRUE(SplitKeyValue(cursor, key, value, '=', ','));
    EXPECT_STREQ(key, "c");
    EXPECT_STREQ(value, "x=y");
    EXPECT_FALSE(SplitKeyValue(cursor, key, value, '=', ','));

    // rest is the text left at the cursor after one call. Blank text is used up without yielding
    // an item, yet ",x" does yield one with an empty key and value. A separator at the very end,
    // as in "k=,", leaves nothing for another call.
    struct {
        const char* text;
        bool found;
        const char* key;
        const char* value;
        const char* rest;
    } cases[] = {
        {"   ", false, "", "", ""},           {"", false, "", "", ""},    {"k", true, "k", "", ""},
        {"\xe9k=v", true, "k", "v", ""},  // bytes from 0x80 count as blanks
        {"=v,w", true, "", "v", "w"},         {"k=,", true, "k", "", ""}, {",x", true, "", "", "x"},
        {"k = v ,z", true, "k ", " v ", "z"},
    };
    for (auto& c : cases) {
        const char* p = c.text;
        GString k, v;
        EXPECT_EQ(SplitKeyValue(p, k, v), c.found) << c.text;
        // Key and value are compared just for found items; the cursor is checked in both cases.
        if (c.found) {
            EXPECT_STREQ(k, c.key) << c.text;
            EXPECT_STREQ(v, c.value) << c.text;
        }
        EXPECT_STREQ(p, c.rest) << c.text;
    }
    const char* none = nullptr;
    EXPECT_FALSE(SplitKeyValue(none, key, value));
}

TEST(TextUtil, AppendGrowsBuffer)
{
    // Growth sets the capacity to the needed count plus one: 0 + 5 + 1 = 6, then 5 + 3 + 1 = 9. A
    // null source with a count of 20 reserves room without adding anything, so the capacity
    // becomes 8 + 20 + 1 = 29 while the count stays 8.
    int* buffer = nullptr;
    int count = 0, capacity = 0;
    const int v[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(append(buffer, count, capacity, v, 5), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(capacity, 6);  // a new buffer gets one integer more
    ASSERT_EQ(append(buffer, count, capacity, v, 3), 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(capacity, 9);
    ASSERT_EQ(append(buffer, count, capacity, nullptr, 20), 0);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(capacity, 29);
    // The last integer of the second batch has survived the later growth.
    EXPECT_EQ(buffer[7], 3);
    EXPECT_EQ(append(buffer, count, capacity, v, -1), -1);
    free(buffer);
}

TEST(TextUtil, WipeStringFreesAndNulls)
{
    // The function takes the address of the pointer so that it can null the caller's variable. The
    // second call then meets a null string and the third a null address, and both must simply
    // return.
    char* secret = strdup("password");
    WipeString(&secret);
    EXPECT_EQ(secret, nullptr);
    WipeString(&secret);
    WipeString(nullptr);
}

TEST(UTF8, DecodeAndCount)
{
    // 0x61 is one character and 0xC3 0xA9 together are another, so the count is 2. A sequence cut
    // off by the terminator makes the whole count -1 rather than a partial one.
    const unsigned char two[] = {0x61, 0xC3, 0xA9, 0};
    EXPECT_EQ(utf8strlen(two), 2);
    const unsigned char cut[] = {0x61, 0xC3, 0};
    EXPECT_EQ(utf8strlen(cut), -1);
    EXPECT_EQ(utf8strlen(nullptr), 0);
    EXPECT_EQ(utf8strlen((const unsigned char*)""), 0);

    // 0xC3 announces a second byte but the terminator follows. Leaving the cursor on it lets the
    // next call see the end of the text instead of reading beyond the array.
    const unsigned char* c = cut + 1;
    EXPECT_EQ(utf8nextcinc(c), utf8Invalid);
    EXPECT_EQ(c, cut + 2);  // on the terminator, not past it

    // The payload bits are 2, 0x02 and 0x2C, joined as 0x2000 + 0x80 + 0x2C = 0x20AC. The call
    // that returns -1 also steps past the terminator, so a caller has to stop there.
    const unsigned char euro[] = {0xE2, 0x82, 0xAC, 'x', 0};
    c = euro;
    EXPECT_EQ(utf8nextcinc(c), 0x20AC);
    EXPECT_EQ(utf8nextcinc(c), 'x');
    EXPECT_EQ(utf8nextcinc(c), -1);
    EXPECT_EQ(c, euro + 5);

    const unsigned char broken[] = {0xE2, 0x41, 0x42, 0};
    c = broken;
    EXPECT_EQ(utf8nextcinc(c), utf8Invalid);
    EXPECT_EQ(c, broken + 2);  // past the offending byte

    // 0xBF is a continuation byte with no lead byte before it, and just that one byte is consumed.
    const unsigned char stray[] = {0xBF, 0xFE, 0};
    c = stray;
    EXPECT_EQ(utf8nextcinc(c), utf8Invalid);
    EXPECT_EQ(c, stray + 1);

    const unsigned char* none = nullptr;
    EXPECT_EQ(utf8nextcinc(none), -1);
    EXPECT_EQ(none, nullptr);
}

TEST(XMLQuote, EscapesAttributeText)
{
    // The five markup characters become named entities. A tab and a byte above 0x7F become
    // hexadecimal references without leading zeros, so 0x09 is written as &#x9;.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"a\"b", "a&quot;b"},
        {"<&>'", "&lt;&amp;&gt;&apos;"},
        {"tab\there", "tab&#x9;here"},
        {"caf\xe9", "caf&#xe9;"},
        {"", ""},
    };
    for (auto& c : cases) {
        // The old content shows that the result replaces the string instead of being appended to
        // it.
        GString out("stale");
        XMLQuote(GString(c.in), out);
        EXPECT_STREQ(out, c.out) << c.in;
        // The stored length must be that of the escaped text, not of the larger buffer it was
        // written to.
        EXPECT_EQ(out.getLength(), (int)strlen(c.out));
    }
}

// Buffer sizes offered to RecordingEscape, in call order.
std::vector<unsigned long> escapeSizes;

bool RecordingEscape(const char* text, char* out, unsigned long& size)
{
    // The size is noted before the call because XMLAttributeEscape overwrites it with the text
    // length on success.
    escapeSizes.push_back(size);
    return XMLAttributeEscape(text, out, size);
}

TEST(XMLQuote, GrowsUntilItFits)
{
    escapeSizes.clear();
    GString out;
    // Each '&' grows to 5 characters, so 1000 of them need 5000. Buffers of 2032 and 4064 are
    // refused, and doubling once more to 8128 is enough.
    XMLQuote(GString(std::string(1000, '&').c_str()), out, RecordingEscape);
    EXPECT_EQ(escapeSizes, (std::vector<unsigned long> {2032, 4064, 8128}));
    EXPECT_EQ(out.getLength(), 5000);
    EXPECT_EQ(strncmp(out, "&amp;&amp;", 10), 0);
}

TEST(XMLQuote, SmallBuffersAreRefused)
{
    // The array is larger than any size passed, so a refusal depends on the size argument alone.
    // One character is refused at 10 and accepted at 11, although two bytes would hold it with its
    // terminator. On success the size becomes the length without the terminator.
    char buffer[16];
    unsigned long size = 4;
    EXPECT_FALSE(XMLAttributeEscape("a", buffer, size));
    size = 10;
    EXPECT_FALSE(XMLAttributeEscape("a", buffer, size));
    size = 11;
    EXPECT_TRUE(XMLAttributeEscape("a", buffer, size));
    EXPECT_EQ(size, 1u);
    size = 1;
    EXPECT_TRUE(XMLAttributeEscape("", buffer, size));
    EXPECT_EQ(size, 0u);
}

TEST(CURLEncode, EscapesByMode)
{
    // Mode 1 also escapes the reserved characters that mode 0 lets through. A percent sign is
    // escaped in both modes, so encoding twice changes the text: "%20" becomes "%2520".
    struct {
        const char* in;
        int reserved;
        const char* out;
    } cases[] = {
        {"a b/c%", 0, "a%20b/c%25"},
        {"a b/c%", 1, "a%20b%2Fc%25"},
        {"%20", 0, "%2520"},
        {"x<y>#{}|\\^~[]`\"", 0, "x%3Cy%3E%23%7B%7D%7C%5C%5E%7E%5B%5D%60%22"},
        {"$&+,./:;=?@-_!*()'", 0, "$&+,./:;=?@-_!*()'"},
        {"$&+,./:;=?@-_!*()'", 1, "%24%26%2B%2C%2E%2F%3A%3B%3D%3F%40%2D%5F%21%2A%28%29%27"},
        {"tab\tdel\x7f", 0, "tab%09del%7F"},
        {"caf\xc3\xa9.wrl", 0, "caf%C3%A9.wrl"},  // UTF-8 text keeps its bytes
        {"caf\xe9", 0, "caf%C3%A9"},              // a lone Latin-1 byte is converted
        {"", 0, ""},
    };
    for (auto& c : cases)
        EXPECT_STREQ(CURLEncode::Encode(GString(c.in), c.reserved), c.out)
            << c.in << " mode " << c.reserved;

    EXPECT_EQ(CURLEncode::m_iUnsafeLen, 14);
    EXPECT_EQ(CURLEncode::m_iReservedLen, 18);
    // The two UTF-8 bytes are packed into one number with the lead byte on top: 0xC0 | 3 is 0xC3,
    // and 0x80 | 0x29 is 0xA9.
    EXPECT_EQ(CURLEncode::toUTF8('\xe9'), 0xC3A9u);
}

}  // namespace
