/*
 * Lets one script call a function of another Script node. The call checks the target's load state,
 * initializes a target that is only parsed, finds the function through a cache and evaluates it
 * with the caller's context. Every exit before the evaluation answers VsValue::nothing.
 */
#include "script/VsScriptExecutive.h"

#include "script/SnScript.h"
#include "script/VsFunction.h"
#include "script/VsParseTree.h"
#include "script/values/VsField.h"

VsValue VsScriptExecutive::callMember(const GName& name, VsExprList* args, VsContext* ctx,
                                      bool quiet)
{
    quiet = quiet || !ctx;
    const int state = script ? script->getScriptState() : SnScript::scriptNotLoaded;
    if (state == SnScript::scriptNotLoaded || state == SnScript::scriptFailed) {
        if (!quiet)
            vsError(ctx, "Script node not (yet) loaded in %s.");
        return VsValue::nothing;
    }
    SnScript::RunScope running(script);
    if (script->getScriptState() == SnScript::scriptParsed)
        script->initialize();
    // Asked after initialize, so a target that can no longer run by then is not called.
    if (!running.canRun())
        return VsValue::nothing;
    // A failed lookup is stored as null too, so a missing name is searched for only once. The
    // entries stay until clearCache, which must follow a change of program.
    const std::string key = name.getString();
    auto found = functions.find(key);
    if (found == functions.end()) {
        VsParseTree* program = script->getProgram();
        found =
            functions.emplace(key, program ? program->findFunction(key.c_str()) : nullptr).first;
    }
    if (!found->second) {
        if (!quiet)
            vsError(ctx, "Tried to call undefined function %s in %s", key.c_str());
        return VsValue::nothing;
    }
    VsExprList arguments;
    if (args)
        for (int i = 0; i < args->getLength(); i++)
            arguments.append(args->get(i));
    VsRef<VsFunctionCall> call(new VsFunctionCall(found->second, arguments));
    VsValue out;
    VsContext caller = ctx ? *ctx : VsContext {call.get(), script, nullptr, 0};
    call->evaluate(out, &caller, script);
    // A returned field of the target is read in the caller's context from now on.
    vsBindToScript(out, script);
    return out;
}
