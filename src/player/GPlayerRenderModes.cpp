// GPlayer: the render mode by number and by name, the stereo modes by name, and the navigation
// mode by name. This device draws one view only: every stereo mode but mono is refused with a
// warning.

#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "render/GRenderState.h"
#include "view/CNavigation.h"
#include "view/GCamera.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr float kTransparentModeAlpha = 0.5f;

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

const GStereoModeName* GPlayer::stereoModeS = kStereoModes;

int GPlayer::StereoModeLookup(const char* name)
{
    if (!name)
        return -1;
    for (const GStereoModeName* e = stereoModeS; e->name[0]; ++e)
        if (std::strcmp(e->name, name) == 0)
            return e->mode;
    return -1;
}

const char* GPlayer::StereoModeName(int mode)
{
    for (const GStereoModeName* e = stereoModeS; e->name[0]; ++e)
        if (e->mode == mode)
            return e->name;
    return "";
}

int GPlayer::SetRenderMode(int mode)
{
    const int previous = renderMode;
    renderMode = mode;
    if (!renderState)
        return 0;
    renderState->SetRenderMode(GRenderMode(mode));
    if (mode != previous) {
        if (mode == GRM_TRANSPARENT) {
            renderState->SetGlobalAlpha(kTransparentModeAlpha);
            transparencyQuality = 1;
        } else {
            renderState->SetGlobalAlpha(1.0f);
        }
    }
    if (renderState->globalAlpha < 1) {
        if (!renderState->blend) {
            renderState->blend = true;
            renderState->SetBlend();
        }
        renderState->SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
    }
    setRedraw();
    return 0;
}

int GPlayer::SetRenderMode(const char* name)
{
    if (!renderState || !name)
        return 0;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    const int mode = renderState->GRenderModeLookup(lower.c_str());
    SetRenderMode(mode);
    return mode;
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
    // Only a single view can be drawn until a stereo render method exists.
    return mode == 0;
}

bool GPlayer::SetStereoMode(int mode)
{
    if (!SupportStereoMode(mode)) {
        if (GReporter* reporter = GetReporter())
            reporter->Warning("Stereo Mode not supported: %s", StereoModeName(mode));
        return false;
    }
    stereo = mode > 0;
    stereoMode = mode;
    setRedraw();
    return true;
}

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

bool GPlayer::SetNavigationMode(const char* name, bool announce)
{
    if (!navigation || !name)
        return false;
    if (std::strcmp(name, "none") == 0)
        navigation->SetAllowAnyNavigation(false);
    else if (std::strcmp(name, "any") == 0)
        navigation->SetAllowAnyNavigation(true);
    return navigation->setNavigationMode(name, announce);
}

void GPlayer::GetNavigationMode(GString& answer) const
{
    const char* name = navigation ? navigation->getNavigationModeString() : nullptr;
    answer = GString(name ? name : "");
}
