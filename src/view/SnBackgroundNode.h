#pragma once
// SnBackgroundNode: the base of the background nodes: what lies behind the world, the colour
// each frame is cleared with and the shapes drawn around the eye. The shapes are built from the
// fields on the first draw after a change and kept in builtNodes.

#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "scenegraph/SnMFNode.h"
#include "view/SnBindableNode.h"

class GCamera;
class GglRenderTraversal;
class INavigationContext;

class SnBackgroundNode : public SnBindableNode {
    SN_NODE_DECLARE_ABSTRACT(SnBackgroundNode);

public:
    SnBackgroundNode();

    // Hands the event to the player's background binding.
    void set_bind(SnField* value) override;

    // Makes this the player's background: no separate background node, and this clear colour.
    // Answers 1.
    int Apply(INavigationContext* player);
    // The colour the frame is cleared with.
    virtual void GetBackgroundColor(Point3<float>& color) = 0;
    // Sets the clear colour and, unless colorOnly, draws the background around the eye, behind
    // everything. Answers 1 after a colour-only call.
    virtual int Apply(GglRenderTraversal& traversal, bool colorOnly) = 0;

    // The sky and ground caps together cover every direction: the colour buffer need not be
    // cleared before the background is drawn.
    bool fillsView = false;
    // builtNodes matches the fields; a field change clears it so the next draw rebuilds.
    bool childrenBuilt = false;
    // The shapes built from the fields, in drawing order (not a field of the table).
    SnMFNode builtNodes;

protected:
    // Draws builtNodes behind everything: with depth, lighting and fog off, seen by a copy of
    // the physical camera whose depth range (0.1 to 5) holds just the built shapes, placed by
    // the model matrix place gives for that camera. A picture face is drawn once its picture
    // has loaded. Answers the last shape's answer, 0 when none was drawn.
    int drawBuilt(GglRenderTraversal& t, Matrix (*place)(GCamera& camera));
};
