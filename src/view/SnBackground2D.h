#pragma once
// SnBackground2D: a background of one colour, with the URL of a picture that is kept but not
// shown.

#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFColor.h"
#include "view/SnBackgroundNode.h"

class SnBackground2D : public SnBackgroundNode {
    SN_NODE_DECLARE(SnBackground2D);

public:
    SnBackground2D();

    using SnBackgroundNode::Apply;

    void GetBackgroundColor(Point3<float>& color) override;  // backColor
    // Sets backColor as the clear colour; nothing is drawn.
    int Apply(GglRenderTraversal& traversal, bool colorOnly) override;
    // A change of the bound background other than isBound asks for a redraw.
    int OnFieldChanged(SnField* field) override;

    SnSFColor backColor;
    SnMFUrl url;
};
