#pragma once
// SnTiledImageTexture: the TiledImageTexture node, an image texture that loads its file on the
// drawing thread and clamps its picture at the edges. The tile fields describe a tiled layout of
// large pictures; the picture is drawn as one texture and the fields keep their values. A
// maxTileSize with a side of zero or less is reported once per value.

#include "nodes/texture/SnImageTexture.h"
#include "scenegraph/SnSFVec.h"

class SnTiledImageTexture : public SnImageTexture {
    SN_NODE_DECLARE(SnTiledImageTexture);

public:
    SnTiledImageTexture();

    using SnImageTexture::Apply;
    // Binds the picture clamped at its edges, or moves the load on when there is none.
    int Apply(GglRenderTraversal& t) override;
    // Never through the resource manager: the file loads on the drawing thread.
    bool UseResourceManager() override { return false; }
    // A new maxTileSize is checked again at the next drawing.
    int OnFieldChanged(SnField* field) override;

    SnSFVec2f maxTileSize;
    SnSFVec2f size;
    SnSFVec2f tileSize;
    SnSFFloat aspect;

private:
    // Reports a maxTileSize that is set with a side of zero or less, once per value.
    void CheckTileSize(GglRenderTraversal& t);
    bool tileSizeChecked = false;
};
