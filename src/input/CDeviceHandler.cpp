/*
 * Carries input into the scene and answers 1 as soon as something consumes it. The pointer and key
 * methods first offer the event to the scene's mouse or key sensors, then, if listening() finds
 * interest, fill sharedEvent and hand it to triggerEvent(), which copies it for device sensors
 * that hold an event node of their own. That one shared node is reused for every event, so each
 * method has to write its fields before triggerEvent() and name them in the field set. Key presses
 * that nobody consumed end in keyboardCommands().
 */
#include "input/CDeviceHandler.h"

#include <vector>

#include "base/Ref.h"
#include "input/GBrowserInputEventFlags.h"
#include "input/GDeviceSensorLists.h"
#include "input/IEventDispatchContext.h"
#include "input/SnDeviceSensor.h"
#include "input/SnEvent.h"
#include "input/SnKeyDeviceSensorNode.h"
#include "input/SnMouseSensor.h"
#include "input/SnStringSensor.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "view/CNavigation.h"

RT_IMPLEMENT_TYPE(CDeviceHandler, GEventHandler)

namespace {

constexpr uint32_t kDeviceShift = IEventHandler::kMouseFlagShift;
constexpr uint32_t kDeviceControl = IEventHandler::kMouseFlagControl;
constexpr uint32_t kDeviceAlt = IEventHandler::kMouseFlagAlt;
constexpr int kDeviceKeyEnter = 0x0D, kDeviceKeyF7 = 0x76, kDeviceKeyF8 = 0x77;
// These are key codes, not characters: a letter key has its upper-case ASCII value whether or not
// shift is down, so 0x43 is the C key for both c and C.
constexpr int kDeviceKeyC = 0x43, kDeviceKeyG = 0x47, kDeviceKeyO = 0x4F, kDeviceKeyV = 0x56;

// Each node of the list of the given class, in list order, until call answers true.
template <class Node, class Call> bool offerEachInputNode(const SnMFNode& list, const Call& call)
{
    // Copied: a sensor's routes may change the scene and with it the list.
    std::vector<Ref<SnNode>> nodes;
    for (int i = 0; i < list.getNum(); ++i)
        nodes.emplace_back(list.get1(i));
    // Nodes of another class are passed over. The result is true only when a call answered true,
    // so an empty list and a list where nobody consumed the event look the same to the caller.
    for (const Ref<SnNode>& node : nodes)
        if (auto* sensor = dynamic_cast<Node*>(node.get()); sensor && call(sensor))
            return true;
    return false;
}

const char* deviceOnOff(bool on)
{
    return on ? "On" : "Off";
}

}  // namespace

CDeviceHandler::CDeviceHandler(IEventDispatchContext* owner) : GEventHandler(owner)
{
    // The handler holds its own counted reference, so the node outlives a change of the player's
    // event field and also exists when there is no player.
    sharedEvent = new SnEvent;
    sharedEvent->AddRef();
    if (player)
        player->EventFields().event.set(sharedEvent, true);
}

CDeviceHandler::~CDeviceHandler()
{
    sharedEvent->Release();
}

GDeviceSensorLists* CDeviceHandler::sceneInfo() const
{
    return player ? player->DeviceSensorLists() : nullptr;
}

bool CDeviceHandler::listening(uint32_t eventBits) const
{
    GDeviceSensorLists* info = sceneInfo();
    // One device sensor in the list is enough, whatever its own mask; triggerEvent() tests each
    // sensor's mask later. With no device sensors the player's eventMask must contain at least one
    // of the bits. A true answer also implies that player is not null.
    return info &&
        (info->deviceSensors.getNum() > 0 ||
         (uint32_t(player->EventFields().eventMask.getValue()) & eventBits));
}

void CDeviceHandler::sendPoints(const Point3<float>& pixel, const Point3<float>& screen)
{
    // Only x and y are passed on. Mind the crossed names: the screen argument lands in the
    // position field and the pixel argument in client, while the node's screen field stays at the
    // origin.
    sharedEvent->screen.setValue(Point2d<float>(0, 0));
    sharedEvent->position.setValue(Point2d<float>(screen.x, screen.y));
    sharedEvent->client.setValue(Point2d<float>(pixel.x, pixel.y));
}

void CDeviceHandler::sendType(uint32_t eventBits)
{
    // The lookup may yield null for bits without a name; the type then becomes an empty string
    // instead of a string built from a null pointer.
    const char* word = GEV_LookupBits(int32_t(eventBits));
    sharedEvent->type.setValue(GString(word ? word : ""));
}

// The event methods call this only after listening() answered true, which is why player is used
// without a check; any new caller has to ensure the same. The fields named in fieldSet must
// already be written to the shared node.
int CDeviceHandler::triggerEvent(uint32_t modifiers, uint32_t eventBits, uint32_t fieldSet)
{
    SnEvent& shared = *sharedEvent;
    shared.altKey.setValue((modifiers & kDeviceAlt) != 0);
    shared.ctrlKey.setValue((modifiers & kDeviceControl) != 0);
    shared.shiftKey.setValue((modifiers & kDeviceShift) != 0);
    // Set afresh for each event, since a FALSE left by the listener of an earlier event would make
    // this one look consumed.
    shared.returnValue.setValue(true);

    // The player's own change handling is not run: only the field's routes hear the event.
    SnField& playerEvent = player->EventFields().event;
    // The node in the field is not replaced, only its contents have changed, so the field is
    // flagged and triggered by hand.
    playerEvent.setFlags(SnField::changed);
    if (playerEvent.getFlags() & SnField::mayNotify) {
        // The flag is down while the routes run, so an event raised from inside them finds it
        // cleared and does not trigger this field a second time. It has to be restored afterwards
        // or later events would never reach the field's routes.
        playerEvent.clearFlags(SnField::mayNotify);
        playerEvent.OnTrigger();
        playerEvent.setFlags(SnField::mayNotify);
    }
    if (!shared.returnValue.getValue())
        return 1;

    // Fetched only now, because the routes just run may have replaced the world. An empty list
    // leaves the event unconsumed.
    GDeviceSensorLists* info = sceneInfo();
    if (!info || info->deviceSensors.getNum() == 0)
        return 0;
    // Counted references in a separate list keep each sensor alive and the loop steady while
    // routes alter the scene.
    std::vector<Ref<SnNode>> sensors;
    for (int i = 0; i < info->deviceSensors.getNum(); ++i)
        sensors.emplace_back(info->deviceSensors.get1(i));
    for (const Ref<SnNode>& node : sensors) {
        auto* sensor = dynamic_cast<SnDeviceSensor*>(node.get());
        // The mask is compared with the bits of this very event, so a sensor that wants only
        // double clicks is skipped for a plain press. enabled is read at the sensor's turn, so a
        // route of an earlier sensor can still switch it off.
        if (!sensor || !(sensor->eventMask() & eventBits) || !sensor->enabled.getValue())
            continue;
        SnNode* held = sensor->event.getValue();
        SnEvent* target = &shared;
        // A sensor with no node, or with the shared one, is served with the shared node directly.
        // One that holds its own node gets the values copied into it.
        if (held && held != &shared) {
            target = dynamic_cast<SnEvent*>(held);
            if (!target) {
                // A node that is not an SnEvent cannot take the values, so the sensor goes
                // inactive and delivery ends here with the event unconsumed.
                if (sensor->isActive.getValue())
                    sensor->isActive.setValue(false);
                return 0;
            }
            const Ref<SnNode> keep(target);
            // Only fields this event filled are copied, the others keep what the sensor's node
            // held. A key press passes kType | kKeyCode, 0x2 + 0x40 = 0x42, so type and keyCode
            // are copied while button and client stay as they were. The modifier keys are copied
            // for every event.
            if (fieldSet & kType)
                target->type.setValue(shared.type.getValue());
            target->altKey.setValue(shared.altKey.getValue());
            target->ctrlKey.setValue(shared.ctrlKey.getValue());
            target->shiftKey.setValue(shared.shiftKey.getValue());
            if (fieldSet & kButton)
                target->button.setValue(shared.button.getValue());
            if (fieldSet & kKeyCode)
                target->keyCode.setValue(shared.keyCode.getValue());
            if (fieldSet & kCharacter)
                target->character.setValue(shared.character.getValue());
            if (fieldSet & kClient)
                target->client.setValue(shared.client.getValue());
            if (fieldSet & kScreen)
                target->screen.setValue(shared.screen.getValue());
            if (fieldSet & kPosition)
                target->position.setValue(shared.position.getValue());
            if (fieldSet & kTranslation)
                target->translation.setValue(shared.translation.getValue());
            if (fieldSet & kRotation)
                target->rotation.setValue(shared.rotation.getValue());
            if (fieldSet & kData)
                target->data.setValue(shared.data.getValue());
            if (fieldSet & kDataType)
                target->dataType.setValue(shared.dataType.getValue());
            // The sensor's own node needs the same reset as the shared one, as the answer is read
            // from it below.
            target->returnValue.setValue(true);
        }
        if (!sensor->isActive.getValue())
            sensor->isActive.setValue(true);
        // The held node may be replaced by the routes below; keep it for the answer.
        const Ref<SnNode> keepTarget(target);
        // The shared node is set into the field, which also covers a sensor that held none. A node
        // of the sensor's own is already in place, so the field is only told that it changed.
        if (target == &shared)
            sensor->event.set(&shared, true);
        else
            sensor->event.OnChanged();
        // The first listener to set FALSE ends delivery, and sensors later in the list do not hear
        // the event.
        if (!target->returnValue.getValue())
            return 1;
    }
    return 0;
}

int CDeviceHandler::OnButtonDown(uint32_t flags, int button, const Point3<float>& pixel,
                                 const Point3<float>& screen, bool doubleClick)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnMouseSensor>(info->mouseSensors, [&](SnMouseSensor* s) {
            return s->triggerMouseDown(button, pixel, screen, flags);
        }))
        return 1;
    const uint32_t bits = doubleClick ? GEV_DBLCLICK : GEV_MOUSEDOWN;
    // Either bit in the player's eventMask lets both kinds of press through, so a mask with only
    // GEV_MOUSEDOWN still reports a double click. Device sensors are matched against the exact bit
    // in triggerEvent().
    if (!listening(GEV_MOUSEDOWN | GEV_DBLCLICK))
        return 0;
    sharedEvent->button.setValue(button);
    sendPoints(pixel, screen);
    sendType(bits);
    return triggerEvent(flags, bits, kType | kButton | kClient | kScreen | kPosition);
}

int CDeviceHandler::OnButtonUp(uint32_t flags, int button, const Point3<float>& pixel,
                               const Point3<float>& screen)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnMouseSensor>(info->mouseSensors, [&](SnMouseSensor* s) {
            return s->triggerMouseUp(button, pixel, screen, flags);
        }))
        return 1;
    if (!listening(GEV_MOUSEUP))
        return 0;
    sendPoints(pixel, screen);
    sharedEvent->button.setValue(button);
    sendType(GEV_MOUSEUP);
    return triggerEvent(flags, GEV_MOUSEUP, kType | kButton | kClient | kScreen | kPosition);
}

int CDeviceHandler::OnMouseMove(uint32_t flags, const Point3<float>& pixel,
                                const Point3<float>& screen)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnMouseSensor>(info->mouseSensors, [&](SnMouseSensor* s) {
            return s->triggerMouseMove(pixel, screen, flags);
        }))
        return 1;
    if (!listening(GEV_MOUSEMOVE))
        return 0;
    sendPoints(pixel, screen);
    sendType(GEV_MOUSEMOVE);
    return triggerEvent(flags, GEV_MOUSEMOVE, kType | kClient | kScreen | kPosition);
}

int CDeviceHandler::OnMouseWheel(uint32_t flags, int16_t delta, const Point3<float>& pixel,
                                 const Point3<float>& screen)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnMouseSensor>(info->mouseSensors, [&](SnMouseSensor* s) {
            return s->triggerMouseWheel(delta, pixel, screen, flags);
        }))
        return 1;
    if (!listening(GEV_MOUSEWHEEL))
        return 0;
    sendPoints(pixel, screen);
    sendType(GEV_MOUSEWHEEL);
    return triggerEvent(flags, GEV_MOUSEWHEEL, kType | kClient | kScreen | kPosition);
}

int CDeviceHandler::OnMouseLeave(const Point3<float>&, const Point3<float>&)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    // Every mouse sensor hears the leave; none consumes it.
    offerEachInputNode<SnMouseSensor>(info->mouseSensors, [](SnMouseSensor* s) {
        s->triggerMouseLeave();
        return false;
    });
    if (!listening(GEV_MOUSELEAVE))
        return 0;
    // The shared node keeps the points and button of an earlier event; only the type is announced,
    // and zero modifiers clear the three modifier fields.
    sendType(GEV_MOUSELEAVE);
    return triggerEvent(0, GEV_MOUSELEAVE, kType);
}

int CDeviceHandler::OnUpdateRayHit(const Point3<float>& pixel, const Point3<float>& screen, int)
{
    if (!listening(GEV_HITSTATUS))
        return 0;
    sendPoints(pixel, screen);
    // The button field carries the player's pick result for this event, not a mouse button. player
    // is known to exist because listening() answered true.
    sharedEvent->button.setValue(player->PickResult());
    sendType(GEV_HITSTATUS);
    return triggerEvent(0, GEV_HITSTATUS, kType | kButton | kClient | kScreen | kPosition);
}

int CDeviceHandler::OnKeyDown(uint32_t flags, int key)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnKeyDeviceSensorNode>(info->keySensors, [&](SnKeyDeviceSensorNode* s) {
            // The key is mapped by each sensor for itself, while the shared event below reports
            // the unmapped code.
            return s->triggerKeyDown(s->MapKey(key), flags);
        }))
        return 1;
    if (listening(GEV_KEYDOWN)) {
        sharedEvent->keyCode.setValue(key);
        // Emptied so that a character left by an earlier OnChar() is not read as part of this key
        // press.
        sharedEvent->character.setValue(GString());
        sendType(GEV_KEYDOWN);
        if (triggerEvent(flags, GEV_KEYDOWN, kType | kKeyCode) == 1)
            return 1;
    }
    // capturingText() is asked after the sensors and routes have run, so a string sensor they
    // switched on or off counts with its new state.
    return keyboardCommands(flags, key, capturingText());
}

bool CDeviceHandler::capturingText() const
{
    GDeviceSensorLists* info = sceneInfo();
    // The sensor must be both enabled and active; one that is merely enabled leaves the keyboard
    // commands working.
    for (int i = 0; info && i < info->keySensors.getNum(); ++i)
        if (auto* s = dynamic_cast<SnStringSensor*>(info->keySensors.get1(i));
            s && s->enabled.getValue() && s->isActive.getValue())
            return true;
    return false;
}

int CDeviceHandler::keyboardCommands(uint32_t flags, int key, bool capturing)
{
    CNavigation* navigation = player->Navigation();
    const bool anyNavigation = navigation && navigation->GetAllowAnyNavigation();
    const bool control = flags & kDeviceControl, shift = flags & kDeviceShift,
               alt = flags & kDeviceAlt;
    int answer = 0;
    // While a string sensor takes text, keys without control or alt are typing: no single-key
    // command runs and navigation does not see them.
    if (capturing && !control && !alt) {
        // Plain typing is consumed here. With shift held the press goes on to the shifted letters
        // below and is consumed at the end.
        if (!shift)
            return 1;
    } else if (key == kDeviceKeyF7) {
        // The press counts as consumed only if the player reports that the toggle took effect.
        if (player->ToggleFrameCounter())
            answer = 1;
    } else if (key == kDeviceKeyF8) {
        // Shift+F8 copies the coordinates even where navigation is not allowed; the other F8
        // presses toggle the display and need anyNavigation.
        if (shift && !control && !alt) {
            if (navigation)
                navigation->CopyCoordToClipBoard();
        } else if (anyNavigation) {
            navigation->displayCoordinates = !navigation->displayCoordinates;
            GString text("Coorddisplay is now ");
            text += deviceOnOff(navigation->displayCoordinates);
            player->Message(text.getString(), 0);
            answer = 1;
        }
    } else if (key == kDeviceKeyEnter && (alt || control)) {
        player->ToggleFullScreen();
        player->setRedraw();
    }
    // answer matters only for presses without control and shift. Alt+Enter therefore returns 0
    // here and is still offered to later handlers, while Ctrl+Enter runs on through the switch.
    if (!control && !shift)
        return answer;

    auto announce = [&](const char* what, bool on) {
        GString text(what);
        text += deviceOnOff(on);
        player->Message(text.getString(), 0);
    };
    // From here control or shift is held, and either of them will do for the letter commands.
    switch (key) {
    case kDeviceKeyC:
        if (anyNavigation) {
            navigation->collisionDetection = !navigation->collisionDetection;
            announce("Collisiondetection is now ", navigation->collisionDetection);
        }
        break;
    case kDeviceKeyG:
        if (anyNavigation) {
            navigation->upright = !navigation->upright;
            // falling follows the new gravity state and onGround is cleared in both directions, so
            // no ground contact is carried over from before the switch.
            navigation->falling = navigation->upright;
            navigation->onGround = false;
            announce("Gravity is now ", navigation->upright);
        }
        break;
    case kDeviceKeyO:
        // The player hands out a reference to its setting, so the assignment changes it in place;
        // the redraw makes the new state visible.
        player->OcclusionCulling() = !player->OcclusionCulling();
        player->setRedraw();
        announce("Occlusion Culling is now ", player->OcclusionCulling());
        break;
    case kDeviceKeyV:
        player->ViewCulling() = !player->ViewCulling();
        player->setRedraw();
        announce("Viewfrustrum Culling is now ", player->ViewCulling());
        break;
    default:
        break;
    }
    // Typed capitals stay with the string sensor.
    return capturing && !control && !alt ? 1 : 0;
}

int CDeviceHandler::OnKeyUp(uint32_t flags, int key)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnKeyDeviceSensorNode>(info->keySensors, [&](SnKeyDeviceSensorNode* s) {
            return s->triggerKeyUp(s->MapKey(key), flags);
        }))
        return 1;
    if (!listening(GEV_KEYUP))
        return 0;
    sharedEvent->keyCode.setValue(key);
    sharedEvent->character.setValue(GString());
    sendType(GEV_KEYUP);
    return triggerEvent(flags, GEV_KEYUP, kType | kKeyCode);
}

int CDeviceHandler::OnChar(uint32_t flags, int8_t signedCharacter)
{
    // Codes above 127 arrive negative in the signed parameter: -28 becomes 228 here, so sensors
    // and the shared event get values from 0 to 255.
    const uint8_t character = static_cast<uint8_t>(signedCharacter);
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    if (offerEachInputNode<SnKeyDeviceSensorNode>(info->keySensors, [&](SnKeyDeviceSensorNode* s) {
            return s->triggerChar(character, flags);
        }))
        return 1;
    if (!listening(GEV_CHARACTER))
        return 0;
    // A typed character has no key code, so the one left by the preceding key press is cleared.
    sharedEvent->keyCode.setValue(0);
    sharedEvent->character.setValue(SnKeyDeviceSensorNode::oneCharacter(character));
    sendType(GEV_CHARACTER);
    return triggerEvent(flags, GEV_CHARACTER, kType | kCharacter) == 1 ? 1 : 0;
}

int CDeviceHandler::OnFocusChanged(bool gained)
{
    GDeviceSensorLists* info = sceneInfo();
    if (!info)
        return 0;
    offerEachInputNode<SnMouseSensor>(info->mouseSensors, [&](SnMouseSensor* s) {
        s->triggerFocus(gained);
        return false;
    });
    info = sceneInfo();  // the mouse sensors' routes may have replaced the world
    if (!gained && info)
        offerEachInputNode<SnKeyDeviceSensorNode>(info->keySensors, [](SnKeyDeviceSensorNode* s) {
            // On losing the focus, key sensors get a release with the unmapped key -1, since the
            // real key up may go to another window.
            s->triggerKeyUp(-1, 0);
            return false;
        });
    if (!listening(GEV_FOCUS))
        return 0;
    // A focus event reports its direction in keyCode, 1 for gained and 0 for lost.
    sharedEvent->keyCode.setValue(gained ? 1 : 0);
    sharedEvent->character.setValue(GString());
    sendType(GEV_FOCUS);
    return triggerEvent(0, GEV_FOCUS, kType | kKeyCode);
}

int CDeviceHandler::OnDrop(uint32_t flags, const char* text, const char* type,
                           const Point3<float>& pixel, const Point3<float>& screen)
{
    if (!listening(GEV_DROP))
        return 0;
    sendPoints(pixel, screen);
    sendType(GEV_DROP);
    // Null text or type becomes an empty string, which also overwrites what an earlier drop left
    // in the shared node.
    sharedEvent->data.setValue(GString(text ? text : ""));
    sharedEvent->dataType.setValue(GString(type ? type : ""));
    return triggerEvent(flags, GEV_DROP, kType | kClient | kScreen | kPosition | kData | kDataType);
}
