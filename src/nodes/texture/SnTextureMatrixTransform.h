#pragma once
// The texture transforms given as a whole matrix: TextureMatrixTransform and its X3D form
// TextureTransformMatrix3D (the same node; only its "metadata" is written in VRML97 output too).

#include "nodes/texture/SnTextureTransformNode.h"
#include "scenegraph/SnSFMatrix.h"

class SnGivenMatrixTextureTransform : public SnSingleTextureTransform {
public:
    Matrix* GetTransform() override { return &matrix.editValue(); }
    // Copies the matrix with its kind.
    bool getMatrix(Matrix& m) override;
    using SnSingleTextureTransform::Do;
    // Drawn in place, the node loads its matrix as Apply does.
    int Do(GglRenderTraversal& t) override { return Apply(t); }

    SnSFMatrix matrix;

protected:
    void registerFields(SnFieldRegistration& registration, bool x3dOnlyMetadata);
};

class SnTextureMatrixTransform : public SnGivenMatrixTextureTransform {
    SN_NODE_DECLARE(SnTextureMatrixTransform);

public:
    SnTextureMatrixTransform();
};

class SnTextureTransformMatrix3D : public SnGivenMatrixTextureTransform {
    SN_NODE_DECLARE(SnTextureTransformMatrix3D);

public:
    SnTextureTransformMatrix3D();
};
