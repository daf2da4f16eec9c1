// The methods of MFVec3f script objects: points moved by nested segment transforms (plain,
// weighted and with pops) and the bounding box.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"

namespace {

// Point i of a list as "x y z" and all points as "x y z|x y z", rounded to three decimals.
const char* const kPoints =
    "function r(x) { return Math.round(x * 1000) / 1000; }"
    "function pt(m, i) { return r(m[i].x) + ' ' + r(m[i].y) + ' ' + r(m[i].z); }"
    "function pts(m) { var s = ''; for (var i = 0; i < m.length; i++)"
    " s += (i ? '|' : '') + pt(m, i); return s; }";

// Four points along x, and one segment translation per axis.
const char* const kSetup =
    "var p = new MFVec3f(new SFVec3f(1, 0, 0), new SFVec3f(2, 0, 0), new SFVec3f(3, 0, 0),"
    " new SFVec3f(4, 0, 0), new SFVec3f(5, 0, 0), new SFVec3f(6, 0, 0));"
    " var t = new MFVec3f(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0), new SFVec3f(0, 0, 1));"
    " var m = new MFVec3f(); var o = new MFVec3f(new SFVec3f(0, 0, 0));";

}  // namespace

TEST(VsMFVec3fMethods, SegmentTransforms)
{
    const std::string cases[][2] = {
        // An empty target takes the points first; the identity leaves them.
        {"m.setByVertexTransform(p, new MFInt32(0, 0, 6)) + ' ' + pts(m)",
         "undefined 1 0 0|2 0 0|3 0 0|4 0 0|5 0 0|6 0 0"},
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 2, 1, 2, 4), t), pts(m))",
         "2 0 0|3 0 0|4 1 0|5 1 0|5 0 0|6 0 0"},
        // A quarter turn about z around the centre (1, 0, 0): (2, 0, 0) goes to (1, 1, 0).
        {"(m.setByVertexTransform(p, new MFInt32(0, 1, 2), new MFVec3f(new SFVec3f()),"
         " new MFRotation(new SFRotation(0, 0, 1, Math.PI / 2)), null, null,"
         " new MFVec3f(new SFVec3f(1, 0, 0))), pt(m, 1))",
         "1 1 0"},
        // Centres without translations move the points by minus the centre and not back.
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 1), null, null, null, null, t),"
         " pt(m, 0))",
         "0 0 0"},
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 1), null, null, new MFVec3f(new SFVec3f(2,"
         " 3, 4))), pt(m, 0))",
         "2 0 0"},
        // A segment number past a list's end takes its element 0.
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 1, 0, 1, 2), new MFVec3f(new SFVec3f(0,"
         " 0, 5))), pt(m, 1))",
         "2 0 5"},
        // The points already written stay when a later triple is refused.
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 6)), m.setByVertexTransform(p,"
         " new MFInt32(0, 0, 1, 0, 1, 7), t), pt(m, 0))",
         "2 0 0"},
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 6)), m.setByVertexTransform(p,"
         " new MFInt32(0, 0, 1, 0, 1), t), pt(m, 0))",
         "2 0 0"},
        {"m.setByVertexTransform(p, new MFInt32()) + ' ' + m.length", "undefined 0"},
        // Nested: slot 1 sits under slot 0 of the same call.
        {"(m.setByVertexTransform(p, new MFInt32(0, 0, 1, 1, 1, 2), t), pt(m, 1))", "3 1 0"},
        // Weighted: the origin in two segments with half weight each; index 1 (the target's
        // length) ends the third segment's run.
        {"(o.setByVertexTransformWeighted(o, new MFInt32(0, 0, 1, 0, 1, 2, 0, 2, 3),"
         " new MFInt32(0, 0, 1), new MFFloat(0.5, 0.5, 1), new MFVec3f(new SFVec3f(2, 0, 0),"
         " new SFVec3f(0, 2, 0), new SFVec3f(9, 9, 9))), pts(o))",
         "1 1 0"},
        {"(m.setByVertexTransformWeighted(p, new MFInt32(0, 0, 1), new MFInt32(1),"
         " new MFFloat(2), t), pt(m, 0) + '|' + pt(m, 1) + '|' + pt(m, 2))",
         "0 0 0|6 0 0|0 0 0"},
        // Pops: segment 1 under segment 0, one level popped, segment 2 under segment 0 again.
        {"(m.setByVertexTransformPop(p, new MFInt32(0, 0, 2, 1, 2, 4, -1, 2, 4, 6), t), pts(m))",
         "2 0 0|3 0 0|4 1 0|5 1 0|6 0 1|7 0 1"},
        // A pop below the top level stops at it.
        {"(m.setByVertexTransformPop(p, new MFInt32(0, 0, 1, -5, 1, 1, 2), t), pts(m))",
         "2 0 0|2 1 0|3 0 0|4 0 0|5 0 0|6 0 0"},
        {"(m.setByVertexTransformPop(p, new MFInt32(0, 0, 6, 1, 0), t), pt(m, 1))", "3 0 0"},
        {"m.getBBox()", "0"},
        {"pts(p.getBBox())", "1 0 0|6 0 0"},
        {"p.getBBox(1)", "undefined"},
        {"p.getType()", "MFVec3f"},
    };
    for (const auto& c : cases) {
        VsTestProgram p(std::string(kPoints) + "function f() { " + kSetup + " return " + c[0] +
                        "; }");
        ASSERT_TRUE(p.ok()) << c[0] << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c[1]) << c[0] << "\n" << p.reporter.all();
    }
}

TEST(VsMFVec3fMethods, RefusalsAreReportedWithTheArgumentCount)
{
    const std::string cases[][2] = {
        {"m.setByVertexTransform(p)", "setByVertexTransform . (Num Args = 1)"},
        {"m.setByVertexTransform(p, new MFInt32(0, 0, 9), t)",
         "setByVertexTransform . (Num Args = 3)"},
        {"m.setByVertexTransform(p, new MFInt32(-1, 0, 1))", "(Num Args = 2)"},
        {"m.setByVertexTransform(p, new MFInt32(0, -1, 1))", "(Num Args = 2)"},
        {"m.setByVertexTransform(p, new MFInt32(1000000000, 0, 1))", "(Num Args = 2)"},
        {"m.setByVertexTransformWeighted(p, new MFInt32(0, 0, 1), new MFInt32(0, 1),"
         " new MFFloat(1))",
         "setByVertexTransformWeighted . (Num Args = 4)"},
        {"m.setByVertexTransformPop(p, new MFInt32(0, 0, 9))", "setByVertexTransformPop"},
        {"m.setByVertexTransformPop(t, new MFInt32(0, 0, 6))", "setByVertexTransformPop"},
        {"p.getBBox(1)", "getBBox . (Num Args = 1)"},
    };
    for (const auto& c : cases) {
        VsTestProgram p(std::string("function f() { ") + kSetup + " return " + c[0] + "; }");
        ASSERT_TRUE(p.ok()) << c[0] << p.reporter.all();
        EXPECT_TRUE(p.call("f").isUndefined()) << c[0];
        EXPECT_TRUE(p.reporter.said("MFVec3f:Bad Argument for function ")) << c[0];
        EXPECT_TRUE(p.reporter.said(c[1])) << c[0] << "\n" << p.reporter.all();
    }
    // A list of the wrong type is reported by its converter and treated as absent.
    VsTestProgram p(std::string(kPoints) + "function f() { " + kSetup +
                    " m.setByVertexTransform(p, new MFInt32(0, 0, 1), new MFFloat(1)); return "
                    "pt(m, 0); }");
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(VsTestProgram::text(p.call("f")), "1 0 0");
    EXPECT_TRUE(p.reporter.said("MFVec3f expected")) << p.reporter.all();
}
