/*
 * Formats straight into the new string's own buffer: size 5 still has room for 11 characters, size
 * 50 gets a block of 51 bytes.
 */
#include "base/GSprintf.h"

#include <cstdarg>
#include <cstdio>

#include "base/GLocale.h"

GStringT<char> GSprintf(int size, const char* format, ...)
{
    GStringT<char> text;
    constexpr int kInlineRoom = GStringT<char>::inlineSize - 1;
    const int room = size > kInlineRoom ? size : kInlineRoom;
    if (room > kInlineRoom)
        text.expand(room);
    va_list args;
    va_start(args, format);
    {
        GCLocaleScope cLocale;
        if (std::vsnprintf(text.getBuffer(), size_t(room) + 1, format ? format : "", args) < 0)
            text.getBuffer()[0] = 0;
    }
    va_end(args);
    // vsnprintf's result may exceed the room, so it can't serve as the length.
    text.setLength(-1);
    return text;
}
