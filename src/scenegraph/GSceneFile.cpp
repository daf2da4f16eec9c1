#include "scenegraph/GSceneFile.h"

#include "resources/FormatClasses.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnNode.h"

#include <mutex>

RT_IMPLEMENT_TYPE(GSceneFile, GFile)

GSceneFile::GSceneFile() = default;

GSceneFile::~GSceneFile()
{
    SetTarget(nullptr);
}

void GSceneFile::SetTarget(ISceneScope* scene)
{
    target = scene;
    parsed = false;
    parseResult = 0;
}

int GSceneFile::ProcessEx()
{
    std::lock_guard<std::recursive_mutex> guard(mutex);
    int status = 0;
    if (state == kFileSetUp || state == kFileQueued || state == kFileLoading) {
        status = Process();
        if (status < 0)
            return status;
    }
    if (state != kFileLocal || parsed || !localReady || !target || killed)
        return status;

    parsed = true;
    // The target cannot change meanwhile: SetTarget needs the file's mutex, held here, and the
    // file's own reference keeps it. The worker takes none of its own: the GUI thread counts
    // references to the scene without a lock. The parse count goes up before the scene's lock is
    // taken, so the GUI thread skips the scene from now on.
    ISceneScope* scene = target;
    scene->getParseCount()++;
    std::lock_guard<std::recursive_mutex> sceneGuard(scene->getLock());
    // An Inline reads pictures and movies too; an archive's world is read in its place.
    if (SnIsKindOf(scene->getSceneNode(), "SnInline") || isSceneFmt(format) ||
        isArchiveFmt(format)) {
        parseResult = scene->ReadSceneFile(processedFile, format, this, reporter);
    } else {
        parseResult = -5;
        parsed = false;
    }
    scene->getParseCount()--;
    return status;
}
