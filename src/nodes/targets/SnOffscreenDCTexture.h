#pragma once
// SnOffscreenDCTexture: stands for a picture drawn offscreen by the host. No host draws one here:
// the node defines no texture of its own and, with "showThumb" TRUE, shows the ImageTexture of
// "thumbTexture" instead.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class GRenderState;

class SnOffscreenDCTexture : public SnTexture {
    SN_NODE_DECLARE(SnOffscreenDCTexture);

public:
    SnOffscreenDCTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Defines the thumbnail when one is shown; otherwise the node's own (empty) definition.
    int Define(GglRenderTraversal& t) override;
    // Marks the node defined without a texture; answers 0.
    int Define(GRenderState& rs);
    // The thumbnail's binding when it is shown, else the node's own texture (none here).
    int Apply(GglRenderTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    // Only the thumbnail fields ask for a redraw; nothing is passed on.
    int OnFieldChanged(SnField* field) override;
    void set_unload(SnField* value);

    SnSFInt32 pixelWidth {-1};
    SnSFInt32 pixelHeight {-1};
    SnSFInt32 textureWidth {-1};
    SnSFInt32 textureHeight {-1};
    SnSFInt32 mipLevelLOD {-1};
    SnSFBool transparent;
    SnSFBool isLoaded;
    SnSFBool thumbEnabled {true};
    SnSFVec2f thumbSize;
    SnSFNode thumbTexture;
    SnSFBool showThumb;

private:
    SnTexture* Thumbnail(GTraversal& t);
    void SendNotLoaded(bool always);
};
