/*
 * Turns a camera into world-space culling data and keeps the queue of layers drawn after the
 * scene. SetPhysicalCamera has BuildViewVolume fill eye, corners and planes, which IsOutside tests
 * directly and GMatrixStack converts to object space on demand. Those converted copies are cached
 * in matrix elements, so a change of camera or far distance must also clear the current element's
 * cache bits. The queued layer elements belong to the traversal: SortLayerElements orders a tail
 * of the queue and DeleteLayerElements frees one.
 */
#include "render/GGeometryTraversal.h"

#include <algorithm>
#include <cmath>

#include "render/GCamera.h"
#include "render/GLayerElement.h"
#include "render/GMatrixStack.h"
#include "render/GTextureMatrixStack.h"

RT_IMPLEMENT_TYPE(GGeometryTraversal, GTraversal)

namespace {

// Normalised, or unchanged when of length 0.
Point3<float> Unit(Point3<float> v)
{
    float len = v.Length();
    return len != 0 ? v / len : v;
}

// The offset makes the plane evaluate to 0 at p and to a signed distance elsewhere: normal (0,0,2)
// through (1,1,5) gives (0,0,1,-5), so a point at z = 6 scores 1, outside. A zero normal gives a
// plane that scores 0 everywhere and rejects nothing.
Plane3<float> PlaneThrough(const Point3<float>& normal, const Point3<float>& p)
{
    Point3<float> n = Unit(normal);
    return Plane3<float>(n.x, n.y, n.z, -n.Dot(p));
}

// A stereo eye stands beside the centre eye and looks along a shifted or slightly turned axis:
// the volume that culls its picture is the centre's, widened by twice the eye's offset and a
// small turn and begun behind the eye, so that it holds what either eye sees.
GCamera EyesVolume(const GCamera& c, double across, double up)
{
    constexpr double kTurn = 0.028;  // the toe-in of about 1.6 degrees per eye
    GCamera v = c;
    across = std::abs(across);
    up = std::abs(up);
    if (!c.perspective) {
        v.effectiveWidth += 4 * across;
        v.effectiveHeight += 4 * up;
        return v;
    }
    const Point3<float> toTarget = c.target - c.position;
    const double d = toTarget.Length();
    if (d == 0)
        return v;
    // Half-width per unit of depth. With width 10, distance 10 and an offset of 0.1 this is 0.5 +
    // 0.02 + 0.028 = 0.548.
    const double tanW = 0.5 * c.effectiveWidth / d + 2 * across / d + kTurn;
    const double tanH = 0.5 * c.effectiveHeight / d + 2 * up / d + kTurn;
    // Moving the apex back this far makes the volume at least twice the offset wide on each side
    // of the centre eye, so both eyes lie inside. In the example, 0.2 / 0.548 is about 0.365.
    const double back = 2 * std::max(across / tanW, up / tanH);
    v.position = c.position - toTarget * float(back / d);
    // The width is measured at the target, which is now d + back away: 2 * 0.548 * 10.365, about
    // 11.36.
    v.effectiveWidth = 2 * tanW * (d + back);
    v.effectiveHeight = 2 * tanH * (d + back);
    // Both distances count from the moved position, so adding the shift leaves the near and far
    // planes where they were.
    v.zNear = c.zNear + back;
    v.zFar = c.zFar + back;
    return v;
}

}  // namespace

GGeometryTraversal::~GGeometryTraversal()
{
    DeleteLayerElements(0);
}

void GGeometryTraversal::InitializeAttributes()
{
    GMatrixStack* m = GMatrixStack::NewElement();
    m->transformation.SetIdentity();
    Set(m);
    GTextureMatrixStack* tm = GTextureMatrixStack::NewElement();
    tm->matrix.SetIdentity();
    Set(tm);
    GTraversal::InitializeAttributes();
}

// Corners run right-top, right-bottom, left-bottom, left-top on the far plane; a parallel camera
// repeats them at the eye as 4 to 7. Planes are right, bottom, left, top, then far and near unless
// the camera is orthographic. The up vector is used at its given length, so it scales the height.
void GGeometryTraversal::BuildViewVolume(const GCamera& c, Point3<float>& E, PointArray& corners,
                                         Array<Plane3<float>>& planes)
{
    E = c.position;
    const Point3<float> T = c.target, U = c.up;
    const Point3<float> v = T - E;
    const float d = v.Length();
    const Point3<float> b = Unit(E - T);
    const Point3<float> R = Unit(U.Cross(b));
    const double far = c.zFar, near = c.zNear;
    const double W = c.effectiveWidth, H = c.effectiveHeight;
    const bool perspective = c.perspective;

    // With the eye on the target there is no view direction: the volume collapses onto the eye
    // instead of dividing by the zero distance.
    const double toFar = d != 0 ? far / d : 0.0;
    const double toNear = d != 0 ? near / d : 0.0;
    // W is the width at the target distance, so a perspective picture grows in proportion: width 8
    // at distance 10 gives a half-width of 40 at far = 100. A parallel picture keeps its width.
    double hw = perspective ? far * 0.5 * W * (d != 0 ? 1.0 / d : 0.0) : 0.5 * W;
    double hh = perspective ? far * 0.5 * H * (d != 0 ? 1.0 / d : 0.0) : 0.5 * H;
    Point3<float> Rw = R * float(hw), Uh = U * float(hh);

    const Point3<float> F = E + v * float(toFar);
    corners.Resize(perspective ? 4 : 8);
    corners[0] = F + Rw + Uh;
    corners[1] = F + Rw - Uh;
    corners[2] = F - Rw - Uh;
    corners[3] = F - Rw + Uh;
    if (!perspective) {
        corners[4] = E + Rw + Uh;
        corners[5] = E + Rw - Uh;
        corners[6] = E - Rw - Uh;
        corners[7] = E - Rw + Uh;
    }

    const bool depthPlanes = !c.orthographic;
    planes.Resize(depthPlanes ? 6 : 4);
    for (int i = 0; i < 4; ++i) {
        // Perspective sides all meet in the eye. Parallel sides never do, so each starts from the
        // middle of its own edge around the eye.
        Point3<float> apex = E;
        if (!perspective) {
            static const int sign[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
            apex = E + Rw * float(sign[i][0]) + Uh * float(sign[i][1]);
        }
        const Point3<float>& ci = corners[i];
        const Point3<float>& cn = corners[(i + 1) % 4];
        // The order of the factors turns the normal outward, which IsOutside relies on; swapping
        // them, or reversing the corner order, would cull what is visible.
        planes[i] = PlaneThrough((cn - apex).Cross(ci - apex), apex);
    }
    if (depthPlanes) {
        planes[4] =
            PlaneThrough((corners[1] - corners[0]).Cross(corners[2] - corners[0]), corners[0]);
        const Point3<float> N = E + v * float(toNear);
        Point3<float> nRw = Rw, nUh = Uh;
        if (perspective) {
            double nhw = near * 0.5 * W * (d != 0 ? 1.0 / d : 0.0);
            double nhh = near * 0.5 * H * (d != 0 ? 1.0 / d : 0.0);
            nRw = R * float(nhw);
            nUh = U * float(nhh);
        }
        const Point3<float> q0 = N + nRw + nUh, q1 = N + nRw - nUh, q2 = N - nRw - nUh;
        // The factors are swapped compared with the far plane, because outward here means back
        // towards the eye.
        planes[5] = PlaneThrough((q2 - q0).Cross(q1 - q0), q0);
    }
}

void GGeometryTraversal::UseBrowserCameras()
{
    if (!player)
        return;
    // Each camera is replaced only when the browser has one; otherwise the traversal keeps the
    // camera it had.
    if (GCamera* view = player->GetViewCamera())
        SetCamera(view);
    if (GCamera* viewing = player->GetViewingCamera())
        SetPhysicalCamera(viewing, GDB_BACK);
}

void GGeometryTraversal::SetPhysicalCamera(GCamera* c, GDrawBuffer buffer)
{
    physicalCamera = c;
    drawBuffer = buffer;
    // Without a camera the previous eye, corners, planes and caches stay as they were.
    if (!c)
        return;
    double across = 0, up = 0;
    c->EyeOffset(buffer, across, up);
    if (across == 0 && up == 0) {
        BuildViewVolume(*c, eye, corners, planes);
    } else {
        BuildViewVolume(EyesVolume(*c, across, up), eye, corners, planes);
        eye = c->position;  // distances and facing are the centre eye's
    }
    // A pass that sets a camera of its own draws under the element current before it: what that
    // element cached for the other camera would cull this pass, and this pass's the next one.
    currentMatrix = GMatrixStack::Current(*this);
    // The cached inverse stays valid, as it depends on the element's matrix alone and not on the
    // camera.
    if (currentMatrix)
        currentMatrix->cacheFlags &= ~uint32_t(
            GMatrixStack::EYE_VALID | GMatrixStack::CORNERS_VALID | GMatrixStack::PLANES_VALID);
}

float GGeometryTraversal::GetVisibilityLimit()
{
    return physicalCamera ? float(physicalCamera->zFar) : 0.0f;
}

void GGeometryTraversal::SetVisibilityLimit(float limit)
{
    currentMatrix = GMatrixStack::Current(*this);
    if (currentMatrix)
        currentMatrix->cacheFlags &=
            ~uint32_t(GMatrixStack::CORNERS_VALID | GMatrixStack::PLANES_VALID);
    if (!physicalCamera)
        return;
    // The limit is written into the camera object itself, so it outlasts this pass until zFar is
    // set again. The volume is then rebuilt with the same buffer, which keeps the stereo widening.
    physicalCamera->zFar = limit;
    SetPhysicalCamera(physicalCamera, drawBuffer);
}

int GGeometryTraversal::SortLayerElements(int first)
{
    first = std::max(first, 0);
    // Elements before first keep their places. The comparator expects pointers to element
    // pointers, hence the addresses of a and b.
    if (first < layerElements.getLength())
        std::stable_sort(layerElements.getData() + first,
                         layerElements.getData() + layerElements.getLength(),
                         [](const GLayerElement* a, const GLayerElement* b) {
                             return GLayerElement::CompareGLayerElement(&a, &b) < 0;
                         });
    return first;
}

void GGeometryTraversal::DeleteLayerElements(int first)
{
    if (first < 0)
        first = 0;
    for (int i = first; i < layerElements.getLength(); ++i)
        delete layerElements[i];
    // The test keeps Resize from growing the array: with three elements and first = 5 nothing is
    // deleted and the length stays 3.
    if (first < layerElements.getLength())
        layerElements.Resize(first);
}

bool GGeometryTraversal::IsOutside(const Point3<float>& p) const
{
    // One plane with the point on its outer side is enough. A point exactly on a plane counts as
    // inside, and with no planes built yet nothing is outside.
    for (int i = 0; i < planes.getLength(); ++i)
        if (planes[i].Evaluate(p) > 0)
            return true;
    return false;
}
