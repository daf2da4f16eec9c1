#include "view/CNavigation.h"

#include "geometry/GShell.h"
#include "render/GCamera.h"
#include "scenegraph/SnSFString.h"
#include "view/INavigationContext.h"
#include "view/INavigationEvents.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

const MoveMode CNavigation::MoveModes[] = {
    {NAV_SELECT, "select"},
    {NAV_NONE, "none"},
    {NAV_EXAMINE, "examine"},
    {NAV_EXAMINE, "orbit"},
    {NAV_ROTATE, "rotate"},
    {NAV_PAN, "pan"},
    {NAV_GAME, "game"},
    {NAV_ZOOM, "zoom"},
    {NAV_ROLL, "roll"},
    {NAV_WALK, "walk_classic"},
    {NAV_WALK_OR_GAME, "walk"},
    {NAV_WALK, "plane"},
    {NAV_SLIDE, "slide"},
    {NAV_SLIDE2D, "slide2d"},
    {NAV_FLY, "fly"},
    {NAV_FLY, "fly_plane"},
    {NAV_FOLLOW, "follow"},
    {NAV_LENS, "lens"},
    {NAV_LOOKAT, "lookat"},
    {NAV_LOOKAT, "jump"},
    {NAV_GEO_EXAMINE, "geo_examine"},
    {NAV_GEO_FLY, "geo_fly"},
    {NAV_GEO_FLY_ALT, "geo_fly_alt"},
    {NAV_GEO_WALK, "geo_walk"},
    {NAV_NONE, "<Invalid>"},
    {-1, nullptr},
};

namespace {

struct ModeFlags {
    int32_t mode;
    bool falling, upright, onGround, gravity;
    const char* message;
};

// The flags each mode sets and its announcement; modes not listed change no flag.
const ModeFlags kModeFlags[] = {
    {NAV_WALK, true, true, false, true, "Navigation mode is now WALK."},
    {NAV_FLY, false, false, false, false, "Navigation mode is now FLY."},
    {NAV_SLIDE, true, true, false, false, "Navigation mode is now SLIDE."},
    {NAV_ROTATE, true, true, false, true, "Navigation mode is now ROTATE."},
    {NAV_EXAMINE, false, false, false, false, "Navigation mode is now EXAMINE."},
    {NAV_PAN, true, true, false, false, "Navigation mode is now PAN."},
    {NAV_GAME, true, true, false, true, "Navigation mode is now GAME."},
    {NAV_FOLLOW, true, true, false, false, "Navigation mode is now FOLLOW."},
    {NAV_LOOKAT, false, false, false, false, "Navigation mode is now BEAM TO."},
    {NAV_ZOOM, false, false, false, false, "Navigation mode is now ZOOM."},
    {NAV_SLIDE2D, true, true, false, false, "Navigation mode is now SLIDE."},
};

// The modified mode of each selected mode.
const int32_t kModifiedModes[][2] = {
    {NAV_WALK, NAV_WALK_MODIFIED},  {NAV_SLIDE, NAV_WALK},
    {NAV_PAN, NAV_SLIDE},           {NAV_EXAMINE, NAV_EXAMINE_MODIFIED},
    {NAV_LOOKAT, NAV_SLIDE},        {NAV_FLY, NAV_SLIDE},
    {NAV_FOLLOW, NAV_PAN},          {NAV_GEO_EXAMINE, NAV_GEO_EXAMINE},
    {NAV_GEO_FLY, NAV_GEO_FLY_ALT},
};

}  // namespace

int CNavigation::ControllerComponent(int c)
{
    switch (c) {
    case SLOT_ORBIT_X:
        return NAV_ORBIT_X;
    case SLOT_ORBIT_Y:
        return NAV_ORBIT_Y;
    case SLOT_ORBIT_RADIUS:
        return NAV_ORBIT_RADIUS;
    case SLOT_ZOOM:
        return NAV_ZOOM_AMOUNT;
    case SLOT_TURN_X:
        return NAV_TURN_X;
    case SLOT_TURN_Y:
        return NAV_TURN_Y;
    default:
        return c;
    }
}

CNavigation::CNavigation()
{
    inputs.resize(1);
    inputs[0].used = true;
    Zero(0);
    mfResetPValues();
}

CNavigation::~CNavigation() = default;

void CNavigation::Init(INavigationContext* owner)
{
    player = owner;
    camera = owner ? owner->ViewCamera() : nullptr;
}

// --- Input slots ---

int CNavigation::AddInput()
{
    for (size_t i = 0; i < inputs.size(); ++i)
        if (!inputs[i].used) {
            inputs[i] = CNavigationInput();
            inputs[i].used = true;
            return int(i);
        }
    inputs.emplace_back();
    inputs.back().used = true;
    return int(inputs.size() - 1);
}

void CNavigation::ReleaseInput(int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    if (size_t(slot) == inputs.size() - 1 && slot > 0)
        inputs.pop_back();
    else
        inputs[size_t(slot)].used = false;
}

void CNavigation::Zero(int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    CNavigationInput& in = inputs[size_t(slot)];
    const bool used = in.used;
    in = CNavigationInput();
    in.used = used;
    if (slot == 0) {
        active = false;
        fast = false;
        frameTime = 0;
    }
}

void CNavigation::mfResetPValues()
{
    smoothedSpeed.clear();
    frameDelta.clear();
    totalDelta.clear();
    smoothedTotal.clear();
    moving = false;
}

void CNavigation::InputChanged(std::initializer_list<float> amounts)
{
    if (std::all_of(amounts.begin(), amounts.end(),
                    [](float v) { return std::fabs(v) <= kStillAmount; }))
        return;
    positionAnimator.active = false;
    orientationAnimator.active = false;
    beaming = false;
    stepPending = true;
    if (player)
        player->setRedraw();
}

void CNavigation::setXYZSpeed(float x, float y, float z, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* s = inputs[size_t(slot)].speed;
    s[0] = x, s[1] = y, s[2] = z;
    InputChanged({x, y, z});
}

void CNavigation::setYPRSpeed(float yaw, float pitch, float roll, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* s = inputs[size_t(slot)].speed;
    s[3] = yaw, s[4] = pitch, s[5] = roll;
    InputChanged({yaw, pitch, roll});
}

void CNavigation::setOrbitSpeed(float x, float y, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* s = inputs[size_t(slot)].speed;
    s[SLOT_ORBIT_X] = x, s[SLOT_ORBIT_Y] = y;
    InputChanged({x, y});
}

void CNavigation::setXYZDelta(float x, float y, float z, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* d = inputs[size_t(slot)].delta.f;
    d[0] += x, d[1] += y, d[2] += z;
    InputChanged({x, y, z});
}

void CNavigation::setYPRDelta(float yaw, float pitch, float roll, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* d = inputs[size_t(slot)].delta.f;
    d[3] += yaw, d[4] += pitch, d[5] += roll;
    InputChanged({yaw, pitch, roll});
}

void CNavigation::setOrbitDelta(float x, float y, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    float* d = inputs[size_t(slot)].delta.f;
    d[SLOT_ORBIT_X] += x, d[SLOT_ORBIT_Y] += y;
    InputChanged({x, y});
}

void CNavigation::setOrbitRadiusDelta(float r, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    inputs[size_t(slot)].delta.f[SLOT_ORBIT_RADIUS] += r;
    InputChanged({r});
}

void CNavigation::setZoomDelta(float z, int slot)
{
    if (slot < 0 || size_t(slot) >= inputs.size())
        return;
    inputs[size_t(slot)].delta.f[SLOT_ZOOM] += z;
    InputChanged({z});
}

// --- Modes ---

int CNavigation::LookupNavigationMode(const char* name) const
{
    if (!name)
        return -1;
    for (const MoveMode* row = MoveModes; row->name; ++row)
        if (std::strcmp(name, row->name) == 0)
            return row->mode == NAV_WALK_OR_GAME ? (gameWalk ? NAV_GAME : NAV_WALK) : row->mode;
    return -1;
}

bool CNavigation::setNavigationMode(const char* name, bool announce)
{
    if (!name)
        return false;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    int mode = LookupNavigationMode(lower.c_str());
    static const char kRestricted[] = "_restricted";
    const size_t restrictedLength = sizeof kRestricted - 1;
    const size_t at = lower.find(kRestricted);
    if (at != std::string::npos && at > 0) {
        allowAnyNavigation = false;
        lower.resize(lower.size() >= restrictedLength ? lower.size() - restrictedLength : 0);
        mode = LookupNavigationMode(lower.c_str());
    }
    if (lower == "none") {
        allowAnyNavigation = false;
        mode = NAV_NONE;
    } else if (lower == "any") {
        mode = gameWalk ? NAV_GAME : NAV_WALK;
        allowAnyNavigation = true;
    }
    if (mode < 0)
        return false;
    setNavigationMode(_NavigationMode(mode), announce);
    return true;
}

const char* CNavigation::ModeName(int mode)
{
    for (const MoveMode* row = MoveModes; row->name; ++row)
        if (row->mode == mode)
            return row->name;
    return nullptr;
}

const char* CNavigation::getNavigationModeString() const
{
    return ModeName(selectedMode);
}

void CNavigation::setNavigationMode(_NavigationMode mode, bool announce)
{
    if (cameraBound)
        return;
    selectedMode = effectiveMode = mode;
    const char* message = mode == NAV_NONE ? "Navigation mode is now NONE." : nullptr;
    for (const ModeFlags& row : kModeFlags)
        if (row.mode == mode) {
            if (mode == NAV_SLIDE2D)
                StraightenIfOverGround();
            falling = row.falling;
            upright = row.upright;
            onGround = row.onGround;
            gravity = row.gravity;
            message = row.message;
            if (mode == NAV_WALK)
                StraightenIfOverGround();
            else if (mode == NAV_GAME)
                BalanceIfOverGround();
        }
    if (announce && message && player)
        player->Message(message, 2);
    if (selectedMode == NAV_FOLLOW)
        following = true;
    ModeChanged();
    if (player) {
        const char* name = ModeName(mode);
        player->NavigationFields().navigationMode.setValue(GString(name ? name : ""));
    }
}

void CNavigation::ModeChanged()
{
    mfUpdateCursorDW();
    if (player)
        player->NavigationEvents()->OnNavigationModeChanged(effectiveMode, selectedMode);
}

void CNavigation::setModifiedNavigationMode(bool on)
{
    if (modified != on)
        Zero(0);
    modified = on;
    if (on) {
        for (const auto& row : kModifiedModes)
            if (row[0] == selectedMode) {
                if (!cameraBound) {
                    effectiveMode = _NavigationMode(row[1]);
                    if (effectiveMode == NAV_FOLLOW)
                        following = true;
                    ModeChanged();
                }
                break;
            }
    } else {
        if (!cameraBound) {
            effectiveMode = selectedMode;
            if (effectiveMode == NAV_FOLLOW)
                following = true;
            ModeChanged();
        }
        falling = true;
        referencePointValid = false;
    }
    modifiedDirection = 0;
}

void CNavigation::setTemporaryBeamTo(bool on)
{
    temporaryBeamTo = on;
    if (!on && effectiveMode == NAV_FOLLOW)
        following = true;
    mfUpdateCursorDW();
}

uint32_t CNavigation::ComputeCursorWord(uint32_t word) const
{
    uint32_t bits = 0;
    switch (effectiveMode) {
    case NAV_WALK:
    case NAV_GEO_WALK:
        bits = 0x10000;
        break;
    case NAV_SLIDE:
    case NAV_SLIDE2D:
    case NAV_GEO_FLY_ALT:
        bits = 0x20000;
        break;
    case NAV_ROTATE:
    case NAV_EXAMINE:
    case NAV_GEO_EXAMINE:
        bits = 0x40000;
        break;
    case NAV_FLY:
    case NAV_GEO_FLY:
        bits = 0x80000;
        break;
    case NAV_PAN:
        bits = 0x100000;
        break;
    case NAV_LOOKAT:
        bits = 0x200000;
        break;
    case NAV_FOLLOW:
        bits = 0x400000;
        break;
    case NAV_ZOOM:
        bits = 0x800000;
        break;
    case NAV_EXAMINE_MODIFIED:
        bits = 0x1000000;
        break;
    case NAV_GAME:
        bits = 0x2000000;
        break;
    case NAV_WALK_MODIFIED:
        bits = modifiedDirection == -1 ? 0x20000 : modifiedDirection == 1 ? 0x100000 : 0x4000000;
        break;
    default:
        break;
    }
    if (temporaryBeamTo)
        bits |= 0x200000;
    return (word & kCursorLowHalf) | bits;
}

void CNavigation::mfUpdateCursorDW()
{
    if (player)
        player->SetCursorModeDW(ComputeCursorWord(uint32_t(player->GetCursorModeDW())));
}

void CNavigation::setActive(bool on)
{
    active = on;
    if (!player)
        return;
    player->SetMoving(on);
    uint32_t word = uint32_t(player->GetCursorModeDW());
    if (on) {
        player->NavigationEvents()->EndSensors(true);
        word |= kCursorNavigating;
    } else {
        word &= ~(kCursorCollision | kCursorNavigating);
    }
    player->SetCursorModeDW(word);
}

bool CNavigation::isActive() const
{
    if (active)
        return true;
    for (const CNavigationInput& in : inputs) {
        if (!in.used)
            continue;
        for (int c = 0; c < NAV_COMPONENTS; ++c)
            if (in.speed[c] != 0 || in.delta.get(c) != 0)
                return true;
    }
    return false;
}

void CNavigation::OnFocusChanged(bool gained)
{
    if (!gained && !cameraAnimating)
        mfResetPValues();
}

void CNavigation::setCameraIsBound(bool bound)
{
    cameraBound = bound;
    smoothing = !bound;
    thirdPersonChanged = true;
    if (!bound)
        Zero(0);
}

void CNavigation::SettingViewPoint()
{
    straightenPending = true;
    falling = onGround = false;
    stepPending = groundHold = true;
    positionAnimator.active = false;
    orientationAnimator.active = false;
    beaming = false;
    mfResetPValues();
}

void CNavigation::modifyGameSpeed(float power)
{
    gameSpeed = std::clamp(float(gameSpeed * std::pow(1.08, double(power))), 0.05f, 10.0f);
    if (player)
        player->SaveGameModeSpeed(gameSpeed);
}

void CNavigation::setExamineCenter(const Point3<float>* center)
{
    if (!center)
        return;
    examineCenter = *center;
    examineCenterFromBox = true;
}
