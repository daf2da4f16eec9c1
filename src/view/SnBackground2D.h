#pragma once
// SnBackground2D: a background of one colour, and a picture that fills the view behind the
// world once it has loaded.

#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFColor.h"
#include "view/SnBackgroundNode.h"

class SnBackground2D : public SnBackgroundNode {
    SN_NODE_DECLARE(SnBackground2D);

public:
    SnBackground2D();

    using SnBackgroundNode::Apply;

    void GetBackgroundColor(Point3<float>& color) override;  // backColor
    // Sets backColor as the clear colour; then, unless colorOnly, the url picture stretched
    // over the whole view behind everything (nothing while it loads or when it cannot).
    int Apply(GglRenderTraversal& traversal, bool colorOnly) override;
    // A change of the bound background other than isBound asks for a redraw; a new url makes
    // the next draw build its face again.
    int OnFieldChanged(SnField* field) override;

    SnSFColor backColor;
    SnMFUrl url;
};
