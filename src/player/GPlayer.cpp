#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "player/SnScene.h"
#include "resources/GResourceManager.h"
#include "scenegraph/SnFieldRegistration.h"

#include <Poco/AutoPtr.h>
#include <Poco/ThreadPool.h>

#include <algorithm>

SN_NODE_IMPLEMENT(GPlayer, SnNode)

GPlayer::GPlayer()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    setBrowser(this);
    setName(GName("Browser"));
}

GReporter* GPlayer::GetReporter() const
{
    return hostReporter ? hostReporter : GReporter::current;
}

GPlayer::~GPlayer()
{
    Term();
    protoScenes.deleteAll();
}

void GPlayer::Initialize()
{
    if (resourceManager)
        return;
    pool = new Poco::ThreadPool("GResourceManager", 1, 8, 60);
    resourceManager = new GResourceManager(*pool);
}

int GPlayer::CheckTasks()
{
    if (!resourceManager)
        return 0;
    int collected = 0;
    Poco::NotificationQueue& results = resourceManager->resultQueue();
    while (Poco::AutoPtr<Poco::Notification> note = results.dequeueNotification()) {
        auto* loaded = dynamic_cast<ResourceLoadedNotification*>(note.get());
        if (!loaded || !loaded->file || loaded->result == kLoadPending)
            continue;
        GFile* file = loaded->file;
        file->workerPhase = 0;
        resourceManager->RemovePending(file);
        if (!(file->flags & kFileNeverShare))
            resourceManager->AddCompleted(file);
        ++collected;
    }
    const int requested = resourceManager->requestedCount;
    const int finished = resourceManager->finishedCount;
    GReporter* reporter = GetReporter();
    if (collected && requested > 0 && reporter) {
        if (finished != requested)
            reporter->Status("Loading %d/%d resources", finished, requested);
        else
            reporter->Status("Loaded %d resources", finished);
    }
    if (collected)
        setRedraw();
    return collected;
}

void GPlayer::Term()
{
    if (resourceManager) {
        resourceManager->StopPending();
        resourceManager->stop();
    }
    if (pool)
        pool->joinAll();
    resourceManager.Clear();
    delete pool;
    pool = nullptr;
    pendingProtos.clear();
}

void GPlayer::OnDeviceReset(GRenderDevice* device)
{
    if (resourceManager)
        resourceManager->OnDeviceReset(device);
}

void GPlayer::OnDeviceLost(GRenderDevice* device)
{
    if (resourceManager)
        resourceManager->OnDeviceLost(device);
}

void GPlayer::OnDeviceRestored(GRenderDevice* device)
{
    if (resourceManager)
        resourceManager->OnDeviceRestored(device);
}

void GPlayer::RegisterPending(SnExternProto* proto)
{
    if (proto && !IsPending(proto))
        pendingProtos.push_back(proto);
}

void GPlayer::UnRegisterPending(SnExternProto* proto)
{
    pendingProtos.erase(std::remove(pendingProtos.begin(), pendingProtos.end(), proto),
                        pendingProtos.end());
}

bool GPlayer::IsPending(SnExternProto* proto) const
{
    return std::find(pendingProtos.begin(), pendingProtos.end(), proto) != pendingProtos.end();
}

void GPlayer::addProtoScene(SnScene* scene)
{
    if (!scene || protoScenes.find(scene) >= 0)
        return;
    scene->deleteSceneGraph();
    protoScenes.append(scene);
}

SnProto* GPlayer::getProto(const char* url, const char* name) const
{
    if (!url || !*url)
        return nullptr;
    for (int i = 0; i < protoScenes.getNum(); i++) {
        auto* scene = static_cast<SnScene*>(protoScenes.get1(i));
        if (scene && scene->worldUrl.getValue() == url)
            return scene->getProto(name);
    }
    return nullptr;
}
