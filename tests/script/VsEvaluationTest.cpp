// Script values and expression and statement evaluation: conversions, equality, the operator
// table with its 32-bit rules, increments, indexing errors, and loops with break and continue.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scenegraph/SnSFString.h"
#include "script/VsTestProgram.h"
#include "script/values/VsSFString.h"

namespace {

// One table row. The expression may use u, which expectTexts passes as an undefined value.
struct Expect {
    const char* expression;
    const char* text;  // the result's text
};

// Compiles and runs a new program for each row, so locals and messages of one row cannot reach the
// next. The assertion on p.ok() returns from this helper alone: the rest of the table is skipped,
// while the calling test goes on.
void expectTexts(const Expect* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        // The row "1<<32" becomes function f(u) { return 1<<32; }.
        VsTestProgram p(std::string("function f(u) { return ") + cases[i].expression + "; }");
        ASSERT_TRUE(p.ok()) << cases[i].expression << "\n" << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f", {VsValue()})), cases[i].text)
            << cases[i].expression;
    }
}

TEST(VsValue, TextOfNumbers)
{
    // Numbers print with as many digits as they need to read back unchanged, so 0.1 stays 0.1 and
    // 1/3 takes sixteen digits. Whole numbers such as 123456789012 print in full, while 1e21 takes
    // an exponent. Negative zero keeps its sign.
    const Expect cases[] = {
        {"0.1", "0.1"},
        {"1/3", "0.3333333333333333"},
        {"1e21", "1e+21"},
        {"100", "100"},
        {"7/0", "inf"},
        {"-7/0", "-inf"},
        {"2.5", "2.5"},
        {"-0", "-0"},
        {"123456789012", "123456789012"},
    };
    expectTexts(cases, std::size(cases));
}

TEST(VsValue, TruthAndEquality)
{
    // NaN counts as true here, unlike in JavaScript.
    VsValue nan(std::nan(""));
    EXPECT_TRUE(nan.getBool(nullptr));
    VsValue text;
    text.setConstantText("");
    EXPECT_FALSE(text.getBool(nullptr));
    text.setConstantText(" ");
    EXPECT_TRUE(text.getBool(nullptr));
    // A text is false only when it is empty. Its content is not read as a number, so "0" is true.
    text.setOwnedText("0");
    EXPECT_TRUE(text.getBool(nullptr));
    EXPECT_FALSE(VsValue::nothing.getBool(nullptr));
    EXPECT_FALSE(VsValue::null.getBool(nullptr));

    // String objects follow the same rule as plain texts: the object's being there does not make
    // an empty string true.
    VsValue emptyString(VsSFString::newString("", 0));
    EXPECT_FALSE(emptyString.getBool(nullptr));
    VsValue word(VsSFString::newString("w", 1));
    EXPECT_TRUE(word.getBool(nullptr));

    // A field-object value without an object is null-like and reads as "null".
    VsValue none(static_cast<VsField*>(nullptr));
    GString s;
    ASSERT_TRUE(none.getString(nullptr, s));
    EXPECT_STREQ(s, "null");
    EXPECT_TRUE(none.isEqual(VsValue::null, nullptr));
    EXPECT_TRUE(none.isEqual(VsValue::nothing, nullptr));

    // A number meets a text as text: 1 reads as "1", which equals "1" but not "1.0". In the same
    // way undefined equals the text "undefined". NaN differs from itself, and null prints as
    // undefined although it is a value of its own.
    const Expect cases[] = {
        {"1 == \"1\"", "1"},       {"1 == \"1.0\"", "0"}, {"u == \"undefined\"", "1"},
        {"null == u", "1"},        {"0/0 == 0/0", "0"},   {"\"a\" + \"b\" == \"ab\"", "1"},
        {"\"ab\" != \"ab\"", "0"}, {"u", "undefined"},    {"null", "undefined"},
    };
    expectTexts(cases, std::size(cases));
}

TEST(VsValue, CopiesShareObjectsAndCopyTexts)
{
    // The new string starts without a holder, and each VsValue made from it adds one reference, so
    // a and b together give 2.
    VsSFString* object = VsSFString::newString("x", 1);
    {
        VsValue a(object);
        VsValue b(a);
        EXPECT_EQ(object->getRefCount(), 2);
        b = a;
        // Self-assignment has to leave the count at 2, neither dropping b's reference nor adding
        // one.
        b = b;
        EXPECT_EQ(object->getRefCount(), 2);
        // Moving hands b's reference to c, so the count stays at 2 and b becomes undefined.
        VsValue c(std::move(b));
        EXPECT_EQ(object->getRefCount(), 2);
        EXPECT_TRUE(b.isUndefined());
        VsValue owned;
        owned.setOwnedText("text");
        VsValue copy(owned);
        // An owned text belongs to one value, so a copy needs a text of its own at another
        // address. Sharing the pointer would leave two values owning one text.
        EXPECT_NE(copy.string, owned.string);
        EXPECT_STREQ(*copy.string, "text");
    }
}

TEST(VsExpression, OperatorTable)
{
    // Shift counts are taken modulo 32, so 1<<32 shifts by 0. The result of << is unsigned, that
    // of >>> signed: 3000000000>>>0 gives 3000000000 - 4294967296 = -1294967296. A negative
    // operand of &, >> or >>> counts as 0, so -1&255 is 0, where JavaScript gives 255. NaN becomes
    // 2147483648, the top bit alone, and ~ turns that into 2147483647. Two texts compare by
    // characters, so "10" is below "9". An ordering with undefined gives undefined, and && and ||
    // give 0 or 1, not an operand.
    const Expect cases[] = {
        {"1<<32", "1"},
        {"1<<31", "2147483648"},
        {"-1&255", "0"},
        {"5&3", "1"},
        {"5|2", "7"},
        {"5^1", "4"},
        {"4294967296>>>1", "1073741823"},
        {"3000000000>>>0", "-1294967296"},
        {"-1>>>0", "0"},
        {"-8>>1", "0"},
        {"256>>4", "16"},
        {"0/0 & 4294967295", "2147483648"},
        {"0xFFFFFFFF & 4294967295", "2147483647"},
        {"~5", "-6"},
        {"~(0/0)", "2147483647"},
        {"7%0 == 7%0", "0"},
        {"-7%3", "-1"},
        {"\"10\"<\"9\"", "1"},
        {"10<9", "0"},
        {"\"b\">\"a\"", "1"},
        {"\"a\"<=\"a\"", "1"},
        {"u<1", "undefined"},
        {"1>=u", "undefined"},
        {"1<0/0", "0"},
        {"\"a\"+1", "a1"},
        {"1+\"2\"", "12"},
        {"1+u", "1undefined"},
        {"true+1", "2"},
        {"0||\"\"", "0"},
        {"\"x\"&&2", "1"},
        {"0&&u.x", "0"},
        {"!(0/0)", "0"},
        {"!\"\"", "1"},
        {"!\"0\"", "0"},
        {"-\"1\"", "undefined"},
    };
    expectTexts(cases, std::size(cases));
}

TEST(VsExpression, FailuresReportAndGoOn)
{
    VsTestProgram p(R"(
        function minus() { var r = 5; r = "a" - 1; return r; }
        function inc() { var s = "t"; s++; return s; }
        function index(a) { var r = 3; r = a[-1]; return r; }
        function indexText(a) { var r = 3; r = a["1"]; return r; }
        function notAssignable() { return 1++; }
        function unary() { return ~"x"; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    // The failing operation leaves the output as it was: the assignment stores what the
    // temporary held.
    p.call("minus");
    EXPECT_TRUE(p.reporter.said("Bad numeric operation for this type in function minus()"));
    // The refused increment leaves s with its old text.
    EXPECT_EQ(VsTestProgram::text(p.call("inc")), "t");
    EXPECT_TRUE(
        p.reporter.said("Need numeric expression for increment operator in function inc()"));
    // The number 1 is passed as a, so the two subscript messages come without any array behind the
    // brackets.
    p.call("index", {VsValue(1.0)});
    EXPECT_TRUE(p.reporter.said("Arrary subscript -1 out of range in function index()"));
    p.call("indexText", {VsValue(1.0)});
    EXPECT_TRUE(p.reporter.said("Arrary subscript must be number in function indexText()"));
    // The parser accepts 1++, as the check of p.ok() requires; the operator is refused when the
    // function runs.
    p.call("notAssignable");
    EXPECT_TRUE(p.reporter.said("script error:++:Cant get variable in function notAssignable()"));
    p.call("unary");
    EXPECT_TRUE(p.reporter.said("Need numeric expression for unary operator"));
}

TEST(VsExpression, IncrementDecrementAndCompoundAssignment)
{
    // Results that pack two numbers show both the value of the expression and the variable after
    // it: r * 10 + i is 12 when r is 1 and i is 2.
    VsTestProgram p(R"(
        function post() { var i = 1; var r = i++; return r * 10 + i; }
        function pre() { var i = 1; var r = --i; return r * 10 + i; }
        function compound() { var a = 6; a += 2; a -= 1; a *= 3; a /= 7; a %= 2; return a; }
        function bits() { var a = 12; a &= 10; a |= 1; a ^= 2; a <<= 2; a >>= 1; a >>>= 1; return a; }
        function declaredEmpty() { var x; return (var_expr = 1, x); }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(p.call("post").getNumber(), 12);
    // The prefix form changes i first, so r and i are both 0.
    EXPECT_EQ(p.call("pre").getNumber(), 0);
    // The steps give 8, 7, 21, 3 and then 3 % 2 = 1.
    EXPECT_EQ(p.call("compound").getNumber(), 1);
    // The steps give 8, 9, 11, 44, 22 and 11.
    EXPECT_EQ(p.call("bits").getNumber(), 11);
    // The comma expression yields its last operand, x, which was declared but never given a value.
    // Reading it gives undefined and a message.
    EXPECT_TRUE(p.call("declaredEmpty").isUndefined());
    EXPECT_TRUE(p.reporter.said("Use of uninitialized local var x in function declaredEmpty()"));
}

TEST(VsExpression, JoinedTextIsAnSFStringObject)
{
    VsTestProgram p("function f(a, b) { return a + b; }");
    ASSERT_TRUE(p.ok());
    // One text operand is enough to make + join: the number 1 and the string object "2" give "12",
    // not 3.
    VsValue v = p.call("f", {VsValue(1.0), VsValue(VsSFString::newString("2", 1))});
    ASSERT_TRUE(v.isFieldObject());
    EXPECT_EQ(v.getFieldObject()->getFieldType(), 14);
    EXPECT_EQ(VsTestProgram::text(v), "12");
}

TEST(VsExpression, TextLengthIsCapped)
{
    // The text doubles from one character, and 28 doublings would reach 268435456. The limit of
    // 16777216, which capped() in the next test reaches exactly, is met after 24 doublings, so the
    // 25th is refused. A count of one means that the remaining rounds must not report again.
    VsTestProgram p("function f() { var s = \"x\"; for (var i = 0; i < 28; i++) s = s + s; "
                    "return s; }");
    ASSERT_TRUE(p.ok());
    p.call("f");
    EXPECT_EQ(p.reporter.count("script error: text too long in function f()"), 1);
}

// Appending to a text only its variable holds changes it in place; any other holder keeps the
// text it saw.
TEST(VsExpression, AppendingKeepsEveryOtherHolderOfTheText)
{
    // In join, kept and passed the text has a second holder when it is appended to: another
    // variable, an array element and the caller's variable. That holder must still read the old
    // text. In twice the text is appended to itself, so its source must not change while it is
    // being copied. In mixed the text grows from ab to ab5, ab5-1 and ab5-1c.
    VsTestProgram p(R"(
        function g(n) { var s = ''; for (var i = 0; i < n; i++) s = s + 'ab'; return s.length; }
        function h(t) { t += '!'; return t; }
        function join() { var s = 'x' + 'y'; var t = s; s = s + 'z'; return t + ' ' + s; }
        function twice() { var s = 'a' + 'b'; s += s; return s; }
        function mixed() { var s = 'a' + 'b'; var n = 5; s += n; s = s + ('-' + 1); s += 'c';
                           return s; }
        function kept() { var a = new Array(); var s = 'p' + 'q'; a[0] = s; s += 'r';
                          return a[0] + ' ' + s; }
        function passed() { var s = 'h' + 'i'; var r = h(s); return s + ' ' + r; }
        function capped() { var s = 'x' + 'y'; while (s.length < 16777216) s = s + s;
                            s += 'z'; return s; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    // The expressions serve as labels and as the source of the function name; the arguments in the
    // brackets are not parsed. The loop below builds them by name, so a new row that needs
    // arguments needs a branch there too.
    const VsTextCase cases[] = {
        {"g(1000)", "2000"},    {"h('h' + 'i')", "hi!"},   {"join()", "xy xyz"},
        {"twice()", "abab"},    {"mixed()", "ab5-1c"},     {"kept()", "pq pqr"},
        {"passed()", "hi hi!"}, {"capped()", "undefined"},
    };
    for (const VsTextCase& c : cases) {
        const std::string call = c.expression;
        // Everything before the bracket is the name, so "g(1000)" calls g.
        const std::string name = call.substr(0, call.find('('));
        std::vector<VsValue> args;
        if (name == "g")
            args.push_back(VsValue(1000.0));
        else if (name == "h")
            args.push_back(VsValue(VsSFString::newString("hi", 2)));
        EXPECT_EQ(VsTestProgram::text(p.call(name.c_str(), args)), c.text) << c.expression;
    }
    // Doubling from two characters stops at exactly 16777216, which is still allowed. The one
    // character more is refused, and s is returned as undefined.
    EXPECT_EQ(p.reporter.count("script error: text too long in function capped()"), 1);
}

// Arithmetic, comparisons, increments and assignments on locals read and write the frame in
// place: the results, the order of reading and the messages stay those of the general way.
TEST(VsExpression, LocalsInPlaceKeepTheLanguage)
{
    // Operands are read from left to right, and a value once read must not change when its
    // variable does: i + (i = 5) is 1 + 5, and i++ + ++i + i is 1 + 3 + 3. The weights 1, 2, 4, 8
    // and 16 show which comparisons held. With NaN only != holds, giving 2; with i at 1 all but i
    // >= 2 hold, giving 23. The text t is below u by characters yet above 1 as a number, giving 3.
    const VsTextCase numbers[] = {
        {"i + (i = 5)", "6"},
        {"(a = b = 3) + a + b", "9"},
        {"i++ + ++i + i", "7"},
        {"(j = i--) * 10 + i", "10"},
        {"(n == n) + (n != n) * 2 + (n < 1) * 4 + (n >= n) * 8", "2"},
        {"(i < 2) + (i <= 1) * 2 + (i > 0) * 4 + (i >= 2) * 8 + (i == 1) * 16", "23"},
        {"(t < u) + (t > 1) * 2", "3"},
        {"t + i", "101"},
        {"i + t", "110"},
        {"(i = i + t) + i", "110110"},
        {"i - 3 * 2 % 4 / 2", "0"},
    };
    vsExpectTexts("var i = 1; var a; var b; var j; var n = 0/0; var t = '10'; var u = '9';",
                  numbers);

    // In retyped the local x begins as a number and becomes a text in the first round, growing
    // from 11 to 111 and 1111. In copied, t takes the text of s before appending, so s has to stay
    // ab.
    VsTestProgram p(R"(
        function retyped() { var x = 1; for (var k = 0; k < 3; k++) x = x + '1'; return x; }
        function unset() { var v; return v < 1; }
        function copied() { var s = 'a' + 'b'; var t; t = s; t += 'c'; return s + ' ' + t; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("retyped")), "1111");
    EXPECT_TRUE(p.call("unset").isUndefined());
    EXPECT_TRUE(p.reporter.said("Use of uninitialized local var v in function unset()"));
    EXPECT_EQ(VsTestProgram::text(p.call("copied")), "ab abc");
}

TEST(VsStatement, Loops)
{
    // Most results encode the path taken: n * 10 + i appends a digit for each round that reaches
    // the end of the body, so a skipped round shows as a missing digit.
    VsTestProgram p(R"(
        function breakOut() { i = 0; for (;;) { if (i++ > 3) break; } return i; }
        function forContinue() { var n = 0; for (var i = 0; i < 5; i++) { if (i == 2) continue; n = n * 10 + i; } return n; }
        function whileContinue() { var i = 0; var n = 0; while (i < 5) { i++; if (i == 2) continue; n = n * 10 + i; } return n; }
        function returnInLoop() { var i = 0; while (1) { if (i == 3) { return i * 7; } i++; } }
        function plainReturn() { return; }
        function noReturn() { var a = 1; }
        function breakOutsideLoop(a) { var x = 0; var y = 0; if (a) { break; x = 1; } y = 2; return x * 10 + y; }
        function varInLoop() { var n = 0; for (var i = 0; i < 3; i++) { var k; if (i == 0) k = 5; n = k; } return n; }
        function textCondition() { if ("0") return 1; return 2; }
        function nanCondition() { if (0/0) return 1; return 2; }
        function whileSingle() { var i = 0; while (i < 10) i++; return i; }
        function ifElse(a) { if (a) return 1; else return 2; }
    )");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    // The test i++ > 3 first holds when i is 4, and the increment has by then made it 5.
    EXPECT_EQ(p.call("breakOut").getNumber(), 5);
    // A continue in a for loop still runs i++, or the loop would stay at 2. The rounds 0, 1, 3 and
    // 4 give 134.
    EXPECT_EQ(p.call("forContinue").getNumber(), 134);
    // Here i is raised before the continue, so the rounds give 1, 3, 4 and 5.
    EXPECT_EQ(p.call("whileContinue").getNumber(), 1345);
    EXPECT_EQ(p.call("returnInLoop").getNumber(), 21);
    EXPECT_TRUE(p.call("plainReturn").isUndefined());
    EXPECT_TRUE(p.call("noReturn").isUndefined());
    // Outside a loop, break leaves the enclosing block: x = 1 is skipped, but y = 2 still runs,
    // giving 0 * 10 + 2.
    EXPECT_EQ(p.call("breakOutsideLoop", {VsValue(1.0)}).getNumber(), 2);
    // A var without an initial value does not clear the variable when the loop reaches it again,
    // so k keeps the 5 of the first round.
    EXPECT_EQ(p.call("varInLoop").getNumber(), 5);
    // Conditions follow the truth rules of values: the text "0" and NaN both take the first
    // branch.
    EXPECT_EQ(p.call("textCondition").getNumber(), 1);
    EXPECT_EQ(p.call("nanCondition").getNumber(), 1);
    EXPECT_EQ(p.call("whileSingle").getNumber(), 10);
    EXPECT_EQ(p.call("ifElse", {VsValue(0.0)}).getNumber(), 2);
}

}  // namespace
