#pragma once
// VsScriptExecutive: lets the script of another node call this Script node's functions by name,
// reached as the exec member of an SFNode object holding the node: other.exec.f(1, 2).
//
// The Script node holds one reference for its life and clears the back pointer when it goes, so a
// script that kept the executive in a variable gets "not loaded" instead of a dangling node.

#include <map>
#include <string>

#include "script/VsExpr.h"

class SnScript;
class VsFunctionDef;

class VsScriptExecutive : public VsVar {
public:
    explicit VsScriptExecutive(SnScript* script) : script(script) { }

    using VsVar::assign;
    using VsVar::callMember;
    using VsVar::evaluate;
    using VsVar::evaluateVar;
    void evaluate(VsValue& out, VsContext* ctx) override { out.destruct(); }
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override
    {
        tmp.destruct();
        return this;
    }
    VsValue assign(const VsValue& value, VsContext* ctx) override { return VsValue::nothing; }
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override
    {
        return callMember(name, args, ctx, false);
    }
    // Runs the function of the target's program: the arguments are evaluated in the caller's
    // context, the body runs for the target one level deeper. Undefined when there is none.
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx, bool quiet);

    // Forgets the looked-up functions (the program was replaced).
    void clearCache() { functions.clear(); }
    void detach() { script = nullptr; }

private:
    SnScript* script;
    std::map<std::string, VsFunctionDef*> functions;  // null: the program has no such function
};
