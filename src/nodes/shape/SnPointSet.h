#pragma once
// SnPointSet: the PointSet node: the points of a Coordinate node, optionally coloured. Points
// are copied into their shell; every field change but a patch of the property nodes' values
// rebuilds it.

#include "nodes/shape/SnLineGeometry.h"

class SnPointSet : public SnLineGeometry {
    SN_NODE_DECLARE(SnPointSet);

public:
    SnPointSet();

    // A point shell of a copy of the points, coloured when there is a colour for each. Answers 1
    // when built, 0 without usable coordinates.
    int BuildShell(GTraversal& t) override;
    using SnLineGeometry::Do;
    // The render road for points: unlit, never culled by face.
    int Do(GglRenderTraversal& t) override;
    // A point set is never hit: 0.
    int Do(GRaySelectTraversal& t) override;
    // Any field change rebuilds the points: a new Color or Coordinate node is not patched in.
    int OnFieldChanged(SnField* field) override;

protected:
    int OnColorChanged() override;
};
