#pragma once
// SnScriptFunctionConnection: hangs on an input field of a Script node and turns every event on
// it into a call of the script function of the same name, with the live field and the world time
// as arguments.

#include "scenegraph/SnConnectionBase.h"
#include "script/VsExpr.h"

class SnScript;
class VsField;
class VsFunctionCall;
class VsFunctionDef;

class SnScriptFunctionConnection : public SnConnectionBase {
    RT_DECLARE_TYPE(SnScriptFunctionConnection);

public:
    SnScriptFunctionConnection() = default;
    SnScriptFunctionConnection(SnScript* script, VsFunctionDef* function, SnField* field);
    ~SnScriptFunctionConnection() override;
    SnScriptFunctionConnection(const SnScriptFunctionConnection&) = delete;
    SnScriptFunctionConnection& operator=(const SnScriptFunctionConnection&) = delete;

    using SnConnectionBase::OnTrigger;
    // 1 when the function ran, 0 when the event was dropped (script not loaded or failed).
    int OnTrigger(SnField* field) override;

    VsFunctionDef* getFunction() const { return function; }

private:
    VsFunctionDef* function = nullptr;  // owned by the program
    VsField* valueObject = nullptr;     // held by the call's arguments
    VsField* timeObject = nullptr;      // held by the call's arguments
    VsFunctionCall* call = nullptr;     // one reference
    SnScript* script = nullptr;
};

// Finds every script connection (to remove them from a field).
bool PredIsScriptConnection(const SnConnectionBase* c, const void*);
