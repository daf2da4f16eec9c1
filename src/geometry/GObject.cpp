#include "geometry/GObject.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GObject, SnNode)

GObject::GObject()
{
    // Geometry objects have no fields: the class table stays empty.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}
