#pragma once
// The texture transformation attribute; the OpenGL element loads it as the texture matrix of its
// texture unit when it becomes current.

#include <cstdint>

#include "base/math/Matrix.h"
#include "render/GStackableAttribute.h"

class GTextureMatrixStack
    : public GAttributePool<GTextureMatrixStack, GAttributeKind<GTextureMatrixStack>> {
    RT_DECLARE_TYPE(GTextureMatrixStack);

public:
    GTextureMatrixStack() { matrix.kind = MK_GENERAL; }
    void Reset() { }

    static GTextureMatrixStack* Current(GTraversal& t);
    // Pushes local x current at the current level, or, when the current element was pushed at
    // this level already, combines local into it in place. Null when t has no such element.
    static GTextureMatrixStack* Push(GTraversal& t, const Matrix& local);

    Matrix matrix;
};

class GglTextureMatrixStack : public GAttributePool<GglTextureMatrixStack, GTextureMatrixStack> {
    RT_DECLARE_TYPE(GglTextureMatrixStack);

public:
    void Reset() { unit = 0; }
    // Loads the matrix as the render state's texture matrix of the element's unit.
    void Set(GTraversal& t) override;

    uint32_t unit = 0;
};
