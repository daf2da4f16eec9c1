#pragma once
// VsFunctionDef: a script function as the parser builds it; VsArgOrLocal: a parameter or local
// variable slot of the function being run; VsFunctionCall: the call of a known function, which
// makes the activation's frame, binds the arguments and runs the body.
//
// Names are bound while parsing: a slot node knows its index, and reads the frame of the context's
// current call. A frame lives on the stack of the call that made it.

#include <vector>

#include "script/VsExpr.h"

class GReporter;
class SnScript;
class VsParseTree;

class VsFunctionDef {
public:
    VsFunctionDef(const char* name, VsParseTree* program);
    virtual ~VsFunctionDef();
    VsFunctionDef(const VsFunctionDef&) = delete;
    VsFunctionDef& operator=(const VsFunctionDef&) = delete;

    // Parse-time construction of the definition being read: a parameter, a local, and the
    // slot or global a name stands for (an undeclared name becomes a local).
    int addArg(const char* name);
    class VsArgOrLocal* makeLocalVar(const char* name);
    VsVar* findIdentifier(const char* name, bool);
    VsFunctionDef* endDefinition(VsStatementList* body);

    GReporter* getReporter() const;
    const char* getContextString(GString& out, VsContext* ctx) const;

    const char* getName() const { return name.getString(); }
    int getParameterCount() const { return parameterCount; }
    int getSlotCount() const { return parameterCount + localCount; }
    const char* getSlotName(int i) const { return slotNames[size_t(i)].getString(); }
    VsStatementList* getBody() const { return body; }
    VsParseTree* getProgram() const { return program; }

private:
    int newLocal(const char* name);

    VsStatementList* body = nullptr;
    GString name;
    int parameterCount = 0;
    int localCount = 0;
    std::vector<GString> slotNames;
    VsParseTree* program;
};

class VsArgOrLocal : public VsVar {
public:
    explicit VsArgOrLocal(int slot) : index(slot) { }

    using VsVar::assign;
    using VsVar::evaluate;
    using VsVar::evaluateVar;
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override;
    VsValue assign(const VsValue& value, VsContext* ctx) override;

    int getIndex() const { return index; }

private:
    int index;
};

class VsFunctionCall : public VsExpr {
public:
    VsFunctionCall(VsFunctionDef* function, VsExprList& arguments);
    ~VsFunctionCall() override;

    void evaluate(VsValue& out, VsContext* ctx) override;
    // A call made by the host (ctx->depth 0) also opens the run budget and turns running out of
    // memory into a script error.
    virtual void evaluate(VsValue& out, VsContext* ctx, SnScript* script);

    const char* getContextString(GString& out, VsContext* ctx) const;
    static bool isAnUnimplementedFunction(const char*) { return false; }

    VsFunctionDef* getFunction() const { return function; }
    const VsExprList& getArguments() const { return arguments; }

    // The deepest context depth that may still make a call.
    enum { maxDepth = 500 };

    VsFunctionDef* function;
    VsExprList arguments;
    VsValue* frame = nullptr;  // the slots of the activation this node runs, if any
    VsValue returnValue;

protected:
    void run(VsValue& out, VsContext* ctx, SnScript* script);
};
