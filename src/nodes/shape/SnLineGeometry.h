#pragma once
// SnLineGeometry: what the line and point sets share: their Coordinate and Color fields, the
// children they take, their box from the Coordinate node while they have no shell, and the
// routing of changes inside those nodes. Not a node type of its own: the type records name
// SnGeometryNode as the base.

#include "base/math/PointArray.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnSFNode.h"

class SnColor;
class SnCoordinate;

class SnLineGeometry : public SnGeometryNode {
public:
    using SnGeometryNode::Do;
    // With a shell the base's; without one the Coordinate node's points (0 without a node).
    int Do(GBBoxTraversal& t) override;
    // The render road for lines: unlit, without face culling.
    int Do(GglRenderTraversal& t) override;
    // Lines are hit from either side.
    int Do(GRaySelectTraversal& t) override;
    // A Color or ColorRGBA goes into color, a Coordinate into coord (notified, then patched in);
    // metadata to metadata; anything else is refused with 0.
    int addChild(SnNode* child) override;
    // A new colour or Coordinate node is patched in; other fields go to the base.
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;

    SnSFNode color;
    SnSFNode coord;

protected:
    // The colours of a usable colour node: a Color's own, or a ColorRGBA's without their alpha
    // (lines and points are drawn opaque). They stay valid until the next usableColor.
    struct Colours {
        int count = 0;
        const Point3<float>* rgb = nullptr;
        explicit operator bool() const { return count > 0; }
    };
    // The usable property nodes: a Coordinate with points, a colour node with colours.
    SnCoordinate* usableCoord(GTraversal* t) const;
    Colours usableColor(GTraversal* t) const;
    // Splits a freshly built shell for drawing when it is large (or, with sparse faces, when
    // faceListTest is on and the face list is shorter than the vertex list).
    static void splitForDrawing(GShell* shell, GTraversal& t, bool faceListTest);
    // Patch the shell in place, or drop it when the new arrays do not cover it.
    virtual int OnCoordChanged();
    virtual int OnColorChanged() = 0;
    int dropShell();
    // The shared colour patch: the colour node's colours become the shell's vertex colours (by
    // reference; face colours cleared too when clearFaceColours), without a colour node the shell
    // loses its colours, and it is dropped when the node is unusable, perVertex is off or it has
    // fewer than `required` colours (one per shell vertex when negative) or there are part nodes.
    int patchColours(bool clearFaceColours, bool perVertex = true, int required = -1);

private:
    static const PropertyPatch<SnLineGeometry> properties[2];
    mutable PointArray rgbOfRGBA;  // a ColorRGBA node's colours as the shell takes them
};
