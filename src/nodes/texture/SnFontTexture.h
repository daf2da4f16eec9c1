#pragma once
// SnFontTexture: the FontTexture node, meant to hold the glyphs of a range of characters of a
// font for text drawn from a texture. This system makes no glyph texture: every definition asks
// the render state for its current maximum texture size and fails, so a shape that uses it is
// drawn untextured; the node keeps its fields, its events and its place in written scenes.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnSFNode.h"

class SnFontTexture : public SnTexture {
    SN_NODE_DECLARE(SnFontTexture);

public:
    SnFontTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // -1: no texture is made (the maximum texture size is asked on the OpenGL device).
    int Define(GglRenderTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Apply(GglRenderTraversal& t) override;
    int OnFieldChanged(SnField* field) override;
    void Term() override;

    // Counts the changes of the node, so that text built with it knows when to build again.
    int getVersion() const { return version; }

    SnSFInt32 minChar;
    SnSFInt32 maxChar;
    SnSFNode fontStyle;

private:
    int version = 0;
};
