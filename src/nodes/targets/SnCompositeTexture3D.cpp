/*
 * Draws a scene of child nodes into a texture and binds that texture for the shape being drawn.
 * Apply checks through Ready that a render target exists, lets Update redraw the picture when it
 * is out of date, then binds it. Update runs one GTargetPass for a flat target and six for a cube,
 * each going through BeginScene, DrawBackdrop and DrawChildren. SetRenderTarget and
 * RestoreRenderTarget instead leave the target open for a caller that draws into it, and must be
 * called in pairs. needsRedefine asks for a new target, needsUpdate for a new picture.
 */
#include "nodes/targets/SnCompositeTexture3D.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

#include "base/GString.h"
#include "media/image/ImageRecord.h"
#include "nodes/grouping/SnGroup.h"
#include "nodes/targets/GTargetPass.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/GTexture.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/SnBackgroundNode.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

SN_NODE_IMPLEMENT(SnCompositeTexture3D, SnTexture)

namespace {

constexpr int kTexture2D = 3, kTextureRect = 2, kTextureDepth = 4, kTextureCube = 5;
constexpr int kDepthD24X8 = 77;
constexpr int kCubeFaces = 6;

// The view direction and up vector of each cube face (+x, -x, +y, -y, +z, -z), as cube-map
// sampling reads the faces.
constexpr float kFaceAxes[kCubeFaces][2][3] = {
    {{1, 0, 0}, {0, -1, 0}},  {{-1, 0, 0}, {0, -1, 0}}, {{0, 1, 0}, {0, 0, 1}},
    {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, -1, 0}},  {{0, 0, -1}, {0, -1, 0}},
};

// Null, a field of another type and an empty list all give null, so the callers change nothing and
// raise no change event for them.
SnMFNode* NonEmptyList(SnField* value)
{
    if (!value || !value->IsA(SnMFNode::info))
        return nullptr;
    auto* list = static_cast<SnMFNode*>(value);
    return list->getNum() > 0 ? list : nullptr;
}

// The words match in any case, so "TRUE" and "Yes" hold; anything else, such as "2" or an empty
// text, is false.
bool ParseBool(const GString& text)
{
    return strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "on") == 0 ||
        strcasecmp(text.c_str(), "yes") == 0 || text == "1";
}

// The type is tested on what Eval returns, not on the field's own node; an empty field, a null
// result or another type gives null.
template <class T> T* NodeOf(SnSFNode& field, GTraversal& t)
{
    SnNode* node = field.getValue() ? field.getValue()->Eval(t) : nullptr;
    return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
}

}  // namespace

SnCompositeTexture3D::SnCompositeTexture3D() : defaultColourFormat(kFmtRGB)
{
    update.editValue() = "ALWAYS";
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("addChildren", SN_FIELD_HANDLER(SnCompositeTexture3D::addChildren), SnMFNode::info,
              SnMFNodeClass);
    r.eventIn("removeChildren", SN_FIELD_HANDLER(SnCompositeTexture3D::removeChildren),
              SnMFNode::info, SnMFNodeClass);
    r.field("children", children, SnFieldKindExposedField);
    r.field("pixelWidth", pixelWidth, SnFieldKindExposedField);
    r.field("pixelHeight", pixelHeight, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    r.field("fog", fog, SnFieldKindExposedField);
    r.field("navigationInfo", navigationInfo, SnFieldKindExposedField);
    r.field("viewpoint", viewpoint, SnFieldKindExposedField);
    r.field("repeatS", repeatS, SnFieldKindExposedField);
    r.field("repeatT", repeatT, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.field("update", update, SnFieldKindExposedField);
    addMetadataField(r);
    setFlags(interfaceFixed);
    // A picture of the browser's own drawing does not repeat unless asked to.
    repeatS.setValue(false);
    repeatT.setValue(false);
}

SnCompositeTexture3D::~SnCompositeTexture3D()
{
    statusFlags &= ~definedFlag;
    ReleaseTexture();
}

// Without a player the time stays 0. Once a picture is drawn at 0, Update draws another only when
// needsUpdate is set.
double SnCompositeTexture3D::WorldTime(GTraversal& t)
{
    return t.player ? t.player->getTime() : 0.0;
}

void SnCompositeTexture3D::addChildren(SnField* nodes)
{
    if (SnMFNode* list = NonEmptyList(nodes)) {
        children.add(list);
        children.setDefault(false);
        children.OnChanged();
    }
}

void SnCompositeTexture3D::removeChildren(SnField* nodes)
{
    if (SnMFNode* list = NonEmptyList(nodes)) {
        children.remove(list);
        children.OnChanged();
    }
}

// The answer is that of the last child present, and 0 when there is none; earlier answers are
// dropped.
int SnCompositeTexture3D::Do(GTraversal& t)
{
    int answer = 0;
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
    return answer;
}

int SnCompositeTexture3D::Do(GPathTraversal& t)
{
    // The element lives on this stack frame, so it must be taken off currentPath again before the
    // method returns. Its index follows the loop, so that a path read during a child's traversal
    // names that child's place in the list.
    GPathElement here(this, t.currentPath);
    here.field = &children;
    here.index = -1;
    t.currentPath = &here;
    int answer = 0;
    for (int i = 0; i < children.getNum(); ++i) {
        here.index = i;
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
    }
    t.currentPath = here.next;
    return answer;
}

int SnCompositeTexture3D::OnFieldChanged(SnField* field)
{
    // The target is only marked here; Ready, which has the traversal that Define needs, makes it
    // again at the next use.
    if (field == &pixelWidth || field == &pixelHeight || field == &parameter)
        needsRedefine = true;
    if (field == &children) {
        // New children may hold lights to move first, and sensors.
        childStatus = 0;
        setFlags(childrenToCheck);
    }
    setRedraw();
    return SnTexture::OnFieldChanged(field);
}

bool SnCompositeTexture3D::Usable() const
{
    const GTexture* texture = textureHandle.get();
    return texture && texture->Ok();
}

void SnCompositeTexture3D::MarkUpdated(double time)
{
    needsUpdate = false;
    lastUpdateTime = time;
}

void SnCompositeTexture3D::EndNextFrameOnly()
{
    if (update.getValue() == "NEXT_FRAME_ONLY")
        update.setValue(GString("NONE"));
}

// A texture not yet defined needs no mark, since its first Define reads the new default anyway. An
// equal format returns early and spares a new target.
void SnCompositeTexture3D::SetDefaultColourFormat(int32_t format)
{
    if (format == defaultColourFormat)
        return;
    defaultColourFormat = format;
    if (isDefined())
        needsRedefine = true;
}

int SnCompositeTexture3D::Define(GglRenderTraversal& t)
{
    int type = kTexture2D, colour = defaultColourFormat, depth = kDepthD24X8;
    unsigned long usage = 0;
    bool mipmap = false;
    if (parameter.getNum() > 0) {
        GString value;
        if (parameter.GetParameter("format", value))
            colour = LookupImageFormat(value.c_str());
        if (parameter.GetParameter("depth", value))
            depth = LookupImageFormat(value.c_str());
        if (parameter.GetParameter("mipmap", value))
            mipmap = ParseBool(value);
        if (parameter.GetParameter("type", value)) {
            if (strcasecmp(value.c_str(), "cube") == 0) {
                type = kTextureCube;
                usage = GglRenderState::kRttCube;
            } else if (strcasecmp(value.c_str(), "depth") == 0) {
                type = kTextureDepth;
                usage = GglRenderState::kRttDepth;
            } else {
                type = kTexture2D;
                usage = 0;
            }
        }
        // Read after "type", so a true "rectangle" replaces the texture type chosen there.
        if (parameter.GetParameter("rectangle", value) && ParseBool(value)) {
            usage |= GglRenderState::kRttRectangle;
            type = kTextureRect;
        }
        if (parameter.GetParameter("sceneLOD", value))
            useSceneLOD = ParseBool(value);
        if (mipmap)
            usage |= GglRenderState::kRttMipmaps;
    }
    GglRenderState* rs = t.renderState;
    const bool ok = rs &&
        rs->CreateRttTexture(textureHandle, type, D3DFORMAT(colour), D3DFORMAT(depth),
                             pixelWidth.getValue(), pixelHeight.getValue(), usage) > 0;
    // A new target may have another format, so the flags of the former one must not survive; alpha
    // is then set again from the texture that was made.
    statusFlags &= ~(alphaFlag | alphaTestFlag | greyFlag);
    if (const GTexture* texture = textureHandle.get(); ok && texture->has(GTexture::hasAlpha))
        statusFlags |= alphaFlag;
    // A failed creation counts as defined too. hasRenderTarget is then false and makes Ready
    // refuse, so the creation is not tried again at every Apply.
    statusFlags |= definedFlag;
    needsUpdate = true;
    needsRedefine = false;
    hasRenderTarget = ok;
    return ok ? 1 : 0;
}

void SnCompositeTexture3D::SetUpCamera(GTraversal& t)
{
    // Set anew for each pass, because the camera is a member and the last drawing may have left
    // another range in it. The navigation info is read after the viewpoint, so its range wins.
    camera.zNear = 0.1;
    camera.zFar = 5.0;
    if (viewpoint.getValue()) {
        SnNode* node = viewpoint.getValue()->Eval(t);
        if (childrenBBox.IsEmpty())
            children.getBBox(childrenBBox);
        if (node && node->IsA(SnViewpointNode::info))
            static_cast<SnViewpointNode*>(node)->getCamera(camera, childrenBBox, 0, 0, nullptr);
    }
    if (SnNavigationInfo* info = NodeOf<SnNavigationInfo>(navigationInfo, t);
        info && info->avatarSize.getNum() > 0) {
        // The near plane is half the first avatar size and the far plane the visibility limit:
        // 0.25 and 100 give 0.125 to 100. A limit of 0 fails the test, and both planes stay as
        // they were.
        const float n = 0.5f * info->avatarSize.getValues()[0];
        const float v = info->visibilityLimit.getValue();
        if (n > 0 && v > 0 && n < v) {
            camera.zNear = n;
            camera.zFar = v;
        }
    }
}

void SnCompositeTexture3D::ComputeChildStatus(GTraversal& t)
{
    static const TypeInfo* const sensorRecord = SnGroup::recordNamed("SnGeometrySensor");
    static const TypeInfo* const lightRecord = SnGroup::recordNamed("SnDirectionalLight");
    // statusComputed is set even when no child matches, so Ready does not go through the list
    // again until the children change.
    uint8_t flags = SnGroup::statusComputed;
    for (int i = 0; i < children.getNum(); ++i) {
        SnNode* child = children.get1(i);
        SnNode* node = child ? child->Eval(t) : nullptr;
        if (!node)
            continue;
        if (sensorRecord && node->IsA(sensorRecord))
            flags |= SnGroup::hasGeometrySensor;
        else if (lightRecord && node->IsA(lightRecord))
            flags |= SnGroup::hasScopedLight;
    }
    childStatus = flags;
}

int SnCompositeTexture3D::DrawChildren(GglRenderTraversal& t)
{
    // CheckLights runs once per change of the children: the flag it clears is raised again only by
    // OnFieldChanged.
    if ((childStatus & SnGroup::hasScopedLight) && (getFlags() & childrenToCheck)) {
        // Lights first, so that they light the children listed before them too.
        children.CheckLights();
        clearFlags(childrenToCheck);
    }
    int answer = 0;
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
    return answer;
}

// True only with a target that can be drawn into. The child status is brought up to date first,
// because DrawChildren reads it without computing it.
bool SnCompositeTexture3D::Ready(GglRenderTraversal& t)
{
    if (!isDefined() || !hasRenderTarget || !t.renderState)
        return false;
    if (!(childStatus & SnGroup::statusComputed))
        ComputeChildStatus(t);
    return (Usable() && !needsRedefine) || Define(t);
}

// Opens the pass, clears the target and sets the camera. The background is applied with true
// before the clear, and again with false by DrawBackdrop once the camera is in place; it is
// returned for that second step.
SnBackgroundNode* SnCompositeTexture3D::BeginScene(GglRenderTraversal& t, GTargetPass& pass, int w,
                                                   int h)
{
    GglRenderState* rs = t.renderState;
    pass.Begin(w, h);
    SetUpCamera(t);
    SnBackgroundNode* sky = NodeOf<SnBackgroundNode>(background, t);
    if (sky)
        sky->Apply(t, true);
    else
        rs->SetBackgroundColor(RGBAColor(0, 0, 0, 0));
    rs->Clear(true, children.getNum() > 0, false, false);
    camera.pixelWidth = w;
    camera.pixelHeight = h;
    // The target's shape decides: 256 by 128 gives 2.0, and a height of 0 gives 1.0 instead of a
    // division by zero. It has to be set before SetCamera hands the camera on.
    camera.aspect = h > 0 ? double(w) / double(h) : 1.0;
    pass.SetCamera(camera);
    return sky;
}

void SnCompositeTexture3D::DrawBackdrop(GglRenderTraversal& t, SnBackgroundNode* sky)
{
    GglRenderState* rs = t.renderState;
    if (sky)
        sky->Apply(t, false);
    if (SnFog* haze = NodeOf<SnFog>(fog, t)) {
        // Without a fog node of its own the scene must not take on the fog of the surrounding
        // frame, so fog is switched off. In Update, the pass's End brings the frame's settings
        // back.
        haze->Apply(t);
    } else if (rs->fogOn) {
        rs->fogOn = false;
        rs->SetFogEnable();
    }
}

// Turns the camera about its own position, keeping the eye and the depth range. Face 2 looks along
// (0, 1, 0) with (0, 0, 1) as up. A half width of 1 at distance 1 is 45 degrees to each side, so
// the six faces meet without gaps.
void SnCompositeTexture3D::AimAtCubeFace(int face)
{
    const float(&axes)[2][3] = kFaceAxes[face];
    const Point3<float> eye = camera.position;
    camera.target = eye + Point3<float>(axes[0][0], axes[0][1], axes[0][2]);
    camera.up = Point3<float>(axes[1][0], axes[1][1], axes[1][2]);
    camera.center = camera.target;
    // A quarter turn at a target distance of 1, on square faces.
    camera.width = camera.height = 2;
    camera.aspectMode = FIT;
    camera.aspect = 1;
    camera.perspective = true;
    camera.orthographic = false;
    camera.useProjectionMatrix = false;
    camera.autoZRange = false;
}

// True means that the texture can be shown, also when nothing had to be drawn; false means that
// there is no target or it could not be bound.
bool SnCompositeTexture3D::Update(GglRenderTraversal& t)
{
    if (!Ready(t))
        return false;
    // NONE holds back only repeated drawing: a target that was just made has needsUpdate set and
    // still gets its picture.
    if (!needsUpdate && update.getValue() == "NONE")
        return true;
    // Once per world time, marked before drawing: this also ends a scene that shows its own
    // texture. A target made again since its last drawing holds no picture yet: it is drawn at
    // once, also within the world time of that drawing (a frame drawn again, a size set by a
    // script).
    const double now = WorldTime(t);
    if (now <= lastUpdateTime && !needsUpdate)
        return true;
    lastUpdateTime = now;
    needsUpdate = false;
    GglRenderState* rs = t.renderState;
    const GTexture* texture = textureHandle.get();
    const int w = texture ? texture->width : 0, h = texture ? texture->height : 0;
    const bool cube = texture && texture->kind == GTexture::kindCubeMap;
    // Copied before the first pass, since SetCamera replaces the traversal's physical camera. It
    // is declared outside the loop because lodViewer points at it while the children are drawn;
    // End puts the old pointer back.
    const Point3<float> mainEye = t.physicalCamera ? t.physicalCamera->position : Point3<float>();
    for (int face = 0; face < (cube ? kCubeFaces : 1); ++face) {
        // Built before the target is bound for the first face, so that it saves the frame's state.
        // If binding fails, Begin has not run and there is nothing for End to undo.
        GTargetPass pass(t);
        if (face == 0 && !rs->SetRenderTarget(textureHandle)) {
            // Nothing was drawn: the next frame that binds the target draws it.
            needsUpdate = true;
            return false;
        }
        if (cube)
            rs->SetRenderTargetFace(textureHandle, face);
        SnBackgroundNode* sky = BeginScene(t, pass, w, h);
        if (cube) {
            AimAtCubeFace(face);
            // BeginScene has already loaded the viewpoint's view, so the camera must be handed
            // over again after it was turned to the face.
            pass.SetCamera(camera);
            // The clear of BeginScene went to this face already; the sky follows the face.
        }
        if (useSceneLOD)
            t.lodViewer = &mainEye;
        DrawBackdrop(t, sky);
        DrawChildren(t);
        pass.End();
    }
    rs->RestoreRenderTarget(textureHandle);
    MarkUpdated(now);
    // Reached only after a completed drawing, so a failed bind leaves NEXT_FRAME_ONLY standing for
    // another try.
    EndNextFrameOnly();
    return true;
}

bool SnCompositeTexture3D::SetRenderTarget(GglRenderTraversal& t)
{
    if (!Ready(t) || !t.renderState->SetRenderTarget(textureHandle))
        return false;
    const GTexture* texture = textureHandle.get();
    const int w = texture ? texture->width : 0, h = texture ? texture->height : 0;
    // Nothing of the pass is given back here: the caller restores what it keeps. The colours the
    // pass opens to the whole picture are given back by RestoreRenderTarget.
    GglRenderState* rs = t.renderState;
    // Held only once: a second call before RestoreRenderTarget would otherwise store the mask 15
    // and the white factors set by Begin in place of the caller's own.
    if (!callerColoursHeld) {
        callerColoursHeld = true;
        callerMask = rs->colorWriteMask;
        std::copy(std::begin(rs->colorFactors), std::end(rs->colorFactors), callerFactors);
    }
    // The pass is left without End, and its going out of scope restores nothing. The traversal
    // level that Begin opened is closed by the Unwind in RestoreRenderTarget.
    GTargetPass pass(t);
    DrawBackdrop(t, BeginScene(t, pass, w, h));
    return true;
}

bool SnCompositeTexture3D::RestoreRenderTarget(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        rs->RestoreRenderTarget(textureHandle);
        if (callerColoursHeld) {
            rs->SetColorWriteMask(callerMask);
            std::copy(std::begin(callerFactors), std::end(callerFactors), rs->colorFactors);
            // What was applied under the open colours is not what the caller's next shape finds.
            t.InvalidateAppearanceCache();
        }
    }
    // Cleared also without a render state, so that the next SetRenderTarget stores the caller's
    // colours afresh.
    callerColoursHeld = false;
    t.Unwind();
    EndNextFrameOnly();
    return true;
}

int SnCompositeTexture3D::Apply(GglRenderTraversal& t)
{
    if (!Ready(t))
        return 0;
    // When the scene shows its own texture, Update has already set the time and cleared
    // needsUpdate, so this inner call goes straight to the binding and does not recurse. An answer
    // of 0 means that nothing was bound.
    if ((WorldTime(t) > lastUpdateTime || needsUpdate) && !Update(t))
        return 0;
    return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag, t.blending) |
        0x100;
}
