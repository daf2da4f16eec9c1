/*
 * Clears the view to one colour and lays at most one picture over it. Apply hands the colour to
 * the render state on each call, builds the picture's face when a url change has marked it stale,
 * and leaves the drawing to the base class. FillView then sizes the face from the camera of that
 * draw, so the built shape itself never depends on the view.
 */
#include "view/SnBackground2D.h"

#include "nodes/shape/SnShape.h"
#include "render/GCamera.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"
#include "view/SnBackground.h"

SN_NODE_IMPLEMENT(SnBackground2D, SnBackgroundNode)

SnBackground2D::SnBackground2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addSetBind(r);
    r.field("backColor", backColor, SnFieldKindExposedField);
    r.field("url", url, SnFieldKindExposedField);
    addIsBound(r);
}

void SnBackground2D::GetBackgroundColor(Point3<float>& color)
{
    color = backColor.getValue();
}

int SnBackground2D::OnFieldChanged(SnField* field)
{
    redrawWhileBound(field);
    // backColor is read afresh by Apply, so only url makes the built face stale.
    if (field == &url)
        childrenBuilt = false;
    return SnBackgroundNode::OnFieldChanged(field);
}

namespace {

// The square -1 .. 1 of the face's plane stretched over the whole view of camera, midway
// between its near and far planes: local x to the right, y up, z towards the eye.
Matrix FillView(GCamera& camera)
{
    Point3<float> centre, right, top, unused;
    camera.ComputeWorldRay(0.5f, 0.5f, centre, unused, 0.5f, 0.5f);
    camera.ComputeWorldRay(1, 0.5f, right, unused, 0.5f, 0.5f);
    camera.ComputeWorldRay(0.5f, 1, top, unused, 0.5f, 0.5f);
    const Point3<float> x = right - centre, y = top - centre;
    const Point3<float> z = x.Cross(y).Normalized();
    Matrix m;
    // Points are row vectors: corner (1, 1, 0) lands on centre + x + y, the view's top right
    // corner.
    const Point3<float> rows[4] = {x, y, z, centre};
    for (int i = 0; i < 4; ++i) {
        m.m[i][0] = rows[i].x;
        m.m[i][1] = rows[i].y;
        m.m[i][2] = rows[i].z;
        m.m[i][3] = i == 3 ? 1 : 0;
    }
    // The last column is 0, 0, 0, 1, so the matrix has no perspective part.
    m.kind = MK_GENERAL & ~MK_PERSPECTIVE;
    return m;
}

}  // namespace

int SnBackground2D::Apply(GglRenderTraversal& traversal, bool colorOnly)
{
    const Point3<float>& c = backColor.getValue();
    if (traversal.renderState)
        traversal.renderState->SetBackgroundColor(RGBAColor(c.x, c.y, c.z, 1));
    if (colorOnly)
        return 1;
    if (!childrenBuilt) {
        childrenBuilt = true;
        // The picture may still be loading, so the frame must still be cleared.
        fillsView = false;
        builtNodes.deleteAll();
        // Counter-clockwise seen from the eye, which drawBuilt takes as the front.
        const Point3<float> corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        if (url.getNum() > 0)
            builtNodes.append(newTFace(nullptr, corners, url));
    }
    if (builtNodes.getNum() == 0)
        return 0;
    return drawBuilt(traversal, FillView);
}
