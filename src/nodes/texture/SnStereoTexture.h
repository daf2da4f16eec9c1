#pragma once
// SnStereoTexture: the StereoTexture node. Its child textures carry a stereo pair or a set of
// views in the layout that "type" names; each view of a stereo or multi-view render method gets
// the picture meant for it, a whole child texture or a part of one cut out by a texture matrix.
// GetStereoFormat maps a layout name to its code.

#include "nodes/texture/SnTexture.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFString.h"

class GPathElement;
class GPathTraversal;

// The layout code of a stereo layout name (exact comparison); 1 ("LEFT-RIGHT") for any other.
int GetStereoFormat(const char* name);

class SnStereoTexture : public SnTexture {
    SN_NODE_DECLARE(SnStereoTexture);

public:
    enum Layout {
        layoutMono = 0,
        layoutLeftRight = 1,
        layoutRightLeft = 2,
        layoutSplitHorizontal = 3,
        layoutSplitHorizontalFlip = 4,
        layoutSplitVertical = 5,
        layoutSplitVerticalFlip = 6,
        layoutTiled9 = 9,
        layoutNViews = 10
    };

    SnStereoTexture();

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Reads the layout and defines the child textures that are not defined; ORs their answers.
    int Define(GglRenderTraversal& t) override;
    // Applies the child for the current view, cut out by a texture matrix where the layout asks.
    int Apply(GglRenderTraversal& t) override;
    // The child texture that holds the current view's picture.
    SnTexture* EvalTexture(GglRenderTraversal& t) override;
    int Do(GglRenderTraversal& t) override;
    int Do(GTraversal& t) override;
    // Visits the child textures under a path element that names "texture" and each entry.
    int Do(GPathTraversal& t) override;
    // A texture node goes into "texture"; other nodes to the node base.
    int addChild(SnNode* child) override;
    // A new list of textures reads the layout again at the next drawing.
    int OnFieldChanged(SnField* field) override;

    int getLayoutCode() const { return layoutCode; }

    SnSFString type;
    SnMFInt32 viewMap;
    SnMFNode texture;

private:
    SnTexture* Child(GTraversal& t, int i);
    // Traverses every child texture; answers the last result (0 with none).
    int VisitChildren(GTraversal& t, GPathElement* here);

    int layoutCode = 0;
};
