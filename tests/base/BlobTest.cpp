/*
 * Checks the Blob byte buffer by comparing its exact content, length and position after each
 * operation: raw reads and writes, strings, swapped integers, Base64 both ways and hex dumps.
 * Tests build a blob from literal bytes with Filled, which rewinds it, and compare the result
 * through Content or Base64. A blob has one position, shared by reading and writing, so the order
 * of calls within a test matters.
 */
#include "base/Blob.h"

#include "CapturedErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The size is passed explicitly, so zero bytes inside the text are stored too. Writing leaves the
// position at the end, hence the rewind.
Blob Filled(const std::string& bytes)
{
    Blob b;
    b.write((const unsigned char*)bytes.data(), bytes.size());
    b.setPosition(0);
    return b;
}

std::string Content(const Blob& b)
{
    return std::string((const char*)b.getData(), (size_t)b.getLength());
}

std::string Base64(const std::string& bytes)
{
    GString text;
    Filled(bytes).encodeBase64(&text);
    return std::string(text.getString(), (size_t)text.getLength());
}

TEST(Blob, ReadAndWriteBytes)
{
    Blob b = Filled("0123456789");
    unsigned char buffer[16];
    b.setPosition(6);
    EXPECT_EQ(b.read(buffer, 10), 4u);
    EXPECT_EQ(memcmp(buffer, "6789", 4), 0);
    EXPECT_EQ(b.getPosition(), 10);
    EXPECT_EQ(b.read(buffer, 10), 0u);

    Blob c = Filled("abc");
    // Writing in the middle overwrites first and then extends: from position 2, X replaces c, and
    // Y and Z take the length from 3 to 5.
    c.setPosition(2);
    c.write((const unsigned char*)"XYZ", 3);
    EXPECT_EQ(Content(c), "abXYZ");
    EXPECT_EQ(c.getPosition(), 5);

    c.setPosition(7 - 2);
    // The length grows by the full 2 bytes at once, from 5 to 7, before anything is stored through
    // the pointer. The byte left unwritten reads as zero.
    unsigned char* at = c.prepareWrite(2);
    ASSERT_NE(at, nullptr);
    at[0] = 'p';
    EXPECT_EQ(c.getLength(), 7);
    EXPECT_EQ(c.getData()[5], 'p');
    EXPECT_EQ(c.getData()[6], 0);

    // Cutting the length below the position pulls the position back to the new end.
    c.setPosition(5);
    c.setLength(2);
    EXPECT_EQ(c.getPosition(), 2);
    EXPECT_EQ(Content(c), "ab");
}

TEST(Blob, Strings)
{
    Blob b;
    b.writeString("one");
    b.writeString("");
    b.writeString("three");
    b.write((const unsigned char*)"tail", 4);  // no terminator
    b.setPosition(0);

    GString s[4];
    // The unterminated tail is consumed but not counted as a string, so the position ends at the
    // length and the next readString fails, leaving its argument alone.
    EXPECT_EQ(b.readStringArray(s, 4), 3u);
    EXPECT_STREQ(s[0], "one");
    EXPECT_STREQ(s[1], "");
    EXPECT_STREQ(s[2], "three");
    EXPECT_EQ(b.getPosition(), b.getLength());

    GString untouched("keep");
    EXPECT_FALSE(b.readString(&untouched));
    EXPECT_STREQ(untouched, "keep");
}

TEST(Blob, SwappedValues)
{
    Blob b;
    const unsigned short s = 0x1234;
    // The low byte comes first in the blob: 0x1234 is stored as 34 12.
    b.mfWriteSwapping2(&s, 1);
    EXPECT_EQ(Content(b), std::string("\x34\x12", 2));

    const unsigned long long q = 0x0102030405060708ULL;
    b.mfWriteSwapping8(&q, 1);
    // Skips the two bytes of the short written above.
    b.setPosition(2);
    unsigned long long back = 0;
    EXPECT_EQ(b.mfReadSwapping8(&back, 1), 1u);
    EXPECT_EQ(back, q);
    EXPECT_EQ(b.getData()[2], 0x08);
    EXPECT_EQ(b.getData()[9], 0x01);

    Blob c = Filled(std::string(12, '\x01'));
    unsigned int v[3];
    EXPECT_EQ(c.mfReadSwapping4(v, 3), 3u);
    Blob d = Filled(std::string(10, '\x01'));
    EXPECT_EQ(d.mfReadSwapping4(v, 3), 2u);
    EXPECT_EQ(d.getPosition(), 8);  // the partial value is not taken
}

TEST(Blob, Base64LineLayout)
{
    EXPECT_EQ(Base64(""), "");
    EXPECT_EQ(Base64("abc"), "YWJj");
    EXPECT_EQ(Base64("ab"), "YWI=");
    EXPECT_EQ(Base64("a"), "YQ==");

    // 57 bytes make 19 groups of four characters, a full line of 76, and the line break brings it
    // to 78. With 58 bytes the last group starts at 78, after the break, and a short last line
    // gets none.
    const std::string line57 = Base64(std::string(57, 'x'));
    EXPECT_EQ(line57.size(), 78u);
    EXPECT_EQ(line57.substr(76), "\r\n");
    const std::string line60 = Base64(std::string(60, 'x'));
    EXPECT_EQ(line60.size(), 82u);
    EXPECT_EQ(line60.substr(76, 2), "\r\n");
    const std::string line58 = Base64(std::string(58, 'x'));
    EXPECT_EQ(line58.size(), 82u);
    EXPECT_EQ(line58.substr(78), "eA==");
}

TEST(Blob, Base64RoundTrips)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += (char)i;
    for (size_t n : {0, 1, 2, 3, 56, 57, 58, 59, 60, 114, 256}) {
        const std::string bytes = (all + all).substr(0, n);
        const std::string text = Base64(bytes);
        Blob b;
        // Decoding must replace earlier content and rewind, not append.
        b.writeString("old content");
        EXPECT_TRUE(b.decodeBase64(text.c_str(), (int)text.size())) << n;
        EXPECT_EQ(Content(b), bytes) << n;
        EXPECT_EQ(b.getPosition(), 0);
    }
}

TEST(Blob, Base64DecodingSkipsLayout)
{
    Blob b;
    const char* spaced = "YW\r\nJj ZA =\t=";
    EXPECT_TRUE(b.decodeBase64(spaced, (int)strlen(spaced)));
    EXPECT_EQ(Content(b), "abcd");
    // Missing padding is accepted: two characters carry 12 bits, enough for one byte.
    EXPECT_TRUE(b.decodeBase64("YQ", 2));
    EXPECT_EQ(Content(b), "a");
    EXPECT_TRUE(b.decodeBase64("YWJjZA==", 4));  // only the first length characters
    EXPECT_EQ(Content(b), "abc");
    EXPECT_TRUE(b.decodeBase64(nullptr, 5));
    EXPECT_EQ(b.getLength(), 0);
    EXPECT_TRUE(b.decodeBase64("YWJj", 1000));  // stops at the terminator
    EXPECT_EQ(Content(b), "abc");
}

TEST(Blob, MalformedBase64IsReported)
{
    // Must exist before the failing decodes, since it records errors only while it is alive.
    CapturedErrors reporter;
    Blob b;
    EXPECT_FALSE(b.decodeBase64("YW*Jj", 5));
    EXPECT_EQ(Content(b), "abc");  // what could be decoded stays
    ASSERT_EQ(reporter.errors.size(), 1u);
    EXPECT_NE(reporter.errors[0].find("Base64"), std::string::npos);

    EXPECT_FALSE(b.decodeBase64("YWJjZ", 5));  // a single character cannot make a byte
    EXPECT_EQ(Content(b), "abc");
    EXPECT_EQ(reporter.errors.size(), 2u);

    const std::string junk(5000, '\xff');
    EXPECT_FALSE(b.decodeBase64(junk.c_str(), (int)junk.size()));
    EXPECT_EQ(b.getLength(), 0);
}

TEST(Blob, HexDump)
{
    GString dump;
    Blob().hexDump(&dump);
    EXPECT_STREQ(dump, "");

    Filled("abc").hexDump(&dump);
    // Offset, gap and three hex bytes take 8 + 2 + 8 = 18 columns; spaces fill up to column 60,
    // where the text part starts.
    const std::string expected = "00000000  61 62 63" + std::string(60 - 18, ' ') + "|abc|\n";
    EXPECT_EQ(std::string(dump.getString()), expected);

    std::string bytes = "0123456789ABCDEF";
    bytes += std::string("\x01\x7f\xe9", 3);
    Filled(bytes).hexDump(&dump);
    const std::string text(dump.getString(), (size_t)dump.getLength());
    // A full line is 60 columns, 16 characters between two bars and a newline, 79 in all, so the
    // second line starts at 79.
    EXPECT_EQ(text.substr(0, 79),
              "00000000  30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46  |0123456789ABCDEF|\n");
    EXPECT_EQ(text.substr(79, 16), "00000010  01 7f ");
    EXPECT_EQ(text.find('|', 79), 79u + 60);  // the same column as a full line
    // The control byte 01 is shown as a dot, while 7f and e9 pass through unchanged.
    EXPECT_EQ(text.substr(79 + 60), "|.\x7f\xe9|\n");
}

}  // namespace
