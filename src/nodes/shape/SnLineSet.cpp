/*
 * Turns runs of consecutive Coordinate points into one polyline shell, a run for each usable
 * vertexCount entry. BuildShell drops the old shell, fills a face list, and lets the shell refer
 * to the nodes' points and colours before it is split for drawing. A later colour change goes to
 * patchColours, which works on the existing shell.
 */
#include "nodes/shape/SnLineSet.h"

#include "base/GReporter.h"
#include "geometry/GFaceList.h"
#include "geometry/GPolyline.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLineSet, SnGeometryNode)

SnLineSet::SnLineSet()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("color", color, SnFieldKindExposedField);
    r.field("coord", coord, SnFieldKindExposedField);
    r.field("vertexCount", vertexCount, SnFieldKindExposedField);
    addMetadataField(r);
    markBuiltIn();
}

int SnLineSet::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    SnCoordinate* points = usableCoord(&t);
    if (!points || vertexCount.getNum() == 0)
        return 0;
    const int p = points->point.getNum();
    GReporter* reporter = t.getReporter();
    GFaceList faces;
    int start = 0;
    for (int i = 0; i < vertexCount.getNum(); ++i) {
        // A refused count leaves start where it is. With 5 points and counts 3, 4, 2 the 4 is
        // skipped, as 2 points remain, and the 2 then takes points 3 and 4.
        const int32_t v = vertexCount[i];
        // Written as a difference so that no count can overflow the sum.
        if (v < 2 || v > p - start) {
            if (reporter)
                reporter->Warning("LineSet:Bad vertexCount %d", v);
            continue;
        }
        // A face is its length followed by its point indices, and a 0 ends the list: counts 2 and
        // 3 give 2 0 1 3 2 3 4 0.
        faces.Append(v);
        for (int k = 0; k < v; ++k)
            faces.Append(start + k);
        start += v;
    }
    faces.Append(0);
    auto* shell = new GPolyline(0, nullptr);
    SetShell(shell);
    shell->SetVByRef(p, points->point.getValues());
    shell->SetFaceList(faces);
    shell->UpdateActions();
    if (const Colours colours = usableColor(&t)) {
        const int c = colours.count;
        // Colours are matched to all p points, including those no polyline uses.
        if (c >= p)
            shell->SetVCByRef(c, colours.rgb);
        else if (reporter)
            reporter->Warning("LineSet: to few vertex colors %d  Required : %d", c, p);
    }
    splitForDrawing(shell, t, true);
    return 1;
}

int SnLineSet::OnColorChanged()
{
    return patchColours(false);
}
