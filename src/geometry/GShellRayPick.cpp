// Ray picking on shells: the ray, moved into the shell's frame once, is intersected with every
// face (each tested as a fan from its first corner), and every face hit goes to the selection.
// Polylines are hit within a small distance of a segment; point sets only by their box.

#include "geometry/GShellRayPick.h"

#include <cmath>

#include "geometry/FaceRun.h"
#include "geometry/GPoints.h"
#include "geometry/GPolyline.h"
#include "geometry/GPolylineI.h"
#include "geometry/GRaySelectTraversal.h"
#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GSubMesh.h"
#include "render/GCamera.h"

template <class T>
int PointInTriangleBary(unsigned i0, unsigned i1, const Point3<T>& p, const Point3<T>& A,
                        const Point3<T>& B, const Point3<T>& C, RayRange3<T>&, GHitInfo& hit)
{
    // Solves p = A + alpha * (B - A) + beta * (C - A) in the two kept axes, in doubles to limit
    // rounding. With A (0,0), B (4,0), C (0,4) and p (1,2): beta = 8 / 16 = 0.5, alpha = 1 / 4 =
    // 0.25, and gamma is 0.25.
    const double s1 = double(B[i0]) - A[i0], t1 = double(B[i1]) - A[i1];
    const double s2 = double(C[i0]) - A[i0], t2 = double(C[i1]) - A[i1];
    const double s0 = double(p[i0]) - A[i0], t0 = double(p[i1]) - A[i1];
    double alpha, beta;
    if (s1 != 0) {
        beta = (t0 * s1 - s0 * t1) / (t2 * s1 - t1 * s2);
        if (!(beta >= 0 && beta <= 1))
            return 0;
        alpha = (s0 - s2 * beta) / s1;
    } else {
        // With s1 zero the first formula cannot divide; if s2 is zero as well, the triangle
        // projects to a line and has no inside.
        if (s2 == 0)
            return 0;
        beta = s0 / s2;
        if (!(beta >= 0 && beta <= 1))
            return 0;
        alpha = (t0 - t2 * beta) / t1;
    }
    if (!(alpha >= 0 && alpha + beta <= 1))  // NaN fails too
        return 0;
    const double gamma = 1 - (alpha + beta);
    // Built from the full corners, so the dropped axis is recovered too. hit is written only on
    // success; barycentric holds the weights of B and C, and A's is what is left of 1.
    hit.localPoint = Point3<float>(float(gamma * A.x + alpha * B.x + beta * C.x),
                                   float(gamma * A.y + alpha * B.y + beta * C.y),
                                   float(gamma * A.z + alpha * B.z + beta * C.z));
    hit.barycentric[0] = float(alpha);
    hit.barycentric[1] = float(beta);
    return 1;
}

template int PointInTriangleBary<float>(unsigned, unsigned, const Point3<float>&,
                                        const Point3<float>&, const Point3<float>&,
                                        const Point3<float>&, RayRange3<float>&, GHitInfo&);

namespace {

constexpr double kParallelFace = 1e-10;
constexpr int kSmallFaceCount = 2;  // shells this small skip the box pre-test
constexpr int kSmallFaceList = 11;
// Divides the squared eye distance to give the largest squared miss: at distance 10 that is 100 /
// 20000 = 0.005, so a line is hit within about 0.07.
constexpr float kPolylineDivisor = 20000;
constexpr float kIndexedPolylineDivisor = 22000;

// The two axes a face is projected on: its normal's dominant axis dropped.
void projectionAxes(const Point3<float>& n, unsigned& i0, unsigned& i1)
{
    // On a tie a nonzero component is still dropped: (0.7,0.7,0) gives drop = 0 and axes 1 and 2,
    // where the face does not collapse to a line.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    const unsigned drop = az > (ax > ay ? ax : ay) ? 2 : (ay > ax ? 1 : 0);
    i0 = drop == 0 ? 1 : 0;
    i1 = drop == 2 ? 1 : 2;
}

template <class A> Point3<float> interpolate(const A& values, int a, int b, int c, float u, float v)
{
    const float g = 1 - (u + v);
    return values[a] * g + values[b] * u + values[c] * v;
}

// How a shell's corners reach its arrays: directly (a plain shell) or through tuples.
struct PlainCorners {
    const GShell& s;
    const Point3<float>* position(int k) const
    {
        return k >= 0 && k < s.v.getLength() ? &s.v[k] : nullptr;
    }
    int normal(int k) const { return k; }
    int color(int k) const { return k; }
    int texCoord(int k) const { return k; }
};
struct TupleCorners {
    const GShellI& s;
    const Point3<float>* position(int k) const { return s.TuplePosition(k); }
    int normal(int k) const { return valid(k) ? s.Tuples()[k].normal : -1; }
    int color(int k) const { return valid(k) ? s.Tuples()[k].color : -1; }
    int texCoord(int k) const { return valid(k) ? s.Tuples()[k].texCoord : -1; }
    bool valid(int k) const { return k >= 0 && k < s.TupleCount(); }
};

// k must hold the corners in the order PointInTriangleBary got them, since the weights belong to
// its second and third entries. An attribute without valid indices falls back: the face normal, -1
// in color[0], or the local point as texture coordinate.
template <class Corners>
void fillDetails(GShell& s, const Corners& corners, const int (&k)[3], GHitInfo& hit)
{
    s.MakeDefaultTexCoords();
    s.RestoreVertexNormals();
    const float u = hit.barycentric[0], v = hit.barycentric[1];
    auto inRange = [](int a, int b, int c, int n) {
        return a >= 0 && b >= 0 && c >= 0 && a < n && b < n && c < n;
    };
    const int na = corners.normal(k[0]), nb = corners.normal(k[1]), nc = corners.normal(k[2]);
    hit.normal = inRange(na, nb, nc, s.vn.getLength()) ? interpolate(s.vn, na, nb, nc, u, v)
                                                       : hit.faceNormal;
    const int ca = corners.color(k[0]), cb = corners.color(k[1]), cc = corners.color(k[2]);
    if (inRange(ca, cb, cc, s.vc.getLength())) {
        const Point3<float> c = interpolate(s.vc, ca, cb, cc, u, v);
        hit.color[0] = c.x, hit.color[1] = c.y, hit.color[2] = c.z;
    } else {
        hit.color[0] = -1;
    }
    hit.texCoordCount = s.numTexUnits;
    const int ta = corners.texCoord(k[0]), tb = corners.texCoord(k[1]), tc = corners.texCoord(k[2]);
    for (int unit = 0; unit < s.numTexUnits && unit < GHitInfo::kMaxTexCoordSets; unit++) {
        const auto& set = s.vp[unit];
        hit.texCoord[unit] = inRange(ta, tb, tc, set.getLength())
            ? interpolate(set, ta, tb, tc, u, v)
            : hit.localPoint;
    }
}

// The face walk both shell kinds share; `reorder` takes clockwise faces' fans in reverse, and
// `flippedWhenClockwise` is the back-face rule of the kind (see the callers).
template <class Corners>
int intersectFaces(GShell& s, const Corners& corners, GRaySelectTraversal& t, const GFaceList& list,
                   RayRange3<float>& ray, GHitInfo& hit, bool reorder)
{
    if (list.getLength() == 0)
        return 0;
    if (s.faceCount == 0)
        s.faceCount = s.CountFaces();
    if (s.faceCount < 1)
        return 0;
    const PointArray& normals = *s.GetFN();
    if (normals.getLength() == 0)
        return -1;
    const bool cullBack = t.solid && t.mode == GRaySelectTraversal::PICK_SENSORS;
    const bool flipped = (s.flags & GShell::FlippedFlag) != 0;
    const Point3<float> eye = cullBack ? t.LocalEye() : Point3<float>();
    const RayRange3<float>& world = t.ray;
    int hits = 0;
    int face = -1;
    list.ForEachRun([&](const FaceRun& run) {
        // Holes keep the number of the contour before them, so face stays in step with the
        // normals, which are stored per outer contour.
        if (!run.IsHole())
            face++;
        if (face < 0 || face >= normals.getLength() || run.size < 3)
            return;
        const Point3<float>& N = normals[face];
        const float d = N.Dot(ray.direction);
        if (std::fabs(double(d)) < kParallelFace)
            return;
        const Point3<float>* F = corners.position(run.index[0]);
        if (!F)
            return;
        // Puts origin + t * direction into the plane through F: with N (0,0,1), F at z = 2, the
        // origin at z = 5 and direction (0,0,-1), t = (2 - 5) / -1 = 3.
        const float tHit = (N.Dot(*F) - N.Dot(ray.origin)) / d;
        if (!(tHit >= ray.tMin && tHit <= ray.tMax))
            return;
        const Point3<float> P = ray.At(tHit);
        unsigned i0, i1;
        projectionAxes(N, i0, i1);
        for (int j = 1; j + 1 < run.size; j++) {
            int k[3] = {run.index[0], run.index[j], run.index[j + 1]};
            // The triangle covers the same area either way; the swap changes the order of
            // vertexIndex and of the weights, so the same k has to serve the test and the details.
            if (reorder && t.clockwise)
                std::swap(k[1], k[2]);
            const Point3<float>*A = corners.position(k[0]), *B = corners.position(k[1]),
                  *C = corners.position(k[2]);
            if (!A || !B || !C || !PointInTriangleBary<float>(i0, i1, P, *A, *B, *C, ray, hit))
                continue;
            if (cullBack) {
                Point3<float> w = eye - P;
                w.Normalize();
                // side is positive when the eye lies on the side N points to. For an unflipped,
                // counter-clockwise shell frontIsNegative is false, so a negative side drops the
                // whole face, not just this triangle.
                const float side = w.Dot(N);
                // Which side a hit may come from depends on the kind of shell.
                const bool frontIsNegative =
                    reorder ? (!flipped && t.clockwise) : (flipped || t.clockwise);
                if (frontIsNegative ? side > 0 : side < 0)
                    return;
            }
            if (run.IsHole())
                return;  // a hole's own contour reports nothing
            hit.faceIndex = face;
            for (int c = 0; c < 3; c++)
                hit.vertexIndex[c] = k[c];
            hit.faceNormal = N;
            if (t.hitDetails)
                fillDetails(s, corners, k, hit);
            // ray belongs to the caller, so shortening it here makes later faces, and later pieces
            // in Do, lose unless they are at least as near.
            if (t.nearestOnly)
                ray.tMax = tHit;
            // Distance is measured on the world ray because a scaling matrix changes lengths in
            // the local frame; the caller has to set hit.matrix beforehand.
            hit.worldPoint = hit.matrix * hit.localPoint;
            hit.distance = world.ParameterOf(hit.worldPoint);
            if (t.AppendHit(hit, true, false))
                hits++;
            return;
        }
    });
    return hits;
}

}  // namespace

int GShell::IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                           GHitInfo& hit)
{
    return intersectFaces(*this, PlainCorners {*this}, t, list, ray, hit, true);
}

int GShellI::IntersectFaces(GRaySelectTraversal& t, const GFaceList& list, RayRange3<float>& ray,
                            GHitInfo& hit)
{
    GetVN();
    // reorder is false here, so fans keep their stored order and the other back-face rule applies,
    // with flipped or clockwise alone enough to turn it.
    return intersectFaces(*this, TupleCorners {*this}, t, list, ray, hit, false);
}

// Goes from cheap to costly: the box only when precision is 0, then a box test for larger shells,
// then the faces, piece by piece if sub-meshes exist. Modes above PICK_UNCULLED leave for
// CollideAvatar first.
int GShell::Do(GRaySelectTraversal& t)
{
    if (t.mode > GRaySelectTraversal::PICK_UNCULLED)
        return CollideAvatar(t);
    if (t.precision == 0)
        return t.CheckForHitByBox(this, *GetBBox());
    GHitInfo hit;
    RayRange3<float> local;
    if (GetFaceCount() > kSmallFaceCount || FaceListLength() > kSmallFaceList) {
        if (t.CheckForHitByBox(this, *GetBBox(), hit, local) <= 0)
            return 0;
    }
    // Taken anew because the box test was handed local; the face walk has to start from the whole
    // ray whether or not that test ran.
    local = t.LocalRay();
    hit.node = this;
    hit.matrix = t.CurrentMatrix();
    if (!subMeshes)
        return IntersectFaces(t, Faces(), local, hit);
    // A rebuild makes a pending refresh needless, so both flags go; a refresh alone updates the
    // vertices of the existing pieces.
    if (action_flags & ActionRebuild) {
        action_flags &= ~(ActionRebuild | ActionRefresh);
        CreateSubMeshes(maxSubMeshVertices);
    } else if (action_flags & ActionRefresh) {
        action_flags &= ~ActionRefresh;
        UpdateSubMeshVertices(0);
    }
    // Only the pieces whose boxes the ray crosses are searched; hits name this shell. The pieces
    // share the local ray, so a nearest-only pick ends where an earlier piece was hit.
    int answer = 0;
    for (GSubMesh* piece = subMeshes.get(); piece; piece = piece->next.get()) {
        GShell* s = piece->shell.get();
        GHitInfo boxHit;
        // A scratch ray: handing local to the box test could undo the tMax shortened by an earlier
        // piece.
        RayRange3<float> boxRay;
        if (!s || t.CheckForHitByBox(this, *s->GetBBox(), boxHit, boxRay) <= 0)
            continue;
        s->flags |= PickedFlag;
        answer = s->IntersectFaces(t, s->Faces(), local, hit);
    }
    return answer;
}

// Both directions must have unit length, as det = 1 - a * a relies on it. For the lines from
// (0,0,5) along (0,0,-1) and from (-1,1,0) along (1,0,0), a = 0, s0 = 5 and s1 = 1: closest is
// (0,1,0), and its squared distance to (0,0,0) is 1.
DistLine3Line3Result DistLine3Line3(const Point3<float>& o0, const Point3<float>& d0,
                                    const Point3<float>& o1, const Point3<float>& d1)
{
    const Point3<float> w = o0 - o1;
    const double a = d0.Dot(d1), b0 = d0.Dot(w), b1 = d1.Dot(w);
    const double det = 1 - a * a;
    double s0, s1;
    if (det > 1e-12) {
        s0 = (a * b1 - b0) / det;
        s1 = (b1 - a * b0) / det;
    } else {  // parallel: any pair of facing points
        // s1 = 0 picks o1, and -b0 is the foot of its perpendicular on the first line.
        s0 = -b0;
        s1 = 0;
    }
    DistLine3Line3Result r;
    r.parameter = float(s1);
    r.closest = o1 + d1 * float(s1);
    r.squaredDistance = (o0 + d0 * float(s0) - r.closest).Length2();
    return r;
}

namespace {

// Every segment of every run passing within a small distance of the ray (relative to its
// distance from the eye, or to the view width of a flat view) is a hit.
template <class Corners>
int intersectSegments(const Corners& corners, GRaySelectTraversal& t, const GFaceList& list,
                      RayRange3<float>& ray, GHitInfo& hit, float divisor)
{
    if (list.getLength() == 0)
        return 0;
    const GCamera* camera = t.camera;
    const bool perspective = !camera || camera->perspective;
    // The eye is brought into the local frame, where the closest points are; without a camera the
    // view counts as perspective from the local origin.
    const Point3<float> eye =
        camera ? Point3<float>(t.CurrentMatrixInverse() * camera->position) : Point3<float>();
    // No eye distance enters here, so a flat view has the same tolerance at every depth.
    const float flatBase = camera ? float(camera->effectiveWidth * camera->effectiveWidth) : 1.0f;
    const RayRange3<float>& world = t.ray;
    int hits = 0;
    int runNumber = -1;
    list.ForEachRun([&](const FaceRun& run) {
        // Unlike the face numbers in intersectFaces, this counts each run, holes included.
        runNumber++;
        for (int j = 0; j + 1 < run.size; j++) {
            const Point3<float>*a = corners.position(run.index[j]),
                  *b = corners.position(run.index[j + 1]);
            if (!a || !b)
                continue;
            Point3<float> direction = *b - *a;
            const float length = direction.Length();
            direction.Normalize();
            const DistLine3Line3Result d = DistLine3Line3(ray.origin, ray.direction, *a, direction);
            // parameter is a length along the segment because direction is normalized; a closest
            // point beyond either end is rejected, not moved back to the end.
            if (d.parameter < 0 || d.parameter > length)
                continue;
            const float base = perspective ? (d.closest - eye).Length2() : flatBase;
            if (!(d.squaredDistance < base / divisor))
                continue;
            hit.localPoint = d.closest;
            hit.faceIndex = runNumber;
            hit.vertexIndex[0] = run.index[j];
            hit.vertexIndex[1] = run.index[j + 1];
            hit.worldPoint = hit.matrix * hit.localPoint;
            hit.distance = world.ParameterOf(hit.worldPoint);
            if (t.AppendHit(hit, true, false))
                hits++;
        }
    });
    return hits;
}

// The walk of the two polyline kinds: boxes without exact picking, nothing in ground detection
// and collision, else the segments.
template <class Shell, class Corners>
int raySelectPolyline(Shell& s, const Corners& corners, GRaySelectTraversal& t, float divisor)
{
    if (t.precision == 0)
        return t.CheckForHitByBox(&s, *s.GetBBox());
    if (t.mode > GRaySelectTraversal::PICK_RAY)
        return 0;
    GHitInfo hit;
    hit.node = &s;
    hit.matrix = t.CurrentMatrix();
    RayRange3<float> local = t.LocalRay();
    return intersectSegments(corners, t, s.Faces(), local, hit, divisor);
}

}  // namespace

int GPolyline::Do(GRaySelectTraversal& t)
{
    return raySelectPolyline(*this, PlainCorners {*this}, t, kPolylineDivisor);
}

// The same walk through tuples, with a larger divisor and so a slightly narrower reach: about
// 0.067 at eye distance 10.
int GPolylineI::Do(GRaySelectTraversal& t)
{
    return raySelectPolyline(*this, TupleCorners {*this}, t, kIndexedPolylineDivisor);
}

// There is no exact test to choose, so precision is not looked at, and ground detection gets 0
// before the box is tried.
int GPoints::Do(GRaySelectTraversal& t)
{
    if (t.mode == GRaySelectTraversal::PICK_GROUND)
        return 0;
    return t.CheckForHitByBox(this, *GetBBox());
}
