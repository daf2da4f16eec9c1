#pragma once
// GOpenglDeviceOffscreen: a render device that draws without a window, into its own offscreen
// Mesa context. Init creates that context (when it does not exist yet), makes it current and
// adopts it.

#include "render/GOpenglDevice.h"
#include "render/GglOffscreenContext.h"

class GOpenglDeviceOffscreen : public GOpenglDevice {
public:
    GOpenglDeviceOffscreen(int width, int height) : width(width), height(height) { }
    ~GOpenglDeviceOffscreen() override;

    // Accepts a format an offscreen buffer can have (no stereo); Init then makes it.
    int SetDefaultPixelFormat(bool software, bool doubleBuffer, bool stereo, int depthBits,
                              int alphaBits, int stencilBits, bool accelerated) override;
    int Init() override;
    void MakeCurrent() override { offscreen.MakeCurrent(); }
    int GetBackBufferSize(int& w, int& h) override;

    GglOffscreenContext& GetOffscreenContext() { return offscreen; }

protected:
    void* CurrentContext() override;

private:
    GglOffscreenContext offscreen;
    int width, height;
    int depthBits = 24, stencilBits = 8, alphaBits = 8;
};
