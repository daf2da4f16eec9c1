#pragma once
// SnPart: the browser's own node "Part": an Anchor that can be hidden (visible), faded
// (transparency from 0 invisible to 1 opaque; negative leaves the subtree alone) and given one
// appearance for every Shape of its subtree. Base of Assembly.

#include "nodes/grouping/SnAnchor.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class SnPart : public SnAnchor {
    SN_NODE_DECLARE(SnPart);

public:
    SnPart();

    using SnAnchor::Do;
    // Hidden: -4 and nothing visited, unless the walk visits all.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Hidden: -4. Otherwise the Anchor's render with the transparency and appearance applied;
    // the render state's global alpha, blending and depth writes are put back afterwards.
    int Do(GglRenderTraversal& t) override;

    SnSFBool visible;        // TRUE
    SnSFString name;         // a label only
    SnSFFloat transparency;  // -1
    SnSFNode appearance;

protected:
    // The table of Part (transparency before appearance) or of Assembly.
    void registerFields(SnFieldRegistration& r, bool appearanceFirst);
};

// SnAssembly: the browser's own node "Assembly": a Part under another name, its appearance
// written before its transparency.
class SnAssembly : public SnPart {
    SN_NODE_DECLARE(SnAssembly);

public:
    SnAssembly();
};
