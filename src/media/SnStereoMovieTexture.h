#pragma once
// SnStereoMovieTexture: the StereoMovieTexture node, a movie texture whose picture holds a stereo
// pair. It behaves as the MovieTexture node in every respect and keeps the stereo description of
// its picture ("type", "viewMap", "rightUrl", "textureTransform"), turning "type" into a layout
// code each time it defines its content. The right-eye texture is not drawn by this system.

#include "media/SnMovieTexture.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFString.h"

class SnStereoMovieTexture : public SnMovieTexture {
    SN_NODE_DECLARE(SnStereoMovieTexture);

public:
    SnStereoMovieTexture();

    using SnTexture::Define;
    // Reads the layout code of "type", then defines as a movie texture does.
    int Define(GglRenderTraversal& t) override;
    // Releases the right-eye texture, then terminates as a movie texture.
    void Term() override;

    int getLayoutCode() const { return layoutCode; }

    SnSFString type;
    SnMFInt32 viewMap;
    SnMFString rightUrl;
    SnMFNode textureTransform;

private:
    int layoutCode = 0;
    GTextureHandle rightTexture;
};
