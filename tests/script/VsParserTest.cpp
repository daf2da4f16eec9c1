// The parser keeps its reading state in an object of its own: programs compiled on two threads
// at once come out as each alone would, with their own messages and lines.

#include "script/VsParser.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "script/VsTestProgram.h"

namespace {

// A program of n functions, each with its own parameter and locals; with a syntax error at the
// start of line errorLine (counted from 1) when errorLine > 0.
std::string Program(const char* prefix, int n, int errorLine)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        if (i + 1 == errorLine)
            text += "function ( {\n";
        text += "function " + std::string(prefix) + std::to_string(i) + "(a) { var b = a * " +
            std::to_string(i) + "; return b + 1; }\n";
    }
    return text;
}

struct Outcome {
    int parsed = 0;
    int functions = 0;
    std::vector<std::string> messages;
};

Outcome Compile(const std::string& text, const char* name)
{
    VsTestReporter reporter;
    VsParseTree tree(nullptr);
    tree.setReporter(&reporter);
    Outcome out;
    out.parsed = tree.parse(text.c_str(), int(text.size()), name);
    out.functions = tree.getFunctionCount();
    out.messages = reporter.messages;
    return out;
}

TEST(VsParser, TwoThreadsCompileAsEachAloneWould)
{
    const std::string good = Program("f", 300, 0);
    const std::string bad = Program("g", 300, 250);
    const Outcome goodAlone = Compile(good, "good");
    const Outcome badAlone = Compile(bad, "bad");
    ASSERT_EQ(1, goodAlone.parsed);
    ASSERT_EQ(300, goodAlone.functions);
    ASSERT_EQ(0, badAlone.parsed);
    ASSERT_EQ(1u, badAlone.messages.size());
    EXPECT_NE(std::string::npos,
              badAlone.messages[0].find("Script node bad: parse error: line 250"))
        << badAlone.messages[0];

    constexpr int kRounds = 40;
    std::vector<Outcome> goods(kRounds), bads(kRounds);
    std::thread first([&] {
        for (Outcome& o : goods)
            o = Compile(good, "good");
    });
    std::thread second([&] {
        for (Outcome& o : bads)
            o = Compile(bad, "bad");
    });
    first.join();
    second.join();
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(goodAlone.parsed, goods[size_t(i)].parsed);
        EXPECT_EQ(goodAlone.functions, goods[size_t(i)].functions);
        EXPECT_EQ(goodAlone.messages, goods[size_t(i)].messages);
        EXPECT_EQ(badAlone.parsed, bads[size_t(i)].parsed);
        EXPECT_EQ(badAlone.messages, bads[size_t(i)].messages);
    }
}

// The functions compiled on a thread run with the locals and parameters they were given.
TEST(VsParser, ProgramsCompiledOnThreadsRunCorrectly)
{
    VsTestReporter reporters[2];
    VsParseTree first(nullptr), second(nullptr);
    first.setReporter(&reporters[0]);
    second.setReporter(&reporters[1]);
    const std::string textA = Program("f", 50, 0), textB = Program("g", 50, 0);
    int parsed[2] = {0, 0};
    std::thread a([&] { parsed[0] = first.parse(textA.c_str(), int(textA.size()), "a"); });
    std::thread b([&] { parsed[1] = second.parse(textB.c_str(), int(textB.size()), "b"); });
    a.join();
    b.join();
    ASSERT_EQ(1, parsed[0]) << reporters[0].all();
    ASSERT_EQ(1, parsed[1]) << reporters[1].all();
    const auto call = [](VsParseTree& tree, const char* name, double argument) {
        VsExprList list;
        list.append(new VsConstant(VsValue(argument)));
        VsRef<VsFunctionCall> c(new VsFunctionCall(tree.findFunction(name), list));
        VsContext ctx {c.get(), nullptr, nullptr, 0};
        VsValue out;
        c->evaluate(out, &ctx, nullptr);
        return VsTestProgram::text(out);
    };
    ASSERT_NE(nullptr, first.findFunction("f42"));
    ASSERT_NE(nullptr, second.findFunction("g7"));
    EXPECT_EQ("85", call(first, "f42", 2));
    EXPECT_EQ("22", call(second, "g7", 3));
}

}  // namespace
