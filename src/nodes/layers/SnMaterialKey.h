#pragma once
// SnMaterialKey: the MPEG-4 MaterialKey node: a colour key (keyColor with its thresholds, RGB or
// not, on or off) and a transparency for keyed pixels. Its fields are read, written, routed and
// coded like any node's; nothing draws with them, and no world file names the node.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"

class SnMaterialKey : public SnAttribute {
    SN_NODE_DECLARE(SnMaterialKey);

public:
    SnMaterialKey();

    SnSFBool isKeyed {true};
    SnSFBool isRGB {true};
    SnSFColor keyColor;
    SnSFFloat lowThreshold;
    SnSFFloat highThreshold;
    SnSFFloat transparency;
};
