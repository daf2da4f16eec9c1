#pragma once
// SnViewportNode and SnViewport: the X3D node "Viewport". As a child it groups like a Group; as
// the viewport of a Layer its clipBoundary (left, right, bottom, top as fractions of the parent
// rectangle) gives the rectangle the layer draws into.

#include "nodes/grouping/SnGroup.h"
#include "render/GRenderTypes.h"
#include "scenegraph/SnMFNumber.h"

class SnViewportNode : public SnGroup {
    SN_NODE_DECLARE_ABSTRACT(SnViewportNode);

public:
    // The rectangle within parent that the node gives a layer.
    virtual GRectInt ClipRect(const GRectInt& parent) const { return parent; }
};

class SnViewport : public SnViewportNode {
    SN_NODE_DECLARE(SnViewport);

public:
    SnViewport();

    // The clipBoundary's part of parent; fewer than four values, or bounds out of order, give
    // the whole parent.
    GRectInt ClipRect(const GRectInt& parent) const override;

    SnMFFloat clipBoundary;
};
