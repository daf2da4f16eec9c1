#include "script/values/VsArgs.h"

#include <cmath>

#include "script/VsExpr.h"

namespace {

// Evaluates argument i into v; false (nothing evaluated) when it is missing.
bool evaluateArg(VsExprList& args, int i, VsContext* ctx, VsValue& v)
{
    if (i < 0 || i >= args.getLength() || !args.get(i))
        return false;
    args.get(i)->evaluate(v, ctx);
    return true;
}

void reportBadArg(VsContext* ctx, int i, const char* expected)
{
    vsError(ctx, "script error: bad argument value %d, %s in %s ", i, expected);
}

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
    out = v.getBool(ctx);
    return true;
}

bool getArg(VsExprList& args, int i, VsContext* ctx, GString& out)
{
    VsValue v;
    if (!evaluateArg(args, i, ctx, v))
        return false;
    const bool accepted = v.isNumber() || v.tag == VsValue::ConstantText ||
        v.tag == VsValue::OwnedText || v.isFieldObject();
    if (!accepted) {
        reportBadArg(ctx, i, "String expected");
        return false;
    }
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
