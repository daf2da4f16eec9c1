// Render modes, numbered render operations and render flags of the OpenGL render state: each
// changes many stored values with one call and sends only what changed.

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "render/GglEnums.h"
#include "render/GglRenderState.h"

namespace {

// The item colours of render operations 69 to 74, in op order.
RGBAColor GRenderModeSettings::*const kItemColors[] = {
    &GRenderModeSettings::vertexColor, &GRenderModeSettings::normalColor,
    &GRenderModeSettings::edgeColor,   &GRenderModeSettings::silhouetteColor,
    &GRenderModeSettings::faceColor,   &GRenderModeSettings::boxColor};

// Touches only the given bits, so the other flags in the word keep their values; bit may combine
// several flags.
void SetBit(uint32_t& flags, uint32_t bit, bool on)
{
    flags = on ? (flags | bit) : (flags & ~bit);
}
// Clears DRAW alone. The item's LIT, SMOOTH, colour and texture bits survive, so they still hold
// when a later mode draws it again.
void ItemOff(RenderFlags& item)
{
    SetBit(item.flags, RenderFlags::DRAW, false);
}

// Stores a switch and sends it only when it changed.
void Toggle(GglRenderState& state, bool& field, bool value, int (GglRenderState::*send)())
{
    if (field == value)
        return;
    // The store has to come before the call: the send methods take no argument and read the new
    // value from the state, so field must be the one that send reads.
    field = value;
    (state.*send)();
}

}  // namespace

// ---- Render modes ----

int GglRenderState::SetRenderMode(GRenderMode mode)
{
    // Decides for points, wireframe and silhouettes whether they are lit; the surface modes below
    // fix their lighting themselves.
    const bool L = litLinesAndPoints;
    auto depth = [this](bool on) { Toggle(*this, depthTest, on, &GglRenderState::SetZBuffer); };
    auto light = [this](bool on) { Toggle(*this, lighting, on, &GglRenderState::SetLighting); };
    // SetLightModel takes no argument, so the new shade mode is stored first, as in Toggle.
    auto shade = [this](GShadeMode m) {
        if (shadeMode != m) {
            shadeMode = m;
            SetLightModel();
        }
    };
    auto environment = [this](GLint env) {
        if (texEnvMode != env) {
            texEnvMode = env;
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, env);
        }
    };
    // Smoothed edges fade out through alpha, so they need source-alpha blending. The width is
    // raised to at least 1.5 and stored: a width of 1 becomes 1.5 and stays so after the mode is
    // left, while a width of 3 is kept.
    auto wideAntialiasedLines = [this]() {
        Toggle(*this, blend, true, &GglRenderState::SetBlend);
        SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
        SetLineWidth(std::max(lineWidth, 1.5f));
    };
    // Wireframe and silhouette drawing of one line item: lit and smooth follow L.
    auto lineItem = [L](RenderFlags& item, bool draw) {
        SetBit(item.flags, RenderFlags::DRAW, draw);
        SetBit(item.flags, RenderFlags::LIT, L);
        // Local colours need smooth shading even without light, because flat shading would give a
        // whole segment the colour of one vertex.
        SetBit(item.flags, RenderFlags::SMOOTH, L || (item.flags & RenderFlags::LOCAL_COLORS));
        SetBit(item.flags, RenderFlags::OWN_COLOR, true);
    };
    constexpr uint32_t kDrawLitOwn = RenderFlags::DRAW | RenderFlags::LIT | RenderFlags::OWN_COLOR;

    // No case draws anything. Depth test, lighting, shading and blending are sent at once, while
    // the item flags are only stored and take effect when the matching Set...Attributes method
    // runs. Flags that a case does not name keep the value an earlier mode or operation gave them;
    // the flags of the normals are not changed by any mode.
    switch (mode) {
    case GRM_VERTICES:
        SetBit(faceFlags, RenderFlags::DRAW, false);
        ItemOff(edges), ItemOff(silhouettes), ItemOff(boxes);
        SetBit(vertices.flags, RenderFlags::DRAW, true);
        SetBit(vertices.flags, RenderFlags::LIT, L);
        depth(false);
        // Withdrawing the permission already switches lighting off, so the light call that follows
        // then finds nothing to change. Granting it does not switch lighting on, which is why that
        // call is still needed.
        SetLitMaterial(L);
        light(L);
        unlitDrawing = !L;
        if (pointAntialiasing)
            wideAntialiasedLines();
        break;
    case GRM_BOUNDINGBOXES:
        SetBit(faceFlags, RenderFlags::DRAW, false);
        ItemOff(edges), ItemOff(silhouettes), ItemOff(vertices);
        // OWN_COLOR keeps SetBBoxAttributes from sending boxColor, so the boxes are drawn in
        // whatever colour is current.
        boxes.flags |= RenderFlags::DRAW | RenderFlags::OWN_COLOR;
        depth(false);
        light(false);
        unlitDrawing = !L;
        break;
    // The two modes differ only in which line item is drawn. The other one loses its DRAW bit, and
    // both share the depth, light and shading rules below.
    case GRM_WIREFRAME:
    case GRM_SILHOUETTE: {
        bool wire = mode == GRM_WIREFRAME;
        SetBit(faceFlags, RenderFlags::DRAW, false);
        ItemOff(vertices), ItemOff(boxes);
        if (wire)
            lineItem(edges, true);
        else
            ItemOff(edges);
        lineItem(silhouettes, !wire);
        // Unlit lines are drawn without a depth test, so hidden ones show too; lit lines are
        // tested against the depth buffer.
        depth(L);
        light(L);
        // Picked after lineItem has run, so the SMOOTH bit read below is the one this mode has
        // just set.
        const RenderFlags& lines = wire ? edges : silhouettes;
        shade(lines.flags & RenderFlags::SMOOTH ? GSHADE_GOURAUD : GSHADE_FLAT);
        unlitDrawing = !L;
        if (lineAntialiasing)
            wideAntialiasedLines();
        break;
    }
    case GRM_SOLID:
    case GRM_HIDDENLINE:
    case GRM_NONLIGHTED:
        faceFlags |= RenderFlags::DRAW;
        SetBit(faceFlags, RenderFlags::LIT, false);
        // Solid faces keep their own colour, while hidden-line faces lose the bit and are painted
        // in faceColor by SetFaceAttributes. The non-lighted mode leaves the bit as it was.
        if (mode != GRM_NONLIGHTED)
            SetBit(faceFlags, RenderFlags::OWN_COLOR, mode == GRM_SOLID);
        if (mode == GRM_NONLIGHTED) {
            edges.flags &= ~kDrawLitOwn;
        } else {
            // Solid and hidden-line modes draw the edges over the faces. With OWN_COLOR cleared,
            // SetEdgeAttributes sends edgeColor for them.
            edges.flags |= RenderFlags::DRAW;
            edges.flags &= ~(RenderFlags::LIT | RenderFlags::OWN_COLOR);
        }
        silhouettes.flags &= ~kDrawLitOwn;
        ItemOff(vertices), ItemOff(boxes);
        depth(true);
        light(false);
        // With no lighting to modulate, the texture replaces the surface colour; the lit modes
        // below go back to GL_MODULATE so that light shows on the texture.
        environment(GL_DECAL);
        unlitDrawing = true;
        break;
    case GRM_FLAT:
    case GRM_GOURAUD:
        faceFlags |= RenderFlags::DRAW | RenderFlags::LIT;
        // The bit carries the choice on to SetRenderFlags, which selects flat or Gouraud shading
        // from it when SetFaceAttributes runs.
        SetBit(faceFlags, RenderFlags::SMOOTH, mode == GRM_GOURAUD);
        ItemOff(edges), ItemOff(silhouettes), ItemOff(vertices), ItemOff(boxes);
        if (mode == GRM_GOURAUD)
            shade(GSHADE_GOURAUD);
        depth(true);
        light(true);
        environment(GL_MODULATE);
        unlitDrawing = false;
        break;
    // Works on top of the mode set before: only global alpha and blending change, while the draw
    // flags, depth test and lighting stay as they are. The stored mode is replaced all the same.
    case GRM_TRANSPARENT:
        SetGlobalAlpha(0.5f);
        Toggle(*this, blend, true, &GglRenderState::SetBlend);
        SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
        break;
    default:
        break;  // a mode without settings is only stored
    }
    renderMode = mode;
    return 1;
}

// ---- Render flags ----

int GglRenderState::SetRenderFlags(RenderFlags& item)
{
    // An item that is not drawn sends nothing and returns 0, which also stops ItemAttributes from
    // changing the current colour.
    if (!(item.flags & RenderFlags::DRAW))
        return 0;
    // The item's LIT bit is only a request; SetLitMaterial(false) overrules it for all items.
    bool lit = (item.flags & RenderFlags::LIT) && litMaterialsAllowed;
    Toggle(*this, lighting, lit, &GglRenderState::SetLighting);
    // Guards the index into texturing; with a unit beyond the table the texture switch is left
    // alone and the other flags still apply.
    if (currentTexUnit < unsigned(kMaxTextureUnits)) {
        // Render flags can switch texturing off, never on.
        bool& unit = texturing[currentTexUnit];
        // Because the result is written back to the unit's switch, an untextured item leaves
        // texturing off for the textured items after it, until something else switches it on.
        bool textured = (item.flags & RenderFlags::TEXTURED) && unit;
        Toggle(*this, unit, textured, &GglRenderState::SetTexturing);
    }
    GShadeMode shade = item.flags & RenderFlags::SMOOTH ? GSHADE_GOURAUD : GSHADE_FLAT;
    if (shadeMode != shade) {
        shadeMode = shade;
        SetLightModel();
    }
    bool local = (item.flags & RenderFlags::LOCAL_COLORS) != 0;
    Toggle(*this, localColors, local, &GglRenderState::SetLocalColors);
    return 1;
}

namespace {

// Applies an item's flags and, unless it keeps its own colour, its item colour.
template <class State> int ItemAttributes(State& state, RenderFlags& item, const RGBAColor& color)
{
    // The flags go first, since they decide whether the item is drawn at all; a colour sent for a
    // hidden item would change the current colour for nothing.
    if (!state.SetRenderFlags(item))
        return 0;
    if (!(item.flags & RenderFlags::OWN_COLOR))
        state.SetColor(color);
    return 1;
}

}  // namespace

// This and the next methods prepare the state for one kind of item. A result of 0 means that its
// DRAW bit is off and nothing was sent.
int GglRenderState::SetVertexAttributes()
{
    return ItemAttributes(*this, vertices, vertexColor);
}
int GglRenderState::SetNormalAttributes()
{
    return ItemAttributes(*this, normals, normalColor);
}
int GglRenderState::SetEdgeAttributes()
{
    return ItemAttributes(*this, edges, edgeColor);
}
int GglRenderState::SetSilhouetteEdgeAttributes()
{
    return ItemAttributes(*this, silhouettes, silhouetteColor);
}
int GglRenderState::SetBBoxAttributes()
{
    return ItemAttributes(*this, boxes, boxColor);
}
int GglRenderState::SetFaceAttributes()
{
    // Faces keep a bare flag word, so it is wrapped in a temporary item. SetRenderFlags only reads
    // the flags, so nothing has to be copied back.
    RenderFlags face {faceFlags};
    return ItemAttributes(*this, face, faceColor);
}

int GglRenderState::SetAnyLighting(int lit)
{
    // Only the lowest bit counts: 1 and 3 switch lighting on, 0 and 2 switch it off. The flags are
    // stored without sending, and normals, silhouettes and boxes are left out.
    bool on = lit & 1;
    SetBit(faceFlags, RenderFlags::LIT, on);
    SetBit(edges.flags, RenderFlags::LIT, on);
    SetBit(vertices.flags, RenderFlags::LIT, on);
    return 1;
}

int GglRenderState::SetLitMaterial(bool allowed)
{
    bool changed = allowed != litMaterialsAllowed;
    litMaterialsAllowed = allowed;
    // Acts only when the permission goes from true to false. Lighting goes off at once then,
    // whereas a renewed permission waits for the next item or call that asks for light.
    if (changed && !allowed && lighting) {
        lighting = false;
        SetLighting();
    }
    return 1;
}

// ---- Integer render operations ----

int GglRenderState::SetRenderOp(GRenderOp op, int v)
{
    // Switch operations treat zero and negative values as off and anything above zero as on.
    const bool b = v > 0;
    // Render operations take blend factors 1 to 17 only.
    const bool factorOk = v >= GBLEND_ZERO && v <= GBLEND_INVCONSTANTCOLOR;
    // SetTextureFiltering takes all its settings together, so the magnification filter in use is
    // read back from OpenGL to be passed on unchanged. Without a valid unit it counts as linear.
    auto magnificationLinear = [this]() {
        GLint filter = GL_LINEAR;
        if (currentTexUnit < unsigned(kMaxTextureUnits))
            glGetTexParameteriv(textureTarget[currentTexUnit], GL_TEXTURE_MAG_FILTER, &filter);
        return filter == GL_LINEAR;
    };

    switch (int(op)) {  // also the unnamed ops 44, 45 and 47
    case GROP_ZENABLE:
        Toggle(*this, depthTest, b, &GglRenderState::SetZBuffer);
        break;
    case GROP_ZWRITE:
        Toggle(*this, depthWrite, b, &GglRenderState::SetZWrite);
        break;
    case GROP_ZFUNC:
        // Checked before the cast, so that no number outside the enumeration is turned into a
        // GCMPFUNC.
        if (v < GCMP_NEVER || v > GCMP_ALWAYS)
            return RejectValue("compare function", v);
        SetDepthFunc(GCMPFUNC(v));
        break;
    case GROP_ALPHATEST:
        Toggle(*this, alphaTest, b, &GglRenderState::SetAlphaTest);
        break;
    case GROP_ALPHAFUNC:
        return SetAlphaFunc(GCMPFUNC(v), alphaRef);
    case GROP_ALPHAREF:
        // The integer form counts in 255ths: 51 gives a reference of 0.2. The float form takes the
        // reference as it is.
        return SetAlphaFunc(alphaFunc, float(v) / 255.0f);
    case GROP_BLEND:
        Toggle(*this, blend, b, &GglRenderState::SetBlend);
        break;
    case GROP_SRCBLEND:
        if (!factorOk)
            return RejectValue("blend factor", v);
        return v == srcBlend ? 1 : SetBlendFunc(GBLEND(v), destBlend);
    case GROP_DESTBLEND:
        if (!factorOk)
            return RejectValue("blend factor", v);
        return v == destBlend ? 1 : SetBlendFunc(srcBlend, GBLEND(v));
    case GROP_ZBIAS:
        // SetZBias reads the stored level and also rewrites the polygon offset values, the depth
        // range and the fill offset switch. It therefore replaces what GROP_POLYGONOFFSET and
        // GROP_POLYGONOFFSETFILL have set, and they replace its settings in turn.
        if (zBias != v) {
            zBias = v;
            SetZBias();
        }
        break;
    case GROP_MIPMAPLODBIAS:
        if (mipMapLodBias != float(v)) {
            mipMapLodBias = float(v);
            SetMipMapLodBias();
        }
        break;
    case GROP_LIGHTING:
        Toggle(*this, lighting, b, &GglRenderState::SetLighting);
        break;
    // SetCulling also sets two-sided lighting to the opposite of culling, for this operation and
    // the next. A different GROP_TWOSIDED choice has to be made after them to last.
    case GROP_CULLING:
        return SetCulling(b, frontClockwise);
    case GROP_FRONTCW:
        return SetCulling(backfaceCulling, b);
    case GROP_RENDERMODE:
        // No range check is needed: a number without a case in SetRenderMode is stored and changes
        // nothing else.
        return SetRenderMode(GRenderMode(v));
    case GROP_MIPMAPFILTER:
        return SetTextureFiltering(magnificationLinear(), b, anisotropy);
    // The inner maximum keeps the bounds in order when maxAnisotropy is below 1, as std::clamp is
    // undefined with a lower bound above the upper one. With a maximum of 8, a request for 16
    // gives 8 and 0 gives 1.
    case GROP_ANISOTROPY:
        // At most the driver's maximum, and never below 1 (no anisotropy).
        anisotropy = std::clamp(float(v), 1.0f, std::max(1.0f, maxAnisotropy));
        return SetTextureFiltering(magnificationLinear(), b, anisotropy);
    // Both numbers share one field, so the last one set decides what either of them reads back.
    // The value is recorded and nothing is sent.
    case GROP_SWITCH20:
    case GROP_SWITCH21:
        recordedSwitch20 = b;
        break;
    case GROP_SWITCH22:
        recordedSwitch22 = b;
        break;
    case GROP_LOCALVIEWER:
        Toggle(*this, localViewer, b, &GglRenderState::SetLocalViewer);
        break;
    case GROP_TWOSIDED:
        Toggle(*this, twoSidedLighting, b, &GglRenderState::SetTwoSidedLighting);
        break;
    case GROP_NORMALIZE:
        Toggle(*this, normalizeNormals, b, &GglRenderState::SetNormalize);
        break;
    case GROP_DITHER:
        Toggle(*this, dither, b, &GglRenderState::SetDither);
        break;
    case GROP_FILLMODE:
        if (!InFillModeRange(v))
            return RejectValue("fill mode", v);
        if (fillMode != v) {
            fillMode = GFillMode(v);
            SetFillMode();
        }
        break;
    case GROP_SHADEMODE:
        if (!InShadeModeRange(v))
            return RejectValue("shade mode", v);
        if (shadeMode != v) {
            shadeMode = GShadeMode(v);
            SetLightModel();
        }
        break;
    case GROP_FOG:
        Toggle(*this, fogOn, b, &GglRenderState::SetFogEnable);
        break;
    case GROP_GLOBALALPHA:
        SetGlobalAlpha(float(v) / 255.0f);
        break;
    case GROP_CLIPPLANES:
        // Bit i stands for plane i, and planes whose bit is missing are switched off: 5 enables
        // planes 0 and 2 and disables plane 1.
        return SetClipPlaneEnable(unsigned(v));
    // The four PNTRI operations only store their values; no OpenGL call is made here.
    case GROP_PNTRI_CUBICPOINTS:
        pnCubicPoints = b;
        break;
    case GROP_PNTRI_QUADRATICNORMALS:
        pnQuadraticNormals = b;
        break;
    case GROP_PNTRI_FLAG:
        pnFlag = b;
        break;
    case GROP_PNTRI_LAST:
        // Capped at 8, so 12 is stored as 8.
        pnLevel = std::min(v, 8);
        break;
    case GROP_CLEAR:
        // Each of the four low bits selects one argument of Clear, so 5 passes the first and the
        // third. Nothing is stored, which is why the operation cannot be read back.
        return Clear(v & 1, v & 2, v & 4, v & 8);
    case GROP_COLORWRITEMASK:
        // Bits 0 to 3 stand for red, green, blue and alpha: 7 writes the colours and leaves alpha
        // untouched.
        return SetColorWriteMask(unsigned(v));
    case GROP_STENCIL:
        Toggle(*this, stencilTest, b, &GglRenderState::SetStencilBuffer);
        break;
    // OpenGL takes function, reference and mask in one call, so each of these three operations
    // changes one value and repeats the other two from the state. The stencil actions below work
    // the same way, and the methods called do the range checks.
    case GROP_STENCILFUNC:
        return SetStencilFunc(GCMPFUNC(v), stencilRef, stencilMask);
    case GROP_STENCILREF:
        return SetStencilFunc(stencilFunc, v, stencilMask);
    case GROP_STENCILMASK:
        return SetStencilFunc(stencilFunc, stencilRef, unsigned(v));
    case GROP_STENCILFAIL:
        return SetStencilOp(GSTENCILOP(v), stencilDepthFail, stencilPass);
    case GROP_STENCILZFAIL:
        return SetStencilOp(stencilFail, GSTENCILOP(v), stencilPass);
    case GROP_STENCILPASS:
        return SetStencilOp(stencilFail, stencilDepthFail, GSTENCILOP(v));
    case GROP_STENCILWRITEMASK:
        return SetStencilWriteMask(unsigned(v));
    case GROP_STENCILCLEAR:
        return SetStencilClear(unsigned(v));
    case GROP_SRCBLENDALPHA:
        if (!factorOk)
            return RejectValue("blend factor", v);
        // The colour factors and the other alpha factor are repeated from the state, because the
        // separate blend call sets all four at once.
        return v == srcBlendAlpha
            ? 1
            : SetBlendFuncSeparate(srcBlend, destBlend, GBLEND(v), destBlendAlpha);
    case GROP_DESTBLENDALPHA:
        if (!factorOk)
            return RejectValue("blend factor", v);
        return v == destBlendAlpha
            ? 1
            : SetBlendFuncSeparate(srcBlend, destBlend, srcBlendAlpha, GBLEND(v));
    case GROP_BLENDOP:
        return SetBlendOp(GBLENDOP(v));
    case GROP_BLENDCOLOR:
        // An integer cannot carry a colour, so this form sends the stored blend colour again and
        // ignores v; the float form sets a new one.
        return SetBlendColor(blendColor);
    case GROP_POLYGONOFFSETFILL:
        // The three polygon offset switches have no field in the state. GetRenderOp asks OpenGL
        // for them through kCapabilityOps.
        return SetPolygonOffsetFill(b);
    case GROP_POLYGONOFFSETLINE:
        return SetPolygonOffsetLine(b);
    case GROP_POLYGONOFFSETPOINT:
        return SetPolygonOffsetPoint(b);
    case GROP_SILHOUETTES:
        // The bit takes effect with the next SetSilhouetteEdgeAttributes, and a later
        // SetRenderMode may overwrite it. The field below is what GetRenderOp reads.
        SetBit(silhouettes.flags, RenderFlags::DRAW, b);
        modeSwitch78 = b;
        break;
    case GROP_RENDERMODESWITCH:
        modeSwitch79 = b;
        break;
    case GROP_FOGMODE:
        if (!InFogModeRange(v))
            return RejectValue("fog mode", v);
        // The field holds the OpenGL constant, not v; GetRenderOp translates it back into the
        // operation's number.
        fogMode = GLFogMode(v);
        glFogi(GL_FOG_MODE, GLint(fogMode));
        break;
    default:
        // Numbers the interface names but this state does not apply are accepted silently.
        if (op < 0 || op > GROP_BASE)
            return RejectValue("render operation", op);
        return 0;
    }
    return 1;
}

namespace {

// The render operations that are switches of the render state, read back as 0 or 1.
const std::pair<GRenderOp, bool GglRenderState::*> kSwitchOps[] = {
    {GROP_ZENABLE, &GglRenderState::depthTest},
    {GROP_ZWRITE, &GglRenderState::depthWrite},
    {GROP_ALPHATEST, &GglRenderState::alphaTest},
    {GROP_BLEND, &GglRenderState::blend},
    {GROP_LIGHTING, &GglRenderState::lighting},
    {GROP_CULLING, &GglRenderState::backfaceCulling},
    {GROP_FRONTCW, &GglRenderState::frontClockwise},
    {GROP_SWITCH20, &GglRenderState::recordedSwitch20},
    {GROP_SWITCH21, &GglRenderState::recordedSwitch20},
    {GROP_SWITCH22, &GglRenderState::recordedSwitch22},
    {GROP_LOCALVIEWER, &GglRenderState::localViewer},
    {GROP_TWOSIDED, &GglRenderState::twoSidedLighting},
    {GROP_NORMALIZE, &GglRenderState::normalizeNormals},
    {GROP_DITHER, &GglRenderState::dither},
    {GROP_FOG, &GglRenderState::fogOn},
    {GROP_PNTRI_CUBICPOINTS, &GglRenderState::pnCubicPoints},
    {GROP_PNTRI_QUADRATICNORMALS, &GglRenderState::pnQuadraticNormals},
    {GROP_PNTRI_FLAG, &GglRenderState::pnFlag},
    {GROP_STENCIL, &GglRenderState::stencilTest},
    {GROP_SILHOUETTES, &GglRenderState::modeSwitch78},
    {GROP_RENDERMODESWITCH, &GglRenderState::modeSwitch79},
};

// Switches OpenGL keeps for the state.
const std::pair<GRenderOp, GLenum> kCapabilityOps[] = {
    {GROP_POLYGONOFFSETFILL, GL_POLYGON_OFFSET_FILL},
    {GROP_POLYGONOFFSETLINE, GL_POLYGON_OFFSET_LINE},
    {GROP_POLYGONOFFSETPOINT, GL_POLYGON_OFFSET_POINT},
};

}  // namespace

// Looks in the two switch tables first and then in the cases below. When it returns 0, value has
// not been written.
int GglRenderState::GetRenderOp(GRenderOp op, int& value)
{
    // The value that SetRenderOp(op, value) sets again, for the ops kept as integers or switches;
    // the ops with float values (alpha reference, mipmap bias, global alpha, colours, fog
    // distances) are read by the float form, the render mode and one-shot ops (clear) not at all.
    for (const auto& [code, member] : kSwitchOps)
        if (code == op) {
            value = this->*member ? 1 : 0;
            return 1;
        }
    for (const auto& [code, capability] : kCapabilityOps)
        if (code == op) {
            // Asking OpenGL also gives the right answer after SetZBias has changed the fill offset
            // switch on its own.
            value = glIsEnabled(capability) ? 1 : 0;
            return 1;
        }
    switch (int(op)) {
    case GROP_ZFUNC:
        value = depthFunc;
        break;
    case GROP_ALPHAFUNC:
        value = alphaFunc;
        break;
    case GROP_SRCBLEND:
        value = srcBlend;
        break;
    case GROP_DESTBLEND:
        value = destBlend;
        break;
    case GROP_ZBIAS:
        value = zBias;
        break;
    case GROP_FILLMODE:
        value = fillMode;
        break;
    case GROP_SHADEMODE:
        value = shadeMode;
        break;
    case GROP_CLIPPLANES: {
        unsigned bits = 0;
        // The limit of 32 keeps the shift below within the width of unsigned, and matches the
        // range that SetClipPlaneEnable writes.
        const int planes = std::clamp<int>(maxClipPlanes, 0, 32);
        for (int i = 0; i < planes; ++i)
            if (glIsEnabled(GL_CLIP_PLANE0 + i))
                bits |= 1u << i;
        // With plane 31 enabled the integer is negative; SetRenderOp casts it back to unsigned, so
        // the bits survive the round trip.
        value = int(bits);
        break;
    }
    case GROP_PNTRI_LAST:
        value = pnLevel;
        break;
    case GROP_COLORWRITEMASK:
        value = int(colorWriteMask);
        break;
    case GROP_STENCILFUNC:
        value = stencilFunc;
        break;
    case GROP_STENCILREF:
        value = stencilRef;
        break;
    case GROP_STENCILMASK:
        // A mask with all bits set reads as -1, and setting -1 gives the same mask again.
        value = int(stencilMask);
        break;
    case GROP_STENCILFAIL:
        value = stencilFail;
        break;
    case GROP_STENCILZFAIL:
        value = stencilDepthFail;
        break;
    case GROP_STENCILPASS:
        value = stencilPass;
        break;
    case GROP_STENCILWRITEMASK:
        value = int(stencilWriteMask);
        break;
    case GROP_STENCILCLEAR:
        value = int(stencilClear);
        break;
    case GROP_SRCBLENDALPHA:
        value = srcBlendAlpha;
        break;
    case GROP_DESTBLENDALPHA:
        value = destBlendAlpha;
        break;
    case GROP_BLENDOP:
        value = blendOp;
        break;
    case GROP_FOGMODE:
        // Gives 1 for GL_EXP, 2 for GL_EXP2 and 3 for anything else.
        value = fogMode == GL_EXP ? 1 : fogMode == GL_EXP2 ? 2 : 3;
        break;
    case GROP_BASE:
        value = 0;
        break;
    default:
        return 0;
    }
    return 1;
}

// ---- Float render operations ----

int GglRenderState::SetRenderOp(GRenderOp op, const float* f)
{
    // The length of the array is not passed, so the caller must supply what the operation reads:
    // one float for plain values, two for the polygon offset, three for the blend, background and
    // ambient colours, four for the other colours.
    if (!f)
        return 0;
    switch (op) {
    case GROP_ALPHAREF:
        return SetAlphaFunc(alphaFunc, f[0]);
    case GROP_ZBIAS: {
        // Truncated to an integer: a value beyond int (or NaN) has none.
        if (!(std::fabs(f[0]) < 2147483520.0f))
            return RejectValue("z bias", 0);
        // The cast drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2. The negated
        // comparison above also catches NaN, since any comparison with NaN is false.
        int bias = int(f[0]);
        if (zBias != bias) {
            zBias = bias;
            SetZBias();
        }
        return 1;
    }
    case GROP_MIPMAPLODBIAS:
        if (mipMapLodBias != f[0]) {
            mipMapLodBias = f[0];
            SetMipMapLodBias();
        }
        return 1;
    case GROP_GLOBALALPHA:
        SetGlobalAlpha(f[0]);
        return 1;
    case GROP_BLENDCOLOR:
        // Only three components are read here; alpha is fixed at 1.
        return SetBlendColor(RGBAColor(f[0], f[1], f[2], 1));
    case GROP_POLYGONOFFSET:
        return SetPolygonOffset(f[0], f[1]);
    case GROP_VERTEXCOLOR:
    case GROP_NORMALCOLOR:
    case GROP_EDGECOLOR:
    case GROP_SILHOUETTECOLOR:
    case GROP_FACECOLOR:
    case GROP_BBOXCOLOR:
        // The index relies on the six colour operations being numbered in the order of
        // kItemColors: operation 71 less 69 gives 2, the edge colour. The colour is only stored,
        // and ItemAttributes sends it when the item is prepared.
        this->*kItemColors[op - GROP_VERTEXCOLOR] = RGBAColor(f[0], f[1], f[2], f[3]);
        return 1;
    case GROP_TEXTURECOLOR:
        // Taken as the texture-environment colour of the current unit.
        textureColor = RGBAColor(f[0], f[1], f[2], f[3]);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, textureColor.data());
        return 1;
    // The fog values are stored and sent even while fog is off, so they are in place when GROP_FOG
    // switches it on.
    case GROP_FOGSTART:
        fogStart = f[0];
        glFogf(GL_FOG_START, fogStart);
        return 1;
    case GROP_FOGEND:
        fogEnd = f[0];
        glFogf(GL_FOG_END, fogEnd);
        return 1;
    case GROP_FOGDENSITY:
        fogDensity = f[0];
        glFogf(GL_FOG_DENSITY, fogDensity);
        return 1;
    case GROP_FOGCOLOR:
        fogColor = RGBAColor(f[0], f[1], f[2], f[3]);
        glFogfv(GL_FOG_COLOR, fogColor.data());
        return 1;
    case GROP_BACKGROUNDCOLOR:
        return SetBackgroundColor(RGBAColor(f[0], f[1], f[2], 1));
    case GROP_AMBIENTCOLOR:
        return SetAmbientColor(RGBAColor(f[0], f[1], f[2], 1));
    default:
        // Numbers outside the interface are reported. A known operation without a float form
        // returns 0 silently, so callers can tell that nothing was applied.
        if (op < 0 || op > GROP_BASE)
            return RejectValue("render operation", op);
        return 0;
    }
}

int GglRenderState::GetRenderOp(GRenderOp op, float* f)
{
    if (!f)
        return 0;
    // Writes four floats, also for the colours that were set from three, so the caller's array
    // must have room for the alpha.
    auto copy = [f](const RGBAColor& c) { std::copy(c.data(), c.data() + 4, f); };
    switch (op) {
    case GROP_ALPHAREF:
        f[0] = alphaRef;
        break;
    case GROP_MIPMAPLODBIAS:
        f[0] = mipMapLodBias;
        break;
    case GROP_GLOBALALPHA:
        f[0] = globalAlpha;
        break;
    case GROP_BLENDCOLOR:
        copy(blendColor);
        break;
    case GROP_POLYGONOFFSET:
        // The state keeps no copy of this pair. Since SetZBias sends its level through the same
        // two values, a z bias of 2 set last reads back here as -2 and -2.
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &f[0]);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &f[1]);
        break;
    case GROP_VERTEXCOLOR:
    case GROP_NORMALCOLOR:
    case GROP_EDGECOLOR:
    case GROP_SILHOUETTECOLOR:
    case GROP_FACECOLOR:
    case GROP_BBOXCOLOR:
        // Uses the same index rule as the setter, so the table and the numbering have to change
        // together.
        copy(this->*kItemColors[op - GROP_VERTEXCOLOR]);
        break;
    case GROP_FOGSTART:
        f[0] = fogStart;
        break;
    case GROP_FOGEND:
        f[0] = fogEnd;
        break;
    case GROP_FOGDENSITY:
        f[0] = fogDensity;
        break;
    case GROP_FOGCOLOR:
        copy(fogColor);
        break;
    case GROP_BACKGROUNDCOLOR:
        copy(backgroundColor);
        break;
    case GROP_AMBIENTCOLOR:
        copy(ambientColor);
        break;
    // Accepted with a result of 1, but f is left untouched, whereas the integer form writes 0.
    case GROP_BASE:
        break;
    default:
        return 0;
    }
    return 1;
}
