#pragma once
// SnGroupRenderToTexture: a group that draws its children into the composite textures of
// "outputTexture" instead of into the frame (shapes show the picture by naming the same
// texture nodes), and then draws "outputChildren" over the frame as a flat overlay. With
// "enabled" FALSE it is a plain Group. Every traversal but the render one is the Group's.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class SnTexture;

class SnGroupRenderToTexture : public SnGroup {
    SN_NODE_DECLARE(SnGroupRenderToTexture);

public:
    // Colour targets examined: at most this many entries of outputTexture.
    static constexpr int kMaxTargets = 8;

    SnGroupRenderToTexture();

    using SnGroup::Do;
    // The textures updated, then the overlay; -4 when the update fails. A group reached again
    // while it draws (it contains itself) draws nothing the second time.
    int Do(GglRenderTraversal& t) override;
    // Draws children into the output textures: the last child's answer, -4 on failure.
    int UpdateTexture(GglRenderTraversal& t);
    // The texture node that holds the group's picture: the first output texture's own.
    virtual SnTexture* EvalTexture(GglRenderTraversal& t);

    SnSFBool enabled {true};
    SnSFString path;
    SnMFNode outputTexture;
    SnSFNode outputDepthTexture;
    SnMFNode outputChildren;
    SnSFNode background;

private:
    int DrawOverlay(GglRenderTraversal& t);

    bool drawing = false;
};
