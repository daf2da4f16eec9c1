#include "nodes/layers/SnIndexedFaceSet2D.h"

#include "geometry/GShell.h"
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

int SnIndexedFaceSet2D::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    SnCoordinate2D* points = coordinate(t);
    if (!points)
        return 0;
    const PointArray v = points->points3D();
    const int nCoord = v.getLength();
    GReporter* reporter = t.getReporter();

    GFaceList faces;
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
    Ref<GShell> s(new GShell);
    s->SetV(v);
    s->SetFaceList(faces);
    s->UpdateActions();

    if (SnColor* c = colours(t)) {
        const int nColor = c->color.getNum();
        if (colorPerVertex.getValue()) {
            if (nColor < nCoord) {
                if (reporter)
                    reporter->Warning("IndexedFaceSet: to few vertex colors %d  Required : %d",
                                      nColor, nCoord);
            } else {
                s->SetVC(nColor, c->color.getValues());
            }
        } else if (colorIndex.getNum() == 0) {
            s->SetFC(nColor, c->color.getValues());
        } else {
            s->SetFCByIndex(colorIndex.getNum(), colorIndex.getValues(), nColor,
                            c->color.getValues());
        }
    }

    auto* tc =
        static_cast<SnTextureCoordinate*>(propertyNode(texCoord, &t, {SnTextureCoordinate::info}));
    PointArray params;
    if (tc && tc->point.getNum() > 0) {
        const int n = tc->point.getNum();
        if (n < nCoord && reporter)
            reporter->Warning("IndexedFaceSet %s: to few texture coordinates %d  Required : %d",
                              getName().getString(), n, nCoord);
        // A short list repeats end to end, so no vertex reads past it.
        params.Resize(nCoord);
        for (int i = 0; i < nCoord; ++i)
            params[i] = Point3<float>(tc->point[i % n].x, tc->point[i % n].y, 0);
    } else {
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
