// The script lexer and grammar: literals, escapes, comments, reserved words, grouping, parse
// errors with their line and text, and the nesting cap.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "script/VsParser.h"
#include "script/VsTestProgram.h"

namespace {

// The result of an expression, and its text (read while the program, which owns constant
// texts, is alive).
VsValue evaluate(const std::string& expression, std::string* text = nullptr)
{
    VsTestProgram p("function f() { return " + expression + "; }");
    EXPECT_TRUE(p.ok()) << expression << "\n" << p.reporter.all();
    VsValue v = p.call("f");
    if (text)
        *text = VsTestProgram::text(v);
    return v.isNumber() ? v : VsValue();
}

TEST(VsLexer, NumberLiterals)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"0x10", 16},
        {"010", 8},
        {"010.5", 10.5},
        {"0xFFFFFFFF", 2147483647},
        {"0x1FFFFFFFFFFFFFFFFFF", 2147483647},
        {"0009", 9},
        {"017", 15},
        {"08", 8},
        {"017.5", 17.5},
        {".5", 0.5},
        {"1e3", 1000},
        {"2.5E-1", 0.25},
        {"0", 0},
        {"true", 1},
        {"TRUE", 1},
        {"false", 0},
        {"FALSE", 0},
        {"0X1f", 31},
        {"077777777777", 2147483647},
    };
    for (const auto& c : cases) {
        const VsValue v = evaluate(c.text);
        ASSERT_TRUE(v.isNumber()) << c.text;
        EXPECT_EQ(v.getNumber(), c.value) << c.text;
    }
}

TEST(VsLexer, NumbersNextToOtherTokens)
{
    // 0x alone is octal 0 followed by the name x; 1.2.3 is 1.2 followed by .3; 1a is 1, a.
    EXPECT_FALSE(VsTestProgram("function f() { return 0x; }").ok());
    EXPECT_FALSE(VsTestProgram("function f() { return 1.2.3; }").ok());
    EXPECT_FALSE(VsTestProgram("function f() { return 1a; }").ok());
    // Three equals signs are == followed by =: a parse error.
    EXPECT_FALSE(VsTestProgram("function f(a) { return a === 1; }").ok());
}

TEST(VsLexer, StringEscapes)
{
    const struct {
        const char* literal;
        std::string text;
    } cases[] = {
        {R"("\101\x41\u0041")", "AAA"},
        {R"("a\tb")", "a\tb"},
        {R"("\"\'")", "\"'"},
        {R"('\'\"')", "'\""},
        {R"("\1012")", "A2"},
        {R"("\400")", " 0"},
        {R"("\x4g")", std::string("\x04") + "g"},
        {R"("\xg")", "g"},
        // Without a hex digit the character after \x stands for itself: a backslash, a quote.
        {R"("\x\n")", "\\n"},
        {R"("\x"a")", "\"a"},
        {R"('\x'')", "'"},
        {R"("\u20AC")", "\xAC"},
        {R"("\u41z")", "Az"},
        {R"("a\u!b")", "a"},  // \u without a digit is the byte 0, which ends the text
        {R"("\q\\")", "q\\"},
        {R"("\b\f\n\r")", "\b\f\n\r"},
    };
    for (const auto& c : cases) {
        std::string text;
        evaluate(c.literal, &text);
        EXPECT_EQ(text, c.text) << c.literal;
    }
}

TEST(VsLexer, CommentsAndWhiteSpace)
{
    EXPECT_TRUE(VsTestProgram("").ok());
    EXPECT_TRUE(VsTestProgram("  /* only */ // comments").ok());
    EXPECT_TRUE(VsTestProgram("function f() { return 1; } // no final line break").ok());
    VsTestProgram p("function f(a, b) { return a/*x*/+b; } function g(a, b) { return a/ /b; }");
    EXPECT_FALSE(p.ok());
    VsTestProgram q("function f(a, b) { return a/*x*/+b; }");
    ASSERT_TRUE(q.ok());
    EXPECT_EQ(q.call("f", {VsValue(2.0), VsValue(3.0)}).getNumber(), 5);
    // An unterminated comment runs silently to the end.
    EXPECT_TRUE(VsTestProgram("function f() { return 1; } /* open").ok());
}

TEST(VsLexer, RejectedCharactersAndReservedWords)
{
    for (const char* text : {"function f() { return 1 @ 2; }", "function f() { \v return 1; }",
                             "function f() { var int = 1; }", "function f() { switch (1); }",
                             "function f() { return this; }"}) {
        VsTestProgram p(text);
        EXPECT_FALSE(p.ok()) << text;
        EXPECT_TRUE(p.reporter.said("parse error")) << text;
    }
    // Keywords in another capitalisation are names.
    EXPECT_TRUE(VsTestProgram("function f() { True = 1; Null = 2; return True + Null; }").ok());
}

TEST(VsParser, EmptyTextAndStatementsOutsideFunctions)
{
    VsTestProgram empty("");
    EXPECT_TRUE(empty.ok());
    EXPECT_EQ(empty.tree.getFunctionCount(), 0);

    VsTestProgram outside("x = 1;");
    EXPECT_FALSE(outside.ok());
    ASSERT_EQ(outside.reporter.messages.size(), 1u);
    EXPECT_NE(outside.reporter.messages[0].find("Script node test: parse error: line 1 \"x = 1;\""),
              std::string::npos)
        << outside.reporter.messages[0];
}

TEST(VsParser, ErrorReportsLineAndItsText)
{
    VsTestProgram p("function f() {\n  a = 1;\n  b = = 2;\n}\n");
    EXPECT_FALSE(p.ok());
    ASSERT_EQ(p.reporter.messages.size(), 1u);
    EXPECT_NE(p.reporter.messages[0].find("parse error: line 3 \"  b = = 2;\""), std::string::npos)
        << p.reporter.messages[0];

    // A tab ends the context; form feeds count as lines, carriage returns do not.
    VsTestProgram tab("function f() {\n\tb = = 2;\n}");
    EXPECT_TRUE(tab.reporter.said("line 2 \"b = = 2;\"")) << tab.reporter.all();
    VsTestProgram cr("function f() {\r  a = 1;\r  b = = 2;\r}");
    EXPECT_TRUE(cr.reporter.said("line 1 ")) << cr.reporter.all();
    VsTestProgram ff("function f() {\f  b = = 2;\f}");
    EXPECT_TRUE(ff.reporter.said("line 2 ")) << ff.reporter.all();
}

TEST(VsParser, GrammarRefusals)
{
    for (const char* body : {"(a) = 1;", "1 = 2;", "a++ = 1;", "a + + b;", "{ { } }", "(f)(x);",
                             "f()();", "a[1]();", "return 1", "var a = 1, b", "x = (1;",
                             "if (a) { } else", "function g() { }", "a ? b, c : d;"}) {
        VsTestProgram p(std::string("function f(a, b, c, d) { ") + body + " }");
        EXPECT_FALSE(p.ok()) << body;
        EXPECT_EQ(p.reporter.count("parse error"), 1) << body;
    }
    for (const char* body :
         {"return 1;", "{ }", ";", "var;", "var , a;", "for (;;) break;", "a = b = c;", "a.b = c;",
          "a[1] = c;", "a.b(c).d = 1;", "\"s\".length;", "return (a, b);",
          "x = new SFVec3f(1, 2, 3);", "x = new Date;", "x = Math.PI;", "Math;"}) {
        VsTestProgram p(std::string("function f(a, b, c) ") + (body[0] == '{' ? "" : "{ ") + body +
                        (body[0] == '{' ? "" : " }"));
        EXPECT_TRUE(p.ok()) << body << "\n" << p.reporter.all();
    }
    // A body may be one statement without braces; parameters may open with a comma.
    VsTestProgram single("function f() return 1; function g(, a) { return a; }");
    ASSERT_TRUE(single.ok()) << single.reporter.all();
    EXPECT_EQ(single.call("f").getNumber(), 1);
    EXPECT_EQ(single.call("g", {VsValue(4.0)}).getNumber(), 4);
}

TEST(VsParser, Grouping)
{
    VsTestProgram p(R"(
        function cond(a, b, c, d, e) { return a ? b : c ? d : e; }
        function assignInProduct(a, b, c) { var r = a * b = c; return r * 10 + b; }
        function assignInCondition(a, b, c, d) { a ? b : c = d; return c; }
        function comma(a, b) { var r; r = (a = 1, b = 2, a + b); return r; }
        function assignThenComma(a, b) { a = b, b = 7; return a * 10 + b; }
        function negate(a) { return - a * 2; }
        function notEquals(a, b) { return ! a == b; }
        function negAssign(a) { var r = - a = 3; return r * 10 + a; }
        function chain(a, b, c) { return a - b - c; }
        function power(a) { return 1 + 2 * 3 << 1; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    using V = VsValue;
    // (1 ? 0 : 1) ? 2 : 3 is 3; grouped to the right it would be 0.
    EXPECT_EQ(p.call("cond", {V(1.0), V(0.0), V(1.0), V(2.0), V(3.0)}).getNumber(), 3);
    EXPECT_EQ(p.call("assignInProduct", {V(2.0), V(5.0), V(3.0)}).getNumber(), 63);
    EXPECT_EQ(p.call("assignInCondition", {V(1.0), V(5.0), V(3.0), V(9.0)}).getNumber(), 3);
    EXPECT_EQ(p.call("assignInCondition", {V(0.0), V(5.0), V(3.0), V(9.0)}).getNumber(), 9);
    EXPECT_EQ(p.call("comma", {V(0.0), V(0.0)}).getNumber(), 3);
    EXPECT_EQ(p.call("assignThenComma", {V(0.0), V(5.0)}).getNumber(), 57);
    EXPECT_EQ(p.call("negate", {V(3.0)}).getNumber(), -6);
    EXPECT_EQ(p.call("notEquals", {V(0.0), V(1.0)}).getNumber(), 1);
    EXPECT_EQ(p.call("negAssign", {V(0.0)}).getNumber(), -27);
    EXPECT_EQ(p.call("chain", {V(10.0), V(3.0), V(2.0)}).getNumber(), 5);
    EXPECT_EQ(p.call("power", {V(0.0)}).getNumber(), 14);
}

TEST(VsParser, ForInAndWithAreReportedAndFailTheScript)
{
    VsTestProgram forIn("function f(o) { for (x in o) { } }");
    EXPECT_FALSE(forIn.ok());
    EXPECT_TRUE(forIn.reporter.said("<for..in> statement not implemented"));
    VsTestProgram with("function f(o) { with (o) { } }");
    EXPECT_FALSE(with.ok());
    EXPECT_TRUE(with.reporter.said("<with> statement not implemented"));
}

TEST(VsParser, DuplicateFunctionIsReportedOnceAndCallsGoToTheFirst)
{
    VsTestProgram p("function f() { return 1; } function f() { return 2; } "
                    "function g() { return f(); }");
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(p.reporter.count("Error: The script function: \"f\" is already defined"), 1);
    EXPECT_EQ(p.reporter.messages.size(), 1u);
    EXPECT_EQ(p.tree.getFunctionCount(), 3);
    EXPECT_EQ(p.call("f").getNumber(), 1);
    EXPECT_EQ(p.call("g").getNumber(), 1);
}

// Hostile nesting is reported instead of exhausting the stack, in reading and in running.
TEST(VsParser, DeepNestingIsReported)
{
    const int n = 100000;
    VsTestProgram parens("function f() { return " + std::string(n, '(') + "1" +
                         std::string(n, ')') + "; }");
    EXPECT_FALSE(parens.ok());
    EXPECT_TRUE(parens.reporter.said("parser stack overflow")) << parens.reporter.all();

    std::string ifs;
    for (int i = 0; i < n; i++)
        ifs += "if (1) ";
    EXPECT_FALSE(VsTestProgram("function f() { " + ifs + "return 1; }").ok());
    EXPECT_FALSE(VsTestProgram("function f() { return " + std::string(n, '-') + "1; }").ok());
    EXPECT_FALSE(VsTestProgram("function f(a) { " + std::string(n, '!') + "a; }").ok());

    // A flat chain is read at any length; its tree runs until the stack would run low.
    std::string sum = "1";
    for (int i = 0; i < 1000000; i++)
        sum += "+1";
    VsTestProgram chain("function f() { return " + sum + "; }");
    ASSERT_TRUE(chain.ok()) << chain.reporter.all();
    EXPECT_TRUE(chain.call("f").isUndefined());
    EXPECT_TRUE(chain.reporter.said("too deeply nested calls")) << chain.reporter.all();
}

namespace {
std::string repeated(const std::string& piece, int n)
{
    std::string out;
    out.reserve(piece.size() * size_t(n));
    for (int i = 0; i < n; i++)
        out += piece;
    return out;
}
}  // namespace

// Long expressions are read and computed: a flat chain of 10,000 operands holds the parser's stack
// at a few entries, and nesting goes as deep as that stack's 10,000 entries allow (one for a
// parenthesis or a prefix operator, two for a call by name), past which it is refused.
TEST(VsParser, LongAndDeepExpressionsAreComputed)
{
    const int n = 10000;
    const struct {
        const char* name;
        std::string expression;
        const char* text;
    } cases[] = {
        {"sum", "1" + repeated("+1", n - 1), "10000"},
        {"product", repeated("1*", n - 1) + "3", "3"},
        {"and", repeated("1 && ", n - 1) + "1", "1"},
        {"concatenation", "(" + repeated("'a' + ", n - 1) + "'a').length", "10000"},
        {"conditional", "1" + repeated(" ? 1 : 0", n - 1), "1"},
        {"parentheses", std::string(9900, '(') + "7" + std::string(9900, ')'), "7"},
        {"not", std::string(9900, '!') + "1", "1"},
        {"calls", repeated("g(", 4900) + "7" + std::string(4900, ')'), "7"},
        {"negation", repeated("- ", 9900) + "7", "7"},
    };
    for (const auto& c : cases) {
        VsTestProgram p("function g(x) { return x; } function f() { return " + c.expression +
                        "; }");
        ASSERT_TRUE(p.ok()) << c.name << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c.text) << c.name << p.reporter.all();
    }
    // Just past the parser's stack.
    for (const std::string& refused :
         {std::string(10000, '(') + "7" + std::string(10000, ')'), std::string(10000, '!') + "1",
          repeated("g(", 5000) + "7" + std::string(5000, ')')}) {
        VsTestProgram p("function g(x) { return x; } function f() { return " + refused + "; }");
        EXPECT_FALSE(p.ok());
        EXPECT_TRUE(p.reporter.said("parser stack overflow")) << p.reporter.all();
    }
    // An else-if chain as deep as the stack allows runs to its last branch.
    VsTestProgram elses("function f(a) { " + repeated("if (a == 0) return 0; else ", 1600) +
                        "return 1; }");
    ASSERT_TRUE(elses.ok()) << elses.reporter.all();
    EXPECT_EQ(elses.call("f", {VsValue(5.0)}).getNumber(), 1);
}

}  // namespace
