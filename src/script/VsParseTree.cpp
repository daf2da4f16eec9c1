#include "script/VsParseTree.h"

#include <cstring>
#include <new>
#include <string>

#include "base/GReporter.h"
#include "script/SnScript.h"
#include "script/VsFunction.h"
#include "script/VsFunctionCallByName.h"
#include "script/VsParser.h"

VsParseTree* VsParseTree::current = nullptr;
const char* VsParseTree::curParseString = nullptr;
int VsParseTree::curParseStringLen = 0;
int VsParseTree::parsePosition = 0;
int VsParseTree::lineNumber = 0;
int VsParseTree::numParseErrors = 0;

VsParseTree::VsParseTree(SnScript* s) : common(new CCommonParts), script(s) { }

VsParseTree::~VsParseTree()
{
    for (int i = 1; i < globals.getLength(); i += 2)
        if (auto* var = static_cast<VsVar*>(globals[i]))
            var->unref();
    if (--common->refCount <= 0) {
        for (int i = 0; i < common->functions.getLength(); i++)
            delete static_cast<VsFunctionDef*>(common->functions[i]);
        delete common;
    }
}

int VsParseTree::parse(const char* text, int length, const char* scriptName)
{
    if (!text)
        return -1;
    current = this;
    curParseString = text;
    curParseStringLen = length < 0 ? int(std::strlen(text)) : length;
    parsePosition = 0;
    lineNumber = 0;
    numParseErrors = 0;
    if (scriptName)
        name = scriptName;
    try {
        VsParser::yyparse();
    } catch (const std::bad_alloc&) {
        yyerror("out of memory");
    }
    const int ok = numParseErrors == 0 ? 1 : 0;
    if (!ok)
        common->unresolvedCalls.truncate(0);  // a failed program is never run or resolved
    current = nullptr;
    curParseString = nullptr;
    curParseStringLen = 0;
    VsFunctionDef::curFunction = nullptr;
    return ok;
}

VsParseTree* VsParseTree::clone(SnScript* s) const
{
    auto* copy = new VsParseTree(s);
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
    VsParseTree* program = current;
    auto* f = new VsFunctionDef(functionName, program);
    if (!program)
        return f;
    if (program->findFunction(functionName) && program->reporter) {
        // Reported, not counted: the script still runs, and calls go to the first definition.
        std::string message = "Error: The script function: \"";
        message += functionName;
        message += "\" is already defined";
        program->reporter->Error("%s", message.c_str());
    }
    program->common->functions.append(f);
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

void VsParseTree::yyerror(const char* message)
{
    VsParseTree* program = current;
    if (!program)
        return;
    numParseErrors++;
    const auto printable = [](int at) {
        if (at < 0 || at >= curParseStringLen)
            return false;
        const unsigned char c = (unsigned char)curParseString[at];
        return c >= 32 && c <= 126;
    };
    int from = parsePosition;
    while (printable(from - 1))
        from--;
    int to = parsePosition;
    while (printable(to))
        to++;
    std::string text = "Script node ";
    text += program->name.getString();
    text += ": ";
    text += message;
    text += ": line " + std::to_string(lineNumber + 1) + " \"";
    if (to > from)
        text.append(curParseString + from, size_t(to - from));
    text += "\"";
    if (program->location) {
        text += " (";
        text += program->location;
        text += ")";
    }
    if (program->reporter)
        program->reporter->Error("%s", text.c_str());
}

int VsParseTree::input()
{
    if (parsePosition >= curParseStringLen)
        return 0;
    const int c = (unsigned char)curParseString[parsePosition];
    if (c == 0)
        return 0;
    parsePosition++;
    if (c == '\n' || c == '\f')
        lineNumber++;
    return c;
}

void VsParseTree::unput(int c)
{
    if (parsePosition == 0)
        return;
    parsePosition--;
    if (c == '\n' || c == '\f')
        lineNumber--;
}
