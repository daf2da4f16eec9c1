/*
 * Translates between event words and event bits by scanning one table from the top down to the row
 * with a null word, so the earliest matching row wins.
 */
#include "input/GBrowserInputEventFlags.h"

#include <cstring>
#include <string>

const GEV_row GEV_table[] = {
    {-1, "<Invalid>"},
    {GEV_MOUSEDOWN, "mousedown"},
    {GEV_MOUSEMOVE, "mousemove"},
    {GEV_MOUSEOUT, "mouseout"},
    {GEV_MOUSEOVER, "mouseover"},
    {GEV_MOUSEUP, "mouseup"},
    {GEV_KEYDOWN, "keydown"},
    {GEV_KEYUP, "keyup"},
    {GEV_KEYPRESS, "keypress"},
    {GEV_CHARACTER, "character"},
    {GEV_HITSTATUS, "hitstatus"},
    {GEV_MOUSELEAVE, "mouseleave"},
    {GEV_CLICK, "click"},
    {GEV_DBLCLICK, "dblclick"},
    {GEV_JOYSTICK, "joystick"},
    {GEV_MOUSEWHEEL, "mousewheel"},
    {GEV_DROP, "drop"},
    {GEV_WINDOW, "window"},
    {GEV_SENSORS, "sensors"},
    {GEV_SPACEMOUSE, "spacemouse"},
    {GEV_FOCUS, "focus"},
    {GEV_MOUSE, "mouse"},
    {GEV_KEY, "key"},
    {GEV_CLICKS, "click"},
    {GEV_NONE, "none"},
    {int32_t(GEV_ALL), "all"},
    {0, nullptr},
};

int32_t GEV_LookupWord(const char* word)
{
    if (!word)
        return -1;
    // Two rows carry the word "click"; the GEV_CLICK row comes first, so the word answers 0x100
    // and not 0x300.
    for (const GEV_row* row = GEV_table; row->word; ++row)
        if (std::strcmp(row->word, word) == 0)
            return row->bits;
    return -1;
}

const char* GEV_LookupBits(int32_t bits)
{
    for (const GEV_row* row = GEV_table; row->word; ++row)
        if (row->bits == bits)
            return row->word;
    return nullptr;
}

uint32_t GEV_ParseMask(const char* list)
{
    uint32_t mask = 0;
    if (!list)
        return mask;
    const char* p = list;
    while (*p) {
        p += std::strspn(p, ", ");
        const size_t n = std::strcspn(p, ", ");
        // After a trailing separator p stands at the end of the string and n is 0, which ends the
        // loop.
        if (n == 0)
            break;
        const int32_t bits = GEV_LookupWord(std::string(p, n).c_str());
        // The bits of "all" are negative as int32_t but differ from -1, so they still count.
        // "mousedown, keyup" gives 0x1 | 0x40 = 0x41.
        if (bits != -1)
            mask |= uint32_t(bits);
        p += n;
    }
    return mask;
}
