#include "script/VsFunctionCallByName.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/GLocale.h"
#include "script/VsParseTree.h"
#include "script/values/VsField.h"

VsFunctionCallByName::VsFunctionCallByName(const char* n, VsExprList& args)
    : VsFunctionCall(nullptr, args), name(n)
{
}

int VsFunctionCallByName::resolve(VsParseTree* program)
{
    if (VsFunctionDef* f = program->findFunction(name)) {
        function = f;
        name = "";
        return 1;
    }
    VsVar* global = program->getGlobalVar("Browser");
    browser = global && global->isVsField() ? static_cast<VsField*>(global) : nullptr;
    return 0;
}

void VsFunctionCallByName::evaluate(VsValue& out, VsContext* ctx)
{
    if (function) {
        VsFunctionCall::evaluate(out, ctx, ctx->script);
        return;
    }
    callBuiltIn(out, ctx);
}

double vsParseInt(const char* text, int base)
{
    if (base < 0 || base == 1 || base > 36)
        return 0;
    // A 32-bit long saturates; on LP64 the wider result is clamped to the same range.
    const long long v = std::strtoll(text, nullptr, base);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return double(v);
}

double vsParseFloat(const char* text)
{
    GCLocaleScope c;
    return std::strtod(text, nullptr);
}

void VsFunctionCallByName::callBuiltIn(VsValue& out, VsContext* ctx)
{
    returnValue.destruct();
    const int n = arguments.getLength();
    // Every argument is evaluated, whatever the name turns out to be.
    std::unique_ptr<VsValue[]> args(n ? new VsValue[size_t(n)] : nullptr);
    for (int i = 0; i < n; i++)
        if (VsExpr* e = arguments.get(i))
            e->evaluate(args[size_t(i)], ctx);
    const char* id = name.getString();
    GString text;
    if (std::strcmp(id, "parseInt") == 0 && n >= 1) {
        args[0].getString(ctx, text);
        int base = 10;
        if (n >= 2 && args[1].isNumber()) {
            const double b = args[1].getNumber();
            base = b > -64 && b < 64 ? int(b) : -1;  // -1: unusable
        }
        returnValue.setNumber(vsParseInt(text, base));
    } else if ((std::strcmp(id, "parseFloat") == 0 || std::strcmp(id, "parseDouble") == 0) &&
               n == 1) {
        args[0].getString(ctx, text);
        returnValue.setNumber(vsParseFloat(text));
    } else {
        GString where;
        vsContextText(ctx, where);
        if (GReporter* r = GReporter::current)
            r->Error("script error: function %s with %d arguments not defined in %s", id, n,
                     where.getString());
    }
    VsValue result(std::move(returnValue));
    out = std::move(result);
}
