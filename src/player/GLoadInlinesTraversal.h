#pragma once
// GLoadInlinesTraversal starts the loads of the Inline worlds (and, asked for, of the other
// resources) below the node it walks, without drawing: every Switch choice is entered, and a
// loaded Inline's own Inlines are reached in the same walk. GUnloadTraversal lets the nodes
// below release what they loaded: every Inline met drops its world, so that the next walk
// loads it again; textures drop their texture objects and geometry its shell.

#include "render/GGeometryTraversal.h"

class SnNode;

class GLoadInlinesTraversal : public GGeometryTraversal {
    RT_DECLARE_TYPE(GLoadInlinesTraversal);

public:
    // Inlines load at once; with everything, every other kind of resource too.
    explicit GLoadInlinesTraversal(bool everything = false);

    int Do(GNode* node) override;
    void InitializeAttributes() override;

    // The walk's load levels by kind of resource (loadModes indices).
    enum LoadKind {
        inlineLoads = 0,
        imageLoads = 1,
        movieLoads = 2,
        soundLoads = 3,
        prototypeLoads = 4,
        scriptLoads = 5,
        geometryLoads = 6,
        loadKinds = 7
    };
    // Scripts met are filed with the player, so that its next initialisation pass starts them.
    bool setUpScripts = false;
    // An Inline without a home URL takes the walk's.
    bool homeUrlFlag = false;
    // The walk stops starting loads at the first Inline whose load has started.
    bool stopAfterFirst = false;
    int8_t pathByte = 0;
    SnNode* currentScene = nullptr;
};

class GUnloadTraversal : public GTraversal {
    RT_DECLARE_TYPE(GUnloadTraversal);

public:
    GUnloadTraversal();

    int Do(GNode* node) override;

    int unloaded = 0;  // Inlines that dropped a world
};
