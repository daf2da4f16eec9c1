#pragma once
// GDisplayTreeTraversal: a walk for a tree view of a scene. In mode 1 it answers 1 for named
// nodes and opens groups; in mode 2 it opens groups and Anchors without a link and answers
// nothing else; in other modes every scene node answers 1 without being opened. Inline worlds
// and prototype declarations are never entered. Routes and objects that are not scene nodes
// get a label ("ROUTE A.x TO B.y", or their class name). Every Switch and LOD choice is visited.

#include "base/GString.h"
#include "base/SnDict.h"
#include "render/GGeometryTraversal.h"

class SnField;

class GDisplayTreeTraversal : public GGeometryTraversal {
    RT_DECLARE_TYPE(GDisplayTreeTraversal);

public:
    // With null, the traversal keeps an item dictionary of its own; else items is the caller's.
    explicit GDisplayTreeTraversal(SnDict* items = nullptr);
    ~GDisplayTreeTraversal() override;

    int Do(GNode* node) override;
    // A node-valued field's nodes in order (empty places skipped); the last answer, 0 for none.
    // Fields of other types answer 0.
    int Do(SnField& field);

    int displayMode = 0;
    SnDict* items;
    GString label;  // the label composed last

private:
    bool ownItems;
};
