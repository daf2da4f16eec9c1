// GCamera: the elementary moves navigation, camera operations and the player apply: orbiting
// about a centre, turning about the eye, moving along the camera's axes, rolling, zooming and
// re-deriving the up vector. Points and vectors turn as row vectors (p * R).

#include "render/GCamera.h"

#include <algorithm>
#include <cmath>

void GCamera::Orbit(double ax, double ay, int flag)
{
    OrbitX(ax, flag);
    // Runs on the eye OrbitX has already moved, so its sideways axis is that of the new heading.
    OrbitY(ay, flag);
}

void GCamera::OrbitX(double angle, int flag)
{
    if (angle == 0)
        return;
    // The pivot may differ from the target. Only the eye is turned about it; the target stays, so
    // the viewing distance can change when center is used.
    const Point3<float>& c = useCenter ? center : target;
    position = RotationAxisMatrix(c, ReferenceUp(flag).Normalized(), angle) * position;
    OnChanged();
}

void GCamera::OrbitY(double angle, int flag)
{
    if (angle == 0)
        return;
    const Point3<float>& c = useCenter ? center : target;
    const Point3<float> v = (position - target).Normalized();
    // Up crossed with the backward direction gives the camera's right, the axis of the vertical
    // orbit.
    const Point3<float> s = ReferenceUp(flag).Cross(v).Normalize();
    position = RotationAxisMatrix(c, s, angle) * position;
    const Point3<float> v2 = (position - target).Normalized();
    // Removes from up its part along the new line of sight, so the two stay perpendicular.
    up = v2.Cross(up.Cross(v2).Normalize()).Normalize();
    OnChanged();
}

void GCamera::OrbitCenter(double a, double b, double c, const Point3<float>& centre, int flag, bool)
{
    if (a == 0 && b == 0 && c == 0)
        return;
    // The three axes are fixed before the first turn: k is the reference up, s the camera's right
    // and r the backward direction perpendicular to k. The later turns use them as they are, not
    // as carried along by the earlier ones.
    const Point3<float> v = (position - target).Normalized();
    const Point3<float> k = ReferenceUp(flag).Normalized();
    const Point3<float> s = k.Cross(v).Normalize();
    const Point3<float> r = s.Cross(k);
    Point3<float> f = target - position, g = position - centre, u = up;
    auto turn = [&](const Point3<float>& axis, double angle) {
        const Matrix m = RotationAxisMatrix(axis, angle);
        // Restoring the old length keeps rounding from changing the distances over many small
        // turns.
        f = RescaledTo(RotateOnly(m, f), f.Length());
        g = RescaledTo(RotateOnly(m, g), g.Length());
        u = RescaledTo(RotateOnly(m, u), u.Length());
    };
    if (a != 0)
        turn(k, a);
    if (b != 0)
        turn(s, b);
    if (c != 0)
        turn(r, c);
    // The look vector f was turned along with the eye's offset g, so eye and target move as one
    // rigid piece and the target distance is kept.
    position = centre + g;
    target = position + f;
    up = f.Cross(u).Cross(f).Normalize();
    OnChanged();
}

void GCamera::OrbitCenter(const Point3<float>& axis, double angle, const Point3<float>& centre)
{
    // Unlike the other overload, a zero angle is not skipped and still counts as a change.
    const Matrix m = RotationAxisMatrix(axis, angle);
    const Point3<float> f =
        RescaledTo(RotateOnly(m, target - position), (target - position).Length());
    const Point3<float> g =
        RescaledTo(RotateOnly(m, position - centre), (position - centre).Length());
    const Point3<float> u = RescaledTo(RotateOnly(m, up), up.Length());
    position = centre + g;
    target = position + f;
    up = f.Cross(u).Cross(f).Normalize();
    OnChanged();
}

void GCamera::Pan(double ax, double ay, int flag)
{
    // Leaves the decision to PanY, so that two zero angles count as no change.
    if (ax == 0) {
        PanY(ay, flag);
        return;
    }
    // The eye is the pivot and only the target swings round it. PanY then pitches from the new
    // heading.
    target = RotationAxisMatrix(position, ReferenceUp(flag), ax) * target;
    OnChanged();
    PanY(ay, flag);
}

void GCamera::PanY(double angle, int flag)
{
    if (angle == 0)
        return;
    const Point3<float> v = (position - target).Normalized();
    const Point3<float> s = ReferenceUp(flag).Cross(v).Normalize();
    target = RotationAxisMatrix(position, s, angle) * target;
    const Point3<float> v2 = (position - target).Normalized();
    // Backward crossed with right gives up. With the horizon kept, s is level, so any roll the
    // camera had is removed.
    up = v2.Cross(s).Normalize();
    OnChanged();
}

void GCamera::PanMax(double ax, double ay, int flag)
{
    if (flag) {
        target = RotationAxisMatrix(position, worldUp, ax) * target;
        // The up vector takes the same yaw as the target, which keeps it square to the view for
        // the pitch below.
        up = RotateOnly(RotationAxisMatrix(worldUp, ax), up);
        if (ay == 0) {
            OnChanged();
            return;
        }
        const double p = panMax;
        const double sine = (target - position).Normalized().Dot(worldUp);
        // The elevation of the view above the horizon. Rounding can push the sine just past 1,
        // where asin would give NaN, hence the clamp.
        const double e = std::asin(std::max(-1.0, std::min(1.0, sine)));
        double e2 = e;
        // The step shrinks linearly to nothing between half the limit and the limit.
        if (ay > 0 && e < p)
            e2 = e < p / 2 ? e + ay : e + ((p - e) / p) * 2 * ay;
        else if (ay < 0 && e > -p)
            e2 = e > -p / 2 ? e + ay : e + ((e + p) / p) * 2 * ay;
        const Point3<float> s = (target - position).Normalized().Cross(up);
        target = RotationAxisMatrix(position, s, e2 - e) * target;
        up = RotateOnly(RotationAxisMatrix(s, e2 - e), up).Normalize();
        OnChanged();
        return;
    }
    if (ax == 0 && ay == 0)
        return;
    if (ax != 0) {
        target = RotationAxisMatrix(position, up, ax) * target;
        OnChanged();
    }
    if (ay == 0)
        return;
    const Point3<float> v = (position - target).Normalized();
    const Point3<float> s = up.Cross(v).Normalize();
    const Point3<float> before = target;
    target = RotationAxisMatrix(position, s, ay) * target;
    const Point3<float> candidate = (position - target).Normalized().Cross(s);
    // The angle between the new up and the world's, from 0 to pi. Using atan2 of cross and dot
    // stays accurate near 0, where acos loses precision.
    const double tilt = std::atan2(candidate.Cross(worldUp).Length(), candidate.Dot(worldUp));
    if (std::fabs(tilt) > panMax)
        target = before;  // the whole pitch is refused
    else
        up = candidate;
    // Reached after a refused pitch too: a yaw made above stands, and the change is counted either
    // way.
    up.Normalize();
    OnChanged();
}

void GCamera::Turn(const Point3<float>& axis, double angle)
{
    const Matrix m = RotationAxisMatrix(axis, angle);
    // Up and look vector get the same rotation about the fixed eye, so the angle between them and
    // the target distance are kept.
    up = RescaledTo(RotateOnly(m, up), up.Length());
    const Point3<float> f = target - position;
    target = position + RescaledTo(RotateOnly(m, f), f.Length());
    OnChanged();
}

void GCamera::Roll(double angle)
{
    if (angle == 0)
        return;
    // The axis is the line of sight, so the picture turns while eye and target stay in place.
    const Point3<float> v = (position - target).Normalized();
    up = RotateOnly(RotationAxisMatrix(v, angle), up).Normalize();
    OnChanged();
}

void GCamera::Dolly(double dx, double dy, double dz, int flag)
{
    // Each step shifts eye and target equally and leaves the viewing direction alone, so the three
    // do not disturb one another. center is not moved, and an orbit that uses it keeps its old
    // pivot.
    DollyX(dx, flag);
    DollyY(dy, flag);
    DollyZ(dz, flag);
}

void GCamera::DollyX(double d, int flag)
{
    if (d == 0)
        return;
    const Point3<float> v = (position - target).Normalized();
    const Point3<float> step = ReferenceUp(flag).Cross(v).Normalize() * float(d);
    position += step;
    target += step;
    OnChanged();
}

void GCamera::DollyY(double d, int flag)
{
    if (d == 0)
        return;
    const Point3<float> step = ReferenceUp(flag).Normalized() * float(d);
    position += step;
    target += step;
    OnChanged();
}

void GCamera::DollyZ(double d, int flag)
{
    if (d == 0)
        return;
    // With the horizon kept, crossing worldUp twice with v gives the level part of the forward
    // direction: v = (0, 0, 1) yields (0, 0, -1). It is normalized, so a steeply pitched view
    // still covers the full d over the ground.
    const Point3<float> v = (position - target).Normalized();
    // Kept horizon: the forward direction laid onto the horizontal plane.
    const Point3<float> direction = flag ? worldUp.Cross(worldUp.Cross(v).Normalize()).Normalize()
                                         : (target - position).Normalized();
    const Point3<float> step = direction * float(d);
    position += step;
    target += step;
    OnChanged();
}

void GCamera::DollyR(double d, const Point3<float>& point)
{
    if (d == 0)
        return;
    const float r = (position - point).Length();
    // Points away from the point; an eye standing exactly on it backs away along the line of sight
    // instead.
    const Point3<float> direction =
        r > 0 ? (position - point) * (1 / r) : (position - target).Normalized();
    // Moving toward the point stops on it.
    const float step = float(d > -r ? d : -r);
    // At distance 5, d = -8 is cut to -5 and the eye ends on the point. The target takes the same
    // step, so the viewing direction is kept.
    position += direction * step;
    target += direction * step;
    OnChanged();
}

void GCamera::Zoom(double factor)
{
    // A factor of 0 would collapse the view, and 1 changes nothing. Above 1 the view widens and
    // things look smaller; the eye does not move, but the field of view follows from height and
    // changes with it.
    if (factor == 1 || factor == 0)
        return;
    width *= factor;
    height *= factor;
    OnChanged();
}

GCamera& GCamera::operator+=(const Point3<float>& offset)
{
    position += offset;
    target += offset;
    OnChanged();
    return *this;
}

void GCamera::CheckUpVector()
{
    constexpr float kParallel = 0.999991f;
    const Point3<float> f = (target - position).Normalized();
    // Subtracts the part of up along the view: f = (0, 0, -1) and up = (0, 1, 1) give (0, 1, 0).
    up = (up - f * up.Dot(f)).Normalize();
    OnChanged();
    // Looking along the up vector (or with no up at all) leaves no usable up: take +Y.
    if (std::fabs(f.Dot(up)) > kParallel || up.Length2() == 0)
        up = Point3<float>(0, 1, 0);
}

void GCamera::SetTargetDirection(const Point3<float>& direction)
{
    const float length = direction.Length();
    // Written as a negation so that a NaN length is turned away as well as zero.
    if (!(length > 0))
        return;
    target = position + direction * (GetTargetDistance() / length);
    OnChanged();
    // The old up vector need not be perpendicular to the new direction.
    CheckUpVector();
}

void GCamera::GetBalanced(Point3<float>* out) const
{
    const Point3<float> f = target - position;
    // The part of the world's up perpendicular to the view, which is up without roll. Looking
    // straight up or down makes it zero, and worldUp is then answered.
    const Point3<float> balanced = f.Cross(worldUp).Cross(f);
    *out = balanced.Length2() > 0 ? balanced.Normalized() : worldUp;
}

void GCamera::GetStraightened(Point3<float>* upOut, Point3<float>* targetOut) const
{
    *upOut = worldUp;
    *targetOut = position + (target - position).Normalized() * GetTargetDistance();
}

void GCamera::Straighten()
{
    // The outputs are the camera's own fields. This works because the new target is computed in
    // full before it is stored, and up is not read.
    GetStraightened(&up, &target);
    OnChanged();
}

void GCamera::SetTargetDistance(const BBox3<float>& box)
{
    constexpr float kEmptyExtent = 2.0f, kTinyExtent = 1e-20f, kInsideFactor = 0.2f;
    const Point3<float> e = box.max - box.min;
    // The largest side becomes the target distance. Sides of 10, 4 and 6 give 10 from outside the
    // box and 2 from inside; an empty or tiny box counts as 2.
    float s = std::max({e.x, e.y, e.z});
    if (box.IsEmpty() || s <= kTinyExtent)
        s = kEmptyExtent;
    if (Inside(box, position))
        s *= kInsideFactor;
    target = position + (target - position).Normalized() * s;
}
