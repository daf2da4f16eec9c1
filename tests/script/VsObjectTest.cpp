// Script field objects built by new: the SFString object with its methods, members, indexing and
// formatting constructor; the SFBool object; the accepted class names of new.

#include <gtest/gtest.h>

#include <string>

#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFString.h"
#include "script/VsNewCall.h"
#include "script/VsTestProgram.h"
#include "script/values/VsSFBool.h"
#include "script/values/VsSFNumber.h"
#include "script/values/VsSFString.h"

namespace {

// Runs small script functions and compares the text of their results, to pin down the field
// objects that scripts make with new: conversions, indexing, formatting, read-only access and
// equality. Tables of Case go through expectTextsAfter, which compiles a separate program for each
// row, so a row cannot see another's changes. Other tests make an object over a scene field in
// C++, assign through the object and look at the field itself. Messages are read from the
// program's reporter, or from one put in GReporter::current.
struct Case {
    const char* expression;
    const char* text;  // the result's text
};

// Checks n rows, each in a function body of its own made of setup and a return of the expression.
// A program that does not compile ends the helper at that row, because ASSERT_TRUE returns from
// this function only; the calling test goes on.
void expectTextsAfter(const char* setup, const Case* cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        // The setup is pasted in as statements, so it must bring its own semicolons; its variables
        // are then locals that the expression can use.
        VsTestProgram p(std::string("function f() { ") + setup + " return " + cases[i].expression +
                        "; }");
        ASSERT_TRUE(p.ok()) << cases[i].expression << "\n" << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), cases[i].text) << cases[i].expression;
    }
}

TEST(VsSFStringObject, Methods)
{
    // Limits the rows fix: substring swaps reversed bounds, so (3, 1) reads characters 1 and 2,
    // and cuts an end past the text, but a negative start gives empty text. fromCharCode keeps the
    // low byte: 321 - 256 = 65, "A". replace does not search what it has put in, or 'a' to 'xa'
    // would never end. An extra argument, an odd count of hex digits or a wrong digit answers
    // undefined, and an unfinished % escape is dropped.
    const Case cases[] = {
        {"s.substring(3, 1)", "bc"},
        {"s.substring(-1, 3)", ""},
        {"s.substring(2)", "cdef"},
        {"s.substring(4, 100)", "ef"},
        {"s.charAt(1)", "b"},
        {"s.charAt(9)", ""},
        {"s.charCodeAt(5)", "102"},
        {"s.charCodeAt(6)", "-1"},
        {"new SFString('\\xe9').charCodeAt(0)", "233"},
        {"s.fromCharCode(72, 105)", "Hi"},
        {"s.fromCharCode(321)", "A"},
        {"s.indexOf('cd')", "2"},
        {"s.indexOf('a', -1)", "-1"},
        {"s.indexOf('', 2)", "2"},
        {"new SFString('abab').lastIndexOf('ab')", "2"},
        {"new SFString('abab').lastIndexOf('ab', 99)", "2"},
        {"new SFString('abab').lastIndexOf('ab', 1)", "0"},
        {"new SFString('aaa').replace('a', 'xa')", "xaxaxa"},
        {"new SFString('a-b-c').replace('-')", "abc"},
        {"s.replace('', 'x')", "abcdef"},
        {"new SFString('aBc').toUpperCase()", "ABC"},
        {"new SFString('aBc').toLowerCase()", "abc"},
        {"new SFString('aBc').toUpperCase(1)", "undefined"},
        {"new SFString('\\x01\\xff').encodeHex()", "01FF"},
        {"new SFString('01ff').decodeHex().charCodeAt(1)", "255"},
        {"new SFString('0G').decodeHex()", "undefined"},
        {"new SFString('0').decodeHex()", "undefined"},
        {"s.length", "6"},
        {"s[1]", "b"},
        {"s[6]", "undefined"},
        {"s.getType()", "SFString"},
        {"'abc'.length", "3"},
        {"'abcdef'.substring(3, 1)", "bc"},
        {"new SFString('a b%/c').escapeUrl()", "a%20b%25/c"},
        {"new SFString('').escapeUrl()", ""},
        {"new SFString('%41%42c').unescapeUrl()", "ABc"},
        {"new SFString('a%4').unescapeUrl()", "a"},
        {"s.flushRoute()", "1"},
    };
    // The division gives the row count only while cases is an array in this scope; on a pointer it
    // would be wrong.
    expectTextsAfter("var s = new SFString('abcdef');", cases, sizeof cases / sizeof *cases);
}

TEST(VsSFStringObject, IndexedAndWholeAssignment)
{
    // The comma expression does the write first and then returns s, so the row shows the whole
    // string afterwards. Writing 'xyz' to s[0] stores just its first character, and writing empty
    // text changes nothing.
    const Case cases[] = {
        {"s", "abc"},
        {"(s[0] = 'xyz', s)", "xbc"},
        {"(s[0] = '', s)", "abc"},
        {"(s.charAt(0), s)", "abc"},
    };
    expectTextsAfter("var s = new SFString('abc');", cases, sizeof cases / sizeof *cases);

    // Index 3 is one past the last character of 'abc'. The write does not lengthen the string: it
    // is reported, and the function still runs on to its return.
    VsTestProgram p("function f() { var s = new SFString('abc'); s[3] = 'x'; return s; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "abc");
    EXPECT_TRUE(p.reporter.said("can not assign to readonly variable"));
}

TEST(VsSFStringObject, FormattingExpandsOnlyStringConversions)
{
    // Other conversions stay in the text as written, %% becomes one percent sign, and a %s with no
    // argument left expands to nothing, so three %s with one 'a' give "a".
    const Case cases[] = {
        {"new SFString('%s-%s', 1, 2)", "1-2"},
        {"new SFString('%n%x%d 100%%', 1)", "%n%x%d 100%"},
        {"new SFString('%s%s%s', 'a')", "a"},
        {"new String(2.5)", "2.5"},
        {"new SFString()", ""},
        {"new SFString('%s', 1, 2, 3, 4, 5, 6, 7, 8)", ""},  // nine arguments: not constructed
    };
    expectTextsAfter("", cases, sizeof cases / sizeof *cases);
}

TEST(VsSFStringObject, FormattingResultIsCapped)
{
    GString format("%s"), big;
    std::string text(1000, 'x');
    GString argument(text.data(), int(text.size()));
    // The limit passed is 2 + 100 * 2 = 202 and the argument has 1000 characters; the result is
    // cut at 201, one below the limit.
    vsFormatStrings(format, &argument, 1, 2 + 100 * 2, big);
    EXPECT_EQ(big.getLength(), 201);
}

TEST(VsSFStringObject, ReadOnlyObjectIgnoresWholeAssignment)
{
    SnSFString field;
    field.editValue() = "keep";
    VsRef<VsSFString> object(VsSFString::newField(&field, VsField::ReadOnly, 1));
    // A refused assignment shows in its undefined result, which a caller can test; the field keeps
    // its text.
    EXPECT_TRUE(object->assign(VsValue(1.0), nullptr).isUndefined());
    EXPECT_STREQ(field.getValue().getString(), "keep");
}

TEST(VsSFStringObject, BadArgumentsAnswerUndefined)
{
    // The text '1' is not converted to a number for charAt. The message counts arguments from 0,
    // so the first one is "value 0".
    VsTestProgram p("function f() { return new SFString('abc').charAt('1'); }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_TRUE(p.call("f").isUndefined());
    EXPECT_TRUE(p.reporter.said("bad argument value 0, integer Number expected"))
        << p.reporter.all();
}

TEST(VsSFBoolObject, NumberConversions)
{
    // Fractions are dropped toward zero before the test for zero: 0.5 and -0.9 become 0 and store
    // false, -1.0 stores true. Values with no integer form, 1e300 and NaN, store true, and null
    // stores false.
    struct {
        VsValue value;
        bool stored;
    } const cases[] = {
        {VsValue(0.5), false},  {VsValue(-1.0), true},      {VsValue(-0.9), false},
        {VsValue(1e300), true}, {VsValue(0.0 / 0.0), true}, {VsValue::null, false},
    };
    for (const auto& c : cases) {
        // The field starts with the opposite of the expected value, so a row passes only if the
        // assignment really wrote.
        SnSFBool field(!c.stored);
        VsRef<VsSFBool> object(VsSFBool::newField(&field, VsField::ReadWrite, 1));
        EXPECT_FALSE(object->assign(c.value, nullptr).isUndefined());
        EXPECT_EQ(field.getValue(), c.stored) << VsTestProgram::text(c.value);
        VsValue read;
        object->evaluate(read, nullptr);
        EXPECT_EQ(read.getNumber(), c.stored ? 1 : 0);
    }
}

TEST(VsSFBoolObject, ReadOnlyWriteIsSilent)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    SnSFBool field;
    VsRef<VsSFBool> object(VsSFBool::newField(&field, VsField::ReadOnly, 1));
    // Writing 1 to a field that starts false would show at once if it got through.
    EXPECT_TRUE(object->assign(VsValue(1.0), nullptr).isUndefined());
    EXPECT_FALSE(field.getValue());
    EXPECT_TRUE(reporter.messages.empty());
    GReporter::current = previous;
}

TEST(VsNew, ClassNamesAndAliases)
{
    // Aliases share one class number. Names are matched by case: SFvec3f gives 0, the answer for a
    // name that new does not accept.
    EXPECT_EQ(VsNewCall::fieldClassOf("Float"), VsNewCall::fieldClassOf("SFFloat"));
    EXPECT_EQ(VsNewCall::fieldClassOf("VrmlMatrix"), 22);
    EXPECT_EQ(VsNewCall::fieldClassOf("String"), 14);
    EXPECT_EQ(VsNewCall::fieldClassOf("SFURL"), 26);
    EXPECT_EQ(VsNewCall::fieldClassOf("SFvec3f"), 0);
    EXPECT_EQ(VsNewCall::fieldClassOf("MFColorRGBA"), 0);
}

TEST(VsNew, UndefinedClassesReportAtEachEvaluation)
{
    // SFURL is an accepted name, so the program compiles; the failure comes when new is evaluated,
    // once per call, hence two messages for two calls.
    VsTestProgram p("function f() { return new SFURL(); }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_TRUE(p.call("f").isUndefined());
    EXPECT_TRUE(p.call("f").isUndefined());
    EXPECT_EQ(p.reporter.count("new of an undefined class in"), 2) << p.reporter.all();
}

TEST(VsNew, ClassWithoutScriptObjectEvaluatesNoArgument)
{
    // The new has four arguments, and n++ is the last. Since n is still 0 on return, that argument
    // was never evaluated.
    VsTestProgram p("function f() { var n = 0; new SFVec3f(1, 2, 3, n++); return n; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "0");
}

TEST(VsNew, EachEvaluationMakesANewObject)
{
    // If equal constructor arguments led to one shared object, the write to a[0] would turn b into
    // "y".
    VsTestProgram p("function f() { var a = new SFString('x'); var b = new SFString('x');"
                    " a[0] = 'y'; return b; }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "x");
}

}  // namespace

namespace {

// Assigns x through a script object of class C bound to a fresh field of type F, then reads it
// back through the same object, so the result has passed the field's own type and shows what was
// lost.
template <class C, class F> double storeAndRead(double x, typename F::Value* stored = nullptr)
{
    F field;
    // The object gets the address of a local field. Being declared after the field, its reference
    // is dropped first, while the field still exists.
    VsRef<C> object(new C(&field, VsField::ReadWrite, 1));
    EXPECT_FALSE(object->assign(VsValue(x), nullptr).isUndefined());
    if (stored)
        *stored = field.getValue();
    VsValue read;
    object->evaluate(read, nullptr);
    return read.getNumber();
}

TEST(VsScalarObjects, NumberConversions)
{
    // 4294967301 is 2^32 + 5, and the low 32 bits, 5, are kept. The extra parentheses hide the
    // comma between the template arguments from the macro, which would otherwise split there.
    EXPECT_EQ((storeAndRead<VsSFInt32, SnSFInt32>(4294967301.0)), 5);
    EXPECT_EQ((storeAndRead<VsSFInt32, SnSFInt32>(2.9)), 2);
    EXPECT_EQ((storeAndRead<VsSFInt32, SnSFInt32>(-2.9)), -2);
    EXPECT_EQ((storeAndRead<VsSFInt32, SnSFInt32>(1e300)), 0);  // beyond every integer type
    // 0.1 is rounded to float on the way in, so what is read back equals 0.1f widened to double
    // and differs from the double 0.1.
    EXPECT_EQ((storeAndRead<VsSFFloat, SnSFFloat>(0.1)), double(0.1f));
    EXPECT_NE((storeAndRead<VsSFFloat, SnSFFloat>(0.1)), 0.1);
    EXPECT_EQ((storeAndRead<VsSFDouble, SnSFDouble>(0.1)), 0.1);
    EXPECT_EQ((storeAndRead<VsSFTime, SnSFTime>(12.25)), 12.25);
}

TEST(VsScalarObjects, ReadOnlyWriteIsSilentAndTextIsParsed)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    GReporter::current = &reporter;
    SnSFInt32 field(7);
    VsRef<VsSFInt32> readOnly(new VsSFInt32(&field, VsField::ReadOnly, 1));
    EXPECT_TRUE(readOnly->assign(VsValue(1.0), nullptr).isUndefined());
    EXPECT_EQ(field.getValue(), 7);
    EXPECT_TRUE(reporter.messages.empty());

    // A second object over the same field, now writable: the 7 that the read-only object left
    // alone becomes 42, parsed from the text.
    VsRef<VsSFInt32> writable(new VsSFInt32(&field, VsField::ReadWrite, 1));
    VsValue text;
    text.setConstantText("42");
    writable->assign(text, nullptr);
    EXPECT_EQ(field.getValue(), 42);
    GReporter::current = previous;
}

TEST(VsNew, EveryAcceptedClassMakesItsObject)
{
    // SFPath and SFBlob are left out: their classes are built apart.
    const char* const cases[][2] = {
        {"SFBool", "SFBool"},     {"SFColor", "SFColor"},     {"SFColorRGBA", "SFColorRGBA"},
        {"SFFloat", "SFFloat"},   {"Float", "SFFloat"},       {"SFDouble", "SFDouble"},
        {"Double", "SFDouble"},   {"SFImage", "SFImage"},     {"SFInt32", "SFInt32"},
        {"Int", "SFInt32"},       {"SFNode", "SFNode"},       {"SFRotation", "SFRotation"},
        {"SFString", "SFString"}, {"String", "SFString"},     {"SFTime", "SFTime"},
        {"SFVec2f", "SFVec2f"},   {"SFVec2d", "SFVec2d"},     {"SFVec3f", "SFVec3f"},
        {"SFVec3d", "SFVec3d"},   {"SFVec4f", "SFVec4f"},     {"MFBool", "MFBool"},
        {"MFColor", "MFColor"},   {"MFFloat", "MFFloat"},     {"MFDouble", "MFDouble"},
        {"MFInt32", "MFInt32"},   {"MFNode", "MFNode"},       {"MFRotation", "MFRotation"},
        {"MFString", "MFString"}, {"MFVec2f", "MFVec2f"},     {"MFVec2d", "MFVec2d"},
        {"MFVec3f", "MFVec3f"},   {"MFVec3d", "MFVec3d"},     {"MFVec4f", "MFVec4f"},
        {"SFMatrix", "SFMatrix"}, {"VrmlMatrix", "SFMatrix"}, {"MFTime", "MFTime"},
        {"Array", "Array"},       {"Date", "Date"},           {"SFURL", "undefined"},
        {"MFURL", "undefined"},
    };
    // The functions pass no arguments, so each class must also accept an empty argument list.
    for (const auto& c : cases) {
        VsTestProgram p(std::string("function f() { return new ") + c[0] + "(); }");
        ASSERT_TRUE(p.ok()) << c[0] << p.reporter.all();
        const VsValue o = p.call("f");
        // A result that is no field object counts as "undefined", which the SFURL and MFURL rows
        // expect. For an alias the object reports the full name: Int gives SFInt32.
        EXPECT_STREQ(o.isFieldObject() ? o.getFieldObject()->getFieldTypeName() : "undefined", c[1])
            << c[0];
    }
}

TEST(VsNew, AliasesMakeTheSameClass)
{
    // The Int constructor wraps a large number as assignment does: 4294967301 - 2^32 = 5.
    VsTestProgram p("function f() { return new Float(2); } function g() { return new SFFloat(2); }"
                    " function h() { return new Int(4294967301); }");
    ASSERT_TRUE(p.ok()) << p.reporter.all();
    VsValue a = p.call("f"), b = p.call("g");
    // The lines below use the field objects without a further check, so the test must stop here if
    // either is absent.
    ASSERT_TRUE(a.isFieldObject() && b.isFieldObject());
    EXPECT_STREQ(a.getFieldObject()->getFieldTypeName(), "SFFloat");
    EXPECT_TRUE(a.isEqual(b, nullptr));
    EXPECT_EQ(VsTestProgram::text(p.call("h")), "5");
}

}  // namespace

namespace {

// == on two objects: values for the single-value types (no tolerance, NaN never equal, but an
// object is equal to itself), identity for SFInt32, the lists, Array and SFPath.
TEST(VsObjectEquality, ValuesOrIdentityByType)
{
    // Rows come in pairs that separate the two rules. Two SFInt32(3) differ though their numbers
    // match, while i == i holds; two vectors with NaN differ, while nan == nan holds because both
    // sides are one object. Zero and minus zero are equal, and a last-digit difference in a double
    // is enough to make two objects unequal.
    const Case cases[] = {
        {"new SFVec3f(1, 2, 3) == new SFVec3f(1, 2, 3)", "1"},
        {"new SFVec3f(1, 2, 3) == new SFVec3f(1, 2, 3.0001)", "0"},
        {"new SFVec3f(0, 0, 0) == new SFVec3f(-0, 0, 0)", "1"},
        {"new SFVec3f(0 / 0, 0, 0) == new SFVec3f(0 / 0, 0, 0)", "0"},
        {"nan == nan", "1"},
        {"new SFFloat(0.1) == new SFFloat(0.1)", "1"},
        {"new SFFloat(0.5) == new SFFloat(0.25)", "0"},
        {"new SFDouble(0.1) == new SFDouble(0.1000000000000001)", "0"},
        {"new SFTime(1e10) == new SFTime(1e10)", "1"},
        {"new SFInt32(3) == new SFInt32(3)", "0"},
        {"i == i", "1"},
        {"new SFBool(true) == new SFBool(1)", "1"},
        {"new SFBool(true) == new SFBool(false)", "0"},
        {"new SFString('ab') == new SFString('ab')", "1"},
        {"new SFString('ab') == new SFString('aB')", "0"},
        {"new SFRotation(0, 1, 0, 2) == new SFRotation(0, 1, 0, 2)", "1"},
        {"new SFColor(1, 0, 0) != new SFColor(1, 0, 0)", "0"},
        {"new SFNode() == new SFNode()", "1"},
        {"new MFFloat(1, 2) == new MFFloat(1, 2)", "0"},
        {"m == m", "1"},
        {"new MFString('a') == new MFString('a')", "0"},
        {"new Array(1) == new Array(1)", "0"},
        {"new SFPath() == new SFPath()", "0"},
        {"new SFMatrix() == new SFMatrix()", "1"},
    };
    // The rows comparing an object with itself need a variable, since each new in an expression
    // makes another object.
    expectTextsAfter("var nan = new SFVec3f(0 / 0, 1, 2); var i = new SFInt32(4);"
                     " var m = new MFFloat(1);",
                     cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
