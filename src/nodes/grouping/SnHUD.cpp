/*
 * Keeps a group's children fixed to the camera by building their matrix from the eye position and
 * the screen rotation, and limits which ray queries may enter them.
 */
#include "nodes/grouping/SnHUD.h"

#include "geometry/GRaySelectTraversal.h"
#include "render/GBBoxTraversal.h"
#include "render/GCamera.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnHUD, SnGroup)

SnHUD::SnHUD()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerBBoxFields(r);
    addMetadataField(r);
    r.field("align", align, SnFieldKindExposedField);
    registerChildrenField(r);
    registerChildEvents(r);
    setStandardNode(false);
}

void SnHUD::getMatrix(const GCamera* camera, const Matrix& inverse, Matrix& out)
{
    // The inverse brings the eye from world space into the frame the node sits in.
    out = TranslationMatrix(inverse * camera->position);
    out.MultiplyLeft(screenRotation(*camera, inverse));
}

int SnHUD::Do(GBBoxTraversal& t)
{
    t.level++;
    placeMatrix(t);
    // The default size of -1 -1 -1 means no declared box, so the children are measured.
    if (bboxSize.getValue().x < 0 || !t.useDeclaredBoxes)
        TraverseChildren(static_cast<GTraversal&>(t));
    else
        addDeclaredBox(t);
    t.Unwind();
    return 1;
}

bool SnHUD::walkedInRayMode(int mode) const
{
    return mode <= GRaySelectTraversal::PICK_RAY;
}
