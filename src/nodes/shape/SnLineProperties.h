#pragma once
// SnLineProperties: the LineProperties node: the line type and width that line geometry, an
// Appearance's lineProperties and a Material2D's outlines hand to the render state.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class GglRenderTraversal;

class SnLineProperties : public SnAttribute {
    SN_NODE_DECLARE(SnLineProperties);

public:
    SnLineProperties();

    // Sets the render state's line style: linetype with width 1 + linewidthScaleFactor when
    // applied is TRUE, plain lines of width 1 otherwise. Makes the node t's current line
    // properties, marks them applied and answers 0. The flag is not used.
    int Apply(GglRenderTraversal& t, bool lineStyleChanged);

    SnSFBool applied {true};
    SnSFInt32 linetype;
    SnSFFloat linewidthScaleFactor;
};
