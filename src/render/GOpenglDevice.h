#pragma once
// GOpenglDevice: the OpenGL render device. It adopts the context that is current when it is
// initialised and owns the one GglRenderState; it never creates, selects or swaps a context
// itself. Subclasses say how the current context is found (GLX window, offscreen Mesa).

#include "render/GRenderDevice.h"

class GglRenderState;

class GOpenglDevice : public GRenderDevice {
public:
    GOpenglDevice();
    ~GOpenglDevice() override;

    // Adopts the current context; 0 (reported) when none is current.
    int Init() override;
    // Keeps freed memory in the process heap instead of handing it back to the system: a
    // software driver allocates and frees its vertex and bin buffers every frame, and memory
    // returned each time is faulted in again on the next. Once per process; Init calls it.
    static void KeepFrameHeap();
    int Term() override { return 1; }
    int GetDeviceType() override { return 2; }
    int GetDeviceDescription(GStringT<char>& text) override;
    GRenderState* GetRenderState() override;
    int ReleaseRenderState(GRenderState* state) override;
    void SetReporter(GReporter* r) override { reporter = r; }
    GReporter* GetReporter() override { return reporter; }
    int CanRender() override { return 1; }
    int GetZBits() override;
    int GetCap(int cap) override;
    int SaveBackBufferBMP(const char*) override { return 0; }
    int SetDefaultFullscreenMode(const char*) override { return 0; }
    int IsHardwareDriver() override { return hardwareDriver != 0 ? 1 : 0; }
    int GetBackBufferSize(int&, int&) override { return -1; }

    void ForceMakeCurrent() { }
    // Above 0 when the format is accepted; a window's device always accepts, its canvas owns
    // the pixel format.
    virtual int SetDefaultPixelFormat(bool software, bool doubleBuffer, bool stereo, int depthBits,
                                      int alphaBits, int stencilBits, bool accelerated)
    {
        return 1;
    }

    // The adopted context handle; null before Init.
    void* GetContext() const { return context; }

protected:
    // The platform's current context, or null.
    virtual void* CurrentContext() = 0;

    GglRenderState* renderState = nullptr;
    GReporter* reporter = nullptr;
    void* context = nullptr;
    int32_t reserved1 = 0, reserved2 = 0;
    int32_t hardwareDriver = 0;
    int32_t reserved3 = 0;
};
