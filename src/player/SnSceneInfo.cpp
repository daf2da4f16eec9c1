#include "player/SnSceneInfo.h"

#include "scenegraph/SnNode.h"

namespace {

bool appendOnce(SnMFNode& list, SnNode* node)
{
    if (!node || list.find(node) >= 0)
        return false;
    list.append(node);
    return true;
}

void copyList(SnMFNode& to, const SnMFNode& from)
{
    to.deleteAll();
    for (int i = 0; i < from.getNum(); i++)
        to.append(from.get1(i));
}

}  // namespace

SnSceneInfo::~SnSceneInfo()
{
    Flush(false);
}

SnSceneInfo& SnSceneInfo::operator=(const SnSceneInfo& other)
{
    if (this == &other)
        return *this;
    copyList(timeSensors, other.timeSensors);
    copyList(scripts, other.scripts);
    copyList(viewpoints, other.viewpoints);
    copyList(lights, other.lights);
    lightPaths = other.lightPaths;
    background.set(other.background.getValue(), false);
    fog.set(other.fog.getValue(), false);
    navigationInfo.set(other.navigationInfo.getValue(), false);
    worldInfo.set(other.worldInfo.getValue(), false);
    camera.set(other.camera.getValue(), false);
    return *this;
}

bool SnSceneInfo::RegisterTimeSensor(SnNode* node)
{
    return appendOnce(timeSensors, node);
}

bool SnSceneInfo::RegisterScript(SnNode* node)
{
    return appendOnce(scripts, node);
}

bool SnSceneInfo::RegisterViewpoint(SnNode* node)
{
    return appendOnce(viewpoints, node);
}

bool SnSceneInfo::RegisterLight(SnNode* node, const SnPath& path)
{
    if (!appendOnce(lights, node))
        return false;
    lightPaths.push_back(path);
    return true;
}

bool SnSceneInfo::TriggerTimeSensors(double t)
{
    // Scheduled before this tick: every time sensor runs now anyway.
    scheduled.deleteAll();
    bool active = false;
    // A sensor's events may change the list; the count is read again on every step.
    for (int i = 0; i < timeSensors.getNum(); i++)
        if (SnNode* node = timeSensors.get1(i)) {
            if (int k = scheduled.find(node); k >= 0)
                scheduled.deleteElementSwap(k);
            if (node->OnTimeChange(t) > 0)
                active = true;
        }
    // A sensor that keeps scheduling others cannot hold the tick longer than this.
    constexpr int kMaxScheduledPasses = 6;
    for (int pass = 0; pass < kMaxScheduledPasses && scheduled.getNum() > 0; pass++)
        if (TriggerScheduledTimeSensors(t))
            active = true;
    return active;
}

void SnSceneInfo::appendScheduled(SnNode* node)
{
    appendOnce(scheduled, node);
}

bool SnSceneInfo::TriggerScheduledTimeSensors(double t)
{
    SnMFNode pass;
    copyList(pass, scheduled);
    scheduled.deleteAll();
    bool active = false;
    for (int i = 0; i < pass.getNum(); i++)
        if (SnNode* node = pass.get1(i))
            if (node->OnTimeChange(t) > 0)
                active = true;
    return active;
}

void SnSceneInfo::Flush(bool breakLoops)
{
    if (breakLoops)
        for (int i = 0; i < scripts.getNum(); i++)
            if (SnNode* script = scripts.get1(i); script && script->getRefCount() <= 1)
                script->flushNodeFields();
    timeSensors.deleteAll();
    scheduled.deleteAll();
    scripts.deleteAll();
    viewpoints.deleteAll();
    lights.deleteAll();
    lightPaths.clear();
    background.set(nullptr, false);
    fog.set(nullptr, false);
    navigationInfo.set(nullptr, false);
    worldInfo.set(nullptr, false);
    camera.set(nullptr, false);
}
