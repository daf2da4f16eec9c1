#pragma once
// SnTextureTransformNode: the base of the nodes that move, rotate and scale texture coordinates.
// Each turns its fields into one matrix (row-vector convention) and, visited by a traversal,
// combines it into the traversal's texture matrix. Loading the matrix into the render state's
// texture units is added with the render state's texture-matrix identifiers.

#include <cstdint>

#include "base/math/Matrix.h"
#include "render/GNodeRoles.h"
#include "scenegraph/SnNodeMetadata.h"

class GglRenderTraversal;
class SnFieldRegistration;

class SnTextureTransformNode : public SnAttribute, public GTextureTransformRole {
    SN_NODE_DECLARE_ABSTRACT(SnTextureTransformNode);

public:
    SnTextureTransformNode();

    // The node's current matrix; null for a node that holds one transform per texture unit.
    virtual Matrix* GetTransform() = 0;
    // Loads the node's matrix as the render state's texture matrix; answers 1 (0 without one).
    int Apply(GglRenderTraversal& t) override = 0;
    // The same on top of base, the matrix a texture brought for itself.
    virtual int Apply(GglRenderTraversal& t, const Matrix& base) = 0;

protected:
    // "metadata" as the class declares it: X3D-only or not.
    void registerMetadata(SnFieldRegistration& registration, bool x3dOnly);
};

// The transforms with one matrix: visited by a traversal, the matrix is combined into the
// traversal's texture matrix.
class SnSingleTextureTransform : public SnTextureTransformNode {
public:
    using SnTextureTransformNode::Do;
    int Do(GTraversal& t) override;  // 0 when the traversal keeps no texture matrix
    // Loads the matrix under its identifier, taking a new one after a change.
    int Apply(GglRenderTraversal& t) override;
    // Loads matrix x base, always under a new identifier.
    int Apply(GglRenderTraversal& t, const Matrix& base) override;
    int OnChanged() override;

    // The identifier of the matrix last loaded; 0 before the first load.
    uint32_t getMatrixId() const { return matrixId; }

protected:
    bool matrixChanged = false;
    uint32_t matrixId = 0;
};
