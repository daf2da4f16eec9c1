#include "script/VsMember.h"

#include <cstring>

#include "script/values/VsSFString.h"

VsMemberAccess::VsMemberAccess(VsExpr* o, const char* n) : object(o), name(n)
{
    if (object)
        object->ref();
}

VsMemberAccess::~VsMemberAccess()
{
    if (object)
        object->unref();
}

void VsMemberAccess::evaluate(VsValue& out, VsContext* ctx)
{
    if (!object) {
        out.destruct();
        return;
    }
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    if (value.tag == VsValue::ConstantText || value.tag == VsValue::OwnedText) {
        GString text;
        value.getString(ctx, text);
        if (std::strcmp(name.getString(), "length") == 0) {
            out.setNumber(text.getLength());
            return;
        }
        VsRef<VsVar> temporary(VsSFString::newString(text, text.getLength()));
        out = temporary->evaluateMember(name, ctx);
        return;
    }
    if (!var) {
        vsError(ctx, "script error: Can't get object for member %s in %s", name.getString());
        out.destruct();
        return;
    }
    VsRef<VsVar> keep(var);
    out = var->evaluateMember(name, ctx);
}

VsVar* VsMemberAccess::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    if (!object)
        return nullptr;
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    if (!var) {
        vsError(ctx, "script error: Can't get object for member %s in %s", name.getString());
        return nullptr;
    }
    VsRef<VsVar> keep(var);
    return var->evaluateMemberVar(name, ctx);
}

VsValue VsMemberAccess::assign(const VsValue& v, VsContext* ctx)
{
    if (!object)
        return VsValue::nothing;
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    if (!var) {
        if (vsEchoErrors()) {
            GString where;
            vsContextText(ctx, where);
            GReporter::current->Error("script error: Can't get object for member %s in %s",
                                      name.getString(), where.getString());
        }
        return VsValue::nothing;
    }
    VsRef<VsVar> keep(var);
    var->assignMember(name, v, ctx);
    return v;
}

VsMethodCall::VsMethodCall(VsExpr* o, const char* n, VsExprList& args) : object(o), name(n)
{
    if (object)
        object->ref();
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
}

VsMethodCall::~VsMethodCall()
{
    if (object)
        object->unref();
}

void VsMethodCall::evaluate(VsValue& out, VsContext* ctx)
{
    if (!object) {
        out.destruct();
        return;
    }
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    VsRef<VsVar> keep;
    if (value.isString()) {
        GString text;
        value.getString(ctx, text);
        keep = VsRef<VsVar>(VsSFString::newString(text, text.getLength()));
    } else if (var) {
        keep = VsRef<VsVar>(var);
    }
    if (keep) {
        out = keep->callMember(name, &arguments, ctx);
        return;
    }
    if (std::strcmp(name.getString(), "toString") == 0 && arguments.getLength() == 0) {
        GString text;
        value.getString(ctx, text);
        out = VsSFString::newString(text, text.getLength());
        return;
    }
    if (vsEchoErrors()) {
        GString where;
        vsContextText(ctx, where);
        GReporter::current->Error("script error: Can't get object for method %s in %s",
                                  name.getString(), where.getString());
    }
    out.destruct();
}
