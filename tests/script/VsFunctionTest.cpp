// Script functions and calls: arguments and locals, calls bound before and after their
// definition, the recursion limit, built-in number conversions, and the run guard that stops
// runaway loops and recursion.

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "script/VsFunctionCallByName.h"
#include "script/VsRunGuard.h"
#include "script/VsTestProgram.h"
#include "script/values/VsSFString.h"

namespace {

using V = VsValue;

TEST(VsFunction, CallWithArguments)
{
    VsTestProgram p("function f(a,b){return a*b+1;}");
    ASSERT_TRUE(p.ok());
    // The arguments fill a and b in order, giving 3 * 4 + 1.
    EXPECT_EQ(p.call("f", {V(3.0), V(4.0)}).getNumber(), 13);
}

TEST(VsFunction, NamesBindToSlots)
{
    // Declaring a name again, or declaring a parameter's name, refers to the slot that already
    // exists. So var a = a + 1 reads the argument 7 before storing 8, and the second var v
    // overwrites the first.
    VsTestProgram p(R"(
        function shadow(a) { var a = 2; return a; }
        function selfInit(a) { var a = a + 1; return a; }
        function implicit() { x = 4; return x; }
        function implicitAgain() { return x; }
        function twice() { var v = 1; var v = 2; return v; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(p.call("shadow", {V(7.0)}).getNumber(), 2);
    EXPECT_EQ(p.call("selfInit", {V(7.0)}).getNumber(), 8);
    EXPECT_EQ(p.call("implicit").getNumber(), 4);
    // x of implicit() is its own local: another function's x is another, fresh local.
    EXPECT_TRUE(p.call("implicitAgain").isUndefined());
    EXPECT_TRUE(p.reporter.said("Use of uninitialized local var x in function implicitAgain()"));
    EXPECT_EQ(p.call("twice").getNumber(), 2);
}

TEST(VsFunction, ArgumentCounts)
{
    VsTestProgram p(R"(
        function two(a, b) { return a; }
        function readsSecond(a, b) { return b; }
        function surplus() { n = 0; two(1, 2, side()); return n; }
        function side() { n = 99; return 1; }
        function missing() { return readsSecond(5); }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    // The missing b causes no message here because two does not read it. Only a read of the unset
    // slot is reported, as readsSecond shows below.
    EXPECT_EQ(p.call("two", {V(5.0)}).getNumber(), 5);
    EXPECT_FALSE(p.reporter.said("uninitialized"));
    // A third argument expression for a two-parameter function never runs.
    EXPECT_EQ(p.call("surplus").getNumber(), 0);
    EXPECT_TRUE(p.call("missing").isUndefined());
    EXPECT_TRUE(p.reporter.said("Use of uninitialized local var b in function readsSecond()"));
    // The count warning is a minor diagnostic: only with the error echo on.
    EXPECT_FALSE(p.reporter.said("argument count"));
    // From here on minor diagnostics are recorded too. In the message below, #1 is the number of
    // arguments passed and 2 the number the function declares.
    p.reporter.verbose = true;
    p.call("missing");
    EXPECT_TRUE(p.reporter.said("script error:  argument count #1  mismatch for function "
                                "readsSecond with 2 arguments not defined in function missing()"));
}

// A call that does not fit a function, or names none, is a warning: the script goes on.
TEST(VsFunction, MismatchedAndUndefinedCallsAreWarnings)
{
    VsTestProgram p(R"(
        function two(a, b) { return a; }
        function mismatch() { return two(1); }
        function undefinedName() { return nothing(1); }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    p.reporter.verbose = true;
    const struct {
        const char* function;
        const char* message;
    } cases[] = {
        {"mismatch",
         "script error:  argument count #1  mismatch for function two with 2 "
         "arguments not defined in function mismatch()\n"},
        {"undefinedName",
         "script error: function nothing with 1 arguments not defined in function "
         "undefinedName()\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // Both lists are emptied because the checks below compare them whole, so a leftover or a
        // second message would fail.
        p.reporter.messages.clear();
        p.reporter.warnings.clear();
        p.call(c.function);
        // A warning is recorded in both lists, with the same text including its line end.
        EXPECT_EQ(p.reporter.warnings, std::vector<std::string> {c.message});
        EXPECT_EQ(p.reporter.messages, std::vector<std::string> {c.message});
    }
}

TEST(VsFunction, CallsBeforeAndAfterTheDefinition)
{
    // The call in early is read before later is known and must find it when it runs; the call in
    // afterwards follows the definition. They give 2 * 10 + 1 and 3 * 10.
    VsTestProgram p(R"(
        function early() { return later(2) + 1; }
        function later(a) { return a * 10; }
        function afterwards() { return later(3); }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(p.call("early").getNumber(), 21);
    EXPECT_EQ(p.call("afterwards").getNumber(), 30);
}

TEST(VsFunction, RecursionLimit)
{
    VsTestProgram p("function r(n) { if (n <= 0) return 0; return 1 + r(n - 1); }\n"
                    "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }");
    ASSERT_TRUE(p.ok());
    // The host call and 500 more activations run.
    EXPECT_EQ(p.call("r", {V(500.0)}).getNumber(), 500);
    EXPECT_FALSE(p.reporter.said("recursion"));
    // One level deeper is refused: the deepest call gives undefined to its caller.
    const VsValue deeper = p.call("r", {V(501.0)});
    EXPECT_EQ(p.reporter.count("To deep function call recursion 501 in function r()"), 1);
    // The deepest call gives undefined, and 1 + undefined joins as text, so the result that comes
    // back through the callers is no number.
    EXPECT_FALSE(deeper.isNumber());
    // The limit is on depth, not on the number of calls: fib(15) makes 1973 calls but nests no
    // deeper than 15. It also shows that the refused call above left no depth behind.
    EXPECT_EQ(p.call("fib", {V(15.0)}).getNumber(), 610);
}

TEST(VsFunction, BuiltInConversions)
{
    // The script defines its own parseFloat after flt, which calls it, so the choice between a
    // script function and a built-in cannot be settled when flt is read.
    VsTestProgram p(R"(
        function hex() { return parseInt("ff", 16); }
        function px() { return parseInt("12px"); }
        function none() { return parseInt("x"); }
        function textBase() { return parseInt("17", "8"); }
        function prefixBase() { return parseInt("0x1A", 0); }
        function big() { return parseInt("99999999999"); }
        function small() { return parseInt("-99999999999"); }
        function badBase() { return parseInt("11", 1); }
        function flt() { return parseFloat(" 3.5e2 "); }
        function dbl() { return parseDouble("-.5"); }
        function unknown() { n = 0; nothing(n = 1, 2); return n; }
        function noArgument() { return parseInt(); }
        function parseFloat(a) { return 42; }
        function own() { return parseFloat("1"); }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(p.call("hex").getNumber(), 255);
    EXPECT_EQ(p.call("px").getNumber(), 12);
    EXPECT_EQ(p.call("none").getNumber(), 0);
    // A base given as text is not used: "17" is read as decimal, where base 8 would give 15.
    EXPECT_EQ(p.call("textBase").getNumber(), 17);
    // Base 0 lets the prefix decide, so 0x1A is read as 26.
    EXPECT_EQ(p.call("prefixBase").getNumber(), 26);
    // Values beyond 32 bits stop at the nearest limit instead of wrapping around.
    EXPECT_EQ(p.call("big").getNumber(), 2147483647);
    EXPECT_EQ(p.call("small").getNumber(), -2147483648.0);
    // Base 1 is no valid base and gives 0, not undefined.
    EXPECT_EQ(p.call("badBase").getNumber(), 0);
    EXPECT_EQ(p.call("dbl").getNumber(), -0.5);
    // Every argument runs even when the name is unknown.
    EXPECT_EQ(p.call("unknown").getNumber(), 1);
    EXPECT_TRUE(p.reporter.said("script error: function nothing with 2 arguments not defined in "
                                "function unknown()"));
    EXPECT_TRUE(p.call("noArgument").isUndefined());
    EXPECT_TRUE(p.reporter.said("function parseInt with 0 arguments"));
    // A script function of the same name wins over the built-in.
    EXPECT_EQ(p.call("flt").getNumber(), 42);
    EXPECT_EQ(p.call("own").getNumber(), 42);
    // The script's own parseFloat hides the built-in above, so its conversion is checked directly:
    // the spaces are skipped and 3.5e2 is 350.
    EXPECT_EQ(vsParseFloat(" 3.5e2 "), 350);
}

// Sets a short budget for one test and restores the default.
class VsRunGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The limit is shared by all programs, so it is saved before the change. Left at 0.05
        // seconds, it could cut off slower scripts in later tests.
        saved = VsRunGuard::getTimeLimit();
        VsRunGuard::setTimeLimit(0.05);
    }
    void TearDown() override { VsRunGuard::setTimeLimit(saved); }
    double saved = 0;
};

TEST_F(VsRunGuardTest, RunawayLoopsStopWithAMessage)
{
    // The first two loops have empty bodies, so the guard has to be consulted by the loop itself
    // and not by the statements in it. In spinCalls each call ends quickly, so the time has to be
    // counted from the host call: a new budget for every inner call would let the loop run on.
    VsTestProgram p(R"(
        function spin() { while (true) { } }
        function spinFor() { for (;;) ; }
        function spinCalls(n) { while (1) { n = id(n); } }
        function id(a) { return a; }
        function fine() { var s = 0; for (var i = 0; i < 1000; i++) s += i; return s; }
    )");
    ASSERT_TRUE(p.ok());
    for (const char* name : {"spin", "spinFor", "spinCalls"}) {
        p.reporter.messages.clear();
        // The argument is meant for spinCalls; the other two functions declare no parameter and
        // ignore it.
        p.call(name, {V(1.0)});
        EXPECT_EQ(p.reporter.count("script error: script stopped after running for 0.05 seconds"),
                  1)
            << name << "\n"
            << p.reporter.all();
    }
    // The next host call gets a new budget.
    EXPECT_EQ(p.call("fine").getNumber(), 499500);
}

TEST_F(VsRunGuardTest, ExponentialRecursionStops)
{
    VsTestProgram p("function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }");
    ASSERT_TRUE(p.ok());
    // The calls nest at most 60 deep, far below the recursion limit, so the time limit is what
    // ends them. A count of one requires that the many callers still active stop without reporting
    // again.
    p.call("fib", {V(60.0)});
    EXPECT_EQ(p.reporter.count("script stopped after running"), 1);
}

TEST(VsRunGuard, DeepExpressionsInDeepRecursionStopBeforeTheStackEnds)
{
    // Each activation evaluates an expression tree 900 levels deep around its recursive call.
    const std::string deep(900, '!');
    VsTestProgram p("function r(n) { if (n <= 0) return 0; return " + deep + "r(n - 1); }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    p.call("r", {V(500.0)});
    // Whether the stack suffices depends on the platform and the build, so two outcomes pass: a
    // stop with this message, or a full run without any message. A crash, or some other message
    // alone, fails.
    const bool stopped = p.reporter.said("too deeply nested calls");
    const bool ran = p.reporter.messages.empty();
    EXPECT_TRUE(stopped || ran) << p.reporter.all();
}

}  // namespace

namespace {

// A global whose assignment runs out of memory.
class ExhaustingVar : public VsVar {
public:
    using VsVar::assign;
    using VsVar::evaluate;
    // The using lines above keep the other overloads of evaluate and assign visible, which these
    // two overrides would otherwise hide.
    void evaluate(VsValue& out, VsContext*) override { out.destruct(); }
    // Throwing here puts the exception in the middle of a script assignment, below the evaluation
    // of f.
    VsValue assign(const VsValue&, VsContext*) override { throw std::bad_alloc(); }
};

TEST(VsFunction, RunningOutOfMemoryIsAScriptError)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    {
        // The inner block ends the program and its calls while the reporter is still installed.
        VsParseTree program(nullptr);
        program.setReporter(&reporter);
        program.addGlobalVar("boom", new ExhaustingVar);
        // A joined text is already held in the local s when boom throws, so f is left with a live
        // local to release.
        const char* text = "function f() { var s = \"x\" + 1; boom = 1; return 2; } "
                           "function g() { return 3; }";
        ASSERT_EQ(program.parse(text, -1, "oom"), 1);
        VsExprList none;
        VsRef<VsFunctionCall> f(new VsFunctionCall(program.findFunction("f"), none));
        VsContext ctx {f.get(), nullptr, nullptr, 0};
        VsValue out;
        f->evaluate(out, &ctx, nullptr);
        // The statement return 2 is not reached, so the result is undefined.
        EXPECT_TRUE(out.isUndefined());
        EXPECT_EQ(reporter.count("script error: out of memory in function f()"), 1);
        // Calling g in the same program shows that the exception did not leave it unable to run.
        VsRef<VsFunctionCall> g(new VsFunctionCall(program.findFunction("g"), none));
        VsContext gctx {g.get(), nullptr, nullptr, 0};
        g->evaluate(out, &gctx, nullptr);
        EXPECT_EQ(out.getNumber(), 3);
    }
    GReporter::current = previous;
}

TEST(VsFunction, GlobalsAndClones)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    // The test keeps its own reference because it reads the object after the program that was
    // given it is deleted.
    VsRef<VsSFString> value(VsSFString::newString("old", 3));
    auto* program = new VsParseTree(nullptr);
    program->addGlobalVar("value", value.get());
    ASSERT_EQ(program->parse("function get() { return value; } "
                             "function set(v) { value = v; return value + \"!\"; }",
                             -1, "globals"),
              1);
    VsParseTree* clone = program->clone(nullptr);
    VsRef<VsSFString> other(VsSFString::newString("other", 5));
    // The clone gets another object under the same name, so that the result can tell which of the
    // two the compiled code uses.
    clone->addGlobalVar("value", other.get());
    // The first program goes before the clone is used, so the shared functions have to outlive it.
    delete program;

    // The clone shares the compiled functions, which bound the first program's global.
    VsExprList args;
    args.append(new VsConstant(VsValue(5.0)));
    VsRef<VsFunctionCall> set(new VsFunctionCall(clone->findFunction("set"), args));
    VsContext ctx {set.get(), nullptr, nullptr, 0};
    VsValue out;
    // The assignment writes 5 into the string object, and the function then reads it back as text,
    // so joining gives "5!".
    set->evaluate(out, &ctx, nullptr);
    EXPECT_EQ(VsTestProgram::text(out), "5!");
    // The object of the first program has changed from "old" to "5", which shows that set still
    // writes to the global it was compiled with.
    EXPECT_STREQ(*value->getString(nullptr), "5");
    // The clone is deleted while the reporter is still the current one.
    delete clone;
    GReporter::current = previous;
}

}  // namespace
