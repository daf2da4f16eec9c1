#pragma once
// SnImageElevationGrid: an elevation grid whose heights (and optionally colours) come from the
// pixels of Image nodes. No node type name creates it; every field is exposed, and its type is an
// extension the X3D writer declares.

#include "nodes/shape/SnElevationGrid.h"

class SnImageElevationGrid : public SnElevationGrid {
    SN_NODE_DECLARE(SnImageElevationGrid);

public:
    SnImageElevationGrid();

    SnSFFloat heightScale;
    SnSFNode heightImage;
    SnSFNode colorImage;
    SnSFBool colorPerHeight;  // kept and written; nothing depends on it
};
