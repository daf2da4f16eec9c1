#pragma once
// SnPrimitiveGeometry: what Box, Cone, Cylinder and Sphere share. Each describes a solid centred
// at its local origin by a few dimensions, so its box is analytic (no shell is built for it) and
// its shell comes from one tessellator of the geometry kernel, expanded into a plain shell ready
// for drawing. Not a node type of its own: the type records name SnGeometryNode as the base.

#include "nodes/shape/SnGeometryNode.h"

class GShellI;
class SnFieldRegistration;

class SnPrimitiveGeometry : public SnGeometryNode {
public:
    using SnGeometryNode::Do;
    // The render road with face culling from solid (always counter-clockwise).
    int Do(GglRenderTraversal& t) override;
    // Adds the local box to the walk's current box element and its world box; answers 1.
    int Do(GBBoxTraversal& t) override;
    bool getBBox(BBox3<float>& box) override;  // the local box; true
    bool isSolid() const override { return solid.getValue(); }
    bool isConvex() const override { return true; }
    // Tessellates with the walk's tessellation count and installs the expanded shell; answers 1.
    // A solid turned inside out by a negative dimension (an empty local box) gets no shell and
    // answers 0.
    int BuildShell(GTraversal& t) override;

    // The box of the solid in its local frame.
    virtual BBox3<float> localBox() const = 0;

protected:
    // Enters solid, useTransparentQuality and metadata after the class's own fields and marks the
    // node built in.
    void registerBaseFields(SnFieldRegistration& r);
    // The box of a solid of revolution about the y axis (cone, cylinder), whatever the signs.
    static BBox3<float> uprightBox(float radius, float height);
    // A new indexed shell of the solid with the given tessellation count.
    virtual GShellI* tessellate(int count) const = 0;
};
