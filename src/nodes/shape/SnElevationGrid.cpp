#include "nodes/shape/SnElevationGrid.h"

#include "geometry/GFaceList.h"
#include "geometry/GShellI.h"
#include "nodes/shape/BuildIndexedShell.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnElevationGrid, SnGeometryNode)

SnElevationGrid::SnElevationGrid()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    xSpacing.editValue() = 1;
    zSpacing.editValue() = 1;
    r.eventIn("set_height", SN_FIELD_HANDLER(SnElevationGrid::set_height), &SnMFFloat::info,
              SnMFFloatClass, vrml97Field);
    r.field("color", color, SnFieldKindExposedField, vrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, vrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, vrml97Field);
    r.field("height", height, SnFieldKindField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, vrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, vrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    r.field("xDimension", xDimension, SnFieldKindField, vrml97Field);
    r.field("xSpacing", xSpacing, SnFieldKindField, vrml97Field);
    r.field("zDimension", zDimension, SnFieldKindField, vrml97Field);
    r.field("zSpacing", zSpacing, SnFieldKindField, vrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnElevationGrid::set_height(SnField* value)
{
    assignFromEvent(height, value);
}

bool SnElevationGrid::hasGrid() const
{
    const int64_t columns = xDimension.getValue();
    const int64_t rows = zDimension.getValue();
    return columns >= 1 && rows >= 1 && height.getNum() >= columns * rows;
}

void SnElevationGrid::fillZeroSpacings()
{
    if (xSpacing.getValue() == 0)
        xSpacing.setValue(1.0f / float(xDimension.getValue()));
    if (zSpacing.getValue() == 0)
        zSpacing.setValue(1.0f / float(zDimension.getValue()));
}

void SnElevationGrid::gridPoints(PointArray& points) const
{
    const int columns = xDimension.getValue();
    const int rows = zDimension.getValue();
    const float dx = xSpacing.getValue();
    const float dz = zSpacing.getValue();
    points.Resize(columns * rows);
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const int k = z * columns + x;
            points[k] = Point3<float>(float(x) * dx, height[k], float(z) * dz);
        }
}

int SnElevationGrid::ComputeVertexColors(GTraversal&, PointArray&)
{
    return 0;
}

int SnElevationGrid::BuildShell(GTraversal& t)
{
    SetShell(nullptr);
    if (!hasGrid())
        return 0;
    fillZeroSpacings();
    const int columns = xDimension.getValue();
    const int rows = zDimension.getValue();
    PointArray points;
    gridPoints(points);
    GFaceList faces;
    faces.SetGrid(rows, columns, false, false, false);

    const bool flat = !normalPerVertex.getValue() || double(creaseAngle.getValue()) < 0.0001;
    const bool crease = !flat && creaseAngle.getValue() < 3.1f;
    GShell* shell;
    if (flat || crease) {
        // Corners of their own where normals must not be shared across faces.
        IntArray coordIndex;
        faces.ForEachRun([&](const FaceRun& run) {
            for (int i = 0; i < run.size; ++i)
                coordIndex.Append(run.index[i]);
            coordIndex.Append(-1);
        });
        auto* indexed = new GShellI;
        indexed->SetV(points);
        const IntArray none;
        // Crease groups are always asked for; with no angle to join under they give flat faces.
        BuildIndexedShell(indexed, flat, false, colorPerVertex.getValue(),
                          normalPerVertex.getValue(), ccw.getValue(), true,
                          creaseAngle.getValue(), coordIndex, none, none, none, t.getReporter());
        shell = indexed;
    } else {
        shell = new GShell;
        shell->SetV(points);
        shell->SetFaceList(faces);
    }
    SetShell(shell);

    // Default texture coordinates span the grid from (0, 0) to (1, 1); steps accumulate.
    PointArray texCoords;
    texCoords.Resize(columns * rows);
    const float du = columns > 1 ? 1.0f / float(columns - 1) : 0.0f;
    const float dv = rows > 1 ? 1.0f / float(rows - 1) : 0.0f;
    float v = 0;
    for (int z = 0; z < rows; ++z, v += dv) {
        float u = 0;
        for (int x = 0; x < columns; ++x, u += du)
            texCoords[z * columns + x] = Point3<float>(u, v, 0);
    }
    shell->SetVP(0, texCoords, 2);

    PointArray colors;
    if (ComputeVertexColors(t, colors) > 0)
        shell->SetVC(colors);

    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    if (shell->GetVertexCnt() > limit && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
    return 0;
}

int SnElevationGrid::OnHeightChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    if (!hasGrid()) {
        SetShell(nullptr);
        setRedrawBBox();
        return 1;
    }
    fillZeroSpacings();
    PointArray points;
    gridPoints(points);
    shell->SetV(points);
    shell->edit_flags |= GShell::EditVertexAttributes;
    setRedrawBBox();
    return 1;
}

int SnElevationGrid::OnFieldChanged(SnField* field)
{
    if (field == &height || field == &xSpacing || field == &zSpacing)
        return OnHeightChanged();
    return SnGeometryNode::OnFieldChanged(field);
}

int SnElevationGrid::Do(GBBoxTraversal& t)
{
    if (GShell* shell = shellFor(t))
        return shell->Traverse(t);
    const float columns = float(xDimension.getValue() < 1 ? 100 : xDimension.getValue());
    const float rows = float(zDimension.getValue() < 1 ? 100 : zDimension.getValue());
    const Point3<float> far(columns * xSpacing.getValue(), 1, rows * zSpacing.getValue());
    if (far.x < 0)
        return 1;
    // The box spanned by the origin and the far corner, whatever the sign of the z spacing.
    BBox3<float> box;
    box.Extend(Point3<float>(0, 0, 0));
    box.Extend(far);
    addLocalBox(t, box);
    return 1;
}
