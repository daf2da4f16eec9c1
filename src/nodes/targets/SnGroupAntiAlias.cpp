#include "nodes/targets/SnGroupAntiAlias.h"

#include "base/GString.h"
#include "media/image/ImageRecord.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GRenderMethodAntiAlias.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnGroupAntiAlias, SnGroup)

namespace {

constexpr int kPlainDevice = 4;

}  // namespace

SnGroupAntiAlias::SnGroupAntiAlias()
{
    resolution.editValue() = Point2d<float>(2, 2);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("enabled", enabled, SnFieldKindExposedField);
    r.field("resolution", resolution, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    registerChildEvents(r);
    registerChildrenField(r);
    setStandardNode(false);
}

SnGroupAntiAlias::~SnGroupAntiAlias()
{
    ReleaseRenderMethod();
}

void SnGroupAntiAlias::ReleaseRenderMethod()
{
    if (!renderMethod)
        return;
    // The targets are deleted only on the render state that made them, while the browser
    // still draws with it; otherwise they went with their context.
    IBrowserContext* browser = getBrowser();
    if (methodState && browser && browser->GetRenderState() == methodState)
        renderMethod->Term(methodState);
    renderMethod.reset();
    methodState = nullptr;
}

void SnGroupAntiAlias::Term()
{
    ReleaseRenderMethod();
    SnGroup::Term();
}

int SnGroupAntiAlias::OnFieldChanged(SnField* field)
{
    if (field == &resolution) {
        resolutionChanged = true;
        setRedraw();
        return 0;
    }
    if (field == &enabled) {
        // Either way the window's picture changes: smoothed or plain.
        setRedraw();
        return 0;
    }
    return SnGroup::OnFieldChanged(field);
}

void SnGroupAntiAlias::MakeRenderMethod(GglRenderTraversal& t)
{
    renderMethod = std::make_unique<GRenderMethodAntiAlias>();
    GString value;
    if (parameter.GetParameter("format", value))
        renderMethod->viewTextureFormat = LookupImageFormat(value.c_str());
    if (parameter.GetParameter("depthFormat", value))
        renderMethod->depthTextureFormat = LookupImageFormat(value.c_str());
    const Point2d<float>& r = resolution.getValue();
    renderMethod->SetViewResolution(r);
    // No effect file on this device: the copies are combined by the method itself.
    renderMethod->overFrame = true;
    resolutionChanged = false;
    methodState = t.renderState;
    renderMethod->Init(t.renderState);
}

int SnGroupAntiAlias::Do(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!enabled.getValue() || !rs || rs->GetDeviceType() == kPlainDevice)
        return SnGroup::Do(t);
    // A group inside its own children is drawn by the outer visit: every nesting would multiply
    // the passes and the targets.
    if (drawing)
        return 0;
    drawing = true;
    const int answer = drawPasses(t);
    drawing = false;
    return answer;
}

int SnGroupAntiAlias::drawPasses(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!(status & statusComputed))
        computeStatusFlags(t);
    if (!renderMethod || methodState != rs) {
        renderMethod.reset();
        MakeRenderMethod(t);
    }
    if (resolutionChanged) {
        renderMethod->SetViewResolution(resolution.getValue());
        resolutionChanged = false;
    }
    GCamera* const camera = t.physicalCamera;
    const GDrawBuffer buffer = t.drawBuffer;
    renderMethod->Begin(t);
    int answer = 0;
    for (int i = 0; i < renderMethod->GetNumPathes(); ++i) {
        renderMethod->BeginPath(t, i);
        // The drawing camera takes the enlarged pixel size and aspect of the path; setting it
        // loads the view alone, and the children stay in the group's frame.
        renderMethod->eye = 0;
        if (camera)
            renderMethod->SetPhysicalCamera(t, camera);
        GMatrixStack::Reload(t);
        t.InvalidateAppearanceCache();
        t.level++;
        answer = renderChildren(t);
        t.RenderTransparentElements(0);
        t.Unwind();
        renderMethod->EndPath(t);
    }
    // The last child's program and texture units are off before the copies are combined: the
    // combining draws with fixed-function texturing on unit 0 alone.
    t.InvalidateAppearanceCache();
    if (rs->CurrentUnit() != 0)
        rs->SetTexUnit(0);
    renderMethod->End(t);
    // The frame's camera at the window's size again, and the group's matrix on it.
    if (camera) {
        t.SetPhysicalCamera(camera, buffer);
        rs->SetCamera(camera, buffer);
    }
    GMatrixStack::Reload(t);
    t.InvalidateAppearanceCache();
    return answer;
}
