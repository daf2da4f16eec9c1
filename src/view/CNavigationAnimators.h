#pragma once
// The navigation's timed camera motions: a move of the eye (CPositionInterpolator), a turn of
// the view (COrientationInterpolator), and the fixed-length straightening turn
// (CStraightenAnimator). Each is active from its start until the first evaluation after its end.

#include "base/math/Point3.h"
#include "base/math/Quaternation.h"
#include "base/math/Rotation.h"

class CPositionInterpolator {
public:
    // The point at time t; past the end the animator stops and answers its goal.
    Point3<float> Evaluate(double t);

    bool active = false;
    Point3<float> from, to;
    double startTime = 0, endTime = 0;
    double firstStartTime = 0;  // the start of the move that began a chain of moves
    bool easeOut = false;       // sine profile: a retargeted move continues without a slow start
};

class COrientationInterpolator {
public:
    Rotation Evaluate(double t);

    bool active = false;
    Quaternation from, to;
    double startTime = 0, endTime = 0, firstStartTime = 0;
    bool easeOut = false;
};

class CStraightenAnimator {
public:
    static constexpr int kSteps = 38;
    static constexpr double kStepTime = 0.02;  // seconds per step: the turn takes 0.76 s

    // Eases from the first orientation to the second in kSteps incremental turns.
    void SetUp(const Point3<float>& axis1, float angle1, const Point3<float>& axis2, float angle2,
               double now);
    // The turn due since the last call.
    Quaternation Step(double t);

    bool active = false;
    double startTime = 0, lastTime = 0;
    Quaternation steps[kSteps];
};

// The easing weight of a timed motion at time t of [start, end], t clamped to the end.
double AnimationWeight(double t, double start, double end, bool easeOut);
