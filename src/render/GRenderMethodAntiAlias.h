#pragma once
// GRenderMethodAntiAlias: smooths the frame by supersampling. The scene is drawn once into a
// render-target texture larger than the window by the view resolution; End draws that texture
// into the window as weighted copies at small texel offsets, which add up to a box filter.

#include "render/GRenderMethodStereo.h"
#include "render/GRenderTypes.h"
#include "render/GglRenderTarget.h"

#include <cstdint>

class GglRenderState;

class GRenderMethodAntiAlias : public GRenderMethodStereo {
    RT_DECLARE_TYPE(GRenderMethodAntiAlias);

public:
    static constexpr int kCustomMode = 23;
    // The blend and offset tables; larger copy counts are bounded to it.
    static constexpr int kMaxCopies = 36;

    GRenderMethodAntiAlias();

    int GetNumPathes() override { return 1; }
    // 1 when the option was taken (see the .cpp for names and formats), 0 otherwise.
    int SetOption(const char* name, const char* value) override;
    int GetOption(const char* name, GStringT<char>& value) override { return 0; }
    // Builds the copy table from the view resolution; answers 1.
    int InitMaskTextures(GRenderState* rs, int count, int width, int height) override;
    // Draws the weighted copies of the view texture into a width by height viewport, on a
    // clear of black with clearAlpha, writing the channels of mask (a colour write mask).
    void RenderViewTexture(GglRenderState& rs, int view, int width, int height, float clearAlpha,
                           uint32_t mask = 15);
    void RenderViewTexture(GglRenderState& rs, int view, int width, int height) override
    {
        RenderViewTexture(rs, view, width, height, 1);
    }

    int Term(GRenderState* rs) override;
    int SetSize(int width, int height) override;
    int Begin(GglRenderTraversal& t) override;
    int BeginPath(GglRenderTraversal& t, int pass) override;
    int EndPath(GglRenderTraversal& t) override;
    int End(GglRenderTraversal& t) override;
    // The drawing camera takes the enlarged target's pixel size and keeps the window's aspect:
    // the picture is laid back over the window, so a resolution that differs in x and y must
    // not stretch it.
    int SetPhysicalCamera(GglRenderTraversal& t, GCamera* camera) override;

    // True while the scene is drawn into the render target (else straight into the window).
    bool RendersToTexture() const { return target.Ok(); }
    int TargetWidth() const { return target.Width(); }
    int TargetHeight() const { return target.Height(); }

    int32_t copyCount = 1;
    RGBAColor blendFactors[kMaxCopies];
    float offsets[kMaxCopies][2] = {};
    uint8_t flipX = 0, flipY = 0;
    int32_t viewTextureFormat = -1;  // image format code of the render target, -1 default
    int32_t depthTextureFormat = 0;  // depth format code of its depth buffer, 0 default
    bool viewTextureDirty = true;
    // Over the frame (the anti-alias group): the view starts transparent and its smoothed
    // picture is laid over what the frame holds instead of replacing it.
    bool overFrame = false;

private:
    void ReleaseTarget(GglRenderState& rs);
    // Draws texture over a width by height viewport, premultiplied colour over the frame, in the
    // channels of mask.
    static void LayOver(GglRenderState& rs, GLuint texture, int width, int height, uint32_t mask);

    GglRenderTarget target;
    GglRenderTarget combined;               // the smoothed picture before it is laid over the frame
    int targetWidth = 0, targetHeight = 0;  // the size last tried
    int columns = 1, rows = 1;              // of the last copy table
    uint32_t eyeMask = 15;                  // the frame's colour mask while a path draws
};
