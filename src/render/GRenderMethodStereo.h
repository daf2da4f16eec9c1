#pragma once
// GRenderMethodStereo: the render method of the stereo and multi-view modes. It draws one pass
// per eye or view, each with the camera's eye moved by its offset, and routes the passes to the
// display's format: split viewports (side by side, above and below), colour-masked anaglyph
// passes, a stencil pattern of alternating columns, time-sequential eyes, or view textures. The
// view textures are framebuffer-object render targets, one per view; End combines them into the
// window through per-view mask textures (anaglyph colours, alternating rows or columns,
// checkerboards, the slanted sub-pixel patterns of lenticular displays), adding the masked views.
// Without view targets (switched off, or one cannot be made) the passes draw into the window and
// each view is copied from it into a texture; when not even that is possible they draw straight
// into the window. The image-and-depth mode puts a depth map and its header row beside the image.
//
//   passes, eyes and cameras   GRenderMethodStereo.cpp
//   view targets, masks, combination, stencil pattern   GRenderMethodStereoViews.cpp
//   depth map of the image-and-depth mode   GRenderMethodStereoDepth.cpp

#include "base/GString.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "render/GRenderMethod.h"
#include "render/GRenderStateScope.h"
#include "render/GRenderTypes.h"
#include "render/GglRenderTarget.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>

class GglRenderState;
class GReporter;

class GRenderMethodStereo : public GRenderMethod {
    RT_DECLARE_TYPE(GRenderMethodStereo);

public:
    // The modes this code names; the others are numbers of the stereo-mode table.
    static constexpr int kMono = 0;
    static constexpr int kMonoTexture = 1;
    static constexpr int kQuadBuffer = 2;
    static constexpr int kSideBySide = 3;
    static constexpr int kAboveBelow = 4;
    static constexpr int kRedBlue = 5;
    static constexpr int kRedBlueTextures = 6;
    static constexpr int kAnaglyph = 7;
    static constexpr int kSeeReal = 8;
    static constexpr int kFlip = 12;
    static constexpr int kSharp3D = 14;
    static constexpr int kImageDepth = 22;
    static constexpr int kCustom = 23;
    static constexpr int kIZ3D = 28;
    static constexpr int kStereoMulti = 29;
    // View and mask textures held at most.
    static constexpr int kMaxViews = 12;
    // Colour write-mask bits of the passes (bit 0 red, 1 green, 2 blue).
    static constexpr uint32_t kMaskRed = 1;
    static constexpr uint32_t kMaskGreenBlue = 6;
    static constexpr int kDepthHeaderWidth = 384;

    explicit GRenderMethodStereo(int mode = 0);
    ~GRenderMethodStereo() override;

    // Passes of the mode; the pass count setting for the one-view-texture, custom and iZ3D modes.
    int GetNumPathes() override;
    int GetPath() const override { return pass; }
    // Switches the mode, choosing view textures and the texture scale; 1.
    int SetStereoMode(GRenderState& rs, int mode);
    int GetStereoMode() const { return mode; }
    int Init(GRenderState* rs) override { return 0; }
    // Releases the view and mask textures and marks them for init.
    int Term(GRenderState* rs) override;
    // The device's objects went with it: marks views and masks for init.
    int OnDeviceRestored(GRenderState* rs) override;
    int SetSize(int width, int height) override;
    // With view textures: their size; otherwise the pass's viewport size. 1.
    int GetPathRenderSize(int& width, int& height) override;
    // Remembers the viewport and the colour mask and blending that End restores; builds the
    // stencil pattern, view targets and masks that are due.
    int Begin(GglRenderTraversal& t) override;
    int BeginPath(GglRenderTraversal& t, int pass) override;
    // Back to the window from the pass's view target.
    int EndPath(GglRenderTraversal& t) override;
    // Combines the view textures into the window and restores what Begin saved.
    int End(GglRenderTraversal& t) override;
    // The view volume stays the centre camera's; the drawing camera moves to the pass's eye.
    int SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera) override;
    // Sets the eye and pass on the traversal and walks the node.
    int Do(GglRenderTraversal& t, GNode* node) override;
    using GRenderMethod::Do;

    // True while a redraw is needed, and always in the time-sequential mode.
    bool OnIdle() { return needsRedraw || mode == kFlip; }
    // The navigation offers every key here first; 1 would consume it. No mode takes keys.
    int OnKeyDown(uint32_t flags, int key) { return 0; }
    int OnKeyUp(uint32_t flags, int key) { return 0; }
    bool NeedsStencilBuffer() const { return mode == kSeeReal; }
    float SetViewResolution(float r);
    void SetViewResolution(const Point2d<float>& r);
    float GetViewResolution() const { return viewResolution.x; }
    // The window's rectangle on the screen (x, y of its top left corner): masks keep to the
    // screen's pixel columns.
    int OnMove(const GRectInt& screenRect);
    int SetMonitorRect(const GRectInt& screenRect);
    // A pixel of the window as normalised view coordinates of the half (or whole) view it lies
    // in; 1.
    int Pixel2Screen(const GRectInt& rect, const Point3<float>& pixel, Point3<float>& out,
                     float z) const;
    // The scene maps a shader may ask the method for.
    static bool IsParameterSpecified(const char* name);
    static int GetSemantic(const char*) { return 0; }

    // View textures: one framebuffer-object target per view, width x height times the view
    // resolution; 1, or 0 when a target could not be made (the passes then draw straight into
    // the window).
    virtual int InitViewTextures(GglRenderState& rs, int count, int width, int height);
    virtual void TermViewTextures(GglRenderState& rs);
    // Whether every view target (or copy texture) of the first count still exists.
    bool CheckViewTextures(int count) const;
    // Copies the window's first width x height pixels into the copy texture of a view, clipped
    // to the texture.
    virtual void UpdateViewTexture(GglRenderState& rs, int view, int width, int height);
    // The masks through which the views reach the window.
    virtual int InitMaskTextures(GRenderState* rs, int count, int width, int height);
    virtual void TermMaskTextures(GglRenderState& rs);
    // Adds one masked view to the window, width x height pixels.
    virtual void RenderViewTexture(GglRenderState& rs, int view, int width, int height);
    // Clears the window to black and adds up the masked views whose bit of enabledPathes is set.
    virtual void CombineViewTextures(GglRenderState& rs, int width, int height);

    // The view of sub-pixel k (red, green, blue of each pixel in turn) of mask row j in the
    // slanted multi-view patterns of a window `height` pixels high showing `views` views.
    int SlantedView(int j, int k, int height, int views) const;

    // Whether the passes go to view textures now (targets made and the mode uses them).
    bool DrawsIntoViews() const { return viewTexturesOn && viewsReady; }
    // Whether the passes are copied from the window into view textures instead.
    bool CopiesViews() const { return viewTexturesOn && copyViews; }

    // The image-and-depth display's grey level of a depth-buffer value.
    static float DepthToDisplay(float depth);
    // Blue values of the header row (the display's control data) over its 384 pixels.
    static void ImageDepthHeader(uint8_t blue[kDepthHeaderWidth]);
    // Depth statistics of the values below 1 (the far plane): minDepth, maxDepth, and whether
    // they make a range.
    void AnaylzeZBuffer(const float* depths, size_t count);
    const GglRenderTarget& ViewTarget(int view) const { return views[view]; }
    const GRectInt& ViewRect() const { return viewRect; }

    GReporter* reporter = nullptr;
    GString resourceFolder;
    int mode;
    int pass = 0;
    int eye = 0;        // 0 mono, 1 left, 2 right, 3 multi-view offset
    int passCount = 1;  // passes of the one-view-texture, custom and iZ3D modes
    Point2d<float> textureScale {1, 1};
    uint32_t colorMasks[2] = {kMaskRed, kMaskGreenBlue};
    Point2d<float> viewResolution {1, 1};
    uint32_t enabledPathes = 0xFFFFFFFFu;  // bit i: view i takes part in the combination
    int32_t debugMasks = 0;
    double flipInterval = 0.5;
    int32_t flipCount = -1;
    double lastFlip = 0;
    float gamma = 1.0f;
    // Mask colours of the anaglyph views; with colorFilter the colour-masked passes write the
    // channels these hold.
    float leftColor[4] = {1, 0, 0, 1};
    float rightColor[4] = {0, 1, 1, 1};
    bool colorFilter = false;
    bool viewTexturesOn = false;
    bool viewsNeedInit = true;
    bool masksNeedInit = true;
    bool needsRedraw = true;
    bool stencilPatternNeeded = false;
    // Every pass renders into the view texture of fixedViewIndex.
    bool fixedView = false;
    int fixedViewIndex = 0;
    float nearDistance = 0.1f, farDistance = 100.0f, targetDistance = 10.0f;
    GRectInt windowPosition;  // on the screen (OnMove)
    // Views are drawn into framebuffer-object targets; off, they are copied from the window.
    bool renderToTexture = true;
    // Depth statistics of the image-and-depth mode.
    bool analyseDepth = false;
    bool depthRangeValid = false;
    float minDepth = 0, maxDepth = 1;
    GRectInt monitorRect;

protected:
    // A pass in window pixels with plain fixed-function state; EndPixelPass puts back every
    // state touched as the render state knows it.
    static void BeginPixelPass(GglRenderState& rs, int width, int height);
    static void EndPixelPass(GglRenderState& rs);
    // Writes the pattern of alternating columns into the stencil buffer.
    void DrawStencilPattern(GglRenderState& rs);
    // The image-and-depth mode: the depth map of the left half into the right half, and the
    // header row.
    void DrawDepthMap(GglRenderState& rs);
    // Reading and drawing go to the window's back buffer unless a framebuffer object is bound.
    static void SelectBackBuffer(GglRenderState& rs);

    GRectInt windowRect;  // the viewport at Begin, restored at End
    GRectInt viewRect;    // the viewport of the current pass

private:
    struct Mask {
        GLuint name = 0;
        int width = 0, height = 0;
    };
    // Fills mask `view` with RGB texels; repeat wraps it over the window.
    void MakeMask(GglRenderState& rs, int view, int width, int height, const uint8_t* rgb,
                  bool repeat);

    GglRenderTarget views[kMaxViews];
    Mask masks[kMaxViews];
    bool viewsReady = false;
    int viewCount = 0;
    // Copy textures of the views, copyWidth x copyHeight; copySize is the part a pass fills.
    GLuint copyTextures[kMaxViews] = {};
    int copyWidth = 0, copyHeight = 0;
    GRectInt copySize;
    bool copyViews = false;
    // The camera of the frame: SetPhysicalCamera sizes it to the pass, End gives it back its
    // window size.
    GCamera* frameCamera = nullptr;
    double savedPixelWidth = 1, savedPixelHeight = 1, savedAspect = 1, savedEyeFactor = 0;
    uint32_t savedColorWriteMask = 15;
    RGBAColor savedColorFactors[4];
    uint32_t savedEdgeFlags = 0, savedSilhouetteFlags = 0;
    GSavedRenderState savedBlend;  // the blend switch and factors
};
