#include "scenegraph/GSceneFileRef.h"

#include "scenegraph/GSceneFile.h"

#include <mutex>

GFile* GSceneFileRef::NewFile()
{
    return new GSceneFile;
}

int GSceneFileRef::Process()
{
    if (GFile* f = GetFile()) {
        Ref<GFile> hold(f);
        std::lock_guard<std::recursive_mutex> guard(f->mutex);
        f->ProcessEx();
    }
    if (mutex.try_lock()) {
        if (GetFile())
            state = GetStateFromLoader(true);
        mutex.unlock();
    }
    return state;
}
