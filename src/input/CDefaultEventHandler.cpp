/*
 * Turns mouse, wheel, keyboard, focus and capture events into camera navigation. Navigation()
 * holds the modes and navigation state, Input() does the steering, and both are looked up again at
 * each event. In classic style a left press arms a drag, movement past a threshold starts it and
 * the release ends it; in game style the pointer's offset from a starting position steers until
 * navigation is stopped. Keys change entries of a shared amounts array, which is then sent whole.
 * Control and the right button share one modified mode.
 */
#include "input/CDefaultEventHandler.h"

#include "base/GReporter.h"
#include "input/CEventDispatcher.h"
#include "input/IEventDispatchContext.h"
#include "render/GCamera.h"
#include "render/GRenderMethodStereo.h"
#include "scenegraph/SnSFBool.h"
#include "view/CDefaultNavigation.h"
#include "view/CNavigation.h"

#include <cmath>

RT_IMPLEMENT_TYPE(CDefaultEventHandler, GEventHandler)

namespace {

constexpr float kFirstPress = 0.3f;
constexpr float kRepeatPress = 1.0f;
constexpr uint32_t kControlBit = 0x1;  // modifier bit the control key holds
constexpr uint32_t kRightBit = 0x2;    // modifier bit the right button holds

}  // namespace

CDefaultEventHandler::CDefaultEventHandler(IEventDispatchContext* owner) : GEventHandler(owner) { }

CNavigation* CDefaultEventHandler::Navigation() const
{
    return player ? player->Navigation() : nullptr;
}

CDefaultNavigation* CDefaultEventHandler::Input() const
{
    return player ? player->DefaultNavigation() : nullptr;
}

bool CDefaultEventHandler::CameraBound() const
{
    const CNavigation* n = Navigation();
    // A missing navigation or input object counts as bound, so handlers that return on this test
    // can use both afterwards without checking for null.
    return !n || !Input() || n->cameraBound;
}

void CDefaultEventHandler::SendAmounts()
{
    // All five amounts go out together, so a change to one takes effect when this is called after
    // it.
    if (CDefaultNavigation* input = Input())
        input->doDefaultKeyboardNavigation(amounts[TURN], amounts[PITCH], amounts[THIRD],
                                           amounts[STRAFE], amounts[MOVE]);
}

void CDefaultEventHandler::Press(Amount which, float sign)
{
    float& a = amounts[which];
    // A positive product means the amount already points this way, as when a held key repeats.
    // With sign -1, an amount of 0 becomes -0.3 and the next press makes it -1; pressing the
    // opposite key then gives 0.3, not a sum.
    a = a * sign > 0 ? sign * kRepeatPress : sign * kFirstPress;
}

void CDefaultEventHandler::SetIsNavigating(bool on)
{
    if (player)
        player->EventFields().isNavigating.setValue(on);
}

// --- Modified mode ---

void CDefaultEventHandler::SetModifyModeOn(uint32_t bit)
{
    // The bit is recorded before any check, so a later release finds it whatever happens here.
    // Each source has its own bit: with control and the right button both held the bits are 3,
    // releasing control leaves 2, and the mode ends once they reach 0.
    modifierBits |= bit;
    CNavigation* n = Navigation();
    if (!n || !Input() || !n->GetAllowAnyNavigation() || modify)
        return;
    Input()->setModifyMode(true);
    modify = true;
    // Entering modified examine in the middle of a drag means no button press will set the
    // reference point, as OnButtonDown does. The examine centre's screen position is used, or the
    // centre itself if it has none.
    if (navigating && n->getEffectiveMode() == NAV_EXAMINE_MODIFIED &&
        n->getNavigationMode() == NAV_EXAMINE) {
        float x = 0, y = 0;
        if (n->getExamineCenterScreenCoords(x, y))
            n->setTranslationReferencepoint(x, y);
        else
            n->setTranslationReferencepoint(n->examineCenter);
    }
    // Restarts the drag from the current position, so that the distance covered in the old mode
    // does not cause a jump in the new one.
    point = lastPoint;
}

void CDefaultEventHandler::SetModifyModeOff(uint32_t bit)
{
    modifierBits &= ~bit;
    CNavigation* n = Navigation();
    // While the other source is still held, the mode stays on.
    if (modifierBits != 0 || !n || !Input() || !n->GetAllowAnyNavigation() || !modify)
        return;
    Input()->setModifyMode(false);
    modify = false;
    point = lastPoint;
}

// --- Buttons and drags ---

int CDefaultEventHandler::OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                                       const Point3<float>& screen, bool)
{
    CNavigation* n = Navigation();
    if (CameraBound() || !n->isClassicStyle())
        return 0;
    // The right button acts as a modifier here, and just while the left one is down.
    if (button == kButtonRight && (flags & kMouseFlagLeft)) {
        SetModifyModeOn(kRightBit);
        return 0;
    }
    if (button != kButtonLeft)
        return 0;
    // point stays at the press and measures the drag; lastPoint follows the pointer and gives the
    // steps between moves.
    point = lastPoint = pixel;
    lastScreen = screen;
    buttonDown = true;
    // Fixes what the coming drag works around. A centre marked as fixed is not replaced by the
    // press position.
    switch (n->getEffectiveMode()) {
    case NAV_EXAMINE:
        if (!n->examineCenterFixed)
            n->setExamineCenter(screen.x, screen.y);
        break;
    case NAV_EXAMINE_MODIFIED:
        n->setTranslationReferencepoint(screen.x, screen.y);
        break;
    case NAV_FOLLOW:
        n->PickFollowObject(screen.x, screen.y, flags);
        break;
    default:
        break;
    }
    // An answer of 0 does not mean the press was ignored: the drag is armed by now.
    return 0;
}

int CDefaultEventHandler::OnButtonUp(uint32_t flags, int button, const Point3<float>&,
                                     const Point3<float>& screen)
{
    CNavigation* n = Navigation();
    if (CameraBound() || !n->isClassicStyle())
        return 0;
    // The release is handled whether or not the left button is still held, so the right button's
    // bit cannot outlive it here.
    if (button == kButtonRight) {
        SetModifyModeOff(kRightBit);
        return 0;
    }
    if (button != kButtonLeft)
        return 0;
    int answer = 0;
    if (navigating) {
        n->mouseNavigation = false;
        n->setActive(false);
        n->Zero(0);
        answer = 1;
    }
    buttonDown = false;
    if (n->temporaryBeamTo || n->getEffectiveMode() == NAV_LOOKAT) {
        // A release without a drag is a click, which beams to the picked position or, with
        // control, changes the target distance.
        if (!navigating) {
            if (flags & kMouseFlagControl)
                n->SetTargetDistanceTo(screen);
            else
                n->beamTo(screen, true);
        } else if (!(n->getEffectiveMode() != NAV_WALK && n->getNavigationMode() == NAV_LOOKAT)) {
            // Reached after a drag when the effective mode is walk or the chosen mode is not
            // look-at.
            Input()->setModifyMode(false);
            modify = false;
        }
    }
    if (n->getEffectiveMode() == NAV_WALK_MODIFIED) {
        Input()->modifiedDirection = 0;
        n->modifiedDirection = 0;
        n->mfUpdateCursorDW();
    }
    // Cleared this late because the branches above still need to tell a click from a drag.
    navigating = false;
    return answer;
}

int CDefaultEventHandler::OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                                      const Point3<float>& screen)
{
    CNavigation* n = Navigation();
    if (CameraBound())
        return 0;
    lastScreen = screen;
    if (!n->isClassicStyle()) {
        if (!gameNavigation)
            return 0;
        // Capture asked for by mfStartGameNav is taken here, on the first move after it.
        if (capturePending) {
            player->SetCapture();
            capturePending = false;
        }
        const double t = player->GlobalTime();
        // A mode change since the start ends game navigation at this move. Until then the steering
        // gets the offset from the start and the time since the last step.
        if (n->getNavigationMode() == startMode) {
            Input()->HandleMouseNav_Movement(int(pixel.x) - gameStartX, int(pixel.y) - gameStartY,
                                             t - gameTime, t);
            gameTime = t;
            return 1;
        }
        Input()->HandleMouseNav_Stop(t - gameTime, t);
        gameNavigation = false;
        gameTime = t;
        SetIsNavigating(false);
        return 0;
    }

    float dx = pixel.x - point.x, dy = pixel.y - point.y;
    // Kept from before the threshold test, so that the move which starts a drag can be told from
    // later ones.
    const bool wasNavigating = navigating;
    // Smaller movements leave the press a click, which OnButtonUp treats differently.
    if (buttonDown && !navigating &&
        (std::fabs(dx) > kDragThreshold || std::fabs(dy) > kDragThreshold)) {
        n->setActive(true);
        n->mouseNavigation = true;
        navigating = true;
    }
    if (!navigating)
        return 0;
    // Examine modes move by increments; the others steer by the distance from the press, like
    // a joystick.
    const int mode = n->getEffectiveMode();
    // Back exactly on the press position nothing is sent, and lastPoint is left alone, so the next
    // step is measured from the earlier position.
    if (mode == NAV_EXAMINE && pixel.x == point.x && pixel.y == point.y && pixel.z == point.z)
        return 1;
    if (mode == NAV_EXAMINE_MODIFIED) {
        // The grabbed point follows the pointer to where it is now.
        dx = screen.x;
        dy = screen.y;
    } else if (mode == NAV_EXAMINE || mode == NAV_GEO_EXAMINE) {
        // The first move of a drag sends 0, so crossing the threshold does not jerk the view. If
        // the drag starts at x = 110 and the next move is at 113, dx is 0 and then 3.
        dx = wasNavigating ? pixel.x - lastPoint.x : 0;
        dy = wasNavigating ? pixel.y - lastPoint.y : 0;
    }
    lastPoint = pixel;
    Input()->doDefaultNavigation(dx, dy, !wasNavigating);
    return 1;
}

int CDefaultEventHandler::OnMouseWheel(uint32_t, int16_t delta, const Point3<float>&,
                                       const Point3<float>&)
{
    if (CameraBound())
        return 0;
    // The wheel needs no drag, works in both styles and goes by the chosen mode, not the effective
    // one.
    Input()->doDefaultWheelNavigation(Navigation()->getNavigationMode(), delta);
    return 1;
}

int CDefaultEventHandler::OnCaptureChanged()
{
    CNavigation* n = Navigation();
    if (!n)
        return 0;
    // Once capture is lost the button release may not arrive here, so the drag is ended as a
    // release would, and the turning keys and speeds are cleared too.
    if (amounts[TURN] != 0 || amounts[PITCH] != 0 || navigating) {
        n->mouseNavigation = false;
        n->setActive(false);
        n->Zero(0);
        navigating = buttonDown = false;
        amounts[TURN] = amounts[PITCH] = 0;
        n->setXYZSpeed(0, 0, 0, 0);
        n->setYPRSpeed(0, 0, 0, 0);
    }
    if (n->getEffectiveMode() == NAV_GAME)
        mfStopGameNav();
    return 0;
}

int CDefaultEventHandler::OnFocusChanged(bool gained)
{
    if (CNavigation* n = Navigation())
        n->OnFocusChanged(gained);
    return 0;
}

void CDefaultEventHandler::OnNavigationModeChanged(_NavigationMode effective, _NavigationMode)
{
    if (effective != NAV_GAME)
        return;
    // Game mode starts at rest. While game navigation is off, OnKeyUp ignores the arrow keys in
    // this mode, so an arrow held through the change would otherwise keep its amount.
    for (float& a : amounts)
        a = 0;
    gameNavigation = false;
    SendAmounts();
    SetIsNavigating(false);
}

// --- Game navigation ---

void CDefaultEventHandler::mfStartGameNav()
{
    // A second start while running would move the origin and restart the clock, so it is ignored.
    if (gameNavigation || !player || !Input())
        return;
    // Started from the keyboard: offsets are measured from where the pointer is now.
    gameStartX = int32_t(lastPoint.x);
    gameStartY = int32_t(lastPoint.y);
    // Capture waits for the first mouse move instead of being taken here.
    capturePending = true;
    gameTime = player->GlobalTime();
    gameNavigation = true;
    // OnMouseMove compares against this to notice that the mode has changed.
    startMode = Navigation()->getNavigationMode();
    Input()->HandleMouseNav_Start(gameTime);
    SetIsNavigating(true);
}

void CDefaultEventHandler::mfStopGameNav()
{
    if (!gameNavigation || !player || !Input())
        return;
    const double t = player->GlobalTime();
    Input()->HandleMouseNav_Stop(t - gameTime, t);
    // Cleared before ReleaseCapture below, so that if the release leads back through
    // OnCaptureChanged, the nested call returns at the guard.
    gameNavigation = false;
    gameTime = t;
    for (float& a : amounts)
        a = 0;
    SendAmounts();
    player->ReleaseCapture();
    SetIsNavigating(false);
}

// --- Keys ---

int CDefaultEventHandler::OnKeyDown(uint32_t flags, int key)
{
    if (!player)
        return 0;
    CNavigation* n = Navigation();
    if (key == VK_ESCAPE) {
        // Escape undoes one thing at a time: full screen first, then running game navigation, and
        // further down a camera animation or the current view. These first two work even when the
        // camera is bound.
        if (player->GetFullScreen()) {
            player->SetFullScreen(false);
            return 1;
        }
        if (n && n->getEffectiveMode() == NAV_GAME && gameNavigation) {
            mfStopGameNav();
            return 1;
        }
    }
    // The stereo method sees the key before navigation does and can consume it, also when the
    // camera is bound.
    if (player->StereoRenderMethod() && player->StereoRenderMethod()->OnKeyDown(flags, key) == 1)
        return 1;
    if (CameraBound())
        return 0;
    const int mode = n->getEffectiveMode();
    // In game mode the arrows do nothing until game navigation is running.
    const bool arrowsWork = !(mode == NAV_GAME && !gameNavigation);
    switch (key) {
    case VK_SHIFT:
        n->fast = true;
        return 0;
    case VK_CONTROL:
        // In game mode control pauses: pressing it stops navigation and OnKeyUp starts it again on
        // release.
        if (mode == NAV_GAME)
            mfStopGameNav();
        else
            SetModifyModeOn(kControlBit);
        return 0;
    case VK_ESCAPE:
        // A running animation is just stopped. Otherwise the first viewpoint is requested, and the
        // camera is reset if that answers 0.
        if (player->CameraAnimating())
            player->AnimateCameraStop();
        else if (player->SetViewpoint(0, true) == 0)
            player->ResetCamera(false, true, 0, false);
        return 1;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        if (!arrowsWork)
            break;
        // Left and up are negative, right and down positive. A repeat of the held key raises the
        // amount from 0.3 to 1.
        Press(key == VK_LEFT || key == VK_RIGHT ? TURN : PITCH,
              key == VK_LEFT || key == VK_UP ? -1.0f : 1.0f);
        SendAmounts();
        return 1;
    case VK_ADD:
    case VK_SUBTRACT:
        if (mode == NAV_GEO_EXAMINE || mode == NAV_GEO_FLY || mode == NAV_GEO_FLY_ALT) {
            SendAmounts();
            return 0;
        }
        break;
    case VK_F2:
        if (n->GetAllowAnyNavigation()) {
            // Steps through the modes by number: after 12 comes 13, which wraps to walk.
            const int next = n->getNavigationMode() + 1;
            n->setNavigationMode(_NavigationMode(next == 13 ? NAV_WALK : next), true);
        }
        return 1;
    // The setting lasts while the key is held, as OnKeyUp clears it. In between, a click beams the
    // camera whatever the mode.
    case VK_F3:
        if (n->GetAllowAnyNavigation())
            n->setTemporaryBeamTo(true);
        return 1;
    default:
        break;
    }
    // With control held the letters below do not steer; control alone is left unhandled, and
    // control with shift selects commands.
    if (flags & kMouseFlagControl) {
        if (!(flags & kMouseFlagShift) || !n->GetAllowAnyNavigation())
            return 0;
        return ControlShiftLetter(key);
    }
    if (!gameNavigation)
        return 0;
    switch (key) {
    case 'A':
        Press(STRAFE, -1);
        break;
    case 'D':
        Press(STRAFE, 1);
        break;
    case 'W':
        Press(MOVE, -1);
        break;
    case 'S':
        Press(MOVE, 1);
        break;
    default:
        return 0;
    }
    SendAmounts();
    return 1;
}

int CDefaultEventHandler::ControlShiftLetter(int key)
{
    // Called after OnKeyDown has checked the player and the camera, so neither is checked again
    // here.
    CNavigation* n = Navigation();
    const bool geo = player->GeoMode();
    // The reporter puts "Warning: " before the text.
    auto refuse = [&](const char* text) {
        // A refused letter still counts as handled: the switch ends and 1 is returned, with the
        // mode unchanged.
        if (GReporter* reporter = player->GetReporter())
            reporter->Warning("%s navigation not supported in geo mode.", text);
    };
    auto mode = [&](int m) { n->setNavigationMode(_NavigationMode(m), true); };
    switch (key) {
    case 'B':
        mode(NAV_LOOKAT);
        break;
    case 'E':
        // In geo mode examine, fly and walk have variants of their own, while pan, game, slide and
        // zoom are refused.
        mode(geo ? NAV_GEO_EXAMINE : NAV_EXAMINE);
        break;
    case 'F':
        mode(geo ? NAV_GEO_FLY : NAV_FLY);
        break;
    case 'O':
        mode(NAV_FOLLOW);
        break;
    case 'P':
        geo ? refuse("PAN") : mode(NAV_PAN);
        break;
    case 'Q':
        geo ? refuse("GAME") : mode(NAV_GAME);
        break;
    case 'R':
        player->Dispatcher().SetNavigationOnly(!player->Dispatcher().GetNavigationOnly());
        // Reads the setting back after the toggle, so sensors are ended when it is switched on,
        // not off.
        if (player->Dispatcher().GetNavigationOnly())
            player->Dispatcher().EndSensors(true);
        break;
    case 'S':
        geo ? refuse("SLIDE") : mode(NAV_SLIDE);
        break;
    case 'U':
        n->Straighten();
        break;
    case 'W':
        mode(geo ? NAV_GEO_WALK : NAV_WALK);
        break;
    case 'Z':
        geo ? refuse("ZOOM") : mode(NAV_ZOOM);
        break;
    default:
        return 0;
    }
    return 1;
}

int CDefaultEventHandler::OnKeyUp(uint32_t, int key)
{
    if (CameraBound())
        return 0;
    CNavigation* n = Navigation();
    const int mode = n->getEffectiveMode();
    const bool arrowsWork = !(mode == NAV_GAME && !gameNavigation);
    switch (key) {
    case VK_SHIFT:
        n->fast = false;
        break;
    case VK_CONTROL:
        // The counterpart of OnKeyDown: releasing control starts game navigation, or drops
        // control's bit in the other modes.
        if (mode == NAV_GAME)
            mfStartGameNav();
        else
            SetModifyModeOff(kControlBit);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Either key's release zeroes the shared amount, even with the opposite key still held;
        // that key's next repeat then starts again from 0.3.
        if (arrowsWork) {
            amounts[TURN] = 0;
            SendAmounts();
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (arrowsWork) {
            amounts[PITCH] = 0;
            SendAmounts();
        }
        break;
    case VK_F3:
        if (n->GetAllowAnyNavigation())
            n->setTemporaryBeamTo(false);
        break;
    case 'A':
    case 'D':
        // Letters steer just while game navigation runs; mfStopGameNav has already zeroed their
        // amounts otherwise.
        if (gameNavigation) {
            amounts[STRAFE] = 0;
            SendAmounts();
        }
        break;
    case 'W':
    case 'S':
        if (gameNavigation) {
            amounts[MOVE] = 0;
            SendAmounts();
        }
        break;
    default:
        break;
    }
    return 0;
}
