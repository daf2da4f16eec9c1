/*
 * Walks two trees of oriented boxes together and records the triangle pairs that touch. The matrix
 * entry points reduce each placement to a rotation, a translation and a scale for the first
 * Collide, which derives two relative transforms: box 2 in box 1's frame, handed down the
 * recursion, and model 1 in model 2's space, kept in members for the leaves. Hits are appended to
 * a growing array. Counters, transforms and pairs belong to the object, so it serves one query at
 * a time, and each query restarts the pair count.
 */
#include "geometry/rapidCollide.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/math/Matrix.h"

namespace {

void MxM(float out[3][3], const float a[3][3], const float b[3][3])
{
    // The product is built in a local so that out may be one of the operands.
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    std::copy(&r[0][0], &r[0][0] + 9, &out[0][0]);
}

// out = aT * b
void MTxM(float out[3][3], const float a[3][3], const float b[3][3])
{
    float r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = a[0][i] * b[0][j] + a[1][i] * b[1][j] + a[2][i] * b[2][j];
    std::copy(&r[0][0], &r[0][0] + 9, &out[0][0]);
}

void MxV(float out[3], const float a[3][3], const float v[3])
{
    const float r[3] = {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2],
                        a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
                        a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
    std::copy(r, r + 3, out);
}

void MTxV(float out[3], const float a[3][3], const float v[3])
{
    const float r[3] = {a[0][0] * v[0] + a[1][0] * v[1] + a[2][0] * v[2],
                        a[0][1] * v[0] + a[1][1] * v[1] + a[2][1] * v[2],
                        a[0][2] * v[0] + a[1][2] * v[1] + a[2][2] * v[2]};
    std::copy(r, r + 3, out);
}

void vsub(float out[3], const float* a, const float* b)
{
    for (int i = 0; i < 3; ++i)
        out[i] = a[i] - b[i];
}

void vcross(float out[3], const float a[3], const float b[3])
{
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                        a[0] * b[1] - a[1] * b[0]};
    std::copy(r, r + 3, out);
}

float vdot(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The rotation (transpose of the row-vector 3x3) and translation row of a matrix.
void placement(const Matrix& m, const float rows[3][3], float R[3][3], float T[3])
{
    // Matrix multiplies row vectors while this code uses R * x, hence the transpose. rows is
    // passed apart from m so that a caller can supply a rotation cleared of scale and still take
    // the translation from m.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            R[i][j] = rows[j][i];
        T[i] = m.m[3][i];
    }
}

void upperLeft(const Matrix& m, float out[3][3])
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = m.m[i][j];
}

}  // namespace

rapidCollide::~rapidCollide()
{
    delete[] pairs;
}

rapidCollide* rapidCollide::RAPID_initialize()
{
    box_tests = 0;
    pair_count = 0;
    pairs = nullptr;
    initialized = 1;
    return this;
}

int rapidCollide::Collide(float R1[3][3], float T1[3], float s1, RAPID_model* m1, float R2[3][3],
                          float T2[3], float s2, RAPID_model* m2, int queryMode)
{
    if (!initialized)
        RAPID_initialize();
    if (!m1 || !m2 || m1->state != RAPID_model::Built || m2->state != RAPID_model::Built ||
        !m1->boxes || !m2->boxes) {
        // Clearing the count keeps the last query's pairs from being read as this one's.
        pair_count = 0;
        return RAPID_model::NotBuilt;
    }
    first_only = queryMode == FirstPair;

    box* b1 = &m1->boxes[0];
    box* b2 = &m2->boxes[0];
    float tR1[3][3], tR2[3][3], tT1[3], tT2[3];
    // Puts both root boxes in world space: the rotations combine, and each centre goes through its
    // model's whole placement, s * R * c + T.
    MxM(tR1, R1, b1->rotation);
    MxV(tT1, R1, b1->center);
    MxM(tR2, R2, b2->rotation);
    MxV(tT2, R2, b2->center);
    for (int i = 0; i < 3; ++i) {
        tT1[i] = s1 * tT1[i] + T1[i];
        tT2[i] = s2 * tT2[i] + T2[i];
    }

    float R[3][3], T[3], d[3];
    // Places box 2 in box 1's frame, using the transpose as the inverse of a rotation. Dividing by
    // s1 keeps box 1's extents in their stored units, so just box 2 needs scaling, by s. With s1 =
    // 2, s2 = 6 and centres 10 apart, T has length 5 and s is 3. Both scales must be nonzero, as
    // each is a divisor here.
    MTxM(R, tR1, tR2);
    vsub(d, tT2, tT1);
    MTxV(T, tR1, d);
    for (float& t : T)
        t /= s1;
    const float s = s2 / s1;

    // The triangle test runs in model 2's space, so one triangle of each pair needs moving. This
    // is model 1's placement followed by the inverse of model 2's: R2T * (s1 * R1 * x + T1 - T2) /
    // s2.
    MTxM(tri_rotation, R2, R1);
    vsub(d, T1, T2);
    MTxV(tri_translation, R2, d);
    for (float& t : tri_translation)
        t /= s2;
    tri_scale = s1 / s2;

    box_tests = tri_tests = pair_count = 0;
    return collide_recursive(b1, b2, R, T, s);
}

int rapidCollide::Collide(const Matrix& M1, RAPID_model* m1, const Matrix& M2, RAPID_model* m2,
                          int queryMode)
{
    float rows1[3][3], rows2[3][3], R1[3][3], R2[3][3], T1[3], T2[3];
    upperLeft(M1, rows1);
    upperLeft(M2, rows2);
    placement(M1, rows1, R1, T1);
    placement(M2, rows2, R2, T2);
    // With the scale given as 1, any scale inside the matrices would break the use of the
    // transpose as the inverse.
    return Collide(R1, T1, 1, m1, R2, T2, 1, m2, queryMode);
}

int rapidCollide::CollideWithScale(const Matrix& M1, RAPID_model* m1, const Matrix& M2,
                                   RAPID_model* m2, int queryMode)
{
    float R[2][3][3], T[2][3], s[2];
    const Matrix* in[2] = {&M1, &M2};
    for (int k = 0; k < 2; ++k) {
        Point3<float> scale, shear, angles, translation;
        in[k]->Decompose(scale, shear, angles, translation);
        float rows[3][3];
        // Rebuilding the rotation from the angles leaves out scale and shear. The translation
        // still comes from the matrix's own last row, and y and z scales are ignored.
        upperLeft(RotationMatrix(angles), rows);
        placement(*in[k], rows, R[k], T[k]);
        s[k] = scale.x;
    }
    return Collide(R[0], T[0], s[0], m1, R[1], T[1], s[1], m2, queryMode);
}

int rapidCollide::collide_recursive(box* b1, box* b2, float R[3][3], float T[3], float s)
{
    // In FirstPair mode this ends the siblings still waiting on the stack. Success means that the
    // walk ran without error, not that something was hit; pair_count tells that.
    if (first_only && pair_count > 0)
        return RAPID_model::Success;
    ++box_tests;
    float d[3] = {s * b2->half[0], s * b2->half[1], s * b2->half[2]};
    if (obb_disjoint(R, T, b1->half, d) != 0)
        return RAPID_model::Success;
    if (b1->leaf() && b2->leaf())
        return collideLeaves(b1, b2);

    float cR[3][3], cT[3], diff[3];
    // Splits b1 if b2 is a leaf, or if b1 has children and the larger first half extent; otherwise
    // splits b2. With both splittable, halves 4 and 3 split b1, while 3 and 3 split b2. Two leaves
    // were handled above, so the box chosen here is not a leaf.
    if (b2->leaf() || (!b1->leaf() && b1->half[0] > b2->half[0])) {
        for (box* c : {b1->second, b1->first}) {
            if (!c)
                continue;
            // A child's rotation and centre are relative to its parent box, so the inverse of that
            // step re-expresses b2 in the child's frame. s stays, since b1's units do not change.
            MTxM(cR, c->rotation, R);
            vsub(diff, T, c->center);
            MTxV(cT, c->rotation, diff);
            const int rc = collide_recursive(c, b2, cR, cT, s);
            if (rc != RAPID_model::Success)
                return rc;
        }
    } else {
        for (box* c : {b2->second, b2->first}) {
            if (!c)
                continue;
            // Here the child's placement is appended instead. Its centre is in model 2's units and
            // needs s before it is added to T.
            MxM(cR, R, c->rotation);
            MxV(cT, R, c->center);
            for (int i = 0; i < 3; ++i)
                cT[i] = s * cT[i] + T[i];
            const int rc = collide_recursive(b1, c, cR, cT, s);
            if (rc != RAPID_model::Success)
                return rc;
        }
    }
    return RAPID_model::Success;
}

int rapidCollide::collideLeaves(box* b1, box* b2)
{
    const tri* t1 = b1->triangle;
    const tri* t2 = b2->triangle;
    if (!t1 || !t2)
        return RAPID_model::Success;
    float p[3][3];
    // Triangle corners are in model coordinates, not box coordinates, so they go through the
    // members set by Collide and not through the R and T of the walk.
    const float* in[3] = {t1->p1, t1->p2, t1->p3};
    for (int k = 0; k < 3; ++k) {
        MxV(p[k], tri_rotation, in[k]);
        for (int i = 0; i < 3; ++i)
            p[k][i] = tri_scale * p[k][i] + tri_translation[i];
    }
    ++tri_tests;
    if (tri_contact(p[0], p[1], p[2], t2->p1, t2->p2, t2->p3))
        return add_collision(t1->id, t1->face, t2->id, t2->face);
    return RAPID_model::Success;
}

int rapidCollide::add_collision(int first_id, int first_face, int second_id, int second_face)
{
    // Capacity goes 10, 20, 40 and so on, so the 11th pair causes the first copy. The new block is
    // obtained before the old one is freed: on failure the pairs found so far stay readable, and
    // PairMemory unwinds the recursion.
    if (!pairs || pair_count >= pair_capacity) {
        const int32_t capacity = pairs ? pair_capacity * 2 : 10;
        tri_pair* grown = new (std::nothrow) tri_pair[capacity];
        if (!grown)
            return RAPID_model::PairMemory;
        if (pairs) {
            std::copy(pairs, pairs + pair_count, grown);
            delete[] pairs;
        } else {
            pair_count = 0;
        }
        pairs = grown;
        pair_capacity = capacity;
    }
    pairs[pair_count++] = tri_pair {first_id, second_id, first_face, second_face};
    return RAPID_model::Success;
}

int obb_disjoint(float B[3][3], float T[3], float a[3], float b[3])
{
    float Bf[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            Bf[i][j] = std::fabs(B[i][j]) + 0.000001f;

    // Written as !(value <= bound) so a NaN separates.
    auto separates = [](float value, float bound) { return !(std::fabs(value) <= bound); };
    // Face axes come first: 1, 3 and 4 are a's axes, 2, 5 and 6 are b's, which are the columns of
    // B. With B the identity, all half extents 1 and T = (3, 0, 0), the bound is about 2, so this
    // answers 1.
    if (separates(T[0], a[0] + b[0] * Bf[0][0] + b[1] * Bf[0][1] + b[2] * Bf[0][2]))
        return 1;
    if (separates(T[0] * B[0][0] + T[1] * B[1][0] + T[2] * B[2][0],
                  b[0] + a[0] * Bf[0][0] + a[1] * Bf[1][0] + a[2] * Bf[2][0]))
        return 2;
    if (separates(T[1], a[1] + b[0] * Bf[1][0] + b[1] * Bf[1][1] + b[2] * Bf[1][2]))
        return 3;
    if (separates(T[2], a[2] + b[0] * Bf[2][0] + b[1] * Bf[2][1] + b[2] * Bf[2][2]))
        return 4;
    if (separates(T[0] * B[0][1] + T[1] * B[1][1] + T[2] * B[2][1],
                  b[1] + a[0] * Bf[0][1] + a[1] * Bf[1][1] + a[2] * Bf[2][1]))
        return 5;
    if (separates(T[0] * B[0][2] + T[1] * B[1][2] + T[2] * B[2][2],
                  b[2] + a[0] * Bf[0][2] + a[1] * Bf[1][2] + a[2] * Bf[2][2]))
        return 6;
    // The other axes are cross products of a's axis i and b's axis j, numbered 7 + 3 * i + j. The
    // extents along those two axes drop out of the bound because the cross product is
    // perpendicular to both.
    if (separates(T[2] * B[1][0] - T[1] * B[2][0],
                  a[1] * Bf[2][0] + a[2] * Bf[1][0] + b[1] * Bf[0][2] + b[2] * Bf[0][1]))
        return 7;
    if (separates(T[2] * B[1][1] - T[1] * B[2][1],
                  a[1] * Bf[2][1] + a[2] * Bf[1][1] + b[0] * Bf[0][2] + b[2] * Bf[0][0]))
        return 8;
    if (separates(T[2] * B[1][2] - T[1] * B[2][2],
                  a[1] * Bf[2][2] + a[2] * Bf[1][2] + b[0] * Bf[0][1] + b[1] * Bf[0][0]))
        return 9;
    if (separates(T[0] * B[2][0] - T[2] * B[0][0],
                  a[0] * Bf[2][0] + a[2] * Bf[0][0] + b[1] * Bf[1][2] + b[2] * Bf[1][1]))
        return 10;
    if (separates(T[0] * B[2][1] - T[2] * B[0][1],
                  a[0] * Bf[2][1] + a[2] * Bf[0][1] + b[0] * Bf[1][2] + b[2] * Bf[1][0]))
        return 11;
    if (separates(T[0] * B[2][2] - T[2] * B[0][2],
                  a[0] * Bf[2][2] + a[2] * Bf[0][2] + b[0] * Bf[1][1] + b[1] * Bf[1][0]))
        return 12;
    if (separates(T[1] * B[0][0] - T[0] * B[1][0],
                  a[0] * Bf[1][0] + a[1] * Bf[0][0] + b[1] * Bf[2][2] + b[2] * Bf[2][1]))
        return 13;
    if (separates(T[1] * B[0][1] - T[0] * B[1][1],
                  a[0] * Bf[1][1] + a[1] * Bf[0][1] + b[0] * Bf[2][2] + b[2] * Bf[2][0]))
        return 14;
    if (separates(T[1] * B[0][2] - T[0] * B[1][2],
                  a[0] * Bf[1][2] + a[1] * Bf[0][2] + b[0] * Bf[2][1] + b[1] * Bf[2][0]))
        return 15;
    return 0;
}

int project6(const float* axis, const float* p1, const float* p2, const float* p3, const float* q1,
             const float* q2, const float* q3)
{
    const float P1 = vdot(axis, p1), P2 = vdot(axis, p2), P3 = vdot(axis, p3);
    const float Q1 = vdot(axis, q1), Q2 = vdot(axis, q2), Q3 = vdot(axis, q3);
    const float minP = std::min({P1, P2, P3}), maxP = std::max({P1, P2, P3});
    const float minQ = std::min({Q1, Q2, Q3}), maxQ = std::max({Q1, Q2, Q3});
    // The strict comparison makes touching intervals overlap: 0 to 2 against 2 to 5 answers 1. A
    // zero axis projects everything to 0 and so cannot separate, which makes cross products of
    // parallel edges harmless.
    return (minP > maxQ || minQ > maxP) ? 0 : 1;
}

int tri_contact(const float* P1, const float* P2, const float* P3, const float* Q1, const float* Q2,
                const float* Q3)
{
    float p1[3] = {0, 0, 0}, p2[3], p3[3], q1[3], q2[3], q3[3];
    // Taking P1 as the origin keeps the projected numbers small for triangles far from the model's
    // origin.
    vsub(p2, P2, P1);
    vsub(p3, P3, P1);
    vsub(q1, Q1, P1);
    vsub(q2, Q2, P1);
    vsub(q3, Q3, P1);

    float e[3][3], f[3][3];
    vsub(e[0], p2, p1);
    vsub(e[1], p3, p2);
    vsub(e[2], p1, p3);
    vsub(f[0], q2, q1);
    vsub(f[1], q3, q2);
    vsub(f[2], q1, q3);

    float axis[3];
    auto separated = [&](const float* a) { return project6(a, p1, p2, p3, q1, q2, q3) == 0; };
    float n[3], m[3];
    vcross(n, e[0], e[1]);
    vcross(m, f[0], f[1]);
    // The two plane normals are tried first; one separating axis is enough to rule out contact. Up
    // to 17 axes are tried: 2 normals, 9 edge pairs and 3 in-plane axes for each triangle.
    if (separated(n) || separated(m))
        return 0;
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 3; ++k) {
            vcross(axis, e[j], f[k]);
            if (separated(axis))
                return 0;
        }
    }
    // For coplanar triangles the edge cross products above all point along the normal and cannot
    // separate them. These axes lie in the plane, perpendicular to each edge, and settle that
    // case.
    for (int k = 0; k < 3; ++k) {
        vcross(axis, e[k], n);
        if (separated(axis))
            return 0;
    }
    for (int k = 0; k < 3; ++k) {
        vcross(axis, f[k], m);
        if (separated(axis))
            return 0;
    }
    return 1;
}
