#pragma once
// The transformation attribute: the object-to-world matrix of the nodes below the pushing node,
// with lazily computed caches (inverse, and the physical camera's eye, view-volume corners and
// planes in object space) that stay valid for the element's lifetime. The OpenGL element also
// loads its matrix as the render state's world matrix when it becomes current.

#include <cstdint>

#include "base/Array.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"
#include "render/GStackableAttribute.h"

class GGeometryTraversal;

class GMatrixStack : public GAttributePool<GMatrixStack, GAttributeKind<GMatrixStack>> {
    RT_DECLARE_TYPE(GMatrixStack);

public:
    enum CacheBits : uint32_t {
        INVERSE_VALID = 0x1,
        EYE_VALID = 0x2,
        CORNERS_VALID = 0x4,
        PLANES_VALID = 0x10,
        ALL_CACHES = 0x1f,
    };

    GMatrixStack();
    // Becomes the geometry traversal's current matrix element (also when re-applied on unwind).
    void Set(GTraversal& t) override;
    void Reset() { cacheFlags &= ~uint32_t(ALL_CACHES); }

    // The current matrix element of t, or null when t has none.
    static GMatrixStack* Current(GTraversal& t);
    // Pushes local x current (local applied first) at the current level; the geometry traversal's
    // current matrix element follows. Null when t has no matrix element.
    static GMatrixStack* Push(GTraversal& t, const Matrix& local);
    // Pushes the identity itself, not under the current matrix: a scene of its own (a texture's,
    // a layer's, an overlay's) starts from its own origin.
    static GMatrixStack* PushIdentity(GTraversal& t);
    // Sends the current matrix again, after a camera change loaded the view alone.
    static void Reload(GTraversal& t);

    const Matrix& GetInverse();
    const Point3<float>& GetLocalEye(const GGeometryTraversal& t);
    const PointArray& GetLocalCorners(const GGeometryTraversal& t);
    const Array<Plane3<float>>& GetLocalPlanes(const GGeometryTraversal& t);

    Matrix transformation;
    Matrix inverse;
    uint32_t cacheFlags = 0;
    Point3<float> localEye;
    PointArray localCorners;
    Array<Plane3<float>> localPlanes;
};

class GglMatrixStack : public GAttributePool<GglMatrixStack, GMatrixStack> {
    RT_DECLARE_TYPE(GglMatrixStack);

public:
    // Loads the transformation as the render state's world matrix.
    void Set(GTraversal& t) override;
};
