/*
 * Turns a rational B-spline surface into a triangle grid on demand. Init stores knots and
 * homogeneous control points, derives the per-span polynomials and sets step limits and base
 * counts. Before a draw, Tessellate picks step counts and calls ComputeShell if the grid is stale;
 * picking does so through PrepareForPick and keeps the counts unless they are far above the base.
 * ComputeShell refreshes the cached basis tables when the counts differ from the evaluated ones,
 * then hands points, normals, texture coordinates and faces to the GShell base. Culling and box
 * traversals need only the control points.
 */
#include "geometry/GNurbsShell.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "geometry/GRaySelectTraversal.h"
#include "geometry/NurbsBasis.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GRenderState.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

SN_NODE_IMPLEMENT(GNurbsShell, GShell)

namespace {

// All three values have the form 4k + 3, so r3 leaves them unchanged.
constexpr int kMinStepsFloor = 3;
constexpr int kMaxStepsFloor = 159;
constexpr int kMaxStepsCeiling = 1023;

// The weight of point i under the rule shared by Init and setWeight.
template <class W> float weightOf(int count, const W* weights, int points, int i)
{
    if (!weights || count <= 0)
        return 1;
    if (count == 1)
        return float(weights[0]);
    // Surplus weights are ignored. A count above one but below the number of points cannot be
    // matched to the points and falls through to 1: with 12 points, 20 weights are used one per
    // point, while 5 are not used at all.
    if (count >= points)
        return float(weights[i]);
    return 1;
}

// A node's tessellation value in steps: 0 is twice the dimension, -n is n times it.
int stepsFor(int tessellation, int dimension)
{
    // The product is formed in 64 bits because a large negative tessellation times the dimension
    // can exceed an int; the cap then makes the cast back lossless. With dimension 10, 0 gives 20
    // steps and -3 gives 30.
    const int64_t steps = tessellation == 0 ? 2 * int64_t(dimension)
        : tessellation < 0                  ? -int64_t(tessellation) * dimension
                                            : tessellation;
    return int(std::min<int64_t>(steps, kMaxStepsCeiling * 8));
}

// The per-span polynomials of the basis functions of degree p, built up from degree 0 by the
// Cox-de Boor recursion on coefficient lists (in the absolute parameter).
void basisCoefficients(const std::vector<float>& U, int spans, int p, std::vector<double>& out)
{
    const int order = p + 1;
    // Spans are outermost, then basis functions, then powers, matching the lookup in
    // evaluateDirection.
    out.assign(size_t(spans) * size_t(order) * size_t(order), 0.0);
    // poly[r][k]: the function N_(K - p + r, q) of the current degree q on span K.
    std::vector<double> poly(size_t(order + 1) * size_t(order), 0.0), next(poly.size());
    auto at = [order](std::vector<double>& a, int r, int k) -> double& {
        return a[size_t(r) * size_t(order) + size_t(k)];
    };
    for (int s = 0; s < spans; ++s) {
        // Span s runs from knot s + p to the next one, because the first p knots lie before the
        // domain.
        const int K = s + p;
        // On span K only the degree 0 function with index K is nonzero. Each pass raises the
        // degree by one and widens the nonzero rows downwards by one, so the loop over r starts at
        // p - q. For p = 1 and knots 0, 0, 1, 1 the single span ends with row 0 = 1 - t and row 1
        // = t.
        std::fill(poly.begin(), poly.end(), 0.0);
        at(poly, p, 0) = 1;  // N_(K, 0)
        for (int q = 1; q <= p; ++q) {
            std::fill(next.begin(), next.end(), 0.0);
            for (int r = p - q; r <= p; ++r) {
                const int i = K - p + r;
                const double a = U[size_t(i)], b = U[size_t(i + q)];
                const double c = U[size_t(i + 1)], d = U[size_t(i + q + 1)];
                for (int k = 0; k <= q; ++k) {
                    double value = 0;
                    // Repeated knots make the denominator zero; the term then counts as zero,
                    // which is the usual convention of the recursion. Multiplying by t shifts the
                    // coefficients up one power, hence the k - 1 lookup.
                    if (b != a) {  // (t - a) / (b - a) * N_(i, q - 1)
                        const double lower = k > 0 ? at(poly, r, k - 1) : 0;
                        value += (lower - a * at(poly, r, k)) / (b - a);
                    }
                    // Row p + 1 would be a function that starts after span K and is zero there, so
                    // it is left out.
                    if (d != c && r + 1 <= p) {  // (d - t) / (d - c) * N_(i + 1, q - 1)
                        const double lower = k > 0 ? at(poly, r + 1, k - 1) : 0;
                        value += (d * at(poly, r + 1, k) - lower) / (d - c);
                    }
                    at(next, r, k) = value;
                }
            }
            // The pass reads the old degree while writing the new one, so the two buffers must
            // stay separate until here.
            poly.swap(next);
        }
        for (int j = 0; j <= p; ++j)
            for (int k = 0; k <= p; ++k)
                out[size_t(k + order * (j + s * order))] = at(poly, j, k);
    }
}

// A given vector must hold dimension + p + 1 values; they are copied without any check.
template <class K> void copyKnots(std::vector<float>& knots, const K* given, int dimension, int p)
{
    knots.resize(size_t(dimension + p + 1));
    if (given)
        for (size_t i = 0; i < knots.size(); ++i)
            knots[i] = float(given[i]);
    else
        ComputeKnotVector(dimension - 1, p, knots.data());
}

}  // namespace

GNurbsShell::GNurbsShell() = default;
GNurbsShell::~GNurbsShell() = default;

int GNurbsShell::Init(int uDim, int vDim, int uOrd, int vOrd, const float* controlPoint,
                      int weightCount, const float* weight, const float* uKnots,
                      const float* vKnots, int uTessellation, int vTessellation)
{
    uDimension = uDim;
    vDimension = vDim;
    uOrder = uOrd;
    vOrder = vOrd;
    uDegree = uOrder - 1;
    vDegree = vOrder - 1;
    uKnotCount = uDimension + uOrder;
    vKnotCount = vDimension + vOrder;
    uSpans = uDimension - uOrder + 1;
    vSpans = vDimension - vOrder + 1;
    // Both flags go down, since a new surface may need other points as well as another topology.
    pointsValid = facesValid = false;
    copyKnots(uKnot, uKnots, uDimension, uDegree);
    copyKnots(vKnot, vKnots, vDimension, vDegree);
    // The records must exist before setPoints and setWeight fill them. Without control points the
    // coordinates keep the value 1.
    controlPoints.assign(size_t(uDimension) * size_t(vDimension) * 4, 1.0f);
    setPoints(controlPoint);
    setWeight(weightCount, weight);
    ComputeBasisCoefficients();
    // The cached basis tables belong to the previous knots. Without this reset, ComputeShell would
    // reuse them whenever the step counts happened to stay the same.
    uEvaluatedSteps = vEvaluatedSteps = 0;
    InitTessellationValues(uTessellation, vTessellation);
    return 1;
}

int GNurbsShell::Init(int uDim, int vDim, int uOrd, int vOrd, const float* controlPoint,
                      int weightCount, const double* weight, const double* uKnots,
                      const double* vKnots, int uTessellation, int vTessellation)
{
    std::vector<float> u, v;
    if (uKnots) {
        u.assign(uKnots, uKnots + uDim + uOrd);
    }
    if (vKnots) {
        v.assign(vKnots, vKnots + vDim + vOrd);
    }
    // The float overload builds everything with weights of 1, and the double weights are put in
    // afterwards. That is enough because neither the basis nor the step counts depend on weights.
    Init(uDim, vDim, uOrd, vOrd, controlPoint, 0, static_cast<const float*>(nullptr),
         uKnots ? u.data() : nullptr, vKnots ? v.data() : nullptr, uTessellation, vTessellation);
    setWeight(weightCount, weight);
    return 1;
}

void GNurbsShell::setPoints(const float* controlPoint)
{
    if (!controlPoint)
        return;
    for (int u = 0; u < uDimension; ++u)
        for (int v = 0; v < vDimension; ++v) {
            // The input has u fastest, while the records have v fastest. In a 4 x 3 grid, point
            // (2, 1) is read from float 3 * (2 + 1 * 4) = 18 and written at float 4 * (2 * 3 + 1)
            // = 28.
            const float* p = controlPoint + 3 * (size_t(u) + size_t(v) * size_t(uDimension));
            float* record = &controlPoints[4 * (size_t(u) * size_t(vDimension) + size_t(v))];
            record[0] = p[0];
            record[1] = p[1];
            record[2] = p[2];
        }
    action_flags |= ActionBBox;
    // Moving points leaves the triangles' vertex indices intact, so facesValid is not touched.
    pointsValid = false;
}

// The first argument is not used: the number read is fixed by Init, so the array must hold
// uDimension * vDimension points, each laid out as three adjacent floats.
void GNurbsShell::setControlPoints(int, const Point3<float>* points)
{
    if (!points || controlPoints.empty() || uDimension == 0 || vDimension == 0)
        return;
    setPoints(&points[0].x);
}

// Only w is replaced. As x, y and z are taken as already multiplied by w, a new weight also moves
// the projected point: x = 4 lies at 4 with weight 1 and at 2 with weight 2.
void GNurbsShell::setWeight(int count, const float* weights)
{
    const int points = uDimension * vDimension;
    for (int u = 0; u < uDimension; ++u)
        for (int v = 0; v < vDimension; ++v)
            controlPoints[4 * (size_t(u) * size_t(vDimension) + size_t(v)) + 3] =
                weightOf(count, weights, points, u + v * uDimension);
    action_flags |= ActionBBox;
    pointsValid = false;
}

void GNurbsShell::setWeight(int count, const double* weights)
{
    std::vector<float> w;
    if (weights && count > 0)
        w.assign(weights, weights + count);
    setWeight(count, weights ? w.data() : nullptr);
}

int GNurbsShell::SetRenderQuality(float scale)
{
    // Relative to baseQuality, so this belongs after Init: InitTessellationValues sets
    // renderQuality back to the base value. The scale takes effect at the next
    // ComputeTessellationValues, except in mode 1, which does not read it.
    renderQuality = scale * baseQuality;
    return 1;
}

void GNurbsShell::ComputeBasisCoefficients()
{
    basisCoefficients(uKnot, uSpans, uDegree, uCoefficients);
    basisCoefficients(vKnot, vSpans, vDegree, vCoefficients);
}

// Traced for both dimensions 10 and both values 0: 20 steps are wanted, the lower limit becomes 4,
// the upper one 159, and r3 turns 20 into 23 base steps. The base quality is then 2 * 23 * 23 =
// 1058, the number of triangles in the base grid.
void GNurbsShell::InitTessellationValues(int uTessellation, int vTessellation)
{
    const int uTess = stepsFor(uTessellation, uDimension);
    const int vTess = stepsFor(vTessellation, vDimension);
    const int uMin = std::max(kMinStepsFloor, int(float(uTess) * 0.2f));
    const int vMin = std::max(kMinStepsFloor, int(float(vTess) * 0.2f));
    const int uMax = std::clamp(uTess, kMaxStepsFloor, kMaxStepsCeiling);
    const int vMax = std::clamp(vTess, kMaxStepsFloor, kMaxStepsCeiling);
    SetTessellationLimits(uMin, vMin, uMax, vMax);
    const int u = r3(std::max(std::min(uTess, uMaxSteps), uMinSteps));
    const int v = r3(std::max(std::min(vTess, vMaxSteps), vMinSteps));
    if (u != uSteps || v != vSteps)
        tessellationChanged = true;
    uSteps = uBaseSteps = u;
    vSteps = vBaseSteps = v;
    baseQuality = renderQuality = 2.0f * float(uSteps) * float(vSteps);
}

void GNurbsShell::SetTessellationLimits(int uMin, int vMin, int uMax, int vMax)
{
    // Raising the maximum to at least the minimum keeps the later clamps consistent.
    const int u = r3(std::max(uMax, uMin)), v = r3(std::max(vMax, vMin));
    if (u == uMaxSteps && v == vMaxSteps)
        return;
    // Stays down while the tables are reallocated, so that ComputeShell refuses to work if an
    // allocation throws halfway.
    limitsReady = false;
    uMaxSteps = u;
    vMaxSteps = v;
    uMinSteps = uMin;
    vMinSteps = vMin;
    // The tables are sized for the largest count, one sample more than steps, so later changes of
    // the counts within the limits need no reallocation.
    const size_t uSamples = size_t(uMaxSteps) + 1, vSamples = size_t(vMaxSteps) + 1;
    uBasis.assign(uSamples * size_t(uOrder), 0.0f);
    uBasisDerivative.assign(uBasis.size(), 0.0f);
    vBasis.assign(vSamples * size_t(vOrder), 0.0f);
    vBasisDerivative.assign(vBasis.size(), 0.0f);
    uSample.assign(uSamples, 0.0f);
    vSample.assign(vSamples, 0.0f);
    uSampleSpan.assign(uSamples, 0);
    vSampleSpan.assign(vSamples, 0);
    // The tables now hold zeros, so the next ComputeShell has to evaluate them even for unchanged
    // counts.
    uEvaluatedSteps = vEvaluatedSteps = 0;
    limitsReady = true;
}

int GNurbsShell::ComputeTessellationValues(int mode)
{
    if (uBaseSteps <= 0 || vBaseSteps <= 0 || baseQuality <= 0)
        return 0;
    double c;
    // After InitTessellationValues, baseQuality is twice the product of the base counts, so mode 1
    // reduces to the square root of screenSize. Mode 3 also takes the quality scale under the
    // root, while the other modes apply the scale directly to each direction: scale 2 turns 23
    // steps into 46, then 47.
    if (mode == 1)
        c = std::sqrt(double(baseQuality) * screenSize / uBaseSteps / vBaseSteps * 0.5);
    else if (mode == 3)
        c = std::sqrt(double(renderQuality) * screenSize / uBaseSteps / vBaseSteps * 0.5);
    else
        c = double(renderQuality) / baseQuality;
    // A huge or broken scale must not overflow the counts; the budget brings them down anyway.
    c = std::isfinite(c) ? std::clamp(c, 0.0, 1.0e4) : 1.0;
    int u = int(uBaseSteps * c), v = int(vBaseSteps * c);
    if (u < 4)
        u = 3;
    if (v < 4)
        v = 3;
    int U = r3(u), V = r3(v);
    // Both vertices and triangles must fit the budget, so each pass takes about a quarter off each
    // direction. 159 x 159 has 25600 vertices but 50562 triangles; one pass gives 120, rounded to
    // 123, and 30258 triangles fit. Rounding stops the shrinking at 15 or below, where the budget
    // is long met.
    while (int64_t(U + 1) * (V + 1) > maxGridVertices || 2 * int64_t(U) * V > maxGridVertices) {
        if (U > 4)
            U -= U / 4;
        if (V > 4)
            V -= V / 4;
        U = r3(U);
        V = r3(V);
    }
    // Small changes keep the present grid and avoid a new evaluation: going from 23 to 19 with a
    // base of 23 is a change of 0.17 and is dropped, while going to 15 is 0.35 and goes through.
    if (std::abs(U - uSteps) / float(uBaseSteps) < 0.25f)
        return 0;
    // The sample tables hold only the maximum count plus one entries, so this clamp keeps
    // evaluateDirection within them. The minimum need not have the form 4k + 3, hence the second
    // rounding.
    U = r3(std::max(std::min(U, uMaxSteps), uMinSteps));
    V = r3(std::max(std::min(V, vMaxSteps), vMinSteps));
    if (U != uSteps || V != vSteps)
        tessellationChanged = true;
    uSteps = U;
    vSteps = V;
    return 1;
}

// Walks the domain, from knot number degree to knot number dimension, in equal steps. For degree
// 2, dimension 4, knots 0, 0, 0, 1, 2, 2, 2 and 3 steps, the samples 0, 0.67, 1.33 and 2 get the
// spans 2, 2, 3 and 3.
void GNurbsShell::evaluateDirection(int steps, int degree, int dimension, int spans,
                                    const std::vector<float>& knots,
                                    const std::vector<double>& coefficients,
                                    std::vector<float>& sample, std::vector<int32_t>& sampleSpan,
                                    std::vector<float>& basis, std::vector<float>& derivative)
{
    const int order = degree + 1;
    const float a = knots[size_t(degree)], b = knots[size_t(dimension)];
    const float step = (b - a) / float(steps);
    float t = a;
    int s = 0;
    for (int i = 0; i <= steps; ++i, t += step) {
        // A loop rather than a test, because one step may cross several knots, repeated ones
        // included. A sample on an inner knot belongs to the span that follows; the bound on s
        // keeps the end of the domain in the last span.
        while (s < spans - 1 && t >= knots[size_t(s + degree + 1)])
            ++s;
        sample[size_t(i)] = t;
        sampleSpan[size_t(i)] = s + degree;
        for (int j = 0; j <= degree; ++j) {
            const double* c = &coefficients[size_t(order * (j + s * order))];
            // Horner's scheme for the polynomial and its derivative; for degree 2 the slope is
            // built as t * 2 * c[2] + c[1].
            double value = c[degree], slope = degree * c[degree];
            for (int k = degree - 1; k >= 0; --k)
                value = t * value + c[k];
            for (int k = degree - 1; k >= 1; --k)
                slope = t * slope + k * c[k];
            basis[size_t(i * order + j)] = float(value);
            derivative[size_t(i * order + j)] = degree > 0 ? float(slope) : 0.0f;
        }
    }
}

void GNurbsShell::EvaluateBasisFunctions()
{
    evaluateDirection(uSteps, uDegree, uDimension, uSpans, uKnot, uCoefficients, uSample,
                      uSampleSpan, uBasis, uBasisDerivative);
    evaluateDirection(vSteps, vDegree, vDimension, vSpans, vKnot, vCoefficients, vSample,
                      vSampleSpan, vBasis, vBasisDerivative);
}

int GNurbsShell::ComputeShell()
{
    // A change of counts alters the vertex numbering as well as the points. The flag itself stays
    // up until the new faces are set, so a call that fails before then is repeated in full.
    if (tessellationChanged)
        pointsValid = facesValid = false;
    if (!limitsReady || uSteps <= 0 || vSteps <= 0 || controlPoints.empty())
        return 0;
    const int columns = vSteps + 1;
    const int n = (uSteps + 1) * columns;
    // Everything is built in local arrays, so running out of memory here leaves the shell's
    // present grid in place.
    PointArray points, normals, texCoords;
    try {
        points.Resize(n, false, true);
        normals.Resize(n, false, true);
        texCoords.Resize(n, false, true);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // Catches a Resize that fell short without throwing, before anything is written by index.
    if (points.getLength() < n || normals.getLength() < n || texCoords.getLength() < n)
        return -1;
    if (uSteps != uEvaluatedSteps || vSteps != vEvaluatedSteps) {
        EvaluateBasisFunctions();
        uEvaluatedSteps = uSteps;
        vEvaluatedSteps = vSteps;
    }

    // The u sums of a row (A: values, B: u derivatives) are reused while v stays in a span.
    struct H {
        float x, y, z, w;
    };
    // Summing over u first leaves one short sum over v per sample. The partial sums depend on the
    // v span but not on the v sample within it, so they are redone only when the span changes or a
    // new row starts.
    std::vector<H> A(static_cast<size_t>(vOrder)), B(static_cast<size_t>(vOrder));
    const float du = 1.0f / float(uSteps), dv = 1.0f / float(vSteps);
    float s = 0;
    for (int i = 0; i <= uSteps; ++i, s += du) {
        const int su = uSampleSpan[size_t(i)];
        const float* Nu = &uBasis[size_t(i * uOrder)];
        const float* Du = &uBasisDerivative[size_t(i * uOrder)];
        int lastSpan = -1;
        float t = 0;
        for (int j = 0; j <= vSteps; ++j, t += dv) {
            const int sv = vSampleSpan[size_t(j)];
            if (j == 0 || sv != lastSpan) {
                lastSpan = sv;
                for (int k = 0; k <= vDegree; ++k) {
                    H a {0, 0, 0, 0}, b {0, 0, 0, 0};
                    for (int l = 0; l <= uDegree; ++l) {
                        // Span su is influenced by the uOrder control points that end at index su:
                        // with degree 3 and su = 5 these are 2 to 5. The same holds for v.
                        const size_t record = size_t(su - uDegree + l) * size_t(vDimension) +
                            size_t(sv - vDegree + k);
                        const float* P = &controlPoints[4 * record];
                        a.x += Nu[l] * P[0];
                        a.y += Nu[l] * P[1];
                        a.z += Nu[l] * P[2];
                        a.w += Nu[l] * P[3];
                        b.x += Du[l] * P[0];
                        b.y += Du[l] * P[1];
                        b.z += Du[l] * P[2];
                        b.w += Du[l] * P[3];
                    }
                    A[size_t(k)] = a;
                    B[size_t(k)] = b;
                }
            }
            const float* Nv = &vBasis[size_t(j * vOrder)];
            const float* Dv = &vBasisDerivative[size_t(j * vOrder)];
            H S {0, 0, 0, 0}, Su {0, 0, 0, 0}, Sv {0, 0, 0, 0};
            for (int k = 0; k <= vDegree; ++k) {
                const H& a = A[size_t(k)];
                const H& b = B[size_t(k)];
                S.x += Nv[k] * a.x, S.y += Nv[k] * a.y, S.z += Nv[k] * a.z, S.w += Nv[k] * a.w;
                Su.x += Nv[k] * b.x, Su.y += Nv[k] * b.y, Su.z += Nv[k] * b.z;
                Su.w += Nv[k] * b.w;
                Sv.x += Dv[k] * a.x, Sv.y += Dv[k] * a.y, Sv.z += Dv[k] * a.z;
                Sv.w += Dv[k] * a.w;
            }
            const int index = i * columns + j;
            // A zero weight sum puts the vertex at the origin with a zero normal instead of
            // dividing by zero.
            const float inverse = S.w != 0 ? 1.0f / S.w : 0.0f;
            const Point3<float> P(S.x * inverse, S.y * inverse, S.z * inverse);
            // The quotient rule: with P = S / w, the derivative is (S' - P * w') / w.
            // Differentiating only x, y and z would tilt the normals wherever the weights differ.
            const Point3<float> dU = (Point3<float>(Su.x, Su.y, Su.z) - P * Su.w) * inverse;
            const Point3<float> dV = (Point3<float>(Sv.x, Sv.y, Sv.z) - P * Sv.w) * inverse;
            Point3<float> normal = dU.Cross(dV);
            const float length = normal.Length();
            // Where the surface collapses, as along an edge drawn together into one point, the
            // cross product can vanish; the normal then stays zero.
            if (length > 0)
                normal *= 1.0f / length;
            points[index] = P;
            normals[index] = normal;
            // Texture coordinates run from 0 to 1 by sample number, independent of the range of
            // the knots.
            texCoords[index] = Point3<float>(s, t, 0);
        }
    }
    SetV(points);
    SetVN(normals, 0);
    SetVP(0, texCoords, 2);
    edit_flags |= EditV | EditVertexAttributes;
    pointsValid = true;
    ++generation;

    if (!facesValid) {
        GFaceList faces;
        // Two triangles per cell, each a count of 3 followed by three indices, make 8 integers.
        // With 3 x 3 steps there are 4 columns, and cell (1, 2) has a = 6 and gives 6, 10, 7 and
        // 7, 10, 11.
        faces.Resize(8 * uSteps * vSteps, false, true);
        int* out = faces.getData();
        for (int i = 0; i < uSteps; ++i)
            for (int j = 0; j < vSteps; ++j) {
                const int a = i * columns + j;
                *out++ = 3, *out++ = a, *out++ = a + columns, *out++ = a + 1;
                *out++ = 3, *out++ = a + 1, *out++ = a + columns, *out++ = a + columns + 1;
            }
        SetFaceList(faces);
        facesValid = true;
        tessellationChanged = false;
    }
    UpdateActions();
    flags |= TrianglesFlag;
    // The normals just set come from the surface's own derivatives, so the request to compute them
    // from faces is withdrawn. It comes after UpdateActions so that the bit is down on return.
    action_flags &= ~uint32_t(ActionVertexNormals);
    return 1;
}

// With positive weights the surface lies within the convex hull of its projected control points,
// so this box encloses it at any step count, though it may be larger than the grid. A point of
// weight 0 has no projection and enters with its raw coordinates.
void GNurbsShell::ComputeBBox(BBox3<float>& box) const
{
    box.SetEmpty();
    for (size_t i = 0; i + 3 < controlPoints.size(); i += 4) {
        const float w = controlPoints[i + 3];
        const float inverse = w != 0 ? 1.0f / w : 1.0f;
        box.Extend(Point3<float>(controlPoints[i] * inverse, controlPoints[i + 1] * inverse,
                                 controlPoints[i + 2] * inverse));
    }
}

BBox3<float>* GNurbsShell::GetBBox()
{
    // The box comes from the control points, so it exists before the first tessellation.
    if (action_flags & ActionBBox) {
        // Recomputed only after setPoints or setWeight has raised the bit; a change of step counts
        // does not affect it.
        ComputeBBox(bbox);
        action_flags &= ~uint32_t(ActionBBox);
    }
    return &bbox;
}

float GNurbsShell::ComputeBBSurface(const Matrix& m1, const Matrix& m2, float, float)
{
    BBox3<float> first, second;
    first.SetEmpty();
    second.SetEmpty();
    // The second matrix is applied to the box that results from the first, not to the surface
    // itself. A final extent of 0.3 x 0.4 x 0 gives 0.5, while 3 x 4 x 0 gives 5 and is cut to 1.
    first.Union(m1, *GetBBox());
    second.Union(m2, first);
    if (second.IsEmpty())
        return 0;
    return std::min(1.0f, (second.max - second.min).Length());
}

void GNurbsShell::Tessellate(GglRenderTraversal& t)
{
    const int mode = t.nurbsMode;
    // Only odd modes refresh the size, and this must precede the choice of counts, which reads it
    // in modes 1 and 3. Without a matrix on the stack the shell counts as unplaced.
    if (mode & 1) {
        GMatrixStack* element = GMatrixStack::Current(t);
        const Matrix model = element ? element->transformation : IdentityMatrix();
        screenSize = ComputeBBSurface(model, IdentityMatrix(), 0, 0);
    }
    ComputeTessellationValues(mode);
    if (tessellationChanged) {
        flags |= GeneratedTexCoordsFlag;
        // The result is not checked; on failure the validity flags stay down and the next draw
        // tries again.
        ComputeShell();
    } else if (!pointsValid || !facesValid) {
        ComputeShell();
    }
}

int GNurbsShell::Do(GglRenderTraversal& t)
{
    // Must come first, since the base class draws whatever grid is stored.
    Tessellate(t);
    return GShell::Do(t);
}

int GNurbsShell::Do(GRaySelectTraversal& t)
{
    // Tested against the control point box, so a shell the ray misses is never tessellated for
    // picking.
    if (!t.CullCheck(*GetBBox()))
        return 0;
    PrepareForPick();
    return GShell::Do(t);
}

void GNurbsShell::PrepareForPick()
{
    // A grid that is up to date is picked as it is, however fine. A stale one is rebuilt, and if
    // either direction exceeds twice its base, both return to their base counts: with a base of
    // 23, 47 steps fall back to 23 and 43 are kept.
    if (!pointsValid || !facesValid) {
        if (uSteps > 2 * uBaseSteps || vSteps > 2 * vBaseSteps) {
            const int u = r3(std::max(std::min(uBaseSteps, uMaxSteps), uMinSteps));
            const int v = r3(std::max(std::min(vBaseSteps, vMaxSteps), vMinSteps));
            if (u != uSteps || v != vSteps)
                tessellationChanged = true;
            uSteps = u;
            vSteps = v;
        }
        ComputeShell();
    }
}

int GNurbsShell::Do(GBBoxTraversal& t)
{
    const BBox3<float>& box = *GetBBox();
    // An empty box adds nothing, neither to the boxes nor to the element's count.
    if (box.IsEmpty())
        return 1;
    const Matrix identity = IdentityMatrix();
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        // The element on the stack collects the box in the shell's own coordinates, whereas the
        // world box takes it through the current matrix.
        element->box.Union(identity, box);
        ++element->count;
    }
    GMatrixStack* placed = GMatrixStack::Current(t);
    t.worldBox.Union(placed ? placed->transformation : identity, box);
    return 1;
}
