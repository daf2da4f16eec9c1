/*
 * Defines what drawing code may ask of a device, whatever the platform behind it. Setup, render
 * state access and framebuffer queries must be supplied by a subclass, while members with bodies
 * give plain defaults for devices without windows or modes to manage. The callback is only stored
 * here: this class neither calls nor deletes it, so its owner must keep it alive while it is set.
 */
#pragma once
// GRenderDevice: the drawing surface and its graphics context. It creates the render state and
// hands it out, answers questions about the framebuffer and reports device events to one
// callback (the player).

#include <cstdint>

#include "base/GString.h"

class GRenderDevice;
class GRenderState;
class GReporter;

// No event has a default body, so a receiver implements all seven.
class GRenderDeviceCallback {
public:
    virtual ~GRenderDeviceCallback() = default;
    virtual void OnDeviceCreated(GRenderDevice* device) = 0;
    virtual void OnDeviceDestroy(GRenderDevice* device) = 0;
    virtual void OnDeviceReset(GRenderDevice* device) = 0;
    virtual void OnDeviceLost(GRenderDevice* device) = 0;
    virtual void OnDeviceRestored(GRenderDevice* device) = 0;
    virtual void OnEnterFullscreen(GRenderDevice* device) = 0;
    virtual void OnLeaveFullscreen(GRenderDevice* device) = 0;
};

class GRenderDevice {
public:
    GRenderDevice() = default;
    // A device may own its render state through a raw pointer, as GOpenglDevice does; a copy would
    // delete it twice.
    GRenderDevice(const GRenderDevice&) = delete;
    GRenderDevice& operator=(const GRenderDevice&) = delete;
    virtual ~GRenderDevice() = default;

    virtual int Init() = 0;
    virtual int Term() = 0;
    virtual int Reset() { return 1; }
    virtual int GetDeviceType() = 0;
    virtual int GetDeviceDescription(GStringT<char>& text) = 0;
    virtual void SetDeviceCallback(GRenderDeviceCallback* cb) { callback = cb; }
    virtual GRenderState* GetRenderState() = 0;
    // Callers hand a state back here instead of deleting it, since the device may still own it.
    virtual int ReleaseRenderState(GRenderState* state) = 0;
    virtual void SetReporter(GReporter* reporter) = 0;
    virtual GReporter* GetReporter() = 0;
    virtual int CanRender() = 0;
    virtual int TestCooperativeLevel() { return 0; }
    virtual int IsFullScreen() { return 0; }
    // The offscreen device overrides this to select its own context.
    virtual void MakeCurrent() { }
    virtual int GetZBits() = 0;
    virtual int GetCap(int cap) = 0;
    virtual int SaveBackBufferBMP(const char* path) = 0;
    virtual int OnMove(int x, int y) { return 1; }
    virtual int OnSize(unsigned type, int width, int height) { return 1; }
    virtual int OnActivate() { return 1; }
    virtual int SetDefaultFullscreenMode(const char* mode) = 0;
    virtual int IsHardwareDriver() = 0;
    // The OpenGL devices answer 1 when both values were written, or -1 with the arguments
    // untouched.
    virtual int GetBackBufferSize(int& width, int& height) = 0;

    GRenderDeviceCallback* GetDeviceCallback() const { return callback; }

    // GOpenglDevice stores 2 here, the same number its GetDeviceType answers.
    int32_t deviceType = 0;

protected:
    GRenderDeviceCallback* callback = nullptr;
};
