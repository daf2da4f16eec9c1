#pragma once
// GTargetPass: the state a drawing into a render target changes and gives back. Begin saves the
// viewport, the depth and blend switches, the clear colour, the fog switch and parameters (a
// scene of its own may set its fog; the world's is applied only when it changes), the traversal's
// cameras with the stereo eye's draw buffer, colour mask and filter, level-of-detail viewer and appearance switch, and the
// drawing state of the shape being drawn (a composite texture is drawn while a shape applies its
// appearance); End writes them back. Between them the caller binds its target and draws.

#include "base/math/Matrix.h"
#include "render/D3DCompat.h"
#include "render/GRenderStateScope.h"
#include "render/GRenderTypes.h"
#include "render/GglRenderState.h"

class GCamera;
class GglRenderTraversal;
class SnNode;

class GTargetPass {
public:
    explicit GTargetPass(GglRenderTraversal& t);
    GTargetPass(const GTargetPass&) = delete;
    GTargetPass& operator=(const GTargetPass&) = delete;

    // Where the pass draws: into a target, which holds the whole picture (every colour channel,
    // colours unfiltered, whichever stereo eye is being drawn), or into the frame, which keeps
    // the eye's channels and filter.
    enum class Into { target, frame };
    // Depth writes and test on (less), blending off, the viewport set to the target's size, one
    // attribute level deeper, starting from the identity unless the caller's frame stays.
    void Begin(int width, int height, bool identity = true, Into into = Into::target);
    // Makes camera the drawing camera of the render state and the traversal.
    void SetCamera(GCamera& camera);
    // Draws the transparent and layer elements the pass queued, unwinds its level and restores
    // everything Begin saved; the frame's matrix is loaded again on the frame's camera.
    void End();

private:
    GglRenderTraversal& t;
    GglRenderState* rs;
    GRectInt viewport;
    GSavedRenderState saved;
    uint32_t colourMask = 15;
    RGBAColor colourFactors[4];
    bool wholeColours = false;
    bool facesFilled;
    RGBAColor clearColour;
    GglRenderState::FogSettings fog;
    GCamera *camera, *physicalCamera;
    GDrawBuffer drawBuffer;
    const Point3<float>* lodViewer;
    SnNode *shape, *appearance;
    int transparentStart = 0, layerStart = 0;
    bool begun = false;
};
