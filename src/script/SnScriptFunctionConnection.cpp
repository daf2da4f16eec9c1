/*
 * Turns events on a script's input field into calls of a script function. The constructor builds
 * one call expression whose argument objects stay the same, and each trigger points them at the
 * current field and world time before evaluating it. The evaluation runs inside a RunScope, so a
 * release of the program requested meanwhile waits for the outermost call.
 */
#include "script/SnScriptFunctionConnection.h"

#include "scenegraph/SnField.h"
#include "script/IScriptHost.h"
#include "script/SnScript.h"
#include "script/VsFunction.h"
#include "script/values/VsField.h"

RT_IMPLEMENT_TYPE(SnScriptFunctionConnection, SnConnectionBase)

SnScriptFunctionConnection::SnScriptFunctionConnection(SnScript* s, VsFunctionDef* f,
                                                       SnField* field)
    : function(f), script(s)
{
    VsExprList arguments;
    const int parameters = function->getParameterCount();
    // The declared parameter count decides the arguments: with a field given, one parameter
    // receives the value alone, and two or more receive value and time.
    if (parameters >= 1 && field) {
        valueObject = VsField::create(field->getFieldType(), VsField::ReadWrite, nullptr, 1);
        arguments.append(valueObject);
    }
    if (parameters >= 2) {
        // Bound to the player's world time at each event: scripts are compiled before their
        // world has a player, and the time then reads as 0.
        timeObject = VsField::create(SnSFTimeClass, VsField::ReadOnly, nullptr, 1);
        arguments.append(timeObject);
    }
    call = new VsFunctionCall(function, arguments);
    call->ref();
}

SnScriptFunctionConnection::~SnScriptFunctionConnection()
{
    if (call)
        call->unref();
}

int SnScriptFunctionConnection::OnTrigger(SnField* field)
{
    if (!script || !call)
        return 0;
    const int state = script->getScriptState();
    if (state == SnScript::scriptNotLoaded || state == SnScript::scriptFailed)
        return 0;
    SnScript::RunScope running(script);
    // An event can arrive while the script is only parsed, so initialize runs first; canRun then
    // drops the event if that did not leave the script running.
    if (script->getScriptState() == SnScript::scriptParsed)
        script->initialize();
    if (!running.canRun())
        return 0;
    if (valueObject)
        valueObject->setField(field, 1);
    if (timeObject)
        if (IScriptHost* host = IScriptHost::From(script->getBrowser()))
            timeObject->setField(host->WorldTimeField(), 1);
    // A second reference keeps the call expression alive through its own evaluation, even if the
    // connection's reference is dropped meanwhile.
    VsRef<VsFunctionCall> hold(call);
    VsContext ctx {call, script, nullptr, 0};
    VsValue out;
    call->evaluate(out, &ctx, script);
    script->queueEventsProcessed();
    return 1;
}

bool PredIsScriptConnection(const SnConnectionBase* c, const void*)
{
    return c && c->IsA(SnScriptFunctionConnection::info);
}
