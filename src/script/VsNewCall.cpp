#include "script/VsNewCall.h"

VsNewCall::VsNewCall(const char* name) : className(name) { }

VsNewCall::VsNewCall(const char* name, VsExprList& args) : className(name)
{
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
}

void VsNewCall::evaluate(VsValue& out, VsContext* ctx)
{
    out.destruct();
}
