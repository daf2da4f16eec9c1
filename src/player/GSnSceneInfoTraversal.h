#pragma once
// The walks the player runs over a world besides drawing it:
// - GSnSceneInfoTraversal fills a fresh registry (SnSceneInfo) with what the world holds: its
//   time-dependent nodes, media, scripts, sensors, Inlines, viewpoints and lights. Every
//   Switch choice and every node-valued field is entered, so that a TimeSensor in a hidden
//   choice or a node held by a Script is driven too.
// - GFindNodeLoopsTraversal lists the nodes met again inside their own subtree (marked
//   onReferenceLoop, listed once) and does not walk into them again.

#include "base/SnDict.h"
#include "player/SnSceneInfo.h"
#include "render/GPathTraversal.h"
#include "render/SnElement.h"

class SnMFNode;

class GSnSceneInfoTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GSnSceneInfoTraversal);

public:
    GSnSceneInfoTraversal();

    // Files the node, then walks on into it unless it is its own ancestor.
    int Do(GNode* node) override;
    // The anchor and inline elements, then the geometry traversal's attributes.
    void InitializeAttributes() override;

    SnSceneInfo sceneInfo;

private:
    SnDict fieldsEntered;
};

class GFindNodeLoopsTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GFindNodeLoopsTraversal);

public:
    GFindNodeLoopsTraversal();

    int Do(GNode* node) override;
    void InitializeAttributes() override;

    SnMFNode* loops = nullptr;  // where the loop nodes go; not owned

private:
    SnDict fieldsEntered;
};
