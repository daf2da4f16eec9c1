/*
 * Holds what line nodes share: drawing, bounds, the lookup of usable points and colours, and the
 * patching of a built shell. The properties table ties the color and coord fields to their
 * handlers, and added children, field changes and child changes go through it. A handler gives the
 * shell the new arrays by reference if they still fit, and otherwise drops the shell.
 */
#include "nodes/shape/SnLineGeometry.h"

#include "geometry/GShell.h"
#include "nodes/shape/SnColor.h"
#include "nodes/shape/SnCoordinate.h"
#include "render/GBBoxTraversal.h"
#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"

int SnLineGeometry::Do(GglRenderTraversal& t)
{
    RenderRoadOptions options;
    options.lines = true;
    options.occlusion = true;
    return RenderRoad(t, options);
}

int SnLineGeometry::Do(GBBoxTraversal& t)
{
    if (getShell())
        return SnGeometryNode::Do(t);
    // Without a shell the bounds come from the coordinate node itself, so asking for a box does
    // not build a shell here.
    SnNode* points = coord.getValue();
    return points ? points->Traverse(t) : 0;
}

const SnGeometryNode::PropertyPatch<SnLineGeometry> SnLineGeometry::properties[] = {
    {&SnLineGeometry::color, &SnLineGeometry::OnColorChanged, SnColor::info, SnColorRGBA::info},
    {&SnLineGeometry::coord, &SnLineGeometry::OnCoordChanged, SnCoordinate::info, {}},
};

int SnLineGeometry::addChild(SnNode* child)
{
    return adoptChild(*this, properties, child) ? 1 : SnGeometryNode::addChild(child);
}

int SnLineGeometry::OnFieldChanged(SnField* field)
{
    // The test is for presence, not value: a handler's answer of 0 also ends the matter here, and
    // only an empty result goes to the base.
    if (std::optional<int> patched = patchField(*this, properties, field))
        return *patched;
    return SnGeometryNode::OnFieldChanged(field);
}

int SnLineGeometry::OnChildChanged(SnNode* child)
{
    return patchChild(*this, properties, child);
}

SnCoordinate* SnLineGeometry::usableCoord(GTraversal* t) const
{
    auto* node = static_cast<SnCoordinate*>(propertyNode(coord, t, {SnCoordinate::info}));
    return node && node->point.getNum() > 0 ? node : nullptr;
}

SnLineGeometry::Colours SnLineGeometry::usableColor(GTraversal* t) const
{
    Colours out;
    SnNode* node = propertyNode(color, t, {SnColor::info, SnColorRGBA::info});
    if (node && node->IsA(SnColor::info)) {
        const SnMFColor& rgb = static_cast<SnColor*>(node)->color;
        out.count = rgb.getNum();
        out.rgb = rgb.getValues();
    } else if (node) {
        const SnMFColorRGBA& rgba = static_cast<SnColorRGBA*>(node)->color;
        // Alpha is dropped. The copy lives in a member because out.rgb points into it after the
        // return and callers pass that pointer on by reference; the next call with an RGBA node
        // refills the same array.
        rgbOfRGBA.Resize(rgba.getNum(), false, true);
        for (int i = 0; i < rgba.getNum(); i++)
            rgbOfRGBA[i] = Point3<float>(rgba[i].x, rgba[i].y, rgba[i].z);
        out.count = rgba.getNum();
        out.rgb = rgbOfRGBA.getData();
    }
    // An empty colour node thus gives count 0 with a null pointer, whatever getValues answered.
    if (out.count == 0)
        out.rgb = nullptr;
    return out;
}

void SnLineGeometry::splitForDrawing(GShell* shell, GTraversal& t, bool faceListTest)
{
    // With a player the limit is the largest int, so size alone never asks for a split. The face
    // list test still can: a list of length 4 against 10 vertices does.
    const int limit = t.player ? 2147483647 : GShell::maxSubMeshVertices;
    const int vertices = shell->GetVertexCnt();
    const bool wanted = vertices > limit || (faceListTest && shell->Faces().getLength() < vertices);
    if (wanted && !shell->subMeshes)
        shell->CreateSubMeshes(GShell::maxSubMeshVertices);
}

int SnLineGeometry::dropShell()
{
    SetShell(nullptr);
    setRedrawBBox();
    return 1;
}

int SnLineGeometry::OnCoordChanged()
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    SnCoordinate* points = usableCoord(nullptr);
    const int count = points ? points->point.getNum() : 0;
    const int colours = shell->vc.getLength();
    // Fewer points than the shell holds could leave its indices pointing past the end, so it is
    // dropped. With 8 points in the shell, 10 new ones are patched in and 6 are not; 10 points
    // with only 8 vertex colours also drop it.
    if (partNodes.getNum() > 0 || count == 0 || count < shell->v.getLength() ||
        (colours > 0 && colours < count))
        return dropShell();
    // The shell borrows the array, so pointer and count are renewed together even if the count is
    // the same.
    shell->SetVByRef(points->point.getNum(), points->point.getValues());
    shell->MarkDynamic();
    shell->UpdateActions();
    setRedrawBBox();
    return 1;
}

int SnLineGeometry::patchColours(bool clearFaceColours, bool perVertex, int required)
{
    GShell* shell = getShell();
    if (!shell)
        return 1;
    if (partNodes.getNum() > 0)
        return dropShell();
    // With the colour node gone the geometry still holds, so clearing the colours is enough.
    if (!color.getValue()) {
        shell->SetVC(0, nullptr);
        if (clearFaceColours)
            shell->SetFC(0, nullptr);
        setRedraw();
        return 1;
    }
    const Colours colours = usableColor(nullptr);
    // A negative requirement stands for one colour per point of the shell.
    if (required < 0)
        required = shell->v.getLength();
    // Only vertex colours can be swapped in place. If 8 are required, 8 or more are patched in,
    // while 6 drop the shell.
    if (!colours || !perVertex || colours.count < required)
        return dropShell();
    shell->SetVCByRef(colours.count, colours.rgb);
    if (clearFaceColours)
        shell->SetFC(0, nullptr);
    shell->MarkDynamic();
    // Colours do not alter the extent, so unlike a coordinate change this asks for no new bounding
    // box.
    setRedraw();
    return 1;
}
