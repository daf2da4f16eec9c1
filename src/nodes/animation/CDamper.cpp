/*
 * Moves a value smoothly toward a destination. Setting a destination or value wakes the damper,
 * each Tick advances the stages and emits the output, and a Tick that finds them close enough
 * together puts it back to sleep. isActive ties these together: Tick does nothing while it is
 * false, and mfStart and mfStop announce its changes to the timer and the listener. The engine
 * leaves comparing, measuring and blending to the traits, so it is the same for numbers, points,
 * rotations and point lists.
 */
#include "nodes/animation/CDamper.h"

#include <algorithm>
#include <exception>

CDamper::CDamper(double tau_, int order_) : tau(tau_), order(order_) { }

void CDamper::mfCheck(double tau, int order)
{
    if (!mfParametersValid(tau, order))
        throw std::exception();
}

// Only the first callback set is told the current state, whether moving or at rest; one that
// replaces another is not called here.
void CDamper::SetNeedTickCB(void* owner, CNeedTickCB callback)
{
    const bool hadCallback = needTickCB != nullptr;
    CTimeDependent::SetNeedTickCB(owner, callback);
    if (!hadCallback && callback)
        callback(owner, this, isActive);
}

// The flag changes before the callbacks run, so they see the new state. Callers test isActive
// first, so listeners hear only real changes.
void CDamper::mfStart()
{
    isActive = true;
    if (needTickCB)
        needTickCB(needTickOwner, this, true);
    if (isActiveCB)
        isActiveCB(isActiveOwner, true);
}

void CDamper::mfStop()
{
    isActive = false;
    if (needTickCB)
        needTickCB(needTickOwner, this, false);
    if (isActiveCB)
        isActiveCB(isActiveOwner, false);
}

// ---- value types

double CTFollowerVarTrait<Quaternation>::Distance(const Quaternation& a, const Quaternation& b)
{
    // d turns a into b; v is the sine of half its angle and w the cosine. Dropping the sign of w
    // picks the shorter arc: z = 0.707, w = -0.707 gives pi/2, not 3 pi/2.
    const Quaternation d = b * Invert(a);
    const double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2 * std::atan2(v, std::fabs(d.w));
}

template <class A, class P> bool CTFollowerArrayTrait<A, P>::Differs(const A& a, const A& b)
{
    const int common = std::min(a.getLength(), b.getLength());
    for (int i = 0; i < common; ++i)
        for (int c = 0; c < P::kSize; ++c)
            if (!(a[i][c] == b[i][c]))
                return true;
    const A& longer = a.getLength() > b.getLength() ? a : b;
    for (int i = common; i < longer.getLength(); ++i)
        for (int c = 0; c < P::kSize; ++c)
            if (longer[i][c] != 0)
                return true;
    return false;
}

// All coordinates count as one long vector: (3,0,0) against (0,0,0), (0,4,0) gives the root of 9 +
// 16, which is 5.
template <class A, class P> double CTFollowerArrayTrait<A, P>::Distance(const A& a, const A& b)
{
    const int common = std::min(a.getLength(), b.getLength());
    double sum = 0;
    for (int i = 0; i < common; ++i)
        for (int c = 0; c < P::kSize; ++c) {
            const double d = double(a[i][c]) - double(b[i][c]);
            sum += d * d;
        }
    const A& longer = a.getLength() > b.getLength() ? a : b;
    for (int i = common; i < longer.getLength(); ++i)
        for (int c = 0; c < P::kSize; ++c)
            sum += double(longer[i][c]) * double(longer[i][c]);
    return std::sqrt(sum);
}

template <class A, class P>
void CTFollowerArrayTrait<A, P>::Interpolate(A& result, const A& from, const A& to, double t)
{
    const float tf = float(t), sf = float(1 - t);
    // The lengths are taken before Resize: when result is from, its old length would be lost and
    // the padding with zeros would go wrong.
    const int nFrom = from.getLength(), nTo = to.getLength();
    const int n = std::max(nFrom, nTo);
    // result may be from itself: each point is read before it is written.
    result.Resize(n, false, false);
    for (int i = 0; i < n; ++i) {
        P p;
        for (int c = 0; c < P::kSize; ++c) {
            const float f = i < nFrom ? from[i][c] : 0;
            const float o = i < nTo ? to[i][c] : 0;
            p[c] = tf * o + sf * f;
        }
        result[i] = p;
    }
}

template struct CTFollowerArrayTrait<PointArray, Point3<float>>;
template struct CTFollowerArrayTrait<Point2Array, Point2d<float>>;

// ---- the engine

template <class T>
CTDamper<T>::CTDamper(double tau, int order, const T& value, const T& destination)
    : CDamper(tau, order)
{
    mfCheck(tau, order);
    stages[0] = destination;
    for (int k = 1; k <= maxOrder; ++k)
        stages[k] = value;
    // The flag is set directly because no callback can be registered yet; SetNeedTickCB passes it
    // on later.
    isActive = Trait::Differs(value, destination);
}

template <class T> void CTDamper<T>::set_destination(const T& destination)
{
    if (!Trait::Differs(destination, stages[0]))
        return;
    stages[0] = destination;
    if (!isActive)
        mfStart();
}

template <class T> void CTDamper<T>::set_value(const T& value)
{
    for (int k = 1; k <= maxOrder; ++k)
        stages[k] = value;
    if (Trait::Differs(value, stages[0]) && !isActive)
        mfStart();
    mfEmit(stages[1]);
}

template <class T> T& CTDamper<T>::get_value()
{
    // order is public and may have changed since construction, so it is checked before it is used
    // as an index. The 0 stands in for tau, which does not matter here.
    mfCheck(0, order);
    return stages[order];
}

template <class T> double CTDamper<T>::mfGetDist() const
{
    double d = 0;
    for (int k = 1; k <= order && k <= maxOrder; ++k) {
        const double dk = Trait::Distance(stages[k - 1], stages[k]);
        // std::max(d, dk) would drop a NaN. Returned as it is, it fails the comparison in Tick and
        // keeps the damper moving.
        if (std::isnan(dk))
            return dk;
        d = std::max(d, dk);
    }
    return d;
}

template <class T> void CTDamper<T>::Tick(double elapsed, double now)
{
    if (!isActive || order < 0 || order > maxOrder)
        return;
    // Handled apart because dividing by a zero tau would give NaN when elapsed is 0 too.
    if (tau == 0) {
        for (int k = 1; k <= order; ++k)
            stages[k] = stages[0];
    } else {
        const double alpha = 1 - mfExp(-elapsed / tau);
        // Each stage follows its predecessor's new output. With order 2, elapsed equal to tau and
        // a move from 0 to 1, alpha is 0.632, so stage 1 reaches 0.632 and stage 2 reaches 0.400.
        for (int k = 1; k <= order; ++k)
            Trait::Interpolate(stages[k], stages[k], stages[k - 1], alpha);
    }
    const double d = mfGetDist();
    if (d < mfLimit()) {
        // Copying the destination removes the remaining difference, so the last value emitted is
        // exact. It goes out before mfStop reports the end.
        for (int k = 1; k <= maxOrder; ++k)
            stages[k] = stages[0];
        mfEmit(stages[order]);
        if (isActive)
            mfStop();
    } else {
        mfEmit(stages[order]);
    }
}

// The member bodies are visible only here, so a new value type needs a line in this list as well
// as a trait.
template class CTDamper<float>;
template class CTDamper<Point2d<float>>;
template class CTDamper<Point3<float>>;
template class CTDamper<Point4<float>>;
template class CTDamper<Quaternation>;
template class CTDamper<PointArray>;
template class CTDamper<Point2Array>;
