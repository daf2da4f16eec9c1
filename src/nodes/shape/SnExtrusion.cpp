#include "nodes/shape/SnExtrusion.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnExtrusion, SnGeometryNode)

SnExtrusion::SnExtrusion()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    const Point2d<float> square[] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (const Point2d<float>& p : square)
        crossSection.editValues().Append(p);
    scale.editValues().Append(Point2d<float>(1, 1));
    spine.editValues().Append(Point3<float>(0, 0, 0));
    spine.editValues().Append(Point3<float>(0, 1, 0));

    r.field("set_crossSection", crossSection, SnFieldKindEventIn, vrml97Field);
    r.field("set_orientation", orientation, SnFieldKindEventIn, vrml97Field);
    r.field("set_scale", scale, SnFieldKindEventIn, vrml97Field);
    r.field("set_spine", spine, SnFieldKindEventIn, vrml97Field);
    r.field("beginCap", beginCap, SnFieldKindField, vrml97Field);
    r.field("ccw", ccw, SnFieldKindField, vrml97Field);
    r.field("convex", convex, SnFieldKindField, vrml97Field);
    r.field("creaseAngle", creaseAngle, SnFieldKindField, vrml97Field);
    r.field("crossSection", crossSection, SnFieldKindField, vrml97Field);
    r.field("endCap", endCap, SnFieldKindField, vrml97Field);
    r.field("orientation", orientation, SnFieldKindField, vrml97Field);
    r.field("scale", scale, SnFieldKindField, vrml97Field);
    r.field("solid", solid, SnFieldKindField, vrml97Field);
    r.field("spine", spine, SnFieldKindField, vrml97Field);
    addMetadataField(r);
    r.field("useTransparentQuality", useTransparentQuality, SnFieldKindExposedField);
    markBuiltIn();
}
