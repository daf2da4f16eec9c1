// Hull by Delaunay-style insertion: four far points enclose the data, every point kills the
// tetrahedra whose circumsphere holds it and refills the cavity; only tetrahedra with a far
// point are kept, so the faces opposite a single far point are the hull.

#include "geometry/ConvexHull.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <list>

namespace {

using Vec = Point3<double>;
using Face = std::array<unsigned, 3>;

// Limit on unmatched faces held during one insertion; one more makes ConvexHull3D answer false
// instead of growing the list.
constexpr size_t kMaxBoundaryFaces = 6145;
constexpr double kFloatMax = 3.4028234663852886e38;

// The order within v matters: far points come first, then data points in order of insertion,
// because a new point is put last and faces keep their parent's order. Slots are reused, so the
// other fields mean something only while live is set.
struct Tetrahedron {
    std::array<unsigned, 4> v;
    Vec centre;
    double radius2 = 0;
    bool live = false;
};

double dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Takes the squared offsets off the squared radius one axis at a time and stops once it goes
// negative. A point exactly on the sphere counts as inside: radius2 9 with offset (1, 2, 2) leaves
// 9 - 1 - 4 - 4 = 0, hence true.
bool insideSphere(const Tetrahedron& t, const Vec& p)
{
    double r = t.radius2;
    const double d[3] = {p.x - t.centre.x, p.y - t.centre.y, p.z - t.centre.z};
    for (double c : d) {
        r -= c * c;
        if (r < 0)
            return false;
    }
    return true;
}

// Circumcentre of (f0, f1, f2, p): (f_i - p) . c = (|f_i|^2 - |p|^2) / 2, by Cramer's rule.
Vec circumcentre(const Vec* f, const Vec& p)
{
    Vec row[3];
    double rhs[3];
    for (int i = 0; i < 3; ++i) {
        row[i] = Vec(f[i].x - p.x, f[i].y - p.y, f[i].z - p.z);
        rhs[i] = 0.5 * (dot(f[i], f[i]) - dot(p, p));
    }
    const Vec c01 = row[1].Cross(row[2]);
    const double det = dot(row[0], c01);
    // Without a unique centre p itself is answered, which makes the caller's radius2 zero.
    if (det == 0)
        return p;
    const Vec r(rhs[0], rhs[1], rhs[2]);
    const Vec col0(row[0].x, row[1].x, row[2].x), col1(row[0].y, row[1].y, row[2].y),
        col2(row[0].z, row[1].z, row[2].z);
    // Each component swaps one column for r. With p at the origin and f at 2 along x, y and z, rhs
    // is (2, 2, 2), det is 8 and dx is 8, so the centre is (1, 1, 1).
    const double dx = dot(r, col1.Cross(col2));
    const double dy = dot(col0, r.Cross(col2));
    const double dz = dot(col0, col1.Cross(r));
    return Vec(dx / det, dy / det, dz / det);
}

}  // namespace

bool ConvexHull3D(int n, const Point3<float>* points, std::vector<HullTriangle>& triangles)
{
    // Must come before points[0] is read and before n is turned into a size. An empty set counts
    // as success with an empty hull.
    if (n <= 0) {
        triangles.clear();
        return true;
    }
    // Double copies of the input, with four more places for the far points. The jitter changes
    // these copies only, and the triangles index the caller's own array.
    std::vector<Vec> p(size_t(n) + 4);
    Vec lo(points[0]), hi(points[0]);
    for (int i = 0; i < n; ++i) {
        p[i] = Vec(points[i]);
        lo = Vec(std::min(lo.x, p[i].x), std::min(lo.y, p[i].y), std::min(lo.z, p[i].z));
        hi = Vec(std::max(hi.x, p[i].x), std::max(hi.y, p[i].y), std::max(hi.z, p[i].z));
    }
    const Vec ext(hi.x - lo.x, hi.y - lo.y, hi.z - lo.z);
    const double e = 1e-5 * std::max({ext.x, ext.y, ext.z});

    std::srand(367);
    // The quotient lies between -1 and 0, so each coordinate moves by at most half of e. The box
    // was measured beforehand and is not updated.
    for (int i = 0; i < n; ++i)
        for (double* c : {&p[i].x, &p[i].y, &p[i].z})
            *c += (std::rand() / -2147483647.0 + 0.5) * e;

    // Data indices lie below far0 and far points at or above it, so one comparison tells them
    // apart.
    const unsigned far0 = unsigned(n);
    // For a unit cube at the origin the far corner is (-10, -10, -10) with legs of 90 along the
    // axes. The cube's opposite corner uses (11 + 11 + 11) / 90 of that span, well under 1, so the
    // cube lies inside.
    p[far0 + 0] = Vec(lo.x + 80 * ext.x, lo.y - 10 * ext.y, lo.z - 10 * ext.z);
    p[far0 + 1] = Vec(lo.x - 10 * ext.x, lo.y + 80 * ext.y, lo.z - 10 * ext.z);
    p[far0 + 2] = Vec(lo.x - 10 * ext.x, lo.y - 10 * ext.y, lo.z + 80 * ext.z);
    p[far0 + 3] = Vec(lo.x - 10 * ext.x, lo.y - 10 * ext.y, lo.z - 10 * ext.z);

    // Fixed for the whole run, 96 slots for 10 points. Every insertion scans all of them, so the
    // time grows at least with the square of n.
    const size_t capacity = 6 * size_t(n) + 36;
    std::vector<Tetrahedron> tets(capacity);
    std::vector<size_t> freeSlots;
    for (size_t s = capacity; s-- > 1;)
        freeSlots.push_back(s);
    tets[0].v = {far0, far0 + 1, far0 + 2, far0 + 3};
    // No circumsphere is computed here; the huge radius makes the first point fall inside and
    // break up this tetrahedron.
    tets[0].radius2 = kFloatMax;
    tets[0].live = true;

    std::vector<Face> faces;
    faces.reserve(kMaxBoundaryFaces);
    for (unsigned i = 0; i < unsigned(n); ++i) {
        faces.clear();
        for (size_t s = 0; s < capacity; ++s) {
            Tetrahedron& t = tets[s];
            if (!t.live || !insideSphere(t, p[i]))
                continue;
            t.live = false;
            // The slot is refilled only after the scan ends, so tetrahedra made for point i are
            // not tested against i itself.
            freeSlots.push_back(s);
            const auto& v = t.v;
            const Face own[4] = {
                {v[1], v[2], v[3]}, {v[0], v[2], v[3]}, {v[0], v[1], v[3]}, {v[0], v[1], v[2]}};
            for (const Face& f : own) {
                auto same = std::find(faces.begin(), faces.end(), f);
                // A face met twice lies between two killed tetrahedra, inside the cavity, so both
                // copies go and only the boundary stays. Comparing arrays directly works because
                // shared faces list their corners in the same order.
                if (same != faces.end()) {
                    *same = faces.back();
                    faces.pop_back();
                } else if (faces.size() == kMaxBoundaryFaces) {
                    return false;
                } else {
                    faces.push_back(f);
                }
            }
        }
        for (const Face& f : faces) {
            // Far points come first, so a data point in front means the face has no far point.
            // Joining it to point i would give a tetrahedron of data points alone, which is not
            // stored.
            if (f[0] < far0)
                continue;
            if (freeSlots.empty())
                return false;
            const size_t s = freeSlots.back();
            freeSlots.pop_back();
            Tetrahedron& t = tets[s];
            // Point i must go last to keep the corner order that the face matching and the far
            // point tests depend on.
            t.v = {f[0], f[1], f[2], i};
            const Vec corners[3] = {p[f[0]], p[f[1]], p[f[2]]};
            t.centre = circumcentre(corners, p[i]);
            const Vec d(p[i].x - t.centre.x, p[i].y - t.centre.y, p[i].z - t.centre.z);
            t.radius2 = dot(d, d);
            t.live = true;
        }
    }

    std::vector<HullTriangle> out;
    // Every stored tetrahedron has a far point in v[0], so a data point in v[1] means exactly one
    // far point.
    for (const Tetrahedron& t : tets)
        if (t.live && t.v[1] < far0)
            out.emplace_back(t.v[1], t.v[2], t.v[3]);
    triangles.swap(out);
    return true;
}

namespace {

// Compared with products of normals that are not unit length, so the distance it stands for
// shrinks as the normal grows.
constexpr double kSideTolerance = 1e-8;

enum Side { kOn = 0, kFront = 1, kBehind = 2, kStraddles = 3 };

// A trial plane holding the points where dot(normal, q) equals offset.
struct Candidate {
    Vec normal;
    double offset;

    Side sideOf(const Point3<float>& q) const
    {
        const double s = dot(normal, Vec(q));
        if (s > offset + kSideTolerance)
            return kFront;
        if (s < offset - kSideTolerance)
            return kBehind;
        return kOn;
    }
    // The side of every corner of every triangle: straddling when corners lie on both sides;
    // front when any is in front, else behind (also with no triangles).
    Side sideOfHull(const Point3<float>* pts, const std::vector<HullTriangle>& tris) const
    {
        bool front = false, behind = false;
        for (const HullTriangle& t : tris) {
            for (unsigned k : {t.x, t.y, t.z}) {
                const Side s = sideOf(pts[k]);
                front |= s == kFront;
                behind |= s == kBehind;
                if (front && behind)
                    return kStraddles;
            }
        }
        return front ? kFront : kBehind;
    }
};

Vec toVec(const Point3<float>& q)
{
    return Vec(q);
}

// Widens to double before subtracting, so the difference is not rounded to float.
Vec sub(const Point3<float>& a, const Point3<float>& b)
{
    return Vec(double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z);
}

bool isZero(const Vec& v)
{
    return v.x == 0 && v.y == 0 && v.z == 0;
}

Candidate through(const Vec& normal, const Point3<float>& q)
{
    return Candidate {normal, dot(normal, toVec(q))};
}

// A face of `own` as the plane: the other hull must lie wholly on one side, `own` on the other
// (judged by the first first-corner off the plane; all on it accepts).
bool faceSeparates(const Point3<float>* own, const std::vector<HullTriangle>& ownTris,
                   const Point3<float>* other, const std::vector<HullTriangle>& otherTris,
                   const HullTriangle& face, Candidate& found)
{
    const Vec normal = sub(own[face.y], own[face.x]).Cross(sub(own[face.z], own[face.x]));
    if (isZero(normal))
        return false;
    const Candidate c = through(normal, own[face.x]);
    const Side otherSide = c.sideOfHull(other, otherTris);
    if (otherSide == kStraddles)
        return false;
    // The plane holds a face of this convex hull, so the hull lies to one side of it and a single
    // corner off the plane settles which.
    for (const HullTriangle& t : ownTris) {
        const Side s = c.sideOf(own[t.x]);
        if (s == kOn)
            continue;
        if (s == otherSide)
            return false;
        found = c;
        return true;
    }
    found = c;
    return true;
}

using Edge = std::pair<unsigned, unsigned>;

// Distinct undirected edges, each new one put at the front.
std::list<Edge> edgesOf(const std::vector<HullTriangle>& tris)
{
    std::list<Edge> edges;
    for (const HullTriangle& t : tris) {
        for (Edge e : {Edge(t.x, t.y), Edge(t.x, t.z), Edge(t.y, t.z)}) {
            // Sorted ends are used only for comparing: (5, 2) and (2, 5) count as one edge, and
            // the list keeps the direction seen first.
            const Edge key(std::min(e.first, e.second), std::max(e.first, e.second));
            const bool known = std::any_of(edges.begin(), edges.end(), [&](const Edge& k) {
                return std::min(k.first, k.second) == key.first &&
                    std::max(k.first, k.second) == key.second;
            });
            if (!known)
                edges.push_front(e);
        }
    }
    return edges;
}

}  // namespace

bool SeparatePointSets3D(const Point3<float>* a, const std::vector<HullTriangle>& trianglesA,
                         const Point3<float>* b, const std::vector<HullTriangle>& trianglesB,
                         Plane3<float>& plane)
{
    Candidate found {};
    bool ok = false;
    for (const HullTriangle& f : trianglesA)
        if ((ok = faceSeparates(a, trianglesA, b, trianglesB, f, found)))
            break;
    if (!ok)
        for (const HullTriangle& f : trianglesB)
            if ((ok = faceSeparates(b, trianglesB, a, trianglesA, f, found)))
                break;
    if (!ok) {
        // Edge pairs are the costliest stage, each pair checking both hulls, so the lists are
        // built only once both face passes have failed.
        const std::list<Edge> edgesA = edgesOf(trianglesA), edgesB = edgesOf(trianglesB);
        for (auto ea = edgesA.begin(); !ok && ea != edgesA.end(); ++ea) {
            for (const Edge& eb : edgesB) {
                // A plane parallel to one edge of each hull, placed through A's edge. Parallel
                // edges give a zero normal and are skipped.
                const Vec normal =
                    sub(a[ea->second], a[ea->first]).Cross(sub(b[eb.second], b[eb.first]));
                if (isZero(normal))
                    continue;
                const Candidate c = through(normal, a[ea->first]);
                const Side sa = c.sideOfHull(a, trianglesA);
                if (sa == kStraddles)
                    continue;
                if (trianglesB.empty()) {
                    if (sa != kFront)
                        continue;
                } else {
                    const Side sb = c.sideOfHull(b, trianglesB);
                    if (sb == kStraddles || sb == sa)
                        continue;
                }
                found = c;
                ok = true;
                break;
            }
        }
    }
    // Also reached when both triangle lists are empty; plane keeps its old value.
    if (!ok)
        return false;
    // The offset changes sign because it moves across the equation. The normal is not scaled to
    // unit length, and A may be on either side.
    plane = Plane3<float>(float(found.normal.x), float(found.normal.y), float(found.normal.z),
                          float(-found.offset));
    return true;
}
