#pragma once
// SnCone: the Cone node, axis +Y through the origin, apex at height/2. Its point test is the
// geometry base's (the shell's box).

#include "nodes/shape/SnPrimitiveGeometry.h"

class SnCone : public SnPrimitiveGeometry {
    SN_NODE_DECLARE(SnCone);

public:
    SnCone();

    BBox3<float> localBox() const override;  // from the absolute radius and height

    SnSFFloat bottomRadius;
    SnSFFloat height;
    SnSFBool side {true};
    SnSFBool bottom {true};

protected:
    GShellI* tessellate(int count) const override;
};
