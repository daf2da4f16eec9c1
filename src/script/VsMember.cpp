/*
 * Evaluates member reads, member assignments and method calls in scripts. Both node types hold a
 * reference to their object expression; a null object stands for Math, whose member is looked up
 * once in the constructor. Otherwise the object expression is evaluated to a variable and a value,
 * and the request goes to the variable, while reads and calls on text go to a temporary string
 * object.
 */
#include "script/VsMember.h"

#include <cmath>
#include <cstring>

#include "script/JsMath.h"
#include "script/values/VsField.h"
#include "script/values/VsSFString.h"

VsMemberAccess::VsMemberAccess(VsExpr* o, const char* n) : object(o), name(n)
{
    if (object) {
        object->ref();
        return;
    }
    mathConstant = JsMath::constantId(n);
    if (mathConstant == JsMath::unknownConstant && vsEchoErrors())
        GReporter::current->Error("script error: %s no such member", n);
}

VsMemberAccess::~VsMemberAccess()
{
    if (object)
        object->unref();
}

void VsMemberAccess::evaluate(VsValue& out, VsContext* ctx)
{
    if (!object) {
        JsMath::constant(mathConstant, out);
        return;
    }
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    // Text is tested before var because a local slot returns itself as var even when it holds a
    // string. The length is answered here without building a string object.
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
    // Holds a reference until out has been written, so the variable cannot go away while its
    // member is being read.
    VsRef<VsVar> keep(var);
    out = var->evaluateMember(name, ctx);
}

// Math constants have no variable, so null comes back for them. tmp is left untouched; only the
// returned variable counts.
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

// Returns v so that assignments can be chained; a Math constant or a missing object stores nothing
// and yields VsValue::nothing.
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
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
    if (object) {
        object->ref();
        return;
    }
    // The arguments have to be copied first, as the function is chosen by name and argument count
    // together.
    mathFunction = JsMath::functionId(n, arguments.getLength());
    if (mathFunction == JsMath::unknownFunction && vsEchoErrors())
        GReporter::current->Error("script error: Unknown function Math.%s with %d arguments", n,
                                  arguments.getLength());
}

namespace {

// A missing or absent argument counts as NaN.
double mathArgument(VsExprList& arguments, int i, VsContext* ctx)
{
    if (i >= arguments.getLength() || !arguments.get(i))
        return std::nan("");
    VsValue v;
    arguments.get(i)->evaluate(v, ctx);
    if (v.isNumber())
        return v.getNumber();
    if (VsField* f = v.getFieldObject()) {
        // Scalar field objects read as numbers.
        VsValue plain;
        f->evaluate(plain, ctx);
        if (plain.isNumber())
            return plain.getNumber();
    }
    return std::nan("");
}

}  // namespace

VsMethodCall::~VsMethodCall()
{
    if (object)
        object->unref();
}

void VsMethodCall::evaluate(VsValue& out, VsContext* ctx)
{
    // Tested before the object, so this name computes an exponential whatever it is called on.
    if (std::strcmp(name.getString(), "MATH_exp") == 0) {
        out.setNumber(std::exp(mathArgument(arguments, 0, ctx)));
        return;
    }
    if (!object) {
        out.destruct();
        const double x = arguments.getLength() ? mathArgument(arguments, 0, ctx) : std::nan("");
        // The second argument is evaluated only when the function takes two, otherwise y is 0;
        // further arguments are not evaluated at all.
        const double y =
            JsMath::takesTwoArguments(mathFunction) ? mathArgument(arguments, 1, ctx) : 0;
        JsMath::call(mathFunction, x, y, out);
        return;
    }
    VsValue value;
    VsVar* var = object->evaluateVar(ctx, value);
    VsRef<VsVar> keep;
    // A string gets a temporary object even when var is set, because a local slot returns itself
    // and the method must run on the text. keep holds either one until the call is done.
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
    // Reached by plain values without a variable: toString() without arguments still works on
    // them, other methods are reported as errors.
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
