#pragma once
// B-spline and NURBS evaluation at one parameter: the knot-span search, the non-zero basis
// functions, curve points with 3D or 2D control points, and the default knot vector.
//
// Degrees run up to maxNurbsDegree; work arrays live on the stack. Control points count as
// homogeneous, already multiplied by their weights: a rational point is sum(N P) / sum(N w).
// Callers validate orders and knots first (NurbsKnots.h checks them).

#include "base/math/Point3.h"

constexpr int maxNurbsOrder = 16;
constexpr int maxNurbsDegree = maxNurbsOrder - 1;

// The span i, p <= i <= n, with U[i] <= u < U[i + 1]; n when u >= U[n + 1] and p when u lies
// below U[p] (outside the domain, where the bisection would not end).
int FindSpan(int n, int p, float u, const float* U);
// The p + 1 basis functions N_(i-p,p)(u) .. N_(i,p)(u) of span i into N[0 .. p].
void BasisFuns(int i, float u, int p, const float* U, float* N);
// The point at u of the curve with control points P[0 .. n] (three floats each) and weights W
// (null: not rational).
void CurvePoint(int n, int p, const float* U, const float* P, const float* W, float u,
                Point3<float>& C);
// The same with two floats per control point; writes C.x and C.y and leaves C.z.
void CurvePoint2D(int n, int p, const float* U, const float* P, const float* W, float u,
                  Point3<float>& C);
// The clamped uniform knot vector of n + 1 control points and degree p (n + p + 2 entries):
// p + 1 zeros, i / (n - p + 1) for i = 1 .. n - p, p + 1 ones.
void ComputeKnotVector(int n, int p, float* U);
