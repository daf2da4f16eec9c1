#pragma once
// ISoundDevice and ISoundEmitter: what the Sound nodes ask of a sound device, which the player
// would make and which plays, mixes and places the sound of each node through an emitter of its
// own. No device exists on this platform; the nodes still speak only through these operations.

#include <cstdint>

#include "base/math/Point3.h"
#include "resources/GFileFormat.h"

class ISoundEmitter;

// A block of sound data handed on to an emitter.
struct AudioStreamSample {
    int32_t size = 0;
    const void* data = nullptr;
};

class ISoundDevice {
public:
    virtual void Release() = 0;
    // Stops what the device plays before the player lets it go for good.
    virtual void Shutdown() { }
    // Called after an emitter was set up, once changed is set.
    virtual void Commit() = 0;
    // A new emitter for files of the format (with no reference taken), or null.
    virtual ISoundEmitter* CreateEmitter(GFileFormat format) = 0;

    bool changed = false;

protected:
    virtual ~ISoundDevice() = default;
};

class ISoundEmitter {
public:
    // Called when the reference count drops to 0.
    virtual void Destroy() = 0;
    virtual bool IsAlive() = 0;
    virtual void SetDistances(float minBack, float minFront, float maxBack, float maxFront,
                              float intensity) = 0;
    virtual void SetIntensity(float intensity) = 0;
    virtual bool Open(ISoundDevice* device, const char* localFile, bool spatialize) = 0;
    // Only playing and duration are read by the nodes.
    virtual bool GetStatus(int& playing, int& second, double& duration, int& fourth,
                           int& fifth) = 0;
    virtual void Play(bool loop, double startSeconds) = 0;
    virtual void Stop() = 0;
    virtual void SetPlayRange(float start, float length) = 0;
    virtual void SetPitch(float pitch) = 0;
    virtual void SetLoop(bool loop) = 0;
    virtual void SetPosition(const Point3<float>& position) = 0;
    virtual void SetDirection(const Point3<float>& direction) = 0;
    virtual void SetVelocity(const Point3<float>& velocity) = 0;
    virtual void SetCone(float insideAngle, float outsideAngle) = 0;
    virtual void SetOutsideVolume(float volume) = 0;
    virtual void Close() = 0;
    virtual void WriteSample(const void* data, int32_t size) = 0;

    // Takes a reference; Release destroys the emitter when the last one goes.
    void AddRef() { ++refCount; }
    void Release()
    {
        if (--refCount <= 0)
            Destroy();
    }

    // Status codes above 99 are errors; these two mean the cached copy of the file is bad.
    enum { kStatusError = 99, kStatusBadCache1 = 103, kStatusBadCache2 = 104 };
    enum { kKindKeepsDuration = 2 };

    int32_t kind = 0;           // kind 2 leaves the clip's duration alone
    int32_t distanceModel = 0;  // 0 default, 1 DirectSound 3D, 2 other
    int32_t refCount = 0;
    int32_t status = 0;
    float priority = 0;
    int32_t useCount = 0;

protected:
    virtual ~ISoundEmitter() = default;
};
