/*
 * Turns a grid of heights into a triangle shell and keeps that shell in step with the fields.
 * BuildShell checks the grid, fills zero spacings, lays out the points, picks a shared-vertex or
 * an indexed shell, and then adds texture coordinates, normals and colours. Later changes to
 * heights, spacings or property nodes are patched into the existing shell by the change handlers,
 * which return early while there is none. The properties table ties the three node fields to their
 * handlers, and applyColors and applyNormals serve both the build and the patches.
 */
#include "nodes/shape/SnElevationGrid.h"

#include "geometry/GFaceList.h"
#include "geometry/GShellI.h"
#include "nodes/shape/BuildIndexedShell.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnElevationGrid, SnGeometryNode)

SnElevationGrid::SnElevationGrid()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    xSpacing.editValue() = 1;
    zSpacing.editValue() = 1;
    // height is registered below as a plain field, so events reach it through this separate
    // eventIn; the exposed fields need no such entry.
    r.eventIn("set_height", SN_FIELD_HANDLER(SnElevationGrid::set_height), &SnMFFloat::info,
              SnMFFloatClass, kVrml97Field);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, kVrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, kVrml97Field);
    r.field("height", height, SnFieldKindField, kVrml97Field);
    r.field("ccw", ccw, SnFieldKindField, kVrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, kVrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, kVrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, kVrml97Field);
    r.field("solid", solid, SnFieldKindField, kVrml97Field);
    r.field("xDimension", xDimension, SnFieldKindField, kVrml97Field);
    r.field("xSpacing", xSpacing, SnFieldKindField, kVrml97Field);
    r.field("zDimension", zDimension, SnFieldKindField, kVrml97Field);
    r.field("zSpacing", zSpacing, SnFieldKindField, kVrml97Field);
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
    // The product is formed in 64 bits because 65536 by 65536 would wrap to 0 in 32 bits and pass
    // the limit.
    const int64_t columns = xDimension.getValue();
    const int64_t rows = zDimension.getValue();
    return columns >= 1 && rows >= 1 && columns * rows <= maxGridVertices &&
        height.getNum() >= columns * rows;
}

void SnElevationGrid::fillZeroSpacings()
{
    // Call this after hasGrid, which rules out a division by zero. Four columns give a spacing of
    // 0.25, so the three cells span 0.75. setValue notifies, which can lead back here through
    // OnHeightChanged; the spacing is no longer zero by then, so that ends.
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
            // Heights run along x first: with 3 columns, vertex x = 2, z = 1 is entry 5. hasGrid
            // has made sure that height reaches the last one.
            const int k = z * columns + x;
            points[k] = Point3<float>(float(x) * dx, height[k], float(z) * dz);
        }
}

// Makes no colours, so the build adds none for a grid without a colour node unless a derived class
// overrides this.
int SnElevationGrid::ComputeVertexColors(GTraversal&, PointArray&)
{
    return 0;
}

int SnElevationGrid::BuildShell(GTraversal& t)
{
    // Dropping the old shell first means a failed check leaves no shell behind, and the spacing
    // writes below find nothing to patch.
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

    // A normal node with an empty array counts as no node, so the grid makes its own normals.
    auto* normals = static_cast<SnNormal*>(propertyNode(normal, &t, {SnNormal::info}));
    if (normals && normals->vector.getNum() == 0)
        normals = nullptr;
    auto* rgb = static_cast<SnColor*>(propertyNode(color, &t, {SnColor::info}));
    if (rgb && rgb->color.getNum() == 0)
        rgb = nullptr;
    auto* rgba = static_cast<SnColorRGBA*>(propertyNode(color, &t, {SnColorRGBA::info}));

    // Flat means one normal per face: either asked for by normalPerVertex, or because no normals
    // are given and the crease angle is practically 0.
    const bool flat =
        !normalPerVertex.getValue() || (!normals && double(creaseAngle.getValue()) < 0.0001);
    const bool faceColours = !colorPerVertex.getValue() && (rgb || rgba);
    // From 3.1 radians, close to a half turn, practically no edge counts as a crease, so shared
    // vertices will do.
    const bool crease = !normals && !flat && creaseAngle.getValue() < 3.1f;
    GShell* shell;
    if (flat || crease || faceColours) {
        // Corners of their own where normals must not be shared across faces.
        IntArray coordIndex;
        // The indexed builder expects each face to be closed by -1: a run of 0, 1, 4 is appended
        // as 0 1 4 -1.
        faces.ForEachRun([&](const FaceRun& run) {
            for (int i = 0; i < run.size; ++i)
                coordIndex.Append(run.index[i]);
            coordIndex.Append(-1);
        });
        auto* indexed = new GShellI;
        indexed->SetV(points);
        const IntArray none;
        // Crease groups are asked for whenever the grid makes its normals; with no angle to join
        // under they give flat faces. Given normals keep a slot per face or per point.
        BuildIndexedShell(indexed, flat, faceColours, colorPerVertex.getValue(),
                          normalPerVertex.getValue(), ccw.getValue(), !normals,
                          creaseAngle.getValue(), coordIndex, none, none, none, t.getReporter());
        shell = indexed;
    } else {
        // Reached without per-face colours when normals per vertex are given or the crease angle
        // is at least 3.1; neighbouring faces share their vertices.
        shell = new GShell;
        shell->SetV(points);
        shell->SetFaceList(faces);
    }
    SetShell(shell);

    // Property arrays are laid out per grid vertex, whatever the shell's corner tuples.
    const int vertices = columns * rows;
    auto* texPoints =
        static_cast<SnTextureCoordinate*>(propertyNode(texCoord, &t, {SnTextureCoordinate::info}));
    bool texCoordsSet = false;
    // Three outcomes: a TextureCoordinate with enough points is used, one with too few falls
    // through to the default span, and an empty, absent or different node is tried as a generator.
    if (texPoints && texPoints->point.getNum() > 0) {
        if (texPoints->point.getNum() >= vertices) {
            PointArray coords;
            texPoints->point.getPoint(coords);
            shell->SetVP(0, coords, 2);
            texCoordsSet = true;
        }
    } else {
        SnNode* source = texCoord.getValue() ? texCoord.getValue()->Eval(t) : nullptr;
        texCoordsSet = SetTexGen(t, shell, source) && shell->vp[0].getLength() > 0;
    }
    if (!texCoordsSet) {
        // The default span of the grid from (0, 0) to (1, 1); steps accumulate.
        PointArray coords;
        coords.Resize(vertices);
        // Five columns give steps of 0.25, so u runs 0, 0.25, 0.5, 0.75, 1. A single column or row
        // gets step 0, which avoids dividing by zero.
        const float du = columns > 1 ? 1.0f / float(columns - 1) : 0.0f;
        const float dv = rows > 1 ? 1.0f / float(rows - 1) : 0.0f;
        float v = 0;
        for (int z = 0; z < rows; ++z, v += dv) {
            float u = 0;
            for (int x = 0; x < columns; ++x, u += du)
                coords[z * columns + x] = Point3<float>(u, v, 0);
        }
        shell->SetVP(0, coords, 2);
    }

    // The answers are not needed here: a node with too few entries leaves the shell without its
    // array and the build goes on.
    applyNormals(shell, normals);
    applyColors(shell, rgb, rgba);
    if (!rgb && !rgba) {
        PointArray colors;
        if (ComputeVertexColors(t, colors) > 0)
            shell->SetVC(colors);
    }

    // With a player the limit is the largest int, which no vertex count can exceed, so the shell
    // is never split; otherwise it is split above maxSubMeshVertices.
    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    if (shell->GetVertexCnt() > limit && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
    return 0;
}

int SnElevationGrid::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.colourAlpha = &color;  // a ColorRGBA makes the grid translucent
    options.occlusion = true;
    return RenderRoad(t, options);
}

int SnElevationGrid::OnHeightChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    // This happens, for example, when a new height array is shorter than the grid; the old shell
    // no longer matches the fields and is dropped.
    if (!hasGrid()) {
        SetShell(nullptr);
        setRedrawBBox();
        return 1;
    }
    fillZeroSpacings();
    PointArray points;
    gridPoints(points);
    shell->SetV(points);
    // The shell object stays the same, so the flag has to record that its vertex data was edited.
    shell->edit_flags |= GShell::EditVertexAttributes;
    setRedrawBBox();
    return 1;
}

int SnElevationGrid::OnFieldChanged(SnField* field)
{
    if (field == &height || field == &xSpacing || field == &zSpacing)
        return OnHeightChanged();
    // An empty result means the field has no row in the properties table, and the base class deals
    // with it.
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnElevationGrid::Do(GBBoxTraversal& t)
{
    if (GShell* shell = shellFor(t))
        return shell->Traverse(t);
    const float columns = float(xDimension.getValue() < 1 ? 100 : xDimension.getValue());
    const float rows = float(zDimension.getValue() < 1 ? 100 : zDimension.getValue());
    // The extent counts vertices, not cells: 10 columns spaced 2 apart reach x = 20, though the
    // last vertex lies at 18.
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

namespace {

// Each value twice in a row: both triangles of a cell take the cell's value.
template <class Array> Array doubled(const Array& values)
{
    // Values a, b become a, a, b, b. This relies on faces 2i and 2i + 1 being the two triangles of
    // cell i.
    Array out;
    out.Resize(2 * values.getLength());
    for (int i = 0; i < values.getLength(); ++i)
        out[2 * i] = out[2 * i + 1] = values[i];
    return out;
}

}  // namespace

bool SnElevationGrid::applyColors(GShell* shell, SnNode* rgb, SnNode* rgba)
{
    const int vertices = shell->v.getLength();
    const int64_t faces = shell->GetFaceCount();
    if (rgb) {
        const SnMFColor& colors = static_cast<SnColor*>(rgb)->color;
        if (colorPerVertex.getValue()) {
            // Surplus colours are accepted, but too few leave the shell untouched.
            if (colors.getNum() < vertices)
                return false;
            // The shell refers to the node's own array, so it has to be set again when that array
            // changes; OnColorChanged does this.
            shell->SetVCByRef(colors.getNum(), colors.getValues());
            return true;
        }
        // Faces are triangles, two to a cell: a grid of 3 by 3 vertices has 4 cells and 8 faces
        // and needs 4 colours. The 64-bit product cannot overflow.
        if (2 * int64_t(colors.getNum()) < faces)
            return false;
        shell->SetFC(doubled(colors.getArray()));
        return true;
    }
    if (rgba) {
        const SnMFColorRGBA& colors = static_cast<SnColorRGBA*>(rgba)->color;
        if (colorPerVertex.getValue()) {
            if (colors.getNum() < vertices)
                return false;
            shell->SetVCRGBAByRef(colors.getNum(), colors.getValues());
            return true;
        }
        if (2 * int64_t(colors.getNum()) < faces)
            return false;
        shell->SetFCRGBA(doubled(colors.getArray()));
        return true;
    }
    return false;
}

bool SnElevationGrid::applyNormals(GShell* shell, SnNode* node)
{
    if (!node)
        return false;
    const SnMFVec3f& vectors = static_cast<SnNormal*>(node)->vector;
    if (normalPerVertex.getValue()) {
        if (vectors.getNum() < shell->v.getLength())
            return false;
        shell->SetVNByRef(vectors.getNum(), vectors.getValues(), true, false);
        return true;
    }
    // The same count as for colours: one normal per cell covers two triangles.
    if (2 * int64_t(vectors.getNum()) < shell->GetFaceCount())
        return false;
    shell->SetFN(doubled(vectors.getArray()), 1);
    return true;
}

int SnElevationGrid::OnColorChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    // The field is looked up as both kinds, since it may hold either; an empty node of either kind
    // then counts as none and the shell's colours are cleared.
    auto* rgb = static_cast<SnColor*>(propertyNode(color, nullptr, {SnColor::info}));
    auto* rgba = static_cast<SnColorRGBA*>(propertyNode(color, nullptr, {SnColorRGBA::info}));
    if (rgb && rgb->color.getNum() == 0)
        rgb = nullptr;
    if (rgba && rgba->color.getNum() == 0)
        rgba = nullptr;
    if (rgb || rgba) {
        if (applyColors(shell, rgb, rgba) || colorPerVertex.getValue())
            shell->edit_flags |= GShell::EditVertexAttributes;
    } else {
        clearColours(*shell);
    }
    setRedraw();
    return 1;
}

int SnElevationGrid::OnNormalChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    auto* normals = static_cast<SnNormal*>(propertyNode(normal, nullptr, {SnNormal::info}));
    if (!normals || normals->vector.getNum() == 0)
        return 0;
    if (applyNormals(shell, normals) || normalPerVertex.getValue())
        shell->edit_flags |= GShell::EditVertexAttributes;
    setRedraw();
    return 1;
}

int SnElevationGrid::OnTexCoordChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    SnNode* node = texCoord.getValue() ? texCoord.getValue()->Eval(false) : nullptr;
    if (node && !node->IsA(SnTextureCoordinate::info)) {
        // Generators and multiple units are installed by the next build.
        SetShell(nullptr);
        setRedraw();
        return 0;
    }
    if (node) {
        const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(node)->point;
        // Coordinates go one to a grid vertex, so a shorter array is ignored and the shell keeps
        // those it has.
        if (points.getNum() > 0 && points.getNum() >= shell->v.getLength()) {
            PointArray coords;
            points.getPoint(coords);
            shell->SetVP(0, coords, 2);
            shell->edit_flags |= GShell::EditVertexAttributes;
        }
    }
    setRedraw();
    return 1;
}

// Each row names a field, the handler that patches the shell, and the node types accepted.
// patchField, patchChild and adoptChild all work from this table, so a new property node needs a
// row here and a larger array size in the class. SnColorNode::info stands for both colour kinds.
const SnGeometryNode::PropertyPatch<SnElevationGrid> SnElevationGrid::properties[] = {
    {&SnElevationGrid::color, &SnElevationGrid::OnColorChanged, SnColorNode::info, {}},
    {&SnElevationGrid::normal, &SnElevationGrid::OnNormalChanged, SnNormal::info, {}},
    {&SnElevationGrid::texCoord, &SnElevationGrid::OnTexCoordChanged, SnTextureCoordinate::info,
     SnMultiTextureCoordinate::info},
};

int SnElevationGrid::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

int SnElevationGrid::addChild(SnNode* child)
{
    // The table is tried first; a child that fits no row goes to the base class, whose answer is
    // passed on.
    return adoptChild(*this, properties, child) ? 1 : SnGeometryNode::addChild(child);
}
