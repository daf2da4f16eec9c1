/*
 * Keeps the object-to-world matrix for each level of a walk and derives object-space culling data
 * from it. Push multiplies a local matrix onto the current one in a new element, and Set points
 * the geometry traversal at whichever element is current. The getters compute on first use and
 * mark the result in cacheFlags, so whoever changes the matrix or the camera must clear the
 * matching bits.
 */
#include "render/GMatrixStack.h"

#include "render/GGeometryTraversal.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

RT_IMPLEMENT_TYPE(GMatrixStack, GStackableAttribute)
RT_IMPLEMENT_TYPE(GglMatrixStack, GMatrixStack)

GMatrixStack::GMatrixStack()
{
    transformation.kind = MK_GENERAL;
    inverse.kind = MK_GENERAL;
}

void GMatrixStack::Set(GTraversal& t)
{
    // Only geometry traversals have a currentMatrix field, so the type test must come before the
    // cast.
    if (t.IsA(GGeometryTraversal::info))
        static_cast<GGeometryTraversal&>(t).currentMatrix = this;
}

GMatrixStack* GMatrixStack::Current(GTraversal& t)
{
    return static_cast<GMatrixStack*>(t.GetAttribute(attrId));
}

GMatrixStack* GMatrixStack::Push(GTraversal& t, const Matrix& local)
{
    GMatrixStack* current = Current(t);
    if (!current)
        return nullptr;
    auto* e = static_cast<GMatrixStack*>(current->NewInstance());
    Multiply(local, current->transformation, e->transformation);
    return t.Push(e) ? e : nullptr;
}

GMatrixStack* GMatrixStack::PushIdentity(GTraversal& t)
{
    GMatrixStack* e = Push(t, Matrix());
    if (e) {
        // Push has already multiplied by the current matrix and may have made that product
        // current. The matrix is therefore overwritten, its caches dropped, and Set called again
        // to send the identity.
        e->transformation = Matrix();
        e->Reset();
        e->Set(t);
    }
    return e;
}

void GMatrixStack::Reload(GTraversal& t)
{
    if (GMatrixStack* current = Current(t))
        current->Set(t);
}

const Matrix& GMatrixStack::GetInverse()
{
    if (!(cacheFlags & INVERSE_VALID)) {
        inverse.SetToInverse(transformation);
        cacheFlags |= INVERSE_VALID;
    }
    return inverse;
}

const Point3<float>& GMatrixStack::GetLocalEye(const GGeometryTraversal& t)
{
    if (!(cacheFlags & EYE_VALID)) {
        localEye = GetInverse() * t.eye;
        cacheFlags |= EYE_VALID;
    }
    return localEye;
}

const PointArray& GMatrixStack::GetLocalCorners(const GGeometryTraversal& t)
{
    if (!(cacheFlags & CORNERS_VALID)) {
        const Matrix& inv = GetInverse();
        localCorners.Resize(t.corners.getLength());
        for (int i = 0; i < t.corners.getLength(); ++i)
            localCorners[i] = inv * t.corners[i];
        cacheFlags |= CORNERS_VALID;
    }
    return localCorners;
}

// A world plane n.x + d = 0 seen from object space, where x_world = x_object * M: the normal
// becomes M n (columns of the upper 3x3 dotted with n) and the offset gains the translation row.
const Array<Plane3<float>>& GMatrixStack::GetLocalPlanes(const GGeometryTraversal& t)
{
    if (!(cacheFlags & PLANES_VALID)) {
        // Planes need the matrix itself, not its inverse. Under a translation of (10,0,0) the
        // world plane x - 12 = 0 gets the offset 10 - 12 = -2, so object x = 2 lies on it.
        const auto& m = transformation.m;
        localPlanes.Resize(t.planes.getLength());
        for (int i = 0; i < t.planes.getLength(); ++i) {
            const Plane3<float>& p = t.planes[i];
            Point3<float> n(m[0][0] * p.a + m[0][1] * p.b + m[0][2] * p.c,
                            m[1][0] * p.a + m[1][1] * p.b + m[1][2] * p.c,
                            m[2][0] * p.a + m[2][1] * p.b + m[2][2] * p.c);
            float d = m[3][0] * p.a + m[3][1] * p.b + m[3][2] * p.c + p.d;
            float len = n.Length();
            // Scaling stretches the normal, so dividing both parts restores object-space
            // distances: a scale of 2 turns x - 12 into 2x - 12, then x - 6. A zero normal is left
            // undivided.
            if (len != 0) {
                n /= len;
                d /= len;
            }
            localPlanes[i] = Plane3<float>(n.x, n.y, n.z, d);
        }
        cacheFlags |= PLANES_VALID;
    }
    return localPlanes;
}

void GglMatrixStack::Set(GTraversal& t)
{
    GMatrixStack::Set(t);
    if (!t.IsA(GglRenderTraversal::info))
        return;
    if (GglRenderState* rs = static_cast<GglRenderTraversal&>(t).renderState)
        rs->SetWorldMatrix(transformation);
}
