#pragma once
// GCamera: the camera with its eye, target, up vector and view volume, from which it derives a
// view and a projection matrix, projects and unprojects points and casts world rays. The fitting
// operations are in GCamera.cpp, the motions navigation applies in GCameraMotions.cpp.
// GViewInfo: the player's per-frame conversions between world, camera and view coordinates.

#include <cmath>
#include <cstdint>

#include "base/math/BBox3.h"
#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "render/D3DCompat.h"

// How the requested view volume is fitted to the window's aspect ratio.
enum GAspectMode : int32_t { FIT = 0, FITX = 1, FITY = 2, STRETCH = 3 };

// Standard directions for fitting a camera to a box. The name "FIT" of CURRENT is only in the
// player's name table: the enumerator would clash with the aspect mode FIT.
enum ViewMode : int32_t {
    FRONT = 1,
    BACK = 2,
    LEFT = 3,
    RIGHT = 4,
    TOP = 5,
    BOTTOM = 6,
    CURRENT = 7,  // the current direction kept
    FRONT_TOP_RIGHT = 8,
    ISO = 8,
};

class GCamera {
public:
    GCamera();
    virtual ~GCamera() = default;
    GCamera(const GCamera&) = default;
    GCamera& operator=(const GCamera&) = default;

    virtual void OnChanged();

    // How far the eye that draws into `buffer` stands beside (`across`) and above (`up`) the
    // centre eye: half the eye distances for the left and right buffers, the eye factor's share
    // for the front buffer, none for the back buffer.
    void EyeOffset(GDrawBuffer buffer, double& across, double& up) const;

    // Recomputes the effective view size, the projection and the view matrix; answers 1. Virtual
    // so that the render state, which sits below the viewing code, reaches it through the vtable.
    virtual int UpdateViewProjectionMatrix();
    // The vertical field of view: 2 atan2(height / 2, target distance). Inline: the render
    // library reads it without linking the viewing library.
    double GetFovY() const
    {
        return 2 * std::atan2(0.5 * height, double((position - target).Length()));
    }

    // --- Matrices and projections (stale caches are rebuilt first) ---
    const Matrix& World2p();
    const Matrix& P2World();
    // World point to normalised device coordinates (z 0 at the near plane, 1 at the far one).
    void Project(const Point3<float>& world, Point3<float>& out);
    int UnProject(const Point3<float>& ndc, Point3<float>& out);
    // The world points at depths zStart and zEnd under the window point (x, y), both 0..1 from
    // the left and bottom edges.
    void ComputeWorldRay(float x, float y, Point3<float>& start, Point3<float>& end, float zStart,
                         float zEnd);
    // Normalised device coordinates to window pixels (y up).
    Matrix& World2Pixel(Matrix& out) const;

    // --- Setting the camera ---
    void SetByPoints(const Point3<float>& eye, const Point3<float>& lookAt,
                     const Point3<float>& upVector, double fovY, GAspectMode mode);
    // Fits the camera to a box seen from a standard direction; fov is the vertical angle and
    // scale the margin around the box.
    void SetByVolume(const Point3<float>& min, const Point3<float>& max, double fov, double scale,
                     ViewMode view, GAspectMode mode);
    // A planar view volume, perspective or orthographic.
    void SetByVolume(double left, double right, double bottom, double top, bool ortho,
                     bool pixelViewportOn, bool pixelScaleOn, GAspectMode mode);
    void SetFovY(double fovY);
    // Moves the target to the distance keeping the field of view; 0 does nothing.
    void SetFocalDistance(float distance);
    // The far plane from the box: -1 for a box too small to measure, else 0.
    int SetZRange(const BBox3<float>& box);
    // Carries the camera by m, keeping its target distance.
    void Transform(const Matrix& m);
    float GetTargetDistance() const { return (position - target).Length(); }

    // --- Motions (GCameraMotions.cpp). A nonzero flag keeps the world's horizon. ---
    void Orbit(double ax, double ay, int flag);
    void OrbitX(double angle, int flag);
    void OrbitY(double angle, int flag);
    void OrbitCenter(double a, double b, double c, const Point3<float>& centre, int flag, bool);
    void OrbitCenter(const Point3<float>& axis, double angle, const Point3<float>& centre);
    void Pan(double ax, double ay, int flag);
    void PanY(double angle, int flag);
    // Yaw and pitch about the eye with the pitch held within panMax of the horizon.
    void PanMax(double ax, double ay, int flag);
    void Turn(const Point3<float>& axis, double angle);
    void Roll(double angle);
    void Dolly(double dx, double dy, double dz, int flag);
    void DollyX(double d, int flag);
    void DollyY(double d, int flag);
    void DollyZ(double d, int flag);
    // Moves away from (d > 0) or toward the point, stopping on it.
    void DollyR(double d, const Point3<float>& point);
    void Zoom(double factor);
    GCamera& operator+=(const Point3<float>& offset);
    void CheckUpVector();
    void SetTargetDirection(const Point3<float>& direction);
    void SetTargetDistance(const BBox3<float>& box);
    void GetBalanced(Point3<float>* out) const;
    void GetStraightened(Point3<float>* upOut, Point3<float>* targetOut) const;
    void Straighten();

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
    static float panMax;

    // Whether p lies in the box, bounds included; never in an empty box.
    static bool Inside(const BBox3<float>& box, const Point3<float>& p);

private:
    void UpdateProducts();
    // The motions' reference up: the world's when the horizon is kept, the camera's own else.
    const Point3<float>& ReferenceUp(int flag) const { return flag ? worldUp : up; }
    // A vector rescaled to a length; a zero vector stays zero.
    static Point3<float> RescaledTo(Point3<float> v, float length)
    {
        return v.Normalize() * length;
    }
};

// A matrix with its inverse.
struct MatrixAndInverse {
    Matrix matrix;
    Matrix inverse;
    uint8_t flags = 0;
    void Set(const Matrix& m)
    {
        matrix = m;
        inverse.SetToInverse(m);
    }
};

class GViewInfo {
public:
    // Takes both pairs from the camera's current matrices.
    void Update(GCamera& camera);
    int World2View(const Point3<float>& in, Point3<float>& out) const;
    int View2World(const Point3<float>& in, Point3<float>& out) const;
    // Camera space with x to the right and y down.
    int World2Cam(const Point3<float>& in, Point3<float>& out) const;
    int Cam2World(const Point3<float>& in, Point3<float>& out) const;

    BBox3<float> box;
    MatrixAndInverse worldToView;
    MatrixAndInverse worldToCamera;
};
