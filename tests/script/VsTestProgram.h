#pragma once
// A compiled script program for tests: parses a text with a reporter that keeps every message,
// and calls its functions as the host does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GReporter.h"
#include "script/VsExpr.h"
#include "script/VsFunction.h"
#include "script/VsOperators.h"
#include "script/VsParseTree.h"
#include "support/MessageLists.h"

// A MessageList that also keeps the warnings apart.
class VsTestReporter : public MessageList {
public:
    int Warning1(const char* text) override
    {
        warnings.emplace_back(text ? text : "");
        return MessageList::Warning1(text);
    }
    std::vector<std::string> warnings;
};

class VsTestProgram {
public:
    explicit VsTestProgram(const std::string& text) : tree(nullptr)
    {
        previous = GReporter::current;
        GReporter::current = &reporter;
        tree.setReporter(&reporter);
        result = tree.parse(text.c_str(), int(text.size()), "test");
        if (result == 1)
            tree.resolveFunctionCalls();
    }
    ~VsTestProgram() { GReporter::current = previous; }

    bool ok() const { return result == 1; }

    // Calls a function as the host does (depth 0) with constant arguments.
    VsValue call(const char* name, const std::vector<VsValue>& args = {})
    {
        VsFunctionDef* f = tree.findFunction(name);
        if (!f)
            return VsValue::error;
        VsExprList list;
        for (const VsValue& a : args)
            list.append(new VsConstant(a));
        VsRef<VsFunctionCall> c(new VsFunctionCall(f, list));
        VsContext ctx {c.get(), nullptr, nullptr, 0};
        VsValue out;
        c->evaluate(out, &ctx, nullptr);
        return out;
    }
    static VsValue number(double d) { return VsValue(d); }
    static std::string text(const VsValue& v)
    {
        GString s;
        if (!v.getString(nullptr, s))
            return "<no text>";
        return std::string(s.getString(), size_t(s.getLength()));
    }

    VsTestReporter reporter;
    VsParseTree tree;
    int result;

private:
    GReporter* previous;
};

// One expression and the text of its result, evaluated after a common set-up.
struct VsTextCase {
    const char* expression;
    const char* text;
};

// Runs "function f() { setup return expression; }" for each case and compares the result's text.
template <size_t N> void vsExpectTexts(const char* setup, const VsTextCase (&cases)[N])
{
    for (const VsTextCase& c : cases) {
        VsTestProgram p(std::string("function f() { ") + setup + " return " + c.expression + "; }");
        if (!p.ok()) {
            ADD_FAILURE() << c.expression << "\n" << p.reporter.all();
            continue;
        }
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c.text) << c.expression;
    }
}
