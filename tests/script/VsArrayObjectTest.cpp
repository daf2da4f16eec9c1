// The script Array: elements of any kind, growth by writing and by length, shared element
// objects, and copying one Array into another.

#include <gtest/gtest.h>

#include "script/VsTestProgram.h"
#include "script/values/VsField.h"

TEST(VsArrayObject, ElementsAndLength)
{
    // Each case gets a fresh set of the variables declared below: one case leaves n at length 4,
    // yet later ones find 3 again. A single number passed to the constructor is an element, not a
    // size, so new Array(3) has length 1. A refused length such as 'x' or 1e30, and a write at
    // index 20000000, leave the length of n at 3.
    const VsTextCase cases[] = {
        {"new Array().length", "0"},
        {"new Array(3).length + ' ' + new Array(3)[0]", "1 3"},
        {"m.length + ' ' + m[0] + ' ' + m[1] + ' ' + m[2]", "3 1 x undefined"},
        {"m.getType()", "Array"},
        // Writing past the end grows the list with undefined elements.
        {"(e[4] = 'four', e.length + ' ' + e[0] + ' ' + e[3] + ' ' + e[4])",
         "5 undefined undefined four"},
        {"(n.length = 2, n.length + ' ' + n[0] + ' ' + n[1])", "2 1 2"},
        {"(n.length = 2, n.length = 4, n[1] + ' ' + n[2] + ' ' + n[3])", "2 undefined undefined"},
        {"n[3]", "undefined"},
        // Objects are shared with the list; numbers and texts are copied.
        {"(a[0] = b, c = a[0], c[1] = 5, b[1])", "5"},
        {"(a[0] = v, v.x = 9, c = a[0], c.x)", "9"},
        {"(a[0] = 7, x = a[0], x = 8, a[0])", "7"},
        {"(a[0] = new SFVec3f(1, 2, 3), a[0])", "1 2 3"},
        {"(a[0] = a.length, a[0])", "0"},
        {"(n.length = 'x', n.length)", "3"},
        {"(n.length = 1e30, n.length)", "3"},
        {"(n[20000000] = 1, n.length)", "3"},
        {"(n.length = 0, n.length)", "0"},
    };
    vsExpectTexts(
        "var m = new Array(1, 'x', null); var e = new Array(); var n = new Array(1, 2, 3);"
        " var a = new Array(); var b = new Array(); var c = 0; var d = 0; var x = 0;"
        " var v = new SFVec3f();",
        cases);
}

TEST(VsArrayObject, RefusedAccessIsReported)
{
    // f reads one past the last index, 2. g and h chain two subscripts, which is refused for
    // reading and writing alike, although the cases above reach an inner Array by first putting it
    // in a variable.
    VsTestProgram p("function f() { var a = new Array(1, 2, 3); var r = a[3]; return r; }"
                    "function g() { var a = new Array(new Array(1, 2)); return a[0][1]; }"
                    "function h() { var a = new Array(new Array(1, 2)); a[0][1] = 5; }");
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(p.call("f").isUndefined());
    EXPECT_TRUE(p.reporter.said("script error:Bad index 3 in")) << p.reporter.all();
    EXPECT_TRUE(p.call("g").isUndefined());
    EXPECT_TRUE(p.reporter.said("script error: Unimplemented array in")) << p.reporter.all();
    p.call("h");
    EXPECT_TRUE(p.reporter.said("script error: Unimplemented property array assign in"))
        << p.reporter.all();
}

TEST(VsArrayObject, AssigningAWholeArrayCopiesTheListAndSharesItsObjects)
{
    VsTestReporter reporter;
    GReporter* previous = GReporter::current;
    // The reporter is a local, so the global pointer must be put back before the test ends. The
    // checks below are all EXPECT; an ASSERT would return early and skip that step.
    GReporter::current = &reporter;
    VsContext ctx {nullptr, nullptr, nullptr, 0};
    VsRef<VsField> a(VsField::create(SnScriptArrayClass, VsField::ReadWrite, nullptr, 0));
    VsRef<VsField> b(VsField::create(SnScriptArrayClass, VsField::ReadWrite, nullptr, 0));
    VsRef<VsField> shared(VsField::create(SnScriptArrayClass, VsField::ReadWrite, nullptr, 0));
    a->assign(VsValue(1.0), 0, &ctx);
    a->assign(VsValue(shared.get()), 1, &ctx);
    // Without an index, assign replaces the whole list. b now holds 1 and shared, so the later
    // write of 2 into a[0] must not show in b[0].
    b->assign(VsValue(a.get()), &ctx);
    a->assign(VsValue(2.0), 0, &ctx);
    VsValue first, second;
    b->evaluate(first, 0, &ctx);
    b->evaluate(second, 1, &ctx);
    EXPECT_EQ(first.getNumber(), 1);
    // Comparing pointers shows that the inner object itself was passed on, not a copy.
    EXPECT_EQ(second.getFieldObject(), shared.get());
    EXPECT_EQ(b->getLength(&ctx), 2);
    // Onto itself: nothing is lost.
    a->assign(VsValue(a.get()), &ctx);
    EXPECT_EQ(a->getLength(&ctx), 2);
    // A text cannot be read into script values: the Array keeps none of it.
    VsValue text;
    text.setOwnedText("[1 2]");
    a->assign(text, &ctx);
    // The loop accepts an emptied list as well as one filled with undefined elements, so the
    // resulting length is left open.
    for (int i = 0; i < a->getLength(&ctx); i++) {
        VsValue v;
        a->evaluate(v, i, &ctx);
        EXPECT_TRUE(v.isUndefined());
    }
    GReporter::current = previous;
}
