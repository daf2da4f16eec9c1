/*
 * Adopts the GLX context current on the calling thread, or null when there is none.
 */
#include "render/GOpenglDeviceGLX.h"

#include <GL/glx.h>

void* GOpenglDeviceGLX::CurrentContext()
{
    return glXGetCurrentContext();
}
