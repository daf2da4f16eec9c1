/*
 * Builds, splits, inverts and multiplies 4 x 4 matrices for scripts. Elements are numbered row by
 * row, and translation sits in the fourth row, elements 12 to 14. The constructor forms all end in
 * the indexed assign, so permission and type checks are made there for each element, whereas
 * setTransform and setView replace the whole value at once. Methods that produce a matrix work on
 * a copy and wrap it in a new object.
 */
#include "script/values/VsSFMatrix.h"

#include <cmath>

#include "base/math/DecomposeMatrix.h"
#include "scenegraph/SnSFVec.h"
#include "script/values/VsArgs.h"
#include "script/values/VsSFVec.h"

namespace {

constexpr int kElements = 16;

Point3<float> normalisedOrSame(const Point3<float>& v)
{
    // The squares are summed in double, where those of large floats still fit. A zero vector is
    // returned as it is, which avoids dividing by zero.
    const double size = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
    if (size == 0)
        return v;
    return Point3<float>(float(v.x / size), float(v.y / size), float(v.z / size));
}

float dot(const Point3<float>& a, const Point3<float>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

void setTransform(Matrix& m, const Point3<float>& t, const Rotation& r, const Point3<float>& s,
                  const Rotation& so, const Point3<float>& c)
{
    // Built from the last step back to the first: each left multiplication puts its step before
    // those already in m. With t = (1, 0, 0), c = (2, 0, 0), scale 2 and no rotations, the point
    // (3, 0, 0) goes to 1, then 2, then 5 on the x axis.
    m = Matrix::TranslationMatrix(Point3<float>(c.x + t.x, c.y + t.y, c.z + t.z));
    if (r.angle != 0)
        m.MultiplyLeft(RotationAxisMatrix(Point3<float>(r.x, r.y, r.z), r.angle));
    // The scale is applied along turned axes by rotating back, scaling and rotating forward again;
    // with a zero angle the two rotations would cancel, so they are left out.
    if (so.angle != 0) {
        const Point3<float> axis(so.x, so.y, so.z);
        m.MultiplyLeft(RotationAxisMatrix(axis, so.angle));
        m.ScaleByLeft(s);
        m.MultiplyLeft(RotationAxisMatrix(axis, -double(so.angle)));
    } else {
        m.ScaleByLeft(s);
    }
    m.MultiplyLeft(Matrix::TranslationMatrix(Point3<float>(-c.x, -c.y, -c.z)));
}

void setViewMatrix(Matrix& m, const Point3<float>& eye, const Rotation& orientation)
{
    const Matrix r = RotationAxisMatrix(Point3<float>(orientation.x, orientation.y, orientation.z),
                                        orientation.angle);
    const Point3<float> d = normalisedOrSame(r * Point3<float>(0, 0, -1));
    const Point3<float> u = normalisedOrSame(normalisedOrSame(r * Point3<float>(0, 1, 0)));
    // The third axis is the cross product u x d. For an orientation that turns nothing, d is (0,
    // 0, -1), u is (0, 1, 0) and s comes out as (-1, 0, 0).
    const Point3<float> s = normalisedOrSame(
        Point3<float>(u.y * d.z - u.z * d.y, u.z * d.x - u.x * d.z, u.x * d.y - u.y * d.x));
    m.SetIdentity();
    const Point3<float> axes[3] = {s, u, d};
    for (int column = 0; column < 3; column++) {
        m.m[0][column] = axes[column].x;
        m.m[1][column] = axes[column].y;
        m.m[2][column] = axes[column].z;
        // Moves the eye to the origin of view space. With an unturned eye at (0, 0, 10), the world
        // origin gets depth 10.
        m.m[3][column] = -dot(axes[column], eye);
    }
    // The elements were written directly, so the kind must be set by hand to match them; inversion
    // depends on it.
    m.kind = MK_TRANSLATION | MK_ROTATION | MK_PERSPECTIVE;
}

VsSFMatrix::VsSFMatrix(VsContext* ctx, const Matrix& m, Permission p)
    : VsSFComponentObject(new SnSFMatrix, p, 0)
{
    store(ctx, m);
}

VsValue VsSFMatrix::assign(const VsValue& value, int index, VsContext* ctx)
{
    SnSFMatrix* f = fieldOf(ctx);
    if (permission == ReadOnly || !f || index < 0 || index >= kElements || !value.isNumber())
        return VsSFComponents<SnSFMatrix>::assign(value, index, ctx);  // refused and reported there
    Matrix m = f->getValue();
    Components::at(m, index) = float(value.getNumber());
    m.kind = MK_GENERAL;
    f->setValue(m);
    return value;
}

VsValue VsSFMatrix::initCall(VsContext* ctx, VsExprList* args)
{
    const int n = args ? args->getLength() : 0;
    if (n == 0) {
        store(ctx, Matrix());
        return VsValue(this);
    }
    if (n == 1)
        return VsField::initCall(ctx, args);
    // Arguments past the sixteenth are ignored.
    const int m = n < kElements ? n : kElements;
    // The first argument is evaluated once and its value reused, because evaluating it again would
    // repeat its side effects. Its type decides whether the arguments are rows or single numbers.
    VsValue first;
    if (args->get(0))
        args->get(0)->evaluate(first, ctx);
    VsField* object = first.getFieldObject();
    SnField* firstField = object ? object->getField(ctx) : nullptr;
    if (firstField && firstField->getFieldType() == SnSFVec3f::fieldClass) {
        initFromRows(ctx, args, first, m < 5 ? m : 5);
        return VsValue(this);
    }
    for (int i = 0; i < m; i++) {
        VsValue v;
        if (i == 0)
            v = first;
        else if (args->get(i))
            args->get(i)->evaluate(v, ctx);
        // An argument that is not a number is refused by assign, and its element keeps the value
        // it had.
        assign(v, i, ctx);
    }
    return VsValue(this);
}

void VsSFMatrix::initFromRows(VsContext* ctx, VsExprList* args, const VsValue& first, int m)
{
    for (int i = 0; i < m; i++) {
        VsValue v;
        if (i == 0)
            v = first;
        else if (args->get(i))
            args->get(i)->evaluate(v, ctx);
        // A fifth argument is a plain number for the last element.
        if (i == 4) {
            assign(v, 15, ctx);
            continue;
        }
        VsField* object = v.getFieldObject();
        SnField* f = object ? object->getField(ctx) : nullptr;
        if (!f || f->getFieldType() != SnSFVec3f::fieldClass) {
            if (vsEchoErrors()) {
                GString where;
                vsContextText(ctx, where);
                GReporter::current->Error("VsSFMatrix::Bad assignment in %s", where.getString());
            }
            continue;
        }
        // Vector i fills the first three columns of row i, so the third vector goes to elements 8,
        // 9 and 10, and the fourth column is left alone. Each element is stored and notified
        // separately.
        const Point3<float> row = static_cast<SnSFVec3f*>(f)->getValue();
        assign(VsValue(double(row.x)), 4 * i, ctx);
        assign(VsValue(double(row.y)), 4 * i + 1, ctx);
        assign(VsValue(double(row.z)), 4 * i + 2, ctx);
    }
}

VsValue VsSFMatrix::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    // Stands in for a missing argument list, so that the reads below can run and leave their
    // defaults.
    VsExprList none;
    VsExprList& list = args ? *args : none;
    const Matrix self = valueOf(ctx);
    if (vsNamed(name, "setTransform") || vsNamed(name, "setView")) {
        Point3<float> t(0, 0, 0), s(1, 1, 1), c(0, 0, 0);
        Rotation r, so;
        getArg(list, 0, ctx, t);
        getArg(list, 1, ctx, r);
        Matrix m;
        if (vsNamed(name, "setView")) {
            setViewMatrix(m, t, r);
        } else {
            getArg(list, 2, ctx, s);
            getArg(list, 3, ctx, so);
            getArg(list, 4, ctx, c);
            setTransform(m, t, r, s, so, c);
        }
        // Unlike element writes, these ignore the object's permission.
        if (SnSFMatrix* f = fieldOf(ctx))
            f->setValue(m);
        return VsValue::nothing;
    }
    if (vsNamed(name, "getTransform")) {
        Point3<float> scale, shear, translation;
        Rotation rotation;
        // The shear is computed but not handed out; the other parts are written back through the
        // caller's first three arguments.
        DecomposeMatrix(self, scale, shear, rotation, translation);
        setArg(list, 0, ctx, translation);
        setArg(list, 1, ctx, rotation);
        setArg(list, 2, ctx, scale);
        return VsValue::nothing;
    }
    if (vsNamed(name, "inverse") || vsNamed(name, "transpose")) {
        Matrix m = self;
        if (vsNamed(name, "inverse"))
            m.Invert();
        else
            m.Transpose();
        return VsValue(new VsSFMatrix(ctx, m, ReadWrite));
    }
    if (vsNamed(name, "multLeft") || vsNamed(name, "multRight")) {
        Matrix other;
        getArg(list, 0, ctx, other);
        // The name tells the side the argument goes on: a.multLeft(b) is b * a.
        const Matrix m = vsNamed(name, "multLeft") ? other * self : self * other;
        return VsValue(new VsSFMatrix(ctx, m, ReadWrite));
    }
    if (vsNamed(name, "multVecMatrix") || vsNamed(name, "multMatrixVec")) {
        Point3<float> v(0, 0, 0);
        getArg(list, 0, ctx, v);
        // One product serves both methods, since a row vector times the transpose equals the
        // matrix times a column vector.
        const Matrix m = vsNamed(name, "multVecMatrix") ? self : Transpose(self);
        return VsValue(VsSFVec3f::make(m * v));
    }
    return VsField::callMember(name, args, ctx);
}
