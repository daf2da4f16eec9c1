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
