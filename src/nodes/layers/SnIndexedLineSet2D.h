#pragma once
// SnIndexedLineSet2D: the node "IndexedLineSet2D": flat polylines through Coordinate2D points,
// given by runs of coordIndex, with colours per vertex or per polyline, drawn in the current
// line style whatever Material2D's filled says. Indices past the points are skipped. The shell
// holds copies of the points and colours, so a change inside either node builds it again.

#include "nodes/layers/SnIndexedGeometry2D.h"

class SnIndexedLineSet2D : public SnIndexedGeometry2D {
    SN_NODE_DECLARE(SnIndexedLineSet2D);

public:
    SnIndexedLineSet2D();

    // 1 with a shell built, 0 without a usable coord node.
    int BuildShell(GTraversal& t) override;
    using SnIndexedGeometry2D::Do;
    // -1 without a shell, 0 for an invisible material, else as line geometry is drawn.
    int Do(GglRenderTraversal& t) override;
};
