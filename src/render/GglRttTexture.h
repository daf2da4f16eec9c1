#pragma once
// GglRenderState::GglRttTexture: a texture whose picture is drawn by the browser. Its GL name is
// the colour texture of a framebuffer-object render target; releasing the texture (also for a
// device change) releases the target, and the owner defines it again before the next use.

#include "render/GglRenderTarget.h"
#include "render/GglTexture.h"

class GglRenderState::GglRttTexture : public GglRenderState::GglTexture {
public:
    int Release() override;
    void Release(GglRenderState& rs) override;

    GglRenderTarget renderTarget;
};
