#pragma once
// SnCompositeTexture3D: a texture whose picture is a small scene of its own (children with an
// optional Background, Fog, NavigationInfo and Viewpoint) drawn by the browser into a
// framebuffer-object render target, from the texture's own camera, at most once per world time.
// "update" says when the scene is drawn again: "ALWAYS", "NEXT_FRAME_ONLY" (then "NONE"), or
// "NONE" (the last picture stays). The render-to-texture group and the shadow group draw into
// the same nodes.

#include "nodes/texture/SnTexture.h"
#include "render/GCamera.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFString.h"

class GPathTraversal;
class GTraversal;

class SnCompositeTexture3D : public SnTexture {
    SN_NODE_DECLARE(SnCompositeTexture3D);

public:
    SnCompositeTexture3D();
    ~SnCompositeTexture3D() override;

    using SnTexture::Apply;
    using SnTexture::Define;
    using SnTexture::Do;
    // Traversals without a handler of their own reach the children.
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
    // Creates the render target from pixelWidth, pixelHeight and "parameter"; true on success.
    int Define(GglRenderTraversal& t) override;
    // Defines and updates as needed, then binds the picture; 0 when the texture cannot be used.
    int Apply(GglRenderTraversal& t) override;
    bool IsCompositeTexture() override { return true; }
    // Size and parameter changes make the next use create the target again.
    int OnFieldChanged(SnField* field) override;

    // Draws the scene into the target when due; false only when the texture cannot be used.
    bool Update(GglRenderTraversal& t) override;
    // Whether the texture object exists and can be drawn into and bound.
    bool Usable() const;
    // After a drawing by someone else (the render-to-texture group, the shadow group): no forced
    // drawing is pending and the picture is that of world time `time`.
    void MarkUpdated(double time) override;
    // "NEXT_FRAME_ONLY" turns into "NONE" (sent as an event) after one drawing.
    void EndNextFrameOnly();
    bool NeedsRedefine() const { return needsRedefine; }
    bool HasRenderTarget() const { return hasRenderTarget; }
    double LastUpdateTime() const { return lastUpdateTime; }
    GTextureHandle& TextureHandle() { return textureHandle; }
    // The world time of the frame being drawn (0 outside a player).
    static double WorldTime(GTraversal& t);

    void addChildren(SnField* nodes);
    void removeChildren(SnField* nodes);

    SnMFNode children;
    SnSFInt32 pixelWidth {-1};
    SnSFInt32 pixelHeight {-1};
    SnSFNode background;
    SnSFNode fog;
    SnSFNode navigationInfo;
    SnSFNode viewpoint;
    SnSFString update;

private:
    // Sets the texture's camera from the viewpoint and navigation info nodes.
    void SetUpCamera(GTraversal& t);
    int DrawChildren(GglRenderTraversal& t);

    bool hasRenderTarget = true;
    bool needsRedefine = false;
    bool needsUpdate = true;
    bool useSceneLOD = false;
    bool lightsChecked = false;
    double lastUpdateTime = -1.0;
    GCamera camera;
    BBox3<float> childrenBBox;
};
