#pragma once
// SnSceneInfo: a world's registry of what the player drives on its own: the time-dependent
// nodes it ticks, the scripts it initialises and shuts down, the viewpoints it offers and the
// first bindable nodes of the world. The player rebuilds it from the world when the world
// changes; nodes are filed in the order the walk meets them.

#include <vector>

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnPath.h"

class SnNode;

class SnSceneInfo {
public:
    SnSceneInfo() = default;
    SnSceneInfo(const SnSceneInfo&) = delete;
    SnSceneInfo& operator=(const SnSceneInfo& other);
    ~SnSceneInfo();

    // Filing; each appends once and answers whether the node was new to its list.
    bool RegisterTimeSensor(SnNode* node);
    bool RegisterScript(SnNode* node);
    bool RegisterViewpoint(SnNode* node);
    // A light met under a grouping node, with its path from the scene root (light last).
    bool RegisterLight(SnNode* node, const SnPath& path);
    // The first node of each bindable kind met; later ones are ignored.
    void FirstBackground(SnNode* node) { first(background, node); }
    void FirstFog(SnNode* node) { first(fog, node); }
    void FirstNavigationInfo(SnNode* node) { first(navigationInfo, node); }
    void FirstWorldInfo(SnNode* node) { first(worldInfo, node); }
    void FirstCamera(SnNode* node) { first(camera, node); }

    // Gives time t to every registered time sensor in order, then runs the nodes scheduled
    // meanwhile (at most six passes); answers whether any was active.
    bool TriggerTimeSensors(double t);
    // A node that asked for one more step within the current tick.
    void Schedule(SnNode* node) { appendScheduled(node); }
    // One pass over the scheduled nodes; nodes scheduled during it wait for the next pass.
    bool TriggerScheduledTimeSensors(double t);

    // Empties every list and drops the first bindables. With breakLoops, the node fields of
    // scripts nothing else holds are emptied first, so reference loops through them end.
    void Flush(bool breakLoops);

    bool HasTimeDependentNodes() const { return timeSensors.getNum() > 0; }

    SnMFNode timeSensors;
    SnMFNode scheduled;
    SnMFNode scripts;
    SnMFNode viewpoints;
    SnMFNode lights;
    std::vector<SnPath> lightPaths;  // one per entry of lights
    SnSFNode background;
    SnSFNode fog;
    SnSFNode navigationInfo;
    SnSFNode worldInfo;
    SnSFNode camera;

private:
    void appendScheduled(SnNode* node);
    static void first(SnSFNode& slot, SnNode* node)
    {
        if (node && !slot.getValue())
            slot.set(node, false);
    }
};
