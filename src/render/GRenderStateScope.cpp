/*
 * Moves render-state values in and out of GRenderState as pairs of doubles, so that one table can
 * keep switches, modes and numbers alike. Read and SetRenderValue are mirrored switches over
 * GRenderValue: one fetches a stored value, the other compares it with the wanted one and sends it
 * through the state's setter. GSavedRenderState builds on both, Save noting through Read and
 * Restore sending the notes back through SetRenderValue. GRenderStateScope passes its calls on to
 * such a set of notes when it has a render state.
 */
#include "render/GRenderStateScope.h"

#include "render/GRenderState.h"

namespace {

// The value as rs holds it (two numbers for the blend factors).
void Read(const GRenderState& rs, GRenderValue value, double out[2])
{
    // Matches the default `second` of SetRenderValue, so values of one number compare equal on the
    // second as well.
    out[1] = 0;
    switch (value) {
    case GRV_ZWRITE:
        out[0] = rs.depthWrite;
        break;
    case GRV_ZENABLE:
        out[0] = rs.depthTest;
        break;
    case GRV_ZFUNC:
        out[0] = rs.depthFunc;
        break;
    case GRV_ZBIAS:
        out[0] = rs.zBias;
        break;
    case GRV_BLEND:
        out[0] = rs.blend;
        break;
    case GRV_BLENDFUNC:
        out[0] = rs.srcBlend;
        out[1] = rs.destBlend;
        break;
    case GRV_BLENDOP:
        out[0] = rs.blendOp;
        break;
    case GRV_ALPHATEST:
        out[0] = rs.alphaTest;
        break;
    case GRV_GLOBALALPHA:
        out[0] = rs.globalAlpha;
        break;
    case GRV_FOG:
        out[0] = rs.fogOn;
        break;
    case GRV_LIGHTING:
        out[0] = rs.lighting;
        break;
    case GRV_MAXLIGHT:
        out[0] = rs.maxLightIndex;
        break;
    case GRV_SHADEMODE:
        out[0] = rs.shadeMode;
        break;
    case GRV_FILLMODE:
        out[0] = rs.fillMode;
        break;
    case GRV_BUFFERMODE:
        out[0] = rs.bufferMode;
        break;
    case GRV_COUNT:
        break;
    }
}

// Stores a switch and sends it.
void Switch(GRenderState& rs, bool& field, double to, int (GRenderState::*send)())
{
    // Stored first because the setter takes no argument: the new value reaches it only through the
    // state.
    field = to != 0;
    (rs.*send)();
}

}  // namespace

void SetRenderValue(GRenderState& rs, GRenderValue value, double to, double second)
{
    double now[2];
    Read(rs, value, now);
    // Equal blend factors are still sent while blendFactorsUnsent is set, since the stored pair
    // alone does not show that they went out.
    if (now[0] == to && now[1] == second && !(value == GRV_BLENDFUNC && rs.blendFactorsUnsent))
        return;
    switch (value) {
    case GRV_ZWRITE:
        Switch(rs, rs.depthWrite, to, &GRenderState::SetZWrite);
        break;
    case GRV_ZENABLE:
        Switch(rs, rs.depthTest, to, &GRenderState::SetZBuffer);
        break;
    case GRV_ZFUNC:
        rs.SetDepthFunc(GCMPFUNC(to));
        break;
    case GRV_ZBIAS:
        rs.zBias = int32_t(to);
        rs.SetZBias();
        break;
    case GRV_BLEND:
        Switch(rs, rs.blend, to, &GRenderState::SetBlend);
        break;
    case GRV_BLENDFUNC:
        rs.SetBlendFunc(GBLEND(to), GBLEND(second));
        break;
    case GRV_BLENDOP:
        rs.SetBlendOp(GBLENDOP(to));
        break;
    case GRV_ALPHATEST:
        Switch(rs, rs.alphaTest, to, &GRenderState::SetAlphaTest);
        break;
    case GRV_GLOBALALPHA:
        rs.SetGlobalAlpha(float(to));
        break;
    case GRV_FOG:
        Switch(rs, rs.fogOn, to, &GRenderState::SetFogEnable);
        break;
    case GRV_LIGHTING:
        Switch(rs, rs.lighting, to, &GRenderState::SetLighting);
        break;
    case GRV_MAXLIGHT:
        rs.SetMaxLight(int(to));
        break;
    case GRV_SHADEMODE:
        rs.shadeMode = GShadeMode(to);
        rs.SetLightModel();
        break;
    case GRV_FILLMODE:
        rs.fillMode = GFillMode(to);
        rs.SetFillMode();
        break;
    case GRV_BUFFERMODE:
        rs.SetBufferMode(int(to));
        break;
    case GRV_COUNT:
        break;
    }
}

void GSavedRenderState::Save(const GRenderState& rs, std::initializer_list<GRenderValue> values)
{
    for (GRenderValue value : values) {
        // GRV_ZWRITE has bit 0 and GRV_ZFUNC bit 2 (mask 4); the 15 values fit the 32 bits of
        // `noted`.
        const uint32_t bit = 1u << value;
        if (value >= GRV_COUNT || (noted & bit))
            continue;
        Read(rs, value, saved[value]);
        noted |= bit;
    }
}

void GSavedRenderState::Set(GRenderState& rs, GRenderValue value, double to, double second)
{
    // Must come before the change. When blend is off and is set on twice, the first call notes
    // off, the second finds the bit taken, and Restore gives back off.
    Save(rs, {value});
    SetRenderValue(rs, value, to, second);
}

void GSavedRenderState::Restore(GRenderState& rs) const
{
    // Values go back in enum order, whatever the order in which they were noted.
    for (int value = 0; value < GRV_COUNT; ++value)
        if (noted & (1u << value))
            SetRenderValue(rs, GRenderValue(value), saved[value][0], saved[value][1]);
}

GRenderStateScope::GRenderStateScope(GRenderState* state,
                                     std::initializer_list<GRenderValue> values)
    : rs(state)
{
    Save(values);
}

void GRenderStateScope::Save(std::initializer_list<GRenderValue> values)
{
    if (rs)
        saved.Save(*rs, values);
}

void GRenderStateScope::Set(GRenderValue value, double to, double second)
{
    if (rs)
        saved.Set(*rs, value, to, second);
}

void GRenderStateScope::Restore()
{
    if (!rs)
        return;
    saved.Restore(*rs);
    // With the notes gone, the destructor's Restore sends nothing more, and a later Save or Set
    // notes the values afresh.
    saved.Forget();
}
