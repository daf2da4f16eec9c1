#pragma once
// GRenderMethodStereo: the render method of the stereo modes. It draws one pass per eye, each
// with the camera's eye moved by half the eye separation, and routes the passes to the
// display's format. The colour-masked anaglyph (mode 5, red for the left eye, green and blue for
// the right) is the form this device shows; the settings of the other modes are kept for them.

#include "base/GString.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "render/GRenderMethod.h"
#include "render/GRenderTypes.h"

#include <cstdint>

class GReporter;

class GRenderMethodStereo : public GRenderMethod {
    RT_DECLARE_TYPE(GRenderMethodStereo);

public:
    static constexpr int kRedBlue = 5;
    // Colour write-mask bits of the passes (bit 0 red, 1 green, 2 blue).
    static constexpr uint32_t kMaskRed = 1;
    static constexpr uint32_t kMaskGreenBlue = 6;

    explicit GRenderMethodStereo(int mode = 0);

    // Passes of a mode: 1 for the one-view modes, the view count of the multi-view ones, else 2.
    int GetNumPathes() override;
    int GetPath() const override { return pass; }
    int SetStereoMode(GRenderState& rs, int mode);
    int GetStereoMode() const { return mode; }
    int Init(GRenderState* rs) override { return 0; }
    int Term(GRenderState* rs) override { return 0; }
    int SetSize(int width, int height) override;
    // Remembers the viewport and the colour mask and blending that End restores.
    int Begin(GglRenderTraversal& t) override;
    int BeginPath(GglRenderTraversal& t, int pass) override;
    int End(GglRenderTraversal& t) override;
    // The view volume stays the centre camera's; the drawing camera moves to the pass's eye.
    int SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera) override;
    // True while a redraw is needed.
    bool OnIdle() { return needsRedraw; }
    // The navigation offers every key down here first; 1 would consume it. No mode takes keys.
    int OnKeyDown(uint32_t flags, int key) { return 0; }
    float SetViewResolution(float r);
    void SetViewResolution(const Point2d<float>& r);
    float GetViewResolution() const { return viewResolution.x; }

    GReporter* reporter = nullptr;
    GString resourceFolder;
    int mode;
    int pass = 0;
    int eye = 0;  // 0 mono, 1 left, 2 right
    uint32_t colorMasks[2] = {kMaskRed, kMaskGreenBlue};
    Point2d<float> viewResolution {1, 1};
    uint32_t enabledPathes = 0xFFFFFFFFu;
    int32_t debugMasks = 0;
    double flipInterval = 0.5;
    float gamma = 1.0f;
    float leftColor[4] = {1, 0, 0, 1};
    float rightColor[4] = {0, 1, 1, 1};
    bool colorFilter = false;
    bool masksNeedInit = true;
    bool needsRedraw = true;

protected:
    GRectInt windowRect;  // the viewport at Begin, restored at End

private:
    uint32_t savedColorWriteMask = 15;
};
