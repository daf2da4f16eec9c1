#pragma once
// The three triangle sets whose triangles come from an index list into the coordinates:
// IndexedTriangleSet (consecutive triples), IndexedTriangleStripSet and IndexedTriangleFanSet
// (strips and fans separated by negative values). All three have the same table.

#include "nodes/shape/SnTriangleGeometry.h"

class SnIndexedTriangleSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleSet);

public:
    SnIndexedTriangleSet();

protected:
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
};

class SnIndexedTriangleStripSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleStripSet);

public:
    SnIndexedTriangleStripSet();

protected:
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
    bool usesFaceNormals() const override { return true; }
    bool sparseTestsAnyShell() const override { return true; }
};

class SnIndexedTriangleFanSet : public SnIndexedTriangleGeometry {
    SN_NODE_DECLARE(SnIndexedTriangleFanSet);

public:
    SnIndexedTriangleFanSet();

protected:
    void formTriangles(int n, std::vector<GTriangle>& out, GReporter* reporter) const override;
    const Messages& messages() const override;
    bool usesFaceNormals() const override { return true; }
};
