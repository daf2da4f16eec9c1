#pragma once
// SnCompositeTexture2D: the fields of the 2D composite texture. No file creates it by name and it
// draws nothing: it defines no texture and binds nothing.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"

class SnCompositeTexture2D : public SnTexture {
    SN_NODE_DECLARE(SnCompositeTexture2D);

public:
    SnCompositeTexture2D();

    bool IsCompositeTexture() override { return true; }
    void addChildren(SnField* nodes);
    void removeChildren(SnField* nodes);

    SnMFNode children;
    SnSFInt32 pixelWidth {-1};
    SnSFInt32 pixelHeight {-1};
    SnSFNode background;
    SnSFNode viewport;
};
