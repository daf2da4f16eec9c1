/*
 * Builds a tree of oriented bounding boxes over a set of triangles. BeginModel, AddTri and
 * EndModel collect triangle records and then run build_hierarchy, which computes one moment per
 * triangle, orients the root box from their sum and hands an index array to split_recurse. That
 * loop partitions the indices in place, orients the children from their groups' moments and turns
 * single triangles into leaves. The box code reaches triangles and moments through the model's
 * build_ pointers, so these must be set before splitting starts. Boxes stay in model coordinates
 * until a last pass makes them relative to their parents.
 */
#include "geometry/RAPID_model.h"

#include "base/GReporter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

void Identity(float m[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

// Component j of Rᵀ·v: the projection of v onto column j of R.
float Project(float const r[3][3], float const* v, int j)
{
    return r[0][j] * v[0] + r[1][j] * v[1] + r[2][j] * v[2];
}

void SwapColumns(float m[3][3], int a, int b)
{
    for (int i = 0; i < 3; ++i)
        std::swap(m[i][a], m[i][b]);
}

// Eigenvectors of a covariance with the axis of largest spread in column 0.
// Answers the sweeps the solver used.
int SortedEigenvectors(float covariance[3][3], float out[3][3])
{
    float e[3];
    int sweeps = Meigen(out, e, covariance);
    // After 50 sweeps Meigen has written neither e nor out, so nothing here may be compared or
    // swapped.
    if (sweeps >= 50)
        return sweeps;
    // Only column 0 is put in order; the other two stay unsorted. With eigenvalues (1, 5, 3) this
    // test holds, 3 > 5 fails, and columns 0 and 1 trade places.
    if (e[2] > e[0]) {
        SwapColumns(out, 0, e[2] > e[1] ? 2 : 1);
    } else if (!(e[0] > e[1])) {
        SwapColumns(out, 0, 1);
    }
    return sweeps;
}

// The child's rotation and centre re-expressed in the parent's frame.
void ToParentFrame(box const& parent, box& child)
{
    // The rotation becomes transpose(parent) times child, and the centre becomes the offset
    // between centres projected on the parent's axes. Both boxes must still be in model
    // coordinates. The results go to locals because the child's entries are read until the last
    // product is formed.
    float r[3][3], c[3], d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = child.center[i] - parent.center[i];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r[i][j] = parent.rotation[0][i] * child.rotation[0][j] +
                parent.rotation[1][i] * child.rotation[1][j] +
                parent.rotation[2][i] * child.rotation[2][j];
        c[i] = Project(parent.rotation, d, i);
    }
    std::memcpy(child.rotation, r, sizeof r);
    std::memcpy(child.center, c, sizeof c);
}

}  // namespace

void accum::Add(moment const& m)
{
    area += m.area;
    for (int i = 0; i < 3; ++i) {
        // During summing, mean holds area times mean; MeanCovariance does the division.
        // second_order is added as it is because compute_moments has already multiplied it by any
        // non-zero area.
        mean[i] += m.area * m.mean[i];
        for (int j = 0; j < 3; ++j)
            second_order[i][j] += m.second_order[i][j];
    }
}

// The total area must not be zero, which compute_moments ensures by replacing zero areas. The
// covariance is left multiplied by the area: scaling a matrix does not turn its eigenvectors, and
// only those are used.
void accum::MeanCovariance(float m[3], float c[3][3]) const
{
    for (int i = 0; i < 3; ++i)
        m[i] = mean[i] / area;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = second_order[i][j] - mean[i] * mean[j] / area;
}

void compute_moments(moment* M, tri* T, int n)
{
    bool zeroArea = false;
    float smallest = 0;
    for (int i = 0; i < n; ++i) {
        float const* p[3] = {T[i].p1, T[i].p2, T[i].p3};
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = p[1][k] - p[0][k];
            v[k] = p[2][k] - p[0][k];
        }
        float cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2],
              cz = u[0] * v[1] - u[1] * v[0];
        moment& m = M[i];
        m.area = 0.5f * std::sqrt(cx * cx + cy * cy + cz * cz);
        for (int k = 0; k < 3; ++k)
            m.mean[k] = (p[0][k] + p[1][k] + p[2][k]) / 3.0f;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                float s = p[0][a] * p[0][b] + p[1][a] * p[1][b] + p[2][a] * p[2][b];
                // Integral of the coordinate product over the triangle, where 9 times the means is
                // the product of the vertex sums. For one coordinate with vertex values 0, 0, 3
                // the mean is 1 and s is 9, giving area * 18 / 12 = 1.5 * area.
                m.second_order[a][b] =
                    m.area == 0 ? s : m.area * (9 * m.mean[a] * m.mean[b] + s) / 12.0f;
            }
        if (m.area == 0)
            zeroArea = true;
        else if (smallest == 0 || m.area < smallest)
            smallest = m.area;
    }
    if (!zeroArea)
        return;
    if (GReporter* reporter = GReporter::current)
        reporter->Warning("Some triangles of a collision model have zero area");
    if (smallest == 0)
        smallest = 1;
    // A weight of zero would drop the triangle from the mean, and a group made only of such
    // triangles would divide by zero in MeanCovariance.
    for (int i = 0; i < n; ++i)
        if (M[i].area == 0)
            M[i].area = smallest;
}

int Meigen(float vout[3][3], float dout[3], float a[3][3])
{
    // v accumulates the rotations. d is the working diagonal, b its value at the start of the
    // sweep, and z the changes made during the sweep.
    float v[3][3], b[3], d[3], z[3] = {0, 0, 0};
    Identity(v);
    for (int i = 0; i < 3; ++i)
        b[i] = d[i] = a[i][i];
    static int const pairs[3][3] = {
        {0, 1, 2}, {0, 2, 1}, {1, 2, 0}};  // p, q, and the index left over
    for (int sweep = 0; sweep < 50; ++sweep) {
        float sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        // Convergence is an exact zero test, which works because rotated and negligible elements
        // are set to 0 outright. A matrix that arrives diagonal returns 0 sweeps and the identity.
        if (sm == 0) {
            std::memcpy(vout, v, sizeof v);
            std::memcpy(dout, d, sizeof d);
            return sweep;
        }
        // The first three sweeps rotate only the larger elements; from then on every non-zero one
        // qualifies.
        float threshold = sweep < 3 ? 0.2f * sm / 9.0f : 0.0f;
        for (auto const& pq : pairs) {
            int p = pq[0], q = pq[1], r = pq[2];
            float g = 100.0f * std::fabs(a[p][q]);
            // From the fifth sweep on, an element so small that even 100 times its size does not
            // change either diagonal entry in float precision is dropped without a rotation.
            if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
                std::fabs(d[q]) + g == std::fabs(d[q])) {
                a[p][q] = 0;
                continue;
            }
            // Written as a negation so that a NaN element is skipped too. The sum sm then never
            // reaches zero, and the solver gives up after its 50 sweeps.
            if (!(std::fabs(a[p][q]) > threshold))
                continue;
            float h = d[q] - d[p];
            float t;
            // When h dwarfs the element, t is taken as the plain quotient, which avoids squaring a
            // huge theta.
            if (std::fabs(h) + g == std::fabs(h)) {
                t = a[p][q] / h;
            } else {
                float theta = 0.5f * h / a[p][q];
                // The smaller root keeps |t| at 1 or below, a turn of at most 45 degrees. With
                // both diagonal entries 1 and the element 0.5, theta is 0 and t is 1, so the
                // entries become 0.5 and 1.5.
                t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                if (theta < 0)
                    t = -t;
            }
            float c = 1.0f / std::sqrt(1 + t * t), s = t * c, tau = s / (1 + c);
            h = t * a[p][q];
            z[p] -= h;
            z[q] += h;
            d[p] -= h;
            d[q] += h;
            a[p][q] = 0;
            // Equal to x = c*ox - s*oy and y = s*ox + c*oy, since s * tau is 1 - c. Writing it as
            // a correction to the old value loses less precision when the angle is small.
            auto rotate = [&](float& x, float& y) {
                float ox = x, oy = y;
                x = ox - s * (oy + ox * tau);
                y = oy + s * (ox - oy * tau);
            };
            // The remaining off-diagonal pair, stored in the upper triangle.
            float& xr = p < r ? a[p][r] : a[r][p];
            float& yr = q < r ? a[q][r] : a[r][q];
            rotate(xr, yr);
            for (int j = 0; j < 3; ++j)
                rotate(v[j][p], v[j][q]);
        }
        // Rebuilding the diagonal from b plus the sweep's total change keeps rounding errors of
        // the single updates from piling up in d.
        for (int k = 0; k < 3; ++k) {
            b[k] += z[k];
            d[k] = b[k];
            z[k] = 0;
        }
    }
    if (GReporter* reporter = GReporter::current)
        reporter->Warning("eigen: too many iterations in Jacobi transform (%d)", 50);
    return 50;
}

// Fits the box to one triangle: axis 0 follows the longest edge, axis 2 the normal, and axis 1 is
// their cross product, giving a right-handed frame. Whatever rotation and centre the box held
// before are overwritten, so a parent need not prepare them for a leaf.
int box::split_recurse(int* t)
{
    tri* T = model->build_triangles + t[0];
    float const* p[3] = {T->p1, T->p2, T->p3};
    float e12[3], e23[3], e31[3];
    for (int k = 0; k < 3; ++k) {
        e12[k] = p[0][k] - p[1][k];
        e23[k] = p[1][k] - p[2][k];
        e31[k] = p[2][k] - p[0][k];
    }
    auto dot = [](float const* a, float const* b) {
        return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    auto normalize = [&](float* a) {
        float l = std::sqrt(dot(a, a));
        for (int k = 0; k < 3; ++k)
            a[k] /= l;  // a degenerate triangle keeps non-finite axes and never passes a box test
    };
    float d12 = dot(e12, e12), d23 = dot(e23, e23), d31 = dot(e31, e31);
    float a0[3], a1[3], a2[3];
    float const* longest = d12 > d23 ? (d12 > d31 ? e12 : e31) : (d23 > d31 ? e23 : e31);
    std::memcpy(a0, longest, sizeof a0);
    normalize(a0);
    a2[0] = e12[1] * e23[2] - e12[2] * e23[1];
    a2[1] = e12[2] * e23[0] - e12[0] * e23[2];
    a2[2] = e12[0] * e23[1] - e12[1] * e23[0];
    normalize(a2);
    a1[0] = a2[1] * a0[2] - a2[2] * a0[1];
    a1[1] = a2[2] * a0[0] - a2[0] * a0[2];
    a1[2] = a2[0] * a0[1] - a2[1] * a0[0];
    for (int i = 0; i < 3; ++i) {
        rotation[i][0] = a0[i];
        rotation[i][1] = a1[i];
        rotation[i][2] = a2[i];
    }
    float lo[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        lo[j] = hi[j] = Project(rotation, p[0], j);
        for (int v = 1; v < 3; ++v) {
            float x = Project(rotation, p[v], j);
            lo[j] = x < lo[j] ? x : lo[j];
            hi[j] = x > hi[j] ? x : hi[j];
        }
    }
    float c[3];
    for (int j = 0; j < 3; ++j) {
        // Projections of 2, 5 and 3 give a centre of 3.5 and a half size of 1.5. The centre is
        // still in box axes here; the loop below turns it back into model coordinates.
        c[j] = (lo[j] + hi[j]) / 2;
        half[j] = (hi[j] - lo[j]) / 2;
    }
    for (int i = 0; i < 3; ++i)
        center[i] = rotation[i][0] * c[0] + rotation[i][1] * c[1] + rotation[i][2] * c[2];
    first = second = nullptr;
    // Points into the model's triangle array, so a leaf is valid only while that array stays in
    // place.
    triangle = T;
    return RAPID_model::Success;
}

int box::split_recurse(int* t0, int n0)
{
    if (n0 == 1)
        return split_recurse(t0);

    struct Work {
        box* b;
        int* t;
        int n;
    };
    std::vector<Work> work;
    std::vector<std::pair<box*, box*>> children;  // (child, parent) in the order they were made
    try {
        work.push_back({this, t0, n0});
        // A box popped here already has its rotation and, if it covers two or more triangles, the
        // group's mean in center. The root gets them from build_hierarchy, the others from their
        // parent's turn in this loop.
        while (!work.empty()) {
            Work w = work.back();
            work.pop_back();
            box& b = *w.b;
            if (w.n == 1) {
                b.split_recurse(w.t);
                continue;
            }
            RAPID_model* m = b.model;
            int* t = w.t;
            int n = w.n;
            // center still holds the group's mean, not the box centre, so it has to be read before
            // it is overwritten below.
            float split = Project(b.rotation, b.center, 0);
            float lo[3], hi[3];
            accum firstSum, secondSum;
            int k = 0;
            for (int i = 0; i < n; ++i) {
                tri const& T = m->build_triangles[t[i]];
                float const* p[3] = {T.p1, T.p2, T.p3};
                for (int j = 0; j < 3; ++j)
                    for (int v = 0; v < 3; ++v) {
                        float x = Project(b.rotation, p[v], j);
                        if (i == 0 && v == 0) {
                            lo[j] = hi[j] = x;
                        } else {
                            lo[j] = x < lo[j] ? x : lo[j];
                            hi[j] = x > hi[j] ? x : hi[j];
                        }
                    }
                moment const& mo = m->build_moments[t[i]];
                float x = Project(b.rotation, mo.mean, 0);
                // Two triangles are always parted one and one, whatever their means. Larger groups
                // compare each triangle's mean with the split.
                if ((n != 2 && x < split) || (n == 2 && i == 0)) {
                    // Keeps the first group in t[0..k). If 4 and 9 belong to it, {7, 4, 9} becomes
                    // {4, 7, 9} and then {4, 9, 7}, with k ending at 2.
                    std::swap(t[i], t[k]);
                    ++k;
                    firstSum.Add(mo);
                } else {
                    secondSum.Add(mo);
                }
            }
            // All means fell on one side, as with coinciding triangles. Cutting the list in half,
            // 5 into 2 and 3, keeps both groups non-empty so the loop ends; the sums are redone
            // because they described the old grouping.
            if (k == 0 || k == n) {
                k = n / 2;
                firstSum.Clear();
                secondSum.Clear();
                for (int i = 0; i < n; ++i)
                    (i < k ? firstSum : secondSum).Add(m->build_moments[t[i]]);
            }
            float c[3];
            for (int j = 0; j < 3; ++j) {
                c[j] = (lo[j] + hi[j]) / 2;
                b.half[j] = (hi[j] - lo[j]) / 2;
            }
            for (int i = 0; i < 3; ++i)
                b.center[i] =
                    b.rotation[i][0] * c[0] + b.rotation[i][1] * c[1] + b.rotation[i][2] * c[2];
            b.triangle = nullptr;
            // Each split takes two boxes and n triangles need n - 1 splits, so with the root 2n -
            // 1 of the 2n allocated boxes are used.
            b.first = m->build_boxes + m->boxes_used++;
            b.second = m->build_boxes + m->boxes_used++;
            children.emplace_back(b.first, &b);
            children.emplace_back(b.second, &b);

            accum const* sums[2] = {&firstSum, &secondSum};
            box* kids[2] = {b.first, b.second};
            int counts[2] = {k, n - k};
            for (int g = 0; g < 2; ++g) {
                if (counts[g] > 1) {
                    float covariance[3][3];
                    sums[g]->MeanCovariance(kids[g]->center, covariance);
                    // Slow convergence falls back to the model axes. This also covers the 50-sweep
                    // case, in which the rotation was not written.
                    if (SortedEigenvectors(covariance, kids[g]->rotation) > 30)
                        Identity(kids[g]->rotation);
                }
            }
            // The second group goes on the stack first so the first is built first.
            work.push_back({b.second, t + k, n - k});
            // The two index ranges do not overlap, so a child can reorder its own part without
            // disturbing its sibling's.
            work.push_back({b.first, t, k});
        }
    } catch (std::bad_alloc const&) {
        return RAPID_model::ModelMemory;
    }
    // Children were made after their parents; converting in reverse order
    // reads every parent while it is still in model coordinates.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        ToParentFrame(*it->second, *it->first);
    return RAPID_model::Success;
}

RAPID_model::~RAPID_model()
{
    Clear();
}

// build_boxes is a second pointer to the same array as boxes, so it is reset but not deleted.
void RAPID_model::ReleaseTree()
{
    delete[] boxes;
    boxes = nullptr;
    box_count = 0;
    boxes_used = 0;
    build_boxes = nullptr;
}

// Leaves state alone; callers set it. The triangle array comes from malloc in AddTri and must go
// back through free, while the vertices belong to the caller.
void RAPID_model::Clear()
{
    ReleaseTree();
    std::free(triangles);
    triangles = nullptr;
    tri_count = tri_capacity = 0;
    delete[] build_moments;
    build_moments = nullptr;
    build_triangles = nullptr;
}

int RAPID_model::BeginModel()
{
    bool wasBuilding = state == Building;
    Clear();
    state = Building;
    // Starting over in the middle of a build is reported, but the model is emptied and ready for
    // triangles all the same.
    return wasBuilding ? OutOfOrder : Success;
}

int RAPID_model::AddTri(const float* p1, const float* p2, const float* p3, int id, int face)
{
    int result = Success;
    // Adding to a finished model discards its tree and old triangles and starts a new set. The
    // triangle is still stored, so OutOfOrder does not mean it was refused.
    if (state == Built) {
        Clear();
        state = Building;
        result = OutOfOrder;
    }
    if (tri_count == tri_capacity) {
        int32_t capacity = tri_capacity ? tri_capacity * 2 : 1;
        if (capacity <= tri_capacity)
            return ModelMemory;
        tri* grown = static_cast<tri*>(std::malloc(size_t(capacity) * sizeof(tri)));
        // The old array is released only after the new one is filled, so a failed allocation loses
        // no stored triangle.
        if (!grown)
            return ModelMemory;
        if (tri_count)
            std::memcpy(grown, triangles, size_t(tri_count) * sizeof(tri));
        std::free(triangles);
        triangles = grown;
        tri_capacity = capacity;
    }
    // Only the vertex pointers are kept, so the coordinates must stay in place until EndModel has
    // read them.
    triangles[tri_count++] = tri {face, id, p1, p2, p3};
    return result;
}

int RAPID_model::EndModel()
{
    if (tri_count == 0)
        return EmptyModel;
    int result = build_hierarchy();
    if (result == Success)
        state = Built;
    return result;
}

// Needs at least one triangle, which EndModel checks, because the root box is used
// unconditionally.
int RAPID_model::build_hierarchy()
{
    ReleaseTree();
    int n = tri_count;
    int* t = nullptr;
    // Frees the partial tree and the scratch arrays but keeps the triangles. t is captured by
    // reference, so it may still be null when this runs.
    auto fail = [&] {
        ReleaseTree();
        delete[] build_moments;
        build_moments = nullptr;
        build_triangles = nullptr;
        delete[] t;
        return ModelMemory;
    };
    boxes = new (std::nothrow) box[size_t(2) * n];
    if (!boxes)
        return fail();
    box_count = 2 * n;
    for (int i = 0; i < box_count; ++i) {
        box& b = boxes[i];
        Identity(b.rotation);
        b.center[0] = b.center[1] = b.center[2] = 0;
        b.half[0] = b.half[1] = b.half[2] = 0;
        b.first = b.second = nullptr;
        b.triangle = nullptr;
        b.model = this;
    }
    build_boxes = boxes;
    // Box 0 is the root; split_recurse hands out children from index 1.
    boxes_used = 1;

    build_moments = new (std::nothrow) moment[n];
    if (!build_moments)
        return fail();
    compute_moments(build_moments, triangles, n);
    accum all;
    for (int i = 0; i < n; ++i)
        all.Add(build_moments[i]);
    float covariance[3][3];
    // Stores the mean in the root's center, where split_recurse expects its split point.
    all.MeanCovariance(boxes[0].center, covariance);
    // A solver that gives up writes nothing: the root then keeps the identity.
    if (SortedEigenvectors(covariance, boxes[0].rotation) >= 50)
        Identity(boxes[0].rotation);

    t = new (std::nothrow) int[n];
    if (!t)
        return fail();
    for (int i = 0; i < n; ++i)
        t[i] = i;
    build_triangles = triangles;
    int result = boxes[0].split_recurse(t, n);
    if (result != Success)
        return fail();
    delete[] build_moments;
    build_moments = nullptr;
    build_triangles = nullptr;
    delete[] t;
    return Success;
}
