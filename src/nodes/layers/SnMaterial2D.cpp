/*
 * Sets up a material that shows its emissive colour, light grey at 0.8 by default, and finds the
 * line properties for outlines. Just the four fields registered here enter the table.
 */
#include "nodes/layers/SnMaterial2D.h"

#include "nodes/shape/SnLineProperties.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMaterial2D, SnMaterial)

SnMaterial2D::SnMaterial2D()
{
    // A black diffuse colour makes the base draw the emissive colour unlit.
    diffuseColor.editValue() = Point3<float>(0, 0, 0);
    emissiveColor.editValue() = Point3<float>(0.8f, 0.8f, 0.8f);
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("emissiveColor", emissiveColor, SnFieldKindExposedField);
    r.field("filled", filled, SnFieldKindExposedField);
    r.field("lineProps", lineProps, SnFieldKindExposedField);
    r.field("transparency", transparency, SnFieldKindExposedField);
}

SnLineProperties* SnMaterial2D::outlineProperties(GTraversal& t) const
{
    // An unset field, a null from Eval and a node of another type all end as null, so callers need
    // one test.
    SnNode* node = lineProps.getValue() ? lineProps.getValue()->Eval(t) : nullptr;
    return node && node->IsA(SnLineProperties::info) ? static_cast<SnLineProperties*>(node)
                                                     : nullptr;
}
