/*
 * Holds a parsed script: its global variables, its functions and the calls still to be bound by
 * name. parse fills the tree through VsParser, which can register functions and calls here, and
 * resolveFunctionCalls binds the calls once all definitions are known. Functions and calls sit in
 * a reference-counted common part that clones share, while each tree has its own globals.
 */
#include "script/VsParseTree.h"

#include <cstring>
#include <new>
#include <string>

#include "base/GReporter.h"
#include "script/SnScript.h"
#include "script/VsFunction.h"
#include "script/VsFunctionCallByName.h"
#include "script/VsParser.h"

VsParseTree::VsParseTree(SnScript* s) : common(new CCommonParts), script(s) { }

VsParseTree::~VsParseTree()
{
    // globals alternates name and variable, so variables are at odd positions; a null one is
    // allowed and skipped.
    for (int i = 1; i < globals.getLength(); i += 2)
        if (auto* var = static_cast<VsVar*>(globals[i]))
            var->unref();
    // The last tree sharing the common part frees the functions with it.
    if (--common->refCount <= 0) {
        for (int i = 0; i < common->functions.getLength(); i++)
            delete static_cast<VsFunctionDef*>(common->functions[i]);
        delete common;
    }
}

int VsParseTree::parse(const char* text, int length, const char* scriptName)
{
    // Results are -1 for null text, 0 after parse errors and 1 for success. A negative length
    // means the text is null-terminated.
    if (!text)
        return -1;
    if (scriptName)
        name = scriptName;
    VsParser parser(this, text, length < 0 ? int(std::strlen(text)) : length);
    try {
        parser.yyparse();
    } catch (const std::bad_alloc&) {
        parser.yyerror("out of memory");
    }
    const int ok = parser.numParseErrors == 0 ? 1 : 0;
    if (!ok)
        common->unresolvedCalls.truncate(0);  // a failed program is never run or resolved
    return ok;
}

VsParseTree* VsParseTree::clone(SnScript* s) const
{
    auto* copy = new VsParseTree(s);
    // The constructor made a fresh common part, which is replaced by the shared one. Globals are
    // not copied.
    delete copy->common;
    copy->common = common;
    common->refCount++;
    copy->name = name;
    copy->location = location;
    copy->reporter = reporter;
    return copy;
}

void VsParseTree::addGlobalVar(const char* varName, VsVar* var)
{
    if (var)
        var->ref();
    // Only the pointer is stored, so the name must outlive the tree.
    globals.append(const_cast<char*>(varName));
    globals.append(var);
}

VsVar* VsParseTree::getGlobalVar(const char* varName) const
{
    for (int i = 0; i + 1 < globals.getLength(); i += 2)
        if (std::strcmp(static_cast<const char*>(globals[i]), varName) == 0)
            return static_cast<VsVar*>(globals[i + 1]);
    return nullptr;
}

VsFunctionDef* VsParseTree::findFunction(const char* functionName) const
{
    for (int i = 0; i < common->functions.getLength(); i++) {
        auto* f = static_cast<VsFunctionDef*>(common->functions[i]);
        if (std::strcmp(f->getName(), functionName) == 0)
            return f;
    }
    return nullptr;
}

VsFunctionDef* VsParseTree::beginFunction(const char* functionName)
{
    auto* f = new VsFunctionDef(functionName, this);
    // Looked up before f is appended, or it would find itself. A duplicate is still appended,
    // which leaves its deletion to the destructor.
    if (findFunction(functionName) && reporter) {
        // Reported, not counted: the script still runs, and calls go to the first definition.
        std::string message = "Error: The script function: \"";
        message += functionName;
        message += "\" is already defined";
        reporter->Error("%s", message.c_str());
    }
    common->functions.append(f);
    return f;
}

int VsParseTree::addUnresolvedFunctionCall(VsFunctionCallByName* call)
{
    common->unresolvedCalls.append(call);
    return common->unresolvedCalls.getLength();
}

int VsParseTree::resolveFunctionCalls()
{
    for (int i = 0; i < common->unresolvedCalls.getLength(); i++)
        static_cast<VsFunctionCallByName*>(common->unresolvedCalls[i])->resolve(this);
    return 1;
}
