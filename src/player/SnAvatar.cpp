/*
 * Turns the root nodes of a loaded file into an avatar that can be placed, hidden and touched. The
 * first PrepareChildren that finds a usable node runs prepare, which picks it, adds the wrappers
 * that the binding reports as lacking, sends the current field values and then routes later
 * changes. GAvatarBinding keeps the targets and eventIn indices that this work relies on; its
 * transformTarget also marks the work as done. Unload drops these links before the Inline unloads,
 * so that a new file is prepared afresh.
 */
#include "player/SnAvatar.h"

#include "input/SnTouchSensor.h"
#include "nodes/grouping/SnSwitch.h"
#include "nodes/grouping/SnTransform.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnNameSpace.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"
#include "view/SnWorldInfo.h"

SN_NODE_IMPLEMENT(SnAvatar, SnInline)

SnAvatar::SnAvatar()
{
    scale.setValue(Point3<float>(1, 1, 1));
    touchTime.setValue(-1);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    addMetadataField(r);
    r.field("url", url, SnFieldKindExposedField);
    r.eventIn("set_unload", SN_FIELD_HANDLER(SnInline::set_unload), SnSFBool::info, SnSFBoolClass);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("position", position, SnFieldKindExposedField);
    r.field("rotation", rotation, SnFieldKindExposedField);
    r.field("scale", scale, SnFieldKindExposedField);
    r.field("avatarSize", avatarSize, SnFieldKindExposedField);
    r.field("whichChoice", whichChoice, SnFieldKindExposedField);
    r.field("isOver", isOver, SnFieldKindExposedField);
    r.field("touchTime", touchTime, SnFieldKindExposedField);
    r.field("nickname", nickname, SnFieldKindExposedField);
    r.eventIn("set_gesture", SN_FIELD_HANDLER(SnAvatar::set_gesture), SnSFInt32::info,
              SnSFInt32Class);
    r.field("chatGesture", chatGesture, SnFieldKindExposedField);
    r.field("isAvatar", isAvatar, SnFieldKindExposedField);
    r.field("isPilot", isPilot, SnFieldKindExposedField);
    r.field("avatarURL", avatarURL, SnFieldKindExposedField);
    r.field("properties", properties, SnFieldKindExposedField);
    r.field("avatarNode", avatarNode, SnFieldKindExposedField);
    setStandardNode(false);
}

void SnAvatar::set_avatarNode(SnMFNode* nodes)
{
    // For the roots WorldInfo, Viewpoint, Transform the loop stops at index 2 and takes the
    // Transform.
    for (int i = 0; nodes && i < nodes->getNum(); i++) {
        SnNode* node = nodes->get1(i);
        if (node && !node->IsA(SnWorldInfo::info) && !node->IsA(SnNavigationInfo::info) &&
            !node->IsA(SnLightNode::info) && !node->IsA(SnViewpointNode::info)) {
            avatarNode.set(node, true);
            return;
        }
    }
}

void SnAvatar::set_gesture(SnField* value)
{
    auto* gesture = dynamic_cast<SnSFInt32*>(value);
    GPlayer* player = GPlayer::From(getBrowser());
    if (!gesture || !player)
        return;
    // Gestures count from 1 outside and from 0 in the binding: a value of 3 passes index 2, with
    // the unchanged 3 beside it for an avatar that takes the number itself.
    binding.PlayGesture(gesture->getValue() - 1, player->time_changed, *gesture);
}

void SnAvatar::route(SnNode* from, int fromIndex, SnNode* to, int toIndex)
{
    // prepare passes on an index of -1 for what a node lacks; such a route is dropped here, so the
    // caller needs no test.
    if (from && to && fromIndex >= 0 && toIndex >= 0)
        instanceRoute(from, fromIndex, to, toIndex, false);
}

void SnAvatar::prepare(GPlayer* player)
{
    set_avatarNode(&children);
    SnNode* a = avatarNode.getValue();
    if (!a)
        return;
    Ref<SnNode> hold(a);
    auto outIndex = [](SnNode* node, const char* name, TypeId type) {
        const SnFieldData* data = node->getFieldData();
        return data ? data->getEventOutIndex(node, name, type, false) : -1;
    };
    Ref<SnNode> wrapper(a);
    touchTarget = a;
    isOverIndex = outIndex(a, "isOver", SnSFBool::info);
    touchTimeIndex = outIndex(a, "touchTime", SnSFTime::info);
    // An avatar node that cannot be placed itself goes under a new Transform together with all its
    // sibling roots, so lights and the like move with it.
    if (!binding.SetTransformTarget(a)) {
        Ref<SnTransform> transform(new SnTransform);
        transform->setBrowser(player);
        for (int i = 0; i < children.getNum(); i++)
            transform->children.append(children.get1(i));
        transform->children.OnChanged();
        binding.SetTransformTarget(transform.get());
        wrapper = transform.get();
        // Both outputs come from the new sensor even when only one was missing, so isOver and
        // touchTime have the same source. A TouchSensor senses its siblings, hence its place in
        // the Transform.
        if (isOverIndex < 0 || touchTimeIndex < 0) {
            Ref<SnTouchSensor> touch(new SnTouchSensor);
            touch->setBrowser(player);
            touchTarget = touch.get();
            isOverIndex = outIndex(touch.get(), "isOver", SnSFBool::info);
            touchTimeIndex = outIndex(touch.get(), "touchTime", SnSFTime::info);
            transform->children.append(touch.get());
            transform->children.OnChanged();
        }
    }
    if (!binding.SetSwitchTarget(a)) {
        Ref<SnSwitch> hider(new SnSwitch);
        hider->setBrowser(player);
        // A Switch shows nothing at its default of -1; 0 selects the one choice. This node's
        // whichChoice is routed below but not sent, so 0 holds until that field changes.
        hider->whichChoice.setValue(0);
        hider->choice.append(wrapper.get());
        hider->choice.OnChanged();
        binding.SetSwitchTarget(hider.get());
        wrapper = hider.get();
    }
    binding.SetEventTarget(a);
    binding.SetGestureTarget(a);
    chatGestureIndex = GAvatarBinding::EventIn(a, "set_chatGesture", SnMFString::info);
    if (wrapper.get() != a) {
        children.deleteAll();
        children.append(wrapper.get());
        children.OnChanged();
    }
    if (player)
        GAvatarBinding::SendNamed(a, "set_sharedZone", player->sharedZone);
    GAvatarBinding::SendNamed(a, "set_url", avatarURL);
    GAvatarBinding::SendNamed(a, "set_nickname", nickname);
    GAvatarBinding::SendNamed(a, "set_isPilot", isPilot);
    SnNode* placed = binding.transformTarget.get();
    GAvatarBinding::Send(placed, binding.positionIndex, position);
    GAvatarBinding::Send(placed, binding.rotationIndex, rotation);
    GAvatarBinding::Send(placed, binding.scaleIndex, scale);
    GAvatarBinding::Send(a, chatGestureIndex, chatGesture);
    if (player)
        GAvatarBinding::Send(a, binding.enterWorldIndex, player->time_changed);

    // Routes carry only changes made from now on, which is why the present values were sent
    // directly above.
    route(this, getFieldIndex(&position), placed, binding.positionIndex);
    route(this, getFieldIndex(&rotation), placed, binding.rotationIndex);
    route(this, getFieldIndex(&scale), placed, binding.scaleIndex);
    route(this, getFieldIndex(&whichChoice), binding.switchTarget.get(), binding.whichChoiceIndex);
    route(this, getFieldIndex(&chatGesture), a, chatGestureIndex);
    route(touchTarget.get(), isOverIndex, this, getFieldIndex(&isOver));
    route(touchTarget.get(), touchTimeIndex, this, getFieldIndex(&touchTime));
    if (SnNameSpace* names = getNameSpace())
        names->deleteAll();
}

int SnAvatar::PrepareChildren(GTraversal& caller, GPlayer* player)
{
    // Tried on each traversal until a target exists, since before the file is loaded there is no
    // child to pick. It comes first so that the Inline prepares the wrapped children.
    if (!binding.transformTarget)
        prepare(player);
    return SnInline::PrepareChildren(caller, player);
}

bool SnAvatar::Unload()
{
    binding.Clear();
    touchTarget = nullptr;
    isOverIndex = touchTimeIndex = chatGestureIndex = -1;
    {
        // The field is emptied without notice, so that no receiver takes the unloading for a new
        // choice of avatar.
        SnSilentAssignment quiet(avatarNode);
        avatarNode.set(nullptr, false);
    }
    avatarNode.setDefault(true);
    return SnInline::Unload();
}
