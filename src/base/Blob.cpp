/*
 * Keeps a growable byte buffer with one position shared by reads and writes, so bytes just written
 * lie behind it. Reads stop at the end of the content; writes at the position go through
 * prepareWrite, which grows the buffer, moves the position and refuses what would pass maxLength.
 * Multi-byte values are split and joined by shifts, so their stored order does not depend on the
 * host. The Base64 and hex calls handle the whole content, wherever the position stands.
 */
#include "base/Blob.h"

#include "base/GReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const int groupsPerLine = 19;  // 76 characters

// Alphabet value of c, or -1.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsBase64Filler(unsigned char c)
{
    return c == '=' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

const char* const Blob::cBigEndianString = "big-endian";
const char* const Blob::cLittleEndianString = "little-endian";

// Copies at most what is left and answers that count, which may be less than n. A null dst skips
// the bytes: the position still advances.
unsigned long Blob::read(unsigned char* dst, unsigned long n)
{
    const unsigned long count = std::min(n, available());
    if (count > 0 && dst)
        memcpy(dst, bytes.data() + position, count);
    position += (int32_t)count;
    return count;
}

// Hands out a pointer into the buffer instead of copying. It holds only until the bytes are
// reallocated, as a growing write or setLength may do.
unsigned long Blob::read(unsigned char** p, unsigned long n)
{
    if (p)
        *p = bytes.data() + position;
    const unsigned long count = std::min(n, available());
    position += (int32_t)count;
    return count;
}

unsigned char* Blob::prepareWrite(unsigned long n)
{
    // Subtracting from the limit, instead of adding n to the position, keeps a huge n from
    // wrapping past the check.
    if (n > (unsigned long)maxLength - (unsigned long)position)
        return nullptr;
    const size_t end = (size_t)position + n;
    // Writing inside the existing content overwrites it and leaves the length alone; only a write
    // past the end grows it.
    if (end > bytes.size())
        bytes.resize(end, 0);
    unsigned char* at = bytes.data() + position;
    position = (int32_t)end;
    return at;
}

void Blob::write(const unsigned char* src, unsigned long n)
{
    if (n == 0 || !src)
        return;
    // Past the limit nothing is written, not even a part, and the position stays.
    if (unsigned char* at = prepareWrite(n))
        memcpy(at, src, n);
}

void Blob::writeString(const char* text)
{
    if (!text)
        text = "";
    // The closing zero is stored too, since readString finds the end by it: "abc" takes 4 bytes, a
    // null text 1.
    write((const unsigned char*)text, strlen(text) + 1);
}

bool Blob::readString(GStringT<char>* out)
{
    const unsigned char* start = bytes.data() + position;
    const void* zero = available() ? memchr(start, 0, available()) : nullptr;
    // Without a closing zero the rest is consumed and out stays untouched, so later reads find
    // nothing.
    if (!zero) {
        position = getLength();
        return false;
    }
    const int n = (int)((const unsigned char*)zero - start);
    if (out)
        out->Assign((const char*)start, n);
    position += n + 1;
    return true;
}

// Counts the strings read whole and stops at the first unterminated one. A null out skips strings.
unsigned long Blob::readStringArray(GStringT<char>* out, unsigned long n)
{
    unsigned long i = 0;
    while (i < n && readString(out ? out + i : nullptr))
        ++i;
    return i;
}

void Blob::setLength(int n)
{
    if (n < 0)
        n = 0;
    // Growing adds zero bytes; shrinking pulls the position back to the new end, so it never
    // points past the content.
    bytes.resize((size_t)n, 0);
    if (position > n)
        position = n;
}

namespace {

// "Reversed" is relative to the value's written form, most significant byte first: the bytes
// go least significant first, whatever the host's byte order.
template <class V> void PutReversed(V v, unsigned char* out)
{
    // For example, the 2-byte value 0x1234 is stored as 34 12.
    for (size_t i = 0; i < sizeof(V); ++i, v >>= 8)
        out[i] = (unsigned char)(v & 0xFF);
}

template <class V> V GetReversed(const unsigned char* in)
{
    V v = 0;
    // Starts at the last byte, the most significant one, so 34 12 gives 0x1234 again.
    for (size_t i = sizeof(V); i-- > 0;)
        v = (V)(v << 8 | in[i]);
    return v;
}

}  // namespace

template <class V> unsigned long Blob::readSwapping(V* values, unsigned long n)
{
    // n * sizeof(V) may not fit: compare counts instead of byte sizes.
    const unsigned long count = std::min(n, available() / sizeof(V));
    const unsigned char* in = bytes.data() + position;
    for (unsigned long i = 0; i < count; ++i, in += sizeof(V))
        values[i] = GetReversed<V>(in);
    // Only whole values are consumed: with 7 bytes left and 4-byte values, one is read and 3 bytes
    // stay unread.
    position += (int32_t)(count * sizeof(V));
    return count;
}

template <class V> void Blob::writeSwapping(const V* values, unsigned long n)
{
    // Checked before multiplying, so that n * sizeof(V) cannot wrap to a small size that
    // prepareWrite would accept.
    if (n > (unsigned long)maxLength / sizeof(V))
        return;
    unsigned char* out = prepareWrite(n * sizeof(V));
    if (!out)
        return;
    for (unsigned long i = 0; i < n; ++i, out += sizeof(V))
        PutReversed(values[i], out);
}

// In this call and its siblings below, n and the result count values, not bytes.
unsigned long Blob::mfReadSwapping2(unsigned short* values, unsigned long n)
{
    return readSwapping(values, n);
}
unsigned long Blob::mfReadSwapping4(unsigned int* values, unsigned long n)
{
    return readSwapping(values, n);
}
unsigned long Blob::mfReadSwapping8(unsigned long long* values, unsigned long n)
{
    return readSwapping(values, n);
}
void Blob::mfWriteSwapping2(const unsigned short* values, unsigned long n)
{
    writeSwapping(values, n);
}
void Blob::mfWriteSwapping4(const unsigned int* values, unsigned long n)
{
    writeSwapping(values, n);
}
void Blob::mfWriteSwapping8(const unsigned long long* values, unsigned long n)
{
    writeSwapping(values, n);
}

void Blob::encodeBase64(GStringT<char>* out) const
{
    if (!out)
        return;
    const size_t n = bytes.size();
    const size_t groups = n / 3;
    std::string text;
    text.reserve((n + 2) / 3 * 4 + groups / groupsPerLine * 2);
    const unsigned char* p = bytes.data();
    for (size_t g = 0; g < groups; ++g, p += 3) {
        const unsigned v = (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
        text += base64Alphabet[v >> 18];
        text += base64Alphabet[(v >> 12) & 63];
        text += base64Alphabet[(v >> 6) & 63];
        text += base64Alphabet[v & 63];
        // The line break follows each full line, even when no data comes after it: 57 bytes give
        // 76 characters and a break.
        if ((g + 1) % groupsPerLine == 0)
            text += "\r\n";
    }
    const size_t rest = n - groups * 3;
    if (rest > 0) {
        // Missing bytes count as zero bits, and '=' fills the group to 4 characters: the single
        // byte 0x4D becomes "TQ==".
        const unsigned v = (unsigned)p[0] << 16 | (rest == 2 ? (unsigned)p[1] << 8 : 0u);
        text += base64Alphabet[v >> 18];
        text += base64Alphabet[(v >> 12) & 63];
        text += rest == 2 ? base64Alphabet[(v >> 6) & 63] : '=';
        text += '=';
    }
    out->Assign(text.data(), (int)text.size());
}

// Replaces the content and leaves the position at 0, ready for reading. Null or empty text gives
// an empty blob and counts as success.
bool Blob::decodeBase64(const char* text, int length)
{
    bytes.clear();
    position = 0;
    if (!text || length <= 0)
        return true;

    int badAt = -1;
    unsigned group = 0;
    int k = 0;
    int i = 0;
    for (; i < length && text[i]; ++i) {
        const unsigned char c = (unsigned char)text[i];
        const int v = Base64Value(c);
        if (v < 0) {
            // Only the first bad character is remembered. Decoding goes on past it, so the content
            // is filled even when the answer is false.
            if (badAt < 0 && !IsBase64Filler(c))
                badAt = i;
            continue;
        }
        group = group << 6 | (unsigned)v;
        if (++k == 4) {
            bytes.push_back((unsigned char)(group >> 16));
            bytes.push_back((unsigned char)(group >> 8));
            bytes.push_back((unsigned char)group);
            group = 0;
            k = 0;
        }
    }
    // A cut group: 2 values give 1 byte, 3 give 2; a single value gives nothing.
    if (k >= 2) {
        // Moves the bits to where a full group has them: "TQ" gives 0x4D0, shifted by 12 to
        // 0x4D0000, whose top byte is 0x4D.
        group <<= 6 * (4 - k);
        bytes.push_back((unsigned char)(group >> 16));
        if (k == 3)
            bytes.push_back((unsigned char)(group >> 8));
    } else if (k == 1 && badAt < 0) {
        // Six bits cannot make a byte, so a lone last value is an error, placed where the text
        // ended.
        badAt = i;
    }
    if (badAt < 0)
        return true;
    if (GReporter::current)
        GReporter::current->Error("Malformed Base64 data at character %d", badAt);
    return false;
}

void Blob::hexDump(GStringT<char>* out) const
{
    if (!out)
        return;
    const size_t n = bytes.size();
    std::string text;
    // A full line takes 79 characters: 10 for the offset, 50 for the hex columns and their gaps,
    // 19 for the text, its bars and the newline.
    text.reserve((n + 15) / 16 * 79);
    char line[96];
    for (size_t offset = 0; offset < n; offset += 16) {
        const size_t k = std::min<size_t>(16, n - offset);
        const unsigned char* p = bytes.data() + offset;
        int at = snprintf(line, sizeof line, "%08x  ", (unsigned)offset);
        for (size_t i = 0; i < 16; ++i) {
            if (i < k)
                at += snprintf(line + at, sizeof line - at, "%02x", p[i]);
            else
                at += snprintf(line + at, sizeof line - at, "  ");
            // Blanks stand in for missing bytes, so the text column of a short last line stays
            // aligned.
            at += snprintf(line + at, sizeof line - at, i == 7 || i == 15 ? "  " : " ");
        }
        line[at++] = '|';
        for (size_t i = 0; i < k; ++i)
            line[at++] = p[i] < 0x20 ? '.' : (char)p[i];
        line[at++] = '|';
        line[at++] = '\n';
        text.append(line, (size_t)at);
    }
    out->Assign(text.data(), (int)text.size());
}
