/*
 * Cuts the triangle grid of a held NURBS surface along closed loops in its parameter plane. Curves
 * and polylines are flattened to points and gathered into contours, and each change marks the mesh
 * stale and works out again whether the whole domain starts as enclosed. Drawing and picking first
 * bring the surface's own grid up to date, then rebuild the cut mesh if the contours or the
 * surface's generation have changed, and only then hand over to GShell. Bounding boxes come
 * straight from the uncut surface and need no rebuild.
 */
#include "geometry/GTrimmedNurbsShell.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "geometry/GRaySelectTraversal.h"
#include "geometry/NurbsBasis.h"
#include "render/GglRenderTraversal.h"

SN_NODE_IMPLEMENT(GTrimmedNurbsShell, GShell)

namespace {

// Twice the signed area of a closed polyline: positive when it runs counter-clockwise.
double signedArea(const std::vector<Point2d<float>>& loop)
{
    double area = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const Point2d<float>& a = loop[i];
        const Point2d<float>& b = loop[(i + 1) % n];
        // Sums the cross product of each edge's ends, in double to limit cancellation. The unit
        // square (0,0), (1,0), (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return area;
}

// How often a closed polyline winds around (u, v), counter-clockwise counting positive.
int windingNumber(const std::vector<Point2d<float>>& loop, float u, float v)
{
    int winding = 0;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const Point2d<float>& a = loop[i];
        const Point2d<float>& b = loop[(i + 1) % n];
        // Positive when (u, v) lies to the left of the edge from a to b.
        const double side =
            (double(b.x) - a.x) * (double(v) - a.y) - (double(u) - a.x) * (double(b.y) - a.y);
        // An edge counts upward for a.y <= v < b.y and downward for b.y <= v < a.y. With these
        // half-open ranges a corner exactly at height v is not counted twice, and a horizontal
        // edge never counts.
        if (a.y <= v) {
            if (b.y > v && side > 0)
                ++winding;
        } else if (b.y <= v && side < 0) {
            --winding;
        }
    }
    return winding;
}

}  // namespace

GTrimmedNurbsShell::GTrimmedNurbsShell() = default;
GTrimmedNurbsShell::~GTrimmedNurbsShell() = default;

bool GTrimmedNurbsShell::SetSurface(GNurbsShell* s)
{
    surface = s;
    SetChanged();
    return surface != nullptr;
}

int GTrimmedNurbsShell::BeginTrim()
{
    contours.emplace_back();
    open = true;
    return 1;
}

int GTrimmedNurbsShell::EndTrim()
{
    open = false;
    // A contour needs an area to enclose.
    if (!contours.empty() && contours.back().size() < 3)
        contours.pop_back();
    SetChanged();
    return 1;
}

bool GTrimmedNurbsShell::outsideDomain(const std::vector<Point2d<float>>& points) const
{
    // Without a surface there is no domain to compare with, so any points pass unless there are
    // none.
    if (!surface || points.empty())
        return points.empty();
    const float u0 = surface->uDomainStart(), u1 = surface->uDomainEnd();
    const float v0 = surface->vDomainStart(), v1 = surface->vDomainEnd();
    float minU = points[0].x, maxU = minU, minV = points[0].y, maxV = minV;
    for (const Point2d<float>& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return true;
        minU = std::min(minU, p.x), maxU = std::max(maxU, p.x);
        minV = std::min(minV, p.y), maxV = std::max(maxV, p.y);
    }
    // Compares bounding boxes only: a loop that reaches partly outside, or just touches the
    // domain's edge, is accepted.
    return maxU < u0 || minU > u1 || maxV < v0 || minV > v1;
}

void GTrimmedNurbsShell::addPoints(std::vector<Point2d<float>>& points)
{
    // Outside a BeginTrim/EndTrim pair each call gets a contour of its own, since open stays
    // false. Inside one, curves continue the last contour, and a curve starting where the previous
    // one ended adds the shared point once.
    if (!open || contours.empty()) {
        contours.emplace_back();
        open = false;
    }
    std::vector<Point2d<float>>& loop = contours.back();
    for (const Point2d<float>& p : points)
        if (loop.empty() || loop.back() != p)
            loop.push_back(p);
    SetChanged();
}

int GTrimmedNurbsShell::AddNurbsTrimmingCurve2D(int order, int points, const float* controlPoint,
                                                int weightCount, const float* weight, int knotCount,
                                                const float* knot, int tessellation)
{
    // The knot count is compared in 64 bits so that points + order cannot overflow.
    if (order < 1 || order > maxNurbsOrder || points < order || !controlPoint || !knot ||
        int64_t(knotCount) != int64_t(points) + order ||
        (weightCount != 0 && weightCount != points) || (weightCount > 0 && !weight))
        return 0;
    // Written as a negated >= so that a NaN knot is refused as well.
    for (int i = 1; i < knotCount; ++i)
        if (!(knot[i] >= knot[i - 1]))
            return 0;
    const int n = points - 1, p = order - 1;
    int segments = tessellation >= 2 ? tessellation : 2 * points;
    segments = std::min(std::max(segments, 2), maxCurveSegments);
    // The curve is defined from knot[p] to knot[n + 1]. Order 3 with 4 points and knots 0, 0, 0,
    // 0.5, 1, 1, 1 runs from knot[2] = 0 to knot[4] = 1; with tessellation 0 it gets 8 segments of
    // 0.125, hence 9 points.
    const float start = knot[p], end = knot[n + 1];
    const float step = (end - start) / float(segments);
    std::vector<Point2d<float>> polyline;
    polyline.reserve(size_t(segments) + 1);
    for (int i = 0; i <= segments; ++i) {
        // The last point is the curve's end, reached by the last span.
        const float u = i == segments ? end : start + step * float(i);
        Point3<float> c;
        CurvePoint2D(n, p, knot, controlPoint, weightCount > 0 ? weight : nullptr, std::min(u, end),
                     c);
        polyline.emplace_back(c.x, c.y);
    }
    // Tested before anything is stored, so a refused curve leaves the contour being built as it
    // was.
    if (outsideDomain(polyline))
        return 0;
    addPoints(polyline);
    return 1;
}

int GTrimmedNurbsShell::AddPolyline2D(int count, const float* points)
{
    if (count < 1 || !points)
        return 0;
    std::vector<Point2d<float>> polyline;
    polyline.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        polyline.emplace_back(points[2 * i], points[2 * i + 1]);
    if (outsideDomain(polyline))
        return 0;
    addPoints(polyline);
    return 1;
}

void GTrimmedNurbsShell::SetChanged()
{
    changed = true;
    double largest = 0;
    for (const std::vector<Point2d<float>>& loop : contours) {
        const double area = signedArea(loop);
        // Compares sizes but keeps the sign: areas 2 and -8 leave -8, so the whole domain counts
        // as enclosed.
        if (std::abs(area) > std::abs(largest))
            largest = area;
    }
    outerImplied = largest < 0;
}

int GTrimmedNurbsShell::SetRenderQuality(float q)
{
    // Only stored here; the next render passes it to the surface, and the cut is redone if that
    // changes the surface's generation.
    quality = q;
    return 1;
}

bool GTrimmedNurbsShell::Keeps(float u, float v) const
{
    if (contours.empty())
        return true;
    // A lone clockwise contour starts from 1, so points inside it reach 1 - 1 = 0 and are dropped
    // while those outside stay at 1. A clockwise hole within a counter-clockwise outline cancels
    // to 0 in the same way.
    int winding = outerImplied ? 1 : 0;
    for (const std::vector<Point2d<float>>& loop : contours)
        winding += windingNumber(loop, u, v);
    return winding > 0;
}

void GTrimmedNurbsShell::Rebuild()
{
    if (!surface)
        return;
    changed = false;
    builtGeneration = surface->generation;
    const GNurbsShell& s = *surface;
    const int columns = s.vSteps + 1;
    const int n = s.v.getLength();
    // The loops below index all three arrays by grid position, so if any length disagrees with the
    // step counts the mesh is emptied instead.
    if (n != (s.uSteps + 1) * columns || s.vn.getLength() != n || s.vp[0].getLength() != n) {
        SetV(0, nullptr);
        SetFaceList(0, nullptr);
        UpdateActions();
        return;
    }
    // The grid's vertices, then the points where triangle edges cross the boundary of the
    // kept region: triangles on the boundary are cut along it instead of kept or dropped whole.
    PointArray points(s.v), normals(s.vn), coords;
    coords.Resize(n, false, true);
    for (int i = 0; i < n; ++i)
        coords[i] = s.vp[0][i];
    std::vector<Point2d<float>> parameter(size_t(n), Point2d<float>(0, 0));
    std::vector<char> kept(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Vertices are stored by u step, then v step: with 4 columns, vertex 6 is u step 1, v step
        // 2.
        parameter[size_t(i)] = Point2d<float>(s.uParameter(i / columns), s.vParameter(i % columns));
        kept[size_t(i)] = Keeps(parameter[size_t(i)].x, parameter[size_t(i)].y);
    }
    // Keyed by the edge's lower index in the high half and its higher index in the low half, so
    // neighbouring triangles share one cut vertex and no crack opens between them.
    std::unordered_map<uint64_t, int> crossings;
    // The vertex where the edge a-b leaves the kept region, found by bisection in the
    // parameter plane and interpolated linearly (the same for a-b and b-a).
    auto crossing = [&](int a, int b) {
        if (a > b)
            std::swap(a, b);
        const uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
        if (auto found = crossings.find(key); found != crossings.end())
            return found->second;
        const Point2d<float> pa = parameter[size_t(a)], pb = parameter[size_t(b)];
        float low = 0, high = 1;
        // low stays on a's side of the boundary and high on b's, which requires that exactly one
        // end is kept; triangle calls this for such edges only. Sixteen halvings narrow the
        // crossing to 1/65536 of the edge.
        for (int step = 0; step < 16; ++step) {
            const float mid = 0.5f * (low + high);
            const Point2d<float> p = pa + (pb - pa) * mid;
            if (Keeps(p.x, p.y) == bool(kept[size_t(a)]))
                low = mid;
            else
                high = mid;
        }
        const float t = 0.5f * (low + high);
        // Points, normals and coordinates each grow by one here, so a single index serves all
        // three.
        points.Append(points[a] + (points[b] - points[a]) * t);
        Point3<float> normal = normals[a] + (normals[b] - normals[a]) * t;
        const float length = normal.Length();
        // Interpolation shortens normals, hence the rescaling; opposite ones may cancel to zero,
        // which is kept to avoid dividing by it.
        normals.Append(length > 0 ? normal * (1.0f / length) : normal);
        coords.Append(coords[a] + (coords[b] - coords[a]) * t);
        const int index = points.getLength() - 1;
        crossings.emplace(key, index);
        return index;
    };
    IntArray faces;
    auto emit = [&](int a, int b, int c) {
        faces.Append(3);
        faces.Append(a);
        faces.Append(b);
        faces.Append(c);
    };
    auto triangle = [&](int a, int b, int c) {
        // The corners alone decide: three kept emit the triangle whole, none drops it, and a mix
        // cuts it.
        const int inside = kept[size_t(a)] + kept[size_t(b)] + kept[size_t(c)];
        if (inside == 3) {
            emit(a, b, c);
            return;
        }
        if (inside == 0)
            return;
        // Turn the corners (keeping their order) so that the odd one comes first.
        const bool loneKept = inside == 1;
        // Ends within two turns, as exactly one corner differs from the others. Corners kept as 1,
        // 1, 0 turn to 1, 0, 1 and then 0, 1, 1. Turning instead of swapping preserves the
        // winding.
        while (bool(kept[size_t(a)]) != loneKept) {
            const int first = a;
            a = b;
            b = c;
            c = first;
        }
        const int ab = crossing(a, b), ac = crossing(a, c);
        if (loneKept) {
            emit(a, ab, ac);
        } else {
            // Cutting off the dropped corner a leaves the quad ab, b, c, ac, split along ab-c.
            emit(ab, b, c);
            emit(ab, c, ac);
        }
    };
    for (int i = 0; i < s.uSteps; ++i)
        for (int j = 0; j < s.vSteps; ++j) {
            // Each cell gives two triangles sharing a diagonal: with 4 columns, cell (1, 2) has a
            // = 6 and gives 6, 10, 7 and 7, 10, 11.
            const int a = i * columns + j;
            triangle(a, a + columns, a + 1);
            triangle(a + 1, a + columns, a + columns + 1);
        }
    // Grid vertices outside the kept region stay in the arrays; the face list just does not refer
    // to them.
    SetV(points);
    SetVN(normals, 0);
    SetVP(0, coords, 2);
    SetFaceList(faces.getLength(), faces.getData());
    UpdateActions();
    flags |= TrianglesFlag;
    action_flags &= ~uint32_t(ActionVertexNormals);
}

void GTrimmedNurbsShell::ComputeBBox(BBox3<float>& box) const
{
    // This is the uncut surface's box, so it may be larger than what is kept.
    if (surface)
        surface->ComputeBBox(box);
    else
        box.SetEmpty();
}

BBox3<float>* GTrimmedNurbsShell::GetBBox()
{
    if (!surface) {
        bbox.SetEmpty();
        return &bbox;
    }
    // Copied into this shell's own box, so the pointer handed out refers to a member that the next
    // call overwrites.
    bbox = *surface->GetBBox();
    return &bbox;
}

int GTrimmedNurbsShell::Do(GBBoxTraversal& t)
{
    return surface ? surface->Do(t) : 0;
}

int GTrimmedNurbsShell::Do(GglRenderTraversal& t)
{
    if (!surface)
        return 0;
    // Quality must be set before tessellating, and the generation compared after it, so that
    // Rebuild copies the grid meant for this frame.
    surface->SetRenderQuality(quality);
    surface->Tessellate(t);
    if (changed || surface->generation != builtGeneration)
        Rebuild();
    return GShell::Do(t);
}

int GTrimmedNurbsShell::Do(GRaySelectTraversal& t)
{
    if (!surface)
        return 0;
    // Picking may come before any render, so the surface is prepared here too; quality is not
    // passed on this path.
    surface->PrepareForPick();
    if (changed || surface->generation != builtGeneration)
        Rebuild();
    return GShell::Do(t);
}
