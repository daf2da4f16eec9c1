#pragma once
// GTraversal: the base of every walk over the scene (drawing, bounding boxes, picking, path
// search, writing, loading, scene registration).

#include <cstdint>

#include "base/TypeInfo.h"

class GNode;
class GPathElement;
class GPlayer;
class GReporter;

class GTraversal : public RTRoot {
    RT_DECLARE_TYPE(GTraversal);

public:
    GTraversal() = default;
    ~GTraversal() override = default;

    // Visits one node through the node's Do for this traversal's class.
    virtual int Do(GNode* node);
    // Sets up the traversal's state before the walk; called once.
    virtual void InitializeAttributes();

    // The player's reporter when a player is set, else the current one.
    GReporter* getReporter() const;

    GPlayer* player = nullptr;             // the player that runs the walk
    int32_t nodeDepth = 0;                 // raised by SnNode::Traverse around each visit
    int32_t level = 0;                     // attribute level
    int32_t levelLimit = 128;              // how deep walks over all node fields may go
    GPathElement* currentPath = nullptr;   // innermost level of the path, kept by path walks
    bool attributesInitialised = false;
};
