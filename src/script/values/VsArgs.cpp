/*
 * Turns the argument expressions of a script call into C++ values or field pointers, and writes
 * results back into script variables. A by-value converter evaluates its argument once into a
 * local value, checks its kind and copies the result out. The field converters go through
 * vsFieldArg, which compares the object's type code before fieldArg casts the field to its class;
 * the caller's value then holds the object. A false answer covers both a missing argument, which
 * is silent, and a wrong kind, which is reported. setArg works the other way, wrapping a value in
 * a new object and assigning it to the variable that the argument names.
 */
#include "script/values/VsArgs.h"

#include <cmath>

#include "scenegraph/SnFieldType.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"
#include "script/VsExpr.h"
#include "script/values/VsSFRotation.h"
#include "script/values/VsSFVec.h"

namespace {

// Evaluates argument i into v; false (nothing evaluated) when it is missing.
bool evaluateArg(VsExprList& args, int i, VsContext* ctx, VsValue& v)
{
    // A null entry inside the list counts as missing too, just like an index outside 0 to
    // getLength() - 1.
    if (i < 0 || i >= args.getLength() || !args.get(i))
        return false;
    args.get(i)->evaluate(v, ctx);
    return true;
}

void reportBadArg(VsContext* ctx, int i, const char* expected)
{
    vsError(ctx, "script error: bad argument value %d, %s in %s ", i, expected);
}

// Accepts only values that are numbers already: a text such as "5" is reported, not parsed. out is
// written on success alone, so a caller's default survives a failure.
template <class T>
bool getNumberArg(VsExprList& args, int i, VsContext* ctx, T& out, const char* expected)
{
    VsValue v;
    if (!evaluateArg(args, i, ctx, v))
        return false;
    if (!v.isNumber()) {
        reportBadArg(ctx, i, expected);
        return false;
    }
    out = T(v.getNumber());
    return true;
}

}  // namespace

bool getArg(VsExprList& args, int i, VsContext* ctx, bool& out)
{
    VsValue v;
    if (!evaluateArg(args, i, ctx, v))
        return false;
    // No kind is refused here: the value's own truth conversion decides, so false as the answer
    // means only that the argument is missing.
    out = v.getBool(ctx);
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, GString& out)
{
    VsValue v;
    if (!evaluateArg(args, i, ctx, v))
        return false;
    // Numbers, both text forms and field objects pass; other kinds are reported here instead of
    // being turned into text.
    const bool accepted = v.isNumber() || v.tag == VsValue::ConstantText ||
        v.tag == VsValue::OwnedText || v.isFieldObject();
    if (!accepted) {
        reportBadArg(ctx, i, "String expected");
        return false;
    }
    // The conversion of an accepted value may still answer false, and that is passed on without a
    // report from here.
    return v.getString(ctx, out);
}

bool getArg(VsExprList& args, int i, VsContext* ctx, int& out)
{
    double d = 0;
    if (!getNumberArg(args, i, ctx, d, "integer Number expected"))
        return false;
    // Truncated toward zero; numbers beyond the int range (and NaN) saturate instead of being
    // undefined behaviour.
    if (std::isnan(d))
        d = 0;
    // The bounds are tested on the double before the cast: 3.9 gives 3, -3.9 gives -3, 3e9 gives
    // 2147483647, and NaN was made 0 above. The lowest int is written as -2147483647 - 1 because
    // 2147483648 does not fit an int literal.
    out = d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? -2147483647 - 1 : int(d);
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, float& out)
{
    return getNumberArg(args, i, ctx, out, "Number expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, double& out)
{
    return getNumberArg(args, i, ctx, out, "Number expected");
}

SnField* vsFieldArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, int type,
                    const char* expected)
{
    if (!evaluateArg(args, i, ctx, value))
        return nullptr;
    VsField* object = value.getFieldObject();
    // The type code must match exactly; no conversion between field types is tried. value keeps
    // the evaluated argument even when the answer is null.
    if (!object || object->getFieldType() != type) {
        reportBadArg(ctx, i, expected);
        return nullptr;
    }
    return object->getField(ctx);
}

namespace {

// The cast is unchecked, so each caller must pass the type code that belongs to F. A field that
// resolves to null fails here as well, without a report.
template <class F>
bool fieldArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, F*& out, int type,
              const char* expected)
{
    SnField* f = vsFieldArg(args, i, ctx, value, type, expected);
    if (!f)
        return false;
    out = static_cast<F*>(f);
    return true;
}

template <class F>
bool singleFieldArg(VsExprList& args, VsContext* ctx, VsValue& value, F*& out, const char* expected)
{
    if (args.getLength() != 1)
        return false;
    return fieldArg(args, 0, ctx, value, out, F::fieldClass, expected);
}

}  // namespace

bool getArg(VsExprList& args, int i, VsContext* ctx, Point3<float>& out)
{
    VsValue v;
    if (!evaluateArg(args, i, ctx, v))
        return false;
    VsField* object = v.getFieldObject();
    const int type = object ? object->getFieldType() : 0;
    SnField* f = object ? object->getField(ctx) : nullptr;
    if (f && type == SnSFVec3f::fieldClass) {
        out = static_cast<SnSFVec3f*>(f)->getValue();
        return true;
    }
    if (f && type == SnSFVec3d::fieldClass) {
        const Point3<double>& d = static_cast<SnSFVec3d*>(f)->getValue();
        out = Point3<float>(float(d.x), float(d.y), float(d.z));
        return true;
    }
    // Two types are accepted, so the report waits until both tests have failed; vsFieldArg would
    // complain at the first mismatch, and an SFVec3d could never get through.
    reportBadArg(ctx, i, "SFVec3f expected");
    return false;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, Point2d<float>& out)
{
    VsValue v;
    SnSFVec2f* f = nullptr;
    if (!fieldArg(args, i, ctx, v, f, SnSFVec2f::fieldClass, "SFVec2f expected") || !f)
        return false;
    out = f->getValue();
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, Rotation& out)
{
    VsValue v;
    SnSFRotation* f = nullptr;
    if (!fieldArg(args, i, ctx, v, f, SnSFRotation::fieldClass, "SFRotation expected"))
        return false;
    out = f->getValue();
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, Matrix& out)
{
    out.SetIdentity();
    VsValue v;
    SnSFMatrix* f = nullptr;
    if (!fieldArg(args, i, ctx, v, f, SnSFMatrix::fieldClass, "Matrix expected"))
        return false;
    out = f->getValue();
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFVec3f*& out)
{
    return fieldArg(args, i, ctx, value, out, SnSFVec3fClass, "SFVec3f expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFVec4f*& out)
{
    return fieldArg(args, i, ctx, value, out, SnSFVec4fClass, "SFVec4f expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFNode*& out)
{
    return fieldArg(args, i, ctx, value, out, SnSFNodeClass, "SFNode expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFNode*& out)
{
    return fieldArg(args, i, ctx, value, out, SnMFNodeClass, "SFNode expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFRotation*& out)
{
    return fieldArg(args, i, ctx, value, out, SnSFRotationClass, "SFRotation expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFInt32*& out)
{
    return fieldArg(args, i, ctx, value, out, SnMFInt32Class, "MFInt32 expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFFloat*& out)
{
    return fieldArg(args, i, ctx, value, out, SnMFFloatClass, "MFFloat expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFVec3f*& out)
{
    return fieldArg(args, i, ctx, value, out, SnMFVec3fClass, "MFVec3f expected");
}

bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFRotation*& out)
{
    return fieldArg(args, i, ctx, value, out, SnMFRotationClass, "MFRotation expected");
}

bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec2f*& out)
{
    return singleFieldArg(args, ctx, value, out, "SFVec2f expected");
}

bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec2d*& out)
{
    return singleFieldArg(args, ctx, value, out, "SFVec2d expected");
}

bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec3f*& out)
{
    return singleFieldArg(args, ctx, value, out, "SFVec3f expected");
}

bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec3d*& out)
{
    return singleFieldArg(args, ctx, value, out, "SFVec3d expected");
}

namespace {

bool assignArg(VsExprList& args, int i, VsContext* ctx, VsField* object)
{
    // Takes a reference to the new object before the first return, so that it is released rather
    // than leaked when the argument is missing or is no variable.
    VsRef<VsField> keep(object);
    if (i < 0 || i >= args.getLength() || !args.get(i))
        return false;
    VsValue tmp;
    VsVar* var = args.get(i)->evaluateVar(ctx, tmp);
    if (!var)
        return false;
    // Holds the variable while assign runs. Being declared after tmp, this reference is dropped
    // before tmp is destroyed.
    VsRef<VsVar> hold(var);
    // The result of assign is not looked at: true tells the caller that a variable was found.
    var->assign(VsValue(object), ctx);
    return true;
}

}  // namespace

bool setArg(VsExprList& args, int i, VsContext* ctx, Rotation& value)
{
    return assignArg(args, i, ctx, VsSFRotation::make(value));
}

bool setArg(VsExprList& args, int i, VsContext* ctx, const Point3<float>& value)
{
    return assignArg(args, i, ctx, VsSFVec3f::make(value));
}
