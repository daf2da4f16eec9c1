#pragma once
// GRenderStateScope: the render walk's save and restore of render-state values. A part of the
// walk that changes switches for what it draws notes them as it found them and gets them back
// on every way out; GSavedRenderState holds such notes across calls (a render method's Begin and
// End, a frame's start and end). A value is compared with what the render state holds and sent
// through the state's own setter only when it differs, so a state left as it was costs no call.

#include <cstdint>
#include <initializer_list>

class GRenderState;

// The values a scope keeps, each a stored value of GRenderState with the setter that sends it.
enum GRenderValue : uint8_t {
    GRV_ZWRITE,       // depthWrite, SetZWrite
    GRV_ZENABLE,      // depthTest, SetZBuffer
    GRV_ZFUNC,        // depthFunc, SetDepthFunc
    GRV_ZBIAS,        // zBias, SetZBias
    GRV_BLEND,        // blend, SetBlend
    GRV_BLENDFUNC,    // srcBlend and destBlend, SetBlendFunc
    GRV_BLENDOP,      // blendOp, SetBlendOp
    GRV_ALPHATEST,    // alphaTest, SetAlphaTest
    GRV_GLOBALALPHA,  // globalAlpha, SetGlobalAlpha
    GRV_FOG,          // fogOn, SetFogEnable
    GRV_LIGHTING,     // lighting, SetLighting
    GRV_MAXLIGHT,     // maxLightIndex, SetMaxLight
    GRV_SHADEMODE,    // shadeMode, SetLightModel
    GRV_FILLMODE,     // fillMode, SetFillMode
    GRV_BUFFERMODE,   // bufferMode, SetBufferMode
    GRV_COUNT
};

// Stores one value (a switch, mode, number or, for GRV_BLENDFUNC, the source and destination
// factors) and sends it only when it differs from what the state holds. Every value the state
// keeps fits a double exactly.
void SetRenderValue(GRenderState& rs, GRenderValue value, double to, double second = 0);

// Values noted from a render state, given back on request.
class GSavedRenderState {
public:
    // Notes the values as rs holds them now; a value already noted keeps its first note.
    void Save(const GRenderState& rs, std::initializer_list<GRenderValue> values);
    // Notes value, then sets it as SetRenderValue does.
    void Set(GRenderState& rs, GRenderValue value, double to, double second = 0);
    // Gives every noted value back to rs; the notes stay.
    void Restore(GRenderState& rs) const;
    void Forget() { noted = 0; }

private:
    uint32_t noted = 0;  // one bit per GRenderValue
    double saved[GRV_COUNT][2] = {};
};

// The notes of one scope of the walk: given back when it ends. Without a render state every
// call does nothing.
class GRenderStateScope {
public:
    explicit GRenderStateScope(GRenderState* rs, std::initializer_list<GRenderValue> values = {});
    ~GRenderStateScope() { Restore(); }
    GRenderStateScope(const GRenderStateScope&) = delete;
    GRenderStateScope& operator=(const GRenderStateScope&) = delete;

    void Save(std::initializer_list<GRenderValue> values);
    void Set(GRenderValue value, double to, double second = 0);
    // Gives the noted values back now and forgets them.
    void Restore();

private:
    GRenderState* rs;
    GSavedRenderState saved;
};
