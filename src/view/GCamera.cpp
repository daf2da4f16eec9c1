/*
 * Keeps a camera's derived state in step with its eye, target and view volume. Code that writes
 * the fields directly calls OnChanged, which marks the matrices as outdated;
 * UpdateViewProjectionMatrix then rebuilds them from the current fields. The near plane factor is
 * static and so shared by all cameras.
 */
#include "view/GCamera.h"

#include <cmath>

float GCamera::znearFactor = 0.001f;

// The result of fitting the planar volume (-1, 1, -1, 1): eye at (0, 0, 2) looking at the origin.
GCamera::GCamera()
{
    // Uses the factor in force at construction; a later change of the factor does not reach this
    // camera's zNear.
    zNear = zFar * znearFactor;
}

float GCamera::SetZNearFactor(int depthBits)
{
    constexpr int kLowPrecisionBits = 16, kMediumPrecisionBits = 24;
    if (depthBits <= kLowPrecisionBits)
        znearFactor = 0.001f;
    else if (depthBits <= kMediumPrecisionBits)
        znearFactor = 0.0001f;
    else
        znearFactor = 0.00001f;
    return znearFactor;
}

void GCamera::OnChanged()
{
    ++changeCount;
    zRangePending = false;
    worldToProjectionValid = 0;
    projectionToWorldValid = 0;
    matricesValid = 0;
}

int GCamera::UpdateViewProjectionMatrix()
{
    // Starting from the requested size each time keeps repeated calls from widening the view
    // further.
    effectiveWidth = width;
    effectiveHeight = height;
    switch (aspectMode) {
    case FITX:
        effectiveHeight = width / aspect;
        break;
    case FITY:
        effectiveWidth = height * aspect;
        break;
    case STRETCH:
        break;
    default:
        // The view only ever grows, so the requested volume stays visible: 2 by 2 at aspect 1.5
        // becomes 3 by 2.
        if (aspect > width / height)
            effectiveWidth = height * aspect;
        else
            effectiveHeight = width / aspect;
        break;
    }

    if (useProjectionMatrix) {
        projectionMatrix = customProjection;
    } else {
        projectionMatrix.SetIdentity();
        auto& m = projectionMatrix.m;
        float w = float(effectiveWidth), h = float(effectiveHeight);
        float n = float(zNear), f = float(zFar);
        if (perspective) {
            // The size is measured at the target distance, hence the factor d. After the division
            // by w, depth n maps to 0 and depth f to 1.
            float d = (position - target).Length();
            m[0][0] = -2 * d / w;
            m[1][1] = 2 * d / h;
            m[2][2] = f / (f - n);
            m[2][3] = 1;
            m[3][2] = -f * n / (f - n);
            m[3][3] = 0;
        } else {
            m[0][0] = -2 / w;
            m[1][1] = 2 / h;
            m[2][2] = 1 / (f - n);
            m[3][2] = n / (f - n);
        }
        projectionMatrix.kind = MK_GENERAL;
    }
    viewMatrix = ViewMatrix(target, position, up, false);
    matricesValid = 1;
    worldToProjectionValid = 0;
    projectionToWorldValid = 0;
    return 1;
}

void GCamera::SetWorldReference(const BBox3<float>& box)
{
    ComputeWorldUpFromUp();
    worldBox = box;
    worldCenter = (box.min + box.max) * 0.5f;
}

void GCamera::ComputeWorldUpFromUp()
{
    worldUp = Point3<float>(0, 1, 0);
}
