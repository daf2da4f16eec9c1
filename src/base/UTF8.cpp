/*
 * Decodes one character per call from a lead byte and its continuation bytes; utf8strlen repeats
 * this up to the terminator and counts.
 */
#include "base/UTF8.h"

int utf8nextcinc(const unsigned char*& cursor)
{
    if (!cursor)
        return -1;
    const unsigned char lead = *cursor++;
    if (lead == 0)
        return -1;
    if (lead < 0x80)
        return lead;

    int more, value;
    if (lead >= 0xC0 && lead <= 0xDF)
        more = 1, value = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        more = 2, value = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF7)
        more = 3, value = lead & 0x07;
    else if (lead >= 0xF8 && lead <= 0xFB)
        more = 4, value = lead & 0x03;
    else if (lead >= 0xFC && lead <= 0xFD)
        more = 5, value = lead & 0x01;
    else
        return utf8Invalid;

    for (; more > 0; --more) {
        const unsigned char c = *cursor;
        if (c < 0x80 || c > 0xBF) {
            // A zero byte is left unread, so the next call meets the terminator instead of running
            // past the text.
            if (c)
                ++cursor;
            return utf8Invalid;
        }
        // C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. Five continuation bytes fill at most 31 bits,
        // so no character equals -1 or utf8Invalid.
        value = (value << 6) | (c & 0x3F);
        ++cursor;
    }
    return value;
}

int utf8strlen(const unsigned char* text)
{
    if (!text)
        return 0;
    int n = 0;
    for (;;) {
        const int c = utf8nextcinc(text);
        if (c == -1)
            return n;
        if (c == utf8Invalid)
            return -1;
        ++n;
    }
}
