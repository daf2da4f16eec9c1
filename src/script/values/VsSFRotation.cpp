/*
 * Gives scripts construction and arithmetic on an axis-and-angle rotation. Constructor arguments
 * are sorted into an axis with an angle, a pair of vectors, or plain components. Composition,
 * inversion and interpolation turn the axis and angle into a quaternion, work there and convert
 * back, answering new objects, while setAxis, setYPR and setYPRdeg change the object itself.
 * Member names not handled here go on to VsField.
 */
#include "script/values/VsSFRotation.h"

#include <cstring>

#include "base/math/Matrix.h"
#include "base/math/Quaternation.h"
#include "scenegraph/SnSFVec.h"
#include "script/values/VsArgs.h"
#include "script/values/VsSFVec.h"

namespace {

constexpr int kAxisFrom3f = 18, kAxisFrom3d = 37;

Quaternation quaternionOfRotation(const Rotation& r)
{
    Quaternation q;
    r.get(q);
    return q;
}

Rotation rotationOfQuaternion(const Quaternation& q)
{
    Rotation r;
    r.set(q);
    return r;
}

bool isAxisVector(const VsValue& v)
{
    VsField* f = v.getFieldObject();
    return f && (f->getFieldType() == kAxisFrom3f || f->getFieldType() == kAxisFrom3d);
}

}  // namespace

int VsSFRotation::memberIndex(const GName& name) const
{
    if (vsNamed(name, "angle"))
        return 3;
    return vsLetterIndex(name, "xyz");
}

// Two or more arguments whose first is a vector object take the axis forms, and a second vector
// object selects the vector pair over the angle. Otherwise the arguments are components: (0, 1, 0,
// 1.57) fills indices 0 to 3, and a fifth argument is ignored.
VsValue VsSFRotation::initCall(VsContext* ctx, VsExprList* args)
{
    const int n = args ? args->getLength() : 0;
    if (n == 0)
        return VsValue(this);
    if (n >= 2 && args->get(0)) {
        VsValue first;
        args->get(0)->evaluate(first, ctx);
        if (isAxisVector(first)) {
            Point3<float> a(0, 0, 1);
            getArg(*args, 0, ctx, a);
            VsValue second;
            if (args->get(1))
                args->get(1)->evaluate(second, ctx);
            Rotation r;
            if (isAxisVector(second)) {
                Point3<float> b(0, 0, 1);
                getArg(*args, 1, ctx, b);
                Quaternation q;
                q.Set(a, b);
                r.set(q);
            } else {
                float angle = 0;
                getArg(*args, 1, ctx, angle);
                r = Rotation(a.x, a.y, a.z, angle);
            }
            store(ctx, r);
            return VsValue(this);
        }
    }
    // Components one by one, or one argument as a whole value.
    const int m = n < 4 ? n : 4;
    if (m == 1)
        return VsField::initCall(ctx, args);
    for (int i = 0; i < m; i++) {
        // A missing argument leaves its component as it was.
        if (!args->get(i))
            continue;
        VsValue v;
        args->get(i)->evaluate(v, ctx);
        assign(v, i, ctx);
    }
    return VsValue(this);
}

VsValue VsSFRotation::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const Rotation self = valueOf(ctx);
    VsExprList none;
    VsExprList& list = args ? *args : none;
    const auto has = [&](int i) { return i < list.getLength() && list.get(i); };
    if (vsNamed(name, "getAxis"))
        return VsValue(VsSFVec3f::make(Point3<float>(self.x, self.y, self.z)));
    if (vsNamed(name, "setAxis")) {
        Point3<float> axis(0, 1, 0);
        if (has(0))
            getArg(list, 0, ctx, axis);
        // The angle is carried over and the rotation goes through the base whole-value assignment;
        // the reference holds the temporary object during that call.
        VsRef<VsField> r(make(Rotation(axis.x, axis.y, axis.z, self.angle)));
        VsField::assign(VsValue(r.get()), ctx);
        return VsValue::nothing;
    }
    if (vsNamed(name, "inverse"))
        return VsValue(make(rotationOfQuaternion(Invert(quaternionOfRotation(self)))));
    if (vsNamed(name, "multiply") || vsNamed(name, "slerp")) {
        Rotation other;
        if (has(0))
            getArg(list, 0, ctx, other);
        // Quaternion products depend on order: a.multiply(b) computes b * a, so swapping the
        // factors changes the answer.
        if (vsNamed(name, "multiply"))
            return VsValue(make(
                rotationOfQuaternion(quaternionOfRotation(other) * quaternionOfRotation(self))));
        float t = 0.5f;
        if (has(1))
            getArg(list, 1, ctx, t);
        Quaternation out;
        InterpolateSphereSpin(t, quaternionOfRotation(self), quaternionOfRotation(other), out, 0);
        return VsValue(make(rotationOfQuaternion(out)));
    }
    if (vsNamed(name, "multVec")) {
        Point3<float> v(1, 1, 1);
        if (has(0))
            getArg(list, 0, ctx, v);
        const Matrix m = RotationAxisMatrix(Point3<float>(self.x, self.y, self.z), self.angle);
        return VsValue(VsSFVec3f::make(m * v));
    }
    const bool degrees = vsNamed(name, "setYPRdeg");
    if (degrees || vsNamed(name, "setYPR")) {
        float a[3] = {0, 0, 0};
        for (int i = 0; i < 3; i++)
            if (has(i))
                getArg(list, i, ctx, a[i]);
        // Degrees are scaled to radians before the Euler conversion: 90 * 0.0174533 is about
        // 1.5708. The setYPR form passes its numbers through unscaled.
        const double scale = degrees ? 0.017453292519943295 : 1;
        Quaternation q;
        q.SetFromEuler(a[0] * scale, a[1] * scale, a[2] * scale);
        store(ctx, rotationOfQuaternion(q));
        return VsValue::nothing;
    }
    return VsField::callMember(name, args, ctx);
}
