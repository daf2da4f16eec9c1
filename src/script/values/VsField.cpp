#include "script/values/VsField.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"
#include "script/SnScript.h"
#include "script/values/VsSFBool.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFNumber.h"
#include "script/values/VsSFString.h"

#include <cstring>

VsField::VsField(SnField* f, Permission p, int s)
    : permission(p), shared(s), field(f), index(-1) { }

VsField::VsField(int i, Permission p) : permission(p), shared(0), field(nullptr), index(i) { }

VsField::~VsField()
{
    if (index == -1 && !shared)
        delete field;
}

SnField* VsField::getField(VsContext* ctx) const
{
    if (index == -1)
        return field;
    return ctx && ctx->script ? getField(static_cast<SnNode*>(ctx->script)) : nullptr;
}

SnField* VsField::getField(SnNode* node) const
{
    if (index == -1)
        return field;
    return node ? node->getField(index) : nullptr;
}

void VsField::setField(SnField* f, int s)
{
    if (index == -1 && !shared && field && field != f)
        delete field;
    field = f;
    index = -1;
    shared = s;
}

void VsField::evaluate(VsValue& out, VsContext* ctx)
{
    out = this;
}

VsVar* VsField::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    tmp = this;
    return this;
}

VsValue VsField::assign(const VsValue& value, VsContext* ctx)
{
    if (permission == ReadOnly) {
        vsError(ctx, "script error: can not assign to readonly variable in %s");
        return VsValue::nothing;
    }
    SnField* f = getField(ctx);
    if (value.tag == VsValue::ConstantText || value.tag == VsValue::OwnedText) {
        GString text;
        if (f && value.getString(ctx, text))
            f->set(text);
        return value;
    }
    if (VsField* other = value.getFieldObject()) {
        if (other->getFieldType() != getFieldType()) {
            vsError(ctx, "script error: Variable Assigment, type mismatch in %s");
            return VsValue::nothing;
        }
        SnField* from = other->getField(ctx);
        if (f && from)
            f->set(from);
        return value;
    }
    vsError(ctx, "script error: Variable Assigment, bad expression in %s");
    return VsValue::nothing;
}

bool VsField::isEqual(const VsField& other, VsContext* ctx) const
{
    SnField* a = getField(ctx);
    SnField* b = other.getField(ctx);
    if (!a || !b)
        return a == b;
    GString ta, tb;
    return a->get(ta) && b->get(tb) && ta == tb;
}

VsField* VsField::create(int type, Permission permission, SnField* field, int shared)
{
    switch (type) {
    case 1:
        return VsSFBool::newField(field, permission, shared);
    case 3:
        return vsNewNumberObject<VsSFTime, SnSFTime>(field, permission, shared);
    case 6:
        return vsNewNumberObject<VsSFFloat, SnSFFloat>(field, permission, shared);
    case 8:
        return vsNewNumberObject<VsSFInt32, SnSFInt32>(field, permission, shared);
    case 10:
        return VsSFNode::newField(field, permission, shared);
    case 14:
        return VsSFString::newField(field, permission, shared);
    case 33:
        return vsNewNumberObject<VsSFDouble, SnSFDouble>(field, permission, shared);
    default:
        return nullptr;
    }
}

VsField* VsField::create(int type, Permission permission, int index)
{
    switch (type) {
    case 1:
        return new VsSFBool(index, permission);
    case 3:
        return new VsSFTime(index, permission);
    case 6:
        return new VsSFFloat(index, permission);
    case 8:
        return new VsSFInt32(index, permission);
    case 10:
        return new VsSFNode(index, permission);
    case 14:
        return new VsSFString(index, permission);
    case 33:
        return new VsSFDouble(index, permission);
    default:
        return nullptr;
    }
}

VsValue VsField::initCall(VsContext* ctx, VsExprList* args)
{
    return VsValue(this);
}

VsValue VsField::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    const char* n = name.getString();
    if (std::strcmp(n, "toString") == 0) {
        GString text;
        SnField* f = getField(ctx);
        if (f)
            f->get(text);
        return VsValue(VsSFString::newString(text, text.getLength()));
    }
    if (std::strcmp(n, "getType") == 0)
        return VsValue(VsSFString::newString(getFieldTypeName(), -1));
    if (std::strcmp(n, "flushRoute") == 0) {
        // Lets a change made while the field's own routes fire travel along them again.
        SnField* f = getField(ctx);
        if (!f)
            return VsValue::nothing;
        const bool wasOpen = (f->getFlags() & SnField::mayNotify) != 0;
        f->setFlags(SnField::mayNotify);
        return VsValue(wasOpen ? 1.0 : 0.0);
    }
    return VsVar::callMember(name, args, ctx);
}
