/*
 * Builds a polyline shell from the coordinate indices and draws it as lines. BuildShell rewrites
 * the index list as runs that each start with their length, makes the shell, then adds colours per
 * point or per polyline. Too few colours leave the shell uncoloured with a warning, but do not
 * make the build fail. Do skips the filled and outline passes of the base class and makes a single
 * line pass.
 */
#include "nodes/layers/SnIndexedLineSet2D.h"

#include "geometry/GPolyline.h"
#include "nodes/layers/SnCoordinate2D.h"
#include "nodes/shape/SnColor.h"
#include "render/GNode.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedLineSet2D, SnGeometryNode)

SnIndexedLineSet2D::SnIndexedLineSet2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerEventsAndNodes(r);
    r.field("colorIndex", colorIndex, SnFieldKindField);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField);
    r.field("coordIndex", coordIndex, SnFieldKindField);
}

int SnIndexedLineSet2D::BuildShell(GTraversal& t)
{
    // The old shell goes first, so a build that fails for lack of points leaves none behind.
    SetShell(nullptr);
    SnCoordinate2D* points = coordinate(t);
    if (!points)
        return 0;
    const PointArray v = points->points3D();
    const int nCoord = v.getLength();

    // Each run is a count followed by that many point indices, and slot is the position of the
    // current count. With 5 points, coordIndex 0 1 2 -1 3 4 -1 becomes 3 0 1 2 2 3 4.
    GFaceList runs;
    int slot = 0;
    runs.Append(0);
    const int n = coordIndex.getNum();
    for (int p = 0; p < n; ++p) {
        const int32_t c = coordIndex[p];
        if (c < 0) {
            // A closing negative entry only ends the last run; opening another here would add a
            // polyline without points.
            if (p == n - 1)
                break;
            slot = runs.getLength();
            runs.Append(0);
        } else if (c < nCoord) {
            // Only indices that pass the range test are appended and counted, so the count always
            // matches the entries behind it. A skipped index joins its neighbours directly.
            runs.Append(c);
            ++runs[slot];
        }
    }
    Ref<GShell> s(new GPolyline(nCoord, v.getData(), runs.getLength(), runs.getData()));
    s->UpdateActions();

    if (SnColor* c = colours(t)) {
        GReporter* reporter = t.getReporter();
        const int nColor = c->color.getNum();
        if (colorPerVertex.getValue()) {
            // Colours are matched to points by position, so there must be one for each point,
            // including points that no run uses.
            if (nColor < nCoord) {
                if (reporter)
                    reporter->Warning("IndexedLineSet: to few vertex colors %d  Required : %d",
                                      nColor, nCoord);
            } else {
                s->SetVC(nColor, c->color.getValues());
            }
        } else {
            const int lines = s->GetFaceCount();
            if (colorIndex.getNum() > 0) {
                PointArray perLine;
                perLine.Resize(lines);
                for (int i = 0; i < lines; ++i) {
                    // A missing or negative entry, or one past the colours, falls back to colour
                    // 0, which exists because colours() refuses an empty node. With 2 colours, 4
                    // lines and colorIndex 1 5 -1, the lines take colours 1, 0, 0 and 0.
                    int k = i < colorIndex.getNum() ? std::max(0, colorIndex[i]) : 0;
                    perLine[i] = c->color[k < nColor ? k : 0];
                }
                s->SetFC(perLine);
            } else if (nColor < lines) {
                if (reporter)
                    reporter->Warning("IndexedLineSet: to few color values %d  Required : %d",
                                      nColor, lines);
            } else {
                s->SetFC(lines, c->color.getValues());
            }
        }
    }
    SetShell(s.get());
    return 1;
}

int SnIndexedLineSet2D::Do(GglRenderTraversal& t)
{
    if (!shellFor(t))
        return GDO_NOTHING;
    applyAppearance(t);
    // Tested after applyAppearance, since the flag belongs to the material in force.
    if (t.materialFlags & SnMaterial::invisible)
        return 0;
    RenderRoadOptions options;
    options.lines = true;
    return RenderRoad(t, options);
}
