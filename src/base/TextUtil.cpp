/*
 * Compares, converts, splits and wipes C text and grows an integer buffer, keeping no state of its
 * own between calls. Null text is tolerated throughout and gives a neutral answer. SplitKeyValue
 * is made to be called in a loop, the caller's cursor carrying the position from one item to the
 * next.
 */
#include "base/TextUtil.h"

#include "base/GLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdlib.h>

bool tcsiprefix(const char* text, const char* prefix)
{
    if (!text || !prefix)
        return false;
    for (; *prefix; ++text, ++prefix)
        if (tolower((unsigned char)*text) != tolower((unsigned char)*prefix))
            return false;  // also at the end of text
    return true;
}

const char* tcssuffix(const char* text, const char* suffix)
{
    // An empty text has no suffix, not even the empty one; for other text an empty suffix answers
    // the terminator.
    if (!text || !suffix || !*text)
        return nullptr;
    const size_t n = strlen(text), m = strlen(suffix);
    if (n < m)
        return nullptr;
    return strcmp(text + n - m, suffix) == 0 ? text + n - m : nullptr;
}

namespace orvane {

char* strlwr(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            *p = (char)tolower((unsigned char)*p);
    return text;
}

char* strupr(char* text)
{
    if (text)
        for (char* p = text; *p; ++p)
            *p = (char)toupper((unsigned char)*p);
    return text;
}

char* _itoa(int value, char* buffer, int radix)
{
    if (!buffer)
        return buffer;
    if (radix < 2 || radix > 36) {
        buffer[0] = 0;
        return buffer;
    }
    const bool negative = radix == 10 && value < 0;
    // Negating as unsigned keeps INT_MIN defined, whose magnitude does not fit an int. In radix
    // 16, -1 passes as 0xffffffff and gives "ffffffff".
    uint32_t u = negative ? 0u - (uint32_t)value : (uint32_t)value;
    // Digits come lowest first, so they are gathered here and copied out reversed. Radix 2 needs
    // the most, 32, so the caller's buffer then needs up to 33 bytes with the terminator.
    char digits[33];
    int n = 0;
    do {
        const uint32_t d = u % (uint32_t)radix;
        digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
        u /= (uint32_t)radix;
    } while (u);
    char* p = buffer;
    if (negative)
        *p++ = '-';
    while (n)
        *p++ = digits[--n];
    *p = 0;
    return buffer;
}

}  // namespace orvane

double lang_neutral_atof(const char* text)
{
    if (!text)
        return 0.0;
    return strtod_l(text, nullptr, GCLocaleScope::cLocale());
}

bool parseBool(const char* text)
{
    if (!text)
        return false;
    return !strcmp(text, "TRUE") || !strcmp(text, "true") || !strcmp(text, "on") ||
        !strcmp(text, "ON");
}

int BitFieldWidth_(int n)
{
    // The width is the bit length of the largest code, n - 1: n = 5 gives 4, binary 100, so 3
    // bits, while n = 4 needs 2. One value or none needs 0 bits.
    int bits = 0;
    if (n > 1)
        for (uint32_t v = (uint32_t)(n - 1); v; v >>= 1)
            ++bits;
    return bits;
}

bool SplitKeyValue(const char*& cursor, GStringT<char>& key, GStringT<char>& value,
                   int keySeparator, int itemSeparator)
{
    if (!cursor || !*cursor)
        return false;
    // Blanks, control characters and bytes from 0x80 (negative as signed char) are skipped.
    while (*cursor && (signed char)*cursor <= 0x20)
        ++cursor;
    if (!*cursor)
        return false;

    const char* item = itemSeparator ? strchr(cursor, itemSeparator) : nullptr;
    // In "a,b=1" the first '=' lies past the comma, so a becomes a key with an empty value. Only
    // the first separator splits: "a=b=c" gives a and "b=c".
    const char* keyEnd = keySeparator ? strchr(cursor, keySeparator) : nullptr;
    if (keyEnd && item && keyEnd > item)
        keyEnd = nullptr;  // belongs to a later item
    const char* end = item ? item : cursor + strlen(cursor);

    if (keyEnd) {
        key.Assign(cursor, (int)(keyEnd - cursor));
        value.Assign(keyEnd + 1, (int)(end - keyEnd - 1));
    } else {
        key.Assign(cursor, (int)(end - cursor));
        value.Assign("");
    }
    cursor = item ? item + 1 : end;
    return true;
}

int append(int*& buffer, int& count, int& capacity, const int* values, int n)
{
    if (n < 0)
        return -1;
    if (!buffer || (int64_t)capacity < (int64_t)count + n) {
        // From capacity 10, 3 more values give 15 and 20 more give 30. The sums are 64-bit so that
        // they cannot overflow before the limit below is tested.
        const int64_t grown = std::max<int64_t>((int64_t)capacity * 3 / 2, (int64_t)capacity + n);
        if (grown + 1 > INT32_MAX / (int64_t)sizeof(int))
            return -1;
        int* block;
        int newCapacity = (int)grown;
        if (buffer) {
            block = (int*)realloc(buffer, sizeof(int) * (size_t)std::max(newCapacity, 1));
        } else {
            block = (int*)calloc((size_t)newCapacity + 1, sizeof(int));
            ++newCapacity;
        }
        if (!block)
            return -1;  // the old buffer stays valid
        buffer = block;
        capacity = newCapacity;
    }
    if (values) {
        memcpy(buffer + count, values, sizeof(int) * (size_t)n);
        count += n;
    }
    return 0;
}

void WipeString(char** text)
{
    if (!text || !*text)
        return;
    // volatile: the stores must not be dropped as dead before free.
    volatile char* p = *text;
    // Measured before overwriting, since a random byte may be zero and would end the text early.
    const size_t n = strlen(*text);
    for (size_t i = 0; i <= n; ++i)
        p[i] = (char)rand();
    free(*text);
    *text = nullptr;
}

void GFPSetControl() { }
