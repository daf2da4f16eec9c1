/*
 * Fills and serves a table of OpenGL extension functions whose members can also be reached by
 * index. One slot list yields each member's name and offset, and extension groups refer to slots
 * by their index in it. glh_init_extension looks up a group's functions by name and stores them
 * through SetExtensionSlot.
 */
#include "render/GOpenGLCalls.h"

#include <EGL/egl.h>
#include <GL/glx.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

static_assert(std::is_standard_layout<GOpenGLCalls>::value, "slots are addressed by offset");

GLProcAddress GNSGLGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    // An EGL context (offscreen) asks EGL; otherwise the window's GLX context asks GLX.
    if (eglGetCurrentContext() != EGL_NO_CONTEXT)
        return reinterpret_cast<GLProcAddress>(eglGetProcAddress(name));
    return reinterpret_cast<GLProcAddress>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

namespace {

struct SlotInfo {
    const char* name;
    size_t offset;
};

// A slot's index is its position in the included list, so the groups' indices must match that
// order.
const SlotInfo kSlots[] = {
#define GL_EXT_SLOT(name, type) {#name, offsetof(GOpenGLCalls, name)},
#include "render/GOpenGLEntryPoints.inc"
#undef GL_EXT_SLOT
};
constexpr int kSlotCount = int(sizeof(kSlots) / sizeof(kSlots[0]));

struct ExtensionGroup {
    const char* name;
    const uint16_t* slots;
    int count;
};

#include "render/GOpenGLExtensionGroups.inc"

}  // namespace

void GOpenGLCalls::Clear()
{
    // The lookup is saved first because the memset wipes it along with the slots.
    GLProcLookup lookup = procLookup ? procLookup : &GNSGLGetProcAddress;
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    procLookup = lookup;
}

int GOpenGLCalls::ExtensionSlotCount()
{
    return kSlotCount;
}

const char* GOpenGLCalls::ExtensionSlotName(int index)
{
    return index >= 0 && index < kSlotCount ? kSlots[index].name : nullptr;
}

GLProcAddress GOpenGLCalls::ExtensionSlot(int index) const
{
    if (index < 0 || index >= kSlotCount)
        return nullptr;
    GLProcAddress p;
    // Slots have different function pointer types, so the address is copied as bytes from its
    // offset.
    std::memcpy(&p, reinterpret_cast<const char*>(this) + kSlots[index].offset, sizeof(p));
    return p;
}

void GOpenGLCalls::SetExtensionSlot(int index, GLProcAddress address)
{
    if (index < 0 || index >= kSlotCount)
        return;
    std::memcpy(reinterpret_cast<char*>(this) + kSlots[index].offset, &address, sizeof(address));
}

int GOpenGLCalls::glh_init_extension(const char* name)
{
    if (!name)
        return 0;
    for (const ExtensionGroup& group : kExtensionGroups) {
        if (std::strcmp(group.name, name) != 0)
            continue;
        GLProcLookup lookup = procLookup ? procLookup : &GNSGLGetProcAddress;
        for (int i = 0; i < group.count; ++i) {
            int slot = group.slots[i];
            GLProcAddress address = lookup(kSlots[slot].name);
            // Stored before the test, so a missing function leaves a null slot. If the third of
            // four is missing, the first two stay loaded, the fourth is untouched and the answer
            // is 0.
            SetExtensionSlot(slot, address);
            if (!address)
                return 0;
        }
        return 1;
    }
    return 0;
}
