#pragma once
// The damper engine: a chain of up to five first-order exponential filters with one time
// constant. The destination feeds the first filter, each filter the next, and the last filter in
// use is the output. The engine asks its timer for ticks while it moves and leaves it once every
// filter is within the tolerance of its input.
//
// CDamper holds what does not depend on the value type; CTDamper<T> the stages and the value
// listener. CTFollowerVarTrait<T> gives each value type its difference test, distance and blend.

#include <cmath>
#include <cstdint>

#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "base/math/Point4.h"
#include "base/math/PointArray.h"
#include "base/math/Quaternation.h"
#include "nodes/animation/CTimeDependent.h"

class CDamper : public CTimeDependent {
public:
    static constexpr int maxOrder = 5;
    static constexpr double defaultTolerance = 0.001;  // stands for any negative tolerance

    CDamper(double tau, int order);
    // A damper that is already moving joins the timer at once.
    void SetNeedTickCB(void* owner, CNeedTickCB callback) override;

    static double mfExp(double x) { return std::exp(x); }
    // Whether tau and order pass the parameter check: order 0 to 5, tau not negative (NaN
    // passes).
    static bool mfParametersValid(double tau, int order)
    {
        return order >= 0 && order <= maxOrder && !(tau < 0);
    }

    double tau;
    double tolerance = defaultTolerance;
    int32_t order;
    bool isActive = false;
    void* isActiveOwner = nullptr;
    void (*isActiveCB)(void* owner, bool active) = nullptr;

protected:
    // Raises the parameter-check failure (std::exception) for an unusable tau or order.
    static void mfCheck(double tau, int order);
    // The distance below which the damper settles.
    double mfLimit() const { return tolerance >= 0 ? tolerance : defaultTolerance; }
    // Inactive to active: joins the timer and tells the isActive listener.
    void mfStart();
    // Active to inactive: leaves the timer and tells the isActive listener.
    void mfStop();
};

// ---- value types

template <class T> struct CTFollowerVarTrait;

template <> struct CTFollowerVarTrait<float> {
    static bool Differs(float a, float b) { return !(a == b); }  // NaN differs from everything
    static double Distance(float a, float b) { return std::fabs(double(a) - double(b)); }
    static void Interpolate(float& result, float from, float to, double t)
    {
        result = float((1 - t) * from + t * to);
    }
};

template <class P> struct CTFollowerPointTrait {
    static bool Differs(const P& a, const P& b)
    {
        for (int i = 0; i < P::kSize; ++i)
            if (!(a[i] == b[i]))
                return true;
        return false;
    }
    static double Distance(const P& a, const P& b)
    {
        float sum = 0;
        for (int i = 0; i < P::kSize; ++i)
            sum += (a[i] - b[i]) * (a[i] - b[i]);
        return std::sqrt(sum);
    }
    static void Interpolate(P& result, const P& from, const P& to, double t)
    {
        for (int i = 0; i < P::kSize; ++i)
            result[i] = float((1 - t) * from[i] + t * to[i]);
    }
};
template <> struct CTFollowerVarTrait<Point2d<float>> : CTFollowerPointTrait<Point2d<float>> {
};
template <> struct CTFollowerVarTrait<Point3<float>> : CTFollowerPointTrait<Point3<float>> {
};
template <> struct CTFollowerVarTrait<Point4<float>> : CTFollowerPointTrait<Point4<float>> {
};

template <> struct CTFollowerVarTrait<Quaternation> {
    // q and -q are told apart here (the same rotation is reached by the next tick).
    static bool Differs(const Quaternation& a, const Quaternation& b)
    {
        return !(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
    }
    // The angle of the rotation from a to b along the shorter arc, 0 to pi: q and -q are one
    // rotation, at distance 0.
    static double Distance(const Quaternation& a, const Quaternation& b);
    static void Interpolate(Quaternation& result, const Quaternation& from, const Quaternation& to,
                            double t)
    {
        InterpolateSphereSpin(t, from, to, result, 0);
    }
};

// Point lists: the shorter list counts as padded with zero points.
template <class A, class P> struct CTFollowerArrayTrait {
    static bool Differs(const A& a, const A& b);
    static double Distance(const A& a, const A& b);
    static void Interpolate(A& result, const A& from, const A& to, double t);
};
template <>
struct CTFollowerVarTrait<PointArray> : CTFollowerArrayTrait<PointArray, Point3<float>> {
};
template <>
struct CTFollowerVarTrait<Point2Array> : CTFollowerArrayTrait<Point2Array, Point2d<float>> {
};

// ---- the engine

template <class T> class CTDamper : public CDamper {
public:
    using Trait = CTFollowerVarTrait<T>;
    typedef void (*ValueCB)(void* owner, T& value);

    // At rest on value, heading for destination; active when the two differ. Raises the
    // parameter-check failure for an order outside 0 to 5 or a negative tau.
    CTDamper(double tau, int order, const T& value, const T& destination);

    // A new destination; nothing is emitted until the next tick.
    void set_destination(const T& destination);
    // The output and every filter jump to value, which is emitted; the destination stays.
    void set_value(const T& value);
    // The current output, stage order.
    T& get_value();
    // The largest distance between consecutive stages in use.
    double mfGetDist() const;
    // One filter step; settles, emitting the destination itself, below the limit.
    void Tick(double elapsed, double now) override;

    T stages[maxOrder + 1];  // 0: the destination; 1 to 5: the filter outputs
    void* valueOwner = nullptr;
    ValueCB valueCB = nullptr;

private:
    void mfEmit(T& value)
    {
        if (valueCB)
            valueCB(valueOwner, value);
    }
};

extern template class CTDamper<float>;
extern template class CTDamper<Point2d<float>>;
extern template class CTDamper<Point3<float>>;
extern template class CTDamper<Point4<float>>;
extern template class CTDamper<Quaternation>;
extern template class CTDamper<PointArray>;
extern template class CTDamper<Point2Array>;
