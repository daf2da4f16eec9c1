#pragma once
// The texture transforms built from center, rotation, scale and translation: TextureTransform
// (2D, the VRML97 node) and TextureTransform3D. A texture coordinate v becomes
// v x T(center + translation) x R x S x T(-center); steps whose fields hold their defaults are
// skipped. The matrix is rebuilt on first use after a change.

#include "nodes/texture/SnTextureTransformNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

class SnBuiltTextureTransform : public SnSingleTextureTransform {
public:
    Matrix* GetTransform() override;
    int OnChanged() override;  // the cached matrix is built again on its next use

    // Builds the matrix from the fields.
    virtual void get(Matrix& m) const = 0;

protected:
    Matrix cachedMatrix;
    bool matrixValid = false;
};

class SnTextureTransform : public SnBuiltTextureTransform {
    SN_NODE_DECLARE(SnTextureTransform);

public:
    SnTextureTransform();
    void get(Matrix& m) const override;
    // Marks the fields that hold their defaults (exact comparison).
    int checkForDefaultValues(int flags) override;

    SnSFVec2f center;
    SnSFFloat rotation;
    SnSFVec2f scale;
    SnSFVec2f translation;
};

class SnTextureTransform3D : public SnBuiltTextureTransform {
    SN_NODE_DECLARE(SnTextureTransform3D);

public:
    SnTextureTransform3D();
    void get(Matrix& m) const override;
    // Marks center, scale and translation when they hold their defaults; rotation is not tested.
    int checkForDefaultValues(int flags) override;

    SnSFVec3f center;
    SnSFRotation rotation;
    SnSFVec3f scale;
    SnSFVec3f translation;
};
