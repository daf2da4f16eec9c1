#include "nodes/particles/SnPostProcessing.h"

#include <algorithm>
#include <cstring>

#include "base/GReporter.h"
#include "nodes/shader/SnShaderNode.h"
#include "nodes/texture/SnTexture.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTexture.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnSFString.h"
#include "view/SnBackground.h"

SN_NODE_IMPLEMENT(SnPostProcessing, SnGroup)

namespace {

// A camera set by volume to the square -1..1, sized to a window of width x height pixels.
void setFixedCamera(GCamera& camera, bool parallel, GAspectMode mode, int width, int height)
{
    camera.SetByVolume(-1, 1, -1, 1, parallel, false, false, mode);
    camera.pixelWidth = width;
    camera.pixelHeight = height;
    camera.aspect = height > 0 ? float(width) / float(height) : 1.0f;
    camera.UpdateViewProjectionMatrix();
}

SnNode* evaluated(SnNode* node, GTraversal& t)
{
    return node ? node->Eval(t) : nullptr;
}

// A render-target texture node (CompositeTexture3D), evaluated for the walk; else null.
SnTexture* renderTargetNode(SnNode* node, GTraversal& t)
{
    SnNode* n = evaluated(node, t);
    return n && SnIsKindOf(n, "SnCompositeTexture3D") && n->IsA(SnTexture::info)
        ? static_cast<SnTexture*>(n)
        : nullptr;
}

// Defines a render-target texture when it is not defined, has no usable texture object or asks
// for a new definition; the definition's answer, else 0.
int defineTarget(SnTexture& texture, GglRenderTraversal& t)
{
    GTexture* object = texture.getTexture();
    if (texture.isDefined() && object && object->Ok())
        return 0;
    const int answer = texture.Define(t);
    if (!texture.getTexture())
        return texture.Define(t);
    return answer;
}

// The render state's settings a pass replaces, put back afterwards.
struct PassSettings {
    explicit PassSettings(GglRenderState& rs)
        : background(rs.backgroundColor), lighting(rs.lighting), fog(rs.fogOn),
          depthTest(rs.depthTest), depthWrite(rs.depthWrite), alphaTest(rs.alphaTest),
          culling(rs.backfaceCulling), fill(rs.fillMode), scissor(rs.scissorOn), blend(rs.blend),
          blendFromMaterial(rs.blendSavedForMaterial), colourMask(rs.colorWriteMask)
    {
        int bits = 0;
        if (rs.GetRenderOp(GROP_CLIPPLANES, bits))
            clipPlanes = unsigned(bits);
    }
    void Restore(GglRenderState& rs) const
    {
        rs.backgroundColor = background;
        rs.SetBackgroundColor(background);
        rs.lighting = lighting;
        rs.SetLighting();
        rs.fogOn = fog;
        rs.SetFogEnable();
        rs.depthTest = depthTest;
        rs.SetZBuffer();
        rs.depthWrite = depthWrite;
        rs.SetZWrite();
        rs.alphaTest = alphaTest;
        rs.SetAlphaTest();
        rs.SetBackfaceCulling(culling);
        rs.fillMode = fill;
        rs.SetFillMode();
        rs.scissorOn = scissor;
        rs.SetScissorEnable();
        rs.blend = blend;
        rs.SetBlend();
        rs.blendSavedForMaterial = blendFromMaterial;
        rs.SetColorWriteMask(colourMask);
        rs.SetClipPlaneEnable(clipPlanes);
    }
    RGBAColor background;
    bool lighting, fog, depthTest, depthWrite, alphaTest, culling;
    GFillMode fill;
    bool scissor, blend, blendFromMaterial;
    uint32_t colourMask;
    unsigned clipPlanes = 0;  // a bit per enabled user clip plane
};

// The walk's cameras, put back when the pass ends.
struct KeptCameras {
    explicit KeptCameras(GglRenderTraversal& t)
        : walk(t), camera(t.camera), physical(t.physicalCamera), buffer(t.drawBuffer)
    {
    }
    void Restore()
    {
        if (!physical)
            return;
        walk.SetCamera(camera);
        if (walk.renderState)
            walk.renderState->SetCamera(physical, buffer);
        walk.SetPhysicalCamera(physical, buffer);
    }
    GglRenderTraversal& walk;
    GCamera* camera;
    GCamera* physical;
    GDrawBuffer buffer;
};

}  // namespace

SnPostProcessing::SnPostProcessing()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("inputTexture", inputTexture, SnFieldKindExposedField);
    r.field("outputTexture", outputTexture, SnFieldKindExposedField);
    r.field("outputDepthTexture", outputDepthTexture, SnFieldKindExposedField);
    r.field("shaders", shaders, SnFieldKindExposedField);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("outputChildren", outputChildren, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    setStandardNode(false);
}

void SnPostProcessing::EnterFixedCamera(GglRenderTraversal& t, GCamera& camera)
{
    t.level++;
    if (GMatrixStack* m = GMatrixStack::Push(t, Matrix())) {
        m->transformation = Matrix();
        m->Reset();
        m->Set(t);
    }
    if (t.renderState)
        t.renderState->SetCamera(&camera, GDB_BACK);
    t.SetCamera(&camera);
    t.SetPhysicalCamera(&camera, GDB_BACK);
}

SnTexture* SnPostProcessing::EvalTexture(GglRenderTraversal& t)
{
    const SnMFNode& list = enabled.getValue() ? outputTexture : inputTexture;
    SnNode* n = list.getNum() > 0 ? evaluated(list.get1(0), t) : nullptr;
    return n && n->IsA(SnTexture::info) ? static_cast<SnTexture*>(n)->EvalTexture(t) : nullptr;
}

int SnPostProcessing::Do(GglRenderTraversal& t)
{
    if (!enabled.getValue())
        return SnGroup::Do(t);
    if (!(getStatusFlags() & statusComputed))
        computeStatusFlags(t);
    const int updated = UpdateTexture(t);
    if (outputChildren.getNum() == 0)
        return updated;
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;

    KeptCameras kept(t);
    GCamera camera;
    int x = 0, y = 0, width = 0, height = 0;
    rs->GetViewport(x, y, width, height);
    setFixedCamera(camera, false, FIT, width, height);
    EnterFixedCamera(t, camera);
    rs->Clear(false, true, false, false);

    int answer = 0;
    const int firstTransparent = t.GetNumTransparentElements();
    for (int i = 0; i < outputChildren.getNum(); ++i)
        if (SnNode* child = outputChildren.get1(i))
            answer = child->Traverse(t);
    t.RenderTransparentElements(firstTransparent);
    kept.Restore();
    t.Unwind();
    return answer;
}

int SnPostProcessing::UpdateTexture(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return GDO_CULLED;
    int viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    rs->GetViewport(viewX, viewY, viewWidth, viewHeight);
    int width = viewWidth, height = viewHeight;
    int answer = 0;

    SnTexture* depth = renderTargetNode(outputDepthTexture.getValue(), t);
    if (depth)
        answer = defineTarget(*depth, t);

    // The output targets, up to the first node that is none and no more than the device
    // draws into at once.
    GTextureHandle handles[kMaxOutputTextures];
    SnTexture* outputs[kMaxOutputTextures] = {};
    int outputCount = 0;
    const int deviceLimit = std::clamp(int(rs->renderTargetLimit), 1, int(kMaxOutputTextures));
    if (outputTexture.getNum() > deviceLimit && deviceLimit < kMaxOutputTextures &&
        !targetLimitSaid) {
        targetLimitSaid = true;
        if (GReporter* reporter = t.getReporter())
            reporter->Warning("PostProcessing: %d output textures; the device draws into %d at "
                              "once",
                              outputTexture.getNum(), deviceLimit);
    }
    const int limit = std::min(outputTexture.getNum(), deviceLimit);
    for (int i = 0; i < limit; ++i) {
        SnTexture* out = renderTargetNode(outputTexture.get1(i), t);
        if (!out)
            break;
        if (SnField* update = out->getField("update"); update && update->IsA(SnSFString::info) &&
            std::strcmp(static_cast<SnSFString*>(update)->getValue().c_str(), "NONE") == 0)
            return GDO_CULLED;
        answer = defineTarget(*out, t);
        if (!out->getTexture())
            break;
        handles[i].Take(out->getTexture());
        outputs[i] = out;
        ++outputCount;
    }
    if (outputCount > 0) {
        // Without a depth texture only the first target is drawn into; with one, every output
        // texture and the depth texture at once.
        GTextureHandle depthHandle;
        if (depth)
            depthHandle.Take(depth->getTexture());
        const int bound = depth ? rs->SetRenderTarget(outputCount, handles, depthHandle)
                                : rs->SetRenderTarget(handles[0]);
        if (bound == 0)
            return GDO_CULLED;
        width = handles[0]->width > 0 ? handles[0]->width : width;
        height = handles[0]->height > 0 ? handles[0]->height : height;
        rs->SetViewportAbs(0, 0, width, height);
    }

    KeptCameras kept(t);
    GCamera camera;
    setFixedCamera(camera, true, STRETCH, width, height);
    EnterFixedCamera(t, camera);

    SnNode* b = evaluated(background.getValue(), t);
    SnBackground* sky = b && b->IsA(SnBackground::info) ? static_cast<SnBackground*>(b) : nullptr;

    const PassSettings settings(*rs);
    // A target holds the whole picture; drawn into the window, the pass keeps the channels of
    // the stereo eye drawing it, so that it neither wipes nor tints the other eye.
    if (outputCount > 0)
        rs->SetColorWriteMask(15);
    for (unsigned unit : {1u, 0u}) {
        rs->SetTexUnit(unit);
        rs->SetTextureMatrixIdentity();
    }
    rs->lighting = false;
    rs->SetLighting();
    rs->fogOn = false;
    rs->SetFogEnable();
    rs->depthTest = false;
    rs->SetZBuffer();
    rs->depthWrite = false;
    rs->SetZWrite();
    rs->alphaTest = false;
    rs->SetAlphaTest();
    rs->SetCurrentColor(1, 1, 1, 1);
    // Sent only when it changes: the stored switch must still say what OpenGL has (a solid
    // shape of the world drawn before left culling on, and the quad's corners run clockwise).
    rs->SetBackfaceCulling(false);
    rs->fillMode = GFILL_SOLID;
    rs->SetFillMode();
    rs->SetClipPlaneEnable(0);
    rs->scissorOn = false;
    rs->SetScissorEnable();
    rs->blend = false;
    rs->SetBlend();
    rs->blendSavedForMaterial = false;
    // A depth texture receives the depth of the children: they are drawn with the depth test.
    const GCMPFUNC depthFunc = rs->depthFunc;
    const bool drawsDepth = depth && outputCount > 0 && children.getNum() > 0;
    if (drawsDepth) {
        rs->depthTest = rs->depthWrite = true;
        rs->SetZBuffer();
        rs->SetZWrite();
        rs->SetDepthFunc(GCMP_LESS);
    }

    // Without a background the target is cleared to half-intensity red with alpha 0.
    if (sky)
        sky->Apply(t, true);
    else
        rs->SetBackgroundColor(RGBAColor(0.5f, 0, 0, 0));
    rs->Clear(true, true, false, false);
    if (sky)
        sky->Apply(t, false);

    const int firstTransparent = t.GetNumTransparentElements();
    const int firstLayer = t.layerElements.getLength();
    if (children.getNum() == 0) {
        // Filter mode: the first input texture through the first shader that applies.
        if (inputTexture.getNum() > 0)
            if (SnNode* in = evaluated(inputTexture.get1(0), t); in && in->IsA(SnTexture::info)) {
                SnTexture::BindForAppearance(t, static_cast<SnTexture*>(in));
                answer = 1;
            }
        for (int i = 0; i < shaders.getNum(); ++i) {
            SnNode* s = evaluated(shaders.get1(i), t);
            if (!s || !s->IsA(SnShaderNode::info))
                continue;
            const int applied = static_cast<SnShaderNode*>(s)->Apply(t);
            answer = applied;
            if (applied > 0)
                break;
        }
        if (rs->GetDeviceType() == 2) {
            // Half a texel left and up, measured with the width on both axes.
            const float shift = width > 0 ? 1.0f / float(width) : 0;
            rs->RenderQuad(-1 - shift, -1 + shift, 1 - shift, 1 + shift, 1, 0, 0, 1, 1);
        }
        rs->SetShaderOff();
    } else {
        for (int i = 0; i < children.getNum(); ++i)
            if (SnNode* child = children.get1(i))
                answer = child->Traverse(t);
        t.RenderTransparentElements(firstTransparent);
        // Layers among the children are drawn into the pass's picture, not later into the frame.
        t.RenderLayerElements(firstLayer);
    }

    if (outputCount > 0) {
        rs->RestoreRenderTarget(handles[0]);
        // The pictures are this frame's: a shape showing an output texture must not have the
        // texture draw its own (empty) scene over them.
        const double now = t.player ? t.player->getTime() : 0.0;
        for (int i = 0; i < outputCount; ++i)
            outputs[i]->MarkUpdated(now);
        if (depth)
            depth->MarkUpdated(now);
    }

    settings.Restore(*rs);
    if (drawsDepth)
        rs->SetDepthFunc(depthFunc);
    rs->SetTextureOff();
    // The input texture and shader of a filter pass are switched off with the appearance cache:
    // the frame's next shape finds texturing as before the pass.
    t.InvalidateAppearanceCache();
    rs->SetViewport(viewX, viewY, viewWidth, viewHeight);
    kept.Restore();
    t.Unwind();
    return answer;
}
