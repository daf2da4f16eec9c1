// The render road of geometry nodes: the one place where a geometry node is drawn.

#include "base/math/Culling.h"
#include "geometry/GShell.h"
#include "nodes/shape/IPlacedDrawing.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnGeometryNode.h"
#include "nodes/shape/SnLineProperties.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/texture/SnTexture.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnNodeMetadata.h"

namespace {

// View-volume state of the render traversal after a test.
constexpr int32_t kCrossesOrMirrored = 1;

// Whether shared shapes in place can stand for a node's own shell in this state: nothing reads
// texture coordinates, and only faces are drawn (edges, silhouettes and the debug passes are
// measured on the whole shell).
bool PlacedShapesDrawn(const GglRenderState* rs)
{
    if (!rs || rs->currentProgram)
        return false;
    for (bool on : rs->texturing)
        if (on)
            return false;
    const uint32_t others = rs->edges.flags | rs->silhouettes.flags | rs->vertices.flags |
        rs->normals.flags | rs->boxes.flags;
    return !(others & RenderFlags::DRAW);
}

}  // namespace

int SnGeometryNode::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.defaultForm = true;
    return RenderRoad(t, options);
}

int SnGeometryNode::RenderRoad(GglRenderTraversal& t, const RenderRoadOptions& options)
{
    if (options.defaultForm && partNodes.getNum() > 0) {
        int answer = 0;
        for (int i = 0; i < partNodes.getNum(); ++i)
            if (SnNode* part = partNodes.get1(i))
                answer = static_cast<GNode*>(part)->Do(t);
        return answer;
    }
    const IPlacedDrawing* placed = options.placed;
    GShell* s = placed ? nullptr : shellFor(t);
    if (!s && !placed)
        return options.defaultForm ? Do(static_cast<GTraversal&>(t)) : GDO_NOTHING;
    if (options.defaultForm && !t.currentAppearance)
        return 0;

    GMatrixStack* element = GMatrixStack::Current(t);
    if (t.viewCulling && element) {
        t.currentMatrix = element;
        // A mirroring matrix turns the planes inside out: such geometry is never culled.
        if (element->transformation.kind & MK_NEGATIVE_SCALE) {
            t.cullingMarker = kCrossesOrMirrored;
        } else if (t.planes.getLength() > 0) {
            const BBox3<float>& box = placed ? placed->PlacedBox() : *s->GetBBox();
            const Array<Plane3<float>>& planes = element->GetLocalPlanes(t);
            int32_t state = 0;
            for (int i = 0; i < planes.getLength(); ++i) {
                const int side = BoxPlaneStatus(box, planes[i]);
                if (side == PS_FRONT)
                    return GDO_CULLED;
                if (side != PS_BEHIND)
                    state = kCrossesOrMirrored;
            }
            t.cullingMarker = state;
        }
    }
    // Queries stall the pipeline: only large shells are worth one.
    if (options.occlusion && s && t.geometryFlag && s->GetVertexCnt() > t.op38Value &&
        t.OcclusionTest(*s->GetBBox(), !t.viewCulling))
        return GDO_CULLED;

    const bool lineLike = options.lines || options.points;
    if (lineLike)
        t.unlitLines = t.linesUnlit;
    // A material applied lit for surfaces is applied again unlit for lines.
    const bool reapply = lineLike && t.unlitLines && !(t.materialFlags & SnMaterial::unlit);
    if (options.fontTextureRoad) {
        if (t.currentAppearance && t.currentAppearance->IsA(SnAppearance::info))
            static_cast<SnAppearance*>(t.currentAppearance)->Apply(t, options.fontTexture);
    } else if ((!t.appearanceApplied || reapply) && t.currentAppearance &&
               t.currentAppearance->IsA(SnAppearanceNode::info)) {
        static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
    }
    if (t.materialFlags & SnMaterial::invisible) {
        t.unlitLines = false;
        return GDO_CULLED;
    }

    const bool solidFaces =
        options.points ? false : (options.solidField ? *options.solidField : solid).getValue();
    const bool clockwise = options.points ? true : !getModeCCW();
    auto setFaceCulling = [&]() {
        if (options.defaultForm || options.lines)
            return;
        t.currentSolid = solidFaces;
        t.currentClockwise = clockwise;
        if (t.flag80 && t.renderState)
            t.renderState->SetCulling(solidFaces, clockwise);
    };

    SnNode* colours = options.colourAlpha ? options.colourAlpha->getValue() : nullptr;
    colours = colours ? colours->Eval(t) : nullptr;
    const bool rgba = colours && colours->IsA(SnColorRGBA::info);
    const bool translucent = rgba || (t.materialFlags & SnMaterial::transparent) ||
        (t.textureFlags & SnMaterial::transparent);
    // Translucent shapes are sorted and drawn face by face from their own shell.
    if (placed && (translucent || !PlacedShapesDrawn(t.renderState))) {
        placed = nullptr;
        if (!(s = shellFor(t))) {
            t.unlitLines = false;
            return GDO_NOTHING;
        }
    }
    if (t.transparencyDeferral > 0 && translucent && t.IsA(GSnglRenderTraversal::info)) {
        // Applying the appearance may have dropped the shell.
        if (!getShell()) {
            setFaceCulling();
            s = shellFor(t);
            if (!s)
                return GDO_DEFERRED;
        }
        const Matrix model = element ? element->transformation : Matrix();
        const float alpha = t.renderState ? t.renderState->GetGlobalAlpha() : 1.0f;
        static_cast<GSnglRenderTraversal&>(t).AddTransparentElement(
            new GTransparentElement(t.currentAppearance, this, *s->GetBBox(), model, alpha));
        t.unlitLines = false;
        return GDO_DEFERRED;
    }

    setFaceCulling();
    GglRenderState* rs = t.renderState;
    if (options.lines) {
        SnNode* lines = t.currentLineProperties;
        if ((!t.linePropertiesApplied || (t.materialFlags & SnMaterial::lineStyleToApply)) &&
            lines != GglRenderTraversal::NotApplied() && lines &&
            lines->IsA(SnLineProperties::info))
            static_cast<SnLineProperties*>(lines)->Apply(
                t, (t.materialFlags & SnMaterial::lineStyleToApply) != 0);
        // Smoothing widens the style's width by half a pixel.
        if (rs && rs->lineAntialiasing)
            rs->SetLineAntialiasing(true);
    }
    const bool blendBefore = rs && rs->blend;
    if (rgba && rs)
        rs->SetBlendFromMaterial(true);
    if (options.fontTextureRoad && options.fontTexture && options.fontTexture != t.currentTexture) {
        t.textureFlags += options.fontTexture->Apply(t);
        t.currentTexture = options.fontTexture;
    }
    const int answer = placed ? placed->DrawPlaced(t) : s->Do(t);
    if (options.fontTextureRoad)
        t.appearanceApplied = false;
    if (rgba && rs && !blendBefore)
        rs->SetBlendFromMaterial(false);
    const bool coloured = s && (s->vc.getLength() > 0 || s->fc.getLength() > 0);
    if ((options.lines && coloured) || (lineLike && (t.materialFlags & SnMaterial::givenColor))) {
        // Vertex colours changed the current colour, and a material loaded unlit for lines
        // would draw the next surface unlit: the next shape applies its appearance again.
        t.currentMaterial = GglRenderTraversal::NotApplied();
        t.appearanceApplied = false;
    }
    t.unlitLines = false;
    return answer;
}
