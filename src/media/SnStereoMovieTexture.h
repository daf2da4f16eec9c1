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

    using SnMovieTexture::Define;
    // Reads the layout code of "type", then defines the file as a movie texture does: every
    // road that loads the URL (drawing, a sound's walk) comes through here.
    int Define(GglRenderTraversal& t, const char* path, const char* url,
               GFileFormat format) override;
    // Releases the right-eye texture, then terminates as a movie texture.
    void Term() override;

    int getLayoutCode() const { return layoutCode; }
    // The right-eye texture object; nothing here fills it.
    GTextureHandle& RightTexture() { return rightTexture; }

    SnSFString type;
    SnMFInt32 viewMap;
    SnMFString rightUrl;
    SnMFNode textureTransform;

private:
    int layoutCode = 0;
    GTextureHandle rightTexture;
};
