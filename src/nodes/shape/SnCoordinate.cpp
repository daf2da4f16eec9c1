/*
 * Registers the position and normal arrays and gives access to them as float data through getData.
 * In a box traversal SnCoordinate also adds the bounds of its points to the local box element and
 * to the world box.
 */
#include "nodes/shape/SnCoordinate.h"

#include "nodes/shape/ShapeFieldFlags.h"
#include "nodes/shape/SnGeometricPropertyData.h"
#include "render/GBBoxStack.h"
#include "render/GBBoxTraversal.h"
#include "render/GMatrixStack.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCoordinate, SnGeometryAttribute)
SN_NODE_IMPLEMENT(SnNormal, SnGeometryAttribute)

SnCoordinate::SnCoordinate()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("point", point, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

int SnCoordinate::Do(GBBoxTraversal& t)
{
    BBox3<float> box;
    // Leaving here keeps the element's count and both boxes as they were.
    if (!point.getBBox(box))
        return 0;
    if (GBBoxStack* element = GBBoxStack::Current(t)) {
        ++element->count;
        element->box.Extend(box.min);  // an empty box takes the point box unchanged
        element->box.Extend(box.max);
    }
    // The element's box stays in local coordinates, while the world box takes the points' box
    // through the current matrix; with no matrix element, local coordinates serve as world ones.
    if (GMatrixStack* matrix = GMatrixStack::Current(t)) {
        t.worldBox.Union(matrix->transformation, box);
    } else {
        t.worldBox.Extend(box.min);
        t.worldBox.Extend(box.max);
    }
    return 1;
}

int SnCoordinate::getData(int& count, int& dimension, int& stride, const float*& data) const
{
    return SnGetFieldData(point, count, dimension, stride, data);
}

SnNormal::SnNormal()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("vector", vector, SnFieldKindExposedField, kVrml97Field);
    addMetadataField(r);
    setFlags(interfaceFixed);
}

int SnNormal::getData(int& count, int& dimension, int& stride, const float*& data) const
{
    return SnGetFieldData(vector, count, dimension, stride, data);
}
