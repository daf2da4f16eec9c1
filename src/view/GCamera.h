#pragma once
// GCamera: the camera with its eye, target, up vector and view volume, from which it derives a
// view and a projection matrix. This is the part the render state and the traversals read; the
// fitting operations and motions grow here with the viewing code.

#include <cmath>
#include <cstdint>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"

// How the requested view volume is fitted to the window's aspect ratio.
enum GAspectMode : int32_t { FIT = 0, FITX = 1, FITY = 2, STRETCH = 3 };

class GCamera {
public:
    GCamera();
    virtual ~GCamera() = default;
    GCamera(const GCamera&) = default;
    GCamera& operator=(const GCamera&) = default;

    virtual void OnChanged();

    // Recomputes the effective view size, the projection and the view matrix; answers 1. Virtual
    // so that the render state, which sits below the viewing code, reaches it through the vtable.
    virtual int UpdateViewProjectionMatrix();
    // The vertical field of view: 2 atan2(height / 2, target distance). Inline: the render
    // library reads it without linking the viewing library.
    double GetFovY() const
    {
        return 2 * std::atan2(0.5 * height, double((position - target).Length()));
    }

    // The world's box and its centre become the reference of fitting and examining; the world up
    // vector is reset. Neither counts as a change of the camera.
    void SetWorldReference(const BBox3<float>& box);
    // The world up vector becomes (0, 1, 0), whatever the camera's up vector is.
    void ComputeWorldUpFromUp();

    Point3<float> position {0, 0, 2};
    Point3<float> target {0, 0, 0};
    Point3<float> up {0, 1, 0};
    Point3<float> center {0, 0, 0};
    bool useCenter = false;
    double width = 2, height = 2;
    double eyeDistance = 0.06;
    double eyeVertDistance = 0;
    double eyeFactor = 0;
    GAspectMode aspectMode = FIT;
    bool perspective = true;
    bool orthographic = false;
    bool pixelViewport = false;
    bool pixelScale = false;
    double zNear = 8 * 0.001, zFar = 8;
    float projectionCenter[2] = {0, 0};
    Point3<float> worldUp {0, 1, 0};
    Point3<float> worldCenter {0, 0, 0};
    BBox3<float> worldBox {Point3<float>(-1, -1, -1), Point3<float>(1, 1, 1)};
    Matrix viewMatrix;
    Matrix projectionMatrix;
    int32_t matricesValid = 0;
    bool useProjectionMatrix = false;
    bool projectionMatrixMirrored = false;
    Matrix customProjection;
    int32_t worldToProjectionValid = 0, projectionToWorldValid = 0;
    Matrix worldToProjection;
    Matrix projectionToWorld;
    int32_t changeCount = 0;
    bool zRangePending = false;
    bool autoZRange = false;
    double aspect = 1;
    double pixelWidth = 1, pixelHeight = 1;
    double effectiveWidth = 1, effectiveHeight = 1;

    // The near plane as a fraction of the far plane, from the depth buffer's precision; answers
    // the new factor.
    static float SetZNearFactor(int depthBits);

    static float znearFactor;
};
