/*
 * Tests how GOpenGLCalls fills its table of extension entry points, with no OpenGL context needed.
 * The fixture replaces the name lookup by one that answers with a dummy function, or with null for
 * the single name in g_missing. Tests ask for a group by name and then look at the slots, through
 * the named members or by number.
 */
#include "render/GOpenGLCalls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A lookup that finds every name except one.
const char* g_missing = nullptr;
void FakeEntry() { }
GLProcAddress LookupAllBut(const char* name)
{
    return g_missing && std::strcmp(name, g_missing) == 0 ? nullptr : &FakeEntry;
}
// Has an address different from FakeEntry, so a slot that was left alone can be told from one that
// was bound again.
void Sentinel() { }

class GOpenGLCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lookup is set before Clear, and the tests rely on Clear leaving it in place.
        // g_missing is global, so it is reset here to keep one test's choice from reaching the
        // next.
        calls.procLookup = &LookupAllBut;
        calls.Clear();
        g_missing = nullptr;
    }
    int Slot(const char* name)
    {
        for (int i = 0; i < GOpenGLCalls::ExtensionSlotCount(); ++i)
            if (std::strcmp(GOpenGLCalls::ExtensionSlotName(i), name) == 0)
                return i;
        return -1;
    }
    GOpenGLCalls calls;
};

TEST_F(GOpenGLCallsTest, OneSlotPerDistinctName)
{
    // Valid numbers run from 0 to 502, so 503 below is the first one past the end.
    EXPECT_EQ(GOpenGLCalls::ExtensionSlotCount(), 503);
    EXPECT_STREQ(GOpenGLCalls::ExtensionSlotName(0), "glBlendColor");
    EXPECT_EQ(GOpenGLCalls::ExtensionSlotName(503), nullptr);
    EXPECT_EQ(GOpenGLCalls::ExtensionSlotName(-1), nullptr);
}

TEST_F(GOpenGLCallsTest, UnknownNamesBindNothing)
{
    EXPECT_EQ(calls.glh_init_extension(nullptr), 0);
    EXPECT_EQ(calls.glh_init_extension("GL_ARB_unknown_thing"), 0);
    // This name is one letter too long and the next one letter too short: names must match in
    // full, not by prefix.
    EXPECT_EQ(calls.glh_init_extension("GL_ARB_multitexturex"), 0);
    EXPECT_EQ(calls.glh_init_extension("GL_ARB_multitextur"), 0);
    EXPECT_EQ(calls.glh_init_extension("GL_EXT_Cg_shader"), 0);
    EXPECT_EQ(calls.glActiveTextureARB, nullptr);
}

TEST_F(GOpenGLCallsTest, GroupWithoutEntryPointsTouchesNoSlot)
{
    // A known group with nothing to load counts as success.
    EXPECT_EQ(calls.glh_init_extension("GL_ARB_texture_cube_map"), 1);
    for (int i = 0; i < GOpenGLCalls::ExtensionSlotCount(); ++i)
        ASSERT_EQ(calls.ExtensionSlot(i), nullptr) << GOpenGLCalls::ExtensionSlotName(i);
}

TEST_F(GOpenGLCallsTest, VersionGroupsAreCumulative)
{
    EXPECT_EQ(calls.glh_init_extension("GL_VERSION_1_5"), 1);
    EXPECT_NE(calls.glBlendColor, nullptr);      // from 1.2
    EXPECT_NE(calls.glSampleCoverage, nullptr);  // from 1.3
    EXPECT_NE(calls.glWindowPos3sv, nullptr);    // from 1.4
    EXPECT_NE(calls.glGetBufferPointerv, nullptr);
    EXPECT_EQ(calls.glActiveTextureARB, nullptr);  // another group
}

TEST_F(GOpenGLCallsTest, MissingEntryPointStopsTheGroupThere)
{
    // GL_NV_fence: glGenFencesNV, glDeleteFencesNV, glSetFenceNV, glTestFenceNV, ...
    calls.glTestFenceNV = reinterpret_cast<PFNGLTESTFENCENVPROC>(&Sentinel);
    g_missing = "glSetFenceNV";
    // A failure does not undo what was done: the two slots before the missing name stay bound, its
    // own slot is null, and later slots keep their old contents, here Sentinel.
    EXPECT_EQ(calls.glh_init_extension("GL_NV_fence"), 0);
    EXPECT_NE(calls.glGenFencesNV, nullptr);
    EXPECT_NE(calls.glDeleteFencesNV, nullptr);
    EXPECT_EQ(calls.glSetFenceNV, nullptr);
    EXPECT_EQ(reinterpret_cast<GLProcAddress>(calls.glTestFenceNV), &Sentinel);
    EXPECT_EQ(calls.glFinishFenceNV, nullptr);
}

TEST_F(GOpenGLCallsTest, SlotAccessIsBounded)
{
    int slot = Slot("glActiveTextureARB");
    ASSERT_GE(slot, 0);
    calls.SetExtensionSlot(slot, &FakeEntry);
    EXPECT_EQ(reinterpret_cast<GLProcAddress>(calls.glActiveTextureARB), &FakeEntry);
    // Writes outside the table are ignored, and reads there give null.
    calls.SetExtensionSlot(9999, &FakeEntry);
    calls.SetExtensionSlot(-5, &FakeEntry);
    EXPECT_EQ(calls.ExtensionSlot(9999), nullptr);
}

}  // namespace
