#pragma once
// SnImageTextureLOD: the ImageTextureLOD node, an image texture with two stand-ins: a thumbnail
// texture drawn instead of the full picture while "showThumb" is TRUE (the full picture is then
// not requested), and a loading texture drawn while the full picture is on its way. The world
// chooses between thumbnail and full picture. The node always loads its own file (it takes over
// no texture another node holds for the URL) and reports the loaded picture's size and aspect.

#include "nodes/texture/SnImageTexture.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFVec.h"

class SnImageTextureLOD : public SnImageTexture {
    SN_NODE_DECLARE(SnImageTextureLOD);

public:
    SnImageTextureLOD();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Defines the stand-ins; with the thumbnail shown it marks the node defined and requests
    // nothing, otherwise it runs the load of the full picture.
    int Define(GglRenderTraversal& t) override;
    // The thumbnail while shown; the full picture once loaded; meanwhile the thumbnail or the
    // loading texture.
    int Apply(GglRenderTraversal& t) override;
    // The file road of the texture base with the option bits of "parameter" alone; then "size"
    // and "aspect" from the new texture object.
    int Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
               bool noShare, GImage* image) override;
    // Takes over nothing: the node always loads its own file.
    int TryDefineByUrl(GglRenderTraversal& t, const char* url, bool reload) override;
    // Traverses the loading texture, then the thumbnail; answers the thumbnail's result.
    int Do(GTraversal& t) override;
    // Loads the stand-ins ahead; the full picture only when it is wanted.
    int Prefetch(GTraversal& t) override;
    // Lets the thumbnail go and releases the node's own texture.
    void Term() override;
    // "set_unload" TRUE drops the full picture and its request; the stand-ins stay.
    void set_unload(SnField* value);

    SnSFVec2f maxSize;
    SnSFNode loadingTexture;
    SnSFBool thumbEnabled;
    SnSFVec2f thumbSize;
    SnSFNode thumbTexture;
    SnSFBool showThumb;
    SnSFVec2f size;
    SnSFFloat aspect;

private:
    // The texture that the node field holds after evaluation; null for anything else.
    static SnTexture* TextureIn(GTraversal& t, const SnSFNode& field);
};
