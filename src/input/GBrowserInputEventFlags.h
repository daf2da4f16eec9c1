#pragma once
// GBrowserInputEventFlags: the bit set of input events a handler asks for, with the table of
// event words that worlds and device sensors name them by.

#include <cstdint>

enum GBrowserInputEventFlags : uint32_t {
    GEV_NONE = 0,
    GEV_MOUSEDOWN = 0x1,
    GEV_MOUSEMOVE = 0x2,
    GEV_MOUSEOUT = 0x4,
    GEV_MOUSEOVER = 0x8,
    GEV_MOUSEUP = 0x10,
    GEV_KEYDOWN = 0x20,  // also selects typed characters
    GEV_KEYUP = 0x40,
    GEV_KEYPRESS = 0x80,
    GEV_CLICK = 0x100,
    GEV_DBLCLICK = 0x200,
    GEV_JOYSTICK = 0x400,
    GEV_MOUSEWHEEL = 0x800,
    GEV_DROP = 0x1000,
    GEV_WINDOW = 0x2000,
    GEV_SENSORS = 0x10000,
    GEV_CHARACTER = 0x20000,
    GEV_HITSTATUS = 0x40000,
    GEV_MOUSELEAVE = 0x80000,
    GEV_SPACEMOUSE = 0x100000,
    GEV_FOCUS = 0x200000,
    GEV_MOUSE = 0x8081f,  // mousedown, mousemove, mouseout, mouseover, mouseup, wheel, leave
    GEV_KEY = 0x2200e0,   // keydown, keyup, keypress, character, focus
    GEV_CLICKS = 0x300,   // click and dblclick
    GEV_ALL = 0xbfffffff  // every event; bit 30 stays clear
};

// One row of the event-word table: the bits and their word.
struct GEV_row {
    int32_t bits;
    const char* word;
};

// "<Invalid>" (-1) first, then every word, ended by a row without a word.
extern const GEV_row GEV_table[];

// The bits of a word (exact, case-sensitive); -1 for an unknown word.
int32_t GEV_LookupWord(const char* word);
// The word of the first row with exactly these bits; null when none has them.
const char* GEV_LookupBits(int32_t bits);
// The mask of a list of words separated by commas or blanks; unknown words are skipped.
uint32_t GEV_ParseMask(const char* list);
