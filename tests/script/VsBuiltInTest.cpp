// The built-in global functions and the Math object: conversions, escaping, argument-count
// warnings, the Math functions and constants and their rounding rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/JsMath.h"
#include "script/VsTestProgram.h"

namespace {

// Expressions are pasted into script source, so a backslash meant for the script has to be doubled
// in the C++ literal.
struct BuiltInCase {
    const char* expression;
    const char* text;  // the result's text
};

void expectBuiltInTexts(const BuiltInCase* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        // Every expression gets a program of its own, so neither variables nor reported messages
        // carry over between cases.
        VsTestProgram p(std::string("function f() { return ") + cases[i].expression + "; }");
        // A compile failure ends the whole loop, and the remaining cases are not run.
        ASSERT_TRUE(p.ok()) << cases[i].expression << "\n" << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), cases[i].text) << cases[i].expression;
        // A correct text is not enough: the call must also report nothing, which catches a wrong
        // argument count.
        EXPECT_TRUE(p.reporter.messages.empty()) << cases[i].expression << p.reporter.all();
    }
}

TEST(VsGlobalFunctions, Conversions)
{
    // Text without a leading number gives 0, not NaN. Characters are single bytes, so %u20AC keeps
    // only its low byte AC. After %u fewer than four hex digits will do, as in %u41x, while
    // malformed escapes such as %zz stay as they are.
    const BuiltInCase cases[] = {
        {"parseInt('ff', 16)", "255"},
        {"parseInt('12px')", "12"},
        {"parseInt('x')", "0"},
        {"parseInt('17', '8')", "17"},  // the base is taken only from a number
        {"parseFloat(' 3.5e2 ')", "350"},
        {"parseDouble('x')", "0"},
        {"escape('a b,c')", "a%20b,c"},
        {"escape('100%')", "100%25"},
        {"escape('@*_+-./')", "@*_+-./"},
        {"escape('\\xe9')", "%E9"},
        {"unescape('%41%u0042')", "AB"},
        {"unescape('%zz%4')", "%zz%4"},
        {"unescape('%u20AC')", "\xac"},
        {"unescape('%u41x')", "Ax"},
        {"toString(1.5)", "1.5"},
    };
    expectBuiltInTexts(cases, sizeof cases / sizeof *cases);
}

TEST(VsGlobalFunctions, WrongArgumentCountWarnsAndStillEvaluatesArguments)
{
    // n reaches 2 only if both arguments are evaluated although the call itself is refused.
    VsTestProgram p("function f() { var n = 0; print(n++, n++); return n; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "2");
    EXPECT_TRUE(p.reporter.said("function print with 2 arguments not defined")) << p.reporter.all();

    VsTestProgram q("function f() { return parseInt(); }");
    ASSERT_TRUE(q.ok());
    EXPECT_TRUE(q.call("f").isUndefined());
    EXPECT_TRUE(q.reporter.said("function parseInt with 0 arguments not defined"));
}

TEST(VsGlobalFunctions, ScriptFunctionWinsOverBuiltIn)
{
    // escape is declared after f uses it, so the script's own functions must be found regardless
    // of their order in the source.
    VsTestProgram p("function f() { return escape('a b'); } function escape(s) { return 7; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "7");
}

TEST(VsMath, FunctionsAndConstants)
{
    // Rounding depends on the number of arguments. With one, halves go up, so -2.5 gives -2; with
    // a digit count, even 0, halves go away from zero and it gives -3. The MATH_ names can be
    // called on any text as well, and 'abc' plays no part in the value.
    const BuiltInCase cases[] = {
        {"Math.round(2.345, 2)", "2.35"}, {"Math.round(-2.345, 2)", "-2.35"},
        {"Math.round(2.5)", "3"},         {"Math.round(-2.5)", "-2"},
        {"Math.round(-2.5, 0)", "-3"},    {"Math.max(1, 5)", "5"},
        {"Math.min(1, 5)", "1"},          {"Math.isNan(Math.max(1, 0/0))", "1"},
        {"Math.pow(2, 10)", "1024"},      {"Math.abs(-3)", "3"},
        {"Math.floor(-1.5)", "-2"},       {"Math.atan2(1, 0) * 2 == Math.PI", "1"},
        {"Math.isFinite(0/0)", "1"},      {"Math.isFinite(1/0)", "0"},
        {"Math.isNan(0/0)", "1"},         {"Math.logb(8)", "3"},
        {"Math.E", "2.718281828459045"},  {"Math.SQRT2 == Math.sqrt(2)", "1"},
        {"Math.MATH_exp(0)", "1"},        {"'abc'.MATH_exp(1) == Math.exp(1)", "1"},
    };
    expectBuiltInTexts(cases, sizeof cases / sizeof *cases);
}

TEST(VsMath, UnknownNamesAreUndefined)
{
    // An argument count that Math.max does not take gives undefined, as an unknown constant does.
    // Assigning to Math.PI has no effect.
    VsTestProgram p("function f() { return Math.max(1, 2, 3); } function g() { return Math.TAU; }"
                    " function h() { Math.PI = 3; return Math.PI; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_TRUE(p.call("f").isUndefined());
    EXPECT_TRUE(p.call("g").isUndefined());
    EXPECT_EQ(VsTestProgram::text(p.call("h")), "3.141592653589793");
}

TEST(VsMath, RandomGaussianGivesTheCachedPartner)
{
    // The cache is static and may be filled by earlier calls; clearing it forces the next call to
    // produce a new pair.
    JsMath::haveNextNextGaussian = false;
    const double first = JsMath::randomGaussian();
    ASSERT_TRUE(JsMath::haveNextNextGaussian);
    // Copied before the second call, which hands out this value and marks the cache as used.
    const double partner = JsMath::nextNextGaussian;
    EXPECT_EQ(JsMath::randomGaussian(), partner);
    EXPECT_FALSE(JsMath::haveNextNextGaussian);
    EXPECT_TRUE(std::isfinite(first));
}

}  // namespace
