/*
 * Escapes text for an XML attribute value, writing markup characters as named entities and bytes
 * below 0x20 or from 0x80 as hexadecimal references. XMLQuote supplies the room, calling the
 * escape function on ever larger buffers until one attempt fits.
 */
#include "base/XMLQuote.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Room that must stay free after each character's output; larger than any one output.
const unsigned long reserve = 9;

}  // namespace

// size is the buffer's capacity on entry and, on success, the length without the terminator. On
// failure it is unchanged and out may hold an unterminated part.
bool XMLAttributeEscape(const char* text, char* out, unsigned long& size)
{
    if (!out || size == 0)
        return false;
    if (!text)
        text = "";
    if (*text && size <= reserve)
        return false;
    unsigned long n = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '\'':
            entity = "&apos;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        default:
            break;
        }
        if (entity) {
            const size_t len = strlen(entity);
            memcpy(out + n, entity, len);
            n += len;
        } else if (*p < 0x20 || *p >= 0x80) {
            n += (unsigned long)snprintf(out + n, 8, "&#x%x;", *p);
        } else {
            out[n++] = (char)*p;
        }
        // The next character is written before its room is tested, so enough must already be free
        // here for the longest output and a terminator.
        if (n + reserve >= size)
            return false;
    }
    out[n] = 0;
    size = n;
    return true;
}

GStringT<char>& XMLQuote(const GStringT<char>& text, GStringT<char>& out, XMLEscapeFunction escape)
{
    // out is emptied before text is read, so the two must be different strings.
    out.Assign("");
    const int length = text.getLength();
    if (length == 0 || !escape)
        return out;
    // A character takes at most 6 bytes: 100 quotes fail at 232 and 464 bytes and fit at 928. long
    // long keeps the doubling from overflowing.
    for (long long size = 2LL * length + 32; size < INT_MAX; size *= 2) {
        out.Assign("");
        char* buffer = out.expand((int)size);
        unsigned long written = (unsigned long)size;
        if (escape(text.getString(), buffer, written)) {
            out.setLength((int)written);
            return out;
        }
    }
    out.Assign("");
    return out;
}
