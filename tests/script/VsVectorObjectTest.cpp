// The vector, colour and rotation script objects: construction, components, conversions between
// the vector types and their methods.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"

// Checks the vector, colour, rotation and image script objects by running short scripts and
// comparing the text of their results. Failures are seen in two ways: the script gets undefined or
// an unchanged object, and the program's reporter may gather a message. Tables that use
// vsExpectTexts repeat the set-up for every row, so a method that changes its object in place does
// not affect later rows.
TEST(VsVectorObjects, ConstructionComponentsAndConversions)
{
    // Going from four components to three divides by the last one, so 2 4 6 2 becomes 1 2 3; a
    // last component of 0 skips the division. Going up from two fills in 0 and then 1. A rotation
    // does not convert to a vector, which leaves 0 0. The value 0.1 is used only with the double
    // type; the float row takes 0.5, which a float holds exactly.
    const VsTextCase cases[] = {
        {"new SFVec3f()", "0 0 0"},
        {"new SFVec3f(1, 2)", "1 2 0"},
        {"new SFVec3f(5)", "5 0 0"},
        {"new SFVec3f('4 5 6')", "4 5 6"},
        {"a[1]", "2"},
        {"a[3]", "undefined"},
        {"a.x + a.y * 10 + a.z * 100", "321"},
        {"a.toString()", "1 2 3"},
        {"a.getType()", "SFVec3f"},
        {"new SFVec3f(new SFVec4f(2, 4, 6, 2))", "1 2 3"},
        {"new SFVec3f(new SFVec4f(2, 4, 6, 0))", "2 4 6"},
        {"new SFVec4f(new SFVec2f(1, 2))", "1 2 0 1"},
        {"new SFVec3d(new SFColor(1, 0.5, 0))", "1 0.5 0"},
        {"new SFVec2f(new SFRotation(1, 0, 0, 1))", "0 0"},
        {"new SFColor(1, 0, 0.5).b", "0.5"},
        {"new SFColorRGBA(1, 0, 0, 0.25)[3]", "0.25"},
        {"new SFColorRGBA(1, 0, 0, 0.25).a", "undefined"},
        {"new SFVec2d(0.1, 2).x", "0.1"},
        {"new SFVec2f(0.5, 2).x", "0.5"},
    };
    vsExpectTexts("var a = new SFVec3f(1, 2, 3);", cases);
}

TEST(VsVectorObjects, FailedAssignmentsStoreNothing)
{
    // f tries an index past the end, a text for a number and an unknown member, and must return
    // its vector unchanged. g and h fail in the constructor instead.
    VsTestProgram p("function f() { var a = new SFVec3f(1, 2, 3); a[3] = 4; a.x = 'text';"
                    " a.w = 1; return a; }"
                    "function g() { return new SFVec3f('no vector'); }"
                    "function h() { return new SFVec2f(new SFRotation()); }");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "1 2 3");
    EXPECT_TRUE(p.reporter.said("Unimplemented property assign w")) << p.reporter.all();
    // The reporter keeps messages from earlier calls, so each step looks for a text that only its
    // own call should cause.
    p.call("g");
    EXPECT_TRUE(p.reporter.said("init by string 'no vector'")) << p.reporter.all();
    p.call("h");
    EXPECT_TRUE(p.reporter.said("type mismatch")) << p.reporter.all();
}

TEST(VsVectorObjects, Methods)
{
    // With a = 1 2 3 and b = 0 1 0 the cross product is (2*0 - 3*1, 3*0 - 1*0, 1*1 - 2*0) = -3 0
    // 1. Dividing by 0 and normalizing a zero vector both give zeros rather than infinities or
    // NaN. A wrong argument count or type, even the double form of the same vector, gives
    // undefined. setHSV returns nothing and changes the colour itself; its hue runs from 0 to 1,
    // so 0.5 is cyan.
    const VsTextCase cases[] = {
        {"a.add(b)", "1 3 3"},
        {"a.subtract(b)", "1 1 3"},
        {"a.dot(b)", "2"},
        {"a.cross(b)", "-3 0 1"},
        {"new SFVec3f(3, 4, 0).length()", "5"},
        {"new SFVec3f(3, 4, 0).normalize()", "0.6 0.8 0"},
        {"new SFVec3f().normalize()", "0 0 0"},
        {"a.negate()", "-1 -2 -3"},
        {"a.multiply(2)", "2 4 6"},
        {"a.divide(2)", "0.5 1 1.5"},
        {"a.divide(0)", "0 0 0"},
        {"a.length(1)", "undefined"},
        {"a.add(new SFVec3d(1, 1, 1))", "undefined"},
        {"a.add(b, b)", "undefined"},
        {"a.multiply('x')", "undefined"},
        {"new SFVec2f(1, 2).add(new SFVec2f(3, 4))", "4 6"},
        {"new SFVec2d(1, 2).dot(new SFVec2d(3, 4))", "11"},
        {"new SFVec3d(1, 0, 0).cross(new SFVec3d(0, 1, 0))", "0 0 1"},
        {"new SFVec4f(1, 2, 3, 4).dot(new SFVec4f(1, 1, 1, 1))", "10"},
        {"new SFVec3f(0, 0, 0).noise()", "0"},
        {"new SFVec3f(0, 0, 0).turbulence(0.5)", "0"},
        {"new SFColor(1, 0, 0).getHSV()", "0 1 1"},
        {"c.setHSV(0.5, 1, 1) + ' ' + c", "undefined 0 1 1"},
        {"c.setHSV() + ' ' + c", "undefined 0 0 0"},
        {"new SFColor(1, 2, 3).r", "1"},
    };
    // c starts white, so both setHSV rows, cyan and black, show a real change.
    vsExpectTexts("var a = new SFVec3f(1, 2, 3); var b = new SFVec3f(0, 1, 0);"
                  " var c = new SFColor(1, 1, 1);",
                  cases);
}

TEST(VsVectorObjects, AResultIsIndependentOfItsSource)
{
    const VsTextCase cases[] = {
        {"a", "1 2 3"},
        {"b", "9 2 3"},
    };
    // Multiplying by 1 gives b the same values as a, so only the write to b.x can tell them apart.
    // If the result shared its storage with a, the first row would read 9 2 3.
    vsExpectTexts("var a = new SFVec3f(1, 2, 3); var b = a.multiply(1); b.x = 9;", cases);
}

TEST(VsRotationObject, ConstructionAndMethods)
{
    // Computed angles are scaled by 1000 and rounded, to keep float noise out of the texts. An
    // axis is stored as given, even with length 2. Without a fraction slerp goes halfway: between
    // 1.5 and 0.5 that is 1. The inverse is checked through z times angle, which is -1.5 whether
    // the axis or the angle is the one negated.
    const VsTextCase cases[] = {
        {"new SFRotation()", "0 0 1 0"},
        {"new SFRotation(0, 1, 0, 1.5)", "0 1 0 1.5"},
        {"new SFRotation(new SFVec3f(0, 1, 0), 1.5)", "0 1 0 1.5"},
        {"new SFRotation(new SFVec3f(1, 0, 0), new SFVec3f(1, 0, 0))", "0 0 1 0"},
        {"Math.round(new SFRotation(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0)).angle * 1000)",
         "1571"},
        {"new SFRotation(0, 2, 0, 1).y", "2"},
        {"r[4]", "undefined"},
        {"r.angle", "1.5"},
        {"r.getAxis()", "0 0 1"},
        {"Math.round(quarter.multVec(new SFVec3f(1, 0, 0)).x * 1000)", "0"},
        {"Math.round(quarter.multVec(new SFVec3f(1, 0, 0)).y * 1000)", "1000"},
        {"Math.round(r.slerp(new SFRotation(0, 0, 1, 0.5), 0).angle * 1000)", "1500"},
        {"Math.round(r.slerp(new SFRotation(0, 0, 1, 0.5), 1).angle * 1000)", "500"},
        {"Math.round(r.slerp(new SFRotation(0, 0, 1, 0.5)).angle * 1000)", "1000"},
        {"Math.round(r.multiply(new SFRotation(0, 0, 1, 0.25)).angle * 1000)", "1750"},
        {"Math.round(r.inverse().z * r.inverse().angle * 1000)", "-1500"},
        {"s.setAxis(new SFVec3f(1, 0, 0)) + ' ' + s", "undefined 1 0 0 2"},
        {"s.setYPRdeg(90, 0, 0) + ' ' + t.setYPR(1.5707963267948966, 0, 0) + ' ' +"
         " (s.toString() == t.toString())",
         "undefined undefined 1"},
    };
    vsExpectTexts("var r = new SFRotation(0, 0, 1, 1.5);"
                  " var quarter = new SFRotation(0, 0, 1, 1.5707963267948966);"
                  " var s = new SFRotation(0, 1, 0, 2); var t = new SFRotation();",
                  cases);
}

TEST(VsImageObject, PixelsMembersAndMethods)
{
    // length is x * y * comp, here 2 * 1 * 3 = 6, while the index counts pixels and ends at 1.
    // Stored values are clamped to what the components hold: -5 becomes 0 and 1e20 becomes
    // 16777215 for three. getPixel divides by 256, so 255 reads as 0.996094; with four components
    // the top byte comes last, 0x11 giving 17 / 256 = 0.0664062.
    const VsTextCase cases[] = {
        {"i[0]", "16711680"},
        {"i[1]", "65280"},
        {"i[2]", "undefined"},
        {"i.length + ' ' + i.x + ' ' + i.y + ' ' + i.comp", "6 2 1 3"},
        {"i.array", "[16711680, 65280]"},
        {"(i[1] = 255, i[1])", "255"},
        {"(i[1] = -5, i[1])", "0"},
        {"(i[1] = 1e20, i[1])", "16777215"},
        {"i.getPixel(0)", "0.996094 0 0"},
        {"new SFImage(2, 1).comp", "1"},
        {"(i.x = 1, i.x + ' ' + i[0])", "1 16711680"},
        {"(i.x = 4, i[0])", "undefined"},
        {"new SFImage(1, 1, 4, new MFInt32(0x11223344)).getPixel(0).toString()",
         "0.132812 0.199219 0.265625 0.0664062"},
        {"(i.multiply(new SFImage(2, 1, 1, new MFInt32(255, 0))), i.array)", "[16711680, 0]"},
        {"i.multiply()", "undefined"},
    };
    vsExpectTexts("var i = new SFImage(2, 1, 3, new MFInt32(16711680, 65280));", cases);
}

// Sizes whose products pass 32 bits: length is the 64-bit product, and an array write or a
// constructor whose block would pass the image bound (256 MB) is refused with a message, the image
// left as it was. At the bound a block is taken: the constructor's block comes zeroed, untouched.
TEST(VsImageObject, SizesPastThirtyTwoBitsAndTheImageBound)
{
    const char* arrayRefused = "SFImage array refused: 65536 x 65536 x 1 pixels pass the 256 MB";
    // Setting x and y alone is accepted at these sizes; the bound applies once array is written.
    // 65536 * 65536 is 2 to the 32nd, which a 32-bit product would turn into 0 and let through.
    const struct {
        const char* body;
        const char* text;
        const char* refusal;  // what is said, or null
    } cases[] = {
        {"var i = new SFImage(1, 1, 3); i.x = 100000; i.y = 100000; return i.length;",
         "30000000000", nullptr},
        {"var i = new SFImage(1, 1, 1); i.x = 65536; i.y = 65536; i.array = new MFInt32(7); "
         "return i.x + ' ' + i.y + ' ' + i.length;",
         "65536 65536 4294967296", arrayRefused},
        // 16384 x 16384 x 1 is exactly 256 MB; 17 x 15790321 x 1 one byte more.
        {"var i = new SFImage(16384, 16384, 1); return i.length + ' ' + i[268435455];",
         "268435456 0", nullptr},
        {"var i = new SFImage(1, 1, 1); i.x = 16384; i.y = 16384; i.array = new MFInt32(7); "
         "return i.length + ' ' + i.x;",
         "268435456 16384", nullptr},
        {"var i = new SFImage(1, 1, 1, new MFInt32(9)); i.x = 17; i.y = 15790321; "
         "i.array = new MFInt32(7); return i.length + ' ' + i.x + ' ' + i.y;",
         "268435457 17 15790321",
         "SFImage array refused: 17 x 15790321 x 1 pixels pass the 256 MB limit of an image in "
         "function f()"},
        // A new image one byte past the bound, with or without too few values, stays empty.
        {"var i = new SFImage(17, 15790321, 1); return i.x + ' ' + i.length;", "0 0",
         "SFImage refused: 17 x 15790321 x 1 pixels pass the 256 MB limit of an image in "
         "function f()"},
        {"var i = new SFImage(65536, 65536, 4, new MFInt32(1)); return i.y + ' ' + i.length;",
         "0 0", "SFImage refused: 65536 x 65536 x 4 pixels pass the 256 MB"},
    };
    for (const auto& c : cases) {
        VsTestProgram p(std::string("function f() { ") + c.body + " }");
        ASSERT_TRUE(p.ok()) << c.body << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c.text) << c.body;
        // This checks both directions: a refused row must mention SFImage, and an accepted one
        // must not.
        EXPECT_EQ(p.reporter.said("SFImage"), c.refusal != nullptr) << c.body << p.reporter.all();
        if (c.refusal)
            EXPECT_TRUE(p.reporter.said(c.refusal)) << c.body << p.reporter.all();
    }
}

// These messages are withheld by default and appear only once the reporter is set to verbose.
TEST(VsVectorObjects, RefusalsNameTheTypeUnderTheEcho)
{
    const char* const cases[][2] = {
        {"new SFVec2f(1, 2).add(1)", "SFVec2f:Bad Argument for function add in function f()"},
        {"new SFVec3f().dot()", "SFVec3f:Bad Argument for function dot . (Num Args = 0) in"},
        {"new SFVec4f().length(1, 2)", "SFVec4f:Bad Argument for function length . (Num Args = 2)"},
        {"new SFVec3d()[3] = 1", "SFVec3d:Bad assignment in function f()"},
        {"new SFColor()[0] = 'x'", "SFColor:Bad assignment in function f()"},
        {"new SFColorRGBA()[4] = 1", "SFColorRGBA:Bad assignment in function f()"},
    };
    for (const auto& c : cases) {
        VsTestProgram p(std::string("function f() { ") + c[0] + "; }");
        ASSERT_TRUE(p.ok()) << c[0] << p.reporter.all();
        p.call("f");
        // The quiet call has to come first, because the reporter keeps its messages and a text
        // from the verbose call would still be found here.
        EXPECT_FALSE(p.reporter.said(c[1])) << c[0] << p.reporter.all();
        // The same compiled program runs again, so the switch is the only thing that differs
        // between the two calls.
        p.reporter.verbose = true;
        p.call("f");
        EXPECT_TRUE(p.reporter.said(c[1])) << c[0] << "\n" << p.reporter.all();
    }
}
