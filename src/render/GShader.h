#pragma once
// GRefCnt, GShader and GShaderHandle: the counted render-state objects that shader nodes hold.
// The render state owns every shader and program object in one of its lists; nodes only count
// references on them. An object whose count falls to 0 keeps its GL object until the render
// state's sweep of unused objects, so a program dropped and asked for again within a frame is
// not rebuilt. An object still counted when its render state goes is orphaned: it loses its GL
// object and is deleted by its last holder.

#include <cstdint>
#include <string>

struct GOpenGLCalls;

// The counted base: `refCount` holders; Release() is the hook called when the count falls to 0.
class GRefCnt {
public:
    virtual ~GRefCnt() = default;
    virtual void Release() { }

    int32_t refCount = 0;
};

// A render-state shader object of any kind, linked into one of the render state's lists.
class GShader : public GRefCnt {
public:
    enum StatusFlags : uint32_t {
        failed = 0x2,  // the last compile or link failed
    };

    using GRefCnt::Release;
    // The object exists on the device.
    virtual bool Ok() const = 0;
    // Frees the device object.
    virtual void Release(GOpenGLCalls& calls) = 0;

    bool Failed() const { return (statusFlags & failed) != 0; }

    GShader* next = nullptr;
    GShader* prev = nullptr;
    std::string name;  // shown in compile and link messages
    std::string note;
    uint32_t statusFlags = 0;
    bool orphaned = false;  // its render state is gone: the last holder deletes it
};

// One counted reference on a shader object of type T (or none).
template <class T> class GShaderHandle {
public:
    GShaderHandle() = default;
    GShaderHandle(const GShaderHandle&) = delete;
    GShaderHandle& operator=(const GShaderHandle&) = delete;
    ~GShaderHandle() { Release(); }

    // Holds object (one more reference) in place of the current one.
    void Take(T* object)
    {
        if (object)
            ++object->refCount;
        Release();
        held = object;
    }
    // Drops the reference: at zero the object's Release() hook runs (an orphan is deleted); the
    // handle becomes empty.
    void Release()
    {
        T* object = held;
        held = nullptr;
        if (!object)
            return;
        if (--object->refCount <= 0) {
            object->refCount = 0;
            object->Release();
            if (object->orphaned)
                delete object;
        }
    }

    T* get() const { return held; }
    T* operator->() const { return held; }
    explicit operator bool() const { return held != nullptr; }

private:
    T* held = nullptr;
};
