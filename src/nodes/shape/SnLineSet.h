#pragma once
// SnLineSet: the X3D LineSet node: polylines of consecutive Coordinate points, vertexCount points
// each, coloured per vertex by a Color node.

#include "nodes/shape/SnLineGeometry.h"
#include "scenegraph/SnMFNumber.h"

class SnLineSet : public SnLineGeometry {
    SN_NODE_DECLARE(SnLineSet);

public:
    SnLineSet();

    // Counts below 2 or beyond the points are warned about and skipped. Answers 1 when built, 0
    // without usable coordinates or counts.
    int BuildShell(GTraversal& t) override;

    SnMFInt32 vertexCount;

protected:
    int OnColorChanged() override;
};
