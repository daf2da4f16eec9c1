// The default indexed and member operations of script field objects: every class that gives an
// operation no meaning of its own reports it as unimplemented, once, and answers undefined.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "script/VsTestProgram.h"
#include "script/values/VsField.h"
#include "script/values/VsMField.h"

namespace {

// The messages are compared from their first character, and what follows the prefix is left open,
// so one prefix serves all the classes.
constexpr const char* kRead = "script error: Unimplemented array in ";
constexpr const char* kWrite = "script error: Unimplemented property array assign in ";
// The name foo in the member messages is the one expectDefaults passes; the two have to change
// together.
constexpr const char* kMember = "script error: Unimplemented property foo in ";
constexpr const char* kMemberWrite = "script error: Unimplemented property assign foo in ";

// Bits that select the steps of expectDefaults. The member write step carries both members and
// memberWrite, so members alone runs the read and the write.
enum Operations { indexed = 1, members = 2, memberWrite = 4 };

// Field objects are called here without a script program around them, so their messages are
// collected by making the fixture's reporter the current one.
class VsFieldDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous = GReporter::current;
        GReporter::current = &reporter;
    }
    // The reporter is a member of the fixture, so the global pointer must not keep pointing to it
    // once the test ends.
    void TearDown() override { GReporter::current = previous; }

    // Runs each operation the object keeps by default; each reports its message once and
    // answers undefined.
    void expectDefaults(VsField* object, int operations)
    {
        const GName foo("foo");
        const VsValue five(5.0);
        // The steps capture object and ctx by reference, which holds because they run before this
        // call returns.
        struct Step {
            int kind;
            const char* message;
            std::function<VsValue()> run;
        } const steps[] = {
            {indexed, kRead,
             [&] {
                 // Starting from 1 makes an evaluate that leaves its output untouched fail the
                 // check for undefined.
                 VsValue out(1.0);
                 object->evaluate(out, 1, &ctx);
                 return out;
             }},
            {indexed, kWrite, [&] { return object->assign(five, 1, &ctx); }},
            {members, kMember, [&] { return object->evaluateMember(foo, &ctx); }},
            {members | memberWrite, kMemberWrite,
             [&] { return object->assignMember(foo, five, &ctx); }},
        };
        for (const Step& s : steps) {
            if (!(s.kind & operations))
                continue;
            SCOPED_TRACE(s.message);
            // Messages of the step before would spoil the count of one.
            reporter.messages.clear();
            EXPECT_TRUE(s.run().isUndefined());
            // This has to be an assertion, since the next line reads the first message and must
            // not do so on an empty list.
            ASSERT_EQ(1u, reporter.messages.size()) << reporter.all();
            // A position of 0 means that the message begins with the prefix, not merely that it
            // contains it.
            EXPECT_EQ(0u, reporter.messages[0].find(s.message)) << reporter.all();
        }
    }

    VsTestReporter reporter;
    // The null first member means that no script function is running, so the default operations
    // have to work without one.
    VsContext ctx {nullptr, nullptr, nullptr, 0};

private:
    GReporter* previous = nullptr;
};

TEST_F(VsFieldDefaults, ClassesWithoutIndexingOrMembersReportEachOperation)
{
    // A bit is set where the class keeps the default. Strings, paths, matrices, vectors,
    // rotations, the MF classes and Array are not checked for indexing here, and SFNode is not
    // checked for members.
    const struct {
        SnFieldClass type;
        int operations;
    } cases[] = {
        {SnSFBoolClass, indexed | members},
        {SnSFInt32Class, indexed | members},
        {SnSFFloatClass, indexed | members},
        {SnSFDoubleClass, indexed | members},
        {SnSFTimeClass, indexed | members},
        {SnScriptDateClass, indexed | members},
        {SnSFNodeClass, indexed},
        {SnSFBlobClass, indexed | members},
        {SnSFStringClass, members},
        {SnSFPathClass, members},
        {SnSFMatrixClass, members},
        {SnSFVec3fClass, members},
        {SnSFRotationClass, members},
        {SnMFFloatClass, members},
        {SnMFNodeClass, members},
        {SnScriptArrayClass, members},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Each object is made empty, from no values, and held by a reference for the length of its
        // round.
        VsRef<VsField> object(VsField::create(c.type, VsField::ReadWrite, nullptr, 0));
        ASSERT_TRUE(object);
        expectDefaults(object.get(), c.operations);
    }
}

// An element reference keeps the defaults: a second index is refused for numbers and Arrays.
TEST_F(VsFieldDefaults, ElementReferencesRefuseASecondIndex)
{
    for (SnFieldClass type : {SnMFInt32Class, SnMFTimeClass, SnScriptArrayClass}) {
        SCOPED_TRACE(int(type));
        VsRef<VsField> list(VsField::create(type, VsField::ReadWrite, nullptr, 0));
        // Storing an element first gives the list length 1, so that the reference taken below
        // stands for an existing element.
        list->assign(VsValue(2.0), 0, &ctx);
        // Unlike evaluate, evaluateVar gives an object that stands for the element, and this
        // object is what gets the second index.
        VsRef<VsVar> element(static_cast<VsVar*>(list.get())->evaluateVar(0, &ctx));
        ASSERT_TRUE(element && element->isVsField());
        expectDefaults(static_cast<VsField*>(element.get()), indexed | members);
        // The refused write used index 1. Had it reached the list instead of the element, the
        // length would now be 2.
        EXPECT_EQ(1, list->getLength(&ctx));
    }
}

// The same through script text; the refused writes change nothing.
TEST(VsFieldDefaultsInScripts, RefusedAccessIsReportedAndChangesNothing)
{
    // Each script returns 1 only if the refused read gives undefined and the old value is still
    // there: after m[1][0] = 9, m[1] must still be 5. The Array row also shows that a[1][0] is
    // refused, while the inner array can be indexed once it is held in the variable e. A row names
    // one of the messages its script causes.
    const struct {
        const char* code;
        const char* message;
    } cases[] = {
        {"var b = new SFBool(true); b[0] = 0; if (b[0] == undefined && b) return 1; return 0;",
         kWrite},
        {"var i = new SFInt32(7); i.foo = 1; return i.foo == undefined && i == 7;", kMemberWrite},
        {"var d = new Date(0); return d[2] == undefined && d.foo == undefined;", kMember},
        {"var n = new SFNode('Group { }'); n[0] = null; return n[0] == undefined && n != null;",
         kRead},
        {"var a = new Array(1, new Array(1, 2)); a[1][1] = 9; var e = a[1];"
         " return a[1][0] == undefined && e[1] == 2;",
         kRead},
        {"var m = new MFInt32(4, 5); m[1][0] = 9; return m[0][0] == undefined && m[1] == 5;",
         kWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        VsTestProgram p(std::string("function f() { ") + c.code + " }");
        ASSERT_TRUE(p.ok()) << p.reporter.all();
        // The text is compared because a script's true prints as 1.
        EXPECT_EQ("1", VsTestProgram::text(p.call("f")));
        EXPECT_TRUE(p.reporter.said(c.message)) << p.reporter.all();
    }
}

}  // namespace
