/*
 * Draws a flat shape in up to two passes over one shell, first its faces and then its edges, by
 * switching the draw flags in the render state. Do gets the shell, applies the appearance and
 * hands over to drawPasses, which reads the material the traversal then holds. The two passes
 * share that state, so drawPasses saves the edge and face flags and puts them back before it
 * returns. flatPolygon builds a ready-marked planar shell for shapes that are a single polygon.
 */
#include "nodes/layers/SnGeometryNode2D.h"

#include "geometry/GPolygon.h"
#include "nodes/layers/SnMaterial2D.h"
#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnLineProperties.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnGeometryNode2D, SnGeometryNode)

SnGeometryNode2D::SnGeometryNode2D()
{
    solid.setValue(false);  // flat shapes show both sides
}

int SnGeometryNode2D::Do(GglRenderTraversal& t)
{
    if (!shellFor(t))
        return 0;
    // Has to come before drawPasses, which takes currentMaterial and materialFlags from the
    // traversal as it finds them.
    applyAppearance(t);
    return drawPasses(t);
}

void SnGeometryNode2D::applyAppearance(GglRenderTraversal& t)
{
    if (!t.appearanceApplied && t.currentAppearance &&
        t.currentAppearance->IsA(SnAppearanceNode::info))
        static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
}

int SnGeometryNode2D::drawPasses(GglRenderTraversal& t)
{
    // NotApplied() is a marker, so it is ruled out before IsA is called. Any material that is not
    // a Material2D counts as filled without an outline.
    SnNode* m = t.currentMaterial;
    SnMaterial2D* material =
        m && m != GglRenderTraversal::NotApplied() && m->IsA(SnMaterial2D::info)
        ? static_cast<SnMaterial2D*>(m)
        : nullptr;
    const bool filled = material ? material->filled.getValue() : true;
    SnLineProperties* outline = material ? material->outlineProperties(t) : nullptr;
    RenderRoadOptions options;
    GglRenderState* rs = t.renderState;
    // Without a render state there are no flags to switch, so the shell gets one plain pass.
    if (!rs)
        return RenderRoad(t, options);

    const RenderFlags savedEdges = rs->edges;
    const uint32_t savedFaces = rs->faceFlags;
    int answer = 0;
    const bool invisible = (t.materialFlags & SnMaterial::invisible) != 0;
    if (filled && !invisible) {
        rs->faceFlags |= RenderFlags::DRAW;
        rs->edges.flags &= ~RenderFlags::DRAW;
        answer = RenderRoad(t, options);
        // A deferred or culled shell gets no outline pass here, and this early return must restore
        // the flags itself.
        if (!outline || answer == GDO_DEFERRED || answer == GDO_CULLED) {
            rs->edges = savedEdges;
            rs->faceFlags = savedFaces;
            return answer;
        }
    }
    // An unfilled shape still gets its edges when it has no outline properties; the traversal's
    // default line properties then set the style, or SetLineStyle when there are none.
    if (!filled || outline) {
        SnNode* lines = outline ? outline : t.playerNodes[GTraversal::defaultLinePropertiesNode];
        if (lines && lines->IsA(SnLineProperties::info))
            static_cast<SnLineProperties*>(lines)->Apply(t, true);
        else
            rs->SetLineStyle(0, 1);
        rs->faceFlags &= ~RenderFlags::DRAW;
        // Unlit edges in the material's colour, not the render mode's edge colour.
        rs->edges.flags =
            (rs->edges.flags | RenderFlags::DRAW | RenderFlags::OWN_COLOR) & ~RenderFlags::LIT;
        answer = RenderRoad(t, options);
        // The edge pass has changed the line state, so the appearance is marked as not applied and
        // the next applyAppearance runs it again.
        t.appearanceApplied = false;
        t.currentMaterial = GglRenderTraversal::NotApplied();
    }
    rs->edges = savedEdges;
    rs->faceFlags = savedFaces;
    return answer;
}

GShell* SnGeometryNode2D::flatPolygon(const std::vector<Point3<float>>& points,
                                      const std::vector<Point3<float>>& texCoords)
{
    auto* s = new GPolygon(static_cast<int>(points.size()), points.data());
    s->SetVP(0, static_cast<int>(texCoords.size()), texCoords.data(), 2);
    s->flags |= GShell::NoVertexNormalsFlag | GShell::PlanarFlag;
    return s;
}
