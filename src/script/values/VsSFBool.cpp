/*
 * Lets scripts read a boolean field as 1 or 0 and write it from a number or null, with evaluate
 * and evaluateBool sharing one read path that gives false when there is no field.
 */
#include "script/values/VsSFBool.h"

#include <cmath>

#include "scenegraph/SnSFBool.h"

VsSFBool* VsSFBool::newField(SnField* field, Permission permission, int shared)
{
    // A shared object is not given a field of its own, so it can be left without one; the methods
    // below test the pointer for that reason.
    if (!field && !shared)
        field = new SnSFBool;
    return new VsSFBool(field, permission, shared);
}

bool VsSFBool::evaluateBool(VsContext* ctx)
{
    SnField* f = getField(ctx);
    return f && static_cast<SnSFBool*>(f)->getValue();
}

void VsSFBool::evaluate(VsValue& out, VsContext* ctx)
{
    out.setNumber(evaluateBool(ctx) ? 1 : 0);
}

VsValue VsSFBool::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly)
        return VsValue::nothing;
    SnField* f = getField(ctx);
    // Null stores FALSE. Other kinds of value, and writes with no field to take them, go on to the
    // base class.
    if (f && (value.isNumber() || value.tag == VsValue::Null)) {
        bool on = false;
        if (value.isNumber()) {
            // Truncated toward zero: only numbers strictly between -1 and 1 are FALSE; out of
            // range and NaN count as TRUE.
            const double d = value.getNumber();
            on = std::isnan(d) || std::fabs(d) >= 1;
        }
        static_cast<SnSFBool*>(f)->setValue(on);  // clears the default flag and notifies
        return value;
    }
    return VsField::assign(value, ctx);
}

VsValue VsSFBool::initCall(VsContext* ctx, VsExprList* args)
{
    if (args && args->getLength() >= 1 && args->get(0)) {
        VsValue v;
        args->get(0)->evaluate(v, ctx);
        assign(v, ctx);
    }
    return VsValue(this);
}

bool VsSFBool::isEqual(const VsField& other, VsContext* ctx) const
{
    if (isSameField(other, ctx))
        return true;
    SnField* a = getField(ctx);
    SnField* b = other.getFieldType() == getFieldType() ? other.getField(ctx) : nullptr;
    return a && b && static_cast<SnSFBool*>(a)->getValue() == static_cast<SnSFBool*>(b)->getValue();
}
