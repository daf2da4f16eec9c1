/*
 * Finds the walk's current box element through its attribute id.
 */
#include "render/GBBoxStack.h"

#include "render/GTraversal.h"

RT_IMPLEMENT_TYPE(GBBoxStack, GStackableAttribute)

GBBoxStack* GBBoxStack::Current(GTraversal& t)
{
    return static_cast<GBBoxStack*>(t.GetAttribute(attrId));
}
