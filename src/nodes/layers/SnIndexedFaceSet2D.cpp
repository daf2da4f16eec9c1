#include "nodes/layers/SnIndexedFaceSet2D.h"

#include <algorithm>
#include <optional>

#include "geometry/GShell.h"
#include "geometry/GShellI.h"
#include "geometry/GVertexITable.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/shape/CoordIndexWalk.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedFaceSet2D, SnGeometryNode)

SnIndexedFaceSet2D::SnIndexedFaceSet2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerEventsAndNodes(r);
    r.eventIn("set_texCoordIndex", SN_FIELD_HANDLER(SnIndexedFaceSet2D::set_texCoordIndex),
              &SnMFInt32::info, SnMFInt32Class);
    r.field("texCoord", texCoord, SnFieldKindExposedField);
    r.field("colorIndex", colorIndex, SnFieldKindField);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField);
    r.field("convex", convex, SnFieldKindField);
    r.field("coordIndex", coordIndex, SnFieldKindField);
    r.field("texCoordIndex", texCoordIndex, SnFieldKindField);
}

void SnIndexedFaceSet2D::set_texCoordIndex(SnField* value)
{
    assignFromEvent(texCoordIndex, value);
}

const SnGeometryNode::PropertyPatch<SnIndexedFaceSet2D> SnIndexedFaceSet2D::properties[] = {
    {&SnIndexedFaceSet2D::coord, &SnIndexedFaceSet2D::OnCoordChanged, SnCoordinate2D::info, {}},
    {&SnIndexedFaceSet2D::color, &SnIndexedFaceSet2D::OnColorChanged, SnColor::info, {}},
    {&SnIndexedFaceSet2D::texCoord, &SnIndexedFaceSet2D::OnTexCoordChanged,
     SnTextureCoordinate::info, SnMultiTextureCoordinate::info},
};

// Colours and texture coordinates must cover the largest index of their kind that an indexed
// shell reads.
const SnGeometryNode::PropertyChangeRules SnIndexedFaceSet2D::changeRules {1, 1, true};

int SnIndexedFaceSet2D::OnFieldChanged(SnField* field)
{
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnIndexedFaceSet2D::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

int SnIndexedFaceSet2D::OnCoordChanged()
{
    int answer = 0;
    GShell* s = patchableShell(changeRules, answer);
    if (!s)
        return answer;
    auto* points =
        static_cast<SnCoordinate2D*>(propertyNode(coord, nullptr, {SnCoordinate2D::info}));
    // Moved corners may make a concave face need other triangles; another point count needs
    // other faces (the old ones may name points that are gone).
    if (!convex.getValue() || !points || s->GetFaceCount() == 0 ||
        points->point.getNum() != s->v.getLength())
        return dropShell(changeRules);
    s->SetV(points->points3D());
    s->MarkDynamic();
    s->UpdateActions();
    if (!texCoord.getValue()) {
        PointArray params;
        s->ComputeDefaultTexCoords(params);
        s->SetVP(0, params, 2);
    }
    setRedrawBBox();
    return 1;
}

int SnIndexedFaceSet2D::OnColorChanged()
{
    int answer = 0;
    GShell* s = patchableShell(changeRules, answer);
    if (!s)
        return answer;
    auto* colours = static_cast<SnColor*>(propertyNode(color, nullptr, {SnColor::info}));
    const int count = colours ? colours->color.getNum() : 0;
    // Face colours belong to the polygons, which the shell no longer knows once it holds their
    // triangles; too few vertex colours are the build's to warn about.
    if (count > 0 &&
        (!colorPerVertex.getValue() || count < valuesRead(*s, &GVertexI::color, changeRules)))
        return dropShell(changeRules);
    clearColours(*s);
    if (count > 0)
        s->SetVC(count, colours->color.getValues());
    s->MarkDynamic();
    s->UpdateActions();
    setRedraw();
    return 1;
}

int SnIndexedFaceSet2D::OnTexCoordChanged()
{
    return patchTexCoords(texCoord, changeRules);
}

namespace {

// The index list's entry at position p when it names one of limit values (any value when limit
// is negative); a negative entry, or none, keeps fallback.
int32_t EntryAt(const SnMFInt32& list, int p, int limit, int32_t fallback)
{
    if (p >= list.getNum())
        return fallback;
    const int32_t v = list[p];
    if (limit >= 0 && v >= limit)
        return fallback;
    return v < 0 ? fallback : v;
}

}  // namespace

int SnIndexedFaceSet2D::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    SnCoordinate2D* points = coordinate(t);
    if (!points)
        return 0;
    const PointArray v = points->points3D();
    const int nCoord = v.getLength();
    GReporter* reporter = t.getReporter();
    SnColor* colourNode = colours(t);
    const int nColor = colourNode ? colourNode->color.getNum() : -1;
    auto* tc =
        static_cast<SnTextureCoordinate*>(propertyNode(texCoord, &t, {SnTextureCoordinate::info}));
    const int nTex = tc && tc->point.getNum() > 0 ? tc->point.getNum() : -1;

    // Corners that take their colour or texture coordinate from an index list of their own
    // need tuples: the indexed shell.
    const bool indexed = texCoordIndex.getNum() > 0 ||
        (colourNode && colorPerVertex.getValue() && colorIndex.getNum() > 0);
    int maxColour = nCoord - 1, maxTex = nCoord - 1;
    GFaceList faces;
    Ref<GShell> s;
    if (indexed) {
        auto* si = new GShellI;
        s = si;
        si->SetV(v);
        si->TuplesToChange().Resize(0);
        maxColour = maxTex = -1;
        // Without a node to count against, an index only names slots the shell fills itself,
        // so a number past every corner and point falls back rather than sizing arrays.
        const int slots = std::max(nCoord, coordIndex.getNum());
        const int texLimit = nTex >= 0 ? nTex : slots;
        const bool vertexColours = colorPerVertex.getValue();
        GVertexITable table(si->TuplesToChange(), std::max(nCoord, 1));
        CoordIndexWalk walk;
        walk.index = coordIndex.getValues();
        walk.count = coordIndex.getNum();
        walk.nCoord = nCoord;
        walk.reporter = reporter;
        walk.indexed = true;
        walk.run(faces, [&](int32_t c, int p, int face) {
            GVertexI corner;
            corner.vertex = c;
            corner.texCoord = EntryAt(texCoordIndex, p, texLimit, c);
            corner.color = vertexColours ? EntryAt(colorIndex, p, nColor, c) : face;
            maxColour = std::max(maxColour, corner.color);
            maxTex = std::max(maxTex, corner.texCoord);
            return table.Lookup(corner, 1);
        });
        si->SetChanged();
        si->edit_flags |= GShellI::EditTuples;
        si->SetFaceList(faces);
    } else {
        if (coordIndex.getNum() == 0) {
            // No index list: one polygon through every point in order.
            faces.Append(nCoord);
            for (int i = 0; i < nCoord; ++i)
                faces.Append(i);
        } else {
            CoordIndexWalk walk;
            walk.index = coordIndex.getValues();
            walk.count = coordIndex.getNum();
            walk.nCoord = nCoord;
            walk.reporter = reporter;
            walk.skipRepeatedFirst = true;
            walk.run(faces, [](int32_t c, int, int) { return c; });
        }
        s = new GShell;
        s->SetV(v);
        s->SetFaceList(faces);
    }
    s->UpdateActions();

    if (colourNode) {
        if (colorPerVertex.getValue()) {
            if (nColor < maxColour + 1) {
                if (reporter)
                    reporter->Warning("IndexedFaceSet: to few vertex colors %d  Required : %d",
                                      nColor, maxColour + 1);
            } else {
                s->SetVC(nColor, colourNode->color.getValues());
            }
        } else if (colorIndex.getNum() == 0) {
            s->SetFC(nColor, colourNode->color.getValues());
        } else {
            s->SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), nColor,
                            colourNode->color.getValues());
        }
    }

    PointArray params;
    const int needed = std::max(maxTex + 1, 0);
    if (nTex > 0) {
        if (nTex < needed && reporter)
            reporter->Warning("IndexedFaceSet %s: to few texture coordinates %d  Required : %d",
                              getName().getString(), nTex, needed);
        // A short list repeats end to end, so no corner reads past it.
        params.Resize(needed);
        for (int i = 0; i < needed; ++i)
            params[i] = Point3<float>(tc->point[i % nTex].x, tc->point[i % nTex].y, 0);
    } else {
        params.Resize(needed, true);
        if (indexed)
            ComputeBoxParams(*s->GetBBox(), static_cast<GShellI&>(*s).Tuples(), s->v, params);
        else
            ComputeBoxParams(*s->GetBBox(), v, params);
    }
    s->SetVP(0, params, 2);

    s->flags |= GShell::NoVertexNormalsFlag | GShell::PlanarFlag;
    s->UpdateActions();
    // The outline follows the polygons, not the triangles they become.
    s->ComputeEdgeList(true);
    s->Triangulate();
    SetShell(s.get());
    return 1;
}

int SnIndexedFaceSet2D::Do(GglRenderTraversal& t)
{
    if (!shellFor(t))
        return 0;
    applyAppearance(t);
    if (t.materialFlags & SnMaterial::invisible)
        return 0;
    return drawPasses(t);
}
