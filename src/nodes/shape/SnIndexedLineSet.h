#pragma once
// SnIndexedLineSet: the IndexedLineSet node: polylines given as runs of indices into a
// Coordinate node, with optional colours per vertex or per polyline. The shell shares the
// Coordinate's points and the Color's colours.

#include "nodes/shape/SnLineGeometry.h"
#include "scenegraph/SnMFNumber.h"

class SnIndexedLineSet : public SnLineGeometry {
    SN_NODE_DECLARE(SnIndexedLineSet);

public:
    SnIndexedLineSet();

    // A polyline shell, indexed when colours need their own numbering. Answers 1 when built, 0
    // without usable coordinates or with fewer than 2 coordIndex entries.
    int BuildShell(GTraversal& t) override;

    // eventIn handlers: each sets its index field.
    void set_colorIndex(SnField* value);
    void set_coordIndex(SnField* value);

    SnMFInt32 colorIndex;
    SnSFBool colorPerVertex {true};
    SnMFInt32 coordIndex;

protected:
    int OnColorChanged() override;

private:
    int colorsRequired = 0;  // colours the shell reads per vertex
};
