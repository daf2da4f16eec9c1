// The multi-value script objects: length, construction, element reads and writes per class,
// element proxies and the MFInt32 and MFNode methods.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"

// Each case is a script expression whose value is compared as text after shared setup statements
// have created the arrays. The setup runs afresh for each expression, since m.length is 5 again
// after a case that set it to 0, so cases can be reordered or added freely. The refusal tests
// build whole programs instead, because they also need the reporter's messages or several
// functions.
TEST(VsMFObjects, LengthAndConstruction)
{
    // An assignment yields its right-hand value, not what was stored: setting 2.9 gives 2.9 while
    // the length becomes 2, and -1 is echoed while the length stays 5.
    const VsTextCase cases[] = {
        {"new MFVec3f().length", "0"},
        {"new MFString('a', 'b').length", "2"},
        {"new MFFloat(new MFFloat(1, 2)).length", "2"},
        {"new MFFloat(new SFFloat(2))[0]", "2"},
        {"new MFInt32(5).length", "1"},
        {"m.length", "5"},
        {"(m.length = 2.9) + ' ' + m.length", "2.9 2"},
        {"(m.length = 0) + ' ' + m.length", "0 0"},
        {"(m.length = -1) + ' ' + m.length", "-1 5"},
        {"(m.length = '3') + ' ' + m.length", "3 5"},
        {"(r.length = 2, r[1])", "0 0 1 0"},
        {"(s.length = 2, '[' + s[1] + ']')", "[]"},
        {"m[4]", "5"},
        {"m[5]", "undefined"},
        {"m.size", "undefined"},
    };
    vsExpectTexts("var m = new MFFloat(1, 2, 3, 4, 5); var r = new MFRotation();"
                  " var s = new MFString();",
                  cases);
}

TEST(VsMFObjects, ElementWritesByClass)
{
    // A refused value can still grow the array: i[2] = new SFFloat(3) leaves length 3 with a zero
    // element. Out-of-range numbers do not wrap: 4294967301 is 2^32 + 5 but reads back as the
    // lowest 32-bit integer, not 5. Storing v[0] in e detaches it, so e.x = 9 leaves the array
    // alone, while v[0].x = 9 writes through.
    const VsTextCase cases[] = {
        {"(i[5] = 7, i.length + ' ' + i[0] + i[5])", "6 07"},
        {"(i[0] = 2.9, i[1] = -2.9, i[0] + ' ' + i[1])", "2 -2"},
        {"(i[0] = 4294967301, i[0])", "-2147483648"},
        {"(i[0] = new SFInt32(3), i[0])", "3"},
        {"(i[2] = new SFFloat(3), i.length + ' ' + i[2])", "3 0"},
        {"(i[5] = 'x', i.length)", "6"},
        {"(b[0] = 0.5, b[1] = 0, b[0] + ' ' + b[1])", "1 0"},
        {"(f[0] = 0.5, f[1] = new SFFloat(1.5), f[0] + f[1])", "2"},
        {"(d[0] = new SFTime(2), d[1] = new SFDouble(3), d[0] + d[1])", "5"},
        {"(s[1] = 12, s[0] = undefined, s[0] + s[1])", "undefined12"},
        {"(v[0] = new SFVec3f(1, 2, 3), v[1] = new SFColor(1, 0, 0), v[1].x + v[0].z)", "4"},
        {"(v[0] = new SFVec2f(1, 2), v.length + ' ' + v[0])", "1 0 0 0"},
        {"(w[0] = new SFVec3f(1, 2, 3), w[0])", "1 2"},
        {"(c[0] = new SFVec3f(0, 1, 0), c[0])", "0 1 0"},
        {"(q[0] = new SFRotation(1, 0, 0, 2), q[0].angle)", "2"},
        {"(v[0] = new SFVec3f(1, 2, 3), e = v[0], e.x = 9, v[0].x)", "1"},
        {"(v[0] = new SFVec3f(1, 2, 3), v[0].x = 9, v[0])", "9 2 3"},
        {"(v[7].x = 1, v.length + ' ' + v[7] + ' ' + v[3])", "8 1 0 0 0 0 0"},
        {"(s[2] = 'abc', s[2][0] = 'x', s[2])", "xbc"},
        {"(q[1].angle = 3, q[0] + ', ' + q[1])", "0 0 1 0, 0 0 1 3"},
    };
    vsExpectTexts("var i = new MFInt32(); var b = new MFBool(); var f = new MFFloat();"
                  " var d = new MFDouble(); var s = new MFString(); var v = new MFVec3f();"
                  " var w = new MFVec2f(); var c = new MFColor(); var q = new MFRotation(); var e;",
                  cases);
}

TEST(VsMFObjects, RefusedElementsAreReported)
{
    // Index 3 is one past the last of three elements.
    VsTestProgram p("function f() { var m = new MFInt32(1, 2, 3); return m[3]; }"
                    "function g() { var m = new MFInt32(); m[5] = 'x'; return m; }"
                    "function h() { var v = new MFVec3f(); v[0] = new SFVec2f(1, 2); }");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "undefined");
    EXPECT_TRUE(p.reporter.said("Bad index 3")) << p.reporter.all();
    p.call("g");
    EXPECT_TRUE(p.reporter.said("Unimplemented array assign")) << p.reporter.all();
    p.call("h");
    EXPECT_TRUE(p.reporter.said("Bad types can not assign from  type 8")) << p.reporter.all();
}

TEST(VsMFObjects, HugeIndexesAndLengthsAreRefused)
{
    // 2000000000 still fits a signed 32-bit integer, so the refusal cannot come from number
    // conversion. In g, a final length of 0 proves that both the length write and the component
    // write were refused.
    VsTestProgram p("function f() { var m = new MFInt32(); m[2000000000] = 1; return m.length; }"
                    "function g() { var m = new MFVec3f(); m.length = 2000000000; m[2000000000].x"
                    " = 1; return m.length; }");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "0");
    EXPECT_EQ(VsTestProgram::text(p.call("g")), "0");
}

TEST(VsMFObjects, Int32Methods)
{
    // Adding 3 twice leaves one element, so duplicates are not stored. Removing 3 moves 5 down to
    // index 0.
    const VsTextCase cases[] = {
        {"m.add(3) + m.add(3) + ' ' + m.length", "2 1"},
        {"(m.add(3), m.add(5), m.find(5) + ' ' + m.find(4))", "1 -1"},
        {"(m.add(3), m.add(5), m.remove(4) + ' ' + m.remove(3) + ' ' + m[0])", "0 1 5"},
        {"m.add('x')", "undefined"},
    };
    vsExpectTexts("var m = new MFInt32();", cases);
}
