// The render walk's save and restore of render-state values: each value goes through its own
// setter, only a change is sent, and every way out of a scope gives the values back.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "RecordingRenderState.h"
#include "render/GRenderStateScope.h"

namespace {

// Records the name of every setter that sends a value.
class SendingState : public RecordingRenderState {
public:
    // Setter names in call order, repeats included, so a test can check both which values were
    // sent and how often.
    std::vector<std::string> sent;

    // A setter without an argument takes its value from a public field that the caller writes
    // first, as the tests do with rs.lighting, so this override only notes the call.
    int SetZWrite() override { return Note("SetZWrite"); }
    int SetZBuffer() override { return Note("SetZBuffer"); }
    // A setter with an argument has to store it here as well. Without the store the read after a
    // Set would still give the old value, and the scope would have no change to give back.
    int SetDepthFunc(GCMPFUNC f) override
    {
        depthFunc = f;
        return Note("SetDepthFunc");
    }
    int SetZBias() override { return Note("SetZBias"); }
    int SetBlend() override { return Note("SetBlend"); }
    int SetBlendFunc(GBLEND s, GBLEND d) override
    {
        srcBlend = s;
        destBlend = d;
        return Note("SetBlendFunc");
    }
    int SetBlendOp(GBLENDOP op) override
    {
        blendOp = op;
        return Note("SetBlendOp");
    }
    int SetAlphaTest() override { return Note("SetAlphaTest"); }
    int SetGlobalAlpha(float a) override
    {
        // The qualified call stores the value through GRenderState itself, past any override in
        // RecordingRenderState. Its own result is dropped in favour of the 1 that Note answers.
        GRenderState::SetGlobalAlpha(a);
        return Note("SetGlobalAlpha");
    }
    int SetFogEnable() override { return Note("SetFogEnable"); }
    int SetLighting() override { return Note("SetLighting"); }
    int SetMaxLight(int n) override
    {
        maxLightIndex = n;
        return Note("SetMaxLight");
    }
    int SetLightModel() override { return Note("SetLightModel"); }
    int SetFillMode() override { return Note("SetFillMode"); }
    int SetBufferMode(int mode) override
    {
        bufferMode = mode;
        return Note("SetBufferMode");
    }

private:
    int Note(const char* name)
    {
        sent.push_back(name);
        return 1;
    }
};

// One row per render-state value. The field second matters only for the blend function, which
// takes two factors; the other rows pass 0. The readers are lambdas without captures, so they
// convert to the plain function pointer read.
struct ValueCase {
    GRenderValue value;
    double to, second;
    const char* setter;
    double (*read)(const GRenderState&);
};

// Each target has to differ from what a new state holds, or the scope would send nothing and the
// row would fail; depthWrite starts true, so GRV_ZWRITE goes to 0. The blend function row folds
// both factors into one number, source times 100 plus destination, so that a change of either one
// shows.
const ValueCase kValues[] = {
    {GRV_ZWRITE, 0, 0, "SetZWrite", [](const GRenderState& s) { return double(s.depthWrite); }},
    {GRV_ZENABLE, 1, 0, "SetZBuffer", [](const GRenderState& s) { return double(s.depthTest); }},
    {GRV_ZFUNC, GCMP_LESSEQUAL, 0, "SetDepthFunc",
     [](const GRenderState& s) { return double(s.depthFunc); }},
    {GRV_ZBIAS, 1, 0, "SetZBias", [](const GRenderState& s) { return double(s.zBias); }},
    {GRV_BLEND, 1, 0, "SetBlend", [](const GRenderState& s) { return double(s.blend); }},
    {GRV_BLENDFUNC, GBLEND_SRCALPHA, GBLEND_ONE, "SetBlendFunc",
     [](const GRenderState& s) { return double(s.srcBlend) * 100 + s.destBlend; }},
    {GRV_BLENDOP, GBLENDOP_MAX, 0, "SetBlendOp",
     [](const GRenderState& s) { return double(s.blendOp); }},
    {GRV_ALPHATEST, 1, 0, "SetAlphaTest",
     [](const GRenderState& s) { return double(s.alphaTest); }},
    {GRV_GLOBALALPHA, 0.25, 0, "SetGlobalAlpha",
     [](const GRenderState& s) { return double(s.globalAlpha); }},
    {GRV_FOG, 1, 0, "SetFogEnable", [](const GRenderState& s) { return double(s.fogOn); }},
    {GRV_LIGHTING, 1, 0, "SetLighting", [](const GRenderState& s) { return double(s.lighting); }},
    {GRV_MAXLIGHT, 3, 0, "SetMaxLight",
     [](const GRenderState& s) { return double(s.maxLightIndex); }},
    {GRV_SHADEMODE, GSHADE_FLAT, 0, "SetLightModel",
     [](const GRenderState& s) { return double(s.shadeMode); }},
    {GRV_FILLMODE, GFILL_WIREFRAME, 0, "SetFillMode",
     [](const GRenderState& s) { return double(s.fillMode); }},
    {GRV_BUFFERMODE, 1, 0, "SetBufferMode",
     [](const GRenderState& s) { return double(s.bufferMode); }},
};

TEST(GRenderStateScope, EveryValueGoesThroughItsOwnSetterAndComesBack)
{
    // A value added to the enumeration without a row here stops the build instead of going
    // untested.
    static_assert(std::size(kValues) == GRV_COUNT, "a case for every value");
    for (const ValueCase& c : kValues) {
        SCOPED_TRACE(c.setter);
        // A new state for each row keeps sent down to this row's calls and makes before the value
        // at construction.
        SendingState rs;
        const double before = c.read(rs);
        {
            // The inner block ends the scope's life, so its destructor has given the value back
            // before the checks that follow the block.
            GRenderStateScope scope(&rs);
            scope.Set(c.value, c.to, c.second);
            EXPECT_NE(c.read(rs), before);
            EXPECT_EQ(rs.sent, std::vector<std::string>({c.setter}));
            // Set again: the first note holds and nothing equal is sent twice.
            scope.Set(c.value, c.to, c.second);
            EXPECT_EQ(rs.sent.size(), 1u);
        }
        EXPECT_EQ(c.read(rs), before);
        // The second entry is the destructor's restore, which has to use the same setter as the
        // change: the fog row ends with SetFogEnable twice.
        EXPECT_EQ(rs.sent, std::vector<std::string>({c.setter, c.setter}));
    }
}

TEST(GRenderStateScope, SendsOnlyWhatChanged)
{
    SendingState rs;
    rs.depthWrite = true;
    {
        // Values listed in the constructor are noted without being sent. Blend and fog never
        // change in this block, so the destructor has nothing to send for them.
        GRenderStateScope scope(&rs, {GRV_BLEND, GRV_FOG});
        scope.Set(GRV_ZWRITE, true);  // already so
        // A change the scope noted but that the walk undid itself is not sent again.
        scope.Set(GRV_LIGHTING, true);
        // This goes past the scope: the field is written and the setter called directly. When the
        // scope ends, lighting already equals the noted false.
        rs.lighting = false;
        rs.SetLighting();
    }
    // One entry comes from scope.Set and one from the direct call. A third would mean that the
    // restore sent a value that had not changed.
    EXPECT_EQ(rs.sent, std::vector<std::string>({"SetLighting", "SetLighting"}));
}

TEST(GRenderStateScope, NestedScopesGiveBackInTurnAndRestoreForgets)
{
    SendingState rs;
    {
        GRenderStateScope outer(&rs);
        outer.Set(GRV_ZWRITE, false);
        {
            // The inner scope notes depthWrite as the outer one left it, false, and so gives back
            // false and not the initial true. Only the outer scope knows the true.
            GRenderStateScope inner(&rs);
            inner.Set(GRV_ZWRITE, true);
            inner.Set(GRV_BLEND, true);
        }
        EXPECT_FALSE(rs.depthWrite);
        EXPECT_FALSE(rs.blend);
        // Given back early: what the walk changes afterwards stays.
        outer.Restore();
        EXPECT_TRUE(rs.depthWrite);
        rs.depthWrite = false;
    }
    // The outer destructor has run by now. Had Restore kept its notes, the destructor would have
    // put true back.
    EXPECT_FALSE(rs.depthWrite);

    // With a null state the constructor, Set, Restore and the destructor must all do nothing.
    // There is no expectation to check; the test passes by getting through these calls.
    GRenderStateScope none(nullptr, {GRV_ZWRITE});
    none.Set(GRV_BLEND, true);
    none.Restore();
}

TEST(GRenderStateScope, SavedValuesSpanCallsAndAreGivenBackOnRequest)
{
    SendingState rs;
    // Unlike a scope, this object is handed the state at each call and restores only when asked,
    // so the notes can outlive the block that took them.
    GSavedRenderState saved;
    saved.Save(rs, {GRV_BLEND, GRV_BLENDFUNC});
    // One value is changed by writing the field and the other through its setter; Restore has to
    // undo both.
    rs.blend = true;
    rs.SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
    saved.Restore(rs);
    EXPECT_FALSE(rs.blend);
    EXPECT_EQ(rs.srcBlend, GBLEND_ONE);
    EXPECT_EQ(rs.destBlend, GBLEND_ZERO);

    // The notes stay until forgotten; a new note then takes the state as it is.
    rs.blend = true;
    // A second Restore without a new Save turns blend off again, where a scope's Restore would
    // have dropped its note.
    saved.Restore(rs);
    EXPECT_FALSE(rs.blend);
    rs.blend = true;
    saved.Forget();
    // This notes blend as true, so the Restore below turns false back into true. The old note of
    // false would fail the last check.
    saved.Save(rs, {GRV_BLEND});
    rs.blend = false;
    saved.Restore(rs);
    EXPECT_TRUE(rs.blend);
}

}  // namespace
