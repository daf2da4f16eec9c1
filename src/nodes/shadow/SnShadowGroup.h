#pragma once
// SnShadowGroup: a group that draws the shadows its "emitter" nodes cast from its "light"
// nodes onto its receivers ("plane"), then its children. Projected shadows (any "mode" but the
// two below) flatten each emitter onto every receiving Polygon (or onto y = 0) with the group's
// appearance and clip the shadow to the polygon's outline. "shadowMap" and "shadowDepthMap"
// render the emitters from a light camera into composite textures, one per split of the view
// depth, hand the matrices and textures to the shader of the group's appearance and draw the
// receivers with the map. The emitters and receivers are reached by the render visit only.

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

class GCamera;
class Matrix;
class PointArray;
class SnLightNode;
class SnPolygon;
class SnTexture;

class SnShadowGroup : public SnGroup {
    SN_NODE_DECLARE(SnShadowGroup);

public:
    static constexpr int kMaxMaps = 8;
    static constexpr int kDefaultMapSize = 1024;

    SnShadowGroup();

    using SnGroup::Do;
    // Shadows first, then the children; -4 when culled by the declared box.
    int Do(GglRenderTraversal& t) override;
    // Forgets the default map: the next shadow-map visit checks "shadowMap" again.
    void Term() override;

    // The projected shadows of every emitter for one light: 0 for none or a light that is off.
    int DoProject(GglRenderTraversal& t, SnLightNode* light);
    // Renders map `index` for one light and projects it: -1 without a usable map, -4 when its
    // target cannot be bound, else the last emitter's answer.
    int DoGenerateShadowMap(GglRenderTraversal& t, SnLightNode* light, int index, float nearDist,
                            float farDist);
    // Hands the map to the appearance's shader and draws the receivers with it.
    int DoProjectShadowMap(GglRenderTraversal& t, SnLightNode* light, GCamera* lightCamera,
                           Matrix& textureMatrix, SnTexture* map, int index, GCamera* splitCamera);

    // The split distances of n maps between near and far, blending equal slices (lambda 0)
    // and slices of equal depth ratio (lambda 1); out holds n + 1 values.
    static void SplitDistances(float nearDist, float farDist, int n, float lambda, float* out);
    // The light as the projections take it: location with w 1, or direction with w 0. False
    // for a light of another kind.
    static bool LightVector(SnLightNode* light, float out[4]);
    const float* Splits() const { return splits; }

    SnMFNode light;
    SnMFNode plane;
    SnMFNode appearance;
    SnMFNode emitter;
    SnSFString mode;
    SnMFNode shadowMap;
    SnSFNode shadowMapGenAppearance;
    SnSFNode shadowMapUseAppearance;
    SnSFBool shadowMapBlurr;
    SnSFFloat shadowMapBlurrFactor {1};
    SnSFFloat shadowMapSplitDistance {0.5f};

private:
    int RenderShadowMaps(GglRenderTraversal& t, bool depthMode);
    // Reports, once per group, a light entry that casts no shadow.
    void SayUnshadowed(GglRenderTraversal& t, SnNode* entry);
    // The emitters drawn flattened onto planeVector (null: y = 0) along the light l.
    int DrawEmittersFlattened(GglRenderTraversal& t, const float* planeVector, const float* l);
    // Whether the receiving polygon takes a shadow of light l (it faces the viewer and the light,
    // when one-sided, and is in view); q receives its plane turned to face the light.
    bool ReceivesShadow(GglRenderTraversal& t, SnPolygon* polygon, const float* l, float q[4]);
    // The receivers drawn with map along the light l (the emitters flattened onto y = 0 when
    // there are none); answer is kept when no receiver is drawn.
    int DrawReceivers(GglRenderTraversal& t, SnTexture* map, const float* l, bool shaderFound,
                      int answer);

    bool defaultMap = false;
    bool unshadowedSaid = false;
    float splits[kMaxMaps + 1] = {};
};

// The planar projection along the light onto plane (a, b, c, d): p' = k p - (p . plane) light,
// k = plane . light, normalised by element (3, 3). light is a position (w 1) or direction (w 0).
void ShadowMatrix(Matrix& m, const float* plane, const float* light);
// The light camera's view-projection, biased into [0, 1] plus half a texel of a map of `size`
// pixels unless raw.
void ProjectiveTextureTransform(Matrix& out, GCamera& camera, bool raw, bool flipY, float size);
// The eight corners of the camera's view volume: the far rectangle, then the near one, each
// (+right, +up), (+right, -up), (-right, -up), (-right, +up) about its centre. Empty without a
// camera.
void GetFrustumCorners(PointArray& out, GCamera* camera);
