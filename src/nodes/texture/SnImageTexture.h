#pragma once
// SnImageTexture: the ImageTexture node, a texture whose picture comes from the first usable
// entry of "url"; the base of the Image, tiled, LOD and mipmap-LOD image textures. Loading the
// file through the resource manager is added with the image files of textures.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFString.h"

class SnImageTexture : public SnTexture {
    SN_NODE_DECLARE(SnImageTexture);

public:
    SnImageTexture();

    // A new url or parameter leaves the texture to be defined again; the outputs are not
    // changes of the node.
    int OnFieldChanged(SnField* field) override;
    // The "set_unload" handler: TRUE drops the texture and sends "isLoaded" FALSE.
    void set_unload(SnField* value);

    SnMFUrl url;
    SnSFBool isLoaded;
};
