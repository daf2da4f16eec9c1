/*
 * Builds the shell of triangle-based geometry nodes from their coordinate, colour, normal and
 * texture-coordinate nodes, and patches that shell when one of them changes. BuildShell gets its
 * triangles from formTriangles, creates a shell with shared or with separate indices, then adds
 * normals, colours and texture coordinates and splits it where needed. Later changes go through
 * the property table to the handlers, which edit the existing shell or drop it. The indexed
 * classes share this path and differ in their field registration, the set_index event and the way
 * face colours are applied.
 */
#include "nodes/shape/SnTriangleGeometry.h"

#include <algorithm>

#include "base/GReporter.h"
#include "geometry/GShellI.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

void SnTriangleGeometry::registerFields(SnFieldRegistration& r, const char* countName,
                                        SnMFInt32* count)
{
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, kVrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, kVrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, kVrml97Field);
    r.field("ccw", ccw, SnFieldKindField, kVrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, kVrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, kVrml97Field);
    r.field("solid", solid, SnFieldKindField, kVrml97Field);
    // Classes without a count list pass null and get no such field; countName is used only
    // together with count.
    if (count)
        r.field(countName, *count, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnIndexedTriangleGeometry::registerFields(SnFieldRegistration& r)
{
    r.eventIn("set_index", SN_FIELD_HANDLER(SnIndexedTriangleGeometry::set_index), &SnMFInt32::info,
              SnMFInt32Class, kVrml97Field);
    r.field("color", color, SnFieldKindExposedField, kVrml97Field);
    r.field("coord", coord, SnFieldKindExposedField, kVrml97Field);
    r.field("normal", normal, SnFieldKindExposedField, kVrml97Field);
    r.field("texCoord", texCoord, SnFieldKindExposedField, kVrml97Field);
    r.field("fogCoord", fogCoord, SnFieldKindExposedField, kVrml97Field);
    // Here metadata is one of the class's own node fields, not the X3D-only addition.
    r.field("metadata", metadata, SnFieldKindExposedField, kVrml97Field);
    r.field("ccw", ccw, SnFieldKindField, kVrml97Field);
    r.field("colorPerVertex", colorPerVertex, SnFieldKindField, kVrml97Field);
    // The index list is a plain field, so it is given at load time, and events reach it through
    // set_index above.
    r.field("index", index, SnFieldKindField, kVrml97Field);
    r.field("normalPerVertex", normalPerVertex, SnFieldKindField, kVrml97Field);
    r.field("solid", solid, SnFieldKindField, kVrml97Field);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}

void SnIndexedTriangleGeometry::set_index(SnField* value)
{
    assignFromEvent(index, value);
}

namespace {

// The usable value arrays of the property nodes (none when a node holds no values).
SnCoordinate* usable(SnCoordinate* node)
{
    // An empty list is treated like a missing node. For coordinates this ends the build, while for
    // colours and normals the shell is simply built without them.
    return node && node->point.getNum() > 0 ? node : nullptr;
}

SnColor* usable(SnColor* node)
{
    return node && node->color.getNum() > 0 ? node : nullptr;
}

SnNormal* usable(SnNormal* node)
{
    return node && node->vector.getNum() > 0 ? node : nullptr;
}

}  // namespace

int SnTriangleGeometry::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.occlusion = true;
    return RenderRoad(t, options);
}

int SnTriangleGeometry::BuildShell(GTraversal& t)
{
    // The old shell goes first, so a build that stops early leaves the node with no shell rather
    // than an outdated one.
    SetShell(nullptr);
    GReporter* reporter = t.getReporter();
    GReporter* detailed = reporter && reporter->verbose ? reporter : nullptr;
    auto* points =
        usable(static_cast<SnCoordinate*>(propertyNode(coord, &t, {SnCoordinate::info})));
    auto* colours = usable(static_cast<SnColor*>(propertyNode(color, &t, {SnColor::info})));
    auto* normals = usable(static_cast<SnNormal*>(propertyNode(normal, &t, {SnNormal::info})));
    const int n = points ? points->point.getNum() : 0;
    if (!points || !hasFaceData(n))
        return 0;
    // Without a colour node there is nothing to apply per face, so the triangles are then built
    // without separate colour indices.
    const bool perFaceColours = !colorPerVertex.getValue() && colours;
    // When colours and normals are both per vertex, one index per corner serves positions, normals
    // and colours, and the simple shell is enough. Otherwise corners need indices of their own and
    // a GShellI is built.
    const bool plain = colorPerVertex.getValue() && normalPerVertex.getValue();

    std::vector<GTriangle> triangles;
    // Indexed classes report problems in their triangles only when the reporter is verbose; the
    // others use the reporter whenever there is one.
    formTriangles(n, triangles, isIndexedClass() ? detailed : reporter);
    GShell* shell;
    int maxColour = n - 1;
    if (plain) {
        shell = new GShell;
        SetShell(shell);
        shell->SetVByRef(n, points->point.getValues());
        GFaceList faces;
        for (const GTriangle& tri : triangles) {
            // A face is stored as its corner count followed by the corners: triangle 4, 5, 6
            // becomes 3, 4, 5, 6.
            const int run[4] = {3, tri.a, tri.b, tri.c};
            faces.Append(4, run);
        }
        shell->SetFaceList(faces);
    } else {
        auto* tuples = new GShellI;
        shell = tuples;
        SetShell(shell);
        shell->SetVByRef(n, points->point.getValues());
        // Starts below the first valid index, so a build without triangles requires 0 colours.
        maxColour = -1;
        for (const GTriangle& tri : triangles) {
            tuples->AppendTriangle(tri.a, tri.b, tri.c, tri.face, tri.colour,
                                   normalPerVertex.getValue(), perFaceColours);
            if (perFaceColours)
                maxColour = std::max(maxColour, tri.colour);
        }
        // Room for one normal per triangle, since the corners refer to face normals here.
        if (!normalPerVertex.getValue())
            shell->vn.Resize(int(triangles.size()));
    }
    shell->UpdateActions();

    applyNormals(shell, normals, n, detailed);
    if (colours) {
        // Per face the corners name their triangle's, strip's or fan's colour.
        const int required = perFaceColours ? maxColour + 1 : n;
        const SnMFColor& c = colours->color;
        // A list that is too short is left out as a whole; the shell is still built, only without
        // these colours.
        if (c.getNum() >= required)
            shell->SetVCByRef(c.getNum(), c.getValues());
        else if (detailed)
            detailed->Warning("IndexedTriangleSet: to few colors %d  Required : %d", c.getNum(),
                              required);
    }
    SnNode* source = texCoord.getValue() ? texCoord.getValue()->Eval(t) : nullptr;
    applyTexCoords(t, shell, source, n, detailed);
    // Tells later stages that the shell has no normals per vertex. For the classes that are not
    // indexed, applyNormals sets the same flag, and only when per-face normals were given.
    if (isIndexedClass() && !(normalPerVertex.getValue() && normals))
        shell->flags |= GShell::NoVertexNormalsFlag;

    // With a player the limit is the largest int, so size alone never splits the shell; the other
    // two conditions still can.
    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    const int vertices = shell->v.getLength();
    // Compares the length of the face list with the number of positions. In a plain shell each
    // triangle adds four entries, so 20 triangles over 100 positions give 80 entries and count as
    // sparse.
    const bool sparse = (plain || sparseTestsAnyShell()) && shell->Faces().getLength() < vertices;
    const bool split = vertices > limit || (!plain && vertices > 8 && t.player) || sparse;
    if (split && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
    return 1;
}

void SnTriangleGeometry::applyNormals(GShell* shell, SnNode* node, int n, GReporter* detailed)
{
    if (!node)
        return;
    const SnMFVec3f& vectors = static_cast<SnNormal*>(node)->vector;
    const Messages& text = messages();
    if (normalPerVertex.getValue()) {
        // Surplus normals are accepted, but a list shorter than the positions is not used at all.
        // The last argument is true for clockwise faces.
        if (vectors.getNum() >= n)
            shell->SetVNByRef(vectors.getNum(), vectors.getValues(), true, !ccw.getValue());
        else if (detailed)
            detailed->Warning(text.vertexNormals, vectors.getNum(), n);
        return;
    }
    // Classes that are not indexed do not take normals per face from the node; the flag marks the
    // shell as having none per vertex.
    if (!isIndexedClass()) {
        shell->flags |= GShell::NoVertexNormalsFlag;
        return;
    }
    if (!usesFaceNormals())
        return;
    // The face count comes from the shell, so the triangles must already be in it when this runs.
    const int faces = shell->GetFaceCount();
    if (vectors.getNum() >= faces)
        shell->SetVNByRef(vectors.getNum(), vectors.getValues(), true, !ccw.getValue());
    else if (detailed)
        detailed->Warning(text.faceNormals, vectors.getNum(), faces);
}

void SnTriangleGeometry::applyTexCoords(GTraversal& t, GShell* shell, SnNode* source, int n,
                                        GReporter* detailed)
{
    const Messages& text = messages();
    int units = 0;
    if (source && source->IsA(SnTextureCoordinate::info)) {
        const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(source)->point;
        // This test also protects the repetition below, which could never reach n from an empty
        // list.
        if (points.getNum() > 0) {
            PointArray coords;
            points.getPoint(coords);
            if (coords.getLength() < n) {
                if (detailed)
                    detailed->Warning(text.texCoords, getName().getString(), points.getNum(), n);
                // The whole list again and again until it covers every position.
                const int count = coords.getLength();
                // Whole copies are added, so the result may be longer than needed: 3 coordinates
                // for 7 positions end up as 9.
                while (coords.getLength() < n)
                    for (int i = 0; i < count; ++i)
                        coords.Append(coords[i]);
            }
            shell->SetVP(0, coords, 2);
            units = 1;
        }
    } else if (source && source->IsA(SnMultiTextureCoordinate::info)) {
        const SnMFNode& entries = static_cast<SnMultiTextureCoordinate*>(source)->coord;
        // Entries after the eighth are ignored.
        const int count = std::min(entries.getNum(), 8);
        for (int unit = 0; unit < count; ++unit) {
            SnNode* entry = entries.get1(unit);
            entry = entry ? entry->Eval(t) : nullptr;
            // An empty entry is skipped without moving the others up, so each later entry keeps
            // the unit of its position in the list.
            if (!entry)
                continue;
            if (entry->IsA(SnTextureCoordinate::info)) {
                const SnMFVec2f& points = static_cast<SnTextureCoordinate*>(entry)->point;
                PointArray coords;
                points.getPoint(coords);
                if (coords.getLength() < n) {
                    if (detailed)
                        detailed->Warning(text.multiTexCoords, points.getNum(), n);
                    // Unlike the single-node case, a short list is enlarged to n here and its
                    // values are not repeated.
                    coords.Resize(n, true);
                }
                shell->SetVP(unit, coords, 2);
            } else if (entry->IsA(SnCoordinate::info)) {
                const SnMFVec3f& values = static_cast<SnCoordinate*>(entry)->point;
                shell->SetVPByRef(unit, values.getNum(), values.getValues(), 3);
            } else if (entry->IsA(SnNormal::info)) {
                const SnMFVec3f& values = static_cast<SnNormal*>(entry)->vector;
                shell->SetVPByRef(unit, values.getNum(), values.getValues(), 3);
            } else {
                continue;
            }
            // Holds the highest filled unit plus 1, not the number of filled units: entries for
            // units 0 and 2 give 3.
            units = unit + 1;
        }
    }
    // Vertex attributes are marked as edited only when the number of units changes. With no usable
    // source the count falls to 0.
    if (units != shell->numTexUnits) {
        shell->edit_flags |= GShell::EditVertexAttributes;
        shell->numTexUnits = units;
    }
}

// Each row ties a property field to its change handler and to the node kinds it accepts. The same
// table serves addChild, OnFieldChanged and OnChildChanged, so the three agree on what belongs
// where.
const SnGeometryNode::PropertyPatch<SnTriangleGeometry> SnTriangleGeometry::properties[] = {
    {&SnTriangleGeometry::color, &SnTriangleGeometry::OnColorChanged, SnColor::info, {}},
    {&SnTriangleGeometry::coord, &SnTriangleGeometry::OnCoordChanged, SnCoordinate::info, {}},
    {&SnTriangleGeometry::normal, &SnTriangleGeometry::OnNormalChanged, SnNormal::info, {}},
    {&SnTriangleGeometry::texCoord, &SnTriangleGeometry::OnTexCoordChanged,
     SnTextureCoordinate::info, SnMultiTextureCoordinate::info},
};

int SnTriangleGeometry::addChild(SnNode* child)
{
    if (!child)
        return 0;
    return adoptChild(*this, properties, child) ? 1 : SnGeometryNode::addChild(child);
}

bool SnTriangleGeometry::getBBox(BBox3<float>& box)
{
    // Before a shell exists the box comes from the coordinate node, so bounds can be had without
    // building. It takes in positions that no triangle uses.
    if (!getShell())
        if (SnNode* points = coord.getValue())
            if (points->IsA(SnCoordinate::info))
                return static_cast<SnCoordinate*>(points)->getBBox(box);
    return SnGeometryNode::getBBox(box);
}

int SnTriangleGeometry::OnFieldChanged(SnField* field)
{
    // An empty result means the field is not one of the table's properties, and the base class
    // deals with it. A result of 0 is still an answer and is returned.
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnTriangleGeometry::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

// Triangle sets answer 0 when a change drops the shell or leaves it alone; normals and texture
// coordinates cover the shell's positions, whatever its kind.
const SnGeometryNode::PropertyChangeRules SnTriangleGeometry::changeRules {0, 0, false};

int SnTriangleGeometry::OnCoordChanged()
{
    return patchCoord(coord, changeRules);
}

int SnTriangleGeometry::OnNormalChanged()
{
    return patchNormals(normal, normalPerVertex.getValue(), ccw.getValue(), changeRules);
}

int SnTriangleGeometry::OnTexCoordChanged()
{
    return patchTexCoords(texCoord, changeRules);
}

int SnTriangleGeometry::OnColorChanged()
{
    int answer = 0;
    // When there is no shell to patch, the helper supplies the value to return through answer.
    GShell* shell = patchableShell(changeRules, answer);
    if (!shell)
        return answer;
    auto* colours = static_cast<SnColor*>(propertyNode(color, nullptr, {SnColor::info}));
    if (!colours) {
        // Colours may have been stored per vertex or per face, so removing the node clears both.
        shell->SetVC(0, nullptr);
        shell->SetFC(0, nullptr);
        setRedraw();
        return 1;
    }
    if (!colorPerVertex.getValue())
        return applyFaceColours(shell, colours);
    // Too few colours to cover the shell's positions cannot be patched in, so the shell is dropped
    // and BuildShell decides afresh.
    if (colours->color.getNum() < shell->v.getLength())
        return dropShell(changeRules);
    shell->SetVCByRef(colours->color.getNum(), colours->color.getValues());
    // Face colours left from an earlier state are cleared, so that only the vertex colours remain.
    shell->SetFC(0, nullptr);
    shell->MarkDynamic();
    setRedraw();
    return 1;
}

int SnTriangleGeometry::applyFaceColours(GShell* shell, SnColor* colours)
{
    // The coordinate node supplies the count that the colours are measured against; without one
    // the shell is dropped.
    auto* points = static_cast<SnCoordinate*>(propertyNode(coord, nullptr, {SnCoordinate::info}));
    if (!points)
        return dropShell(changeRules);
    if (colours->color.getNum() >= points->point.getNum())
        shell->SetFC(colours->color.getNum(), colours->color.getValues());
    setRedraw();
    return 0;
}

int SnIndexedTriangleGeometry::applyFaceColours(GShell* shell, SnColor* colours)
{
    // Colours are picked through the index list, so both lists go to the shell together. An empty
    // colour list removes the face colours instead of keeping the old ones.
    if (colours->color.getNum() > 0)
        shell->SetFCByIndex(index.getNum(), index.getValues(), colours->color.getNum(),
                            colours->color.getValues());
    else
        shell->SetFC(0, nullptr);
    setRedraw();
    return 0;
}
