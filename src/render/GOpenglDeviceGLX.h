#pragma once
// GOpenglDeviceGLX: the render device of the browser window. The window's GL canvas owns the
// GLX context and makes it current before each frame; the device adopts whatever is current.

#include "render/GOpenglDevice.h"

class GOpenglDeviceGLX : public GOpenglDevice {
protected:
    void* CurrentContext() override;
};
