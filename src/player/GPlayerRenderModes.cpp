// GPlayer: the render mode by number and by name, the stereo modes by name, and the navigation
// mode by name. This device draws one view only: every stereo mode but mono is refused with a
// warning.

#include "base/GReporter.h"
#include "media/image/GImage.h"
#include "player/GPlayer.h"
#include "render/GCamera.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "view/CNavigation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Turns mode requests, by number or by name, into settings on the player, its render state and its
// camera. Names are first looked up as numbers, and the numeric setters do the work. Render modes
// adjust flags, colours and alpha and may own a solid edges method; stereo modes replace the
// stereo render method and then lay the user's profile values over it. The pointers to render
// state, camera, device and navigation may be null, and most methods then answer a fixed value.
constexpr float kTransparentModeAlpha = 0.5f;
// The projection mode answered without a render state.
constexpr int kNoProjectionMode = 3;
constexpr int kOpenGLDeviceType = 2;

// Names of the stereo modes, several for some numbers, the first of each number first.
const GStereoModeName kStereoModes[] = {
    {0, "MONO"},
    {0, "NONE"},
    {1, "MONO-TEXTURE"},
    {2, "QUAD"},
    {2, "HARDWARE"},
    {3, "SPLIT-HORIZONTAL"},
    {3, "SIDE-BY-SIDE"},
    {4, "SPLIT-VERTICAL"},
    {4, "ABOVE-BELOW"},
    {5, "RED-BLUE"},
    {6, "RED-BLUE_MT"},
    {7, "ANAGLYPH"},
    {8, "SEEREAL"},
    {9, "SEEREAL_MT"},
    {10, "INTERLACED-VERTICAL"},
    {11, "INTERLACED-HORIZONTAL"},
    {12, "FLIP"},
    {13, "OPTICALITY-DISPLAY"},
    {13, "X3D-DISPLAY"},
    {13, "NEWSIGHT-DISPLAY"},
    {24, "SEEFRONT"},
    {24, "N4D"},
    {14, "SHARP3D"},
    {15, "SHARP3D_SGL"},
    {16, "3D-DYNAMICS"},
    {17, "TECHXPERT-5-VIEW"},
    {17, "TECHXPERT"},
    {18, "SVI-5-VIEW-19"},
    {18, "SVI-5-VIEW"},
    {19, "SVI-5-VIEW-32"},
    {20, "TRIDELITY-5-VIEW"},
    {21, "PHILIPS-9-VIEW"},
    {21, "9-VIEW"},
    {22, "IMAGE-DEPTH"},
    {22, "PHILIPS-IMAGE-DEPTH"},
    {23, "CUSTOM"},
    {23, "CUSTOM-SHADER"},
    {25, "ALIOSCOPY-8-VIEW"},
    {26, "LG-5-VIEW"},
    {27, "DLP-3D"},
    {27, "INTERLEAVED"},
    {28, "IZ3D"},
    {29, "Stereo Multi"},
    {-1, ""},
};

}  // namespace

// The table ends at the entry with the empty name, which both lookups below test for; an entry
// placed after it would never be found.
const GStereoModeName* GPlayer::stereoModeS = kStereoModes;

// The match is exact and case-sensitive: "SIDE-BY-SIDE" gives 3, "side-by-side" gives -1, as do
// null and unknown names.
int GPlayer::StereoModeLookup(const char* name)
{
    if (!name)
        return -1;
    for (const GStereoModeName* e = stereoModeS; e->name[0]; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e->mode;
    return -1;
}

// Several names may share a number and the first in the table is answered, so 3 gives
// "SPLIT-HORIZONTAL". An unknown number gives an empty string, never null, which lets
// SetStereoMode print the result directly.
const char* GPlayer::StereoModeName(int mode)
{
    for (const GStereoModeName* e = stereoModeS; e->name[0]; ++e)
        if (e->mode == mode)
            return e->name;
    return "";
}

// The mode is remembered even without a render state. Flags, colours and the solid edges method
// are reworked only when the number changes, while the render state's own SetRenderMode, the
// blending step and the redraw happen on each call that has a render state. The answer is 0 in
// every case.
int GPlayer::SetRenderMode(int mode)
{
    const int previous = renderMode;
    renderMode = mode;
    if (!renderState)
        return 0;
    GRenderState& rs = *renderState;
    // Read before the render state changes mode, so the solid edges method built below gets the
    // silhouette setting as it was on entry.
    const bool silhouette = (rs.silhouettes.flags & RenderFlags::DRAW) != 0;
    rs.SetRenderMode(GRenderMode(mode));
    if (mode != previous) {
        // The old method goes before the new mode is looked at, since only hidden line and solid
        // build another; the other modes must be left with a null pointer.
        delete solidEdgesRenderMethod;
        solidEdgesRenderMethod = nullptr;
        // Takes the alpha as it stands here, before a branch below may change it.
        const RGBAColor white(1, 1, 1, rs.globalAlpha);
        constexpr uint32_t kColours = RenderFlags::OWN_COLOR | RenderFlags::LOCAL_COLORS;
        if (mode == GRM_TRANSPARENT) {
            rs.faceFlags |= RenderFlags::OWN_COLOR;
            rs.SetGlobalAlpha(kTransparentModeAlpha);
            transparencyQuality = 1;
        } else if (mode == GRM_HIDDENLINE) {
            solidEdgesRenderMethod =
                new GRenderMethodSolidEdges(GRenderMethodSolidEdges::HIDDEN_LINE, silhouette);
            // Own colours, local colours and texturing are cleared from edges, faces and
            // silhouettes alike, leaving white lines over black faces.
            for (uint32_t* word : {&rs.edges.flags, &rs.faceFlags, &rs.silhouettes.flags})
                *word &= ~(kColours | RenderFlags::TEXTURED);
            rs.edgeColor = rs.silhouetteColor = white;
            rs.faceColor = RGBAColor(0, 0, 0, rs.globalAlpha);
        } else if (mode == GRM_SOLID) {
            rs.faceFlags |= RenderFlags::OWN_COLOR;
            // Solid mode follows the player's texturing setting, setting or clearing the bit to
            // match, where hidden line always clears it.
            rs.faceFlags = texturing ? rs.faceFlags | RenderFlags::TEXTURED
                                     : rs.faceFlags & ~RenderFlags::TEXTURED;
            rs.edges.flags &= ~kColours;
            rs.silhouettes.flags &= ~kColours;
            rs.edgeColor = rs.silhouetteColor = white;
            solidEdgesRenderMethod =
                new GRenderMethodSolidEdges(GRenderMethodSolidEdges::FACES_WITH_EDGES, silhouette);
        } else {
            // The remaining modes go back to full opacity, which undoes the 0.5 of transparent
            // mode.
            rs.faceFlags |= kColours;
            rs.SetGlobalAlpha(1.0f);
        }
    }
    // Any alpha below 1 needs blending, whichever mode set it. SetBlend is called only if blending
    // was off, but the blend function is set each time, as it may have been changed meanwhile.
    if (rs.globalAlpha < 1) {
        if (!rs.blend) {
            rs.blend = true;
            rs.SetBlend();
        }
        rs.SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
    }
    setRedraw();
    return 0;
}

int GPlayer::SetRenderMode(const char* name)
{
    if (!renderState || !name)
        return 0;
    std::string lower(name);
    // The lookup gets a lower-case copy, so the caller's capitals do not matter. The cast is
    // needed because tolower is undefined for negative char values.
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const int mode = renderState->GRenderModeLookup(lower.c_str());
    SetRenderMode(mode);
    return mode;
}

int GPlayer::SetDegradeMode()
{
    if (!renderState)
        return 0;
    // The lower number wins, so degrading never raises the mode: with a degrade mode of 2, a
    // current 4 becomes 2 and a current 1 stays 1.
    SetRenderMode(std::min(degradeRenderMode, int(renderState->renderMode)));
    ApplyTexturing(degradeTexturing);
    renderState->lighting = degradeLighting;
    // Applied a second time because texturing and lighting have changed since the call above.
    renderState->SetRenderMode(renderState->renderMode);
    setRedraw();
    degradeActive = true;
    return 0;
}

bool GPlayer::SetStereo(bool on)
{
    if (on == stereo)
        return on;
    stereo = on;
    return SetStereoMode(stereoMode);
}

bool GPlayer::SupportStereoMode(int mode) const
{
    // The colour-masked anaglyph needs nothing of the display; every other stereo format needs
    // buffers, textures or a display this device does not have.
    return mode == GRenderMethodStereo::kRedBlue;
}

// A refused mode returns before stereoMode or the present render method is touched. An accepted
// one always rebuilds the method, even when the number is the same; mode 0 only removes it.
bool GPlayer::SetStereoMode(int mode)
{
    if (mode != 0 && !SupportStereoMode(mode)) {
        if (GReporter* reporter = GetReporter())
            reporter->Warning("Stereo Mode not supported: %s", StereoModeName(mode));
        return false;
    }
    stereo = mode > 0;
    stereoMode = mode;
    setRedraw();
    if (stereoRenderMethod) {
        // Term gets the render state before the object is deleted, and the pointer is cleared so
        // that mode 0 leaves no stale method behind.
        stereoRenderMethod->Term(renderState);
        delete stereoRenderMethod;
        stereoRenderMethod = nullptr;
    }
    if (mode == 0)
        return true;

    // The reporter and the resource folder are filled in before Init. Without a render state the
    // mode is only noted in the method.
    auto* method = new GRenderMethodStereo(0);
    method->reporter = GetReporter();
    method->resourceFolder = GetInstallDirectory();
    if (renderState)
        method->SetStereoMode(*renderState, mode);
    else
        method->mode = mode;
    method->Init(renderState);
    stereoRenderMethod = method;
    float f = 0;
    int v = 0;
    double d = 0;
    // The profile is read after Init, so the user's values replace those the method starts with; a
    // key without an answer leaves its value alone.
    if (GetProfile("Stereo.viewResolutionX", f))
        method->viewResolution.x = f;
    if (GetProfile("Stereo.viewResolutionY", f))
        method->viewResolution.y = f;
    if (GetProfile("Stereo.enabledPath", v))
        method->enabledPathes = uint32_t(v);
    if (GetProfile("Stereo.debugMasks", v))
        method->debugMasks = v;
    if (GetProfile("Stereo.flipInterval", d))
        method->flipInterval = d;
    if (GetProfile("Stereo.gamma", f))
        method->gamma = f;
    GString colour;
    if (GetProfile("Stereo.leftColor", colour))
        SetOption("stereoLeftColor", colour.getString());
    if (GetProfile("Stereo.rigthColor", colour))
        SetOption("stereoRightColor", colour.getString());
    return true;
}

float GPlayer::GetStereoViewResolution()
{
    return stereoRenderMethod ? stereoRenderMethod->GetViewResolution() : 1.0f;
}

float GPlayer::SetStereoViewResolution(float resolution)
{
    return stereoRenderMethod ? stereoRenderMethod->SetViewResolution(resolution) : 1.0f;
}

// The value is kept in the player as well as passed to the camera, so it is remembered when there
// is no camera yet.
float GPlayer::SetStereoSeparation(float separation)
{
    stereoSeparation = separation;
    if (viewCamera)
        viewCamera->eyeDistance = separation;
    if (renderState)
        setRedraw();
    return separation;
}

float GPlayer::SetStereoVertSeparation(float separation)
{
    stereoVertSeparation = separation;
    if (viewCamera)
        viewCamera->eyeVertDistance = separation;
    if (renderState)
        setRedraw();
    return separation;
}

// The fixed defaults, 0.06 and 0, go in first and the profile may then override them. The focal
// distance has no default here and keeps its value unless the profile gives one.
void GPlayer::ResetStereoDefaults()
{
    constexpr float kEyeSeparation = 0.06f;
    SetStereoSeparation(kEyeSeparation);
    SetStereoVertSeparation(0);
    float f = 0;
    if (GetProfile("General.stereoSeparation", f))
        SetStereoSeparation(f);
    if (GetProfile("General.stereoVertSeparation", f))
        SetStereoVertSeparation(f);
    if (GetProfile("General.stereoFocalDistance", f))
        SetStereoFocalDistance(f);
}

// Measured from the camera each time, not stored: a camera at (0, 0, 10) aimed at the origin gives
// 10.
float GPlayer::GetStereoFocalDistance()
{
    return viewCamera ? (viewCamera->position - viewCamera->target).Length() : 0.0f;
}

float GPlayer::SetStereoFocalDistance(float distance)
{
    if (!viewCamera)
        return 0.0f;
    viewCamera->SetFocalDistance(distance);
    setRedraw();
    // Measures the camera again instead of echoing the argument, so the caller learns the distance
    // really in force.
    return GetStereoFocalDistance();
}

// Without a render state the request is dropped and the answer is 3, whatever was asked for.
int GPlayer::SetStereoProjectionMode(int mode)
{
    if (!renderState)
        return kNoProjectionMode;
    renderState->stereoProjectionMode = mode;
    setRedraw();
    return mode;
}

int GPlayer::GetStereoProjectionMode()
{
    return renderState ? renderState->stereoProjectionMode : kNoProjectionMode;
}

bool GPlayer::setResolution(int, int)
{
    if (renderDevice) {
        renderDevice->MakeCurrent();
        renderDevice->GetDeviceType();
    }
    return false;
}

// Uses renderState unchecked; GetCap tests it before calling. Of the kinds GetCap sends here, 24
// is the one that falls to the default.
int GPlayer::TextureParameterCap(int kind) const
{
    const GImageReadOptions* p = renderState->GetTextureParameters();
    if (!p)
        return 0;
    switch (kind) {
    case 8:
        return p->deviceMaxWidth;
    case 9:
        return p->deviceMaxHeight;
    case 10:
        return p->powerOfTwo;
    case 22:
        return p->maxWidth;
    case 23:
        return p->maxHeight;
    default:
        return p->square;
    }
}

// Without a render state the answer is -1, which sets that case apart from a capability that is
// absent, 0. Flags come back as 0 or 1, and kinds not listed are put to the render device, or
// answered 0 if there is none.
int GPlayer::GetCap(int kind)
{
    if (!renderState)
        return -1;
    const GRenderState& rs = *renderState;
    switch (kind) {
    case 0:
        return renderState->GetDeviceType() == kOpenGLDeviceType ? 1 : 0;
    case 1:
        return renderState->GetDeviceType() > kOpenGLDeviceType ? 1 : 0;
    case 5:  // fog
    case 6:
    case 7:  // mipmaps
    case 27:
        return 1;
    case 8:
    case 9:
    case 10:
    case 22:
    case 23:
    case 24:
        return TextureParameterCap(kind);
    case 11:
        return rs.maxLights;
    case 17:
        return useTextures;
    case 18:
        return useMovies;
    case 19:
        return useSound;
    case 20:
        return soundInitPending;
    case 21:
        return useBackground;
    case 25:
    case 26:
        return rs.maxTexUnits;
    case 29:
        return renderDevice ? renderDevice->GetDeviceType() : 0;
    case 30:
        return renderDevice ? renderDevice->GetZBits() : 0;
    case 31:
        return rs.redBits + rs.greenBits + rs.blueBits;
    case 32:
        return rs.stencilBits;
    case 33:
        return rs.alphaBits;
    case 34:
        return rs.hasOcclusionQueries;
    case 35:
        return rs.hasSeparateBlendFunc;
    case 37:
        return rs.hasBlendEquation;
    case 40:
        return rs.maxClipPlanes;
    default:
        return renderDevice ? renderDevice->GetCap(kind) : 0;
    }
}

bool GPlayer::SetNavigationMode(const char* name, bool announce)
{
    return navigation && name && navigation->setNavigationMode(name, announce);
}

// The answer is always overwritten, with an empty string when there is no navigation or it gives
// no name.
void GPlayer::GetNavigationMode(GString& answer) const
{
    const char* name = navigation ? navigation->getNavigationModeString() : nullptr;
    answer = GString(name ? name : "");
}
