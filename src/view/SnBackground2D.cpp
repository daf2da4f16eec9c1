#include "view/SnBackground2D.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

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
    return SnBackgroundNode::OnFieldChanged(field);
}

int SnBackground2D::Apply(GglRenderTraversal& traversal, bool colorOnly)
{
    const Point3<float>& c = backColor.getValue();
    if (traversal.renderState)
        traversal.renderState->SetBackgroundColor(RGBAColor(c.x, c.y, c.z, 1));
    return colorOnly ? 1 : 0;
}
