#include "nodes/targets/SnCompositeTexture3D.h"

#include <strings.h>

#include "base/GString.h"
#include "media/image/ImageRecord.h"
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

SnMFNode* NonEmptyList(SnField* value)
{
    if (!value || !value->IsA(SnMFNode::info))
        return nullptr;
    auto* list = static_cast<SnMFNode*>(value);
    return list->getNum() > 0 ? list : nullptr;
}

bool ParseBool(const GString& text)
{
    return strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "on") == 0 ||
        strcasecmp(text.c_str(), "yes") == 0 || text == "1";
}

template <class T> T* NodeOf(SnSFNode& field, GTraversal& t)
{
    SnNode* node = field.getValue() ? field.getValue()->Eval(t) : nullptr;
    return node && node->IsA(T::info) ? static_cast<T*>(node) : nullptr;
}

}  // namespace

SnCompositeTexture3D::SnCompositeTexture3D()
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
    if (field == &pixelWidth || field == &pixelHeight || field == &parameter)
        needsRedefine = true;
    if (field == &children)
        lightsChecked = false;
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

int SnCompositeTexture3D::Define(GglRenderTraversal& t)
{
    int type = kTexture2D, colour = kFmtRGB, depth = kDepthD24X8;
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
                usage = 0x200000;
            } else if (strcasecmp(value.c_str(), "depth") == 0) {
                type = kTextureDepth;
                usage = 0x100000;
            } else {
                type = kTexture2D;
                usage = 0;
            }
        }
        if (parameter.GetParameter("rectangle", value) && ParseBool(value)) {
            usage |= 0x20000;
            type = kTextureRect;
        }
        if (parameter.GetParameter("sceneLOD", value))
            useSceneLOD = ParseBool(value);
        if (mipmap)
            usage |= 0x40000;
    }
    GglRenderState* rs = t.renderState;
    const bool ok = rs &&
        rs->CreateRttTexture(textureHandle, type, D3DFORMAT(colour), D3DFORMAT(depth),
                             pixelWidth.getValue(), pixelHeight.getValue(), usage) > 0;
    statusFlags &= ~(alphaFlag | alphaTestFlag | greyFlag);
    if (const GTexture* texture = textureHandle.get(); ok && texture->has(GTexture::hasAlpha))
        statusFlags |= alphaFlag;
    statusFlags |= definedFlag;
    needsUpdate = true;
    needsRedefine = false;
    hasRenderTarget = ok;
    return ok ? 1 : 0;
}

void SnCompositeTexture3D::SetUpCamera(GTraversal& t)
{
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
        const float n = 0.5f * info->avatarSize.getValues()[0];
        const float v = info->visibilityLimit.getValue();
        if (n > 0 && v > 0 && n < v) {
            camera.zNear = n;
            camera.zFar = v;
        }
    }
}

int SnCompositeTexture3D::DrawChildren(GglRenderTraversal& t)
{
    if (!lightsChecked) {
        children.CheckLights();
        lightsChecked = true;
    }
    int answer = 0;
    for (int i = 0; i < children.getNum(); ++i)
        if (SnNode* child = children.get1(i))
            answer = child->Traverse(t);
    return answer;
}

bool SnCompositeTexture3D::Update(GglRenderTraversal& t)
{
    if (!isDefined() || !hasRenderTarget)
        return false;
    if (!Usable() || needsRedefine) {
        if (!Define(t))
            return false;
    }
    if (!needsUpdate && update.getValue() == "NONE")
        return true;
    // Once per world time: this also ends a scene that shows its own texture.
    const double now = WorldTime(t);
    if (now <= lastUpdateTime)
        return true;
    lastUpdateTime = now;
    GglRenderState* rs = t.renderState;
    GTargetPass pass(t);
    if (!rs || !rs->SetRenderTarget(textureHandle))
        return false;
    const GTexture* texture = textureHandle.get();
    const int w = texture ? texture->width : 0, h = texture ? texture->height : 0;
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
    camera.aspect = h > 0 ? double(w) / double(h) : 1.0;
    const Point3<float> mainEye = t.physicalCamera ? t.physicalCamera->position : Point3<float>();
    pass.SetCamera(camera);
    if (useSceneLOD)
        t.lodViewer = &mainEye;
    if (sky)
        sky->Apply(t, false);
    if (SnFog* haze = NodeOf<SnFog>(fog, t)) {
        haze->Apply(t);
    } else if (rs->fogOn) {
        rs->fogOn = false;
        rs->SetFogEnable();
    }
    DrawChildren(t);
    pass.End();
    rs->RestoreRenderTarget(textureHandle);
    MarkUpdated(now);
    EndNextFrameOnly();
    return true;
}

int SnCompositeTexture3D::Apply(GglRenderTraversal& t)
{
    if (!isDefined() || !hasRenderTarget)
        return 0;
    if (!Usable() || needsRedefine) {
        if (!Define(t))
            return 0;
    }
    if (WorldTime(t) > lastUpdateTime && !Update(t))
        return 0;
    return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag, t.blending) |
        0x100;
}
