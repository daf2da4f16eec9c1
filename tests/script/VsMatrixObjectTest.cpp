// The SFMatrix script object: construction, elements, transforms and products.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"

namespace {

// The sixteen elements of a matrix as one text, row by row, and a vector's components, both
// rounded to three decimals.
const char* const kElements =
    "function els(m) { var s = ''; for (var i = 0; i < 16; i++)"
    " s += (i ? ' ' : '') + Math.round(m[i] * 1000) / 1000; return s; }"
    "function vec(v) { return Math.round(v.x * 1000) / 1000 + ' ' +"
    " Math.round(v.y * 1000) / 1000 + ' ' + Math.round(v.z * 1000) / 1000; }";

std::string elementsOf(const char* expression)
{
    return std::string("els(") + expression + ")";
}

}  // namespace

TEST(VsMatrixObject, ConstructionAndElements)
{
    const std::string rows = elementsOf("new SFMatrix(new SFVec3f(1, 2, 3), new SFVec3f(4, 5, 6),"
                                        " new SFVec3f(7, 8, 9), new SFVec3f(10, 11, 12))");
    const std::string rowsAndCorner =
        elementsOf("new SFMatrix(new SFVec3f(1, 0, 0), new SFVec3f(0, 1, 0),"
                   " new SFVec3f(0, 0, 1), new SFVec3f(5, 6, 7), 2, 99)");
    const std::string cases[][2] = {
        {elementsOf("new SFMatrix()"), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {elementsOf("new VrmlMatrix"), "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {elementsOf("new SFMatrix(1, 2, 3)"), "1 2 3 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {elementsOf("new SFMatrix(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)"),
         "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"},
        {elementsOf("new SFMatrix(7)"), "7 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {elementsOf("new SFMatrix('2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1')"),
         "2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1"},
        {elementsOf("new SFMatrix(new SFMatrix(5, 6))"), "5 6 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        // Rows from vectors keep elements 3, 7 and 11; the fifth number is element 15 and a
        // sixth argument is never read.
        {rows, "1 2 3 0 4 5 6 0 7 8 9 0 10 11 12 1"},
        {rowsAndCorner, "1 0 0 0 0 1 0 0 0 0 1 0 5 6 7 2"},
        // A row that is not a vector is left as it was.
        {elementsOf("new SFMatrix(new SFVec3f(2, 2, 2), 5)"), "2 2 2 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"m[16] + ' ' + m[-1] + ' ' + m[15]", "undefined undefined 1"},
        {"m.length", "undefined"},
        {"(m[5] = 3) + ' ' + m[5]", "3 3"},
        {"(m[16] = 3) + ' ' + (m[0] = 'x') + ' ' + m[0]", "undefined undefined 1"},
        {"m.getType()", "SFMatrix"},
        {"new SFMatrix() == new SFMatrix()", "1"},
        {"new SFMatrix() == new SFMatrix(2)", "0"},
    };
    for (const auto& c : cases) {
        VsTestProgram p(std::string(kElements) + "function f() { var m = new SFMatrix(); return " +
                        c[0] + "; }");
        ASSERT_TRUE(p.ok()) << c[0] << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c[1]) << c[0];
    }
}

TEST(VsMatrixObject, RefusedWritesReportOnlyWithTheEcho)
{
    VsTestProgram p("function f() { var m = new SFMatrix(); m[20] = 1;"
                    " var n = new SFMatrix(new SFVec3f(1, 1, 1), 'row'); m.x = 1; }");
    ASSERT_TRUE(p.ok());
    p.call("f");
    EXPECT_FALSE(p.reporter.said("Bad assignment")) << p.reporter.all();
    EXPECT_TRUE(p.reporter.said("Unimplemented property assign x")) << p.reporter.all();
    p.reporter.verbose = true;
    p.call("f");
    EXPECT_TRUE(p.reporter.said("VsSFMatrix:Bad assignment in")) << p.reporter.all();
    EXPECT_TRUE(p.reporter.said("VsSFMatrix::Bad assignment in")) << p.reporter.all();
}

TEST(VsMatrixObject, Methods)
{
    const std::string cases[][2] = {
        {elementsOf("t"), "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1"},
        {"t.multVecMatrix(new SFVec3f(0, 0, 0))", "1 2 3"},
        {"t.multMatrixVec(new SFVec3f(0, 0, 0))", "0 0 0"},
        {"t.multVecMatrix()", "1 2 3"},
        {elementsOf("t.inverse()"), "1 0 0 0 0 1 0 0 0 0 1 0 -1 -2 -3 1"},
        {elementsOf("t.transpose()"), "1 0 0 1 0 1 0 2 0 0 1 3 0 0 0 1"},
        {elementsOf("t.multLeft()"), "1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1"},
        {elementsOf("t.multRight(t)"), "1 0 0 0 0 1 0 0 0 0 1 0 2 4 6 1"},
        // multLeft(t) is t then s: the translation is scaled; multRight(t) translates after scaling.
        {elementsOf("s.multLeft(t)"), "2 0 0 0 0 2 0 0 0 0 2 0 2 4 6 1"},
        {elementsOf("s.multRight(t)"), "2 0 0 0 0 2 0 0 0 0 2 0 1 2 3 1"},
        // The rotation about the centre (1, 0, 0) turns (2, 0, 0) to (1, 1, 0).
        {"r.setTransform(null, new SFRotation(0, 0, 1, Math.PI / 2), null, null,"
         " new SFVec3f(1, 0, 0)) + ' ' + vec(r.multVecMatrix(new SFVec3f(2, 0, 0)))",
         "undefined 1 1 0"},
        // The scale is taken in its orientation: a turn of the x scale by 90 degrees scales y.
        {"r.setTransform(null, null, new SFVec3f(2, 1, 1), new SFRotation(0, 0, 1, Math.PI / 2))"
         " + ' ' + vec(r.multVecMatrix(new SFVec3f(1, 1, 0)))",
         "undefined 1 2 0"},
        // The default view looks along -z: eye + (0, 0, -1) becomes (0, 0, 1).
        {"v.setView(new SFVec3f(1, 2, 3)) + ' ' + v.multVecMatrix(new SFVec3f(1, 2, 2))",
         "undefined 0 0 1"},
        {"v.setView(new SFVec3f(0, 0, 0), new SFRotation(0, 1, 0, Math.PI / 2)) + ' ' +"
         " vec(v.multVecMatrix(new SFVec3f(-1, 0, 0)))",
         "undefined 0 0 1"},
        {"t.getTransform(a, b, c) + ' ' + a + ' ' + b + ' ' + c", "undefined 1 2 3 0 0 1 0 1 1 1"},
        {"s.getTransform(a) + ' ' + a + ' ' + b", "undefined 0 0 0 0"},
        // A written element makes the matrix general: the inverse takes the full path.
        {"w[0] = 1; els(w.inverse())", "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"w[0] = 4; els(w.inverse())", "0.25 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"},
        {"t.multLeft(new SFVec3f(1, 1, 1)) == t", "1"},
        {"t.unknown()", "undefined"},
    };
    for (const auto& c : cases) {
        // Bare statements before the last ';' run ahead of the returned expression.
        const std::string& e = c[0];
        const size_t split = e.rfind(';');
        const std::string before = split == std::string::npos ? "" : e.substr(0, split + 1);
        const std::string expression = split == std::string::npos ? e : e.substr(split + 1);
        VsTestProgram p(
            std::string(kElements) +
            "function f() { var t = new SFMatrix(); t.setTransform(new SFVec3f(1, 2, 3));"
            " var s = new SFMatrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1);"
            " var r = new SFMatrix(); var v = new SFMatrix(); var w = new SFMatrix();"
            " var a = 0; var b = 0; var c = 0; " +
            before + " return " + expression + "; }");
        ASSERT_TRUE(p.ok()) << e << p.reporter.all();
        EXPECT_EQ(VsTestProgram::text(p.call("f")), c[1]) << e << "\n" << p.reporter.all();
    }
}
