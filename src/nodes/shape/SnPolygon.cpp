/*
 * Draws a single polygon, from a shell when coordIndex is given and straight from the property
 * nodes when it is not. Update computes the outline's box and plane on demand, and they serve
 * until invalidateOutline. The render Do culls with them, applies the appearance, queues
 * translucent polygons for later and draws the others at once. Changes of colours, coordinates and
 * normals go to handlers that work on the existing shell.
 */
#include "nodes/shape/SnPolygon.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/GReporter.h"
#include "geometry/GShell.h"
#include "geometry/PrimitiveBuilders.h"
#include "nodes/shape/CoordIndexWalk.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnTextureCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "render/GNode.h"
#include "render/GSnglRenderTraversal.h"
#include "render/GTransparentElement.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnPolygon, SnGeometryNode)

namespace {

// The render state that draws OpenGL windings as the scene gives them.
constexpr int kOpenGLDevice = 2;

}  // namespace

SnPolygon::SnPolygon()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    const SnFieldType exposed = SnFieldKindExposedField;
    r.field("color", color, exposed);
    r.field("coord", coord, exposed);
    r.field("normal", normal, exposed);
    r.field("texCoord", texCoord, exposed);
    r.field("ccw", ccw, exposed);
    r.field("coordIndex", coordIndex, exposed);
    r.field("solid", solid, exposed);
    r.field("useTransparentQuality", useTransparentQuality, exposed);
    addMetadataField(r);
    // An extension node: the writers declare it with an EXTERNPROTO.
    clearFlags(interfaceFixed);
}

// The plane part relies on the point count taken in the box part, so a caller that wants the plane
// asks for the box too, as the render Do does. If coord does not evaluate to a Coordinate node,
// neither is computed.
void SnPolygon::Update(bool box, bool withPlane)
{
    invalidateOutline();
    SnNode* held = coord.getValue();
    SnNode* node = held ? held->Eval(false) : nullptr;
    if (!node || !node->IsA(SnCoordinate::info))
        return;
    const SnMFVec3f& points = static_cast<SnCoordinate*>(node)->point;
    const int count = points.getNum();

    // The outline: coordIndex up to its first entry that names no point, else every point.
    std::vector<Point3<float>> outline;
    if (coordIndex.getNum() > 0) {
        for (int i = 0; i < coordIndex.getNum(); ++i) {
            const int32_t k = coordIndex[i];
            // With 4 points, the indices 0 1 2 -1 3 give an outline of points 0, 1 and 2. Whatever
            // follows the first -1 or too large index is ignored.
            if (k < 0 || k >= count)
                break;
            outline.push_back(points[k]);
        }
    } else {
        outline.assign(points.getValues(), points.getValues() + count);
    }
    int n = 0;
    if (box) {
        // An outline without points still counts as a computed box, an empty one.
        outlineBox.SetEmpty();
        for (const Point3<float>& p : outline)
            outlineBox.Extend(p);
        n = int(outline.size());
        boxValid = true;
    }
    if (!withPlane)
        return;
    // Fewer than three points keep this default, the plane z = 0 facing along +z.
    Point3<float> normalVector(0, 0, 1);
    float d = 0;
    if (n > 2 && coordIndex.getNum() > 0) {
        // Newell's normal: robust for any simple outline, in outline order.
        Point3<float> sum(0, 0, 0);
        Point3<float> mean(0, 0, 0);
        // For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) the third edge adds 2 to sum.z
        // and the others add 0, so the normal becomes (0, 0, 1). The modulo closes the outline
        // from its last point to its first.
        for (int i = 0; i < n; ++i) {
            const Point3<float>& a = outline[i];
            const Point3<float>& b = outline[(i + 1) % n];
            sum.x += (a.y - b.y) * (a.z + b.z);
            sum.y += (a.z - b.z) * (a.x + b.x);
            sum.z += (a.x - b.x) * (a.y + b.y);
            mean = mean + a;
        }
        mean = mean * (1.0f / float(n));
        const float length = sum.Length();
        // Points that all coincide leave a zero sum, which is kept to avoid dividing by 0. The
        // plane is then zero as well, facesEye computes 0, and a solid polygon counts as facing
        // away.
        normalVector = length != 0 ? sum * (1 / length) : sum;
        d = -normalVector.Dot(mean);
    } else if (n > 2) {
        // Without coordIndex the first three points alone fix the plane: (0,0,0), (1,0,0), (0,1,0)
        // give the normal (0, 0, 1) and d = 0. Later points have no influence on it.
        const Point3<float> cross = (outline[1] - outline[0]).Cross(outline[2] - outline[0]);
        const float length = cross.Length();
        normalVector = length != 0 ? cross * (1 / length) : cross;
        d = -normalVector.Dot(outline[0]);
    }
    plane = Plane3<float>(normalVector.x, normalVector.y, normalVector.z, d);
    planeValid = true;
}

int SnPolygon::Do(GBBoxTraversal& t)
{
    // Without a shell the coord node answers instead, so asking for the box does not cause a shell
    // to be built.
    if (getShell())
        return SnGeometryNode::Do(t);
    SnNode* points = coord.getValue();
    return points ? points->Traverse(t) : 0;
}

bool SnPolygon::facesEye(GglRenderTraversal& t)
{
    GMatrixStack* element = GMatrixStack::Current(t);
    if (!element)
        return true;
    // The plane comes from untransformed points, so the eye is needed in local coordinates too.
    // For the plane z = 0 facing +z and an eye at (0, 0, 5), s is 5: facing when ccw is TRUE,
    // turned away when it is FALSE. An eye exactly in the plane sees neither side.
    const Point3<float>& eye = element->GetLocalEye(t);
    const float s = plane.a * eye.x + plane.b * eye.y + plane.c * eye.z + plane.d;
    return ccw.getValue() ? s > 0 : s < 0;
}

void SnPolygon::setFaceCulling(GglRenderTraversal& t)
{
    const bool openGL = t.renderState && t.renderState->GetDeviceType() == kOpenGLDevice;
    t.currentSolid = solid.getValue();
    // The sense is reversed between devices: ccw TRUE gives false here for OpenGL and true for the
    // others.
    t.currentClockwise = openGL ? !ccw.getValue() : ccw.getValue();
    if (t.flag80 && t.renderState)
        t.renderState->SetCulling(t.currentSolid, t.currentClockwise);
}

void SnPolygon::forgetMaterial(GglRenderTraversal& t)
{
    // Runs after a draw that used the polygon's own colours. On the OpenGL device the material
    // then no longer counts as loaded, so the next shape applies its appearance again; other
    // devices keep it.
    if (!t.renderState || t.renderState->GetDeviceType() != kOpenGLDevice)
        return;
    t.currentMaterial = GglRenderTraversal::NotApplied();
    t.appearanceApplied = false;
}

// Makes one plane per edge, containing the edge and the direction to the light. Edge j runs from
// the point before j to point j, and edge 0 starts at the last point. For the light direction (0,
// 0, -1) and an edge from (0,0,0) to (1,0,0), x is (1, 0, 1), the normal (0, 1, 0) and d = 0, so
// an outline that is counterclockwise seen from the light lies on the positive side.
void SnPolygon::GetShadowClipPlanes(const Point3<float>& light, const PointArray& points,
                                    bool directional, Array<Plane3<float>>& planes) const
{
    const int n = points.getLength();
    planes.Resize(n);
    for (int j = 0; j < n; ++j) {
        const Point3<float>& v = points[j];
        const Point3<float>& previous = points[j == 0 ? n - 1 : j - 1];
        // A point toward the light: for a direction, back along it, so that the planes face the
        // same way for both kinds of light.
        const Point3<float> x = directional ? v - light : light;
        Point3<float> normal = (v - x).Cross(previous - x);
        const float length = normal.Length();
        // An edge of zero length, or one in line with the light, has no normal; it yields an all
        // zero plane instead of a division by 0.
        if (length != 0)
            normal = normal * (1.0f / length);
        Plane3<float> plane(normal.x, normal.y, normal.z, -normal.Dot(x));
        // A clockwise outline runs the other way round, so its planes are turned to keep the
        // polygon on their positive side.
        if (!ccw.getValue())
            plane = Plane3<float>(-plane.a, -plane.b, -plane.c, -plane.d);
        planes[j] = plane;
    }
}

int SnPolygon::Do(GglRenderTraversal& t)
{
    if (!boxValid)
        Update(true, !planeValid);
    // Still no box means that coord gave no Coordinate node, so there is nothing to draw.
    if (!boxValid)
        return GDO_CULLED;
    if (!planeValid)
        Update(true, true);
    // Both culling tests come before the appearance is applied, so a polygon out of sight costs no
    // material or texture work. One that is not solid is seen from both sides and skips the first
    // test.
    if (solid.getValue() && !facesEye(t))
        return GDO_CULLED;
    if (!t.CullCheck(outlineBox))
        return GDO_CULLED;
    const bool withIndex = coordIndex.getNum() > 0;
    GShell* s = getShell();
    if (withIndex && !s && !(s = shellFor(t)))
        return GDO_NOTHING;

    // The tests below read materialFlags and textureFlags, which belong to the applied appearance,
    // so this has to come first.
    if (!t.appearanceApplied && t.currentAppearance &&
        t.currentAppearance->IsA(SnAppearanceNode::info))
        static_cast<SnAppearanceNode*>(t.currentAppearance)->Apply(t);
    if (t.materialFlags & SnMaterial::invisible)
        return GDO_CULLED;

    const bool translucent =
        (t.materialFlags & SnMaterial::transparent) || (t.textureFlags & SnMaterial::transparent);
    // The type test is what makes the cast to GSnglRenderTraversal below valid, as the queue is
    // reached through that class.
    if (t.transparencyDeferral > 0 && translucent && t.IsA(GSnglRenderTraversal::info)) {
        // Applying the appearance may have dropped the shell.
        if (withIndex && !getShell()) {
            setFaceCulling(t);
            if (!(s = shellFor(t)))
                return GDO_DEFERRED;
        }
        // A polygon drawn directly is queued with its outline box and drawn directly later.
        GMatrixStack* element = GMatrixStack::Current(t);
        // Matrix and global alpha are taken now, because the traversal will have moved on by the
        // time the queued element is drawn. Without a matrix stack or render state, a default
        // matrix and an alpha of 1 stand in.
        const Matrix model = element ? element->transformation : Matrix();
        const float alpha = t.renderState ? t.renderState->GetGlobalAlpha() : 1.0f;
        const BBox3<float>& box = withIndex ? *s->GetBBox() : outlineBox;
        static_cast<GSnglRenderTraversal&>(t).AddTransparentElement(
            new GTransparentElement(t.currentAppearance, this, box, model, alpha));
        return GDO_DEFERRED;
    }

    setFaceCulling(t);
    if (!withIndex)
        return drawDirect(t);
    s->Do(t);
    if (s->vc.getLength() > 0 || s->fc.getLength() > 0)
        forgetMaterial(t);
    return 0;
}

int SnPolygon::drawDirect(GglRenderTraversal& t)
{
    // Reached from the render Do when coordIndex is empty, after Update has set the plane that is
    // handed to DrawPolygon3D.
    if (!t.renderState)
        return 0;
    auto* points = static_cast<SnCoordinate*>(propertyNode(coord, &t, {SnCoordinate::info}));
    if (!points || points->point.getNum() == 0)
        return 0;
    const int n = points->point.getNum();
    // Lists shorter than the points are left out, never read past their end.
    auto* colours = static_cast<SnColor*>(propertyNode(color, &t, {SnColor::info}));
    // The casts to float pointers rely on a colour, normal or point being three floats in a row
    // without padding.
    const float* colourValues = colours && colours->color.getNum() >= n
        ? reinterpret_cast<const float*>(colours->color.getValues())
        : nullptr;
    auto* normals = static_cast<SnNormal*>(propertyNode(normal, &t, {SnNormal::info}));
    const float* normalValues = normals && normals->vector.getNum() >= n
        ? reinterpret_cast<const float*>(normals->vector.getValues())
        : nullptr;
    // A unit without enough coordinates stays null but keeps its place: if just entry 1 of two is
    // usable, unitCount is 2 and units[0] is null, so each list stays with its own texture unit.
    // Entries from maxTextureUnits on are not used.
    const float* units[maxTextureUnits] = {};
    const int unitCount = std::min(texCoord.getNum(), int(maxTextureUnits));
    for (int i = 0; i < unitCount; ++i) {
        SnNode* entry = texCoord.get1(i);
        SnNode* node = entry ? entry->Eval(t) : nullptr;
        if (node && node->IsA(SnTextureCoordinate::info)) {
            const SnMFVec2f& coords = static_cast<SnTextureCoordinate*>(node)->point;
            if (coords.getNum() >= n)
                units[i] = reinterpret_cast<const float*>(coords.getValues());
        }
    }
    t.renderState->DrawPolygon3D(0, n, reinterpret_cast<const float*>(points->point.getValues()),
                                 colourValues, normalValues, unitCount, units, nullptr, 0, plane);
    if (colourValues)
        forgetMaterial(t);
    return 0;
}

int SnPolygon::BuildShell(GTraversal& t)
{
    GReporter* reporter = t.getReporter();
    // The old shell goes first, so a build that fails below leaves none behind.
    SetShell(nullptr);
    auto* points = static_cast<SnCoordinate*>(propertyNode(coord, &t, {SnCoordinate::info}));
    // An empty list is treated like a missing node, here and for the other properties. This avoids
    // warnings about it, and for texture coordinates it also keeps given above 0 in the modulo
    // further down.
    if (points && points->point.getNum() == 0)
        points = nullptr;
    if (!points || coordIndex.getNum() < 3)
        return 0;
    const int n = points->point.getNum();
    auto* colours = static_cast<SnColor*>(propertyNode(color, &t, {SnColor::info}));
    if (colours && colours->color.getNum() == 0)
        colours = nullptr;
    auto* normals = static_cast<SnNormal*>(propertyNode(normal, &t, {SnNormal::info}));
    if (normals && normals->vector.getNum() == 0)
        normals = nullptr;
    SnNode* firstUnit = texCoord.get1(0);
    SnNode* unitNode = firstUnit ? firstUnit->Eval(t) : nullptr;
    auto* texPoints = unitNode && unitNode->IsA(SnTextureCoordinate::info)
        ? static_cast<SnTextureCoordinate*>(unitNode)
        : nullptr;
    if (texPoints && texPoints->point.getNum() == 0)
        texPoints = nullptr;

    GFaceList faces;
    CoordIndexWalk walk;
    walk.index = coordIndex.getValues();
    walk.count = coordIndex.getNum();
    walk.nCoord = n;
    walk.reporter = reporter;
    walk.skipRepeatedFirst = true;
    // Point indices go into the faces unchanged, so the same index also selects the normal, colour
    // and texture coordinate. That is why each of those lists is measured against n, not against
    // the length of coordIndex.
    walk.run(faces, [](int32_t v, int, int) { return v; });

    auto* shell = new GShell;
    SetShell(shell);
    // By reference: the shell reads the Coordinate node's own array, so a change of that array has
    // to reach OnCoordChanged.
    shell->SetVByRef(n, points->point.getValues());
    shell->SetFaceList(faces);
    shell->UpdateActions();

    const bool warns = reporter && reporter->verbose;
    if (normals) {
        if (normals->vector.getNum() < n) {
            if (warns)
                reporter->Warning("IndexedFaceSet: to few vertex normals %d  Required : %d",
                                  normals->vector.getNum(), n);
        } else {
            // Given normals are taken as they are: ccw does not turn them.
            shell->SetVNByRef(normals->vector.getNum(), normals->vector.getValues(), true, false);
        }
    }
    if (colours) {
        if (colours->color.getNum() < n) {
            if (warns)
                reporter->Warning("IndexedFaceSet: to few vertex colors %d  Required : %d",
                                  colours->color.getNum(), n);
        } else {
            shell->SetVCByRef(colours->color.getNum(), colours->color.getValues());
        }
    }
    PointArray coords;
    if (texPoints) {
        texPoints->point.getPoint(coords);
        const int given = coords.getLength();
        if (given < n) {
            if (warns)
                reporter->Warning("IndexedFaceSet: to few texture coordinates %d  Required : %d",
                                  given, n);
            // Repeated end to end until every point has one.
            coords.Resize(n);
            // With 3 given for 5 points, points 3 and 4 take the coordinates of points 0 and 1.
            for (int i = given; i < n; ++i)
                coords[i] = coords[i % given];
        }
    } else {
        // Without a TextureCoordinate node the coordinates are derived from the shell's box, for
        // all n points and not just the indexed ones, as the shell holds them all.
        PointArray all;
        all.Resize(n);
        for (int i = 0; i < n; ++i)
            all[i] = points->point[i];
        ComputeBoxParams(*shell->GetBBox(), all, coords);
    }
    shell->SetVP(0, coords, 2);
    if (!normals)
        shell->flags |= GShell::NoVertexNormalsFlag;
    return 1;
}

const SnGeometryNode::PropertyChangeRules SnPolygon::changeRules = {1, 0, false};

int SnPolygon::OnCoordChanged()
{
    // Box and plane were computed from the old points, with or without a shell.
    invalidateOutline();
    // Asked before patching, because patchCoord may drop the shell and the redraw of the box is
    // still needed then.
    const bool hadShell = getShell() != nullptr;
    const int answer = patchCoord(coord, changeRules);
    if (hadShell)
        setRedrawBBox();
    return answer;
}

int SnPolygon::OnColorChanged()
{
    GShell* s = getShell();
    // Nothing to patch: the next build, or the direct drawing, reads the colour node itself.
    if (!s)
        return 1;
    auto* colours = static_cast<SnColor*>(propertyNode(color, nullptr, {SnColor::info}));
    // The same rule as in BuildShell: a list shorter than the vertices is not used in part, and
    // the shell loses its vertex colours instead.
    if (colours && colours->color.getNum() >= s->v.getLength())
        s->SetVC(colours->color.getNum(), colours->color.getValues());
    else
        s->SetVC(0, nullptr);
    s->SetFC(0, nullptr);
    setRedraw();
    return 1;
}

int SnPolygon::OnNormalChanged()
{
    // Given normals are not turned by ccw.
    return patchNormals(normal, true, true, changeRules);
}

// One table serves patchField, patchChild and adoptChild, pairing a field with its handler and
// accepted node type. texCoord is not in it because it holds a list of nodes, so OnFieldChanged
// and addChild treat it by hand.
const SnGeometryNode::PropertyPatch<SnPolygon> SnPolygon::properties[] = {
    {&SnPolygon::color, &SnPolygon::OnColorChanged, SnColor::info, {}},
    {&SnPolygon::coord, &SnPolygon::OnCoordChanged, SnCoordinate::info, {}},
    {&SnPolygon::normal, &SnPolygon::OnNormalChanged, SnNormal::info, {}},
};

int SnPolygon::OnFieldChanged(SnField* field)
{
    // An empty result means that the field is not in the table, and the tests below decide.
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    if (field == &texCoord)
        return 0;  // the shell keeps its coordinates; the direct drawing reads them each frame
    if (field == &coordIndex)
        invalidateOutline();  // the outline follows coordIndex
    return SnGeometryNode::OnFieldChanged(field);
}

int SnPolygon::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

int SnPolygon::addChild(SnNode* child)
{
    if (adoptChild(*this, properties, child))
        return 1;
    if (child && child->IsA(SnTextureCoordinate::info)) {
        // A TextureCoordinate child replaces the whole list, so a second one does not become the
        // second texture unit; it takes the place of the first.
        texCoord.deleteAll();
        texCoord.append(child);
        texCoord.setDefault(false);
        texCoord.OnChanged();
        return 1;
    }
    return SnGeometryNode::addChild(child);
}
