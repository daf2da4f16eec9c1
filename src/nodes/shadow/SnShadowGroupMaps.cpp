// SnShadowGroup's shadow-map modes: maps rendered from a light camera into composite textures,
// one per split of the view depth, and handed to the appearance's shader.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/math/Matrix.h"
#include "base/math/PointArray.h"
#include "media/image/ImageRecord.h"
#include "nodes/shader/SnShaderAppearance.h"
#include "nodes/shader/SnStageShader.h"
#include "nodes/shadow/SnShadowGroup.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnLightNode.h"
#include "nodes/shape/SnPolygon.h"
#include "nodes/targets/GTargetPass.h"
#include "nodes/targets/SnCompositeTexture3D.h"
#include "nodes/texture/SnTextureMatrixTransform.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GRenderStateScope.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFVec.h"
#include "view/SnNavigationInfo.h"
#include "view/SnViewpointNode.h"

namespace {

// Additive drawing over what is there: less-or-equal depth, blending and alpha test on. The
// scope also notes the depth switches and bias the projection passes change.
void Additive(GRenderStateScope& restore)
{
    restore.Save({GRV_ZWRITE, GRV_ZENABLE, GRV_ZBIAS});
    restore.Set(GRV_ZFUNC, GCMP_LESSEQUAL);
    restore.Set(GRV_BLEND, true);
    restore.Set(GRV_ALPHATEST, true);
    // The destination factor is one, so a pass can only brighten: a source of 0.4 with alpha 0.5
    // over 0.5 gives 0.7.
    restore.Set(GRV_BLENDFUNC, GBLEND_SRCALPHA, GBLEND_ONE);
    restore.Set(GRV_BLENDOP, GBLENDOP_ADD);
}

// A projection pass leaves no clip plane and no shader on.
void LeaveProjection(GglRenderState& rs)
{
    rs.SetClipPlaneEnable(0);
    rs.SetVertexShaderOff();
    rs.SetFragmentShaderOff();
}

// The field is looked up by name and its type is checked before the cast. A shader that lacks the
// field, or declares it with another type, is passed over silently, so it needs to declare only
// the parameters it uses.
template <class F, class V> void SetParameter(SnNode* shader, const char* name, const V& value)
{
    SnField* field = shader->getField(name);
    if (field && field->IsA(F::info))
        static_cast<F*>(field)->setValue(value);
}

// The counterpart of SetParameter for fields that hold a node, with the same silence when the
// field is missing or of another type.
void SetNodeParameter(SnNode* shader, const char* name, SnNode* value)
{
    SnField* field = shader->getField(name);
    if (field && field->IsA(SnSFNode::info))
        static_cast<SnSFNode*>(field)->set(value, true);
}

// The entry is evaluated first and the result is tested, not the entry itself. Null stands for an
// empty entry as well as for a node of another kind, so callers need one check.
SnCompositeTexture3D* MapOf(SnNode* entry, GTraversal& t)
{
    SnNode* node = entry ? entry->Eval(t) : nullptr;
    return node && node->IsA(SnCompositeTexture3D::info) ? static_cast<SnCompositeTexture3D*>(node)
                                                         : nullptr;
}

// A null map needs nothing, which lets DefineMaps pass the result of MapOf straight in.
bool NeedsDefinition(SnCompositeTexture3D* map)
{
    return map && (!map->isDefined() || !map->Usable() || map->NeedsRedefine());
}

// The maps the group draws are asked for together, so that past the render-target budget they
// share what is left alike instead of the first ones taking it all. A map holds its coverage
// too: the receivers blend by it, so that where no emitter was drawn they leave what is there.
void DefineMaps(GglRenderTraversal& t, const SnMFNode& maps, int n)
{
    int count = 0;
    for (int j = 0; j < n; ++j)
        if (SnCompositeTexture3D* map = MapOf(maps.get1(j), t))
            map->SetDefaultColourFormat(kFmtRGBA);
    // The count must be complete before the first Define, hence a loop of its own. With three maps
    // of which one is already usable it comes to 2.
    for (int j = 0; j < n; ++j)
        count += NeedsDefinition(MapOf(maps.get1(j), t));
    if (count == 0)
        return;
    // Lives until the function returns, so the announced count covers all the Define calls below.
    GglRenderState::RenderTargetsAsked asked(t.renderState, count);
    for (int j = 0; j < n; ++j)
        if (SnCompositeTexture3D* map = MapOf(maps.get1(j), t); NeedsDefinition(map))
            map->Define(t);
}

}  // namespace

// Points are row vectors, so the bias is multiplied on the right and acts after the projection. It
// touches x and y only; depth keeps the camera's own range.
void ProjectiveTextureTransform(Matrix& out, GCamera& camera, bool raw, bool flipY, float size)
{
    camera.UpdateViewProjectionMatrix();
    Matrix c;
    c.Multiply(camera.viewMatrix, camera.projectionMatrix);
    // A raw transform stays in clip space: flipY and size have no effect on it.
    if (raw) {
        out = c;
        return;
    }
    Matrix b;
    b.SetIdentity();
    b.m[0][0] = 0.5f;
    b.m[1][1] = flipY ? -0.5f : 0.5f;
    // For a map of 1024 the offset is 0.50048828, which takes clip x -1 to 0.00048828 and 1 to
    // 1.00048828. The offset sits in the translation row and is scaled by w, so it survives the
    // division by w. A size of zero or less counts as 1.
    const double offset = 0.5 + 0.5 / double(size > 0 ? size : 1);
    b.m[3][0] = b.m[3][1] = float(offset);
    b.kind = MK_ROTATION;
    out.Multiply(c, b);
}

void GetFrustumCorners(PointArray& out, GCamera* camera)
{
    if (!camera) {
        out.Resize(0);
        return;
    }
    out.Resize(8);
    const Point3<float> view = camera->target - camera->position;
    const double targetDistance = view.Length();
    const Point3<float> direction = view.Normalized();
    const Point3<float> up = camera->up.Normalized();
    const Point3<float> right = direction.Cross(up).Normalized();
    const double distances[2] = {camera->zFar, camera->zNear};
    for (int r = 0; r < 2; ++r) {
        // A perspective volume widens with distance from the size it has at the target.
        const double scale =
            camera->perspective && targetDistance > 0 ? distances[r] / targetDistance : 1.0;
        // The camera's height and width are its extent at the target distance. With the target at
        // 10, a height of 4 and zFar 100, the scale is 10 and the half height 20; an orthographic
        // camera keeps 2 at both ends.
        const Point3<float> u = up * float(0.5 * camera->height * scale);
        const Point3<float> w = right * float(0.5 * camera->width * scale);
        const Point3<float> centre = camera->position + direction * float(distances[r]);
        out[4 * r + 0] = centre + w + u;
        out[4 * r + 1] = centre + w - u;
        out[4 * r + 2] = centre - w - u;
        out[4 * r + 3] = centre - w + u;
    }
}

// Each light has its maps rendered and projected one after the other, so the same textures can
// serve the next light. The children come last, over the projected shadows.
int SnShadowGroup::RenderShadowMaps(GglRenderTraversal& t, bool depthMode)
{
    GglRenderState* rs = t.renderState;
    if (!rs)
        return renderChildren(t);
    // Only the first entry is checked, and only once until Term: a missing or unsuitable one is
    // replaced by a default map. From then on the list has at least one entry, so the splits below
    // have at least one slice.
    if (!defaultMap) {
        SnNode* first = shadowMap.getNum() > 0 ? shadowMap.get1(0) : nullptr;
        SnNode* node = first ? first->Eval(t) : nullptr;
        if (!node || !node->IsA(SnCompositeTexture3D::info)) {
            auto* map = new SnCompositeTexture3D;
            map->pixelWidth.setValue(kDefaultMapSize);
            map->pixelHeight.setValue(kDefaultMapSize);
            if (shadowMap.getNum() == 0)
                shadowMap.append(map);
            else
                shadowMap.set1(0, map);
        }
        defaultMap = true;
    }
    // splits has room for kMaxMaps slices; entries beyond that are ignored.
    const int n = std::min(shadowMap.getNum(), int(kMaxMaps));
    const float nearDist = t.physicalCamera ? float(t.physicalCamera->zNear) : 0.1f;
    const float farDist = t.physicalCamera ? float(t.physicalCamera->zFar) : 100.0f;
    const float lambda = std::clamp(shadowMapSplitDistance.getValue(), 0.0f, 1.0f);
    // Must precede the lights: DoProjectShadowMap reads this member again for the shader's split
    // distances. Two maps between 1 and 100 with lambda 0 give 1, 50.5 and 100.
    SplitDistances(nearDist, farDist, n, lambda, splits);
    for (int i = 0; i < light.getNum(); ++i) {
        SnNode* entry = light.get1(i);
        if (!entry)
            continue;
        SnNode* node = entry->Eval(t);
        float vector[4];
        if (!node || !node->IsA(SnLightNode::info) ||
            !LightVector(static_cast<SnLightNode*>(node), vector)) {
            SayUnshadowed(t, node);
            continue;
        }
        auto* l = static_cast<SnLightNode*>(node);
        // A light that is off is skipped without a report, before any map is defined or drawn for
        // it.
        if (!l->on.getValue())
            continue;
        DefineMaps(t, shadowMap, n);
        // The answers are dropped, so a map that fails does not keep the others from being drawn.
        for (int j = 0; j < n; ++j)
            DoGenerateShadowMap(t, l, j, splits[j], splits[j + 1]);
    }
    GRenderStateScope restore(rs);
    Additive(restore);
    // The depth mode takes back the additive state for the children: they are drawn opaque with a
    // strict depth test. The blend function is set as well, for children that switch blending on
    // themselves.
    if (depthMode) {
        t.facesFilled = true;
        restore.Set(GRV_ZFUNC, GCMP_LESS);
        restore.Set(GRV_BLEND, false);
        restore.Set(GRV_BLENDFUNC, GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
        restore.Set(GRV_ALPHATEST, false);
    }
    const int answer = renderChildren(t);
    t.facesFilled = true;
    LeaveProjection(*rs);
    return answer;
}

// Works in three steps: bring the map's texture into being, draw the emitters into it if it is
// due, then project it. The projection runs even when the drawing is skipped, so a map that is
// kept from an earlier frame still shows its shadow.
int SnShadowGroup::DoGenerateShadowMap(GglRenderTraversal& t, SnLightNode* l, int index,
                                       float nearDist, float farDist)
{
    SnNode* entry = index < shadowMap.getNum() ? shadowMap.get1(index) : nullptr;
    SnNode* node = entry ? entry->Eval(t) : nullptr;
    GglRenderState* rs = t.renderState;
    if (!node || !node->IsA(SnCompositeTexture3D::info) || !rs)
        return -1;
    auto* map = static_cast<SnCompositeTexture3D*>(node);
    // A map defined with the others and not drawn since is drawn whatever its update says.
    bool render = map->update.getValue() != "NONE" || map->NeedsUpdate();
    // A newly defined texture holds no picture yet, so it is drawn even when its update says
    // "NONE".
    if (NeedsDefinition(map)) {
        if (!map->Define(t))
            return -1;
        render = true;
    }
    const bool depthMode = mode.getValue() == "shadowDepthMap";
    // Read only after Define, which may have made or replaced the texture.
    const GTexture* texture = map->getTexture();
    const int w = texture ? texture->width : 0, h = texture ? texture->height : 0;
    // The viewer's camera narrowed to this slice of the depth; a distance of zero or less leaves
    // the camera's own.
    GCamera splitCamera;
    if (t.physicalCamera)
        splitCamera = *t.physicalCamera;
    if (nearDist > 0)
        splitCamera.zNear = nearDist;
    if (farDist > 0)
        splitCamera.zFar = farDist;
    // Set up in order of precedence: fixed values, then the emitters' box, then the map's
    // viewpoint, then its navigation info, which has the last word on the near and far distances.
    // It is needed without a redraw too, since the texture matrix comes from it.
    GCamera lightCamera;
    lightCamera.pixelWidth = w;
    lightCamera.pixelHeight = h;
    lightCamera.aspect = h > 0 ? double(w) / double(h) : 1.0;
    lightCamera.zNear = 0.1;
    lightCamera.zFar = 5.0;
    BBox3<float> box;
    emitter.getBBox(box);
    lightCamera.SetTargetDistance(box);
    if (SnNode* vp = map->viewpoint.getValue() ? map->viewpoint.getValue()->Eval(t) : nullptr;
        vp && vp->IsA(SnViewpointNode::info))
        static_cast<SnViewpointNode*>(vp)->getCamera(lightCamera, box, 0, 0, nullptr);
    if (SnNode* nav =
            map->navigationInfo.getValue() ? map->navigationInfo.getValue()->Eval(t) : nullptr;
        nav && nav->IsA(SnNavigationInfo::info)) {
        auto* info = static_cast<SnNavigationInfo*>(nav);
        if (info->avatarSize.getNum() > 0) {
            // An avatar size of 0.5 with a visibility limit of 50 gives a near distance of 0.25
            // and a far one of 50. Both are replaced together or not at all, so a limit of 0 keeps
            // the earlier pair.
            const float a = 0.5f * info->avatarSize.getValues()[0];
            const float v = info->visibilityLimit.getValue();
            if (a > 0 && v > 0 && v > a) {
                lightCamera.zNear = a;
                lightCamera.zFar = v;
            }
        }
    }
    int answer = 0;
    if (render) {
        GTargetPass pass(t);
        // Failing here also leaves out the projection, so no receiver is drawn with a map that
        // could not be filled.
        if (!rs->SetRenderTarget(map->TextureHandle()))
            return -4;
        pass.Begin(w, h, false);  // the emitters stay in the group's frame
        if (rs->lighting) {
            rs->lighting = false;
            rs->SetLighting();
        }
        // In the colour mode the cleared texels have alpha 0, which adds nothing where the
        // receivers blend by source alpha. In the depth mode they hold the largest value instead,
        // as if nothing stood before the light.
        rs->SetBackgroundColor(depthMode ? RGBAColor(1, 1, 1, 1) : RGBAColor(0, 0, 0, 0));
        rs->Clear(true, true, false, false);
        pass.SetCamera(lightCamera);
        SnNode* gen = shadowMapGenAppearance.getValue() ? shadowMapGenAppearance.getValue()->Eval(t)
                                                        : nullptr;
        if (gen && gen->IsA(SnAppearance::info)) {
            t.currentAppearance = gen;
            t.appearanceApplied = false;
            static_cast<SnAppearance*>(gen)->Apply(t);
            t.facesFilled = false;
        }
        for (int i = 0; i < emitter.getNum(); ++i)
            if (SnNode* e = emitter.get1(i))
                answer = e->Traverse(t);
        pass.End();
        rs->RestoreRenderTarget(map->TextureHandle());
        // Both calls belong to the drawing branch: a map that was not drawn keeps its update
        // state.
        map->MarkUpdated(SnCompositeTexture3D::WorldTime(t));
        map->EndNextFrameOnly();
    }
    Matrix textureMatrix;
    // The depth mode asks for the raw matrix, so its shader receives clip coordinates; the colour
    // mode gets the biased texture coordinates.
    ProjectiveTextureTransform(textureMatrix, lightCamera, depthMode, false,
                               float(map->pixelHeight.getValue()));
    // The projection's answer is dropped; the caller learns what the emitters answered.
    DoProjectShadowMap(t, l, &lightCamera, textureMatrix, map, index, &splitCamera);
    return answer;
}

// Parameters are written into the appearance first, then the appearance is traversed, and the
// receivers are drawn under the state it leaves. The render state is restored by the scope when
// the function ends.
int SnShadowGroup::DoProjectShadowMap(GglRenderTraversal& t, SnLightNode* l, GCamera* lightCamera,
                                      Matrix& textureMatrix, SnTexture* map, int index,
                                      GCamera* splitCamera)
{
    float vector[4];
    GglRenderState* rs = t.renderState;
    if (!l || !l->on.getValue() || !LightVector(l, vector) || !rs)
        return 0;
    GRenderStateScope restore(rs);
    Additive(restore);
    restore.Set(GRV_ZBIAS, 1);
    int answer = 0;
    bool shaderFound = false;
    if (appearance.getNum() > 0) {
        t.facesFilled = true;
        // Only the first appearance is used, and unlike its vertex shader it is not evaluated
        // first.
        SnNode* look = appearance.get1(0);
        if (look && look->IsA(SnShaderAppearance::info)) {
            auto* shaded = static_cast<SnShaderAppearance*>(look);
            SnNode* vs = shaded->vertexShader.getValue() ? shaded->vertexShader.getValue()->Eval(t)
                                                         : nullptr;
            if (vs && vs->IsA(SnVertexShader::info)) {
                // Tells DrawReceivers that the shader has been given the map, so that it does not
                // bind the map itself.
                shaderFound = true;
                Point3<float> direction = lightCamera->target - lightCamera->position;
                const float length = direction.Length();
                // When position and target coincide the direction stays zero instead of dividing
                // by zero.
                direction = direction * (1.0f / (length != 0 ? length : 1.0f));
                // The eye-space forms follow the frame's own view, as the render state holds it
                // (the same memory order as a row-vector Matrix).
                Matrix view;
                std::memcpy(&view.m[0][0], rs->viewMatrix, sizeof view.m);
                view.kind = MK_GENERAL;
                char name[123];
                SetParameter<SnSFMatrix>(vs, "shadowTextureTransform", textureMatrix);
                // The map goes in under both names; a shader declares the one it samples.
                SetNodeParameter(vs, "shadowTexture", map);
                SetNodeParameter(vs, "shadowDepthTexture", map);
                SetParameter<SnSFVec3f>(vs, "lightPosition", lightCamera->position);
                SetParameter<SnSFVec3f>(vs, "lightPositionView", view * lightCamera->position);
                SetParameter<SnSFVec3f>(vs, "lightDirection", direction);
                // A direction must not pick up the view's translation. With a view that only moves
                // by (0, 0, -10), the position (0, 5, 0) becomes (0, 5, -10) while the direction
                // (0, -1, 0) stays as it is.
                SetParameter<SnSFVec3f>(vs, "lightDirectionView", RotateOnly(view, direction));
                SetParameter<SnSFFloat>(vs, "lightSpotAngleCos",
                                        float(std::cos(0.5 * lightCamera->GetFovY())));
                // The numbered names let one shader hold all the maps at once, as each call fills
                // its own index. The unnumbered names are overwritten by each map and so suit a
                // shader that handles one at a time.
                std::snprintf(name, sizeof name, "lightViewProjection%d", index);
                SetParameter<SnSFMatrix>(vs, name, textureMatrix);
                SetParameter<SnSFMatrix>(vs, "lightViewProjection", textureMatrix);
                std::snprintf(name, sizeof name, "shadowDepthTexture%d", index);
                SetNodeParameter(vs, name, map);
                std::snprintf(name, sizeof name, "SplitDistance%d", index);
                // The far end of this map's slice: index 0 takes splits[1]. The clamp keeps an
                // index from outside the range within the array.
                SetParameter<SnSFFloat>(vs, name, splits[std::clamp(index + 1, 0, int(kMaxMaps))]);
                const GTexture* texture = map->getTexture();
                SetParameter<SnSFInt32>(vs, "shadowMapSize",
                                        int32_t(texture ? texture->width : kDefaultMapSize));
                // Applied after the fields are set, so that this map's values are the ones in use.
                static_cast<SnStageShader*>(vs)->Apply(t);
            }
        } else if (look && look->IsA(SnAppearance::info)) {
            // Without a shader the matrix goes into the appearance's texture transform, provided
            // that is a matrix transform; otherwise the appearance is used unchanged.
            auto* plain = static_cast<SnAppearance*>(look);
            SnNode* transform = plain->textureTransform.getValue()
                ? plain->textureTransform.getValue()->Eval(t)
                : nullptr;
            if (transform && transform->IsA(SnTextureMatrixTransform::info))
                static_cast<SnTextureMatrixTransform*>(transform)->matrix.setValue(textureMatrix);
        }
        if (look)
            answer = look->Traverse(t);
    }
    // In the depth mode no receiver is drawn here, and the appearance's answer stands.
    if (mode.getValue() != "shadowDepthMap")
        answer = DrawReceivers(t, map, vector, shaderFound, answer);
    LeaveProjection(*rs);
    return answer;
}

int SnShadowGroup::DrawReceivers(GglRenderTraversal& t, SnTexture* map, const float* vector,
                                 bool shaderFound, int answer)
{
    if (plane.getNum() == 0)
        return DrawEmittersFlattened(t, nullptr, vector);
    GglRenderState* rs = t.renderState;
    // Receivers must be drawn at once, while the map and the blending are in force; a deferred one
    // would be drawn after that state is gone. The old value is put back at the end.
    const int32_t deferral = t.transparencyDeferral;
    t.transparencyDeferral = 0;
    bool mapBound = false;
    for (int i = 0; i < plane.getNum(); ++i) {
        SnNode* entry = plane.get1(i);
        SnNode* p = entry ? entry->Eval(t) : nullptr;
        if (!p)
            continue;
        float q[4];
        // Only polygons are tested for facing and view. Receivers of other kinds are drawn
        // unconditionally.
        if (p->IsA(SnPolygon::info) && !ReceivesShadow(t, static_cast<SnPolygon*>(p), vector, q))
            continue;
        // A pending appearance is applied before the blending and the map are set, so that it
        // cannot override them.
        if (!t.appearanceApplied && t.currentAppearance &&
            t.currentAppearance->IsA(SnAppearanceNode::info))
            static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
        if (!p->IsA(SnPolygon::info)) {
            SetRenderValue(*rs, GRV_BLEND, true);
            rs->SetBlendFunc(GBLEND_SRCALPHA, GBLEND_INVSRCALPHA);
            SetRenderValue(*rs, GRV_ALPHATEST, true);
        }
        if (!shaderFound) {
            // Repeated for each receiver, since drawing the previous one may have changed the
            // bound texture.
            t.textureFlags = map->Apply(t);
            mapBound = true;
        }
        // Cleared again for each receiver because the traversal before it may have changed it.
        t.transparencyDeferral = 0;
        answer = p->Traverse(t);
    }
    // The map stays bound as the walk's texture, so that the next shape without one turns it
    // off rather than showing it.
    if (mapBound)
        t.currentTexture = map;
    t.transparencyDeferral = deferral;
    return answer;
}
