#pragma once
// GObject: the root of renderable geometry objects. A scene node that adds a
// cached bounding box and a change state.

#include "base/math/BBox3.h"
#include "scenegraph/SnNode.h"

class GObject : public SnNode {
    SN_NODE_DECLARE(GObject);

public:
    GObject();

    virtual void SetChanged() { }
    virtual void UnSetChanged() { }
    virtual bool Changed() const { return false; }
    virtual BBox3<float>* GetBBox() { return &bbox; }

    BBox3<float> bbox;  // empty until computed
};
