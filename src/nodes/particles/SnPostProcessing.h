#pragma once
// SnPostProcessing: a grouping node for image passes. While enabled, every frame that reaches it
// renders into its output textures (render-target CompositeTexture3D nodes) either its children,
// drawn with a fixed parallel camera over the square -1..1, or, without children, one quad
// filling the target, textured with the first input texture and drawn through the first of its
// shaders that applies. Then it draws its outputChildren over the current frame with a fixed
// camera of the same kind. Without an output texture the pass draws into the current target.
// With a depth texture (a CompositeTexture3D of "type=depth") the pass draws into every output
// texture, as many as the device draws into at once, and the depth of its children into it.
// Disabled, it is a plain Group of its children.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"

class GCamera;
class SnTexture;

class SnPostProcessing : public SnGroup {
    SN_NODE_DECLARE(SnPostProcessing);

public:
    // Output textures used at most.
    static constexpr int kMaxOutputTextures = 8;

    SnPostProcessing();

    using SnGroup::Do;
    // Disabled: as a Group. Enabled: UpdateTexture, then the output children over the frame;
    // answers UpdateTexture's answer without output children, else the last output child's.
    int Do(GglRenderTraversal& t) override;
    // Renders into the output textures (or the current target without any): -4 when nothing
    // was rendered, else the last answer of a definition, child or shader (0 when none).
    int UpdateTexture(GglRenderTraversal& t);
    // The texture the node stands for: enabled, the first output texture; disabled, the first
    // input texture; evaluated for the walk. Null when there is none or it is no texture.
    SnTexture* EvalTexture(GglRenderTraversal& t);

    SnSFBool enabled {true};
    SnMFNode inputTexture;
    SnMFNode outputTexture;
    SnSFNode outputDepthTexture;
    SnMFNode shaders;
    SnMFNode outputChildren;
    SnSFNode background;

private:
    // Sets a fixed camera over the square -1..1 on the render state and as the walk's camera
    // and physical camera, one attribute level deeper under the identity model matrix.
    void EnterFixedCamera(GglRenderTraversal& t, GCamera& camera);

    bool targetLimitSaid = false;
};
