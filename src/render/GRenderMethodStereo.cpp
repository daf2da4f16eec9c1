/*
 * Splits a frame into one pass per eye or view and sends each pass to the place the stereo mode
 * needs. A frame runs as Begin, then BeginPath, SetPhysicalCamera, Do and EndPath for each pass,
 * then End. Begin records render state and builds whatever the need-flags mark as due; BeginPath
 * picks the viewport, colour mask, stencil test or view target; End combines the views and puts
 * the recorded state back. Setters such as SetSize and OnMove just raise flags, so their work
 * waits for the next Begin. The mode, pass, eye and viewRect members carry the choices from one
 * step to the next.
 */
#include "render/GRenderMethodStereo.h"

#include "render/GCamera.h"
#include "render/GTime.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

RT_IMPLEMENT_TYPE(GRenderMethodStereo, GRenderMethod)

namespace {

// The write mask of an eye's filter colour: a channel is written where the colour has any.
uint32_t MaskOfColour(const float* colour)
{
    // Alpha is ignored, so bit 3 is never set. The default right colour {0, 1, 1, 1} gives 2 | 4 =
    // 6, the same as kMaskGreenBlue.
    return (colour[0] > 0 ? 1u : 0u) | (colour[1] > 0 ? 2u : 0u) | (colour[2] > 0 ? 4u : 0u);
}

// Modes whose passes go to view textures.
bool UsesViewTextures(int mode)
{
    // The listed modes draw straight into the window. The range test in the default branch also
    // refuses negative modes and those above 28, so kStereoMulti (29) gets no view textures.
    switch (mode) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 12:
    case 13:
    case 15:
    case 22:
        return false;
    default:
        return mode >= 1 && mode <= 28;
    }
}

}  // namespace

GRenderMethodStereo::GRenderMethodStereo(int stereoMode) : mode(stereoMode)
{
    viewTexturesOn = UsesViewTextures(mode);
    stencilPatternNeeded = mode == kSeeReal;
}

GRenderMethodStereo::~GRenderMethodStereo() = default;

int GRenderMethodStereo::GetNumPathes()
{
    // The settable count is clamped to kMaxViews because views and masks are arrays of that size;
    // the fixed counts, at most 9, already fit. InitViewTextures and InitMaskTextures receive this
    // number, so a new mode must stay within 12.
    switch (mode) {
    case kMono:
    case kFlip:
    case kImageDepth:
    case kStereoMulti:
        return 1;
    case kMonoTexture:
    case kCustom:
    case kIZ3D:
        return std::clamp(passCount, 1, kMaxViews);
    case 16:
    case 25:
        return 8;
    case 17:
    case 18:
    case 19:
    case 20:
    case 26:
        return 5;
    case 21:
        return 9;
    default:
        return 2;
    }
}

// Builds nothing itself: the flags set here make the next Begin do it. Call it between frames,
// because BeginPath, SetPhysicalCamera and End all read the mode and would otherwise follow a
// different one from what Begin prepared.
int GRenderMethodStereo::SetStereoMode(GRenderState& rs, int stereoMode)
{
    if (stereoMode != mode) {
        masksNeedInit = true;
        // The hardware buffers keep the last eyes' pictures unless they are cleared.
        if ((mode == kQuadBuffer || mode == kStereoMulti) && rs.stereoBuffers) {
            // This has to happen before the new mode is stored, as the test looks at the mode
            // being left. Drawing then goes back to the ordinary back buffer.
            rs.SetDrawBuffer(GDB_BACK_LEFT);
            rs.Clear();
            rs.SetDrawBuffer(GDB_BACK_RIGHT);
            rs.Clear();
            rs.SetDrawBuffer(GDB_BACK);
        }
    }
    mode = stereoMode;
    switch (mode) {
    case kSideBySide:
    case kIZ3D:
        textureScale = Point2d<float>(0.5f, 1);
        break;
    case kAboveBelow:
        textureScale = Point2d<float>(1, 0.5f);
        break;
    case kImageDepth:
        textureScale = Point2d<float>(2, 1);
        break;
    default:
        textureScale = Point2d<float>(1, 1);
        break;
    }
    // A fixed view forces view textures even in modes that normally draw into the window.
    viewTexturesOn = UsesViewTextures(mode) || fixedView;
    if (viewTexturesOn)
        viewsNeedInit = masksNeedInit = true;
    // Cancels the mask request again, including one just raised because of a fixed view.
    if (mode == kImageDepth)
        masksNeedInit = false;
    stencilPatternNeeded = mode == kSeeReal;
    needsRedraw = true;
    return 1;
}

int GRenderMethodStereo::Term(GRenderState* rs)
{
    // With a null state or one of another kind nothing is released, but the flags below are still
    // raised, so the next Begin rebuilds in either case.
    if (auto* gl = dynamic_cast<GglRenderState*>(rs)) {
        TermViewTextures(*gl);
        TermMaskTextures(*gl);
    }
    viewsNeedInit = masksNeedInit = true;
    return 0;
}

int GRenderMethodStereo::OnDeviceRestored(GRenderState*)
{
    viewsNeedInit = masksNeedInit = true;
    return 0;
}

// The arguments are ignored because Begin takes the size from the current viewport.
int GRenderMethodStereo::SetSize(int, int)
{
    needsRedraw = true;
    if (viewTexturesOn)
        viewsNeedInit = masksNeedInit = true;
    if (mode == kSeeReal)
        stencilPatternNeeded = true;
    return 0;
}

int GRenderMethodStereo::GetPathRenderSize(int& width, int& height)
{
    if (DrawsIntoViews()) {
        width = views[0].Width();
        height = views[0].Height();
    } else {
        width = viewRect.width;
        height = viewRect.height;
    }
    return 1;
}

float GRenderMethodStereo::SetViewResolution(float r)
{
    SetViewResolution(Point2d<float>(r, r));
    return r;
}

// Marks the views but not the masks: only the view targets are rebuilt at the new resolution.
void GRenderMethodStereo::SetViewResolution(const Point2d<float>& r)
{
    viewResolution = r;
    viewsNeedInit = needsRedraw = true;
}

int GRenderMethodStereo::OnMove(const GRectInt& screenRect)
{
    windowPosition = screenRect;
    masksNeedInit = needsRedraw = true;
    if (mode == kSeeReal)
        stencilPatternNeeded = true;
    return 0;
}

int GRenderMethodStereo::SetMonitorRect(const GRectInt& screenRect)
{
    monitorRect = screenRect;
    needsRedraw = true;
    return 0;
}

int GRenderMethodStereo::Pixel2Screen(const GRectInt& rect, const Point3<float>& pixel,
                                      Point3<float>& out, float z) const
{
    // Both halves of a split window map to the same range. Side by side in an 800 pixel wide
    // rectangle, each half is 400 wide: x = 400 becomes 0 and gives -1, while x = 799 becomes 399
    // and gives 2 * 399 / 399 - 1 = 1.
    float x = pixel.x - float(rect.x), y = pixel.y - float(rect.y);
    float width = float(rect.width), height = float(rect.height);
    if (mode == kSideBySide || mode == kIZ3D) {
        width = float(rect.width / 2);
        if (x >= width)
            x -= width;
    } else if (mode == kAboveBelow) {
        height = float(rect.height / 2);
        if (y >= height)
            y -= height;
    }
    // A view one pixel wide or high maps to its centre rather than dividing by zero.
    out.x = width > 1 ? 2 * x / (width - 1) - 1 : 0;
    out.y = height > 1 ? 2 * y / (height - 1) - 1 : 0;
    out.z = z;
    return 1;
}

bool GRenderMethodStereo::IsParameterSpecified(const char* name)
{
    // The match is exact and case-sensitive; a null name answers false.
    return name &&
        (std::strcmp(name, "SceneLeftMap") == 0 || std::strcmp(name, "SceneRightMap") == 0 ||
         std::strcmp(name, "SceneMap") == 0);
}

int GRenderMethodStereo::Begin(GglRenderTraversal& t)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;
    // Read first, because the view targets and masks below are sized from windowRect and End
    // returns to it.
    rs->GetViewport(windowRect);
    viewRect = windowRect;
    savedColorWriteMask = rs->colorWriteMask;
    savedBlend.Forget();
    savedBlend.Save(*rs, {GRV_BLEND, GRV_BLENDFUNC});
    std::copy(std::begin(rs->colorFactors), std::end(rs->colorFactors), savedColorFactors);
    savedEdgeFlags = rs->edges.flags;
    savedSilhouetteFlags = rs->silhouettes.flags;
    if (stencilPatternNeeded) {
        DrawStencilPattern(*rs);
        stencilPatternNeeded = false;
    }
    if (viewTexturesOn && viewsNeedInit) {
        // Cleared before the build, so a target that cannot be made is not tried again every
        // frame, only once something marks the views as due again.
        viewsNeedInit = false;
        TermViewTextures(*rs);
        InitViewTextures(*rs, GetNumPathes(), windowRect.width, windowRect.height);
    }
    if (viewTexturesOn && masksNeedInit) {
        TermMaskTextures(*rs);
        InitMaskTextures(rs, GetNumPathes(), windowRect.width, windowRect.height);
    }
    return 0;
}

// Sets pass, eye and viewRect for the calls that follow, so it must run before SetPhysicalCamera
// and EndPath of the same pass. The eye starts as pass + 1 and the mode's case may override it.
int GRenderMethodStereo::BeginPath(GglRenderTraversal& t, int passIndex)
{
    pass = passIndex;
    viewRect = windowRect;
    eye = passIndex + 1;
    GglRenderState* rs = t.renderState;
    const GRectInt& w = windowRect;
    switch (mode) {
    case kMono:
    case kMonoTexture:
        eye = 0;
        break;
    case kQuadBuffer:
        if (rs && rs->stereoBuffers) {
            const bool wasRight = rs->drawBuffer == GDB_BACK_RIGHT;
            rs->SetDrawBuffer(GDrawBuffer(passIndex + 1));
            if (!wasRight)
                rs->Clear();
        }
        break;
    case kSideBySide:
        // Halves are whole pixels: a width of 801 gives two views of 400 and leaves the last
        // column outside both.
        viewRect = GRectInt(passIndex == 0 ? w.x : w.x + w.width / 2, w.y, w.width / 2, w.height);
        break;
    case kAboveBelow:
        viewRect = GRectInt(w.x, passIndex == 0 ? w.y : w.y + w.height / 2, w.width, w.height / 2);
        break;
    case kRedBlue:
        if (rs) {
            const float* colour = passIndex == 0 ? leftColor : rightColor;
            // With the default colours and masks both choices agree: pass 0 writes red (1), pass 1
            // green and blue (6).
            const uint32_t writeMask =
                colorFilter ? MaskOfColour(colour) : colorMasks[passIndex & 1];
            rs->SetColorWriteMask(writeMask);
            if (!rs->ignoreColorFactors) {
                // Colours keep only the channels the eye's filter passes; the edges and
                // silhouettes take their attribute colour, so that it is filtered too.
                const RGBAColor factor(writeMask & 1 ? 1.0f : 0.0f, writeMask & 2 ? 1.0f : 0.0f,
                                       writeMask & 4 ? 1.0f : 0.0f, 1.0f);
                for (RGBAColor& f : rs->colorFactors)
                    f = factor;
                // Clearing the flags once is enough for both passes, since they are put back in
                // End.
                if (passIndex == 0) {
                    rs->edges.flags &= ~RenderFlags::OWN_COLOR;
                    rs->silhouettes.flags &= ~RenderFlags::OWN_COLOR;
                }
            }
            // The second eye is drawn over the first: only the depth buffer starts again.
            if (passIndex > 0)
                rs->Clear(false, true, false, false);
        }
        break;
    case kSeeReal:
        if (rs) {
            // Each pass reaches only every other column, so an upright line one pixel wide could
            // vanish from one eye. Two pixels cover a column of each.
            rs->SetLineWidth(std::max(rs->lineWidth, 2.0f));
            rs->stencilTest = true;
            rs->SetStencilBuffer();
            // The pattern must survive drawing: it is written only after a mode change, move or
            // resize, and both passes of later frames test against it.
            rs->SetStencilOp(GSTENCILOP_KEEP, GSTENCILOP_KEEP, GSTENCILOP_KEEP);
            // Pass 0 draws the even columns, pass 1 the odd ones.
            rs->SetStencilFunc(passIndex == 0 ? GCMP_NOTEQUAL : GCMP_EQUAL, 1, 1);
        }
        break;
    case kFlip: {
        const double now = GTime::GetGlobalTime(-1);
        // Flips are aligned to multiples of the interval so that delays do not add up. With an
        // interval of 0.5, lastFlip 10.0 and now 10.7, lastFlip becomes floor(21.4) * 0.5 = 10.5,
        // and the next flip is due at 11.0 rather than 11.2. A long pause counts as one flip. The
        // count starts at -1, so the first flip makes it 0 and shows eye 1.
        if (flipInterval > 0 && now - lastFlip >= flipInterval) {
            ++flipCount;
            lastFlip = std::floor(now / flipInterval) * flipInterval;
        }
        eye = (flipCount & 1) == 0 ? 1 : 2;
        break;
    }
    case kImageDepth:
        eye = 0;
        viewRect = GRectInt(w.x, w.y, w.width / 2, w.height);
        break;
    default:
        // Copied views are drawn at their size in the window's corner; without view textures
        // every pass draws the whole window. Either way each pass draws over the last.
        if (CopiesViews())
            viewRect = GRectInt(w.x, w.y, copySize.width, copySize.height);
        if (viewTexturesOn && rs && passIndex > 0 && !DrawsIntoViews())
            rs->Clear(true, true, false, false);
        break;
    }
    if (rs && !(viewRect == windowRect))
        rs->SetViewport(viewRect);

    // The traversal hears the eye and the pass.
    if (mode == kMono || mode == kMonoTexture || mode == kImageDepth) {
        t.eyeIndex = 0;
        t.renderPathIndex = GetPath();
    } else if (mode == kIZ3D) {
        // The order is reversed here: pass 0 is the right eye (2) with path index 1, pass 1 the
        // left eye (1) with path index 0.
        t.eyeIndex = passIndex == 0 ? 2 : 1;
        t.renderPathIndex = 1 - passIndex;
        eye = 2 - passIndex;
    } else {
        // In multi-view modes every pass after the first reports 2; renderPathIndex tells those
        // views apart.
        t.eyeIndex = passIndex == 0 ? 1 : 2;
        t.renderPathIndex = GetPath();
    }
    t.renderPathCount = GetNumPathes();

    if (rs && DrawsIntoViews()) {
        // With a fixed view all passes share one target, each clearing what the last one drew.
        // Both indices are bounded to the array.
        GglRenderTarget& target = views[fixedView ? std::clamp(fixedViewIndex, 0, kMaxViews - 1)
                                                  : std::min(passIndex, kMaxViews - 1)];
        // viewRect takes the target's size so that SetPhysicalCamera fits the camera to the
        // texture, not the window. If binding fails it keeps the window's rectangle.
        if (target.Bind(*rs)) {
            viewRect = GRectInt(0, 0, target.Width(), target.Height());
            rs->Clear(true, true, false, false);
        }
    }
    return 0;
}

int GRenderMethodStereo::SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera)
{
    int code = eye;
    if (camera) {
        // Saved only when the camera is first seen in a frame. Saving on every pass would record
        // the values an earlier pass wrote, and End would restore those.
        if (frameCamera != camera) {
            frameCamera = camera;
            savedPixelWidth = camera->pixelWidth;
            savedPixelHeight = camera->pixelHeight;
            savedAspect = camera->aspect;
            savedEyeFactor = camera->eyeFactor;
        }
        const double width = mode == kIZ3D ? viewRect.width / 2 : viewRect.width;
        const double height = viewRect.height;
        if (width > 0 && height > 0) {
            camera->pixelWidth = width;
            camera->pixelHeight = height;
            // The image-and-depth picture fills half the window but keeps the whole window's
            // aspect: at 1600 x 900 viewRect is 800 x 900, and 2 * 800 / 900 gives 1.78.
            camera->aspect = mode == kImageDepth ? 2 * width / height : width / height;
        }
        const int n = GetNumPathes();
        if (mode == 16) {
            // Spreads the views evenly around the centre: with 8 passes, pass 0 gets (4 - 0.5) / 7
            // = 0.5 and pass 7 gets -0.5. Code 3 marks an eye placed by eyeFactor instead of plain
            // left or right.
            camera->eyeFactor = (double(n / 2) - 0.5 - pass) / double(n - 1);
            code = 3;
        } else if ((mode >= 17 && mode <= 21) || mode == kCustom || mode == 25 || mode == 26) {
            // A single pass is drawn from the centre; the formula below would divide by n - 1 = 0.
            if (n == 1) {
                camera->eyeFactor = 0;
                code = 0;
            } else {
                // Runs the opposite way to mode 16: with 5 passes, pass 0 gets -2 / 4 = -0.5 and
                // pass 4 gets 0.5. Mode 20 turns the order round. Mode 25 has 8 passes and so no
                // middle one; it measures from 3.5, which again gives -0.5 to 0.5.
                double offset = -(double(n / 2) - pass) / double(n - 1);
                if (mode == 20)
                    offset = -offset;
                else if (mode == 25)
                    offset = -(((n - 1) * 0.5 - pass) / double(n - 1));
                camera->eyeFactor = offset;
                code = 3;
            }
        }
    }
    t.SetPhysicalCamera(camera, GDrawBuffer(code));
    if (t.renderState)
        t.renderState->SetCamera(camera, GDrawBuffer(code));
    if (camera) {
        nearDistance = float(camera->zNear);
        farDistance = float(camera->zFar);
        targetDistance = (camera->position - camera->target).Length();
    }
    return 0;
}

int GRenderMethodStereo::Do(GglRenderTraversal& t, GNode* node)
{
    t.eyeIndex = mode == kMono ? 0 : (pass == 0 ? 1 : 2);
    t.renderPathIndex = GetPath();
    t.renderPathCount = GetNumPathes();
    // A null node still leaves the eye and pass set on the traversal and answers 0.
    return node ? t.Do(node) : 0;
}

// Must run before the next BeginPath: when views are copied, the window holds the only picture of
// this pass and the next pass clears it. The view index is chosen the same way as in BeginPath.
int GRenderMethodStereo::EndPath(GglRenderTraversal& t)
{
    if (t.renderState && DrawsIntoViews())
        for (GglRenderTarget& target : views)
            target.Restore(*t.renderState);
    else if (t.renderState && CopiesViews())
        UpdateViewTexture(*t.renderState,
                          fixedView ? std::clamp(fixedViewIndex, 0, kMaxViews - 1) : pass,
                          viewRect.width, viewRect.height);
    return 0;
}

int GRenderMethodStereo::End(GglRenderTraversal& t)
{
    if (GglRenderState* rs = t.renderState) {
        // The passes may have left a smaller viewport; the combination needs the whole window.
        rs->SetViewport(windowRect);
        if (DrawsIntoViews() || CopiesViews())
            CombineViewTextures(*rs, windowRect.width, windowRect.height);
        // The saved state goes back after the combination, so changes the combination makes to it
        // are undone as well.
        rs->SetColorWriteMask(savedColorWriteMask);
        // The colour filter of the anaglyph passes ends with the frame.
        std::copy(std::begin(savedColorFactors), std::end(savedColorFactors), rs->colorFactors);
        rs->edges.flags = savedEdgeFlags;
        rs->silhouettes.flags = savedSilhouetteFlags;
        savedBlend.Restore(*rs);
        // Left on, the test would limit later drawing to the columns of the last pass.
        if (mode == kSeeReal && rs->stencilTest) {
            rs->stencilTest = false;
            rs->SetStencilBuffer();
        }
        // Comes last, with the full viewport restored, because the right half it fills lies
        // outside the viewport of the pass.
        if (mode == kImageDepth)
            DrawDepthMap(*rs);
    }
    // The frame's camera keeps the window's size for whatever draws it next.
    if (frameCamera) {
        frameCamera->pixelWidth = savedPixelWidth;
        frameCamera->pixelHeight = savedPixelHeight;
        frameCamera->aspect = savedAspect;
        frameCamera->eyeFactor = savedEyeFactor;
        // Forgetting the camera makes the next frame save its values afresh, even if it is the
        // same one.
        frameCamera = nullptr;
    }
    // A redraw requested while the passes were running is cleared here too.
    needsRedraw = false;
    return 0;
}
