#pragma once
// PBuffer: the off-screen buffer shell of the render device. No surface is ever created here;
// drawing into textures goes through the render-target code.

#include <cstdint>

struct GOpenGLCalls;

class PBuffer {
public:
    PBuffer(GOpenGLCalls* calls, int width, int height, unsigned flags)
        : calls(calls), flags(flags), width(width), height(height)
    {
    }
    virtual ~PBuffer() = default;

    virtual int Init(GOpenGLCalls* c, int w, int h, unsigned f)
    {
        Term();
        calls = c;
        width = w;
        height = h;
        flags = f;
        return calls != nullptr ? 1 : 0;
    }
    virtual int Term() { return 0; }
    virtual int CheckSurfaceLost() { return 0; }
    virtual int MakeCurrent() { return 1; }
    virtual int Create(int w, int h, unsigned f, int, int, int, bool, bool) { return 0; }

    GOpenGLCalls* calls;
    uint32_t flags;
    bool flag1 = false, flag2 = false;
    int32_t width, height;
};
