/*
 * Turns clock times into camera places and orientations: the two interpolators share one easing
 * weight and work out their value anew from start and goal at each call, while the straightening
 * turn is cut beforehand into small rotations that are handed out as they fall due.
 */
#include "view/CNavigationAnimators.h"

#include <algorithm>
#include <cmath>

double AnimationWeight(double t, double start, double end, bool easeOut)
{
    const double span = end - start;
    // An empty span gives weight 1, so the goal is reached at once.
    const double u = span > 0 ? (t - start) / span * M_PI : M_PI;
    return easeOut ? std::sin(u / 2) : (1 - std::cos(u)) / 2;
}

Point3<float> CPositionInterpolator::Evaluate(double t)
{
    if (t > endTime) {
        active = false;
        t = endTime;
    }
    const float w = float(AnimationWeight(t, startTime, endTime, easeOut));
    return from + (to - from) * w;
}

Rotation COrientationInterpolator::Evaluate(double t)
{
    if (t > endTime) {
        active = false;
        t = endTime;
    }
    Quaternation q;
    InterpolateSphereSpin(AnimationWeight(t, startTime, endTime, easeOut), from, to, q, 0);
    Rotation r;
    r.set(q);
    return r;
}

void CStraightenAnimator::SetUp(const Point3<float>& axis1, float angle1,
                                const Point3<float>& axis2, float angle2, double now)
{
    Quaternation q0, q38;
    q0.SetAxisRotation(axis1.x, axis1.y, axis1.z, angle1);
    q38.SetAxisRotation(axis2.x, axis2.y, axis2.z, angle2);
    Quaternation previous = q0;
    for (int i = 1; i <= kSteps; ++i) {
        const double f = 0.5 - 0.5 * std::cos(M_PI * i / kSteps);
        Quaternation qi;
        InterpolateSphereSpin(f, q0, q38, qi, 0);
        steps[i - 1] = qi * Invert(previous);
        previous = qi;
    }
    active = true;
    startTime = lastTime = now;
}

Quaternation CStraightenAnimator::Step(double t)
{
    int k = int((t - startTime) / kStepTime);
    if (k < 0 || k > kSteps) {
        active = false;
        k = kSteps;
    }
    // The truncation matches the one that gave the last call's k, so no step is repeated or
    // skipped: 0.05 s and 0.11 s after the start give j = 2, k = 5 and the product of steps 2, 3
    // and 4.
    const int j = int((lastTime - startTime) / kStepTime);
    Quaternation turn;
    for (int i = std::max(j, 0); i < k; ++i)
        turn = steps[i] * turn;
    lastTime = t;
    return turn;
}
