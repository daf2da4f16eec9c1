/*
 * Turns runs of coordinate indices into a polyline shell that borrows the coordinate points and,
 * for colours per vertex, the colour array too. BuildShell writes a face list with one counted run
 * per polyline, then attaches the colours and records in colorsRequired how many of them the
 * numbering reaches. OnColorChanged hands that count to patchColours, which can then swap new
 * vertex colours into the existing shell or drop it.
 */
#include "nodes/shape/SnIndexedLineSet.h"

#include <algorithm>
#include <memory>

#include "base/GReporter.h"
#include "geometry/GFaceList.h"
#include "geometry/GPolyline.h"
#include "geometry/GPolylineI.h"
#include "geometry/GVertexITable.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnIndexedLineSet, SnGeometryNode)

SnIndexedLineSet::SnIndexedLineSet()
{
    // The two index lists are registered as plain fields, so their run-time changes arrive through
    // the separate set_ events; color and coord are exposed fields.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.eventIn("set_colorIndex", SN_FIELD_HANDLER(SnIndexedLineSet::set_colorIndex),
              &SnMFInt32::info, SnMFInt32Class, kVrml97Field);
    r.eventIn("set_coordIndex", SN_FIELD_HANDLER(SnIndexedLineSet::set_coordIndex),
              &SnMFInt32::info, SnMFInt32Class, kVrml97Field);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, kVrml97Field);
    r.field("colorIndex", colorIndex, SnFieldKindField, kVrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, kVrml97Field);
    r.field("coordIndex", coordIndex, SnFieldKindField, kVrml97Field);
    addMetadataField(r);
    markBuiltIn();
}

void SnIndexedLineSet::set_colorIndex(SnField* value)
{
    assignFromEvent(colorIndex, value);
}

void SnIndexedLineSet::set_coordIndex(SnField* value)
{
    assignFromEvent(coordIndex, value);
}

int SnIndexedLineSet::BuildShell(GTraversal& t)
{
    // The old shell goes first, so the early return below leaves the node with no shell instead of
    // one made from former field values.
    SetShell(nullptr);
    SnCoordinate* points = usableCoord(&t);
    if (!points || coordIndex.getNum() < 2)
        return 0;
    const Colours colours = usableColor(&t);
    const int p = points->point.getNum();
    const bool perPolyline = !colorPerVertex.getValue() && colours;
    // Tuples are needed when a corner's colour number can differ from its coordinate number: one
    // colour per polyline, or a colorIndex of its own.
    const bool indexed = perPolyline || (colorPerVertex.getValue() && colorIndex.getNum() > 0);

    // One run per polyline; a negative entry other than the last starts the next one.
    GFaceList faces;
    GPolylineI* tuples = indexed ? new GPolylineI : nullptr;
    GShell* shell = tuples ? static_cast<GShell*>(tuples) : new GPolyline(0, nullptr);
    SetShell(shell);
    shell->SetVByRef(p, points->point.getValues());
    // Without tuples each point takes the colour of its own number, so 5 points need 5 colours.
    // The indexed path restarts at -1 and keeps the largest number met: colours 0 and 7 need 8.
    int maxColour = p - 1;
    int maxNormal = -1;
    {
        std::unique_ptr<GVertexITable> table;
        if (tuples) {
            tuples->TuplesToChange().Resize(0);
            table.reset(new GVertexITable(tuples->TuplesToChange(), p));
            maxColour = -1;
        }
        const int n = coordIndex.getNum();
        int runStart = 0, polyline = 0;
        // Each run starts with a placeholder that is overwritten by its length once the run ends.
        // With enough points, coordIndex 0 1 2 -1 3 4 becomes 3 0 1 2 2 3 4.
        faces.Append(0);
        for (int j = 0; j < n; ++j) {
            const int32_t v = coordIndex[j];
            if (v < 0) {
                // A closing separator must not open another, empty run. Two separators in a row do
                // make a run of length 0, which still takes a polyline number.
                if (j == n - 1)
                    break;
                faces[runStart] = faces.getLength() - runStart - 1;
                runStart = faces.getLength();
                faces.Append(0);
                ++polyline;
                continue;
            }
            // An index past the points is left out of the run, but j still advances, so later
            // corners keep their own colorIndex entries.
            if (v >= p)
                continue;
            if (!tuples) {
                faces.Append(v);
                continue;
            }
            GVertexI c;
            c.vertex = c.normal = c.texCoord = v;
            // Position j counts the separators too, so colorIndex is read in step with coordIndex.
            // Where colorIndex is too short, j itself serves as the colour number.
            c.color = perPolyline ? polyline : j < colorIndex.getNum() ? colorIndex[j] : j;
            c.color = std::max(c.color, 0);
            maxColour = std::max(maxColour, c.color);
            maxNormal = std::max(maxNormal, c.normal);
            faces.Append(table->Lookup(c, 1));
        }
        // The last run is closed here, because the loop fills in a length only when a further run
        // follows.
        faces[runStart] = faces.getLength() - runStart - 1;
    }
    if (tuples) {
        tuples->edit_flags |= GShellI::EditTuples;
        shell->vn.Resize(maxNormal + 1);
    }
    shell->SetFaceList(faces);
    shell->UpdateActions();

    GReporter* reporter = t.getReporter();
    const bool warns = reporter && reporter->verbose;
    // A colour index from the file may be the largest int32: no count covers it.
    colorsRequired = int(std::min<int64_t>(int64_t(maxColour) + 1, INT32_MAX));
    if (colours) {
        if (colorPerVertex.getValue()) {
            if (colours.count >= colorsRequired)
                shell->SetVCByRef(colours.count, colours.rgb);
            else if (warns)
                reporter->Warning("IndexedLineSet: to few vertex colors %d  Required : %d",
                                  colours.count, colorsRequired);
        } else {
            // This counts the runs in the face list, empty ones included, so colours stay in step
            // with the polyline numbers given above.
            const int polylines = shell->GetFaceCount();
            if (colorIndex.getNum() > 0) {
                // A polyline whose entry is missing or names no colour is drawn white.
                IntArray index;
                for (int i = 0; i < std::min(polylines, colorIndex.getNum()); ++i)
                    index.Append(std::max(colorIndex[i], 0));
                shell->SetFCByIndex(index.getLength(), index.getData(), colours.count, colours.rgb);
            } else if (colours.count >= polylines) {
                shell->SetFC(colours.count, colours.rgb);
            } else if (warns) {
                reporter->Warning("IndexedLineSet: to few color values %d  Required : %d",
                                  colours.count, polylines);
            }
        }
    }
    splitForDrawing(shell, t, true);
    return 1;
}

int SnIndexedLineSet::OnColorChanged()
{
    // With colours per polyline and a colour node set, patchColours drops the shell, so
    // colorsRequired matters for colours per vertex.
    return patchColours(true, colorPerVertex.getValue(), colorsRequired);
}
