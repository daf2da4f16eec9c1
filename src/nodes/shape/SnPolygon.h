#pragma once
// SnPolygon: a flat polygon over the points of a Coordinate node, with optional colours, normals
// and texture coordinates per point. Without coordIndex entries it builds no shell and hands all
// points in order to the render state each frame; with them it builds a plain shell whose faces
// come from coordIndex as an IndexedFaceSet's do. It keeps the box and the plane of its outline
// (the points coordIndex names up to its first bad entry, or all points), culls by the box and,
// when solid, culls the whole polygon whose plane faces away from the eye.

#include "base/math/BBox3.h"
#include "base/math/Plane3.h"
#include "base/math/PointArray.h"
#include "nodes/shape/SnGeometryNode.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnSFNode.h"

class SnPolygon : public SnGeometryNode {
    SN_NODE_DECLARE(SnPolygon);

public:
    SnPolygon();

    using SnGeometryNode::Do;
    // With a shell the base's; without one the Coordinate node's points.
    int Do(GBBoxTraversal& t) override;
    // Its own road: -4 when culled (no Coordinate, facing away when solid, outside the view) or
    // invisible, -3 when queued for the transparent pass, -1 when a shell was wanted and none was
    // built, else 0.
    int Do(GglRenderTraversal& t) override;
    // A Color, Coordinate or Normal takes its field (notified, then patched in); a
    // TextureCoordinate becomes the only entry of texCoord; metadata to metadata; anything else
    // is refused with 0.
    int addChild(SnNode* child) override;
    int OnFieldChanged(SnField* field) override;
    int OnChildChanged(SnNode* child) override;
    bool isSolid() const override { return solid.getValue(); }
    bool getModeCCW() const override { return ccw.getValue(); }
    // The plain shell from coordIndex: 1 with a shell, 0 without a Coordinate or with fewer than
    // 3 coordIndex entries.
    int BuildShell(GTraversal& t) override;

    // Recomputes the outline's box and, when asked, its plane. Both stay invalid without a
    // Coordinate node.
    void Update(bool box, bool plane);
    bool isBoxValid() const { return boxValid; }
    bool isPlaneValid() const { return planeValid; }
    const BBox3<float>& getOutlineBox() const { return outlineBox; }
    // a x + b y + c z + d = 0 with (a, b, c) of unit length (zero for a degenerate outline),
    // pointing to the side from which the outline runs counter-clockwise.
    const Plane3<float>& getPlane() const { return plane; }
    // The planes that bound the shadow of the outline `points` cast by a light at `light` (the
    // direction the light travels when directional): plane j holds the edge from point j-1 to
    // point j (plane 0 the closing edge), facing inward for a counter-clockwise outline.
    void GetShadowClipPlanes(const Point3<float>& light, const PointArray& points, bool directional,
                             Array<Plane3<float>>& planes) const;

    SnSFNode color;
    SnSFNode coord;
    SnSFNode normal;
    SnMFNode texCoord;  // one texture-coordinate node per texture unit
    SnSFBool ccw {true};
    SnMFInt32 coordIndex;

    // The most texture units the direct drawing feeds.
    static constexpr int maxTextureUnits = 8;

private:
    int OnCoordChanged();
    int OnColorChanged();
    int OnNormalChanged();
    // Forgets the box and the plane; the next render visit recomputes them.
    void invalidateOutline() { boxValid = planeValid = false; }
    // Whether the polygon faces the eye of the current matrix element (always with no element).
    bool facesEye(GglRenderTraversal& t);
    // The points, colours, normals and texture units straight to the render state.
    int drawDirect(GglRenderTraversal& t);
    // Face culling from solid and ccw, as the device counts windings.
    void setFaceCulling(GglRenderTraversal& t);
    // After drawing colours the current colour is no longer the material's.
    static void forgetMaterial(GglRenderTraversal& t);

    static const PropertyChangeRules changeRules;
    static const PropertyPatch<SnPolygon> properties[3];

    bool boxValid = false;
    bool planeValid = false;
    BBox3<float> outlineBox;
    Plane3<float> plane {0, 0, 0, 0};
};
