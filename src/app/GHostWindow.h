#pragma once
// What the host window hands the player when its renderer starts: the window handle, which
// carries nothing on this platform, and the optional pixel-format wishes.

struct GHostWindow { };

struct GDriverHints {
    bool doubleBuffer = true;
    int depthBits = 24;
    bool software = false;
    int stencilBits = 0;
    int alphaBits = 0;
};
