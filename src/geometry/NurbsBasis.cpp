/*
 * Both curve functions go through RationalPoint, which finds the knot span, computes the p + 1
 * basis values that can be non-zero there, and sums just control points span - p to span.
 */
#include "geometry/NurbsBasis.h"

int FindSpan(int n, int p, float u, const float* U)
{
    if (u >= U[n + 1])
        return n;
    // The negated test also sends a NaN u to p.
    if (!(u >= U[p]))
        return p;
    int low = p, high = n + 1;
    int mid = (low + high) / 2;
    // Bisection keeps U[low] <= u < U[high]. With p = 2, n = 3, knots 0 0 0 0.5 1 1 1 and u =
    // 0.75, the first mid is 3, and 0.5 <= 0.75 < 1 ends it.
    while (U[mid] > u || u >= U[mid + 1]) {
        if (U[mid] > u)
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

void BasisFuns(int i, float u, int p, const float* U, float* N)
{
    N[0] = 1;
    if (p <= 0)
        return;
    float left[maxNurbsOrder], right[maxNurbsOrder];
    // Each pass raises the degree in place; saved carries the part of N[r] that belongs to N[r +
    // 1]. For p = 1 on a span 0 to 0.5 with u = 0.125, N becomes 0.75, 0.25.
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        float saved = 0;
        for (int r = 0; r < j; ++r) {
            const float denominator = right[r + 1] + left[j - r];
            // Only a span of zero length makes both differences vanish; its share is nothing.
            const float temp = denominator != 0 ? N[r] / denominator : 0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

namespace {

template <int Dim>
void RationalPoint(int n, int p, const float* U, const float* P, const float* W, float u,
                   float* out)
{
    const int span = FindSpan(n, p, u, U);
    float N[maxNurbsOrder];
    BasisFuns(span, u, p, U, N);
    float sum[Dim] = {};
    float weight = 0;
    for (int j = 0; j <= p; ++j) {
        const int k = span - p + j;
        for (int d = 0; d < Dim; ++d)
            sum[d] += N[j] * P[k * Dim + d];
        if (W)
            weight += N[j] * W[k];
    }
    const float scale = W ? 1.0f / weight : 1.0f;
    for (int d = 0; d < Dim; ++d)
        out[d] = sum[d] * scale;
}

}  // namespace

void CurvePoint(int n, int p, const float* U, const float* P, const float* W, float u,
                Point3<float>& C)
{
    float out[3];
    RationalPoint<3>(n, p, U, P, W, u, out);
    C = Point3<float>(out[0], out[1], out[2]);
}

void CurvePoint2D(int n, int p, const float* U, const float* P, const float* W, float u,
                  Point3<float>& C)
{
    float out[2];
    RationalPoint<2>(n, p, U, P, W, u, out);
    C.x = out[0];
    C.y = out[1];
}

void ComputeKnotVector(int n, int p, float* U)
{
    for (int i = 0; i <= p; ++i) {
        U[i] = 0;
        U[n + 1 + i] = 1;
    }
    // Needs n >= p; at n = p the divisor is 1 and no interior knots follow.
    const float step = 1.0f / float(n - p + 1);
    for (int i = 1; i <= n - p; ++i)
        U[p + i] = float(i) * step;
}
