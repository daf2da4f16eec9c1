#pragma once
// Checks the NURBS nodes share: orders, knot lists, weights, the default knot vector written
// into a knot field, the reporter of a node's player, and the pass the surfaces do not draw in.

#include <cstdint>

class GReporter;
class GTraversal;
class GglRenderTraversal;
class SnMFFloat;
class SnNode;

namespace NurbsChecks {

// The reporter of the node's player; the current reporter without one.
GReporter* reporterOf(const SnNode& node);

inline bool orderSupported(int order)
{
    return order >= 1 && order <= 16;
}
// The first index i with knots[i] < knots[i - 1] (a NaN counts as decreasing); -1 when none.
template <class T> int firstDecreasingKnot(const T* knots, int count)
{
    for (int i = 1; i < count; ++i)
        if (!(knots[i] >= knots[i - 1]))
            return i;
    return -1;
}
// The first weight that is not above 0 (or not finite); -1 when none.
template <class T> int firstBadWeight(const T* weights, int count)
{
    for (int i = 0; i < count; ++i)
        if (!(weights[i] > 0) || !(weights[i] < T(3.4e38)))
            return i;
    return -1;
}
// Fills the field with the clamped uniform knot vector of `points` control points and the
// order, without a change notification.
void fillDefaultKnots(SnMFFloat& knot, int points, int order);
// The error of a knot list of the wrong length, under the node name given.
void reportKnotLength(GReporter* reporter, const char* node, int count, int expected,
                      bool replaced);

// Whether the surfaces sit out the render pass the walk draws (pass 3 of the frame's output
// method).
bool surfaceSkipsPass(const GglRenderTraversal& t);

}  // namespace NurbsChecks
