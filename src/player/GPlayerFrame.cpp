// GPlayer: the window size, the viewport inside it, pixel conversions, the global camera on the
// bound viewpoint and the stereo presentation. DrawScene hands the frame to GFrameDrawing.

#include "base/GReporter.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnLightNode.h"
#include "player/GPlayer.h"
#include "player/SnScene.h"
#include "player/SnSceneInfo.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "render/GNode.h"
#include "render/GRenderDevice.h"
#include "render/GRenderMethod.h"
#include "render/GRenderMethodStereo.h"
#include "render/GRenderState.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTime.h"
#include "render/GglRenderState.h"
#include "scenegraph/SnKindOf.h"
#include "view/CNavigation.h"
#include "view/GCameraValue.h"
#include "view/SnBackgroundNode.h"
#include "view/SnFog.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

#include <algorithm>
#include <cmath>

BBox3<float> GPlayer::ComputeWorldBox()
{
    GBBoxTraversal t;
    t.player = this;
    t.InitializeAttributes();
    t.UseBrowserCameras();  // Billboards measured turned as they are drawn
    TraverseWithoutAvatar(t);
    return t.worldBox;
}

void GPlayer::UpdateGlobalCamera()
{
    if (!viewCamera || !globalCamera)
        return;
    auto* bound = dynamic_cast<SnViewpointNode*>(boundViewpoint.getValue());
    // The bound viewpoint's fields changed: the camera is taken from it again.
    if (bindables.viewpointChanged && bound) {
        bindables.viewpointChanged = false;
        SetCamera(bound, nullptr, false, 0);
        return;
    }
    // The bound viewpoint's frame is measured again, so moving parents carry the user along.
    if (bound && bindables.boundViewpointPath.getLength() > 0) {
        Matrix matrix;
        bindables.boundViewpointPath.getMatrix(matrix, bindables.boundViewpointPath.getLength() - 1,
                                               0);
        viewpointMatrixIsIdentity = matrix.kind == MK_IDENTITY;
        viewpointMatrix = matrix;
        viewpointMatrixInverse.SetToInverse(matrix);
        UpdateGlobalNavigationValues();
    }
    const int changes = globalCamera->changeCount;
    *globalCamera = *viewCamera;
    if (!viewpointMatrixIsIdentity) {
        globalCamera->Transform(viewpointMatrix);
        // A depth range the viewpoint fixed is in its own units.
        if (!globalCamera->autoZRange) {
            const float scale = TransformValue(viewpointMatrix, 1);
            globalCamera->zNear *= scale;
            globalCamera->zFar *= scale;
        }
    }
    UpdateDefaultZRange();
    globalCamera->changeCount = std::max(changes, viewCamera->changeCount);
    // The view is published when it moved, and on every frame until the first one is shown so
    // that scripts started with the world see it once.
    Vector3t<float> axis;
    float angle = 0;
    ConvertCameraToOrientation(globalCamera->position, globalCamera->target, globalCamera->up, axis,
                               angle);
    const Rotation orientation(axis.x, axis.y, axis.z, angle);
    const float fov = float(globalCamera->GetFovY());
    const bool moved = world.firstFramePending ||
        globalCamera->position != viewpointPosition.getValue() ||
        !(orientation == viewpointOrientation.getValue()) || fov != viewpointFieldOfView.getValue();
    if (moved) {
        viewpointPosition.setValue(globalCamera->position);
        viewpointOrientation.setValue(orientation);
        viewpointFieldOfView.setValue(fov);
    }
}

void GPlayer::UpdateRenderViewport()
{
    int w = windowRect.width, h = windowRect.height;
    if (viewportRelative[2] > 0 && viewportRelative[3] > 0) {
        viewportRect = GRectInt(int(w * viewportRelative[0]), int(h * viewportRelative[1]),
                                int(w * viewportRelative[2]), int(h * viewportRelative[3]));
        w = viewportRect.width;
        h = viewportRect.height;
    } else if (viewportSet) {
        w = viewportRect.width;
        h = viewportRect.height;
    } else {
        viewportRect = GRectInt();
    }
    const double aspect = h > 0 ? double(w) / h : 1.0;
    for (GCamera* camera : {viewCamera, globalCamera, thirdPersonCamera}) {
        if (!camera)
            continue;
        camera->aspect = aspect;
        camera->pixelWidth = w;
        camera->pixelHeight = h;
    }
    renderSize.setValue(Point2d<float>(float(w), float(h)));
}

void GPlayer::Resize(int width, int height)
{
    if (width < 1 || height < 1)
        return;
    windowRect = GRectInt(0, 0, width, height);
    if (renderDevice)
        renderDevice->MakeCurrent();
    if (renderState)
        renderState->SetSize(width, height);
    if (dummyRenderMethod)
        dummyRenderMethod->SetSize(width, height);
    if (solidEdgesRenderMethod)
        solidEdgesRenderMethod->SetSize(width, height);
    if (stereoRenderMethod)
        stereoRenderMethod->SetSize(width, height);
    const float aspect = float(width) / float(height);
    windowSize.setValue(Point2d<float>(float(width), float(height)));
    windowAspect.setValue(aspect);
    UpdateRenderViewport();
    setRedraw();
}

void GPlayer::OnMove(const tagRECT& screenRect)
{
    if (renderDevice)
        renderDevice->OnMove(screenRect.left, screenRect.top);
    if (stereoRenderMethod) {
        stereoRenderMethod->OnMove(GRectInt(screenRect.left, screenRect.top,
                                            screenRect.right - screenRect.left,
                                            screenRect.bottom - screenRect.top));
        setRedraw();
    }
}

void GPlayer::Screen2Pixel(const Point3<float>& in, Point3<float>& out) const
{
    const GRectInt& r =
        viewportRect.width > 0 && viewportRect.height > 0 ? viewportRect : windowRect;
    const float u = (in.x + 1) * 0.5f, v = (in.y + 1) * 0.5f;
    if (renderState) {
        out.x = r.x + u * (r.width - 1);
        out.y = float(windowRect.height + r.y - 1 - std::trunc(v * (r.height - 1)));
    } else {
        const double w = viewCamera ? viewCamera->pixelWidth : 1;
        const double hc = viewCamera ? viewCamera->pixelHeight : 1;
        out.x = float(u * (w - 1));
        out.y = float(std::trunc((hc - 1) - std::trunc(v * (hc - 1))));
    }
    out.z = in.z;
}

void GPlayer::Pixel2Screen(const Point3<float>& in, Point3<float>& out, float z) const
{
    const GRectInt& r =
        viewportRect.width > 0 && viewportRect.height > 0 ? viewportRect : windowRect;
    // A one-pixel extent maps everything to its centre.
    auto ratio = [](double a, double b) { return b != 0 ? a / b : 0.5; };
    double x, y;
    if (renderState) {
        x = ratio(in.x - r.x, r.width - 1);
        y = ratio(windowRect.height - 1 - in.y - r.y, r.height - 1);
    } else {
        const double w = viewCamera ? viewCamera->pixelWidth : 1;
        const double hc = viewCamera ? viewCamera->pixelHeight : 1;
        x = ratio(in.x, w - 1);
        y = ratio(hc - in.y, hc - 1);
    }
    out.x = float(2 * x - 1);
    out.y = float(2 * y - 1);
    out.z = z;
}

int GPlayer::DrawStereoBuffers()
{
    auto* glState = dynamic_cast<GglRenderState*>(renderState);
    if (!stereoRenderMethod || !glState)
        return 0;
    if (renderDevice)
        renderDevice->MakeCurrent();
    GSnglRenderTraversal t;
    t.renderState = glState;
    t.player = this;
    t.InitializeAttributes();
    stereoRenderMethod->Begin(t);
    stereoRenderMethod->End(t);
    renderState->SwapBuffers();
    return 1;
}

void GPlayer::Register(SnLightNode* light)
{
    if (!light)
        return;
    light->markRegistered();
    if (!SnIsKindOf(light, "SnDirectionalLight"))
        world.sceneInfoDirty = std::max(world.sceneInfoDirty, 1);
    setRedraw();
}

int GPlayer::DrawScene(const tagRECT& rect, int flags)
{
    // The load's budget for costly faces lasts until the world's first frame is shown. A later
    // frame's builds again, first come first, the geometries whose costly faces were fanned
    // because the budget had run out, as many as it has room for.
    if (!world.firstFramePending) {
        world.costlyFaces.StartFrame();
        for (Ref<SnNode> const& node : world.costlyFaces.TakeWaiting(world.costlyFaces.Left()))
            if (node->IsA(SnGeometryNode::info))
                static_cast<SnGeometryNode*>(node.get())->SetShell(nullptr);
    }
    return frame.Draw(rect, flags);
}
