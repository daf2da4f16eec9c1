/*
 * Draws a group's children into one or more composite textures in a single pass, then may lay a
 * second set of children flat over the frame. Do runs UpdateTexture first and DrawOverlay after
 * it, with the drawing flag held across both. UpdateTexture defines the targets, binds them, draws
 * between the Begin and End of a GTargetPass, and then gives the target and render path back.
 * Without a first target, the same pass goes into the current viewport of the frame. Both halves
 * change state on the shared traversal and render state, so what they save must be put back in the
 * order shown.
 */
#include "nodes/targets/SnGroupRenderToTexture.h"

#include <algorithm>
#include <optional>

#include "base/GString.h"
#include "nodes/targets/GTargetPass.h"
#include "nodes/targets/SnCompositeTexture3D.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/SnBackgroundNode.h"

SN_NODE_IMPLEMENT(SnGroupRenderToTexture, SnGroup)

namespace {

SnCompositeTexture3D* CompositeOf(SnNode* entry, GTraversal& t)
{
    // Eval may answer another node than the entry itself, so the type test is made on its result;
    // a null entry or another kind of node gives null.
    SnNode* node = entry ? entry->Eval(t) : nullptr;
    return node && node->IsA(SnCompositeTexture3D::info) ? static_cast<SnCompositeTexture3D*>(node)
                                                         : nullptr;
}

// Clears the flag it holds on every way out.
struct DrawingMark {
    explicit DrawingMark(bool& f) : flag(f) { flag = true; }
    ~DrawingMark() { flag = false; }
    bool& flag;
};

}  // namespace

SnGroupRenderToTexture::SnGroupRenderToTexture()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("path", path, SnFieldKindExposedField);
    r.field("outputTexture", outputTexture, SnFieldKindExposedField);
    r.field("outputDepthTexture", outputDepthTexture, SnFieldKindExposedField);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("outputChildren", outputChildren, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    setStandardNode(false);
}

// Follows the first entry only: it is evaluated, checked to be a texture, and then asked for its
// own EvalTexture. An empty list, a null entry or another node type gives null.
SnTexture* SnGroupRenderToTexture::EvalTexture(GglRenderTraversal& t)
{
    SnNode* first = outputTexture.getNum() > 0 ? outputTexture.get1(0) : nullptr;
    SnNode* node = first ? first->Eval(t) : nullptr;
    if (!node || !node->IsA(SnTexture::info))
        return nullptr;
    return static_cast<SnTexture*>(node)->EvalTexture(t);
}

int SnGroupRenderToTexture::Do(GglRenderTraversal& t)
{
    if (!enabled.getValue())
        return SnGroup::Do(t);
    // A group inside its own children (directly or through USE) is drawn by the outer visit.
    if (drawing)
        return 0;
    // Held until Do returns, so a group reached again through outputChildren is stopped just as
    // one reached through children.
    DrawingMark mark(drawing);
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const int answer = UpdateTexture(t);
    if (outputChildren.getNum() == 0)
        return answer;
    return DrawOverlay(t);
}

int SnGroupRenderToTexture::UpdateTexture(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return -4;
    const double now = SnCompositeTexture3D::WorldTime(t);
    // Colour targets by position, as many as the device draws into at once and one more: the
    // render state trims a binding it cannot make whole, and says so.
    SnCompositeTexture3D* slots[kMaxTargets] = {};
    GTextureHandle handles[kMaxTargets];
    // A limit of 0 counts as 1. With a limit of 4 and six outputs, count is min(6, 8, 5) = 5, one
    // more than the device takes.
    const int capacity = int(std::max<uint32_t>(rs->renderTargetLimit, 1));
    const int count = std::min({outputTexture.getNum(), kMaxTargets, capacity + 1});
    SnCompositeTexture3D* depth = CompositeOf(outputDepthTexture.getValue(), t);
    auto needsDefinition = [](SnCompositeTexture3D* target) {
        return !target->isDefined() || !target->Usable() || target->NeedsRedefine();
    };
    // Asked for together: past the render-target budget the outputs share what is left alike.
    // Only the targets about to be made count, each once (an output may be listed twice), up
    // to the first that stops the update.
    SnCompositeTexture3D* toMake[kMaxTargets + 1] = {};
    int making = 0;
    if (depth && needsDefinition(depth))
        toMake[making++] = depth;
    for (int k = 0; k < count; ++k) {
        SnCompositeTexture3D* target = CompositeOf(outputTexture.get1(k), t);
        // Stops at the same entry as the defining loop below, so targets that loop will not reach
        // are left out of the number asked for.
        if (target && target->update.getValue() == "NONE")
            break;
        if (target && needsDefinition(target) &&
            std::find(toMake, toMake + making, target) == toMake + making)
            toMake[making++] = target;
    }
    // Kept in an optional so that the request can end before the drawing; it must span every
    // Define call below, the depth texture's included.
    auto asked = std::make_optional<GglRenderState::RenderTargetsAsked>(rs, making);
    if (depth && needsDefinition(depth))
        depth->Define(t);
    for (int k = 0; k < count; ++k) {
        SnCompositeTexture3D* target = CompositeOf(outputTexture.get1(k), t);
        if (!target)
            continue;
        if (target->update.getValue() == "NONE")
            return -4;
        // Tested again because an output listed twice was already defined at its first entry.
        if (needsDefinition(target))
            target->Define(t);
        // Marked before the children draw, so one of them that uses this texture finds it already
        // dated to the present world time.
        target->MarkUpdated(now);
        // Stored by its position k: a null or foreign entry leaves a gap and does not shift later
        // outputs to another target.
        slots[k] = target;
        if (GTexture* texture = target->getTexture())
            handles[k].Take(texture);
    }
    asked.reset();
    SnCompositeTexture3D* first = slots[0];
    GTargetPass pass(t);
    if (first) {
        // One colour target without depth is the texture's own binding; anything more is drawn
        // into at once, each output holding the picture and the depth target its depth.
        GTextureHandle depthHandle;
        if (depth && depth->getTexture())
            depthHandle.Take(depth->getTexture());
        const bool bound = count == 1 && !depth
            ? first->Usable() && rs->SetRenderTarget(first->TextureHandle())
            : first->Usable() && rs->SetRenderTarget(count, handles, depthHandle);
        if (!bound)
            return -4;
    }
    const GTexture* texture = first ? first->getTexture() : nullptr;
    // Taken as a copy, because SetRenderPath replaces the traversal's own string. The failing
    // returns all lie above this point, so they have no path to restore.
    const GStringT<char> previousPath = t.renderPath;
    if (path.getValue().getLength() > 0)
        t.SetRenderPath(GStringT<char>(path.getValue().c_str()));
    if (first) {
        pass.Begin(texture ? texture->width : 0, texture ? texture->height : 0);
    } else {
        GRectInt current;
        rs->GetViewport(current);
        // Begin is given only a width and a height, so the full rectangle is set again afterwards
        // to keep the viewport's origin.
        pass.Begin(current.width, current.height, true, GTargetPass::Into::frame);
        rs->SetViewport(current);
    }
    SnNode* skyNode = background.getValue() ? background.getValue()->Eval(t) : nullptr;
    auto* sky = skyNode && skyNode->IsA(SnBackgroundNode::info)
        ? static_cast<SnBackgroundNode*>(skyNode)
        : nullptr;
    // The background is applied in two steps around the clear: the first takes the place of
    // setting a plain clear colour, and the second must follow the clear or its drawing would be
    // wiped out.
    if (sky)
        sky->Apply(t, true);
    else
        rs->SetBackgroundColor(RGBAColor(0, 0, 0, 0));
    rs->Clear(true, true, false, false);
    if (sky)
        sky->Apply(t, false);
    const int answer = renderChildren(t);
    pass.End();
    if (first) {
        rs->RestoreRenderTarget(first->TextureHandle());
        for (SnCompositeTexture3D* slot : slots)
            if (slot)
                slot->MarkUpdated(now);
    }
    if (depth)
        depth->MarkUpdated(now);
    t.SetRenderPath(previousPath);
    return answer;
}

int SnGroupRenderToTexture::DrawOverlay(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;
    GCamera camera;
    camera.SetByVolume(-1, 1, -1, 1, false, false, false, FIT);
    GRectInt viewport;
    rs->GetViewport(viewport);
    camera.pixelWidth = viewport.width;
    camera.pixelHeight = viewport.height;
    // The cast keeps the fraction: 800 by 600 gives 1.33, where integer division would give 1. A
    // viewport of no height falls back to 1.
    camera.aspect = viewport.height > 0 ? double(viewport.width) / viewport.height : 1.0;
    camera.UpdateViewProjectionMatrix();
    GCamera* const savedCamera = t.camera;
    GCamera* const savedPhysical = t.physicalCamera;
    // The overlay is drawn for the whole frame; the eye's buffer comes back with its camera.
    const GDrawBuffer savedBuffer = t.drawBuffer;
    // Pairs with Unwind below, which ends what the overlay's children set on this level.
    t.level++;
    GMatrixStack::PushIdentity(t);
    rs->SetCamera(&camera, GDB_BACK);
    t.SetCamera(&camera);
    t.SetPhysicalCamera(&camera, GDB_BACK);
    // The first flag is false, unlike the clear in UpdateTexture, because the overlay goes on top
    // of the picture already in the frame.
    rs->Clear(false, true, false, false);
    // Elements queued earlier belong to the frame's camera. If three are waiting, start is 3 and
    // only those the overlay adds from index 3 on are drawn here; this must happen before the
    // camera is put back.
    const int start = t.GetNumTransparentElements();
    int answer = 0;
    for (int i = 0; i < outputChildren.getNum(); ++i)
        if (SnNode* child = outputChildren.get1(i))
            answer = child->Traverse(t);
    t.RenderTransparentElements(start);
    if (savedPhysical) {
        t.SetCamera(savedCamera);
        rs->SetCamera(savedPhysical, savedBuffer);
        t.SetPhysicalCamera(savedPhysical, savedBuffer);
    }
    t.Unwind();
    // Comes after the camera and the level are restored, so that the matrix loaded is the group's
    // own under the frame's camera.
    GMatrixStack::Reload(t);
    return answer;
}
