#include "view/CDefaultNavigation.h"

#include "render/GCamera.h"
#include "view/CNavigation.h"

#include <cmath>

namespace {

constexpr float kKeyScale = 2.5f;
constexpr float kWheelStep = 0.07f;
constexpr float kDragScale = 400;
constexpr float kDragCap = 1000;
constexpr float kGamePointerScale = 0.0026666666f;  // 1/375 per pixel

// A drag component past the dead zone, growing with the square of the excess.
float DeadZoneSquare(float v)
{
    const float dz = CDefaultNavigation::kDeadZone;
    if (v > dz)
        return std::min(((v - dz) / 5) * ((v - dz) / 5), kDragCap);
    if (v < -dz)
        return std::max(-((v + dz) / 5) * ((v + dz) / 5), -kDragCap);
    return 0;
}

bool Perspective(const CNavigation& n)
{
    return !n.GetCamera() || n.GetCamera()->perspective;
}

}  // namespace

void CModeInterpreter::HandleMovement(float x, float y, double, double)
{
    navigation->setYPRDelta(-x, -0.5f * y, 0, 0);
}

CDefaultNavigation::CDefaultNavigation(CNavigation* navigation)
    : navigation(navigation), inputSlot(navigation->AddInput()), interpreter(navigation)
{
}

CDefaultNavigation::~CDefaultNavigation()
{
    navigation->ReleaseInput(inputSlot);
}

void CDefaultNavigation::doDefaultKeyboardNavigation(float turn, float pitch, float, float strafe,
                                                     float move)
{
    if (!enabled)
        return;
    CNavigation& n = *navigation;
    n.CheckForStraighten();
    const float T = kKeyScale * turn, P = kKeyScale * pitch, S = kKeyScale * strafe,
                M = kKeyScale * move;
    const float s = n.translationSpeed, r = n.rotationSpeed, o = n.orbitSpeed;
    const int slot = inputSlot;
    const int selected = n.getNavigationMode();
    auto lookLike = [&] { n.setYPRSpeed(-T * r, -0.5f * P * r, 0, slot); };
    switch (n.getEffectiveMode()) {
    case NAV_WALK:
        n.setYPRSpeed(-1.5f * T * r, -M * r, 0, slot);
        n.setXYZSpeed(1.75f * S * s, 0, -1.75f * P * s, slot);
        break;
    case NAV_FLY:
        n.setYPRSpeed(-1.5f * T * r, 0, 0, slot);
        n.setXYZSpeed(1.75f * S * s, -1.75f * M * s, -1.75f * P * s, slot);
        break;
    case NAV_SLIDE:
        if (selected == NAV_FLY)
            n.setYPRSpeed(0, 0, 0, slot);
        if (selected == NAV_EXAMINE)
            n.setXYZSpeed(-T * s, P * s, 0, slot);
        else
            n.setXYZSpeed(T * s, -P * s, 0, slot);
        break;
    case NAV_ROTATE:
    case NAV_ZOOM:
        n.setXYZSpeed(0, 0, -P * s, slot);
        break;
    case NAV_EXAMINE:
        n.setOrbitSpeed(-4 * T * o, -4 * P * o, slot);
        n.setXYZSpeed(-S * s, M * s, 0, slot);
        break;
    case NAV_PAN:
        n.setYPRSpeed(-T * r, -0.5f * P * r, 0, slot);
        n.setXYZSpeed(1.75f * S * s, -1.75f * M * s, 0, slot);
        break;
    case NAV_GAME:
        lookLike();
        gameStrafeSpeed = float(1.65 * double(S) * double(s));
        gameMoveSpeed = float(-1.65 * double(M) * double(s));
        n.setXYZSpeed(n.gameSpeed * gameStrafeSpeed, 0, n.gameSpeed * gameMoveSpeed, slot);
        break;
    case NAV_FOLLOW:
        lookLike();
        break;
    case NAV_EXAMINE_MODIFIED:
        n.setXYZSpeed(-T * s, P * s, 0, slot);
        break;
    case NAV_WALK_MODIFIED:
        n.setYPRSpeed(0, 0, 0, slot);
        n.setXYZSpeed(T * s, -P * s, 0, slot);
        break;
    case NAV_LOOKAT:
        if (selected == NAV_LOOKAT && n.upright) {
            n.setYPRSpeed(-T * r, 0, 0, slot);
            n.setXYZSpeed(0, 0, -P * s, slot);
        } else {
            lookLike();
        }
        break;
    case NAV_SLIDE2D:
        n.setXYZSpeed(T * s, -P * s, 0, slot);
        break;
    default:
        break;
    }
}

void CDefaultNavigation::doDefaultWheelNavigation(int selected, int delta)
{
    if (!enabled)
        return;
    CNavigation& n = *navigation;
    n.CheckForStraighten();
    const float w = float(delta) / kWheelNotch;
    const float step = kWheelStep * w;
    const float s = n.translationSpeed, z = n.zoomSpeed;
    const int effective = n.getEffectiveMode();
    auto pitch = [&] { n.setYPRDelta(0, -step, 0, 0); };
    auto move = [&] {
        if (Perspective(n))
            n.setXYZDelta(0, 0, step * s, 0);
        else
            n.setZoomDelta(w * z, 0);
    };
    if (effective == NAV_LOOKAT || selected == NAV_LOOKAT) {
        if (n.upright)
            pitch();
        else
            move();
        return;
    }
    switch (selected) {
    case NAV_NONE:
        break;
    case NAV_SLIDE:
    case NAV_WALK_MODIFIED:
    case NAV_SLIDE2D:
        if (effective == NAV_WALK)
            pitch();
        else
            move();
        break;
    case NAV_EXAMINE:
        if (!n.GetAllowAnyNavigation())
            break;
        if (!Perspective(n)) {
            n.setZoomDelta(w * z, 0);
        } else if (effective == NAV_EXAMINE_MODIFIED) {
            n.setXYZDelta(0, 0, -step * s, 0);
        } else {
            const GCamera* c = n.GetCamera();
            const double d = c ? double((c->position - n.examineCenter).Length()) : 0;
            n.setOrbitRadiusDelta(float(w * d * 0.011 * s), 0);
        }
        break;
    case NAV_PAN:
        if (n.GetAllowAnyNavigation())
            move();
        break;
    case NAV_GAME:
        if (n.active) {
            n.modifyGameSpeed(w);
            n.setXYZSpeed(n.gameSpeed * gameStrafeSpeed, 0, n.gameSpeed * gameMoveSpeed, inputSlot);
        }
        break;
    default:
        pitch();
        break;
    }
}

int CDefaultNavigation::doDefaultNavigation(float dx, float dy, bool first)
{
    if (!enabled)
        return 0;
    CNavigation& n = *navigation;
    n.CheckForStraighten();
    const float o = n.orbitSpeed;
    const int mode = n.getEffectiveMode();
    switch (mode) {
    case NAV_NONE:
    case NAV_GAME:
    case NAV_ROLL:
    case 13:
    case 14:
    case NAV_LENS:
    case NAV_GEO_EXAMINE:
        return 1;
    case NAV_ROTATE:
        n.setXYZDelta(-0.05f * dx * o, 0, 0, 0);
        setSpeedFactor(NAV_ROTATE, 0, dy / kDragScale);
        return 1;
    case NAV_EXAMINE:
        n.setOrbitDelta(-0.05f * dx * o, -0.05f * dy * o, 0);
        return 1;
    case NAV_EXAMINE_MODIFIED:
        if (n.translationSpeed != 0)
            n.setTranslationDelta(dx, dy, 0);
        return 1;
    default:
        if (mode > NAV_GEO_WALK)
            return 1;
        break;
    }
    const float x = DeadZoneSquare(dx), y = DeadZoneSquare(dy);
    if (x == 0 && y == 0)
        return 0;
    if (modifiedDirection == 0) {
        modifiedDirection = first ? 1 : -1;
        n.modifiedDirection = modifiedDirection;
        if (mode == NAV_WALK_MODIFIED)
            n.mfUpdateCursorDW();
    }
    setSpeedFactor(mode, x / kDragScale, y / kDragScale);
    return 1;
}

void CDefaultNavigation::setSpeedFactor(int mode, float a, float b)
{
    if (!enabled)
        return;
    CNavigation& n = *navigation;
    const float s = n.translationSpeed, r = n.rotationSpeed, z = n.zoomSpeed;
    auto walkOrFly = [&] {
        if (Perspective(n))
            n.setXYZSpeed(0, 0, -b * s, 0);
        else
            n.setZoomDelta(b * z, 0);
        n.setYPRSpeed(-a * r, 0, 0, 0);
    };
    switch (mode) {
    case NAV_SLIDE:
    case NAV_SLIDE2D:
        n.setXYZSpeed(a * s, -b * s, 0, 0);
        break;
    case NAV_PAN:
        n.setYPRSpeed(-a * r, -b * r / 3, 0, 0);
        break;
    case NAV_FOLLOW:
    case NAV_LOOKAT:
        if (n.getNavigationMode() == NAV_LOOKAT && n.upright)
            walkOrFly();
        else
            n.setYPRSpeed(-a * r, -b * r / 3, 0, 0);
        break;
    case NAV_WALK:
    case NAV_FLY:
        walkOrFly();
        break;
    case NAV_WALK_MODIFIED:
        if (n.getNavigationMode() != NAV_WALK)
            break;
        if (modifiedDirection == -1) {
            n.setXYZSpeed(0.5f * a * s, 0, -b * s, 0);
            n.setYPRSpeed(0, 0, 0, 0);
        } else if (modifiedDirection == 1) {
            n.setXYZSpeed(0, 0, 0, 0);
            n.setYPRSpeed(-a * r, -b * r / 3, 0, 0);
        } else {
            n.setXYZSpeed(a * s, 0, 0, 0);
            n.setYPRSpeed(0, -b * r / 3, 0, 0);
        }
        break;
    case NAV_ZOOM:
        if (!Perspective(n)) {
            n.setZoomDelta(b * z, 0);
            break;
        }
        n.setXYZSpeed(0, 0, -b * s, 0);
        break;
    case NAV_ROTATE:
        n.setXYZSpeed(0, 0, -b * s, 0);
        break;
    default:
        break;
    }
}

void CDefaultNavigation::setModifyMode(bool on)
{
    if (navigation->isClassicStyle())
        modifiedDirection = 0;
    navigation->setModifiedNavigationMode(on);
}

void CDefaultNavigation::HandleMouseNav_Start(double)
{
    navigation->setActive(true);
    navigation->mouseNavigation = true;
    gameStrafeSpeed = gameMoveSpeed = 0;
}

void CDefaultNavigation::HandleMouseNav_Stop(double, double)
{
    navigation->mouseNavigation = false;
    navigation->setActive(false);
    gameStrafeSpeed = gameMoveSpeed = 0;
}

void CDefaultNavigation::HandleMouseNav_Movement(int dx, int dy, double dt, double time)
{
    if (!enabled)
        return;
    float x = float(dx) * kGamePointerScale, y = float(dy) * kGamePointerScale;
    const float ax = std::fabs(x), ay = std::fabs(y);
    if (ax > ay)
        y *= 0.2f + 0.8f * ay / ax;
    else if (ay > ax)
        x *= 0.2f + 0.8f * ax / ay;
    interpreter.HandleMovement(x, y, dt, time);
}
