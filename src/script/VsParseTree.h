#pragma once
// VsParseTree: one Script node's compiled program: its global variables (the node's field
// objects and Browser), its function definitions, shared with clones of the node, and the calls
// by name that are bound once the whole text has been read.
//
// Each parse keeps its reading state in a parser object of its own (VsParser).

#include "base/GString.h"
#include "base/VbPList.h"

class GReporter;
class SnScript;
class VsFunctionCallByName;
class VsFunctionDef;
class VsVar;

class VsParseTree {
public:
    struct CCommonParts {
        VbPList functions;        // VsFunctionDef*, owned, in order of definition
        VbPList unresolvedCalls;  // VsFunctionCallByName*, owned by the syntax tree
        int refCount = 1;
    };

    explicit VsParseTree(SnScript* script);
    ~VsParseTree();
    VsParseTree(const VsParseTree&) = delete;
    VsParseTree& operator=(const VsParseTree&) = delete;

    // Compiles the text (length < 0: up to its terminator). -1 for a null text; 1 when no parse
    // message was counted, else 0.
    int parse(const char* text, int length, const char* name);
    VsParseTree* clone(SnScript* script) const;

    // The name is not copied: the caller keeps it alive. Takes a reference on the variable.
    void addGlobalVar(const char* name, VsVar* var);
    VsVar* getGlobalVar(const char* name) const;
    VsFunctionDef* findFunction(const char* name) const;
    int getFunctionCount() const { return common->functions.getLength(); }
    VsFunctionDef* getFunction(int i) const
    {
        return static_cast<VsFunctionDef*>(common->functions[i]);
    }

    // A new function definition, registered at once so that calls in its body bind to it.
    VsFunctionDef* beginFunction(const char* name);
    int addUnresolvedFunctionCall(VsFunctionCallByName* call);
    int resolveFunctionCalls();

    void setReporter(GReporter* r) { reporter = r; }
    GReporter* getReporter() const { return reporter; }
    // Where the program's text was read, for messages; copied, so a clone keeps it when the
    // node it was compiled for goes. Null when not known.
    void setLocation(const char* l) { location = l ? l : ""; }
    const char* getLocation() const { return location.isEmpty() ? nullptr : location.getString(); }
    SnScript* getScript() const { return script; }
    const char* getName() const { return name.getString(); }

private:
    VbPList globals;  // name, VsVar* pairs
    CCommonParts* common;
    GString name;
    GString location;
    SnScript* script;
    GReporter* reporter = nullptr;
};
