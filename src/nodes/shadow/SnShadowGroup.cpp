/*
 * Draws planar shadows by squashing the emitters onto receiver planes, light by light, and then
 * draws the children. Do picks the way by mode: the two shadow map modes go to RenderShadowMaps,
 * and any other value projects. DoProject turns a light into a four-element vector, asks
 * ReceivesShadow for each polygon's plane, clips to the polygon's outline where it can, and has
 * DrawEmittersFlattened draw through the matrix from ShadowMatrix. SplitDistances stands apart and
 * divides a depth range into slices.
 */
#include "nodes/shadow/SnShadowGroup.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnPolygon.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnShadowGroup, SnGroup)

namespace {

constexpr float kGroundPlane[4] = {0, 1, 0, 0};

float Dot4(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

}  // namespace

// Builds k * I - plane * light, with k the dot product of the two, for row vectors: a point p goes
// to k * p - (p . plane) * light, which lies on the plane, and points already on it stay put.
// Example: plane y = 0 and a light at (0, 10, 0, 1) give k = 10, so (1, 5, 0, 1) becomes (10, 0,
// 0, 5), that is (2, 0, 0).
void ShadowMatrix(Matrix& m, const float* plane, const float* light)
{
    const float k = Dot4(plane, light);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = (r == c ? k : 0.0f) - plane[r] * light[c];
    // Scaling a homogeneous matrix does not move the projected points, so it is brought to a last
    // element of 1 where possible; with 0 there it stays unscaled.
    const float w = m.m[3][3];
    if (w != 0 || std::isnan(w)) {
        const float scale = 1.0f / w;
        for (auto& row : m.m)
            for (float& v : row)
                v *= scale;
    }
    // With a point light the last column is not 0, 0, 0, 1, so the matrix must not pass for an
    // affine one.
    m.kind = MK_GENERAL;
}

SnShadowGroup::SnShadowGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("light", light, SnFieldKindExposedField);
    r.field("plane", plane, SnFieldKindExposedField);
    r.field("appearance", appearance, SnFieldKindExposedField);
    r.field("emitter", emitter, SnFieldKindExposedField);
    r.field("mode", mode, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    r.field("shadowMap", shadowMap, SnFieldKindExposedField);
    r.field("shadowMapGenAppearance", shadowMapGenAppearance, SnFieldKindExposedField);
    r.field("shadowMapUseAppearance", shadowMapUseAppearance, SnFieldKindExposedField);
    r.field("shadowMapBlurr", shadowMapBlurr, SnFieldKindExposedField);
    r.field("shadowMapBlurrFactor", shadowMapBlurrFactor, SnFieldKindExposedField);
    r.field("shadowMapSplitDistance", shadowMapSplitDistance, SnFieldKindExposedField);
    setStandardNode(false);
}

void SnShadowGroup::Term()
{
    defaultMap = false;
    SnGroup::Term();
}

// The fourth element tells the kinds apart: 1 with a location, 0 with a direction. A spot light
// counts as a point, its cone unused. Any other light, or null, gives false and leaves out unset.
bool SnShadowGroup::LightVector(SnLightNode* l, float out[4])
{
    if (l && (l->IsA(SnPointLight::info) || l->IsA(SnSpotLight::info))) {
        const Point3<float> p = l->IsA(SnPointLight::info)
            ? static_cast<SnPointLight*>(l)->location.getValue()
            : static_cast<SnSpotLight*>(l)->location.getValue();
        out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = 1;
        return true;
    }
    if (l && l->IsA(SnDirectionalLight::info)) {
        const Point3<float> d = static_cast<SnDirectionalLight*>(l)->direction.getValue();
        out[0] = d.x, out[1] = d.y, out[2] = d.z, out[3] = 0;
        return true;
    }
    return false;
}

void SnShadowGroup::SayUnshadowed(GglRenderTraversal& t, SnNode* entry)
{
    if (unshadowedSaid)
        return;
    // Set even without a reporter, so only the first such entry can ever be reported.
    unshadowedSaid = true;
    const char* kind = entry ? entry->Id().getName() : "NULL";
    if (kind[0] == 'S' && kind[1] == 'n')
        kind += 2;
    if (GReporter* reporter = t.getReporter())
        reporter->Warning("ShadowGroup: %s in field light casts no shadow", kind);
}

int SnShadowGroup::Do(GglRenderTraversal& t)
{
    if (!(status & statusComputed))
        computeStatusFlags(t);
    const bool viewCulling = t.viewCulling;
    // Leaves before the level is raised, so there is nothing to unwind.
    if ((status & hasDeclaredBox) && t.viewCulling && !t.CullCheck(bboxCenter, bboxSize, false))
        return -4;
    const int32_t deferral = t.transparencyDeferral;
    t.level++;
    int answer = 0;
    const GString& m = mode.getValue();
    if (m == "shadowDepthMap" || m == "shadowMap") {
        answer = RenderShadowMaps(t, m == "shadowDepthMap");
    } else {
        // Shadows are drawn at once, with the group's appearance instead of the emitters' own.
        t.transparencyDeferral = 0;
        t.facesFilled = false;
        for (int i = 0; i < light.getNum(); ++i) {
            SnNode* entry = light.get1(i);
            if (!entry)
                continue;
            SnNode* node = entry->Eval(t);
            float vector[4];
            // The vector only tests the kind of light here; DoProject works it out again. A light
            // that is switched off passes this test and so draws nothing without a warning.
            if (node && node->IsA(SnLightNode::info) &&
                LightVector(static_cast<SnLightNode*>(node), vector))
                DoProject(t, static_cast<SnLightNode*>(node));
            else
                SayUnshadowed(t, node);
        }
        // Put back before the children are drawn, so that they defer transparency as the caller
        // asked.
        t.transparencyDeferral = deferral;
        t.facesFilled = true;
        answer = renderChildren(t);
    }
    t.Unwind();
    t.transparencyDeferral = deferral;
    t.viewCulling = viewCulling;
    return answer;
}

// A null planeVector means the ground plane y = 0. The answer is that of the last emitter that is
// not null, or 0 without one.
int SnShadowGroup::DrawEmittersFlattened(GglRenderTraversal& t, const float* planeVector,
                                         const float* l)
{
    Matrix m;
    ShadowMatrix(m, planeVector ? planeVector : kGroundPlane, l);
    t.level++;
    GMatrixStack::Push(t, m);
    int answer = 0;
    for (int i = 0; i < emitter.getNum(); ++i)
        if (SnNode* node = emitter.get1(i))
            answer = node->Traverse(t);
    t.Unwind();
    return answer;
}

int SnShadowGroup::DoProject(GglRenderTraversal& t, SnLightNode* l)
{
    float vector[4];
    if (!l || !l->on.getValue() || !LightVector(l, vector) || !t.renderState)
        return 0;
    const bool directional = vector[3] == 0;
    GglRenderState& rs = *t.renderState;
    GRenderStateScope restore(&rs);
    // Flattened emitters lie in the receiver's own plane, so equal depths must pass and a bias
    // helps them win; they write no depth themselves. The scope object undoes all three settings
    // on return.
    restore.Set(GRV_ZFUNC, GCMP_LESSEQUAL);
    restore.Set(GRV_ZBIAS, 1);
    restore.Set(GRV_ZWRITE, false);
    int answer = 0;
    if (appearance.getNum() > 0)
        if (SnNode* look = appearance.get1(0))
            answer = look->Traverse(t);
    // Only an empty plane field falls back to the ground, unclipped. A field whose entries are all
    // unusable draws no shadow.
    if (plane.getNum() == 0)
        answer = DrawEmittersFlattened(t, kGroundPlane, vector);
    GMatrixStack* here = GMatrixStack::Current(t);
    for (int i = 0; i < plane.getNum(); ++i) {
        SnNode* entry = plane.get1(i);
        SnNode* node = entry ? entry->Eval(t) : nullptr;
        if (!node || !node->IsA(SnPolygon::info))
            continue;
        auto* polygon = static_cast<SnPolygon*>(node);
        float q[4];
        if (!ReceivesShadow(t, polygon, vector, q))
            continue;
        SnNode* coordNode =
            polygon->coord.getValue() ? polygon->coord.getValue()->Eval(t) : nullptr;
        // Stays 0 when there are no clip planes or outline points to work with; the shadow is then
        // drawn unclipped and may reach past the polygon.
        unsigned mask = 0;
        if (rs.maxClipPlanes > 0 && coordNode && coordNode->IsA(SnCoordinate::info) &&
            static_cast<SnCoordinate*>(coordNode)->point.getNum() > 0) {
            const SnMFVec3f& points = static_cast<SnCoordinate*>(coordNode)->point;
            PointArray outline;
            outline.Append(points.getNum(), points.getValues());
            Array<Plane3<float>> planes;
            polygon->GetShadowClipPlanes(Point3<float>(vector[0], vector[1], vector[2]), outline,
                                         directional, planes);
            // The planes are given in the group's frame.
            if (here)
                here->Set(t);
            const int n = std::min(int(rs.maxClipPlanes), planes.getLength());
            // Planes beyond the device's limit are dropped, and k stays below 32 because the mask
            // has one bit per plane: four planes give 15.
            for (int k = 0; k < n && k < 32; ++k) {
                const float equation[4] = {planes[k].a, planes[k].b, planes[k].c, planes[k].d};
                rs.SetClipPlane(unsigned(k), equation);
                mask |= 1u << k;
            }
            rs.SetClipPlaneEnable(mask);
        }
        answer = DrawEmittersFlattened(t, q, vector);
        // Switched off at once, so that the next receiver is not cut by this one's outline.
        if (mask)
            rs.SetClipPlaneEnable(0);
    }
    rs.SetClipPlaneEnable(0);
    return answer;
}

bool SnShadowGroup::ReceivesShadow(GglRenderTraversal& t, SnPolygon* polygon, const float* l,
                                   float q[4])
{
    // Update may still find no plane, so validity is asked again below.
    if (!polygon->isBoxValid() || !polygon->isPlaneValid())
        polygon->Update(true, true);
    if (!polygon->isPlaneValid())
        return false;
    const Plane3<float>& p = polygon->getPlane();
    const bool ccw = polygon->ccw.getValue(), solid = polygon->isSolid();
    if (solid && t.physicalCamera) {
        // A one-sided receiver seen from behind gets no shadow.
        GMatrixStack* here = GMatrixStack::Current(t);
        // The plane is in the group's frame, so the camera position is brought there by the
        // inverse matrix.
        const Point3<float> eye =
            here ? here->GetInverse() * t.physicalCamera->position : t.physicalCamera->position;
        const float s = p.Evaluate(eye);
        // Written as negated comparisons so that an eye exactly in the plane, or a NaN distance,
        // is rejected too.
        if (ccw ? !(s > 0) : !(s < 0))
            return false;
    }
    BBox3<float> box = polygon->getOutlineBox();
    if (!t.CullCheck(box))
        return false;
    // The sign serves the light test below, not the projection: negating the plane negates the
    // whole of ShadowMatrix's product, and its scaling cancels that.
    const float sign = ccw ? -1.0f : 1.0f;
    q[0] = sign * p.a, q[1] = sign * p.b, q[2] = sign * p.c, q[3] = sign * p.d;
    return !(solid && Dot4(q, l) >= 0);  // a one-sided receiver lit from behind gets none
}

// Blends even and logarithmic spacing by lambda, 0 being all even and 1 all logarithmic. It writes
// n + 1 values, so out needs that room, and nearDist must not be 0. Example: 1 to 100 with n = 2
// and lambda = 0.5 has the middle at 50.5 * 0.5 + 10 * 0.5 = 30.25.
void SnShadowGroup::SplitDistances(float nearDist, float farDist, int n, float lambda, float* out)
{
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i) {
        const float f = float(i) / float(n);
        out[i] = (f * (farDist - nearDist) + nearDist) * (1 - lambda) +
            nearDist * std::pow(farDist / nearDist, f) * lambda;
    }
    // The ends are set outright: rounding could shift the first, and the loop stops short of the
    // last.
    out[0] = nearDist;
    out[n] = farDist;
}
