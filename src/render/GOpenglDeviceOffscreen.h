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

    int Init() override;
    void MakeCurrent() override { offscreen.MakeCurrent(); }
    int GetBackBufferSize(int& w, int& h) override;

    GglOffscreenContext& GetOffscreenContext() { return offscreen; }

protected:
    void* CurrentContext() override;

private:
    GglOffscreenContext offscreen;
    int width, height;
};
