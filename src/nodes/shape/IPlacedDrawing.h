#pragma once
// The role of a geometry drawn from shared shapes put in place, instead of from a shell of its
// own (outline Text draws the font's glyph shapes where its layout puts them). The render road
// culls it by its box and lets it draw; where the shared shapes cannot stand for the node (a
// texture or a program that reads texture coordinates, drawn edges, translucency) the road builds
// the node's own shell and draws that.

#include "base/math/BBox3.h"

class GglRenderTraversal;

class IPlacedDrawing {
public:
    // The local box of everything placed, as the node's own shell would give it.
    virtual const BBox3<float>& PlacedBox() const = 0;
    // Draws the placed shapes in the current state; answers as a shell's drawing does.
    virtual int DrawPlaced(GglRenderTraversal& t) const = 0;

protected:
    ~IPlacedDrawing() = default;
};
