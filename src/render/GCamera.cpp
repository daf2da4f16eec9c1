/*
 * Derives view and projection matrices from an eye, a target, an up vector and a view volume, and
 * uses them to project points, cast rays and convert coordinates. The setters change the fields
 * and call OnChanged, which marks the matrices and their products stale; World2p and P2World
 * rebuild them on the next use. Code that writes those fields directly has to call OnChanged too,
 * or the old matrices stay in use. GViewInfo holds copies, which follow the camera only when its
 * Update runs again.
 */
#include "render/GCamera.h"

#include <algorithm>
#include <cmath>

float GCamera::znearFactor = 0.001f;
float GCamera::panMax = 0.785398185f;

namespace {

// The largest side of a box.
float BoxLargestExtent(const BBox3<float>& box)
{
    const Point3<float> e = box.max - box.min;
    return std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
}

// a / b, or fallback when b is 0 (a collapsed view keeps the camera finite).
double CameraRatio(double a, double b, double fallback)
{
    const double r = b != 0 ? a / b : fallback;
    // A tiny nonzero b can still overflow and a NaN operand gives NaN; both end in the fallback.
    return std::isfinite(r) ? r : fallback;
}

}  // namespace

// The planar volume (-1, 1, -1, 1): eye at (0, 0, 2) looking at the origin, nothing changed yet.
GCamera::GCamera()
{
    SetByVolume(-1, 1, -1, 1, false, false, false, FIT);
    // SetByVolume has just switched useCenter and autoZRange on and counted a change, so the
    // starting state is set after it.
    useCenter = false;
    worldUp = up = Point3<float>(0, 1, 0);
    worldCenter = Point3<float>(0, 0, 0);
    worldBox = BBox3<float>(Point3<float>(-1, -1, -1), Point3<float>(1, 1, 1));
    changeCount = 0;
    zRangePending = autoZRange = false;
    matricesValid = worldToProjectionValid = projectionToWorldValid = 0;
}

float GCamera::SetZNearFactor(int depthBits)
{
    // Only the shared factor changes here. A camera picks it up when a setter next computes zNear:
    // with zFar 8 and 24 bits, zNear becomes 0.0008.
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
    effectiveWidth = width;
    effectiveHeight = height;
    switch (aspectMode) {
    case FITX:
        effectiveHeight = CameraRatio(width, aspect, width);
        break;
    case FITY:
        effectiveWidth = height * aspect;
        break;
    case STRETCH:
        break;
    default:
        // FIT only enlarges the requested view, so nothing in it is cut off. A 2 by 2 view becomes
        // 4 by 2 at aspect 2, and 2 by 4 at aspect 0.5.
        if (aspect > CameraRatio(width, height, aspect))
            effectiveWidth = height * aspect;
        else
            effectiveHeight = CameraRatio(width, aspect, width);
        break;
    }

    if (useProjectionMatrix) {
        projectionMatrix = customProjection;
    } else {
        projectionMatrix.SetIdentity();
        auto& m = projectionMatrix.m;
        // A collapsed view or depth range gives zero scales rather than infinities.
        const double w = effectiveWidth, h = effectiveHeight;
        const double n = zNear, f = zFar;
        if (perspective) {
            // The view size is measured at the target's distance, so a point there half a view
            // height above the axis lands on y = 1. The x scale is negative because view space x
            // runs to the left.
            const double d = (position - target).Length();
            m[0][0] = float(CameraRatio(-2 * d, w, 0));
            m[1][1] = float(CameraRatio(2 * d, h, 0));
            // With the view depth copied into w by the 1 below, depth maps to 0 at zNear and 1 at
            // zFar. For n = 1 and f = 5 the terms are 1.25 and -1.25, and depth 5 gives (6.25 -
            // 1.25) / 5 = 1.
            m[2][2] = float(CameraRatio(f, f - n, 1));
            m[2][3] = 1;
            m[3][2] = float(CameraRatio(-f * n, f - n, 0));
            m[3][3] = 0;
        } else {
            m[0][0] = float(CameraRatio(-2, w, 0));
            m[1][1] = float(CameraRatio(2, h, 0));
            m[2][2] = float(CameraRatio(1, f - n, 1));
            m[3][2] = float(CameraRatio(n, f - n, 0));
        }
        projectionMatrix.kind = MK_GENERAL;
    }
    viewMatrix = ViewMatrix(target, position, up, false);
    matricesValid = 1;
    // This method can also be called directly, so products built from the previous matrices must
    // be dropped here.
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

void GCamera::UpdateProducts()
{
    // The order matters: rebuilding the matrices clears both product flags, and the inverse is
    // taken from the product computed just before it.
    if (!matricesValid)
        UpdateViewProjectionMatrix();
    if (!worldToProjectionValid) {
        worldToProjection = viewMatrix * projectionMatrix;
        worldToProjectionValid = 1;
    }
    if (!projectionToWorldValid) {
        projectionToWorld.SetToInverse(worldToProjection);
        projectionToWorldValid = 1;
    }
}

const Matrix& GCamera::World2p()
{
    UpdateProducts();
    return worldToProjection;
}

const Matrix& GCamera::P2World()
{
    UpdateProducts();
    return projectionToWorld;
}

void GCamera::Project(const Point3<float>& world, Point3<float>& out)
{
    out = World2p() * world;
}

int GCamera::UnProject(const Point3<float>& ndc, Point3<float>& out)
{
    out = P2World() * ndc;
    return 1;
}

void GCamera::ComputeWorldRay(float x, float y, Point3<float>& start, Point3<float>& end,
                              float zStart, float zEnd)
{
    // Maps window fractions to the range -1..1: x = 0.25 becomes -0.5.
    Point3<float> p(2 * x - 1, 2 * y - 1, zStart);
    if (useProjectionMatrix && projectionMatrixMirrored) {
        // Called for its side effect: viewMatrix and projectionMatrix are read directly below and
        // may be stale.
        UpdateProducts();
        Matrix inverse = ScaleMatrix(-1, 1, -1) * projectionMatrix;
        inverse.Invert();
        Matrix cameraToWorld;
        cameraToWorld.SetToInverse(viewMatrix);
        inverse *= cameraToWorld;
        // On this path the ray runs between depths -1 and 1, and zStart and zEnd play no part.
        p.z = -1;
        start = inverse * p;
        p.z = 1;
        end = inverse * p;
        return;
    }
    start = P2World() * p;
    p.z = zEnd;
    end = P2World() * p;
}

Matrix& GCamera::World2Pixel(Matrix& out) const
{
    out.SetIdentity();
    // Without pixelScale, -1..1 fills the window: at 800 pixels the scale and offset are both 400,
    // giving 0..800. With it, the scale is pixels per view unit, so an effective width of 4 gives
    // 200. The effective size is the one from the last matrix update; this const method does not
    // refresh it.
    out.m[0][0] = float(pixelScale ? pixelWidth / effectiveWidth : pixelWidth / 2);
    out.m[1][1] = float(pixelScale ? pixelHeight / effectiveHeight : pixelHeight / 2);
    out.m[3][0] = float(pixelWidth / 2);
    out.m[3][1] = float(pixelHeight / 2);
    out.kind = MK_GENERAL;
    return out;
}

void GCamera::SetByPoints(const Point3<float>& eye, const Point3<float>& lookAt,
                          const Point3<float>& upVector, double fovY, GAspectMode mode)
{
    aspectMode = mode;
    // Read before height is overwritten, so that the view keeps its proportions.
    const double ratio = CameraRatio(width, height, 1);
    position = eye;
    target = lookAt;
    up = upVector;
    const double d = (position - target).Length();
    // The height of the view at the target: a right angle at distance 10 gives 20.
    height = 2 * std::tan(fovY / 2) * d;
    width = ratio * height;
    center = target;
    useCenter = false;
    zFar = 5 * d;
    zNear = zFar * znearFactor;
    autoZRange = true;
    OnChanged();
}

void GCamera::SetByVolume(const Point3<float>& min, const Point3<float>& max, double fov,
                          double scale, ViewMode view, GAspectMode mode)
{
    aspectMode = mode;
    const float s = BoxLargestExtent(BBox3<float>(min, max));
    // The volume is a square on the largest side, so the box's proportions do not affect the fit.
    width = height = float(s * scale);
    target = center = (min + max) * 0.5f;
    useCenter = true;
    // The arc tangent, not the tangent: the fitting distance the browser has always used.
    const float d = float((height / 2) / std::atan(fov / 2));
    const Point3<float>& c = center;
    switch (view) {
    case FRONT:
        position = c + Point3<float>(0, 0, d);
        up = Point3<float>(0, 1, 0);
        break;
    case BACK:
        position = c - Point3<float>(0, 0, d);
        up = Point3<float>(0, 1, 0);
        break;
    case LEFT:
        position = c - Point3<float>(d, 0, 0);
        up = Point3<float>(0, 1, 0);
        break;
    case RIGHT:
        position = c + Point3<float>(d, 0, 0);
        up = Point3<float>(0, 1, 0);
        break;
    case TOP:
        position = c + Point3<float>(0, d, 0);
        // The view runs along the Y axis here, so +Y cannot serve as up.
        up = Point3<float>(0, 0, -1);
        break;
    case BOTTOM:
        position = c - Point3<float>(0, d, 0);
        up = Point3<float>(0, 0, 1);
        break;
    case CURRENT:
        // center is already the new one, so the direction kept is that from the new centre to the
        // old eye. The up vector stays as it was.
        position = c + (position - c).Normalized() * d;
        break;
    case FRONT_TOP_RIGHT:
        // An offset of d on each axis puts the eye about 1.73 d from the centre, farther than the
        // other views.
        position = c + Point3<float>(d, d, d);
        up = Point3<float>(0, 1, 0);
        break;
    default:
        break;
    }
    zFar = 5 * s * scale;
    zNear = zFar * znearFactor;
    autoZRange = true;
    OnChanged();
}

void GCamera::SetByVolume(double left, double right, double bottom, double top, bool ortho,
                          bool pixelViewportOn, bool pixelScaleOn, GAspectMode mode)
{
    width = right - left;
    height = top - bottom;
    pixelScale = pixelScaleOn;
    // The eye stands back by the longer side: a 4 by 2 volume puts it 4 from the target and the
    // far plane at 16.
    const double e = height > width ? height : width;
    target = Point3<float>(float((left + right) / 2), float((bottom + top) / 2), 0);
    position = Point3<float>(target.x, target.y, float(e));
    up = Point3<float>(0, 1, 0);
    center = target;
    useCenter = true;
    zFar = 4 * e;
    zNear = zFar * znearFactor;
    autoZRange = true;
    aspectMode = mode;
    pixelViewport = pixelViewportOn;
    orthographic = ortho;
    perspective = !ortho;
    OnChanged();
}

void GCamera::SetFovY(double fovY)
{
    const double ratio = CameraRatio(width, height, 1);
    height = 2 * std::tan(fovY / 2) * GetTargetDistance();
    width = ratio * height;
    OnChanged();
}

void GCamera::SetFocalDistance(float distance)
{
    if (distance == 0)
        return;
    // The angle depends on the target distance, so it has to be read before the target moves.
    const double angle = GetFovY();
    target = position + (target - position).Normalized() * distance;
    // An orthographic view keeps its size, which does not depend on the distance.
    if (perspective) {
        const double ratio = CameraRatio(width, height, 1);
        height = 2 * std::tan(angle / 2) * distance;
        width = ratio * height;
    }
    OnChanged();
}

int GCamera::SetZRange(const BBox3<float>& box)
{
    constexpr float kSmallestBox = 0.000009f;
    const float s = BoxLargestExtent(box);
    if (box.IsEmpty() || s <= kSmallestBox)
        return -1;
    // For a largest side of 10 the far plane is at 15 with the eye inside the box and at 30
    // outside.
    zFar = Inside(box, position) ? 1.5 * s : 3.0 * s;
    autoZRange = true;
    OnChanged();
    return 0;
}

void GCamera::Transform(const Matrix& m)
{
    // Taken before the move, because m may scale. If m doubles a distance of 5, moved is 10 and
    // the factor d / moved brings the target back to 5.
    const float d = GetTargetDistance();
    const Point3<float> eye = m * position;
    const Point3<float> look = m * target;
    center = m * center;
    up = RotateOnly(m, up).Normalize();
    const float moved = (look - eye).Length();
    position = eye;
    target = moved > 0 ? eye + (look - eye) * (d / moved) : look;
    OnChanged();
}

void GViewInfo::Update(GCamera& camera)
{
    // World2p has to come first: it refreshes viewMatrix, which the next line reads as it stands.
    worldToView.Set(camera.World2p());
    worldToCamera.Set(camera.viewMatrix);
}

int GViewInfo::World2View(const Point3<float>& in, Point3<float>& out) const
{
    out = worldToView.matrix * in;
    return 1;
}

int GViewInfo::View2World(const Point3<float>& in, Point3<float>& out) const
{
    out = worldToView.inverse * in;
    return 1;
}

int GViewInfo::World2Cam(const Point3<float>& in, Point3<float>& out) const
{
    out = worldToCamera.matrix * in;
    // View space has x to the left and y up; both are flipped for the result.
    out.x = -out.x;
    out.y = -out.y;
    return 1;
}

int GViewInfo::Cam2World(const Point3<float>& in, Point3<float>& out) const
{
    out = worldToCamera.inverse * in;
    return 1;
}

bool GCamera::Inside(const BBox3<float>& box, const Point3<float>& p)
{
    return !box.IsEmpty() && p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y &&
        p.y <= box.max.y && p.z >= box.min.z && p.z <= box.max.z;
}

void GCamera::EyeOffset(GDrawBuffer buffer, double& across, double& up) const
{
    // Buffers not named below keep zero. With the default eyeDistance of 0.06 the right and left
    // eyes stand at 0.03 and -0.03. The parameter up hides the camera's up vector here.
    across = up = 0;
    if (buffer == GDB_BACK_RIGHT) {
        across = 0.5 * eyeDistance;
        up = 0.5 * eyeVertDistance;
    } else if (buffer == GDB_BACK_LEFT) {
        across = -0.5 * eyeDistance;
        up = -0.5 * eyeVertDistance;
    } else if (buffer == GDB_FRONT) {
        across = eyeFactor * eyeDistance;
        up = eyeFactor * eyeVertDistance;
    }
}
