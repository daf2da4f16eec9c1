#pragma once
// The three triangle sets whose triangles follow the order of the coordinates: TriangleSet
// (consecutive triples), TriangleStripSet (strips of stripCount points) and TriangleFanSet (fans
// of fanCount points).

#include "nodes/shape/SnTriangleGeometry.h"

class SnTriangleSet : public SnTriangleGeometry {
    SN_NODE_DECLARE(SnTriangleSet);

public:
    SnTriangleSet();

protected:
    bool hasFaceData(int n) const override;
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
};

class SnTriangleStripSet : public SnTriangleGeometry {
    SN_NODE_DECLARE(SnTriangleStripSet);

public:
    SnTriangleStripSet();

    SnMFInt32 stripCount;

protected:
    bool hasFaceData(int n) const override;
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
};

class SnTriangleFanSet : public SnTriangleGeometry {
    SN_NODE_DECLARE(SnTriangleFanSet);

public:
    SnTriangleFanSet();

    SnMFInt32 fanCount;

protected:
    bool hasFaceData(int n) const override;
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
};
