#pragma once
// TextLayout: the layout parameters of a Text node's lines. The Text node fills it with the
// defaults below, then lets its FontStyle overwrite what the style sets.

#include <cstdint>

struct TextLayout {
    float maxWidth = -1;    // limit of a line's pen position; 0 or less: none
    float maxHeight = -1;   // limit of the lines' extent; 0 or less: none
    float directionX = 1;   // +1: characters advance to the right, -1: to the left
    float directionY = -1;  // +1: lines advance upwards, -1: downwards
    float charHeight = 1;
    float charSpacing = 1;      // extra advance after each character, in character widths
    float lineSpacing = 1;      // distance between lines, in character heights
    int32_t majorJustify = -1;  // along a line: -1 begin, 0 middle, 1 end
    int32_t minorJustify = -1;  // across lines: -2 first, -1 begin, 0 middle, 1 end
    bool wrapLines = false;     // lines reaching maxWidth continue on the next line
};
